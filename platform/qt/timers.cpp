// Qt backend: the clock and window timers.
// Implements: GetTickCount, Sleep, SetTimer, KillTimer.
// The clock is the monotonic clock that Qt's precise timers also run on. A timer's expiry is
// queued as one pending WM_TIMER per timer, like the desktop's, and dispatched from the event
// loop; so a handler that opens a modal dialog from WM_TIMER still gets later ticks.
// In test and benchmark builds (DOZ_TEST_HOOKS), with DOZ_FIRST_TICK_FILE set, the moment the
// first WM_TIMER has been handled (the monotonic clock in nanoseconds) is written to that file,
// once: how the cost comparison in bench/ sees how long the program took from its start to its
// first status tick.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace dozqt {
namespace {
constexpr UINT kMinimumPeriod = 10;  // the desktop's USER_TIMER_MINIMUM
}  // namespace

#ifdef DOZ_TEST_HOOKS
// Notes the first handled WM_TIMER in DOZ_FIRST_TICK_FILE, when that is set; later ones cost a
// test of one flag. Not file-local, so that the product's check for hooks would see it by name.
void NoteFirstTick();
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
#endif

class WindowTimer : public QObject {
  public:
    WindowTimer(HWND window, UINT_PTR id, TIMERPROC callback)
        : window_(window), id_(id), callback_(callback) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (pending_) return;
            pending_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        });
    }

    void Start(UINT period, TIMERPROC callback) {
        callback_ = callback;
        timer_.start(static_cast<int>(std::max(period, kMinimumPeriod)));
    }

    void Stop() {
        timer_.stop();
        stopped_ = true;
        deleteLater();
    }

  protected:
    void customEvent(QEvent*) override {
        pending_ = false;
        if (stopped_ || FindWindow(window_) == nullptr) return;
        if (callback_ != nullptr) {
            callback_(window_, WM_TIMER, id_, GetTickCount());
        } else {
            SendMessageA(window_, WM_TIMER, static_cast<WPARAM>(id_), 0);
        }
#ifdef DOZ_TEST_HOOKS
        NoteFirstTick();
#endif
    }

  private:
    QTimer timer_;
    HWND window_;
    UINT_PTR id_;
    TIMERPROC callback_;
    bool pending_ = false;
    bool stopped_ = false;
};

namespace {

using Key = std::pair<std::uintptr_t, UINT_PTR>;

std::map<Key, WindowTimer*>& Timers() {
    return Backend().timers;
}

Key KeyOf(HWND window, UINT_PTR id) {
    return {reinterpret_cast<std::uintptr_t>(window), id};
}

}  // namespace

void KillWindowTimers(HWND window) {
    const auto owner = reinterpret_cast<std::uintptr_t>(window);
    for (auto it = Timers().begin(); it != Timers().end();) {
        if (it->first.first == owner) {
            it->second->Stop();
            it = Timers().erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace dozqt

using namespace dozqt;

DWORD GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback) {
    if (FindWindow(window) == nullptr) return 0;
    WindowTimer*& timer = Timers()[KeyOf(window, id)];
    if (timer == nullptr) timer = new WindowTimer(window, id, callback);
    timer->Start(period, callback);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto it = Timers().find(KeyOf(window, id));
    if (it == Timers().end()) return FALSE;
    it->second->Stop();
    Timers().erase(it);
    return TRUE;
}
