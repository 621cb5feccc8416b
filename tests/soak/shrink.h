// Delta debugging: the shortest sequence of units that still shows a failure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace soak {

template <typename T>
struct ShrinkResult {
    std::vector<T> units;
    std::size_t tries = 0;
    // Removing any one unit makes the failure go: the search ended within its budget.
    bool minimal = false;
};

// Removes chunks of `units` (halves, then quarters, … down to single units) while `fails` still
// holds, until no single unit can go (1-minimal) or the budget runs out: at most `maxTries` calls
// of `fails`, none started after `deadline`. `fails(candidate)` answers nothing when the candidate
// passes, else how many of its leading units the failure needed (the rest is dropped). The units
// given must fail; the result fails too, whenever the budget ends the search.
template <typename T, typename Fails>
ShrinkResult<T> Shrink(std::vector<T> units, Fails fails, std::size_t maxTries,
                       std::chrono::steady_clock::time_point deadline) {
    ShrinkResult<T> result;
    const auto budgetLeft = [&] {
        return result.tries < maxTries && std::chrono::steady_clock::now() < deadline;
    };
    std::size_t parts = 2;
    while (units.size() >= 2 && budgetLeft()) {
        parts = std::min(parts, units.size());
        const std::size_t chunk = (units.size() + parts - 1) / parts;
        bool reduced = false;
        bool wholePass = true;
        // Later chunks first: a failure usually needs the events just before it, and a shorter
        // prefix replays faster.
        for (std::size_t k = parts; k-- > 0;) {
            const std::size_t begin = k * chunk;
            if (begin >= units.size()) continue;
            if (!budgetLeft()) {
                wholePass = false;
                break;
            }
            const std::size_t end = std::min(begin + chunk, units.size());
            std::vector<T> candidate;
            candidate.reserve(units.size() - (end - begin));
            candidate.insert(candidate.end(), units.begin(),
                             units.begin() + static_cast<std::ptrdiff_t>(begin));
            candidate.insert(candidate.end(), units.begin() + static_cast<std::ptrdiff_t>(end),
                             units.end());
            ++result.tries;
            if (const std::optional<std::size_t> needed = fails(candidate)) {
                candidate.resize(std::min(*needed, candidate.size()));
                units = std::move(candidate);
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (reduced) continue;
        if (!wholePass) break;
        if (parts >= units.size()) {
            result.minimal = true;
            break;
        }
        parts = std::min(parts * 2, units.size());
    }
    if (units.size() <= 1) result.minimal = true;
    result.units = std::move(units);
    return result;
}

}  // namespace soak
