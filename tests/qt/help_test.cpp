// The help engine and the cursor on the Qt backend: the viewer opens at the start or at a
// keyword's section and closes on HELP_QUIT; a help file that cannot be found gives FALSE.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "platform/cursor.h"
#include "platform/help.h"
#include "platform/qt/help_viewer.h"
#include "tests/qt/qt_test_support.h"

namespace {

// The title of the contents entry the viewer marks as the section in view.
QString MarkedSection() {
    // With no viewer open the contents widget can be null; the check then gives an empty title, so
    // a comparison fails instead of the test crashing.
    QTreeWidget* contents = dozqt::HelpViewerContents();
    return contents != nullptr && contents->currentItem() != nullptr
               ? contents->currentItem()->text(0)
               : QString();
}

// The heading of the block at the top of the text's view.
QString BlockAtTop() {
    // No null check: it is called only after a test has asserted the viewer is open. The point (4,
    // 4) lies just inside the view's top-left corner, so the block under it is the one scrolled to
    // the top.
    QTextBrowser* text = dozqt::HelpViewerText();
    return text->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

// Each test starts from a fresh backend and ends by quitting help and removing any help folder
// beside the program, so no viewer and no site help page carries over into the next test.
class HelpEngineTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(qttest::FreshBackend()); }
    void TearDown() override {
        WinHelpA(nullptr, "brisko.hlp", HELP_QUIT, 0);
        // QTRY_VERIFY keeps processing events while it waits, because after HELP_QUIT the window
        // is hidden at once but deleted only later.
        QTRY_VERIFY(dozqt::HelpViewerWindow() == nullptr);
        // This removes the folder made by AHelpFolderBesideTheProgramComesFirst, which would
        // otherwise come before the built-in guide in later tests.
        std::filesystem::remove_all(ProcessFolders().Program() / kHelpFolder);
    }
};

TEST_F(HelpEngineTest, ContentsOpensTheGuideAtItsStart) {
    ASSERT_EQ(dozqt::HelpViewerWindow(), nullptr);
    ASSERT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_CONTENTS, 0), TRUE);
    QWidget* viewer = dozqt::HelpViewerWindow();
    ASSERT_NE(viewer, nullptr);
    QTRY_VERIFY(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Doz Help"));
    // A scroll value of 0 means the text is shown from its first line.
    EXPECT_EQ(dozqt::HelpViewerText()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(MarkedSection(), QStringLiteral("Doz Help"));
    // The contents list the guide's sections.
    QStringList sections;
    // QTreeWidgetItemIterator visits nested entries too, not only the top-level ones.
    for (QTreeWidgetItemIterator it(dozqt::HelpViewerContents()); *it != nullptr; ++it) {
        sections << (*it)->text(0);
    }
    for (const char* section :
         {"Jogging the axes", "Fast and slow speeds", "Joystick settings",
          "Calibrating the joystick", "Points: teaching and playback", "The on-screen joystick",
          "Using the keyboard", "The settings file"}) {
        EXPECT_TRUE(sections.contains(QString::fromLatin1(section))) << section;
    }
}

TEST_F(HelpEngineTest, KeywordOpensItsSectionWhateverItsCase) {
    struct Case {
        const char* keyword;
        const char* section;
    };
    const Case cases[] = {
        {"joystick settings", "Joystick settings"},
        {"Calibration", "Calibrating the joystick"},
        {"CONTROLLERS FILE", "The simulated controllers and the controllers file"},
        {"keyboard", "Using the keyboard"},
        {"no such keyword", "Doz Help"},  // the help still opens, at its start
    };
    // Every keyword goes to the same open viewer, so each case also checks that a second HELP_KEY
    // moves a viewer that is already showing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // HELP_KEY carries the keyword's address in the integer data argument.
        ASSERT_EQ(
            WinHelpA(nullptr, "brisko.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>(c.keyword)),
            TRUE);
        ASSERT_NE(dozqt::HelpViewerWindow(), nullptr);
        QTRY_VERIFY(dozqt::HelpViewerWindow()->isVisible());
        EXPECT_EQ(MarkedSection(), QString::fromLatin1(c.section));
        // The marked contents entry and the text's scroll position must both agree on the section.
        EXPECT_EQ(BlockAtTop(), QString::fromLatin1(c.section));
    }
    // Contents after a keyword goes back to the start, in the same window.
    QWidget* viewer = dozqt::HelpViewerWindow();
    ASSERT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_CONTENTS, 0), TRUE);
    // The same pointer shows the viewer was reused and not made again.
    EXPECT_EQ(dozqt::HelpViewerWindow(), viewer);
    EXPECT_EQ(dozqt::HelpViewerText()->verticalScrollBar()->value(), 0);
}

TEST_F(HelpEngineTest, QuitClosesTheViewer) {
    // With no viewer open, quitting is harmless.
    EXPECT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_QUIT, 0), TRUE);
    ASSERT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_CONTENTS, 0), TRUE);
    QPointer<QWidget> viewer = dozqt::HelpViewerWindow();
    ASSERT_FALSE(viewer.isNull());
    QTRY_VERIFY(viewer->isVisible());
    EXPECT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_QUIT, 0), TRUE);
    // Hiding happens inside the call; deletion waits for the event loop, so the QPointer turns
    // null only while QTRY_VERIFY polls.
    EXPECT_FALSE(viewer->isVisible());
    QTRY_VERIFY(viewer.isNull());
    EXPECT_EQ(dozqt::HelpViewerWindow(), nullptr);
}

TEST_F(HelpEngineTest, AHelpFileThatCannotBeFoundGivesFalse) {
    const char* keyword = "joystick settings";
    // A missing file, a missing folder, a null name and an empty name all give FALSE.
    EXPECT_EQ(WinHelpA(nullptr, "nothere.hlp", HELP_CONTENTS, 0), FALSE);
    EXPECT_EQ(WinHelpA(nullptr, "nothere.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword)),
              FALSE);
    EXPECT_EQ(WinHelpA(nullptr, "/no/such/folder/brisko.hlp", HELP_CONTENTS, 0), FALSE);
    EXPECT_EQ(WinHelpA(nullptr, nullptr, HELP_CONTENTS, 0), FALSE);
    EXPECT_EQ(WinHelpA(nullptr, "", HELP_CONTENTS, 0), FALSE);
    // HELP_KEY without a keyword, and a command the engine does not know.
    EXPECT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_KEY, 0), FALSE);
    EXPECT_EQ(WinHelpA(nullptr, "brisko.hlp", 0x0009, 0), FALSE);
    // None of the failed calls opened a viewer.
    EXPECT_EQ(dozqt::HelpViewerWindow(), nullptr);
}

TEST_F(HelpEngineTest, AHelpFolderBesideTheProgramComesFirst) {
    const auto folder = ProcessFolders().Program() / kHelpFolder;
    std::filesystem::create_directories(folder);
    // The keyword is an anchor name inside an h2 heading, so the marked section shows the
    // heading's text, "Our joysticks", and not the keyword.
    std::ofstream(folder / "brisko.html")
        << "<html><head><title>Site Help</title></head><body><h1>Site Help</h1>"
           "<h2>Other</h2><h2><a name=\"joystick settings\"></a>Our joysticks</h2>"
           "<p>Text.</p></body></html>";
    // The .hlp name maps to the .html page in the help folder beside the program. A page that is
    // not there falls back to the built-in resource, as ketrix.html shows.
    EXPECT_EQ(dozqt::FindHelpPage("brisko.hlp"),
              QString::fromStdString((folder / "brisko.html").string()));
    EXPECT_EQ(dozqt::FindHelpPage("ketrix.html"), QStringLiteral(":/doz/help/ketrix.html"));
    const char* keyword = "joystick settings";
    // The upper-case extension still finds the same page.
    ASSERT_EQ(WinHelpA(nullptr, "brisko.HLP", HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword)),
              TRUE);
    ASSERT_NE(dozqt::HelpViewerWindow(), nullptr);
    EXPECT_EQ(dozqt::HelpViewerWindow()->windowTitle(), QStringLiteral("Site Help"));
    EXPECT_EQ(MarkedSection(), QStringLiteral("Our joysticks"));
}

// Every link inside the guide leads to a place in it.
TEST_F(HelpEngineTest, EveryLinkOfTheGuideLeadsIntoIt) {
    ASSERT_EQ(WinHelpA(nullptr, "brisko.hlp", HELP_CONTENTS, 0), TRUE);
    QSet<QString> names;
    QStringList targets;
    // Each fragment's format gives the anchors it defines (places to land) and the href it links
    // to (targets).
    for (QTextBlock block = dozqt::HelpViewerText()->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) names.insert(name);
            if (!format.anchorHref().isEmpty()) targets << format.anchorHref();
        }
    }
    ASSERT_FALSE(targets.isEmpty());
    // Following one, as a click does, keeps the contents and marks the section it leads to.
    const int entries = dozqt::HelpViewerContents()->topLevelItemCount();
    QTextBrowser* text = dozqt::HelpViewerText();
    // Resolving "#points" against the current source keeps the page and only moves to that anchor,
    // as clicking a link inside the page does.
    text->setSource(text->source().resolved(QUrl(QStringLiteral("#points"))));
    EXPECT_EQ(dozqt::HelpViewerContents()->topLevelItemCount(), entries);
    EXPECT_EQ(MarkedSection(), QStringLiteral("Points: teaching and playback"));
    for (const QString& target : targets) {
        ASSERT_TRUE(target.startsWith(QLatin1Char('#'))) << target.toStdString();
        // Targets are percent-decoded before the lookup, so a target "#a%20b" must match an anchor
        // named "a b".
        EXPECT_TRUE(names.contains(QUrl::fromPercentEncoding(target.mid(1).toUtf8())))
            << target.toStdString();
    }
}

TEST(QtCursorTest, WaitCursorOverridesUntilTheKeptOneIsPutBack) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A stock cursor the backend knows gives a handle; the id on the next line has no cursor here
    // and gives null.
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), nullptr);
    // SetCursor returns the cursor that was in effect, here the arrow. The wait cursor is shown as
    // an application-wide Qt override.
    const HCURSOR kept = SetCursor(wait);
    EXPECT_EQ(kept, LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Asking twice stacks nothing: one arrow undoes it.
    EXPECT_EQ(SetCursor(wait), wait);
    EXPECT_EQ(SetCursor(kept), wait);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // No cursor at all, then the arrow again.
    EXPECT_EQ(SetCursor(nullptr), kept);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Going back to the arrow returns null as the previous cursor and removes the override.
    EXPECT_EQ(SetCursor(kept), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
