// Headless cursor: which standard cursor is shown, kept in the state and traced. Implements
// cursor.h.
#include "platform/cursor.h"

#include "platform/headless/state.h"

using namespace headless::detail;

namespace {

// A standard cursor's handle is its identifier, so the trace can name it.
HCURSOR Handle(const char* name) {
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

std::string Name(HCURSOR cursor) {
    if (cursor == nullptr) return "NULL";
    if (cursor == Handle(IDC_ARROW)) return "IDC_ARROW";
    if (cursor == Handle(IDC_WAIT)) return "IDC_WAIT";
    return Hex(reinterpret_cast<std::uintptr_t>(cursor));
}

// An identifier by its cursor's name, a text name quoted.
std::string Asked(const char* name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    return value < 0x10000 ? Name(Handle(name)) : Arg(name);
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    const bool standard = instance == nullptr && (name == IDC_ARROW || name == IDC_WAIT);
    const HCURSOR cursor = standard ? Handle(name) : nullptr;
    Line("LoadCursorA(" + std::string(instance ? "instance" : "NULL") + ", " + Asked(name) +
         ") = " + Name(cursor));
    return cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = S().cursor;
    // Only the standard cursors (or none) can be shown; any other handle changes nothing.
    if (cursor == nullptr || cursor == Handle(IDC_ARROW) || cursor == Handle(IDC_WAIT)) {
        S().cursor = cursor;
    }
    Line("SetCursor(" + Name(cursor) + ") = " + Name(previous));
    return previous;
}

namespace headless {

std::string ShownCursor() {
    return Name(S().cursor);
}

}  // namespace headless
