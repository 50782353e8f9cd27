#pragma once
// The text conversions at the edge of everything that speaks Windows' wide
// API. The walk works in UTF-8; Windows names are UTF-16 and need not be
// valid Unicode. Portable code, so that it is tested on every platform.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rescase::windows {

// A UTF-16 code unit: Windows' wchar_t, which its wide API takes, or
// char16_t where wchar_t is wider (Linux).
using WideChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;
using WideText = std::basic_string<WideChar>;
using WideView = std::basic_string_view<WideChar>;

// A UTF-16 name in UTF-8. A lone surrogate, which Windows allows in a name,
// becomes the three-byte form of its code unit: isValidUtf8 rejects that, so
// the walk reports the name as not valid text rather than renaming a mangled
// one, and wideFromUtf8 gives back the very same name, so the entry can still
// be opened, walked into and renamed.
std::string utf8FromWide(WideView wide);

// The inverse of utf8FromWide: strict UTF-8, plus the three-byte form of a
// surrogate that is not one half of a pair. nullopt for any other bytes.
std::optional<WideText> wideFromUtf8(std::string_view text);

}  // namespace rescase::windows
