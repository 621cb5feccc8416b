// Qt backend: the joystick service on SDL2.
// Implements: dozGetNumDevs, dozGetPos, dozGetDevCapsA, dozSetCapture; the end of capture with
// its window.
// Joystick 1 is the first device SDL knows, held by its instance id so that other devices coming
// and going (which renumbers SDL's device indices) never swap it for another. A reading is SDL's
// axis value + 32768, so 0 to 65535 with rest at 32768. A capture polls at its period and posts
// what platform/joystick_events.h makes of each reading, as the headless backend does; losing
// joystick 1 is MM_DOZ1LOST at the next poll, even when another device has taken its place.
// The service's state lives in this file (one instance for the program's life).
#include <SDL.h>

#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/joystick.h"
#include "platform/joystick_events.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"

namespace dozqt {
namespace {

constexpr UINT kSupportedJoysticks = 16;  // what a driver for 16 joysticks answers
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 1000;
constexpr UINT kHasZ = 0x0001;  // JOYCAPS_HASZ

struct Reading {
    UINT x = kJoystickCentre;
    UINT y = kJoystickCentre;
    UINT z = 0;
    UINT buttons = 0;
};

UINT AxisReading(SDL_Joystick* stick, int axis) {
    return static_cast<UINT>(static_cast<int>(SDL_JoystickGetAxis(stick, axis)) + 32768);
}

class JoystickService {
  public:
    static JoystickService& Instance() {
        static auto* service = new JoystickService;  // lives as long as the program
        return *service;
    }

    bool Works() {
        if (!tried_) {
            tried_ = true;
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            // Ctrl+C and termination stay Qt's business.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            works_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        }
        return works_;
    }

    // Drains SDL's queue, follows joystick 1 across hot-plug and updates the device state.
    void Refresh() {
        if (!Works()) return;
        SDL_PumpEvents();
        SDL_Event events[64];
        int count;
        while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) >
               0) {
            for (int i = 0; i < count; ++i) {
                if (events[i].type == SDL_JOYDEVICEREMOVED &&
                    events[i].jdevice.which == instance_) {
                    Drop();
                }
            }
        }
        if (stick_ != nullptr && !SDL_JoystickGetAttached(stick_)) Drop();
        if (stick_ == nullptr && SDL_NumJoysticks() > 0) {
            stick_ = SDL_JoystickOpen(0);
            instance_ = stick_ != nullptr ? SDL_JoystickInstanceID(stick_) : -1;
        }
    }

    SDL_Joystick* Stick() const { return stick_; }

    Reading Read() const {
        Reading r;
        r.x = AxisReading(stick_, 0);
        r.y = SDL_JoystickNumAxes(stick_) > 1 ? AxisReading(stick_, 1) : kJoystickCentre;
        r.z = SDL_JoystickNumAxes(stick_) > 2 ? AxisReading(stick_, 2) : 0;
        const int buttons = std::min(SDL_JoystickNumButtons(stick_), 4);
        for (int b = 0; b < buttons; ++b) {
            if (SDL_JoystickGetButton(stick_, b) != 0) r.buttons |= 1U << b;
        }
        return r;
    }

    UINT Capture(HWND window, UINT period, bool changedOnly) {
        if (FindWindow(window) == nullptr) return JOYERR_PARMS;
        if (FindWindow(captureWindow_) != nullptr) return JOYERR_NOCANDO;
        Refresh();
        if (stick_ == nullptr) return JOYERR_UNPLUGGED;
        captureWindow_ = window;
        lost_ = false;
        events_.Start(Current(), changedOnly);
        if (timer_ == nullptr) {
            timer_ = new QTimer;
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
        }
        timer_->start(static_cast<int>(std::clamp(period, kMinimumPeriod, kMaximumPeriod)));
        return JOYERR_NOERROR;
    }

    unsigned long Polls() const { return polls_; }

    void EndCapture(HWND window) {
        if (window != captureWindow_) return;
        captureWindow_ = nullptr;
        if (timer_ != nullptr) timer_->stop();
    }

  private:
    void Drop() {
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        instance_ = -1;
        lost_ = true;
    }

    JoystickReading Current() const {
        if (stick_ == nullptr) return {};
        const Reading r = Read();
        return {true, r.x, r.y, r.buttons};
    }

    void Post(const JoystickEvents& events) {
        for (const JoystickEvent& e : events) {
            PostMessageA(captureWindow_, e.message, e.wParam, e.lParam);
        }
    }

    void Poll() {
        ++polls_;
        if (FindWindow(captureWindow_) == nullptr) {
            EndCapture(captureWindow_);
            return;
        }
        Refresh();
        if (lost_) {
            // Gone, and perhaps replaced already: the window hears of the loss all the same.
            lost_ = false;
            Post(events_.Next(JoystickReading{}));
        }
        Post(events_.Next(Current()));
    }

    bool tried_ = false;
    bool works_ = false;
    SDL_Joystick* stick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    bool lost_ = false;  // joystick 1 went away since the last poll
    HWND captureWindow_ = nullptr;
    JoystickEventSource events_;
    QTimer* timer_ = nullptr;
    unsigned long polls_ = 0;
};

}  // namespace

unsigned long CapturePolls() {
    return JoystickService::Instance().Polls();
}

void EndJoystickCapture(HWND window) {
    JoystickService::Instance().EndCapture(window);
}

bool JoystickServiceWorks() {
    return JoystickService::Instance().Works();
}

}  // namespace dozqt

using namespace dozqt;

UINT dozGetNumDevs() {
    return JoystickService::Instance().Works() ? kSupportedJoysticks : 0;
}

UINT dozGetPos(UINT id, JOYINFO* info) {
    JoystickService& service = JoystickService::Instance();
    if (!service.Works()) return MMSYSERR_NODRIVER;
    if (id >= kSupportedJoysticks || info == nullptr) return JOYERR_PARMS;
    service.Refresh();
    if (id != JOYSTICKID1 || service.Stick() == nullptr) return JOYERR_UNPLUGGED;
    const Reading r = service.Read();
    *info = {r.x, r.y, r.z, r.buttons};
    return JOYERR_NOERROR;
}

UINT dozGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size) {
    JoystickService& service = JoystickService::Instance();
    if (!service.Works()) return MMSYSERR_NODRIVER;
    if (id >= kSupportedJoysticks || caps == nullptr || size < sizeof(JOYCAPSA)) {
        return JOYERR_PARMS;
    }
    service.Refresh();
    SDL_Joystick* stick = service.Stick();
    // As on the desktop, a joystick that is not there has no capabilities to report.
    if (id != JOYSTICKID1 || stick == nullptr) return JOYERR_PARMS;
    std::memset(caps, 0, sizeof(JOYCAPSA));
    caps->wMid = SDL_JoystickGetVendor(stick);
    caps->wPid = SDL_JoystickGetProduct(stick);
    if (const char* name = SDL_JoystickName(stick)) {
        std::strncpy(caps->szPname, name, sizeof caps->szPname - 1);
    }
    constexpr UINT kTop = 65535;
    caps->wXmax = caps->wYmax = caps->wZmax = kTop;
    caps->wRmax = caps->wUmax = caps->wVmax = kTop;
    const int axes = std::clamp(SDL_JoystickNumAxes(stick), 0, 6);
    caps->wNumButtons = static_cast<UINT>(std::clamp(SDL_JoystickNumButtons(stick), 0, 32));
    caps->wPeriodMin = kMinimumPeriod;
    caps->wPeriodMax = kMaximumPeriod;
    caps->wCaps = axes > 2 ? kHasZ : 0;
    caps->wMaxAxes = 6;
    caps->wNumAxes = static_cast<UINT>(axes);
    caps->wMaxButtons = 32;
    return JOYERR_NOERROR;
}

UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed) {
    JoystickService& service = JoystickService::Instance();
    if (!service.Works()) return MMSYSERR_NODRIVER;
    if (id >= kSupportedJoysticks) return JOYERR_PARMS;
    if (id != JOYSTICKID1) return JOYERR_UNPLUGGED;
    return service.Capture(window, period, changed != FALSE);
}
