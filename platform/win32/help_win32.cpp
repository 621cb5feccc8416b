// Windows backend: the help engine.
// Implements: WinHelpA (dozwin). A help file "NAME.hlp" is the page NAME.html in the help folder
// beside the program file, opened by the desktop's browser; a keyword is the page's anchor.
#include <string>

#include "platform/help.h"
#include "platform/profile.h"
#include "platform/shell.h"

namespace {

constexpr std::intptr_t kShellSuccess = 32;  // ShellExecuteA answers above this on success

// The page's path, or "" when there is no such page.
std::string HelpPage(const char* helpFile) {
    if (helpFile == nullptr || helpFile[0] == '\0') return {};
    std::string name = helpFile;
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".hlp") == 0) {
        name.replace(name.size() - 4, 4, ".html");
    }
    if (name.find_first_of("/\\") == std::string::npos) {
        char program[MAX_PATH];
        if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0) return {};
        std::string folder = program;
        folder.erase(folder.find_last_of("\\/") + 1);
        name = folder + kHelpFolder + "\\" + name;
    }
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    return name;
}

// The page as an address the browser opens at `anchor`.
std::string PageAddress(std::string path, const char* anchor) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    std::string address = "file:///" + path;
    if (anchor != nullptr && anchor[0] != '\0') address += std::string("#") + anchor;
    return address;
}

}  // namespace

// The name is mapped to dozwin::WinHelpA by platform/help.h.
BOOL WinHelpA(HWND owner, const char* helpFile, UINT command, std::uintptr_t data) {
    if (command == HELP_QUIT) return TRUE;  // the browser's window is the user's to close
    if (command != HELP_CONTENTS && command != HELP_KEY) return FALSE;
    const std::string page = HelpPage(helpFile);
    if (page.empty()) return FALSE;
    const char* anchor = command == HELP_KEY ? reinterpret_cast<const char*>(data) : nullptr;
    const HINSTANCE opened = ShellExecuteA(owner, "open", PageAddress(page, anchor).c_str(),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(opened) > kShellSuccess ? TRUE : FALSE;
}
