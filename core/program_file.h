// The running program file and the folder it lies in.
#pragma once

#include <string>

// The program file's full path (GetModuleFileNameA); empty when it cannot be had whole (a path
// cut to the buffer would name a wrong folder).
std::string ProgramFilePath();

// The folder part of a path, with its last '/' or '\' (both end a folder); empty when it has
// none.
std::string FolderOf(const std::string& path);
