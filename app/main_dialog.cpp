/*
 * Routes each message of the main dialog to the code that owns it. Menu commands, axis buttons and
 * point buttons go through three constant tables, searched in order. A joystick move is split into
 * an X jog and a Y jog, and joystick buttons either learn a point or change the speed scales. Once
 * an error report has ended the window, every later message is answered TRUE without being acted
 * on.
 */
#include "app/main_dialog.h"

#include <array>

#include "app/menu_commands.h"
#include "app/startup.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/connection.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "motion/status_tick.h"
#include "platform/joystick.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "res/resources.h"

namespace {

struct MenuRoute {
    unsigned id;
    void (*handler)(HWND window);
};

constexpr std::array<MenuRoute, 13> kMenuRoutes{{
    {IDM_X_AXIS, [](HWND w) { SetupAxis(w, gState.xAxis); }},
    {IDM_Y_AXIS, [](HWND w) { SetupAxis(w, gState.yAxis); }},
    {IDM_JOYSTICK, ConfigureJoystick},
    {IDM_CALIBRATE, RecalibrateJoystick},
    {IDM_AUTO_INIT, ToggleAutoInit},
    {IDM_SAVE_AXES, SaveAllAxesSettings},
    {IDM_CONTROLLER_INFO, ShowControllerInfo},
    {IDM_SELECT_CONTROLLER, ReselectController},
    {IDM_RESET, ResetController},
    {IDM_EXIT, RequestClose},
    {IDM_HELP_TOPICS, ShowHelpTopics},
    {IDM_WEB, VisitWebPage},
    {IDM_ABOUT, ShowAbout},
}};

// The axis buttons: one handler per kind, applied to the record of the button's axis.
struct AxisButtonRoute {
    int id;
    // This is a member pointer, resolved against gState only when the button is pressed, so the
    // handler gets the record as it stands at that moment.
    AxisSettings ProgramState::*axis;
    void (*handler)(const AxisSettings& record);
};

constexpr std::array<AxisButtonRoute, 6> kAxisButtonRoutes{{
    {IDC_X_ON, &ProgramState::xAxis, AxisOn},
    {IDC_X_OFF, &ProgramState::xAxis, AxisOff},
    {IDC_X_ZERO, &ProgramState::xAxis, AxisZero},
    {IDC_Y_ON, &ProgramState::yAxis, AxisOn},
    {IDC_Y_OFF, &ProgramState::yAxis, AxisOff},
    {IDC_Y_ZERO, &ProgramState::yAxis, AxisZero},
}};

struct PointButtonRoute {
    int id;
    void (*handler)(HWND window);
};

constexpr std::array<PointButtonRoute, 6> kPointButtonRoutes{{
    {IDC_LEARN, LearnPoint},
    {IDC_FORGET, ForgetPoint},
    {IDC_CLEAR, ClearPoints},
    {IDC_REWIND, RewindPoints},
    {IDC_STOP, StopPlayback},
    {IDC_RUN, RunPlayback},
}};

// Commands match on the whole 32-bit word, so only notification code 0 ever acts.
void RouteCommand(HWND window, WPARAM command, LPARAM source) {
    // A source whose low word is zero is taken as a menu command; any other source goes to the
    // button tables. For example, the X On button sends IDC_X_ON with its own handle and reaches
    // AxisOn(gState.xAxis). An id found in no table does nothing.
    if (LOWORD(static_cast<std::uintptr_t>(source)) == 0) {
        for (const MenuRoute& route : kMenuRoutes) {
            if (command == route.id) return route.handler(window);
        }
        return;
    }
    for (const AxisButtonRoute& route : kAxisButtonRoutes) {
        if (command == static_cast<WPARAM>(route.id)) return route.handler(gState.*route.axis);
    }
    for (const PointButtonRoute& route : kPointButtonRoutes) {
        if (command == static_cast<WPARAM>(route.id)) return route.handler(window);
    }
}

void RouteJoystickMove(LPARAM position) {
    // X rides in the low word and Y in the high word: MAKELONG(40000, 20000) jogs X with 40000
    // first, then Y with 20000.
    const auto packed = static_cast<std::uintptr_t>(position);
    JogAxis(gState.xAxis, gState.xScale, gState.xStatus, LOWORD(packed));
    JogAxis(gState.yAxis, gState.yScale, gState.yStatus, HIWORD(packed));
}

}  // namespace

INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The ended mark is cleared before the check below, so a mark left by an earlier window cannot
    // swallow this window's start-up.
    if (message == WM_INITDIALOG) ForgetEndedWindow();
    // Ended by an error report: events still queued for the window (a move, a tick, a command, a
    // close, another notification) are not acted on; the loop is about to end.
    if (EndedByErrorReport()) return TRUE;
    switch (message) {
        case WM_CLOSE:
            ShutDown(window);
            return TRUE;
        case WM_INITDIALOG:
            StartUp(window);
            return TRUE;
        case WM_COMMAND:
            RouteCommand(window, wParam, lParam);
            return TRUE;
        case WM_TIMER:
            PollTick(window);
            return TRUE;
        case MM_DOZ1MOVE:
            RouteJoystickMove(lParam);
            return TRUE;
        case MM_DOZ1BUTTONDOWN:
            // Each change flag is tested on its own, so one message can act for both buttons;
            // holding button 2 keeps the slow scales until its release restores the fast ones.
            if (wParam & DOZ_BUTTON1CHG) LearnPoint(window);
            if (wParam & DOZ_BUTTON2CHG) SetScales(SpeedChoice::Slow);
            return TRUE;
        case MM_DOZ1BUTTONUP:
            if (wParam & DOZ_BUTTON2CHG) SetScales(SpeedChoice::Fast);
            return TRUE;
        case MM_DOZ1LOST:
            RestJoggingAxes();
            return TRUE;
        case KTX_ERROR_MESSAGE:
            // The error code arrives narrowed to 16 bits and the text arrives as a pointer in
            // lParam.
            return ReportLibraryError(window, static_cast<std::int16_t>(wParam),
                                      reinterpret_cast<const char*>(lParam));
        default:
            return FALSE;
    }
}

void RunMainWindow(HINSTANCE instance) {
    // Templates and the dialog library are set up before the "MainDialog" template is built; the
    // call blocks until the window ends, and its result is ignored.
    RegisterProgramTemplates();
    PldInit();
    DialogBoxParamA(instance, "MainDialog", nullptr, MainDlgProc, 0);
}
