// Renders a window of the Qt backend offscreen and saves it as a PNG, to look at the layout:
//   QT_QPA_PLATFORM=offscreen doz_qt_screenshot WHAT OUTPUT.png
// WHAT is a dialog template's name, "MainDialog:limits", or "JoystickPad":
// - "MainDialog" gets readouts holding values, lamps on and in alert, and a black stand-in for
//   the plot (the real plot window and its marker take its place once the program's plot is in);
// - "MainDialog:limits" shows the lamps off and the readouts with the longest texts a tick can
//   write, to see how they fit;
// - "JoystickPad" is the on-screen joystick.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "lib/plondu/plondu.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resource_ids.h"
#include "res/resources.h"

namespace {

QString gOutput;
int gStatus = 1;
bool gLimits = false;

LRESULT PlotStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    EndPaint(window, &ps);  // the class background paints it black
    return 0;
}

void FillMainWindowSamples(HWND dialog) {
    if (gLimits) {
        // "%.0f" of the most negative double a position can hold, and a long velocity.
        char lowest[400];
        std::snprintf(lowest, sizeof lowest, "%.0f", -1.7976931348623157e308);
        SetDlgItemTextA(dialog, IDC_X_READOUT, lowest);
        SetDlgItemTextA(dialog, IDC_Y_READOUT, "-123456789012");
        SendDlgItemMessageA(dialog, IDC_X_LED, BM_SETCHECK, LED_OFF, 0);
        SendDlgItemMessageA(dialog, IDC_Y_LED, BM_SETCHECK, LED_OFF, 0);
    } else {
        SetDlgItemTextA(dialog, IDC_X_READOUT, "12500");
        SetDlgItemTextA(dialog, IDC_Y_READOUT, "-3075");
        SendDlgItemMessageA(dialog, IDC_X_LED, BM_SETCHECK, LED_ON, 0);
        SendDlgItemMessageA(dialog, IDC_Y_LED, BM_SETCHECK, LED_ALERT, 0);
        SetDlgItemInt(dialog, IDC_TOTAL, 3, TRUE);
    }
    SetDlgItemInt(dialog, IDC_INDEX, 0, TRUE);
    HWND frame = GetDlgItem(dialog, IDC_POSITION_GROUP);
    if (frame == nullptr) return;
    // A stand-in for the plot window until the program's own is there to create here.
    WNDCLASSA plotClass{};
    plotClass.lpfnWndProc = PlotStandIn;
    plotClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    plotClass.lpszClassName = "ScreenshotPlot";
    RegisterClassA(&plotClass);
    RECT rc{};
    GetClientRect(frame, &rc);
    // The plot's place in its frame: 5 % left, 10 % top, 90 % wide, 85 % high.
    const int w = rc.right, h = rc.bottom;
    CreateWindowExA(
        0, "ScreenshotPlot", nullptr, WS_CHILD | WS_VISIBLE, static_cast<int>(w * 0.05),
        static_cast<int>(h * 0.1), static_cast<int>(w * 0.9), static_cast<int>(h * 0.85), frame,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_PLOT)), nullptr, nullptr);
}

INT_PTR ShowOnly(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    FillMainWindowSamples(dialog);
    QTimer::singleShot(0, [dialog] {
        if (QWidget* widget = dozqt::WidgetOf(dialog)) {
            gStatus = widget->grab().save(gOutput) ? 0 : 1;
        }
        EndDialog(dialog, 1);
    });
    return TRUE;
}

int ShootPad() {
    dozqt::JoystickServiceWorks();  // the pad's device needs SDL's joystick subsystem
    VirtualJoystickPad pad;
    pad.adjustSize();
    pad.show();
    QApplication::processEvents();
    return pad.grab().save(gOutput) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE|MainDialog:limits|JoystickPad OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    gOutput = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "JoystickPad") == 0) return ShootPad();
    QByteArray name(argv[1]);
    if (name == "MainDialog:limits") {
        gLimits = true;
        name = "MainDialog";
    }
    RegisterProgramTemplates();
    PlonduLibrary()->Init();
    if (DialogBoxParamA(GetModuleHandleA(nullptr), name.constData(), nullptr, ShowOnly, 0) == -1) {
        std::fprintf(stderr, "no dialog template %s, or one of its controls failed\n", argv[1]);
        return 1;
    }
    return gStatus;
}
