#include "ui/plot_window.h"

#include <initializer_list>

#include "core/program_state.h"
#include "core/resource_ids.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace {

// 0.001 as a multiplier, not a division by 1000: results are those of the double product.
constexpr double kPerMille = 0.001;

// Truncates toward zero and pins to 0..limit. The product of two 32-bit values times 0.001 stays
// far inside 64 bits, so the conversion is always defined.
int Pin(double value, int limit) {
    long long v = static_cast<long long>(value);
    if (v > limit) v = limit;
    if (v < 0) v = 0;
    return static_cast<int>(v);
}

// `value` held to 0..last; 0 when nothing fits (last below 0).
int Inside(int value, int last) {
    return value > last ? (last > 0 ? last : 0) : (value < 0 ? 0 : value);
}

void PlotMessage(HWND window, std::int32_t px, std::int32_t py) {
    RECT client{};
    GetClientRect(window, &client);
    const PlotPixel p =
        PerMilleToPixel(client.right - client.left, client.bottom - client.top, px, py);
    // Against what is on screen, not what is pending: a position already shown costs no paint.
    if (p.x == GetWindowLongA(window, kDrawnXOffset) &&
        p.y == GetWindowLongA(window, kDrawnYOffset)) {
        return;
    }
    SetWindowLongA(window, kPendingXOffset, p.x);
    SetWindowLongA(window, kPendingYOffset, p.y);
    InvalidateRect(window, nullptr, FALSE);  // the paint fills the background itself
}

void Paint(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const RECT area{0, 0, width, height};
    FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetClassLongA(window, GCL_HBRBACKGROUND)));
    HRGN clip = CreateRectRgn(0, 0, width, height);
    SelectObject(dc, clip);
    const LONG x = GetWindowLongA(window, kPendingXOffset);
    const LONG y = GetWindowLongA(window, kPendingYOffset);
    if (HDC memory = CreateCompatibleDC(dc)) {
        HGDIOBJ previous = SelectObject(memory, gState.markerBitmap);
        BITMAP marker{};
        GetObjectA(gState.markerBitmap, sizeof marker, &marker);
        // Centred on the position, but never cut by the plot's edge: a marker at a travel limit,
        // or beyond it, stands whole against that edge. Positions sent lie in 0..client size; only
        // the start's 500, before any position came, may lie beyond and is drawn where it is, out
        // of sight in a plot that small. No overflow either way.
        int left = x - marker.bmWidth / 2, top = y - marker.bmHeight / 2;
        if (x <= width && y <= height) {
            left = Inside(left, width - marker.bmWidth);
            top = Inside(top, height - marker.bmHeight);
        }
        BitBlt(dc, left, top, marker.bmWidth, marker.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    SetWindowLongA(window, kDrawnXOffset, x);
    SetWindowLongA(window, kDrawnYOffset, y);
    DeleteObject(clip);
    EndPaint(window, &ps);
}

}  // namespace

PlotRect PlotRectInFrame(int frameWidth, int frameHeight) {
    // Each factor is below 1, so every result fits an int and truncation is defined.
    return PlotRect{static_cast<int>(frameWidth * 0.05), static_cast<int>(frameHeight * 0.1),
                    static_cast<int>(frameWidth * 0.9), static_cast<int>(frameHeight * 0.85)};
}

PlotPixel PerMilleToPixel(int width, int height, std::int32_t px, std::int32_t py) {
    const long long wx = static_cast<long long>(width) * px;
    const long long hy = static_cast<long long>(height) * py;
    const int x = Pin(static_cast<double>(wx) * kPerMille, width);
    const int y = Pin(static_cast<double>(height) - static_cast<double>(hy) * kPerMille, height);
    return PlotPixel{x, y};
}

int RegisterPlotClass(HWND /*mainWindow*/) {
    if (gState.plotClassRegistered) return 1;
    gState.plotClassRegistered = true;  // once per run, even when it fails
    WNDCLASSA plotClass{};
    plotClass.style = 0;
    plotClass.lpfnWndProc = PlotWndProc;
    plotClass.cbClsExtra = 0;
    plotClass.cbWndExtra = kPlotWindowBytes;
    plotClass.hInstance = GetModuleHandleA(nullptr);  // the main window's: the program's own
    plotClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    plotClass.lpszClassName = kPlotClassName;
    RegisterClassA(&plotClass);
    return 1;
}

HWND CreatePlotWindow(HWND mainWindow) {
    HWND frame = GetDlgItem(mainWindow, IDC_POSITION_GROUP);
    RECT client{};
    GetClientRect(frame, &client);
    const PlotRect r = PlotRectInFrame(client.right - client.left, client.bottom - client.top);
    RegisterPlotClass(mainWindow);
    return CreateWindowExA(0, kPlotClassName, nullptr, WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.width, r.height, frame,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_PLOT)),
                           GetModuleHandleA(nullptr), nullptr);
}

LRESULT CALLBACK PlotWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            for (int offset : {kDrawnXOffset, kDrawnYOffset, kPendingXOffset, kPendingYOffset}) {
                SetWindowLongA(window, offset, kPlotStartPixel);
            }
            gState.markerBitmap =
                LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MARKER));
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_USER:
            // Both parameters carry signed 32-bit values.
            PlotMessage(window, static_cast<std::int32_t>(wParam),
                        static_cast<std::int32_t>(lParam));
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
