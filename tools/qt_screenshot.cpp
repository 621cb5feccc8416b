// Renders a window of the Qt backend offscreen and saves it as a PNG, to look at the layout:
//   QT_QPA_PLATFORM=offscreen doz_qt_screenshot WHAT OUTPUT.png
// WHAT is a dialog template's name, "MainDialog:limits", "JoystickPad" or "HelpViewer":
// - "MainDialog" gets readouts holding values, lamps on and in alert, and the plot with its
//   marker;
// - "MainDialog:limits" shows the lamps off and the readouts with the longest texts a tick can
//   write, to see how they fit;
// - "JoystickPad" is the on-screen joystick, its knob held off-centre;
// - "HelpViewer" is the help viewer at its quick start;
// - "PldAboutBox", "PldAxisSetup", "PldControllerInfo", "PldSelectController" are the dialog
//   library's dialogs over a simulated controller, "PldSelectControllerProblems" the selection
//   with a controllers file's mistakes under it;
// - "ConfigDialog" is the joystick configuration over the simulated four-axis controller, with
//   the settings file's defaults;
// - "Running" is the whole program in use: started in a folder of its own, both axes on and
//   jogged by a virtual joystick, a point taught; "Running:desktop" the same shot from the
//   screen of a real display (QT_QPA_PLATFORM=xcb with a window manager), frame and icon included;
// - "CalibratePrompt" is the first of the calibration's four prompts over the main window;
// - "PldSaveFailed" is the dialog library's report of a Save All Axes that could not write.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/config/configuration.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/plondu.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resources.h"
#include "settings/calibration.h"
#include "settings/config_dialog.h"
#include "settings/settings_file.h"
#include "ui/plot_window.h"

namespace {

QString gOutput;
int gStatus = 1;
bool gLimits = false;
bool gDesktop = false;  // "Running:desktop": shot from the screen, window frame included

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
    // The program's own plot, its marker at 70 % of X's travel and 30 % of Y's.
    RegisterPlotClass(dialog);
    if (HWND plot = CreatePlotWindow(dialog)) SendMessageA(plot, WM_USER, 700, 300);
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

// Runs one of the dialog library's dialogs on the embedded simulated controller and saves it once
// it shows.
// The selection with problems reads a controllers file with two mistakes in it; every other shot
// a folder with no controllers file, so the user's own never shows in a picture.
int ShootLibraryDialog(const QByteArray& name) {
    QTemporaryDir folder;
    const QByteArray controllers = folder.filePath(QStringLiteral("controllers.ini")).toLocal8Bit();
    if (name == PLD_SELECT_PROBLEMS_TEMPLATE) {
        QFile file(QString::fromLocal8Bit(controllers));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(
            "[controller 2]\nmodel = Test stand\naxes = two\n\n"
            "[controller 5]\nmodel = Mill\ndriver = linuxcnc\nhost = mill.local\n"
            "axis_letters = XYZ\nspeed = fast\n");
    }
    KetrixSetConfigurationPath(controllers.constData());
    BindEmbeddedLibraries();
    const std::int16_t h = KtxOpen(0, 2, "");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->objectName() != QLatin1String(name)) continue;
            poll.stop();
            gStatus = w->grab().save(gOutput) ? 0 : 1;
            EndDialog(dozqt::HandleOfWidget(w), IDCANCEL);
            return;
        }
    });
    poll.start(10);
    if (name == PLD_ABOUT_TEMPLATE) {
        // The note an installed program gives, its settings in the user's own copy.
        PldSetAboutNote("Settings are kept in /home/operator/.config/doz/brisko.ini");
        PldAboutBox(nullptr, "Doz", 0);
    } else if (name == PLD_AXIS_SETUP_TEMPLATE) {
        PldAxisSetupDialog(nullptr, h, 1, 0, 0);
    } else if (name == PLD_CONTROLLER_INFO_TEMPLATE) {
        PldControllerInfoDialog(nullptr, h, 0, 0);
    } else {
        PldSelectController(nullptr, 0, 0, 0);
    }
    KtxClose(h);
    return gStatus;
}

// The configuration dialog's own procedure, saved once it shows.
INT_PTR ShootConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR answer = ConfigDlgProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        QTimer::singleShot(0, [dialog] {
            if (QWidget* widget = dozqt::WidgetOf(dialog)) {
                gStatus = widget->grab().save(gOutput) ? 0 : 1;
            }
            EndDialog(dialog, 0);
        });
    }
    return answer;
}

int ShootConfigDialog() {
    RegisterProgramTemplates();
    BindEmbeddedLibraries();
    gState.hController = KtxOpen(0, 2, "");
    // No settings file: every key's default, and the joystick's centre.
    LoadAxisSettings("", "X Axis", gState.xAxis, 1, 4);
    LoadAxisSettings("", "Y Axis", gState.yAxis, 2, 4);
    gState.xAxis.zero = gState.yAxis.zero = 32767;
    DialogBoxParamA(GetModuleHandleA(nullptr), "ConfigDialog", nullptr, ShootConfigProc,
                    static_cast<LPARAM>(static_cast<std::uint16_t>(gState.hController)));
    KtxClose(gState.hController);
    return gStatus;
}

// The help viewer, opened at its quick start.
int ShootHelpViewer() {
    const char* keyword = "quick start";
    if (WinHelpA(nullptr, "brisko.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword)) !=
        TRUE) {
        std::fprintf(stderr, "the help file was not found\n");
        return 1;
    }
    QWidget* viewer = dozqt::HelpViewerWindow();
    QApplication::processEvents();
    const int status = viewer->grab().save(gOutput) ? 0 : 1;
    WinHelpA(nullptr, "brisko.hlp", HELP_QUIT, 0);
    return status;
}

// Lets the event loop run for `ms` milliseconds.
void Wait(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Lets the event loop run until `done` holds, for 5 s at most.
template <typename Done>
void WaitFor(Done done) {
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program as an operator has it after a minute's use: started for real (settings file in a
// folder of its own), both axes switched on, the virtual joystick deflected up and to the right,
// a point taught, the stick let go.
int ShootRunning() {
    QTemporaryDir folder;
    dozqt::SetModulePath(QDir(folder.path()).filePath(QStringLiteral("doz")).toStdString());
    if (!dozqt::JoystickServiceWorks()) {
        std::fprintf(stderr, "SDL's joystick subsystem did not start\n");
        return 1;
    }
    VirtualJoystick stick;
    RegisterProgramTemplates();
    PlonduLibrary()->Init();
    BindEmbeddedLibraries();
    QTimer::singleShot(0, [&] {
        HWND main = nullptr;
        WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->objectName() == QLatin1String("MainDialog"))
                    main = dozqt::HandleOfWidget(w);
            }
            return main != nullptr;
        });
        if (main == nullptr) return;
        for (int id : {IDC_X_ON, IDC_Y_ON})
            SendMessageA(main, WM_COMMAND, static_cast<WPARAM>(id),
                         reinterpret_cast<LPARAM>(GetDlgItem(main, id)));
        Wait(200);
        // The default fast speed, the stick two thirds out for half a second: the marker moves a
        // good way and stays well inside the plot.
        stick.SetAxis(0, 22000);
        stick.SetAxis(1, -15000);
        Wait(500);
        stick.SetAxis(0, 0);
        stick.SetAxis(1, 0);
        Wait(300);
        SendMessageA(main, WM_COMMAND, IDC_LEARN,
                     reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_LEARN)));
        Wait(200);
        if (QWidget* widget = dozqt::WidgetOf(main)) {
            // On a desktop, the screen around the window: its frame, title and icon as the
            // window manager draws them.
            const QRect area = widget->frameGeometry();
            const QPixmap shot =
                gDesktop ? QGuiApplication::primaryScreen()->grabWindow(
                               0, area.x() - 8, area.y() - 8, area.width() + 16, area.height() + 16)
                         : widget->grab();
            gStatus = shot.save(gOutput) ? 0 : 1;
        }
        PostMessageA(main, WM_CLOSE, 0, 0);
    });
    DialogBoxParamA(GetModuleHandleA(nullptr), "MainDialog", nullptr, MainDlgProc, 0);
    return gStatus;
}

// The calibration's first prompt over the main window (the samples of "MainDialog" behind it).
INT_PTR CalibrateOver(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    FillMainWindowSamples(dialog);
    QTimer::singleShot(0, [dialog] {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            poll.stop();
            gStatus = box->grab().save(gOutput) ? 0 : 1;
            box->reject();
        });
        poll.start(10);
        dozqt::JoystickServiceWorks();
        VirtualJoystick stick;
        CalibrateJoystick(dialog, gState.xAxis, gState.yAxis);
        EndDialog(dialog, 1);
    });
    return TRUE;
}

int ShootCalibratePrompt() {
    RegisterProgramTemplates();
    PlonduLibrary()->Init();
    DialogBoxParamA(GetModuleHandleA(nullptr), "MainDialog", nullptr, CalibrateOver, 0);
    return gStatus;
}

// Save All Axes Settings on the embedded simulated controller into a store whose folder is a
// file, so the save fails and the dialog library reports it.
int ShootSaveFailed() {
    BindEmbeddedLibraries();
    QTemporaryDir scratch;
    const QString notAFolder = scratch.filePath("axes");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    PlonduSetAxisStorePath((notAFolder + "/axes.ini").toLocal8Bit().constData());
    const std::int16_t h = KtxOpen(0, 2, "");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The report has no owner, so it is not application-modal: look for it among the windows.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            poll.stop();
            gStatus = box->grab().save(gOutput) ? 0 : 1;
            box->accept();
            return;
        }
    });
    poll.start(10);
    gStatus = 1;  // stays so when no report shows
    PldSaveAllAxes(h, 0, 0, 0);
    KtxClose(h);
    PlonduSetAxisStorePath(nullptr);
    return gStatus;
}

int ShootPad() {
    dozqt::JoystickServiceWorks();  // the pad's device needs SDL's joystick subsystem
    VirtualJoystickPad pad;
    pad.adjustSize();
    pad.show();
    // Held off-centre, up and to the right, as an operator leaves it: three and two nudges.
    for (const Qt::Key key :
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&pad, &press);
    }
    QApplication::processEvents();
    return pad.grab().save(gOutput) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE|MainDialog:limits|JoystickPad|Pld... OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    gOutput = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "JoystickPad") == 0) return ShootPad();
    if (std::strcmp(argv[1], "ConfigDialog") == 0) return ShootConfigDialog();
    if (std::strcmp(argv[1], "HelpViewer") == 0) return ShootHelpViewer();
    if (std::strcmp(argv[1], "Running") == 0) return ShootRunning();
    if (std::strcmp(argv[1], "Running:desktop") == 0) {
        gDesktop = true;
        dozqt::SetProgramIcon();  // as the program's process entry does
        return ShootRunning();
    }
    if (std::strcmp(argv[1], "CalibratePrompt") == 0) return ShootCalibratePrompt();
    if (std::strcmp(argv[1], "PldSaveFailed") == 0) return ShootSaveFailed();
    QByteArray name(argv[1]);
    for (const char* library :
         {PLD_ABOUT_TEMPLATE, PLD_AXIS_SETUP_TEMPLATE, PLD_CONTROLLER_INFO_TEMPLATE,
          PLD_SELECT_TEMPLATE, PLD_SELECT_PROBLEMS_TEMPLATE}) {
        if (name == library) return ShootLibraryDialog(name);
    }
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
