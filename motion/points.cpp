/*
 * Carries out the point buttons and the playback step. Each handler reads the point index from the
 * Index field, calls the controller on gState.hController for both axes, writes the new index and
 * count back, and ends by calling UpdatePointButtons so the six buttons match. The program shares
 * gState.pointTotal and gState.running between these handlers. The index itself lives only in the
 * dialog field. Playback is RunPlayback switching both axes to point mode, then one PlaybackStep
 * per qualifying tick moving the field forward, until the index reaches the count or StopPlayback
 * or EndPlayback ends it.
 */
#include "motion/points.h"

#include <array>

#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/motion_library.h"
#include "platform/window.h"

namespace {

std::uint32_t ReadIndex(HWND window) {
    return GetDlgItemInt(window, IDC_INDEX, nullptr, FALSE);
}

void WriteIndex(HWND window, std::uint32_t index) {
    SetDlgItemInt(window, IDC_INDEX, index, TRUE);
}

void WriteTotal(HWND window) {
    SetDlgItemInt(window, IDC_TOTAL, gState.pointTotal, TRUE);
}

// X is set first, then Y. Each call goes to the controller on its own, and neither result is
// looked at.
void BothAxesToMode(std::int16_t mode) {
    KtxSetOperatingMode(gState.hController, gState.xAxis.axis, 0, mode);
    KtxSetOperatingMode(gState.hController, gState.yAxis.axis, 0, mode);
}

// Whether a point button is enabled while idle, by the index and count of the caller.
struct ButtonRule {
    int id;
    // The button's state whenever `running` is nonzero, whatever the index and count.
    bool whileRunning;
    // Asked only while idle.
    bool (*whileIdle)(std::uint32_t index, std::uint32_t total);
};

// For example, idle at index 2 with count 2: Learn, Forget, Clear and Rewind are enabled, Run is
// not (2 < 2 fails), and Stop never is.
constexpr std::array<ButtonRule, 6> kButtonRules{{
    {IDC_LEARN, false, [](std::uint32_t, std::uint32_t) { return true; }},
    {IDC_FORGET, false, [](std::uint32_t index, std::uint32_t) { return index != 0; }},
    {IDC_CLEAR, false, [](std::uint32_t, std::uint32_t total) { return total != 0; }},
    {IDC_REWIND, false, [](std::uint32_t index, std::uint32_t) { return index != 0; }},
    {IDC_STOP, true, [](std::uint32_t, std::uint32_t) { return false; }},
    {IDC_RUN, false, [](std::uint32_t index, std::uint32_t total) { return index < total; }},
}};

}  // namespace

void LearnPoint(HWND window) {
    const std::uint32_t i = ReadIndex(window);
    KtxLearnPoint(gState.hController, 0, i, 1);
    const std::uint32_t next = i + 1;
    WriteIndex(window, next);
    // The count only grows here. At index 1 with count 5 it stays 5; at index 7 with count 3 it
    // becomes 8.
    if (gState.pointTotal < next) gState.pointTotal = next;
    WriteTotal(window);
    // Passes `next` rather than reading the field back.
    UpdatePointButtons(window, gState.running, next, gState.pointTotal);
}

void ForgetPoint(HWND window) {
    const std::uint32_t index = ReadIndex(window);
    if (index == 0) {
        // Nothing before point 0 to step back to; cutting the list here would drop every point,
        // which is the Clear button's work.
        WriteIndex(window, 0);
        UpdatePointButtons(window, gState.running, 0, gState.pointTotal);
        return;
    }
    // For example, index 4 with count 6 gives index 3 and count 3, and index 8 with count 2 gives
    // 7 and 7.
    const std::uint32_t i = index - 1;
    WriteIndex(window, i);
    gState.pointTotal = i;
    SetDlgItemInt(window, IDC_TOTAL, i, TRUE);
    UpdatePointButtons(window, gState.running, i, gState.pointTotal);
}

void ClearPoints(HWND window) {
    // Nothing is sent to the controller; only the program's count drops.
    gState.pointTotal = 0;
    WriteIndex(window, 0);
    WriteTotal(window);
    UpdatePointButtons(window, gState.running, 0, 0);
}

void RewindPoints(HWND window) {
    WriteIndex(window, 0);
    UpdatePointButtons(window, gState.running, 0, gState.pointTotal);
}

void RunPlayback(HWND window) {
    BothAxesToMode(MODE_POINT);
    KtxSetVelocity(gState.hController, gState.xAxis.axis, kPlaybackVelocity);
    KtxSetVelocity(gState.hController, gState.yAxis.axis, kPlaybackVelocity);
    gState.running = 1;
    // The index passed is irrelevant while running, since only `whileRunning` is consulted.
    UpdatePointButtons(window, 1, 0, gState.pointTotal);
}

void StopPlayback(HWND window) {
    KtxStop(gState.hController, 0);
    BothAxesToMode(MODE_JOG);
    gState.running = 0;
    // With count 3 and a field showing 2, Run is enabled (0 < 3) while Forget and Rewind are not.
    UpdatePointButtons(window, 0, 0, gState.pointTotal);
}

void EndPlayback() {
    // A stop is sent only when playback was running.
    if (gState.running != 0) KtxStop(gState.hController, 0);
    gState.running = 0;
}

void PlaybackStep(HWND window) {
    const std::uint32_t i = ReadIndex(window);
    // With count 3, ticks seeing 0, 1 and 2 move to those points. The tick that sees 3 ends
    // playback.
    if (i < gState.pointTotal) {
        KtxMoveToPoint(gState.hController, gState.xAxis.axis, i);
        KtxMoveToPoint(gState.hController, gState.yAxis.axis, i);
        WriteIndex(window, i + 1);
        return;
    }
    gState.running = 0;
    BothAxesToMode(MODE_JOG);
    // Passing i, which has reached the count, leaves Run disabled and Rewind enabled.
    UpdatePointButtons(window, 0, i, gState.pointTotal);
}

void UpdatePointButtons(HWND window, int running, std::uint32_t index, std::uint32_t total) {
    for (const ButtonRule& rule : kButtonRules) {
        const bool enabled = running != 0 ? rule.whileRunning : rule.whileIdle(index, total);
        EnableWindow(GetDlgItem(window, rule.id), enabled ? TRUE : FALSE);
    }
}
