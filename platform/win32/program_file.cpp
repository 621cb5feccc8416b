// Windows backend: the program file's path.
// Implements: GetModuleFileNameA (with the platform's rule: 0 when the path does not fit, where
// the desktop's call answers with the cut length).
#include "platform/file_access.h"
#include "platform/profile.h"
#include "platform/profile_text.h"

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string path = file_access::ProgramFile();
    const auto copied = static_cast<DWORD>(profile_text::CopyCut(path, buffer, size));
    return path.size() < size ? copied : 0;
}
