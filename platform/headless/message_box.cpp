// Headless message boxes: the driver answers them. Implements message_box.h.
#include "platform/message_box.h"
#include "platform/headless/state.h"
#include "platform/messages.h"

using namespace headless::detail;

// The "opens" line comes before the driver runs, so anything the driver delivers appears inside
// the box in the trace.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    Line("MessageBoxA(" + Arg(owner) + ", " + Arg(text) + ", " + Arg(caption) + ", " + Hex(type) +
         ") opens");
    int answer = IDCANCEL;
    if (S().driver) {
        answer = S().driver->AnswerMessageBox(owner, text, caption, type);
    } else {
        Line("(no one answers the message box)");
    }
    Line("MessageBoxA(" + Arg(caption) + ") returns " + std::to_string(answer));
    return answer;
}
