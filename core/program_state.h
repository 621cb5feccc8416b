// The program-wide state: everything the run keeps, in one place.
#pragma once

#include <cstdint>

#include "platform/types.h"

// One jogged axis: which controller axis it drives and how the joystick maps onto it.
struct AxisSettings {
    std::int16_t axis;      // controller axis, 1 for the first
    std::int16_t display;   // what the readout shows: a DisplayKind (core/display_kind.h)
    double fastSpeed;       // speed at a deflection of `range`, normal mode
    double slowSpeed;       // the same while joystick button 2 is held
    double maxTravel;       // position at the plot's far edge
    double minTravel;       // position at the plot's near edge
    double position;        // read at the last tick
    std::int32_t zero;      // joystick reading with the stick centred
    std::int16_t deadBand;  // half-width of the centre zone, joystick units
    std::int32_t range;     // joystick units from zero to either end of travel
    std::int32_t flip;      // nonzero: stick direction reversed
    double savedVelocity;   // programmed velocity found at start-up, given back at close
};

inline constexpr int kIniPathSize = 260;

struct ProgramState {
    std::int16_t hController;   // open controller when greater than 0
    std::int16_t controllerId;  // number of the controller to open
    AxisSettings xAxis;
    AxisSettings yAxis;
    double xScale;  // commanded velocity per joystick unit, fast or slow
    double yScale;
    std::uint32_t xStatus;  // status words read at the last tick
    std::uint32_t yStatus;
    int busy;     // 1 while a library dialog, an all-axes operation or a re-selection runs
    int running;  // 1 while point playback runs
    std::uint32_t pointTotal;
    char iniPath[kIniPathSize];
    HWND hPlotWnd;

    // What the procedures keep for the whole run beyond the fields above.
    // Jogging after a spell without answers: a stick moved since the last catch-up, and the
    // status tick found the controller silent.
    bool stickMovedSinceCatchUp;
    bool controllerWasSilent;
    // The status tick found the controller answering too slowly: it reads nothing more but a probe
    // a second until the controller answers in time again.
    bool controllerTooSlow;
    DWORD slowProbeAt;  // GetTickCount of the last probe
    // An error report ended the main window: the reports still open do nothing more with it.
    bool windowEndedByReport;
    // The plot's window class is registered once per run (even when that fails); its marker is
    // loaded with the first plot and kept until the program ends.
    bool plotClassRegistered;
    HBITMAP markerBitmap;
};

// The one instance; zero at program start.
extern ProgramState gState;

// Puts every field back to zero, as at program start (tests and the scenario runner start over).
void ResetProgramState();
