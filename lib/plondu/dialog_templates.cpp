// The dialog library's templates.
#include "lib/plondu/dialog_templates.h"

#include <array>

#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace plondu {

// About box.
namespace about {
// Wide enough for a settings path under a home folder.
constexpr std::array<DialogItemTemplate, 6> kItems{{
    {PLD_ABOUT_NAME, "STATIC", kTextStyle, 10, 10, 250, 8, nullptr},
    {PLD_ABOUT_VERSION, "STATIC", kTextStyle, 10, 22, 250, 8, nullptr},
    {-1, "STATIC", kTextStyle, 10, 38, 250, 8, "Jog station for multi-axis motion controllers."},
    {PLD_ABOUT_CONTROLLER, "STATIC", kTextStyle, 10, 50, 250, 8,
     "Controllers are simulated unless the controllers file adds real machines."},
    {PLD_ABOUT_NOTE, "STATIC", kTextStyle, 10, 62, 250, 16, nullptr},
    {IDOK, "BUTTON", kDefaultButtonStyle, 110, 84, 50, 14, "OK"},
}};
}  // namespace about

// Axis setup.
namespace axis_setup {
// Each parameter row is 16 dialog units high, and the rows start 8 units from the top.
constexpr short kRowHeight = 16;
// With the eight parameters that dialog_ids' static_assert fixes, 8 + 16 × 8 + 16 puts the buttons
// at 152 and the note at 138, and makes the dialog 174 units high.
constexpr short kButtonsTop = 8 + kRowHeight * KTX_AXIS_PARAMETER_COUNT + 16;
// Three items per row (label, field, unit) and three more for the note and the two buttons: 27 in
// all.
constexpr std::size_t kItemCount = 3 * KTX_AXIS_PARAMETER_COUNT + 3;

// Built at compile time; n runs over every slot in order, so the count above must match what is
// filled here.
constexpr std::array<DialogItemTemplate, kItemCount> MakeItems() {
    std::array<DialogItemTemplate, kItemCount> items{};
    std::size_t n = 0;
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        const auto top = static_cast<short>(8 + kRowHeight * i);
        // Labels and units sit 2 units lower than the 12-unit-high field so their 8-unit text
        // lines up with it.
        items[n++] = {-1, "STATIC", kTextStyle,          8, static_cast<short>(top + 2),
                      84, 8,        kAxisFields[i].label};
        // Field identifiers follow the parameter index, as dialog_ids requires for
        // PLD_SETUP_FIRST_FIELD + i.
        items[n++] = {PLD_SETUP_FIRST_FIELD + i, "EDIT", kFieldStyle, 96, top, 70, 12, nullptr};
        items[n++] = {-1, "STATIC", kTextStyle,         170, static_cast<short>(top + 2),
                      40, 8,        kAxisFields[i].unit};
    }
    items[n++] = {-1,
                  "STATIC",
                  kTextStyle,
                  8,
                  static_cast<short>(kButtonsTop - 14),
                  200,
                  8,
                  "A following-error limit of 0 never faults."};
    items[n++] = {IDOK, "BUTTON", kDefaultButtonStyle, 52, kButtonsTop, 50, 14, "OK"};
    items[n++] = {IDCANCEL, "BUTTON", kButtonStyle, 112, kButtonsTop, 50, 14, "Cancel"};
    return items;
}
constexpr auto kItems = MakeItems();
}  // namespace axis_setup

// Controller information.
namespace info {
constexpr const char* kHeadings[] = {"Model:", "Controller number:", "Axes:", "Point memory:"};
constexpr const char* kColumns[] = {"Axis", "State", "Mode", "Position"};
constexpr short kColumnX[] = {8, 34, 100, 140};
constexpr short kColumnWidth[] = {24, 64, 38, 82};
// The column headings sit at 62, below the four heading lines at 8, 20, 32 and 44; the row for
// axis n is at 62 + 11 × n.
constexpr short kTableTop = 62;
constexpr short kRowHeight = 11;
// Leaves room below the heading row for a row per possible axis, then an 8-unit gap before OK.
constexpr short kButtonTop = kTableTop + kRowHeight * (KTX_MAX_AXES + 1) + 8;
// Four heading and value pairs, four column headings, four cells for every possible axis, and the
// OK button.
constexpr std::size_t kItemCount = 2 * 4 + 4 + 4 * KTX_MAX_AXES + 1;

constexpr std::array<DialogItemTemplate, kItemCount> MakeItems() {
    std::array<DialogItemTemplate, kItemCount> items{};
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const auto top = static_cast<short>(8 + 12 * i);
        items[n++] = {-1, "STATIC", kTextStyle, 8, top, 70, 8, kHeadings[i]};
        // Value identifiers run from PLD_INFO_MODEL, so the headings must stay in the order model,
        // number, axes, points, as in dialog_ids.
        items[n++] = {PLD_INFO_MODEL + i, "STATIC", kTextStyle, 80, top, 150, 8, nullptr};
    }
    for (int c = 0; c < 4; ++c) {
        // The position column is right-aligned in its heading and its cells so the figures line
        // up; it ends at 222, inside the 230-unit dialog.
        items[n++] = {-1,          "STATIC",   c == 3 ? kRightTextStyle : kTextStyle,
                      kColumnX[c], kTableTop,  kColumnWidth[c],
                      8,           kColumns[c]};
    }
    // Rows are made for every possible axis; Fill only writes texts, so rows beyond a controller's
    // axis count stay blank.
    for (int axis = 1; axis <= KTX_MAX_AXES; ++axis) {
        const auto top = static_cast<short>(kTableTop + kRowHeight * axis);
        for (int c = 0; c < 4; ++c) {
            items[n++] = {PldInfoCell(axis, c),
                          "STATIC",
                          c == 3 ? kRightTextStyle : kTextStyle,
                          kColumnX[c],
                          top,
                          kColumnWidth[c],
                          8,
                          nullptr};
        }
    }
    items[n++] = {IDOK, "BUTTON", kDefaultButtonStyle, 90, kButtonTop, 50, 14, "OK"};
    return items;
}
constexpr auto kItems = MakeItems();
}  // namespace info

// Controller selection.
namespace selection {
// The drop-down's 100-unit height is the height of the open list; the closed box takes one line.
constexpr std::array<DialogItemTemplate, 4> kItems{{
    {-1, "STATIC", kTextStyle, 8, 8, 214, 8, "Controller:"},
    {PLD_SELECT_LIST, "COMBOBOX", kListStyle, 8, 20, 214, 100, nullptr},
    {IDOK, "BUTTON", kDefaultButtonStyle, 60, 44, 50, 14, "OK"},
    {IDCANCEL, "BUTTON", kButtonStyle, 120, 44, 50, 14, "Cancel"},
}};

// Wider throughout, with the problems text under the buttons from 66 down to 154, inside the
// 160-unit height.
constexpr std::array<DialogItemTemplate, 5> kItemsWithProblems{{
    {-1, "STATIC", kTextStyle, 8, 8, 314, 8, "Controller:"},
    {PLD_SELECT_LIST, "COMBOBOX", kListStyle, 8, 20, 314, 100, nullptr},
    {IDOK, "BUTTON", kDefaultButtonStyle, 110, 44, 50, 14, "OK"},
    {IDCANCEL, "BUTTON", kButtonStyle, 170, 44, 50, 14, "Cancel"},
    {PLD_SELECT_PROBLEMS, "STATIC", kTextStyle, 8, 66, 314, 88, nullptr},
}};
}  // namespace selection

// OK ends at 98 in the 106-unit-high box.
const DialogTemplate kAboutTemplate{
    PLD_ABOUT_TEMPLATE, kDialogStyle, 40, 40, 270, 106, nullptr, "About", kFont, 8, about::kItems};

// The height follows the parameter count through kButtonsTop: 152 + 22 = 174.
const DialogTemplate kAxisSetupTemplate{PLD_AXIS_SETUP_TEMPLATE,
                                        kDialogStyle,
                                        40,
                                        30,
                                        216,
                                        axis_setup::kButtonsTop + 22,
                                        nullptr,
                                        "Axis Setup",
                                        kFont,
                                        8,
                                        axis_setup::kItems};

// The height grows with KTX_MAX_AXES through kButtonTop.
const DialogTemplate kControllerInfoTemplate{PLD_CONTROLLER_INFO_TEMPLATE,
                                             kDialogStyle,
                                             40,
                                             30,
                                             230,
                                             info::kButtonTop + 22,
                                             nullptr,
                                             "Controller Information",
                                             kFont,
                                             8,
                                             info::kItems};

const DialogTemplate kSelectTemplate{
    PLD_SELECT_TEMPLATE, kDialogStyle, 40, 40, 230, 66, nullptr, "Select Controller", kFont, 8,
    selection::kItems};

const DialogTemplate kSelectWithProblemsTemplate{PLD_SELECT_PROBLEMS_TEMPLATE,
                                                 kDialogStyle,
                                                 40,
                                                 40,
                                                 330,
                                                 160,
                                                 nullptr,
                                                 "Select Controller",
                                                 kFont,
                                                 8,
                                                 selection::kItemsWithProblems};

// The pointers live in a function-local static, so the span stays valid after the call returns.
std::span<const DialogTemplate* const> DialogTemplates() {
    static constexpr const DialogTemplate* kAll[] = {&kAboutTemplate, &kAxisSetupTemplate,
                                                     &kControllerInfoTemplate, &kSelectTemplate,
                                                     &kSelectWithProblemsTemplate};
    return kAll;
}

}  // namespace plondu
