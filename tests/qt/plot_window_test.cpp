// The position plot on the Qt backend: the marker really lands where the position says, drawn
// over a black plot and cut off at the plot's edges.
#include "ui/plot_window.h"

#include <QImage>
#include <QTest>

#include "core/resource_ids.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// The marker as it must look, K black, G dark grey, W white.
constexpr const char* kMarker[16] = {
    "KKKKKKKKKKKKKKKK", "KKKKKKKKKKKKKKKK", "KKKKKKKGGKKKKKKK", "KKKKKKKWWKKKKKKK",
    "KKKKKKKWWKKKKKKK", "KKKKKKKWWKKKKKKK", "KKKKKKGWWGKKKKKK", "KKGWWWWKKWWWWGKK",
    "KKGWWWWKKWWWWGKK", "KKKKKKGWWGKKKKKK", "KKKKKKKWWKKKKKKK", "KKKKKKKWWKKKKKKK",
    "KKKKKKKWWKKKKKKK", "KKKKKKKGGKKKKKKK", "KKKKKKKKKKKKKKKK", "KKKKKKKKKKKKKKKK",
};

QRgb Expected(int centreX, int centreY, int x, int y) {
    const int col = x - (centreX - 8), row = y - (centreY - 8);
    if (col < 0 || col >= 16 || row < 0 || row >= 16) return qRgb(0, 0, 0);
    switch (kMarker[row][col]) {
        case 'W':
            return qRgb(255, 255, 255);
        case 'G':
            return qRgb(128, 128, 128);
        default:
            return qRgb(0, 0, 0);
    }
}

// How many pixels of the grabbed plot differ from a black plot with the marker at the centre;
// the first difference is described in `first`.
int Mismatches(const QImage& image, int centreX, int centreY, std::string& first) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = Expected(centreX, centreY, x, y);
            const QRgb got = image.pixel(x, y) | 0xFF000000u;
            if (got != want && count++ == 0) {
                first = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " +
                        QColor(got).name().toStdString() + ", not " +
                        QColor(want).name().toStdString();
            }
        }
    }
    return count;
}

TEST(QtPlotWindow, DrawsTheMarkerWherePositionsLandOnBlack) {
    bool checked = false;
    RunDialog("MainDialog", [&](HWND dialog) {
        HWND plot = CreatePlotWindow(dialog);
        ASSERT_NE(plot, nullptr);
        QWidget* widget = dozqt::WidgetOf(plot);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget->window()));
        RECT client{};
        GetClientRect(plot, &client);
        const int w = client.right, h = client.bottom;
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 20);
        // Exact integer arithmetic: x = W × px / 1000, y = H × (1000 − py) / 1000; near an edge
        // the 16-pixel marker stands whole against it, its centre 8 pixels in.
        struct Case {
            std::int32_t px, py;
            int x, y;
        };
        const Case kCases[] = {
            {500, 250, w * 500 / 1000, h * 750 / 1000},  // wholly inside
            {1000, 0, w - 8, h - 8},                     // far corner: whole in the corner
            {-2000000000, 2000000000, 8, 8},             // pinned to the origin, whole
        };
        for (const Case& c : kCases) {
            SendMessageA(plot, WM_USER, static_cast<WPARAM>(c.px), c.py);
            const QImage image = widget->grab().toImage();
            ASSERT_EQ(image.width(), w);
            ASSERT_EQ(image.height(), h);
            std::string first;
            EXPECT_EQ(Mismatches(image, c.x, c.y, first), 0)
                << "marker at " << c.x << ", " << c.y << ": " << first;
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
}

}  // namespace
