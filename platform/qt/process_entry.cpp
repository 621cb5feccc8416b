// The process entry of the Qt backend: Qt and the joystick service start, the on-screen joystick
// stands in when no physical one is attached, then the program's entry runs.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/entry.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace {

constexpr const char* kUsage =
    "Usage: doz [--help] [--version] [Qt options]\n"
    "A jog station for multi-axis motion controllers: two axes follow joystick 1.\n"
    "With no joystick attached, an on-screen joystick stands in; the motion controllers are\n"
    "simulated. Settings are kept in brisko.ini beside the program, or in the user's own copy\n"
    "(~/.config/doz/brisko.ini) when the program's folder cannot be written.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// Answers --help and --version before any window system is needed; true when one was answered.
bool AnsweredInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Doz %s\n", DOZ_VERSION);
            return true;
        }
    }
    return false;
}

// The pad opens beside the first window the program shows (the main window, or a box before it),
// so that the two stand together wherever the main window was left.
class PadBesideFirstWindow : public QObject {
  public:
    explicit PadBesideFirstWindow(VirtualJoystickPad* pad) : pad_(pad) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (pad_ == nullptr || event->type() != QEvent::Show) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow() || window == pad_) return false;
        VirtualJoystickPad* pad = std::exchange(pad_, nullptr);
        pad->adjustSize();  // its layout's size, known before it first shows
        dozqt::MoveBeside(pad, window);
        if (!pad->GivenWay()) pad->show();
        return false;
    }

  private:
    VirtualJoystickPad* pad_;
};

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredInformationOption(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Doz"));
    // Wayland desktops find the icon through the desktop entry's name; others take the window's.
    QGuiApplication::setDesktopFileName(QStringLiteral("doz"));
    dozqt::SetProgramIcon();

    std::unique_ptr<VirtualJoystickPad> pad;
    if (dozqt::JoystickServiceWorks()) {
        // It stands in for a physical joystick, and gives way while one is plugged in.
        pad = std::make_unique<VirtualJoystickPad>();
        pad->FollowPhysicalJoysticks();
    }
    PadBesideFirstWindow padOpener(pad.get());
    if (pad) app.installEventFilter(&padOpener);

    char commandLine[] = "";
    WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);

    app.removeEventFilter(&padOpener);
    pad.reset();
    SDL_Quit();
    return 0;
}
