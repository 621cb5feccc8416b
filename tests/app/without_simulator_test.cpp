// The program built with no implementation of the motion library but the one a host binds: this
// program's link line has no simulator, so it links only while nothing outside the app's
// binding names it. The whole start-up then runs on the recording fake.
#include <algorithm>

#include "app/main_dialog.h"
#include "platform/window.h"
#include "tests/support/program_fixture.h"

namespace {

TEST_F(ProgramFixture, TheMainWindowStartsOnAMotionLibraryThatIsNotTheSimulator) {
    bool ran = false;
    driver().ExpectDialog("MainDialog", [&](HWND window) {
        EXPECT_GT(gState.hController, 0);
        const auto names = CallNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "KtxOpen"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "KtxErrorNotify"), names.end());
        ran = true;
        EndDialog(window, 0);
    });
    RunMainWindow(nullptr);
    EXPECT_TRUE(ran);
}

}  // namespace
