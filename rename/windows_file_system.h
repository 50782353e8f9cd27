#pragma once
// The text conversions at the edge of the Windows file-system layer. The walk
// works in UTF-8; Windows names are UTF-16 and need not be valid Unicode.

#include <optional>
#include <string>
#include <string_view>

namespace rescase::windows {

// A UTF-16 name in UTF-8. A lone surrogate, which Windows allows in a name,
// becomes the three-byte form of its code unit: isValidUtf8 rejects that, so
// the walk reports the name as not valid text rather than renaming a mangled
// one, and wideFromUtf8 gives back the very same name, so the entry can still
// be opened, walked into and renamed.
std::string utf8FromWide(std::wstring_view wide);

// The inverse of utf8FromWide: strict UTF-8, plus the three-byte form of a
// surrogate that is not one half of a pair. nullopt for any other bytes.
std::optional<std::wstring> wideFromUtf8(std::string_view text);

// The system's own words for a Windows error code, in the user's language,
// in UTF-8.
std::string systemMessage(unsigned long error);

// The path that the layer hands to Windows for a folder text: made full (a
// relative text resolved against the current folder, "/" read as "\", "."
// and ".." resolved), in extended-length form: "\\?\D:\..." or
// "\\?\UNC\server\share\...". nullopt for a text that cannot be a path.
std::optional<std::wstring> extendedLengthPath(std::string_view folderText);

}  // namespace rescase::windows
