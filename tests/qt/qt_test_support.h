// What the Qt backend's tests share: a procedure that records what it receives, a way to run a
// dialog with a script inside its loop, and a way to answer a message box before it opens.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "lib/plondu/plondu.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "tests/support/test_folders.h"

namespace qttest {

// Why a test of a virtual joystick cannot run here, or nothing when it can: it needs SDL's
// joystick service, and no stick of the machine's own, which would be joystick 1 instead.
inline std::string VirtualJoystickUnavailable() {
    if (!dozqt::JoystickServiceWorks()) return "SDL's joystick subsystem did not start";
    if (SDL_NumJoysticks() > 0) return "a joystick is attached to this machine";
    return {};
}

// A fresh backend as the test program's entry sets it up: the program file in the test's own
// folder, and the dialog library's control classes registered as the program's start does.
// False when the classes could not be registered.
inline bool FreshBackend() {
    dozqt::ResetBackend();
    dozqt::SetModulePath((ProcessFolders().Program() / "doz").string());
    return PlonduLibrary()->Init() != FALSE;
}

struct Message {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the recording procedure has seen, and how it answers.
struct Recorder {
    std::vector<Message> log;
    HWND dialog = nullptr;
    INT_PTR closeAnswer = TRUE;
    std::function<void(HWND)> onInit;

    std::vector<Message> Of(UINT message) const {
        std::vector<Message> out;
        for (const Message& m : log) {
            if (m.message == message) out.push_back(m);
        }
        return out;
    }
    int Count(UINT message) const { return static_cast<int>(Of(message).size()); }
};

inline Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

// Answers like the program's main window: TRUE for start-up and commands.
inline INT_PTR RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Rec().log.push_back({window, message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG:
            Rec().dialog = window;
            if (Rec().onInit) Rec().onInit(window);
            return TRUE;
        case WM_CLOSE:
            return Rec().closeAnswer;
        case WM_COMMAND:
            return TRUE;
        default:
            return FALSE;
    }
}

inline constexpr INT_PTR kScriptDone = 4711;

// The newest dialog made from the template `name` (only a visible one when asked), or nullptr.
inline HWND DialogNamed(const char* name, bool visibleOnly) {
    HWND found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if ((w->isVisible() || !visibleOnly) &&
            w->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            if (HWND handle = dozqt::HandleOfWidget(w)) found = handle;
        }
    }
    return found;
}

// Runs the dialog; once it is on screen, `script` runs inside its loop and the dialog is ended
// with kScriptDone (unless the script ended it). The test fails when the dialog could not be made
// or never showed (so the script did not run), and when the dialog's result is not `expected`.
// Returns what DialogBoxParamA returned.
inline INT_PTR RunDialog(const char* name, const std::function<void(HWND)>& script,
                         HWND owner = nullptr, DLGPROC proc = RecordingProc,
                         INT_PTR expected = kScriptDone) {
    Rec().dialog = nullptr;
    bool ran = false;
    // Owned here, so a dialog that never opens leaves no script behind for a later test.
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        HWND dialog = nullptr;
        if (QTest::qWaitFor([&] { return (dialog = DialogNamed(name, true)) != nullptr; })) {
            ran = true;
            script(dialog);
        } else {
            dialog = DialogNamed(name, false);  // made but hidden: end it all the same
            if (dialog == nullptr) dialog = Rec().dialog;
        }
        EndDialog(dialog, kScriptDone);
    });
    start.start(0);
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, proc, 0);
    if (result == -1) {
        ADD_FAILURE() << "dialog \"" << name << "\" could not be made";
    } else if (!ran) {
        ADD_FAILURE() << "dialog \"" << name << "\" never showed, so its script did not run";
    } else {
        EXPECT_EQ(result, expected) << "result of dialog \"" << name << '"';
    }
    return result;
}

// The message box that is open: the active modal widget, or an owner-less box.
inline QMessageBox* OpenBox() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// Made before the box opens: polls from the event loop until a box is open, then answers it.
// The test fails when no box opened while this lived.
class WhenBoxOpens {
  public:
    explicit WhenBoxOpens(std::function<void(QMessageBox*)> answer) : answer_(std::move(answer)) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QMessageBox* box = OpenBox()) {
                poll_.stop();
                answered_ = true;
                answer_(box);
            }
        });
        poll_.start();
    }
    ~WhenBoxOpens() {
        if (!answered_) ADD_FAILURE() << "no message box opened to be answered";
    }
    WhenBoxOpens(const WhenBoxOpens&) = delete;
    WhenBoxOpens& operator=(const WhenBoxOpens&) = delete;

  private:
    std::function<void(QMessageBox*)> answer_;
    QTimer poll_;
    bool answered_ = false;
};

inline bool IsCommand(const Message& m, WPARAM wParam, LPARAM lParam) {
    return m.message == WM_COMMAND && m.wParam == wParam && m.lParam == lParam;
}

inline LPARAM AsParam(HWND window) {
    return reinterpret_cast<LPARAM>(window);
}

}  // namespace qttest
