// The Windows backend's GetDlgItemInt on real edit controls, under the cases every backend's
// integer fields pass: the desktop's own call would read " 12x" as 12 and "0x10" as 0 with
// success, where the platform's rule reads nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/platform/int_field_cases.h"

namespace {

constexpr int kFieldId = 100;

class Win32IntFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent_ = CreateWindowExA(0, "STATIC", "fields", WS_OVERLAPPED, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr) << "no window: Wine needs a display (scripts/test-windows "
                                       "gives it one)";
        field_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 150, 20, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFieldId)),
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(field_, nullptr);
        SendMessageA(field_, EM_LIMITTEXT, 0, 0);  // no limit below the longest case
    }
    void TearDown() override {
        if (parent_ != nullptr) DestroyWindow(parent_);
    }
    HWND parent_ = nullptr, field_ = nullptr;
};

TEST_F(Win32IntFieldTest, ReadsAsTheFieldsOfEveryBackendDo) {
    int tried = 0;
    for (const IntFieldCase& c : IntFieldCases()) {
        // A control's text ends at its first NUL.
        if (c.text.find('\0') != std::string::npos) continue;
        ASSERT_TRUE(SetWindowTextA(field_, c.text.c_str()));
        BOOL translated = -1;
        const UINT value = GetDlgItemInt(parent_, kFieldId, &translated, c.isSigned);
        EXPECT_EQ(translated, c.value ? TRUE : FALSE) << ::testing::PrintToString(c);
        EXPECT_EQ(value, c.value.value_or(0u)) << ::testing::PrintToString(c);
        ++tried;
    }
    EXPECT_GT(tried, 20);
    // A field that is not there reads nothing, and the flag may be left out.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(parent_, kFieldId + 1, &translated, TRUE), 0u);
    EXPECT_EQ(translated, FALSE);
    ASSERT_TRUE(SetWindowTextA(field_, "17"));
    EXPECT_EQ(GetDlgItemInt(parent_, kFieldId, nullptr, FALSE), 17u);
}

}  // namespace
