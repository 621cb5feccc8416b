// The LinuxCNC driver against LinuxCNC's XY simulation (started here as in its tests).
//
// Targets: one status tick's reads of two axes (both status words and positions) p99 under
// 5 ms; from the jog command a stick change causes to the machine's first motion, p99 under
// 20 ms, so that a stick change moves the machine within one capture period (55 ms) + 20 ms.
// The percentiles are the counters p50_ms and p99_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "lib/ketrix/dispatch/motion_library.h"
#include "lib/ketrix/linuxcnc/rsh_connection.h"
#include "tests/linuxcnc/linuxcnc_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t RealMs(void*) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

const KtxHost kHost = {nullptr, RealMs,
                       [](void*, void*, std::uint32_t, std::uint32_t, std::intptr_t) {},
                       [](void*, std::uint32_t) {}};

linuxcnc_test::SimInstance* gSim = nullptr;

// The machine as controller 0, both axes on in jog mode; 0 when it cannot be had.
std::int16_t OpenMachine(const KtxApi*& api, benchmark::State& state) {
    if (!gSim) {
        state.SkipWithError("LinuxCNC is not running");
        return 0;
    }
    if (const auto error = gSim->Reset(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return 0;
    }
    const auto path = std::filesystem::temp_directory_path() / "doz-linuxcnc-bench.ini";
    std::ofstream(path, std::ios::trunc)
        << "[controller 0]\ndriver = linuxcnc\naxis_names = X Y\nunits_per_count = 0.001\n"
           "max_velocity = 3000000\nsoft_limit_low = -90000\nsoft_limit_high = 90000\n";
    KetrixSetConfigurationPath(path.c_str());
    api = KetrixMotionLibrary(&kHost);
    const std::int16_t h = api->Open(0, KTX_OPEN_DEFAULT, "");
    if (h <= 0) {
        state.SkipWithError("the machine did not open");
        return 0;
    }
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        api->SetOperatingMode(h, axis, 0, KTX_MODE_JOG);
        api->EnableAxis(h, axis, 1);
    }
    return h;
}

void Percentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_LinuxCncStatusTick(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenMachine(api, state);
    if (h <= 0) return;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        double position = 0.0;
        for (std::int16_t axis = 1; axis <= 2; ++axis) {
            benchmark::DoNotOptimize(api->GetStatus(h, axis));
            benchmark::DoNotOptimize(api->CheckError(h));
            benchmark::DoNotOptimize(api->GetPosition(h, axis, &position));
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Percentiles(state, ms);
    api->Close(h);
    KetrixEndMotionLibrary();
}
BENCHMARK(BM_LinuxCncStatusTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// From KtxGo to the first change of the machine's position, read on a connection of its own;
// then the axis is stopped and left to come to rest before the next round.
void BM_LinuxCncJogToMotion(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenMachine(api, state);
    if (h <= 0) return;
    ketrix::linuxcnc::RshConnection observer;
    observer.Open("127.0.0.1", linuxcnc_test::kPort, linuxcnc_test::kConnectPassword, 2000);
    const auto read = [&] {
        return std::strtod(observer.Get("abs_act_pos 0", 1, 2000).text.c_str(), nullptr);
    };
    std::vector<double> ms;
    std::int16_t direction = KTX_DIR_FORWARD;
    for (auto _ : state) {
        const double before = read();
        api->SetDirection(h, 1, direction);
        api->SetVelocity(h, 1, 1200000.0);  // counts a minute: 20 mm/s
        const auto start = Clock::now();
        api->Go(h, 1);
        while (read() == before && Clock::now() - start < std::chrono::seconds(1)) {
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        api->SetVelocity(h, 1, 0.0);
        api->Go(h, 1);
        const auto rest = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < rest) api->GetStatus(h, 1);
        direction = direction == KTX_DIR_FORWARD ? KTX_DIR_REVERSE : KTX_DIR_FORWARD;
    }
    Percentiles(state, ms);
    api->Close(h);
    KetrixEndMotionLibrary();
}
BENCHMARK(BM_LinuxCncJogToMotion)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    linuxcnc_test::SimInstance sim;
    std::string why;
    if (linuxcnc_test::SimInstance::Available(why)) {
        if (const auto error = sim.Start(); error.empty()) {
            gSim = &sim;
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
    } else {
        std::fprintf(stderr, "%s\n", why.c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    sim.Stop();
    return 0;
}
