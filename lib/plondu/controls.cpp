// The readout and lamp controls: window classes drawn through the platform's painting.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/plondu/plondu.h"
#include "lib/plondu/plondu_internal.h"
#include "lib/plondu/readout_fit.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace {

// Dark green face and bright green digits of the readout.
constexpr COLORREF kReadoutBackground = RGB(16, 24, 16);
constexpr COLORREF kReadoutDigits = RGB(80, 255, 110);
// Byte offset of the lamp's state in its extra window bytes, which Init reserves with cbWndExtra =
// 4.
constexpr int kLampStateOffset = 0;

// The window's whole text, however long.
std::string WholeText(HWND window) {
    // The buffer holds the length plus a terminator, and the result is cut to what was copied,
    // kept within 0 and the reported length: a length of 5 gives a 6-byte buffer and 5 characters.
    const auto length = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::clamp(copied, 0, length)));
    return text;
}

// Measures `text` in a font of the given character height, creating and deleting the font around
// each measurement. The previous font is selected back before the delete, so the font is never
// deleted while it is selected.
TextExtent Measure(HDC dc, int height, std::string_view text) {
    LOGFONTA spec{};
    // A negative height asks for that character height rather than the cell height.
    spec.lfHeight = -height;
    HFONT font = CreateFontIndirectA(&spec);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    DeleteObject(font);
    return {size.cx, size.cy};
}

void PaintReadout(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT rc{};
    GetClientRect(window, &rc);
    HBRUSH background = CreateSolidBrush(kReadoutBackground);
    // The whole client area is filled here, which is why repaints are requested without erasing.
    FillRect(dc, &rc, background);
    DeleteObject(background);
    // The digits keep 2 pixels clear on the left and 3 on the right.
    RECT inner{rc.left + 2, rc.top, rc.right - 3, rc.bottom};
    // FitReadoutText gets the whole text, the inner width and a measurer bound to this device
    // context, and gives back the font height and the text to draw.
    const ReadoutFit fit = FitReadoutText(
        WholeText(window), inner.right - inner.left,
        [dc](int height, std::string_view text) { return Measure(dc, height, text); });
    LOGFONTA spec{};
    spec.lfHeight = -fit.fontHeight;
    HFONT font = CreateFontIndirectA(&spec);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kReadoutDigits);
    DrawTextA(dc, fit.shown.c_str(), -1, &inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
    DeleteObject(font);
    EndPaint(window, &ps);
}

LRESULT CALLBACK ReadoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            // The tick rewrites the readout every 55 ms; repaint only when the text changes.
            const std::string old = WholeText(window);
            const char* text = reinterpret_cast<const char*>(lParam);
            LRESULT result = DefWindowProcA(window, message, wParam, lParam);
            if (text == nullptr || old != text) InvalidateRect(window, nullptr, FALSE);
            return result;
        }
        case WM_PAINT:
            PaintReadout(window);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

COLORREF LampColour(LONG state) {
    // Any state other than LED_ON and LED_ALERT, including values with no name, is drawn grey.
    switch (state) {
        case static_cast<LONG>(LED_ON):
            return RGB(40, 220, 60);
        case static_cast<LONG>(LED_ALERT):
            return RGB(235, 40, 30);
        default:
            return RGB(128, 128, 128);
    }
}

void PaintLamp(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT rc{};
    GetClientRect(window, &rc);
    HBRUSH face = CreateSolidBrush(LampColour(GetWindowLongA(window, kLampStateOffset)));
    HGDIOBJ previous = SelectObject(dc, face);
    // The ellipse is inset by one pixel so the outline drawn with the current pen stays inside the
    // client area.
    Ellipse(dc, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
    SelectObject(dc, previous);
    DeleteObject(face);
    EndPaint(window, &ps);
}

LRESULT CALLBACK LampProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case BM_SETCHECK: {
            const LONG state = static_cast<LONG>(wParam);
            // The state is kept in the window itself, and a repaint is asked for only when it
            // changes, so repeating BM_SETCHECK with the same value draws nothing.
            if (GetWindowLongA(window, kLampStateOffset) != state) {
                SetWindowLongA(window, kLampStateOffset, state);
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        }
        case BM_GETCHECK:
            // Returns the state last stored by BM_SETCHECK.
            return GetWindowLongA(window, kLampStateOffset);
        case WM_PAINT:
            PaintLamp(window);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

BOOL plondu::Init() {
    WNDCLASSA readout{};
    readout.lpfnWndProc = ReadoutProc;
    readout.hInstance = GetModuleHandleA(nullptr);
    readout.lpszClassName = PLONDU_READOUT_CLASS;
    WNDCLASSA lamp{};
    lamp.lpfnWndProc = LampProc;
    // Four extra bytes hold the lamp state at kLampStateOffset; the readout keeps no extra bytes.
    lamp.cbWndExtra = 4;
    lamp.hInstance = GetModuleHandleA(nullptr);
    lamp.lpszClassName = PLONDU_LED_CLASS;
    // A second call finds both classes registered already; they still exist, which is what counts.
    // A class that is neither registered now nor there from before is reported.
    for (const WNDCLASSA* record : {&readout, &lamp}) {
        WNDCLASSA existing{};
        if (RegisterClassA(record) == 0 &&
            GetClassInfoA(record->hInstance, record->lpszClassName, &existing) == FALSE) {
            return FALSE;
        }
    }
    return TRUE;
}
