// Traces name the program's own messages as the program named them, and no others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ketrix/testing/recording_fake.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/message_names.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

class MessageNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        headless::SetTrace([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        BindMotionLibrary(nullptr);  // names the notification as the program does
        headless::Reset();
    }
    std::string Post(UINT message, WPARAM wParam, LPARAM lParam) {
        lines.clear();
        PostMessageA(nullptr, message, wParam, lParam);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> lines;
};

TEST_F(MessageNamesTest, TheBackendNamesOnlyWhatTheProgramNamed) {
    BindMotionLibrary(KtxRecordingFake::Instance().Table());
    EXPECT_EQ(Post(KTX_ERROR_MESSAGE, static_cast<WPARAM>(-5), reinterpret_cast<LPARAM>("KtxGo")),
              "PostMessageA(NULL, KTX_ERROR_MESSAGE, -5, \"KtxGo\") = 0");

    // The backend takes the name and the form of the parameters from the registry alone.
    static constexpr MessageName kRenamed[] = {
        {KTX_ERROR_MESSAGE, "LIBRARY_NOTE", MessageParameters::Numbers}};
    NameMessages(kRenamed);
    EXPECT_EQ(Post(KTX_ERROR_MESSAGE, 5, 0), "PostMessageA(NULL, LIBRARY_NOTE, 0x5, 0x0) = 0");

    EXPECT_EQ(Post(WM_USER + 0x77, 1, 2), "PostMessageA(NULL, 0x477, 0x1, 0x2) = 0");
}

}  // namespace
