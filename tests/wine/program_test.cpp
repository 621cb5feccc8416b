// The whole program on Windows, run under Wine: doz.exe starts with a joystick plugged in (the
// virtual one of virtual_stick.c, moved through the file DOZ_WINE_STICK names), X is switched on
// and follows the stick, stops when the stick is unplugged, and the program ends through
// Setup > Exit, leaving its settings beside it; started with the stick unplugged, it asks for
// the stick and ends when told Cancel. The program runs as its own process, in a fresh folder.
// Its dialogs are caught inside it, as each is activated, by the hook of box_hook/ that this test
// sets on the program's thread before that thread first runs: the hook tells the main window and
// records and answers every other dialog, so a box is seen however briefly it is up. A box a test
// does not expect fails it, with its texts.
//   doz_wine_program_test PATH_OF_DOZ_EXE PATH_OF_DOZ_BOX_HOOK_DLL
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "lib/plondu/plondu.h"
#include "tests/wine/box_hook/box_record.h"

namespace {

std::string gProgram, gHookLibrary;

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

std::string Text(HWND window) {
    char text[512] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

std::vector<int> SortedButtons(const box_hook::Box& box) {
    std::vector<int> buttons;
    for (int i = 0; i < box_hook::Box::kMaxButtons && box.buttons[i] != 0; ++i) {
        buttons.push_back(box.buttons[i]);
    }
    std::sort(buttons.begin(), buttons.end());
    return buttons;
}

// The program's dialogs as the hook inside it saw them (box_hook/box_record.h).
class Dialogs {
  public:
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    ~Dialogs() {
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
        if (library_ != nullptr) FreeLibrary(library_);
        if (record_ != nullptr) UnmapViewOfFile(record_);
        if (section_ != nullptr) CloseHandle(section_);
    }

    // Sets the hook on the thread of `process`, which has not run yet. `answer` is the button
    // every box is to be answered with, or 0 for each box's own way out.
    void Watch(const PROCESS_INFORMATION& process, int answer) {
        const box_hook::SectionName name(process.dwProcessId);
        section_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(box_hook::Record), name.text);
        ASSERT_NE(section_, nullptr) << name.text;
        void* view =
            MapViewOfFile(section_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(box_hook::Record));
        ASSERT_NE(view, nullptr);
        record_ = new (view) box_hook::Record{};
        record_->requestedAnswer = answer;
        library_ = LoadLibraryA(WindowsPath(gHookLibrary).c_str());
        ASSERT_NE(library_, nullptr) << gHookLibrary;
        const auto proc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(library_, "BoxHookProc")));
        ASSERT_NE(proc, nullptr) << "no BoxHookProc in " << gHookLibrary;
        hook_ = SetWindowsHookExA(WH_CBT, proc, library_, process.dwThreadId);
        ASSERT_NE(hook_, nullptr) << "SetWindowsHookExA failed: " << GetLastError();
    }

    // The main window once it was activated, which may be before it shows.
    HWND Main() const { return record_ != nullptr ? record_->mainWindow.load() : nullptr; }
    int Count() const { return record_ != nullptr ? record_->boxCount.load() : 0; }
    const box_hook::Box& At(int index) const { return record_->boxes[index]; }

    std::string Describe(int index) const {
        if (index >= box_hook::Record::kMaxBoxes) return "(one too many to record)";
        const box_hook::Box& box = At(index);
        std::string out = std::string("\"") + box.caption + "\": \"" + box.text + "\", buttons";
        for (int button : SortedButtons(box)) out += " " + std::to_string(button);
        return out + ", answered " + std::to_string(box.answer);
    }

  private:
    HANDLE section_ = nullptr;
    box_hook::Record* record_ = nullptr;
    HMODULE library_ = nullptr;
    HHOOK hook_ = nullptr;
};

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
        // Here, so that a box is told even when the test stopped at an earlier failure.
        for (int box = boxesExpected_; box < dialogs_.Count(); ++box) {
            ADD_FAILURE() << "unexpected message box: " << dialogs_.Describe(box);
        }
        DeleteFileA((folder_ + "\\brisko.ini").c_str());
        DeleteFileA((folder_ + "\\brisko.ini.lock").c_str());
        DeleteFileA(program_.c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    // The program, started suspended so that the hook is on its thread before its first box.
    // `answer`: see Dialogs::Watch.
    void Start(int answer = 0) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string command = "\"" + program_ + "\"";
        ASSERT_TRUE(CreateProcessA(program_.c_str(), command.data(), nullptr, nullptr, FALSE,
                                   CREATE_SUSPENDED, nullptr, folder_.c_str(), &startup,
                                   &process_));
        ASSERT_NO_FATAL_FAILURE(dialogs_.Watch(process_, answer));
        ASSERT_NE(ResumeThread(process_.hThread), static_cast<DWORD>(-1));
    }

    HWND WaitForMainWindow() {
        for (int poll = 0; poll < kPollsToStart; ++poll) {
            const HWND main = dialogs_.Main();
            if (main != nullptr && IsWindowVisible(main)) return main;
            if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0) break;
        }
        return nullptr;
    }

    // WAIT_OBJECT_0 once the program ended, WAIT_TIMEOUT when it never did within `polls`.
    DWORD WaitForEnd(int polls) {
        DWORD ended = WAIT_TIMEOUT;
        for (int poll = 0; poll < polls && ended == WAIT_TIMEOUT; ++poll) {
            ended = WaitForSingleObject(process_.hProcess, kPollMs);
        }
        return ended;
    }

    DWORD ExitCode() {
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // The X readout once `done` holds for it; nothing when it never does.
    template <typename Done>
    std::optional<std::string> WaitForReadout(HWND readout, Done done) {
        for (int poll = 0; poll < kPollsToMove; ++poll) {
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
            const std::string now = Text(readout);
            if (now == last) return now;
            last = now;
        }
        return std::nullopt;
    }

    Stick stick_;
    std::string folder_, program_;
    PROCESS_INFORMATION process_{};
    Dialogs dialogs_;
    int boxesExpected_ = 0;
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
    ASSERT_EQ(WaitForEnd(kPollsToEnd), WAIT_OBJECT_0)
        << "the program did not end from Setup > Exit";
    EXPECT_EQ(ExitCode(), 0u);
    EXPECT_NE(GetFileAttributesA((folder_ + "\\brisko.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no settings file beside the program";
}

TEST_F(WholeProgram, StartedWithTheStickUnpluggedItAsksForItAndEndsOnCancel) {
    stick_.Set("unplugged");
    boxesExpected_ = 1;
    Start(IDCANCEL);
    // Until answered the box holds the program at start-up; the hook answers Cancel.
    ASSERT_EQ(WaitForEnd(kPollsToStart), WAIT_OBJECT_0)
        << "the program did not end; boxes caught: " << dialogs_.Count();
    EXPECT_EQ(ExitCode(), 0u);
    ASSERT_EQ(dialogs_.Count(), 1);
    const box_hook::Box& box = dialogs_.At(0);
    EXPECT_STREQ(box.caption, kProgramCaption);
    EXPECT_STREQ(box.text,
                 "The joystick is unplugged. Check joystick connector and press\n"
                 "Retry to check joystick or press Cancel exit this application. ");
    EXPECT_EQ(SortedButtons(box), (std::vector<int>{IDCANCEL, IDRETRY}));
    EXPECT_EQ(box.answer, IDCANCEL);
    EXPECT_EQ(GetFileAttributesA((folder_ + "\\brisko.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "settings saved: the program ran on after Cancel";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: doz_wine_program_test PATH_OF_DOZ_EXE PATH_OF_DOZ_BOX_HOOK_DLL\n");
        return 2;
    }
    gProgram = argv[1];
    gHookLibrary = argv[2];
    return RUN_ALL_TESTS();
}
