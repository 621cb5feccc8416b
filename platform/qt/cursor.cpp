// Qt backend: the cursor.
// Implements: LoadCursorA (the standard arrow and wait cursors), SetCursor. The arrow is the
// windows' own cursor; any other is an application override cursor, so it shows over every window
// of the program until the next SetCursor.
#include <QApplication>
#include <QCursor>

#include "platform/cursor.h"

namespace {

// A standard cursor's handle is its identifier.
HCURSOR Handle(const char* name) {
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

HCURSOR gShown = Handle(IDC_ARROW);

void DropOverrides() {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

void Override(Qt::CursorShape shape) {
    if (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    if (instance != nullptr || (name != IDC_ARROW && name != IDC_WAIT)) return nullptr;
    return Handle(name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = gShown;
    if (QGuiApplication::instance() == nullptr) return previous;
    if (cursor == Handle(IDC_ARROW)) {
        DropOverrides();
    } else if (cursor == Handle(IDC_WAIT)) {
        Override(Qt::WaitCursor);
    } else if (cursor == nullptr) {
        Override(Qt::BlankCursor);
    } else {
        return previous;  // not a cursor of ours: nothing changes
    }
    gShown = cursor;
    return previous;
}
