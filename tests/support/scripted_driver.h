// Answers the headless backend's modal loops only as a test has scripted them: a message box or
// dialog that no test expected fails the test, and so does an expected one that never came.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "platform/messages.h"

class ScriptedDriver : public headless::Driver {
  public:
    // The next modal loop is a message box whose text contains `text`; it is answered `answer`.
    void ExpectBox(std::string text, int answer) {
        expected_.push_back({Kind::Box, std::move(text), answer, nullptr});
    }
    // The next modal loop is a dialog from `templateName`; `body` runs inside it and should end
    // it, as the operator would.
    void ExpectDialog(std::string templateName, std::function<void(HWND)> body) {
        expected_.push_back({Kind::Dialog, std::move(templateName), 0, std::move(body)});
    }
    // Fails the test for every expected box or dialog that never came, and forgets them.
    void VerifyAllCame() {
        for (const Expected& e : expected_) {
            ADD_FAILURE() << (e.kind == Kind::Box ? "message box with \"" : "dialog \"") << e.name
                          << "\" was expected but never came";
        }
        expected_.clear();
    }

    void RunDialog(HWND dialog, const char* templateName) override {
        if (expected_.empty() || expected_.front().kind != Kind::Dialog ||
            expected_.front().name != templateName) {
            ADD_FAILURE() << "unexpected dialog \"" << templateName << "\"" << Awaited();
            return;
        }
        const Expected e = std::move(expected_.front());
        expected_.pop_front();
        e.body(dialog);
    }

    int AnswerMessageBox(HWND, const char* text, const char* caption, UINT type) override {
        const std::string said = text != nullptr ? text : "";
        if (expected_.empty() || expected_.front().kind != Kind::Box ||
            said.find(expected_.front().name) == std::string::npos) {
            ADD_FAILURE() << "unexpected message box \"" << said << "\", caption \""
                          << (caption != nullptr ? caption : "") << "\", type " << type
                          << Awaited();
            return IDCANCEL;
        }
        const int answer = expected_.front().answer;
        expected_.pop_front();
        return answer;
    }

  private:
    enum class Kind { Box, Dialog };
    struct Expected {
        Kind kind;
        std::string name;  // the box's text, or the dialog's template
        int answer;
        std::function<void(HWND)> body;
    };

    std::string Awaited() const {
        if (expected_.empty()) return " (nothing was expected)";
        const Expected& e = expected_.front();
        return std::string(" (expected ") +
               (e.kind == Kind::Box ? "message box with \"" : "dialog \"") + e.name + "\")";
    }

    std::deque<Expected> expected_;
};
