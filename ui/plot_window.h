// The position plot: a small black child window of the main window's "Position" frame that shows
// where the two axes stand as a crosshair marker. It is told the position as two per-mille
// fractions of the axes' travel (0 at the near edge, 1000 at the far one; X across, Y upwards).
#pragma once

#include <cstdint>

#include "platform/types.h"

inline constexpr const char* kPlotClassName = "PlotWindowClass";

// Per-window storage: 20 bytes, of which the four marker coordinates take the first 16.
inline constexpr int kPlotWindowBytes = 20;
inline constexpr int kDrawnXOffset = 0;    // marker centre as last painted
inline constexpr int kDrawnYOffset = 4;    //
inline constexpr int kPendingXOffset = 8;  // marker centre for the next paint
inline constexpr int kPendingYOffset = 12;
// Where a new plot puts its marker, before any position arrives.
inline constexpr LONG kPlotStartPixel = 500;

struct PlotRect {
    int left;
    int top;
    int width;
    int height;
};
struct PlotPixel {
    int x;
    int y;
};

// The plot's place inside a frame whose client area is `frameWidth` × `frameHeight` pixels: 5 %
// of the width on the left, 10 % of the height on top, 90 % wide and 85 % high, each truncated
// toward zero.
PlotRect PlotRectInFrame(int frameWidth, int frameHeight);

// The pixel of a client area `width` × `height` where per-mille values (px, py) land: px 0 at
// x 0, 1000 at x = width; py 0 at y = height (the bottom), 1000 at y 0. Values beyond either
// end pin to that edge, so x lies in 0..width and y in 0..height (0 for a size below 1). Exact
// for any 32-bit input.
PlotPixel PerMilleToPixel(int width, int height, std::int32_t px, std::int32_t py);

// Registers PlotWindowClass with the main window's instance on the first call of a run; later
// calls do nothing, even when that first registration failed. Answers 1.
int RegisterPlotClass(HWND mainWindow);

// Makes the plot inside the main window's "Position" frame, visible at once, with the marker at
// (500, 500) until the first position arrives. Answers its handle, or 0 when it could not be
// made (the rest of the program works without a plot).
HWND CreatePlotWindow(HWND mainWindow);

// The plot's window procedure: creation, painting and the plot message (WM_USER, wParam the X
// per-mille value and lParam the Y one, each read as signed 32-bit; sent, not posted); everything
// else goes to the default procedure.
LRESULT CALLBACK PlotWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
