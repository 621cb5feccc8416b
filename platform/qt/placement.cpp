#include "platform/qt/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace dozqt {
namespace {

constexpr int kGap = 8;  // between the two frames
// Room kept above a window's inside for a title bar the window manager adds only once the window
// shows, so its size is not known when the place is chosen.
constexpr int kTitleRoom = 32;

}  // namespace

QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area) {
    int x = anchor.right() + 1 + kGap;
    if (x + size.width() > area.right() + 1) x = anchor.left() - kGap - size.width();
    if (x < area.left()) x = std::max(area.left(), area.right() + 1 - size.width());
    const int top = area.top() + kTitleRoom;
    const int bottom = std::max(top, area.bottom() + 1 - size.height());
    return {x, std::clamp(anchor.top(), top, bottom)};
}

void MoveBeside(QWidget* window, const QWidget* anchor) {
    QScreen* screen = anchor != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // With nothing to stand beside, stand at the screen's top right.
    const QRect frame =
        anchor != nullptr ? anchor->frameGeometry() : QRect(area.right() + 1, area.top(), 0, 0);
    window->setGeometry(QRect(PlaceBeside(frame, window->size(), area), window->size()));
}

}  // namespace dozqt
