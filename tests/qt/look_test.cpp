// How the main window looks on the Qt backend: group frames, readouts, lamps; and the program's
// icon and desktop entry.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QSet>
#include <cstdio>
#include <string>

#include "core/resource_ids.h"
#include "platform/font.h"
#include "platform/paint.h"
#include "res/doz.xpm"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Walks every QGroupBox below the dialog's widget and returns the first whose title matches
// exactly, or nullptr when none does, so each caller asserts before using the result.
QGroupBox* FrameTitled(HWND dialog, const char* title) {
    for (QGroupBox* box : dozqt::WidgetOf(dialog)->findChildren<QGroupBox*>()) {
        if (box->title() == QLatin1String(title)) return box;
    }
    return nullptr;
}

// The main window after its first paints.
void WithMainWindow(const std::function<void(HWND)>& script) {
    RunDialog("MainDialog", [&](HWND dialog) {
        QTest::qWait(0);  // lets the first paint events through
        script(dialog);
    });
}

TEST(LookTest, GroupFrameIsALineWithTheTitleInItsTopEdge) {
    WithMainWindow([](HWND dialog) {
        QGroupBox* frame = FrameTitled(dialog, "Point Storage");
        ASSERT_NE(frame, nullptr);
        const QImage image = frame->grab().toImage();
        const QRgb background = frame->palette().color(QPalette::Window).rgb();
        const QRgb line = frame->palette().color(QPalette::Dark).rgb();
        // Half the font's line height is the row the title's middle sits on; with a 14-pixel line,
        // the top edge is checked on row 7, and row 5 must not be line-coloured.
        const int edge = QFontMetrics(frame->font()).height() / 2;
        // The top edge runs through the middle of the title's line, not under it.
        EXPECT_EQ(image.pixel(1, edge), line);
        EXPECT_EQ(image.pixel(image.width() - 3, edge), line);
        EXPECT_NE(image.pixel(1, edge - 2), line);
        // Inside, nothing but the window's own colour: a frame, not a panel.
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() - 6), background);
        EXPECT_EQ(image.pixel(6, edge + 6), background);
    });
}

// Pixels that are the readout's digits: bright green on the dark background.
bool IsDigit(const QColor& c) {
    // A red cap as well as a green floor keeps white and near-white pixels, whose red is also
    // high, from counting as digits.
    return c.green() > 150 && c.red() < 200;
}

// A readout too narrow for its text ends it in dots; one that fits ends in its last digit.
// Told apart by the height of the rightmost drawn column: a dot is low, a digit is tall.
TEST(LookTest, ReadoutThatCannotShowAllDigitsEndsInAVisibleMark) {
    // This is the lowest finite double printed with no decimals: a minus sign and 309 digits, far
    // wider than the readout, so only this case must end in a mark; 400 bytes hold it with its
    // terminator.
    char lowest[400];
    std::snprintf(lowest, sizeof lowest, "%.0f", -1.7976931348623157e308);
    const struct {
        std::string text;
        bool marked;
    } cases[] = {{"-3075", false}, {"-123456789012345", false}, {lowest, true}};
    for (const auto& c : cases) {
        // The trace is cut to 20 characters so a failure in the long case stays readable.
        SCOPED_TRACE(c.text.substr(0, 20));
        WithMainWindow([&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_X_READOUT, c.text.c_str());
            QWidget* readout = dozqt::WidgetOf(GetDlgItem(dialog, IDC_X_READOUT));
            const QImage image = readout->grab().toImage();
            int right = -1, top = image.height(), bottom = -1;
            // Columns are scanned from the right, and the loop stops at the first column holding
            // any digit pixel; right stays -1 if nothing green is drawn.
            for (int x = image.width() - 1; x >= 0 && right < 0; --x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (IsDigit(image.pixelColor(x, y))) right = x;
                }
            }
            ASSERT_GE(right, 0) << "nothing drawn";
            // The vertical extent is taken over the rightmost two drawn columns, clamped at column
            // 0.
            for (int x = std::max(0, right - 1); x <= right; ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (!IsDigit(image.pixelColor(x, y))) continue;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            // A dot drawn on rows 20 to 22 gives 3 and counts as a mark; a digit spanning rows 10
            // to 22 gives 13.
            const int height = bottom - top + 1;
            if (c.marked) {
                EXPECT_LE(height, 3);
            } else {
                EXPECT_GE(height, 5);
            }
        });
    }
}

TEST(LookTest, FontsOfOtherSizesMeasureTextAccordingly) {
    WithMainWindow([](HWND dialog) {
        HWND readout = GetDlgItem(dialog, IDC_X_READOUT);
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(readout, &ps);
        const char* text = "-1234567890";
        SIZE whole{}, small{}, again{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, text, 11, &whole));
        LOGFONTA spec{};
        // A negative lfHeight asks for a character height of 8, smaller than the window's font, so
        // both width and height must shrink.
        spec.lfHeight = -8;
        HFONT font = CreateFontIndirectA(&spec);
        HGDIOBJ previous = SelectObject(dc, font);
        ASSERT_NE(previous, nullptr);
        GetTextExtentPoint32A(dc, text, 11, &small);
        EXPECT_LT(small.cx, whole.cx);
        EXPECT_LT(small.cy, whole.cy);
        // SelectObject returns the object it replaces, so putting the old font back must hand out
        // the one created here.
        EXPECT_EQ(SelectObject(dc, previous), font);
        GetTextExtentPoint32A(dc, text, 11, &again);
        EXPECT_EQ(again.cx, whole.cx);  // the window's font is back
        EXPECT_TRUE(DeleteObject(font));
        // The handle is already freed, so a second delete must fail.
        EXPECT_FALSE(DeleteObject(font));
        EndPaint(readout, &ps);
    });
}

TEST(LookTest, LampsAreGreyGreenAndRed) {
    struct Case {
        WPARAM state;
        bool (*looks)(const QColor&);
    };
    // Off must be an exact grey with equal channels; on and alert need their own channel to be
    // more than twice the larger of the other two, so (40, 200, 60) passes as green.
    const Case cases[] = {
        {LED_OFF, [](const QColor& c) { return c.red() == c.green() && c.green() == c.blue(); }},
        {LED_ON, [](const QColor& c) { return c.green() > 2 * std::max(c.red(), c.blue()); }},
        {LED_ALERT, [](const QColor& c) { return c.red() > 2 * std::max(c.green(), c.blue()); }},
    };
    WithMainWindow([&](HWND dialog) {
        HWND lamp = GetDlgItem(dialog, IDC_X_LED);
        for (const Case& c : cases) {
            // The lamp's state is set with BM_SETCHECK, with the LED state passed as wParam, and
            // the lamp is judged by its centre pixel alone.
            SendMessageA(lamp, BM_SETCHECK, c.state, 0);
            const QImage image = dozqt::WidgetOf(lamp)->grab().toImage();
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            EXPECT_TRUE(c.looks(centre))
                << "state " << c.state << ": " << centre.name().toStdString();
        }
    });
}

TEST(LookTest, IconIsAJoystickOf32By32In16Colours) {
    const QImage icon(doz_icon_xpm);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // These are the standard 16-colour palette's values, compared with alpha masked off.
    static const QSet<QRgb> kSixteen{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            // Fully transparent pixels are skipped, since only drawn pixels must use the palette.
            if (qAlpha(pixel) == 0) continue;
            EXPECT_TRUE(kSixteen.contains(pixel & 0xFFFFFF)) << x << ", " << y;
        }
    }
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);               // the corners show through
    EXPECT_EQ(icon.pixel(17, 8) & 0xFFFFFF, 0xFF0000u);   // the knob, on top
    EXPECT_EQ(icon.pixel(16, 17) & 0xFFFFFF, 0x808080u);  // the stick
    EXPECT_EQ(icon.pixel(8, 27) & 0xFFFFFF, 0x808080u);   // the base
    EXPECT_EQ(icon.pixel(8, 23) & 0xFFFFFF, 0xC0C0C0u);   // its top
}

TEST(LookTest, DesktopEntryStartsTheProgramWithTheIconAndNoWindowSetsIt) {
    QFile entry(QStringLiteral(DOZ_SOURCE_DIR "/res/doz.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    // Lines are compared whole, so a key with trailing spaces or another value fails, and the
    // first line must be the group header.
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const char* line : {"Type=Application", "Name=Doz", "Exec=doz", "Icon=doz"}) {
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(DOZ_SOURCE_DIR "/res/doz.xpm")));
    // The icon comes only from the desktop entry; the main window's own icon must stay null.
    WithMainWindow(
        [](HWND dialog) { EXPECT_TRUE(dozqt::WidgetOf(dialog)->windowIcon().isNull()); });
}

}  // namespace
