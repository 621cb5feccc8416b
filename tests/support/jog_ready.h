// Both records as the defaults and a 0..65535 joystick driver leave them, controller handle 1,
// and both axes on at the last tick as far as the recording fake tells.
#pragma once

#include "core/program_state.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "motion/motion_library.h"

inline void MakeJogReady(KtxRecordingFake& fake) {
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
    fake.SetCondition(1, COND_ENABLED, true);
    fake.SetCondition(2, COND_ENABLED, true);
    gState.xStatus = fake.StatusWord(1);
    gState.yStatus = fake.StatusWord(2);
}
