// The Qt backend's own state: a fresh backend on request, window classes by name and by atom,
// and registrations that fail being reported.
#include <gtest/gtest.h>

#include <string>

#include "lib/plondu/plondu.h"
#include "platform/paint.h"
#include "platform/profile.h"
#include "platform/window_class.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Rec().log.push_back({window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterProbe(const char* name) {
    WNDCLASSA record{};
    record.lpfnWndProc = ProbeProc;
    record.lpszClassName = name;
    return RegisterClassA(&record);
}

const char* AsName(ATOM atom) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(atom));
}

class BackendTest : public ::testing::Test {
  protected:
    void SetUp() override { Rec() = Recorder{}; }
    // Later tests find the backend as the test program's entry left it.
    void TearDown() override { ASSERT_TRUE(FreshBackend()); }
};

TEST_F(BackendTest, ResetForgetsClassesAndObjectsButNeverReusesAHandle) {
    ASSERT_NE(RegisterProbe("ResetProbe"), 0);
    EXPECT_EQ(RegisterProbe("ResetProbe"), 0);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    dozqt::SetModulePath("/nowhere/doz");

    dozqt::ResetBackend();
    EXPECT_EQ(dozqt::FindWindowClass("ResetProbe"), nullptr);
    EXPECT_EQ(dozqt::FindWindowClass(PLONDU_LED_CLASS), nullptr);
    EXPECT_NE(RegisterProbe("ResetProbe"), 0);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_NE(CreateSolidBrush(RGB(1, 2, 3)), brush);
    char path[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    EXPECT_EQ(QString::fromLocal8Bit(path), QCoreApplication::applicationFilePath());
}

// A class may be named by the atom its registration returned; an atom nobody registered, like
// an unknown name, makes no window.
TEST_F(BackendTest, WindowsAreMadeByClassAtomAndNeverFromAMissingClass) {
    const ATOM atom = RegisterProbe("AtomProbe");
    ASSERT_NE(atom, 0);
    RunDialog("MainDialog", [atom](HWND dialog) {
        const auto make = [dialog](const char* className) {
            return CreateWindowExA(0, className, "probe", WS_CHILD, 0, 0, 10, 10, dialog, nullptr,
                                   nullptr, nullptr);
        };
        HWND byAtom = make(AsName(atom));
        ASSERT_NE(byAtom, nullptr);
        EXPECT_EQ(Rec().Of(WM_CREATE).size(), 1u);
        EXPECT_EQ(Rec().Of(WM_CREATE).at(0).window, byAtom);
        for (const char* missing : {AsName(static_cast<ATOM>(atom + 1)), AsName(0xBFFF), AsName(1),
                                    "NoSuchClass", static_cast<const char*>(nullptr)}) {
            EXPECT_EQ(make(missing), nullptr) << reinterpret_cast<std::uintptr_t>(missing);
        }
        EXPECT_EQ(Rec().Count(WM_CREATE), 1);
    });
}

// Registered atoms run out after 0xFFFF as on the desktop: registering then fails with 0, and the
// dialog library reports that its controls are missing instead of answering success.
TEST_F(BackendTest, RegistrationsThatFailAreReported) {
    dozqt::ResetBackend();
    int registered = 0;
    while (RegisterProbe(("Filler" + std::to_string(registered)).c_str()) != 0) {
        ASSERT_LT(++registered, 0x10000);
    }
    EXPECT_EQ(registered, 0x10000 - 0xC000);
    EXPECT_EQ(PlonduLibrary()->Init(), FALSE);
    EXPECT_EQ(dozqt::FindWindowClass(PLONDU_READOUT_CLASS), nullptr);

    // Once they are registered, registering again is no failure of the library.
    ASSERT_TRUE(FreshBackend());
    EXPECT_NE(dozqt::FindWindowClass(PLONDU_READOUT_CLASS), nullptr);
    EXPECT_EQ(PlonduLibrary()->Init(), TRUE);
    EXPECT_EQ(RegisterProbe(PLONDU_LED_CLASS), 0);
}

}  // namespace
