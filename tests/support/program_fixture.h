// A fresh program on the headless backend with the recording fake as its motion library. Message
// boxes and dialogs are answered only as the test scripts them through driver(); any other one
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "tests/support/jog_ready.h"
#include "tests/support/scripted_driver.h"

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        headless::Reset();
        fake().Reset();
        BindMotionLibrary(fake().Table());
        BindDialogLibrary(PlonduLibrary());
        headless::SetDriver(&driver_);
    }
    void TearDown() override {
        driver_.VerifyAllCame();
        headless::Reset();
    }

    ScriptedDriver& driver() { return driver_; }

    static KtxRecordingFake& fake() { return KtxRecordingFake::Instance(); }

    // The names of the calls made since the last ClearCalls, in order.
    static std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const auto& call : fake().Calls()) names.push_back(call.operation);
        return names;
    }

    static void JogReady() { MakeJogReady(fake()); }

  private:
    ScriptedDriver driver_;
};
