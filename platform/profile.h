// Profile (INI) files and the program file's own path.
#pragma once

#include "platform/types.h"

// Full path of the running program file; returns its length, or 0 when it does not fit in
// `size` characters with its terminator (the buffer then holds a cut, terminated path).
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);

// The files are INI text with the rules of docs/ini-text.md: lines end at LF, CR LF or a lone CR;
// section and key names match without regard to case; blanks around names and values do not
// count; ';' and '#' start comments; a value in double quotes loses them; the first of two equal
// keys counts.

// The key's value read as a decimal integer: blanks, an optional sign, then digits; whatever
// follows is ignored. Values beyond the 32-bit range are held at its ends; a value with no digits
// reads as 0. A missing file, section or key gives `defaultValue`.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* path);

// Copies the key's value (or `defaultValue` when the file, section or key is missing) into
// `buffer`, cut to size - 1 characters; returns the number of characters copied. A NUL in the
// file ends the value.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path);

// Sets one key and leaves every other line as it was: an existing key keeps its place, a new key
// goes at the end of its section, a new section at the end of the file, a missing file is
// created; every line keeps its line end. The file is replaced whole or not at all. FALSE when it
// cannot be written, or when the names or the value could not be read back as given (a line end
// in any of them, for one).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path);

// One process at a time per profile file, so that two never write over each other's keys.
// Takes this process's lock on the file, held until dozUnlockProfile or the process's end,
// however it ends. TRUE when this process holds it (also when it held it already, or when no
// lock can be kept beside the file: a folder it cannot write, so it cannot write the file
// either); FALSE when another process holds it.
BOOL dozLockProfile(const char* path);
void dozUnlockProfile(const char* path);

// TRUE when the file is larger than a profile file may be (1 MiB): every key reads as its default
// and every write fails, leaving the file as it is. A write that would make a file larger fails
// too.
BOOL dozProfileTooLarge(const char* path);

// A program whose own folder cannot be written keeps a copy of its profile file per user.

// TRUE when a file at `path` could be made or replaced: its folder lets this process make files.
// Says nothing of the file itself, which may still be read-only.
BOOL dozProfileFolderWritable(const char* path);

// The path of the user's own copy of the program's profile file `name`, in the user's
// configuration folder for the program, which is made when missing. Returns the path's length,
// or 0 when the user has no such folder, it cannot be made, or the path does not fit in `size`
// characters with its terminator.
DWORD dozUserProfilePath(const char* name, char* buffer, DWORD size);

// Copies the file `existing` to `newFile`, whole or not at all. With `failIfExists` an existing
// `newFile` is left as it is and FALSE answered; FALSE too when `existing` cannot be read.
BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists);
