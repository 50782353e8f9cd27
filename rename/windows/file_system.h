#pragma once
// What the Windows file-system layer offers beside nativeFileSystem().

#include <string>

#include "rename/windows/extended_length_path.h"

namespace rescase::windows {

// The folders that Windows resolves a relative path against, this moment:
// the process's current folder and the other drives' that cmd keeps.
CurrentFolders currentFolders();

// The system's own words for a Windows error code, in the user's language,
// in UTF-8.
std::string systemMessage(unsigned long error);

}  // namespace rescase::windows
