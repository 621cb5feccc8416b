// Failures: their codes, KtxCheckError, the notification, error texts and injected faults.
#include <cstring>
#include <functional>
#include <limits>

#include "tests/ketrix/simulator_fixture.h"

namespace {

// Each row is one wrong call: the mode OpenReady gives every axis, the call made with the api and
// the freshly opened handle, the code it must return, and the operation name the error
// notification must carry.
struct BadCall {
    const char* what;
    std::int16_t mode;  // every axis is put in this mode first
    std::function<std::int16_t(const KtxApi*, std::int16_t)> call;
    std::int16_t code;
    const char* operation;
};

// The test below runs the rows in order and calls Restart before each, so no row's state, such as
// a taught point, reaches the next.
const BadCall kBadCalls[] = {
    {"handle not open", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) {
         double p;
         // OpenReady has just opened h on a fresh simulator, and the row expects
         // KTX_ERR_BAD_HANDLE, so h + 100 is taken to name a handle that is not open.
         return a->GetPosition(static_cast<std::int16_t>(h + 100), 1, &p);
     },
     KTX_ERR_BAD_HANDLE, "KtxGetPosition"},
    {"axis 0 for a position", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) {
         double p;
         // The row expects axis 0 to be refused when reading a position; the other rows address
         // axes from 1.
         return a->GetPosition(h, 0, &p);
     },
     KTX_ERR_BAD_AXIS, "KtxGetPosition"},
    {"axis 0 to switch on", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) { return a->EnableAxis(h, 0, 1); }, KTX_ERR_BAD_AXIS,
     "KtxEnableAxis"},
    {"axis beyond the count", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) { return a->SetVelocity(h, 5, 1.0); }, KTX_ERR_BAD_AXIS,
     "KtxSetVelocity"},
    {"teach beyond the point memory", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) { return a->LearnPoint(h, 0, 1000, 1); },
     KTX_ERR_BAD_POINT_INDEX, "KtxLearnPoint"},
    {"move to a point beyond the memory", KTX_MODE_POINT,
     [](const KtxApi* a, std::int16_t h) { return a->MoveToPoint(h, 1, 0xFFFFFFFFu); },
     KTX_ERR_BAD_POINT_INDEX, "KtxMoveToPoint"},
    {"move to a point never taught", KTX_MODE_POINT,
     [](const KtxApi* a, std::int16_t h) { return a->MoveToPoint(h, 1, 7); },
     KTX_ERR_POINT_NOT_TAUGHT, "KtxMoveToPoint"},
    {"go in point mode", KTX_MODE_POINT,
     [](const KtxApi* a, std::int16_t h) { return a->Go(h, 1); }, KTX_ERR_WRONG_MODE, "KtxGo"},
    {"point move in jog mode", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) {
         // Axis 0 teaches every axis's current position into point 0, with its result ignored, so
         // the move below is refused only for jog mode and not for a missing point.
         a->LearnPoint(h, 0, 0, 1);
         return a->MoveToPoint(h, 2, 0);
     },
     KTX_ERR_WRONG_MODE, "KtxMoveToPoint"},
    {"direction 3", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) { return a->SetDirection(h, 1, 3); }, KTX_ERR_BAD_ARGUMENT,
     "KtxSetDirection"},
    {"position not a number", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) {
         // A quiet NaN gets KTX_ERR_BAD_VALUE, a different code from the out-of-range direction
         // and mode rows.
         return a->SetPosition(h, 1, std::numeric_limits<double>::quiet_NaN());
     },
     KTX_ERR_BAD_VALUE, "KtxSetPosition"},
    {"unknown operating mode", KTX_MODE_JOG,
     [](const KtxApi* a, std::int16_t h) { return a->SetOperatingMode(h, 1, 0, 3); },
     KTX_ERR_BAD_ARGUMENT, "KtxSetOperatingMode"},
};

using ErrorTest = SimulatorTest;

// A failed call latches its code: the first CheckError returns it, and the next returns 0, so
// reading the error also clears it.
TEST_F(ErrorTest, EachBadCallGivesItsCodeOnceToCheckErrorAndNotifiesTheRegisteredWindow) {
    for (const BadCall& bad : kBadCalls) {
        SCOPED_TRACE(bad.what);
        Restart();
        const std::int16_t h = OpenReady(0, bad.mode);
        clock.posted.clear();

        EXPECT_EQ(bad.call(api, h), bad.code);
        // The failure was reported against an unopened handle, so nothing is latched on h and only
        // the clear read at 81 applies.
        if (bad.code != KTX_ERR_BAD_HANDLE) {
            EXPECT_EQ(api->CheckError(h), bad.code);
        }
        EXPECT_EQ(api->CheckError(h), 0);
        // Exactly one post per failed call, even for the bad-handle row, and CheckError itself
        // posts nothing.
        ASSERT_EQ(clock.posted.size(), 1u);
        EXPECT_EQ(clock.posted[0].window, window);
        EXPECT_EQ(clock.posted[0].message, static_cast<std::uint32_t>(KTX_ERROR_MESSAGE));
        EXPECT_EQ(clock.posted[0].code, bad.code);
        EXPECT_EQ(clock.posted[0].operation, bad.operation);
    }
}

TEST_F(ErrorTest, FailedReadsOfStatusAndConditionsNeverLookLikeAnswers) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    // Axis 9 is out of range; the failed status read answers 0, a mask with no condition set, so
    // it cannot be mistaken for a condition that holds.
    EXPECT_EQ(api->GetStatus(h, 9), 0u);
    EXPECT_EQ(api->CheckError(h), KTX_ERR_BAD_AXIS);
    // With every bit set, any known condition would decode as held, so only an invalid argument
    // can explain a non-positive answer.
    const std::uint32_t everything = 0xFFFFFFFFu;
    // A failed decode answers its error code, which callers never count as "holds" (> 0).
    EXPECT_EQ(api->DecodeStatus(h, everything, 42), KTX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(api->CheckError(h), KTX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(api->DecodeStatus(-1, everything, KTX_COND_ENABLED), KTX_ERR_BAD_HANDLE);
}

// Unlike the bad calls in the first test, a refused Close posts no notification.
TEST_F(ErrorTest, ClosingAHandleThatIsNotOpenIsHarmlessAndSilent) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    clock.posted.clear();
    // Zero, a negative number and the next handle number after h are all expected to be refused.
    for (std::int16_t stale : {std::int16_t{0}, std::int16_t{-2}, std::int16_t(h + 1)}) {
        EXPECT_EQ(api->Close(stale), KTX_ERR_BAD_HANDLE);
    }
    EXPECT_EQ(api->Close(h), 0);
    // A second Close of the same handle is refused, because the first one released it.
    EXPECT_EQ(api->Close(h), KTX_ERR_BAD_HANDLE);
    EXPECT_TRUE(clock.posted.empty());
    double p = 0.0;
    EXPECT_EQ(api->GetPosition(h, 1, &p), KTX_ERR_BAD_HANDLE) << "a closed handle stays dead";
    EXPECT_TRUE(clock.posted.empty()) << "nobody is registered once it is closed";
}

TEST_F(ErrorTest, OpenRefusesUnknownAndBusyControllers) {
    char text[KTX_ERROR_TEXT_SIZE];
    // Controllers 0 and 1 exist, and 2, -1 and 32767 are refused with KTX_ERR_NO_CONTROLLER.
    for (std::int16_t number : {std::int16_t{2}, std::int16_t{-1}, std::int16_t{32767}}) {
        const std::int16_t result = api->Open(number, KTX_OPEN_DEFAULT, "");
        EXPECT_EQ(result, KTX_ERR_NO_CONTROLLER);
        api->ErrorText(result, text, sizeof text);
        EXPECT_NE(std::strstr(text, "No controller is installed"), nullptr) << text;
    }
    const std::int16_t h = api->Open(1, KTX_OPEN_DEFAULT, "");
    EXPECT_GT(h, 0);
    // While a controller is open, a second Open of it is refused with KTX_ERR_IN_USE; after the
    // Close, Open succeeds again.
    EXPECT_EQ(api->Open(1, KTX_OPEN_DEFAULT, ""), KTX_ERR_IN_USE);
    api->Close(h);
    EXPECT_GT(api->Open(1, KTX_OPEN_DEFAULT, ""), 0);
}

TEST_F(ErrorTest, EveryCodeHasATerminatedTextThatFitsTheBuffer) {
    // Sweeps -14 to 1 with the full size, 8 and 1, where size 1 leaves room only for the
    // terminator, so the length must be 0.
    for (int code = -14; code <= 1; ++code) {
        for (std::int16_t size :
             {std::int16_t{KTX_ERROR_TEXT_SIZE}, std::int16_t{8}, std::int16_t{1}}) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " size " << size);
            // One byte beyond the largest size is filled with 'x', so a write at buffer[size]
            // shows up at 140.
            char buffer[KTX_ERROR_TEXT_SIZE + 1];
            std::memset(buffer, 'x', sizeof buffer);
            ASSERT_EQ(api->ErrorText(static_cast<std::int16_t>(code), buffer, size), 0);
            // strnlen is bounded by the array, so a missing terminator cannot make it read past
            // the buffer.
            const std::size_t length = strnlen(buffer, sizeof buffer);
            EXPECT_LT(length, static_cast<std::size_t>(size));
            EXPECT_EQ(buffer[size], 'x') << "wrote beyond the buffer";
            if (size == KTX_ERROR_TEXT_SIZE) {
                EXPECT_GT(length, 5u);
            }
        }
    }
    char buffer[KTX_ERROR_TEXT_SIZE];
    // An unknown code still gets a text, and it contains the number.
    api->ErrorText(-999, buffer, sizeof buffer);
    EXPECT_NE(std::strstr(buffer, "-999"), nullptr) << buffer;
    EXPECT_EQ(api->ErrorText(-1, nullptr, 128), KTX_ERR_BAD_ARGUMENT);
}

TEST_F(ErrorTest, NotificationsStopWhenUnregistered) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    // 5 is not a notify setting and is refused, while KTX_NOTIFY_NONE unregisters the window.
    EXPECT_EQ(api->ErrorNotify(window, h, 5), KTX_ERR_BAD_ARGUMENT);
    ASSERT_EQ(api->ErrorNotify(window, h, KTX_NOTIFY_NONE), 0);
    clock.posted.clear();
    // Axis 0 fails here with KTX_ERR_BAD_AXIS, which is latched though no post is made.
    api->Go(h, 0);
    EXPECT_TRUE(clock.posted.empty());
    EXPECT_EQ(api->CheckError(h), KTX_ERR_BAD_AXIS) << "still remembered";
}

TEST_F(ErrorTest, InjectedFailuresHitTheNextCallsOnlyAndLookReal) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    clock.posted.clear();
    // The next two Go calls fail with the given code; calls to other operations do not use up the
    // count.
    ASSERT_EQ(KetrixFailNextCalls(KTX_OP_GO, 2, KTX_ERR_NO_RESPONSE), 0);
    EXPECT_EQ(api->Go(h, 1), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(api->SetDirection(h, 1, KTX_DIR_FORWARD), 0) << "other operations unaffected";
    EXPECT_EQ(api->Go(h, 1), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(api->Go(h, 1), 0);
    ASSERT_EQ(clock.posted.size(), 2u);
    EXPECT_EQ(clock.posted[1].operation, "KtxGo");
    // The third Go succeeded, yet the latched code stays, so a success does not clear an earlier
    // error.
    EXPECT_EQ(api->CheckError(h), KTX_ERR_NO_RESPONSE);

    KetrixFailNextCalls(KTX_OP_OPEN, 1, KTX_ERR_DRIVER_NOT_LOADED);
    EXPECT_EQ(api->Open(1, KTX_OPEN_DEFAULT, ""), KTX_ERR_DRIVER_NOT_LOADED);
    EXPECT_GT(api->Open(1, KTX_OPEN_DEFAULT, ""), 0);

    // KTX_OP_COUNT is not an operation, and 0 is not a failure code, so both are refused.
    EXPECT_EQ(KetrixFailNextCalls(KTX_OP_COUNT, 1, -1), KTX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KetrixFailNextCalls(KTX_OP_GO, 1, 0), KTX_ERR_BAD_ARGUMENT);
}

TEST_F(ErrorTest, AnEndedSimulatorLeavesTheTestHooksNothingToReach) {
    OpenReady(0, KTX_MODE_JOG);
    KetrixEndSimulator();
    // Once the simulator has ended, the hooks answer errors instead of reaching a controller.
    EXPECT_EQ(KetrixFailNextCalls(KTX_OP_GO, 1, KTX_ERR_NO_RESPONSE), KTX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KetrixFreezeAxis(0, 1, 1), KTX_ERR_NO_CONTROLLER);
    EXPECT_EQ(KetrixSetUnresponsive(0, 1), KTX_ERR_NO_CONTROLLER);
    KtxAxisSnapshot snapshot{};
    EXPECT_EQ(KetrixAxisSnapshot(0, 1, &snapshot), KTX_ERR_NO_CONTROLLER);
    KetrixClearFaults();

    // Restart brings up a new simulator in which controller 1 is free again.
    Restart();
    EXPECT_GT(api->Open(1, KTX_OPEN_DEFAULT, ""), 0) << "a new simulator starts afresh";
}

TEST_F(ErrorTest, AControllerThatStopsAnsweringFailsEveryCallButCanBeReleased) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    clock.posted.clear();
    ASSERT_EQ(KetrixSetUnresponsive(0, 1), 0);

    double p = 0.0;
    EXPECT_EQ(api->GetPosition(h, 1, &p), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(api->GetStatus(h, 1), 0u);
    EXPECT_EQ(api->CheckError(h), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(api->EnableAxis(h, 1, 0), KTX_ERR_NO_RESPONSE);
    // GetPosition, GetStatus and EnableAxis each post once; CheckError adds nothing.
    EXPECT_EQ(clock.posted.size(), 3u);
    // Close fails, but the handle is still released, which is what lets the Open at 211 succeed.
    EXPECT_EQ(api->Close(h), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(api->Open(0, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_RESPONSE);

    KetrixSetUnresponsive(0, 0);
    EXPECT_GT(api->Open(0, KTX_OPEN_DEFAULT, ""), 0) << "the dead handle was released";
}

// Points taught on a controller stay after its handle is closed and the controller is opened
// again.
TEST_F(ErrorTest, PointsSurviveCloseAndReopen) {
    std::int16_t h = OpenReady(0, KTX_MODE_POINT);
    api->SetPosition(h, 1, 1234.0);
    // Point 999 takes axis 1's current 1234 and nothing for axis 2, which is why 222 is refused.
    api->LearnPoint(h, 1, 999, KTX_LEARN_CURRENT);  // axis 1 only
    api->Close(h);
    h = OpenReady(0, KTX_MODE_POINT);
    api->SetPosition(h, 1, 0.0);
    EXPECT_EQ(api->MoveToPoint(h, 1, 999), 0);
    EXPECT_EQ(api->MoveToPoint(h, 2, 999), KTX_ERR_POINT_NOT_TAUGHT);
    clock.now += 1000;
    double p = 0.0;
    api->GetPosition(h, 1, &p);
    // After one second the actual position may still trail the target a little, so a tolerance of
    // 10 counts is allowed.
    EXPECT_NEAR(p, 1234.0, 10.0);
}

}  // namespace
