// libFuzzer target over the axis store: the dialog library's store file fed arbitrary texts and
// loaded into both built-in simulated controllers (four servo axes, two stepper axes). Besides
// "no crash and no sanitizer report", each input checks, for each controller:
// - a load that fails changes no axis; one that succeeds leaves every axis valid;
// - saving the controller over that store and loading it again succeeds and gives every axis as
//   it was saved (the writer and the reader agree, whatever the store held before);
// - another controller that loaded from the store before the save loads the same afterwards, and
//   one with nothing saved still has nothing.
// The store is a file in a folder of this process's own (under /dev/shm when there is one, as
// every input writes it).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu.h"

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The simulator's host: a clock that only moves when it is told to, and nowhere to post.
std::uint32_t g_now = 1000;
const KtxHost kHost = {
    nullptr,
    [](void*) { return g_now; },
    [](void*, void*, std::uint32_t, std::uint32_t, std::intptr_t) {},
    [](void*, std::uint32_t ms) { g_now += ms; },
};

struct Folder {
    Folder() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        path = base / ("doz-axis-store-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        store = path / "axes.ini";
        // No controllers file: the built-in pair.
        KetrixSetConfigurationPath((path / "controllers.ini").c_str());
        PlonduSetAxisStorePath(store.c_str());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
    std::filesystem::path store;
};

using Axes = std::vector<KtxAxisParameters>;

Axes Read(const KtxApi* api, std::int16_t h, int count) {
    Axes axes(static_cast<std::size_t>(count));
    for (int a = 1; a <= count; ++a)
        Check(api->GetAxisParameters(h, static_cast<std::int16_t>(a),
                                     &axes[static_cast<std::size_t>(a - 1)]) == 0,
              "an axis cannot be read");
    return axes;
}

bool Same(const Axes& a, const Axes& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(KtxAxisParameters)) == 0;
}

struct Loaded {
    std::int16_t code;
    Axes axes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    std::ofstream(folder.store, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const KtxApi* api = KetrixSimulator(&kHost);
    PlonduBindMotionLibrary(api);
    struct Controller {
        std::int16_t handle;
        int axes;
    };
    const Controller controllers[] = {{api->Open(0, KTX_OPEN_DEFAULT, ""), 4},
                                      {api->Open(1, KTX_OPEN_DEFAULT, ""), 2}};

    // Each controller as the store loads it.
    Loaded loaded[2];
    for (int i = 0; i < 2; ++i) {
        const Controller& c = controllers[i];
        Check(c.handle > 0, "a built-in controller does not open");
        const Axes before = Read(api, c.handle, c.axes);
        const std::int16_t code = PlonduInitAllAxes(c.handle);
        const Axes after = Read(api, c.handle, c.axes);
        if (code != 0) {
            Check(code == PLONDU_ERR_DAMAGED_STORE || code == PLONDU_ERR_NOT_SAVED,
                  "a load failed with an unexpected code");
            Check(Same(before, after), "a failed load changed an axis");
        } else {
            for (const KtxAxisParameters& p : after)
                Check(KetrixValidAxisParameters(&p) != 0, "a load gave an invalid axis");
        }
        loaded[i] = {code, after};
    }

    // Saving the first controller over whatever the store held, then loading both again.
    const Controller& saved = controllers[0];
    const Axes kept = Read(api, saved.handle, saved.axes);
    Check(PlonduSaveAllAxes(saved.handle) == 0, "the store could not be saved");
    KtxAxisParameters other = kept[0];
    other.maxVelocity = kept[0].maxVelocity == 7.0 ? 8.0 : 7.0;
    Check(api->SetAxisParameters(saved.handle, 1, &other) == 0, "an axis could not be changed");
    Check(PlonduInitAllAxes(saved.handle) == 0, "what was saved does not load");
    Check(Same(Read(api, saved.handle, saved.axes), kept), "what was saved loads differently");

    const Controller& beside = controllers[1];
    if (loaded[1].code == 0 || loaded[1].code == PLONDU_ERR_NOT_SAVED) {
        Check(PlonduInitAllAxes(beside.handle) == loaded[1].code,
              "saving one controller changed whether another loads");
        Check(Same(Read(api, beside.handle, beside.axes), loaded[1].axes),
              "saving one controller changed another's entry");
    }
    PlonduBindMotionLibrary(nullptr);
    return 0;
}
