// The Qt backend's own state: a fresh backend on request, window classes by name and by atom,
// and registrations that fail being reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/plondu/plondu.h"
#include "platform/paint.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/window_class.h"
#include "tests/qt/qt_test_support.h"
#include "tests/support/test_folders.h"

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

// The shell: a launcher that would start is no proof that anything can show the page. With no
// handler configured for it the call answers below 32, so the operator is told; with one, the
// launcher is run.
TEST(ShellTest, NoConfiguredHandlerIsAFailureTheProgramShows) {
    const std::filesystem::path bin = ProcessFolders().Home() / "shell-bin";
    std::filesystem::create_directories(bin);
    const auto script = [&](const char* name, const std::string& body) {
        const std::filesystem::path path = bin / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    const std::filesystem::path opened = ProcessFolders().Home() / "opened";
    script("xdg-open", "echo \"$1\" > '" + opened.string() + "'");
    const std::string page = (ProcessFolders().Home() / "page.html").string();
    std::ofstream(page) << "<html></html>\n";
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);

    script("xdg-mime", "exit 0");  // asked, and names no handler
    const auto none = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, nullptr, page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_LT(none, 32);
    EXPECT_FALSE(std::filesystem::exists(opened)) << "the launcher ran with no handler";

    script("xdg-mime", "echo browser.desktop");
    const auto some = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, nullptr, page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(some, 32);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opened); }, 10000))
        << "the launcher was not run";

    qputenv("PATH", path);
}
