// The test seam of the Qt backend's profile writes, in test builds only (DOZ_TEST_HOOKS). A write
// puts the new text into a temporary file beside the old one (unnamed where the file system allows
// it), flushes it to the disk and renames it over the old file; a step that fails leaves the old
// file whole, removes the temporary file and makes the write answer FALSE. Tests use the seam to
// make a step fail without a full disk or a broken rename.
#pragma once

#include <functional>

namespace dozqt {

enum class ProfileWriteStep {
    Write,   // the new text into the temporary file (fails as on a full disk)
    Commit,  // the temporary file, written whole, flushed and renamed over the old file
};

#ifdef DOZ_TEST_HOOKS
// Asked before each step of every profile write; answering true makes that step fail. Empty
// (nothing fails) until set; set an empty function to end it.
void SetProfileWriteFailure(std::function<bool(ProfileWriteStep)> fails);
#endif

}  // namespace dozqt
