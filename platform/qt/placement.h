// Where the backend's own windows (the on-screen joystick, the help viewer) open: beside the
// window they serve and inside the screen, never at a far edge with a cut title bar.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace dozqt {

// The top-left corner, by the window's inside, of a window of `size` (its inside) opened beside
// `anchor` (the served window's frame) within `area` (the screen's available part): to the right
// of it, else to its left, else against the area's right edge; level with its top, moved down or
// up as far as needed to keep the whole window, title bar included, on the area.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area);

// Moves `window`, at its present size, beside `anchor` on the anchor's screen (the primary screen
// when `anchor` is null, the window then going to the screen's top right).
void MoveBeside(QWidget* window, const QWidget* anchor);

}  // namespace dozqt
