/*
 * Holds the one program state and resets it by assigning a value-initialised copy.
 */
#include "core/program_state.h"

ProgramState gState{};

void ResetProgramState() {
    gState = ProgramState{};
}
