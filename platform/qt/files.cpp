// Qt backend: the program file's path, which tests may move. The profile operations are shared
// with the Windows backend (platform/profile_files.cpp, on platform/qt/file_access_posix.cpp).
// Implements: GetModuleFileNameA.
#include <string>

#include "platform/file_access.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/qt/qt_backend.h"

namespace {

DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    return static_cast<DWORD>(profile_text::CopyCut(text, buffer, size));
}

}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string& moved = dozqt::Backend().modulePath;
    const std::string path = !moved.empty() ? moved : file_access::ProgramFile();
    const DWORD copied = CopyCut(path, buffer, size);
    return path.size() < size ? copied : 0;
}

#ifdef DOZ_TEST_HOOKS
namespace dozqt {

void SetModulePath(const std::string& path) {
    Backend().modulePath = path;
}

}  // namespace dozqt
#endif
