// A fresh program on the headless backend with the recording fake as its motion library.
#pragma once

#include <gtest/gtest.h>

#include "app/program_state.h"
#include "lib/ketrix/recording_fake.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        headless::Reset();
        fake().Reset();
        BindMotionLibrary(fake().Table());
        BindDialogLibrary(PlonduLibrary());
    }
    void TearDown() override { headless::Reset(); }

    static KtxRecordingFake& fake() { return KtxRecordingFake::Instance(); }

    // The names of the calls made since the last ClearCalls, in order.
    static std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const auto& call : fake().Calls()) names.push_back(call.operation);
        return names;
    }

    // Both records as the defaults and a 0..65535 driver leave them; both axes on at the last tick.
    static void JogReady() {
        gState.hController = 1;
        for (AxisSettings* a : {&gState.xAxis, &gState.yAxis}) {
            a->deadBand = 2048;
            a->fastSpeed = 500000.0;
            a->slowSpeed = 25000.0;
            a->zero = 32767;
            a->range = 32767;
        }
        gState.xAxis.axis = 1;
        gState.yAxis.axis = 2;
        gState.yAxis.flip = 1;
        fake().SetCondition(1, COND_ENABLED, true);
        fake().SetCondition(2, COND_ENABLED, true);
        gState.xStatus = fake().StatusWord(1);
        gState.yStatus = fake().StatusWord(2);
    }
};
