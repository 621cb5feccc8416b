// The writes the axis store's kill-safety test makes, one numbered sequence shared by the writer
// and the test: write n sets every axis of one simulated controller (0 for odd n, 1 for even) to
// parameters made from n, and saves all axes into the store, which keeps the other controllers'
// entries. The parameters' texts change length from write to write, so the store grows and
// shrinks. The store after write n is therefore known from n alone, and n from the store.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu.h"

namespace axis_store_sequence {

// The store before the first write: the entry of a controller the simulator does not have,
// which every save keeps.
inline constexpr std::string_view kStartText =
    "# Doz axis store: controller parameters of every axis, by controller.\n"
    "[controller 5 axis 1]\nmax_velocity = 777\nacceleration = 1\ndeceleration = 1\n"
    "following_error_limit = 0\nsoft_limit_low = -1\nsoft_limit_high = 1\nservo_lag_ms = 0\n"
    "settle_window = 0\n# end of the axis store\n";

inline constexpr std::uint64_t kVelocityBase = 1000;  // write n stores max_velocity 1000 + n

inline KtxAxisParameters ParametersOf(std::uint64_t n, int axis) {
    const auto v = static_cast<double>(n);
    KtxAxisParameters p{};
    p.maxVelocity = static_cast<double>(kVelocityBase + n);
    p.acceleration = 2000.0 + 7.0 * v + axis;
    p.deceleration = 3000.0 + static_cast<double>(n % 97) + 0.25 * axis;
    p.followingErrorLimit = static_cast<double>(n % 13) * 100.5;
    p.softLimitLow = -1000.0 - v;
    p.softLimitHigh = 1000.0 + static_cast<double>(n % 5) * 100000.0;
    p.servoLagMs = static_cast<double>(n % 11);
    p.settleWindow = static_cast<double>(n % 29) / 4.0;
    return p;
}

// Controllers 0 and 1 of the embedded simulator, opened, with the dialog library bound to it.
struct Controllers {
    const KtxApi* ktx = nullptr;
    std::int16_t handles[2] = {0, 0};

    // False when the simulator would not open both.
    bool Open() {
        static const KtxHost host{nullptr, [](void*) { return std::uint32_t{0}; }, nullptr,
                                  [](void*, std::uint32_t) {}};
        KetrixSetConfigurationPath("/nonexistent/controllers.ini");  // the embedded ones
        ktx = KetrixSimulator(&host);
        PlonduBindMotionLibrary(ktx);
        for (std::int16_t c = 0; c < 2; ++c) {
            handles[c] = ktx->Open(c, KTX_OPEN_DEFAULT, "");
            if (handles[c] <= 0) return false;
        }
        return true;
    }

    // Makes write n into the store PlonduAxisStorePath names: 0 or the save's error code.
    std::int16_t Write(std::uint64_t n) const {
        const std::int16_t h = handles[(n + 1) % 2];
        unsigned char record[KTX_CONFIG_RECORD_SIZE] = {};
        ktx->GetConfiguration(h, record);
        std::int16_t axes = 0;
        std::memcpy(&axes, record + KTX_CONFIG_AXIS_COUNT_OFFSET, sizeof axes);
        for (std::int16_t axis = 1; axis <= axes; ++axis) {
            const KtxAxisParameters p = ParametersOf(n, axis);
            if (const std::int16_t failed = ktx->SetAxisParameters(h, axis, &p)) return failed;
        }
        return PlonduSaveAllAxes(h);
    }
};

// The highest write the store holds (0 for the start text), or nothing when a controller's
// max_velocity is not one the sequence writes.
inline std::optional<std::uint64_t> WrittenCount(std::string_view text) {
    std::uint64_t highest = 0;
    for (long controller = 0; controller < 2; ++controller) {
        const auto value =
            initext::Find(text, initext::ControllerSectionName(controller, 1), "max_velocity");
        if (!value) continue;
        std::uint64_t n = 0;
        const char* end = value->data() + value->size();
        const auto [stop, error] = std::from_chars(value->data(), end, n);
        if (error != std::errc() || stop != end || n <= kVelocityBase) return std::nullopt;
        highest = std::max(highest, n - kVelocityBase);
    }
    return highest;
}

}  // namespace axis_store_sequence
