/*
 * Gives the running program's path and cuts any path down to its folder, keeping the last
 * separator.
 */
#include "core/program_file.h"

#include "core/program_state.h"
#include "platform/profile.h"

std::string ProgramFilePath() {
    char program[kIniPathSize] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, kIniPathSize);
    return length == 0 ? std::string() : std::string(program, length);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // For "C:\doz\doz.exe" this gives "C:\doz\", and for "doz.exe" it gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
