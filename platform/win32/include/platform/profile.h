// Profile (INI) files and the program file's path, with the platform's rules
// (platform/profile.h): the desktop's profile calls rewrite a file in place, drop blank lines,
// accept a line end in a value and read numbers their own way, and its GetModuleFileNameA answers
// a cut path's length; the backend's own operations keep the rules.
#pragma once

#include "types.h"

namespace dozwin {
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* path);
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path);
BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists);
}  // namespace dozwin

#ifndef DOZ_KEEP_DESKTOP_NAMES
#define GetModuleFileNameA dozwin::GetModuleFileNameA
#define GetPrivateProfileIntA dozwin::GetPrivateProfileIntA
#define GetPrivateProfileStringA dozwin::GetPrivateProfileStringA
#define WritePrivateProfileStringA dozwin::WritePrivateProfileStringA
#define CopyFileA dozwin::CopyFileA
#endif

BOOL dozLockProfile(const char* path);
void dozUnlockProfile(const char* path);
BOOL dozProfileTooLarge(const char* path);
BOOL dozProfileFolderWritable(const char* path);
DWORD dozUserProfilePath(const char* name, char* buffer, DWORD size);
