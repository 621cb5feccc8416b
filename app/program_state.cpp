/*
 * Owns the program-wide state and zeroes it, together with the plot, ended-window and jogging
 * globals.
 */
#include "app/program_state.h"

#include <cstring>

#include "motion/connection.h"
#include "motion/jogging.h"
#include "ui/plot_window.h"

ProgramState gState{};

void ResetProgramState() {
    std::memset(&gState, 0, sizeof gState);
    ResetPlotWindowGlobals();
    ForgetEndedWindow();
    ResetJogging();
}
