#include "motion/connection.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/program_fixture.h"

namespace {

// Keeps every message box as it was shown and answers from a queue; a box with no answer queued,
// or any dialog, fails the test.
class BoxRecorder : public headless::Driver {
  public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
        std::int16_t controllerHandle;  // gState.hController while the box was open
    };
    void Queue(int answer) { answers_.push_back(answer); }
    const std::vector<Box>& Shown() const { return shown_; }

    void RunDialog(HWND, const char* templateName) override {
        ADD_FAILURE() << "unexpected dialog " << templateName;
    }
    int AnswerMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        shown_.push_back({owner, text, caption, type, gState.hController});
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return IDCANCEL;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

  private:
    std::deque<int> answers_;
    std::vector<Box> shown_;
};

// Any handle will do as an owner: the headless message box only passes it on.
const HWND kWindow = reinterpret_cast<HWND>(std::uintptr_t{0x12345678});

class ConnectionTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        headless::SetDriver(&boxes_);
    }
    void TearDown() override {
        headless::SetDriver(nullptr);
        ProgramFixture::TearDown();
    }
    BoxRecorder boxes_;
};

struct OpenFailureCase {
    std::int16_t number;
    const char* shownAs;  // the number as "%2hd" writes it
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) {
    *os << "controller " << c.number;
}

class OpenFailureTest : public ConnectionTest,
                        public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, NamesTheNumberInAFieldOfAtLeastTwo) {
    fake().SetErrorText(-11, "The controller's interface driver is not loaded.");
    boxes_.Queue(IDOK);
    ReportOpenFailure(kWindow, GetParam().number, -11);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const BoxRecorder::Box& box = boxes_.Shown()[0];
    EXPECT_EQ(box.text, std::string("Unable to open controller for the following reason:\n\nID ") +
                            GetParam().shownAs +
                            "  -  The controller's interface driver is not loaded.\n");
    EXPECT_EQ(box.caption, "Doz");
    EXPECT_EQ(box.type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(box.owner, kWindow);
}

INSTANTIATE_TEST_SUITE_P(Numbers, OpenFailureTest,
                         ::testing::Values(OpenFailureCase{3, " 3"}, OpenFailureCase{0, " 0"},
                                           OpenFailureCase{-1, "-1"}, OpenFailureCase{12, "12"},
                                           OpenFailureCase{12345, "12345"},
                                           OpenFailureCase{-32768, "-32768"}));

struct QuestionCase {
    const char* what;
    const char* operationName;  // as the notification carries it
    std::string errorText;
    std::string nameShown;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << c.what;
}

class QuestionTest : public ConnectionTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionTest, IsComposedWholeWithNoOwner) {
    const QuestionCase& c = GetParam();
    fake().SetErrorText(-7, c.errorText);
    boxes_.Queue(IDNO);
    EXPECT_EQ(ReportLibraryError(kWindow, -7, c.operationName), 0);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const BoxRecorder::Box& box = boxes_.Shown()[0];
    EXPECT_EQ(box.text, "KETRIX Function  '" + c.nameShown +
                            "()'  reported the following error:\n>> " + c.errorText +
                            " <<\n\nDo you want to quit VirIrodi riva?");
    EXPECT_EQ(box.caption, "Doz");
    EXPECT_EQ(box.type, MB_ICONWARNING | MB_YESNO);
    EXPECT_EQ(box.owner, nullptr);
}

const std::string kLongName = "Ktx" + std::string(2000, 'N');

INSTANTIATE_TEST_SUITE_P(
    Pieces, QuestionTest,
    ::testing::Values(QuestionCase{"Short", "KtxGo", "The point has not been taught.", "KtxGo"},
                      // Far beyond any fixed buffer.
                      QuestionCase{"LongName", kLongName.c_str(), "Bad.", kLongName},
                      // The most the library's 128-byte buffer holds.
                      QuestionCase{"FullErrorText", "KtxGo", std::string(127, 'e'), "KtxGo"},
                      // A notification without a name still gets its question.
                      QuestionCase{"NoName", nullptr, "Bad.", ""}),
    [](const ::testing::TestParamInfo<QuestionCase>& param) { return param.param.what; });

// A library that fills the whole buffer and leaves no terminator: the text is read up to the
// buffer's end and no further.
std::int16_t ErrorTextWithoutTerminator(std::int16_t, char* buffer, std::int16_t size) {
    std::memset(buffer, 'x', static_cast<std::size_t>(size));
    return 0;
}

TEST_F(ConnectionTest, AnErrorTextWithoutTerminatorIsCutAtTheBuffersEnd) {
    KtxApi api = *fake().Table();
    api.ErrorText = ErrorTextWithoutTerminator;
    BindMotionLibrary(&api);
    boxes_.Queue(IDOK);
    boxes_.Queue(IDNO);
    ReportOpenFailure(kWindow, 1, -2);
    ReportLibraryError(kWindow, -2, "KtxGo");
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    const std::string text(127, 'x');
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Unable to open controller for the following reason:\n\nID  1  -  " + text + "\n");
    EXPECT_NE(boxes_.Shown()[1].text.find(">> " + text + " <<"), std::string::npos);
}

int gInitAllAxesCalls = 0;
std::int16_t CountInitAllAxes(std::int16_t, std::int32_t, std::int32_t, std::int32_t) {
    ++gInitAllAxesCalls;
    return 0;
}

// GetMenuState answers 0xFFFFFFFF when the window has no such item; that is not a check mark.
TEST_F(ConnectionTest, AWindowWithoutTheAutoInitialiseItemDoesNotInitialise) {
    PldApi dialogs = *PlonduLibrary();
    dialogs.InitAllAxes = CountInitAllAxes;
    BindDialogLibrary(&dialogs);
    gInitAllAxesCalls = 0;
    fake().SetAxisCount(2);
    EXPECT_EQ(OpenController(kWindow, 0), 1);
    EXPECT_EQ(gInitAllAxesCalls, 0);
    EXPECT_EQ(CallNames().back(), "KtxErrorNotify");
    EXPECT_TRUE(boxes_.Shown().empty());
}

std::int16_t gSelections[2] = {};
int gSelectionCount = 0;
std::int16_t ScriptedSelection(HWND, std::int16_t, std::int32_t, std::int32_t) {
    return gSelections[gSelectionCount++ % 2];
}

// While a re-selection's open shows its boxes, events keep coming (a stick move jogs): the old,
// closed handle must not be there for them, since the library may hand it to the new open.
TEST_F(ConnectionTest, AFailedReselectionLeavesNoClosedHandleWhileItsBoxesAreOpen) {
    PldApi dialogs = *PlonduLibrary();
    dialogs.SelectController = ScriptedSelection;
    BindDialogLibrary(&dialogs);
    gSelections[0] = 0;   // a controller with too few axes
    gSelections[1] = -1;  // then the operator gives up
    gSelectionCount = 0;
    gState.hController = 1;
    fake().SetAxisCount(1);
    boxes_.Queue(IDOK);
    ReselectController(kWindow);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].caption, "Error - Not Enough Axes");
    EXPECT_EQ(boxes_.Shown()[0].controllerHandle, 0);
    EXPECT_EQ(gState.hController, 0);
    EXPECT_EQ(gSelectionCount, 2);
}

}  // namespace
