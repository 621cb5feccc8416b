#include "ui/plot_window.h"

#include <climits>
#include <string>
#include <vector>

#include "core/resource_ids.h"
#include "platform/bitmaps.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/window_class.h"
#include "tests/ui/main_window_body.h"

namespace {

using headless::Drawn;

struct PixelCase {
    int width, height;
    std::int32_t px, py;
    int x, y;
};

TEST(PerMilleToPixel, MapsAcrossAndUpwardsAndPinsToTheEdges) {
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    const PixelCase kCases[] = {
        {127, 127, 500, 500, 63, 63},
        {127, 127, 0, 0, 0, 127},
        {127, 127, 1000, 1000, 127, 0},
        {127, 127, 1, 1, 0, 126},
        {127, 127, 8, 8, 1, 125},
        {127, 127, 999, 999, 126, 0},
        {127, 127, -10, -10, 0, 127},
        {127, 127, 2000, 2000, 127, 0},
        {127, 127, 2000000000, -2000000000, 127, 127},
        {127, 127, -2000000000, 2000000000, 0, 0},
        {127, 127, kMax, kMin, 127, 127},
        {127, 127, kMin, kMax, 0, 0},
        // A different width and height: each axis uses its own.
        {200, 100, 250, 250, 50, 75},
        // No area at all: always the origin.
        {0, 0, 500, 500, 0, 0},
        {0, 0, kMin, kMin, 0, 0},
        {0, 0, kMax, kMax, 0, 0},
        // The largest areas: products far beyond 32 bits stay exact enough and defined.
        {kMax, kMax, 500, 500, 1073741823, 1073741823},
        {kMax, kMax, kMax, kMin, kMax, kMax},
        {kMax, kMax, kMin, kMax, 0, 0},
        {kMax, kMax, 1000, 0, kMax, kMax},
        // Negative sizes cannot come from a client area; they pin to 0 rather than misbehave.
        {kMin, kMin, 1000, 0, 0, 0},
        {kMin, kMin, kMin, kMax, 0, 0},
        {-5, -5, kMax, kMin, 0, 0},
    };
    for (const PixelCase& c : kCases) {
        const PlotPixel p = PerMilleToPixel(c.width, c.height, c.px, c.py);
        EXPECT_EQ(p.x, c.x) << c.width << " x " << c.height << " at " << c.px << ", " << c.py;
        EXPECT_EQ(p.y, c.y) << c.width << " x " << c.height << " at " << c.px << ", " << c.py;
    }
}

TEST(PlotRectInFrame, TakesFixedSharesOfTheFrameTruncatedTowardZero) {
    struct Case {
        int wf, hf;
        PlotRect expected;
    };
    const Case kCases[] = {
        {142, 150, {7, 15, 127, 127}},
        {143, 150, {7, 15, 128, 127}},
        {100, 100, {5, 10, 90, 85}},
        {1, 1, {0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0}},
        {INT_MAX, INT_MAX, {107374182, 214748364, 1932735282, 1825361099}},
        // Toward zero, not down.
        {-100, -100, {-5, -10, -90, -85}},
        {INT_MIN, INT_MIN, {-107374182, -214748364, -1932735283, -1825361100}},
    };
    for (const Case& c : kCases) {
        const PlotRect r = PlotRectInFrame(c.wf, c.hf);
        EXPECT_EQ(r.left, c.expected.left) << c.wf << " x " << c.hf;
        EXPECT_EQ(r.top, c.expected.top) << c.wf << " x " << c.hf;
        EXPECT_EQ(r.width, c.expected.width) << c.wf << " x " << c.hf;
        EXPECT_EQ(r.height, c.expected.height) << c.wf << " x " << c.hf;
    }
}

// The marker as it must look, K black, G dark grey, W white.
constexpr const char* kMarker[16] = {
    "KKKKKKKKKKKKKKKK", "KKKKKKKKKKKKKKKK", "KKKKKKKGGKKKKKKK", "KKKKKKKWWKKKKKKK",
    "KKKKKKKWWKKKKKKK", "KKKKKKKWWKKKKKKK", "KKKKKKGWWGKKKKKK", "KKGWWWWKKWWWWGKK",
    "KKGWWWWKKWWWWGKK", "KKKKKKGWWGKKKKKK", "KKKKKKKWWKKKKKKK", "KKKKKKKWWKKKKKKK",
    "KKKKKKKWWKKKKKKK", "KKKKKKKGGKKKKKKK", "KKKKKKKKKKKKKKKK", "KKKKKKKKKKKKKKKK",
};

COLORREF MarkerColor(char letter) {
    return letter == 'W' ? RGB(255, 255, 255) : letter == 'G' ? RGB(128, 128, 128) : RGB(0, 0, 0);
}

using MarkerBitmapTest = ProgramFixture;

TEST_F(MarkerBitmapTest, IsTheSixteenPixelCross) {
    const BitmapResource* resource = FindBitmapResource(4);
    ASSERT_NE(resource, nullptr);
    const std::vector<COLORREF> colors = BitmapColors(*resource);
    ASSERT_EQ(colors.size(), 256u);
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            EXPECT_EQ(colors[static_cast<std::size_t>(row * 16 + col)],
                      MarkerColor(kMarker[row][col]))
                << "row " << row << ", column " << col;
        }
    }
    // Loaded as the plot loads it: a 16 × 16 picture of 4 bits a pixel.
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_MARKER));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    EXPECT_EQ(info.bmBitsPixel, 4);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
}

TEST(BitmapColors, RefusesMalformedPictures) {
    const BitmapLegendEntry legend[] = {{'K', 0}, {'X', 16}};
    const char* const shortRow[] = {"KK", "K"};
    const char* const unknownLetter[] = {"KK", "KQ"};
    const char* const badIndex[] = {"KK", "KX"};
    const char* const good[] = {"KK", "KK"};
    EXPECT_TRUE(BitmapColors({1, 2, 2, shortRow, legend}).empty());
    EXPECT_TRUE(BitmapColors({1, 2, 2, unknownLetter, legend}).empty());
    EXPECT_TRUE(BitmapColors({1, 2, 2, badIndex, legend}).empty());
    EXPECT_TRUE(BitmapColors({1, 2, 3, good, legend}).empty());
    EXPECT_EQ(BitmapColors({1, 2, 2, good, legend}).size(), 4u);
}

// A plot made as start-up makes it, inside the main window's "Position" frame.
class PlotWindowTest : public ProgramFixture {
  protected:
    // Runs `body` with the main window and a fresh plot in it; the trace is kept in trace_.
    void WithPlot(const std::function<void(HWND, HWND)>& body) {
        InMainWindow(driver(), [&](HWND window) {
            headless::SetTrace([this](const std::string& line) { trace_.push_back(line); });
            HWND plot = CreatePlotWindow(window);
            ASSERT_NE(plot, nullptr);
            body(window, plot);
            headless::SetTrace(nullptr);
        });
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& line : trace_) n += line.rfind(what, 0) == 0 ? 1 : 0;
        return n;
    }
    // Sends the plot message; answers how many repaints it asked for.
    static int Plot(HWND plot, std::int32_t px, std::int32_t py) {
        const int before = headless::RepaintRequests(plot);
        EXPECT_EQ(SendMessageA(plot, WM_USER, static_cast<WPARAM>(px), py), 0);
        EXPECT_FALSE(headless::EraseRequested(plot));  // the paint fills the background itself
        return headless::RepaintRequests(plot) - before;
    }
    // Delivers the pending paint; answers where the marker's centre was drawn.
    static POINT PaintAndFindMarker(HWND plot) {
        EXPECT_TRUE(headless::PaintRequested(plot));
        headless::PaintPending();
        EXPECT_FALSE(headless::PaintRequested(plot));
        const std::vector<Drawn> drawn = headless::LastPaint(plot);
        if (drawn.size() != 2 || drawn[1].kind != Drawn::Kind::Bitmap) {
            ADD_FAILURE() << "a paint is one fill and one picture, got " << drawn.size();
            return POINT{-1, -1};
        }
        return POINT{drawn[1].rect.left + 8, drawn[1].rect.top + 8};
    }

    std::vector<std::string> trace_;
};

TEST_F(PlotWindowTest, IsMadeInThePositionFrameWithItsClassAndMarkerAtTheStart) {
    WithPlot([&](HWND window, HWND plot) {
        HWND frame = GetDlgItem(window, IDC_POSITION_GROUP);
        const std::vector<HWND> children = headless::ChildrenOf(frame);
        EXPECT_EQ(children, std::vector<HWND>{plot});
        EXPECT_EQ(headless::ClassOf(plot), "PlotWindowClass");
        EXPECT_EQ(headless::IdOf(plot), IDC_PLOT);
        // The frame's client area here is 142 × 149 pixels.
        const RECT r = headless::RectOf(plot);
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.top, 14);
        EXPECT_EQ(r.right - r.left, 127);
        EXPECT_EQ(r.bottom - r.top, 126);
        for (int offset : {0, 4, 8, 12}) EXPECT_EQ(GetWindowLongA(plot, offset), 500) << offset;

        WNDCLASSA record{};
        ASSERT_TRUE(GetClassInfoA(nullptr, "PlotWindowClass", &record));
        EXPECT_EQ(record.style, 0u);
        EXPECT_EQ(record.cbClsExtra, 0);
        EXPECT_EQ(record.cbWndExtra, 20);
        EXPECT_EQ(record.hbrBackground, GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(record.hCursor, nullptr);
        EXPECT_EQ(record.hIcon, nullptr);
        EXPECT_EQ(record.lpszMenuName, nullptr);

        // Registered once per run, whatever the later calls.
        EXPECT_EQ(RegisterPlotClass(window), 1);
        EXPECT_EQ(RegisterPlotClass(window), 1);
        EXPECT_EQ(Count("RegisterClassA("), 1);
        EXPECT_EQ(Count("LoadBitmapA(4) = 1"), 1);

        // Before any position, the marker sits at (500, 500): nothing of it in a small plot.
        InvalidateRect(plot, nullptr, FALSE);
        headless::PaintPending();
        const std::vector<Drawn> drawn = headless::LastPaint(plot);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].kind, Drawn::Kind::Fill);
        EXPECT_EQ(drawn[0].object, GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(drawn[0].rect.right, 127);
        EXPECT_EQ(drawn[0].rect.bottom, 126);
        EXPECT_EQ(drawn[1].resourceId, IDB_MARKER);
        EXPECT_EQ(drawn[1].rect.left, 492);
        EXPECT_EQ(drawn[1].rect.top, 492);
        EXPECT_EQ(drawn[1].visible.right - drawn[1].visible.left, 0);

        // Other messages get the default handling.
        SendMessageA(plot, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plot"));
        EXPECT_EQ(headless::TextOf(plot), "plot");
    });
}

TEST_F(PlotWindowTest, RepaintsOnlyWhenTheMarkersPixelChanges) {
    WithPlot([&](HWND, HWND plot) {
        // 127 × 126: (500, 500) lands on (63, 63).
        EXPECT_EQ(Plot(plot, 500, 500), 1);
        EXPECT_EQ(trace_.back(), "SendMessageA(MainDialog:122:121, WM_USER, 500, 500) = 0");
        POINT at = PaintAndFindMarker(plot);
        EXPECT_EQ(at.x, 63);
        EXPECT_EQ(at.y, 63);

        // The same pixel again, from the same or from other values: no paint.
        EXPECT_EQ(Plot(plot, 500, 500), 0);
        EXPECT_EQ(Plot(plot, 499, 500), 0);  // 63.373 → 63
        EXPECT_FALSE(headless::PaintRequested(plot));

        // One pixel to the right: exactly one repaint.
        EXPECT_EQ(Plot(plot, 504, 500), 1);  // 64.008 → 64
        at = PaintAndFindMarker(plot);
        EXPECT_EQ(at.x, 64);
        EXPECT_EQ(at.y, 63);

        // Against the drawn position, not the pending one: a message back onto the drawn pixel
        // leaves an earlier pending one in place, and the next paint shows that.
        // (The marker stands whole in the corner: its centre 8 pixels in from each edge.)
        EXPECT_EQ(Plot(plot, 1000, 0), 1);
        EXPECT_EQ(Plot(plot, 504, 500), 0);
        at = PaintAndFindMarker(plot);
        EXPECT_EQ(at.x, 127 - 8);
        EXPECT_EQ(at.y, 126 - 8);

        // Far beyond the travel, both ways, pins to the edges; the same edge costs nothing.
        EXPECT_EQ(Plot(plot, 2000000000, -2000000000), 0);
        EXPECT_EQ(Plot(plot, -2000000000, 2000000000), 1);
        at = PaintAndFindMarker(plot);
        EXPECT_EQ(at.x, 8);
        EXPECT_EQ(at.y, 8);
    });
}

TEST_F(PlotWindowTest, PaintFillsBlackAndKeepsTheMarkerWholeInTheClientArea) {
    WithPlot([&](HWND, HWND plot) {
        const std::size_t objects = headless::DrawingObjects();  // the marker only
        struct Case {
            std::int32_t px, py;
            RECT visible;  // what shows of the 16 × 16 picture
        };
        const Case kCases[] = {
            {500, 500, {55, 55, 71, 71}},     // centred on the position
            {1000, 0, {111, 110, 127, 126}},  // at the far corner: whole, against both edges
            {0, 1000, {0, 0, 16, 16}},        // at the origin: whole too
            {1000, 1000, {111, 0, 127, 16}},
            {996, 500, {111, 55, 127, 71}},  // within half a marker of an edge: against it
        };
        for (const Case& c : kCases) {
            Plot(plot, c.px, c.py);
            headless::PaintPending();
            const std::vector<Drawn> drawn = headless::LastPaint(plot);
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_EQ(drawn[0].kind, Drawn::Kind::Fill);
            EXPECT_EQ(drawn[0].object, GetStockObject(BLACK_BRUSH));
            EXPECT_EQ(drawn[0].visible.right, 127);
            EXPECT_EQ(drawn[0].visible.bottom, 126);
            const RECT& v = drawn[1].visible;
            // The marker is drawn inside a clip of exactly the client area.
            ASSERT_TRUE(drawn[1].clip.has_value());
            EXPECT_EQ(drawn[1].clip->left, 0);
            EXPECT_EQ(drawn[1].clip->top, 0);
            EXPECT_EQ(drawn[1].clip->right, 127);
            EXPECT_EQ(drawn[1].clip->bottom, 126);
            EXPECT_EQ(drawn[1].rect.right - drawn[1].rect.left, 16);
            EXPECT_EQ(v.left, c.visible.left) << c.px << ", " << c.py;
            EXPECT_EQ(v.top, c.visible.top) << c.px << ", " << c.py;
            EXPECT_EQ(v.right, c.visible.right) << c.px << ", " << c.py;
            EXPECT_EQ(v.bottom, c.visible.bottom) << c.px << ", " << c.py;
        }
        // Each paint gives back its clip region and memory context.
        EXPECT_EQ(headless::DrawingObjects(), objects);
    });
}

}  // namespace
