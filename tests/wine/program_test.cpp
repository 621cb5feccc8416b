// The whole program on Windows, run under Wine: doz.exe starts with a joystick plugged in (the
// virtual one of virtual_stick.c, moved through the file DOZ_WINE_STICK names), X is switched on
// and follows the stick, stops when the stick is unplugged, and the program ends through
// Setup > Exit, leaving its settings beside it. The program runs as its own process, in a fresh
// folder; this test watches it from outside through its windows. Any message box it shows fails
// the test (none is expected), and is answered so the program can go on to its end.
//   doz_wine_program_test PATH_OF_DOZ_EXE
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "lib/plondu/plondu.h"

namespace {

std::string gProgram;

constexpr DWORD kPollMs = 100;
constexpr int kPollsToStart = 600;  // start-up under a loaded Wine can take a while
constexpr int kPollsToMove = 300;
constexpr int kPollsToEnd = 300;

// A Unix path as Wine's Windows programs name it.
std::string WindowsPath(const std::string& path) {
    std::string out = path.rfind('/', 0) == 0 ? "Z:" + path : path;
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

class Stick {
  public:
    Stick() {
        const char* path = std::getenv("DOZ_WINE_STICK");
        if (path != nullptr) path_ = WindowsPath(path);
    }
    bool Available() const { return !path_.empty(); }
    void Set(const std::string& line) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << line << "\n";
    }

  private:
    std::string path_;
};

struct Found {
    DWORD process;
    HWND main = nullptr;
    HWND box = nullptr;
};

// The program's top-level windows: its main window (the dialog with the X readout) and any other
// dialog, which is a message box or a dialog nobody asked for.
BOOL CALLBACK Look(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found->process || !IsWindowVisible(window)) return TRUE;
    if (GetDlgItem(window, IDC_X_READOUT) != nullptr) {
        found->main = window;
    } else {
        char kind[32] = "";
        GetClassNameA(window, kind, sizeof kind);
        if (std::string(kind) == "#32770") found->box = window;
    }
    return TRUE;
}

std::string Text(HWND window) {
    char text[512] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

// Everything a box says: its caption and its texts.
std::string BoxText(HWND box) {
    std::string text = Text(box);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        text += " | " + Text(child);
    }
    return text;
}

class WholeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(stick_.Available())
            << "DOZ_WINE_STICK names no file: run the Windows tests through scripts/test-windows, "
               "which preloads the virtual joystick into Wine";
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        folder_ = std::string(temp) + "doz-program-test-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
        program_ = folder_ + "\\doz.exe";
        ASSERT_TRUE(CopyFileA(WindowsPath(gProgram).c_str(), program_.c_str(), TRUE)) << gProgram;
    }

    void TearDown() override {
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        DeleteFileA((folder_ + "\\brisko.ini").c_str());
        DeleteFileA((folder_ + "\\brisko.ini.lock").c_str());
        DeleteFileA(program_.c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    void Start() {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string command = "\"" + program_ + "\"";
        ASSERT_TRUE(CreateProcessA(program_.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, folder_.c_str(), &startup, &process_));
    }

    // The program's windows now. A message box fails the test; it is answered with its default
    // button so the program goes on.
    Found Windows() {
        Found found{process_.dwProcessId};
        EnumWindows(Look, reinterpret_cast<LPARAM>(&found));
        if (found.box != nullptr) {
            ADD_FAILURE() << "unexpected message box: " << BoxText(found.box);
            PostMessageA(found.box, WM_COMMAND, IDOK, 0);
            PostMessageA(found.box, WM_CLOSE, 0, 0);
        }
        return found;
    }

    HWND WaitForMainWindow() {
        for (int poll = 0; poll < kPollsToStart; ++poll) {
            if (HWND main = Windows().main) return main;
            if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0) break;
        }
        return nullptr;
    }

    // The X readout once `done` holds for it; nothing when it never does.
    template <typename Done>
    std::optional<std::string> WaitForReadout(HWND readout, Done done) {
        for (int poll = 0; poll < kPollsToMove; ++poll) {
            Windows();
            const std::string now = Text(readout);
            if (done(now)) return now;
            Sleep(kPollMs);
        }
        return std::nullopt;
    }

    // The X readout once two readings a second apart agree; nothing when it keeps changing.
    std::optional<std::string> WaitForRest(HWND readout) {
        std::string last = Text(readout);
        for (int second = 0; second < kPollsToMove / 10; ++second) {
            Sleep(1000);
            Windows();
            const std::string now = Text(readout);
            if (now == last) return now;
            last = now;
        }
        return std::nullopt;
    }

    Stick stick_;
    std::string folder_, program_;
    PROCESS_INFORMATION process_{};
};

TEST_F(WholeProgram, XFollowsTheStickStopsWhenItIsUnpluggedAndTheProgramEndsFromItsMenu) {
    stick_.Set("32767 32767 0");  // plugged in, at rest
    Start();
    const HWND main = WaitForMainWindow();
    ASSERT_NE(main, nullptr) << "the main window never came";
    const HWND readout = GetDlgItem(main, IDC_X_READOUT);
    const HWND lamp = GetDlgItem(main, IDC_X_LED);
    // The first status tick shows where X is.
    EXPECT_EQ(WaitForReadout(readout, [](const std::string& t) { return !t.empty(); }), "0");

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_X_ON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_X_ON)));
    // A little right of the dead band: X creeps, far from its travel limit for many seconds.
    stick_.Set("40000 32767 0");
    ASSERT_TRUE(WaitForReadout(readout, [](const std::string& t) { return t != "0"; }))
        << "X never moved with the stick pushed";

    stick_.Set("unplugged");
    const std::optional<std::string> stopped = WaitForRest(readout);
    ASSERT_TRUE(stopped) << "X kept moving after the stick was unplugged";
    Sleep(2000);
    EXPECT_EQ(Text(readout), *stopped) << "X moved again with no stick";
    // At rest because of the unplugging, not at a travel limit (which lights the lamp's alert).
    EXPECT_NE(GetWindowLongPtrA(lamp, 0), static_cast<LONG_PTR>(LED_ALERT));

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    DWORD ended = WAIT_TIMEOUT;
    for (int poll = 0; poll < kPollsToEnd && ended == WAIT_TIMEOUT; ++poll) {
        Windows();
        ended = WaitForSingleObject(process_.hProcess, kPollMs);
    }
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the program did not end from Setup > Exit";
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_NE(GetFileAttributesA((folder_ + "\\brisko.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no settings file beside the program";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: doz_wine_program_test PATH_OF_DOZ_EXE\n");
        return 2;
    }
    gProgram = argv[1];
    return RUN_ALL_TESTS();
}
