// The simulated motion library's costs: the reads and commands of one status tick or jog event,
// the controller speed test, and one tick's worth of simulated motion.
//
// Targets: 50 position reads under 1 ms (the program's speed test allows 500 ms); 55 ms of
// simulation with every axis moving under 50 us.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"

namespace {

struct Clock {
    std::uint32_t now = 0;
};

Clock g_clock;

const KtxHost kHost = {
    &g_clock,
    [](void* c) { return static_cast<Clock*>(c)->now; },
    [](void*, void*, std::uint32_t, std::uint32_t, std::intptr_t) {},
    [](void* c, std::uint32_t ms) { static_cast<Clock*>(c)->now += ms; },
};

// Controller 0, every axis on in jog mode.
std::int16_t OpenServo(const KtxApi*& api) {
    KetrixSetConfigurationPath("/dev/null");  // the built-in controllers, whatever the user has
    api = KetrixSimulator(&kHost);
    const std::int16_t h = api->Open(0, KTX_OPEN_DEFAULT, "");
    for (std::int16_t axis = 1; axis <= 4; ++axis) {
        api->SetOperatingMode(h, axis, 0, KTX_MODE_JOG);
        api->EnableAxis(h, axis, 1);
    }
    return h;
}

void BM_PositionRead(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenServo(api);
    double position = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(api->GetPosition(h, 1, &position));
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_PositionRead);

void BM_StatusReadAndDecode(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenServo(api);
    for (auto _ : state) {
        const std::uint32_t status = api->GetStatus(h, 1);
        benchmark::DoNotOptimize(api->CheckError(h));
        benchmark::DoNotOptimize(api->DecodeStatus(h, status, KTX_COND_ALERT));
        benchmark::DoNotOptimize(api->DecodeStatus(h, status, KTX_COND_ENABLED));
    }
}
BENCHMARK(BM_StatusReadAndDecode);

void BM_JogUpdate(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenServo(api);
    double velocity = 0.0;
    for (auto _ : state) {
        velocity = velocity > 400000.0 ? 0.0 : velocity + 1000.0;
        benchmark::DoNotOptimize(api->SetDirection(h, 1, KTX_DIR_FORWARD));
        benchmark::DoNotOptimize(api->SetVelocity(h, 1, velocity));
        benchmark::DoNotOptimize(api->Go(h, 1));
    }
}
BENCHMARK(BM_JogUpdate);

void BM_FiftyPositionReads(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenServo(api);
    double position = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(api->GetPosition(h, 1, &position));
    }
}
BENCHMARK(BM_FiftyPositionReads);

void BM_SimulateOneTick(benchmark::State& state) {
    const KtxApi* api = nullptr;
    const std::int16_t h = OpenServo(api);
    for (std::int16_t axis = 1; axis <= 4; ++axis) {
        KtxAxisParameters p{};
        api->GetAxisParameters(h, axis, &p);
        p.softLimitLow = -1e300;  // room to jog for ever, so every step does full work
        p.softLimitHigh = 1e300;
        api->SetAxisParameters(h, axis, &p);
        api->SetDirection(h, axis, axis % 2 == 0 ? KTX_DIR_REVERSE : KTX_DIR_FORWARD);
        api->SetVelocity(h, axis, 250000.0 * axis);
        api->Go(h, axis);
    }
    for (auto _ : state) {
        g_clock.now += 55;
        benchmark::DoNotOptimize(api->GetStatus(h, 1));  // catches every axis up 55 ms
    }
}
BENCHMARK(BM_SimulateOneTick);

}  // namespace

BENCHMARK_MAIN();
