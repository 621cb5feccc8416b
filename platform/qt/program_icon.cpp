// The program's icon, built into the program from res/ (doz_icon.qrc, made by CMake).
#include <QApplication>
#include <QIcon>

#include "platform/qt/qt_backend.h"

// A resource in a static library is not registered by itself (and Q_INIT_RESOURCE cannot stand in
// a namespace).
static void RegisterIconResource() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(doz_icon);
        return true;
    }();
    (void)registered;
}

namespace dozqt {

void SetProgramIcon() {
    RegisterIconResource();
    QIcon icon;
    for (const char* size : {"32", "48", "256"}) {
        icon.addFile(QStringLiteral(":/doz/icon/doz-%1.png").arg(QLatin1String(size)));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace dozqt
