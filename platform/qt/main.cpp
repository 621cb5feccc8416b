// The real program's entry: Qt and the joystick service start, the on-screen joystick stands in
// when no physical one is attached, the libraries are bound, then the program runs.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QApplication>
#include <QScreen>
#include <memory>

#include "app/winmain.h"
#include "motion/library_binding.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "platform/window_class.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Doz"));

    std::unique_ptr<VirtualJoystickPad> pad;
    if (dozqt::JoystickServiceWorks() && SDL_NumJoysticks() == 0) {
        pad = std::make_unique<VirtualJoystickPad>();
        pad->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            pad->move(area.right() - pad->width() - 40, area.top() + 40);
        }
        pad->show();
    }

    BindEmbeddedLibraries();
    WinMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);

    pad.reset();
    SDL_Quit();
    return 0;
}
