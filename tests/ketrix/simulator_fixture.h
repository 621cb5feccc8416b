// A simulator on a driven clock, with its own (empty) configuration folder, recording the error
// notifications it posts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/simulator/simulator_faults.h"

// wParam is narrowed to a signed code, and lParam is read as the operation's text and copied into
// a string when the message is posted.
struct PostedMessage {
    void* window;
    std::uint32_t message;
    std::int32_t code;
    std::string operation;
};

// The clock moves only when a test changes now or the library calls delay; nothing here reads real
// time.
class DrivenHost {
  public:
    DrivenHost() {
        // The callbacks cast the context back to this object, which is why copying is deleted
        // below: a copy would still point at the original.
        host_.context = this;
        host_.milliseconds = [](void* c) { return static_cast<DrivenHost*>(c)->now; };
        host_.post = [](void* c, void* window, std::uint32_t message, std::uint32_t wParam,
                        std::intptr_t lParam) {
            static_cast<DrivenHost*>(c)->posted.push_back({window, message,
                                                           static_cast<std::int32_t>(wParam),
                                                           reinterpret_cast<const char*>(lParam)});
        };
        // A delay adds its milliseconds instead of sleeping, so a 50 ms wait takes no time and
        // moves now from 1000 to 1050.
        host_.delay = [](void* c, std::uint32_t ms) { static_cast<DrivenHost*>(c)->now += ms; };
    }
    DrivenHost(const DrivenHost&) = delete;
    DrivenHost& operator=(const DrivenHost&) = delete;

    const KtxHost* host() const { return &host_; }

    std::uint32_t now = 1000;
    std::vector<PostedMessage> posted;

  private:
    KtxHost host_{};
};

class SimulatorTest : public ::testing::Test {
  protected:
    // The pid, suite and test name keep folders apart between tests and runs. '/' appears in
    // parameterised test names and would otherwise make subfolders. The folder is emptied, and the
    // path is set before Restart so the first simulator reads it.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "ketrix-" + std::to_string(getpid()) + "-" + info->test_suite_name() +
                           "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        KetrixSetConfigurationPath((folder / "controllers.ini").string().c_str());
        Restart();
    }

    void TearDown() override {
        // The path is cleared before the folder is removed, so later code is not pointed at a
        // deleted file.
        KetrixSetConfigurationPath(nullptr);
        std::filesystem::remove_all(folder);
    }

    // A fresh simulator reading the configuration folder as it is now.
    void Restart() { api = KetrixSimulator(clock.host()); }

    // Replaces the whole file byte for byte; a simulator or library started afterwards, as through
    // Restart, reads it.
    void WriteConfiguration(const std::string& text) {
        std::ofstream(folder / "controllers.ini", std::ios::binary) << text;
    }

    // Opens a controller, registers `window` for notifications and switches every axis on.
    std::int16_t OpenReady(std::int16_t controller, std::int16_t mode) {
        const std::int16_t h = api->Open(controller, KTX_OPEN_DEFAULT, "");
        EXPECT_GT(h, 0);
        api->ErrorNotify(window, h, KTX_NOTIFY_POST);
        unsigned char record[KTX_CONFIG_RECORD_SIZE] = {};
        api->GetConfiguration(h, record);
        // The axis count is one byte of the configuration record at its fixed offset.
        const auto axes = static_cast<std::int16_t>(record[KTX_CONFIG_AXIS_COUNT_OFFSET]);
        for (std::int16_t axis = 1; axis <= axes; ++axis) {
            api->SetOperatingMode(h, axis, 0, mode);
            api->EnableAxis(h, axis, 1);
        }
        return h;
    }

    // Reads the simulator's state by controller number, without a handle; a nonzero return fails
    // the test.
    KtxAxisSnapshot Snapshot(std::int16_t controller, std::int16_t axis) {
        KtxAxisSnapshot s{};
        EXPECT_EQ(KetrixAxisSnapshot(controller, axis, &s), 0);
        return s;
    }

    bool Holds(std::int16_t h, std::int16_t axis, std::int16_t condition) {
        return api->DecodeStatus(h, api->GetStatus(h, axis), condition) != 0;
    }

    // The simulator takes velocities in counts per minute: v counts a second is v * kPerMinute.
    static constexpr double kPerMinute = 60.0;

    // The sign picks the direction and the magnitude is the velocity: -120 runs reverse at 120.
    void Jog(std::int16_t h, std::int16_t axis, double velocity) {
        api->SetDirection(h, axis, velocity >= 0.0 ? KTX_DIR_FORWARD : KTX_DIR_REVERSE);
        api->SetVelocity(h, axis, velocity >= 0.0 ? velocity : -velocity);
        api->Go(h, axis);
    }

    DrivenHost clock;
    const KtxApi* api = nullptr;
    std::filesystem::path folder;
    int windowObject = 0;
    // Only the address matters: it is the window that notifications are posted to.
    void* window = &windowObject;
};
