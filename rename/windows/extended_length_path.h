#pragma once
// The form in which a folder text reaches Windows' wide API: a full path in
// extended-length form ("\\?\D:\...", "\\?\UNC\server\share\..."). The
// limit is then the file system's, some 32767 code units, not the classic
// 260 of MAX_PATH; and Windows takes the names after the prefix as they are.
// Portable code, so that it is tested on every platform; the Windows layer
// supplies the current folders.

#include <functional>
#include <optional>
#include <string_view>

#include "rename/windows/utf16.h"

namespace rescase::windows {

// What a relative folder text starts from.
struct CurrentFolders {
  // The process's current folder, a full path: "C:\work", "\\server\share\work".
  WideText process;
  // The current folder that Windows keeps for a drive other than the
  // process's, for a text such as "D:res" (cmd keeps one per drive);
  // nullopt where there is none, and then the drive's root is.
  std::function<std::optional<WideText>(WideChar drive)> ofDrive;
};

// The path that the layer hands to Windows for a folder text, made full as
// Windows makes it (GetFullPathNameW): a relative text ("res", "..\res",
// "\res", "D:res") resolved against `current`, "/" read as "\", a run of
// separators as one, "." and ".." resolved, one dot at the end of a name
// before a separator dropped, and dots and spaces at the end of the last
// name dropped where no separator follows it. Unlike Windows, a last name
// such as "NUL" is not taken for a device: the walk's folder texts end in a
// separator, where Windows too takes it for a name.
//
// A text in extended-length form already is taken as it is; a device path
// ("\\.\...") is made full but has no extended form. nullopt for an empty
// text and for one that is not UTF-8.
std::optional<WideText> extendedLengthPath(std::string_view folderText, const CurrentFolders& current);

}  // namespace rescase::windows
