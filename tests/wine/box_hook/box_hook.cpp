// The whole-program test's message-box hook: a WH_CBT hook procedure that the test sets on the
// program's thread, so that the system loads this library into the program and calls it there.
// Each dialog other than the main window is caught as it is activated, before the operator could
// see it: its caption, texts and buttons go into the test's record (box_record.h) and it is
// answered at once, by a posted button press that its own modal loop takes up.
#include <windows.h>

#include <string>

#include "core/resource_ids.h"
#include "tests/wine/box_hook/box_record.h"

namespace {

using box_hook::Box;
using box_hook::Record;

// The record the test made for this process; nothing in a process the test does not watch.
Record* TheRecord() {
    static Record* record = nullptr;
    if (record == nullptr) {
        const box_hook::SectionName name(GetCurrentProcessId());
        HANDLE section = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.text);
        if (section == nullptr) return nullptr;
        record = static_cast<Record*>(
            MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Record)));
        CloseHandle(section);  // the view keeps the section
    }
    return record;
}

bool IsDialog(HWND window) {
    char kind[16] = "";
    GetClassNameA(window, kind, sizeof kind);
    return lstrcmpA(kind, "#32770") == 0;
}

bool IsButton(HWND window) {
    char kind[16] = "";
    GetClassNameA(window, kind, sizeof kind);
    return lstrcmpiA(kind, "Button") == 0;
}

std::string Text(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void Describe(HWND window, Box& box) {
    box.window = window;
    lstrcpynA(box.caption, Text(window).c_str(), sizeof box.caption);
    std::string texts;
    int buttons = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsButton(child)) {
            if (buttons < Box::kMaxButtons - 1) box.buttons[buttons++] = GetDlgCtrlID(child);
            continue;
        }
        const std::string text = Text(child);
        if (text.empty()) continue;
        if (!texts.empty()) texts += " | ";
        texts += text;
    }
    box.buttons[buttons] = 0;
    lstrcpynA(box.text, texts.c_str(), sizeof box.text);
}

// The test's choice where the box has that button; otherwise the box's own way out.
int Answer(HWND window, int requested) {
    if (requested != 0 && GetDlgItem(window, requested) != nullptr) return requested;
    return GetDlgItem(window, IDCANCEL) != nullptr ? IDCANCEL : IDOK;
}

bool AlreadyRecorded(const Record& record, HWND window) {
    const int recorded = record.boxCount.load();
    for (int i = 0; i < recorded && i < Record::kMaxBoxes; ++i) {
        if (record.boxes[i].window == window) return true;
    }
    return false;
}

void Activated(HWND window) {
    Record* record = TheRecord();
    if (record == nullptr || !IsDialog(window)) return;
    if (GetDlgItem(window, IDC_X_READOUT) != nullptr) {
        record->mainWindow.store(window);
        return;
    }
    // Activated again before its answer arrived: answered already.
    if (AlreadyRecorded(*record, window)) return;
    const int answer = Answer(window, record->requestedAnswer);
    const int index = record->boxCount.load();
    if (index < Record::kMaxBoxes) {
        Describe(window, record->boxes[index]);
        record->boxes[index].answer = answer;
    }
    record->boxCount.store(index + 1);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    BoxHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) Activated(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
