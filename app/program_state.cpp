#include "app/program_state.h"

#include <cstring>

ProgramState gState{};

void ResetProgramState() {
    std::memset(&gState, 0, sizeof gState);
}
