// The smallest program that does what Doz does at rest, to measure Doz's cost against: one
// dialog with two readouts and two lamps rewritten by a 55 ms precise timer, and joystick 1
// polled every 55 ms the way the Qt backend's joystick service polls it (SDL's joystick
// subsystem alone, with the same hints; the event queue drained in full; axes and buttons read;
// a change noted). With no physical joystick, an SDL virtual device stands in, as Doz's
// on-screen joystick does.
//
// With DOZ_FIRST_TICK_FILE set, the moment the first tick has been handled (the monotonic clock
// in nanoseconds) is written to that file, as Doz's Qt backend does.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTickPeriodMs = 55;     // the status tick
constexpr int kCapturePeriodMs = 55;  // the joystick capture

void NoteFirstTick() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    const char* path = std::getenv("DOZ_FIRST_TICK_FILE");
    if (path == nullptr || *path == '\0') return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fclose(file);
    }
}

class Lamp : public QWidget {
  public:
    explicit Lamp(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    void SetOn(bool on) {
        if (on == on_) return;
        on_ = on;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setBrush(on_ ? Qt::green : Qt::darkGray);
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }

  private:
    bool on_ = false;
};

// Joystick 1 as the service sees it: opened by index, followed by instance id.
class Joystick {
  public:
    bool Start() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        if (SDL_NumJoysticks() == 0) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 2;
            desc.nbuttons = 2;
            desc.name = "baseline virtual joystick";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            if (index >= 0) virtual_ = SDL_JoystickOpen(index);
        }
        return true;
    }

    // Returns true when the reading changed since the last poll.
    bool Poll() {
        SDL_PumpEvents();
        SDL_Event events[64];
        int count;
        while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) >
               0) {
            for (int i = 0; i < count; ++i) {
                if (events[i].type == SDL_JOYDEVICEREMOVED && events[i].jdevice.which == instance_)
                    Drop();
            }
        }
        if (stick_ != nullptr && !SDL_JoystickGetAttached(stick_)) Drop();
        if (stick_ == nullptr && SDL_NumJoysticks() > 0) {
            stick_ = SDL_JoystickOpen(0);
            instance_ = stick_ != nullptr ? SDL_JoystickInstanceID(stick_) : -1;
        }
        std::array<int, 4> reading{};
        if (stick_ != nullptr) {
            reading[0] = SDL_JoystickGetAxis(stick_, 0) + 32768;
            reading[1] =
                SDL_JoystickNumAxes(stick_) > 1 ? SDL_JoystickGetAxis(stick_, 1) + 32768 : 32767;
            for (int b = 0; b < std::min(SDL_JoystickNumButtons(stick_), 4); ++b) {
                if (SDL_JoystickGetButton(stick_, b) != 0) reading[3] |= 1 << b;
            }
        }
        const bool changed = reading != last_;
        last_ = reading;
        return changed;
    }

  private:
    void Drop() {
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        instance_ = -1;
    }

    SDL_Joystick* virtual_ = nullptr;
    SDL_Joystick* stick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    std::array<int, 4> last_{};
};

class Station : public QDialog {
  public:
    Station() {
        setWindowTitle(QStringLiteral("Baseline"));
        auto* grid = new QGridLayout(this);
        for (int i = 0; i < 2; ++i) {
            readouts_[i] = new QLabel(this);
            lamps_[i] = new Lamp(this);
            grid->addWidget(new QLabel(i == 0 ? QStringLiteral("X") : QStringLiteral("Y"), this), i,
                            0);
            grid->addWidget(readouts_[i], i, 1);
            grid->addWidget(lamps_[i], i, 2);
        }
        // SDL first, as Doz starts its joystick service before its window: the tick and the
        // capture then start together and wake the program together, as Doz's do.
        const bool joystick = joystick_.Start();
        tick_.setTimerType(Qt::PreciseTimer);
        connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
        tick_.start(kTickPeriodMs);
        if (joystick) {
            capture_.setTimerType(Qt::PreciseTimer);
            connect(&capture_, &QTimer::timeout, this, [this] { moves_ += joystick_.Poll(); });
            capture_.start(kCapturePeriodMs);
        }
    }

  private:
    void Tick() {
        // What a status read of two resting axes gives: the same place, the lamps as they were.
        for (int i = 0; i < 2; ++i) {
            readouts_[i]->setText(QString::number(position_, 'f', 3));
            lamps_[i]->SetOn(i == 0);
        }
        NoteFirstTick();
    }

    std::array<QLabel*, 2> readouts_{};
    std::array<Lamp*, 2> lamps_{};
    QTimer tick_;
    QTimer capture_;
    Joystick joystick_;
    long moves_ = 0;         // changes seen, as a capture would post them
    double position_ = 0.0;  // the resting axes' place
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int result = 0;
    {
        Station station;
        station.show();
        result = QApplication::exec();
    }
    SDL_Quit();
    return result;
}
