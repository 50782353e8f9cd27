#pragma once
// The name a two-step rename gives an entry between its steps, and how a
// later walk tells such a name from an ordinary one. A process killed between
// the steps leaves the entry there, and the name is all that is left to say
// what the entry was called.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rescase {

// The longest name a temporary name may have, in bytes: Linux's NAME_MAX.
// Windows counts UTF-16 units, 255 of them; UTF-8 never has fewer bytes than
// UTF-16 has units, so a name within this fits there too.
inline constexpr std::size_t kTemporaryNameLimit = 255;

// ".rescase-<tag>-<old name>", the tag 16 lower-case hexadecimal digits of
// `tag`, so that a second rename of the same name (another process, a later
// run) never meets the first one's name; only the old name has capitals.
// Where that passes the limit: ".rescase-<tag>=<digest>-<beginning>", the
// digest 16 hexadecimal digits of the whole old name and the beginning as
// much of the old name as fits, cut before a character, never inside one.
// `oldName` is one the walk renames: valid UTF-8 with a capital in it.
std::string temporaryNameFor(std::string_view oldName, std::uint64_t tag);

// What a temporary name says of the entry under it.
struct ParkedName {
  std::string_view oldName;  // the whole old name, or its beginning when not `whole`
  bool whole;
};

// What `name` says when temporaryNameFor could have made it; nullopt for any
// other name, including one that only looks alike: the tag or the digest not
// 16 lower-case hexadecimal digits, an old name that is empty, not valid
// UTF-8 or without a capital (the walk renames no such name), a shortened
// form shorter than the limit makes it.
std::optional<ParkedName> parseTemporaryName(std::string_view name);

}  // namespace rescase
