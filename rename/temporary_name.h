#pragma once
// Where a two-step rename parks an entry between its steps, and how a later
// walk tells such a name from an ordinary one. A process killed between the
// steps leaves the entry there, and the name is all that is left to say what
// the entry was called.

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

// Where the entry `oldName` waits between the steps, named relative to its
// folder. Where ".rescase-<tag>-<old name>" fits the limit, under that name
// in the same folder (`folder` empty); else in a folder of its own,
// ".rescase-<tag>", under its old name, kept whole whatever its length. The
// tag is 16 lower-case hexadecimal digits of `tag`, so that a second rename
// of the same name (another process, a later run) never meets the first
// one's name; only the old name has capitals.
struct Parking {
  std::string folder;  // the folder of its own, to be made first; empty for none
  std::string name;    // the entry's name there: the temporary name, or its old name
  // The name relative to the entry's folder, with the platform's separator.
  std::string path() const;
};

// `oldName` is valid UTF-8 with a capital in it: the name a walk renames, or
// the one an undo gives back.
Parking parkingFor(std::string_view oldName, std::uint64_t tag);

// What a name in a folder says of the entry under it.
struct ParkedName {
  enum class Form {
    Named,   // ".rescase-<tag>-<old name>": the entry itself, the name parkingFor had in `oldName`
    Folder,  // ".rescase-<tag>": a folder of its own, the entry inside under its old name
  };
  Form form;
  std::string_view oldName;  // for Named
};

// parseTemporaryName for a name that begins with a dot.
std::optional<ParkedName> parseDottedName(std::string_view name);

// What `name` says when parkingFor could have made it; nullopt for any other
// name, including one that only looks alike: the tag not 16 lower-case
// hexadecimal digits, an old name that is empty, not valid UTF-8 or without
// a capital (the walk renames no such name). Every temporary name begins
// with a dot, so one look, without a call, settles nearly every name.
inline std::optional<ParkedName> parseTemporaryName(std::string_view name) {
  if (!name.starts_with('.')) return std::nullopt;
  return parseDottedName(name);
}

}  // namespace rescase
