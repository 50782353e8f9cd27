#pragma once
// What the Windows file-system layer offers beside nativeFileSystem().

#include "rename/windows/extended_length_path.h"

namespace rescase::windows {

// The folders that Windows resolves a relative path against, this moment:
// the process's current folder and the other drives' that cmd keeps.
CurrentFolders currentFolders();

}  // namespace rescase::windows
