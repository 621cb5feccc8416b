// The driver's waits are bounded by deadlines on the steady clock; what is left of one is what
// the next wait may take.
#pragma once

#include <chrono>

namespace ketrix::linuxcnc {

using Clock = std::chrono::steady_clock;

inline Clock::time_point DeadlineIn(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Milliseconds left before `deadline`, 0 once it has passed.
inline int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace ketrix::linuxcnc
