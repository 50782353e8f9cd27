#pragma once

#include <ostream>
#include <string_view>

namespace rescase::cli {

// Writes `"key": "value"` for a text that comes from the file system: a name
// or path is bytes and need not be valid UTF-8, and JSON text must be. Valid
// UTF-8 is written as it is, with JSON's escapes for quotes, backslashes and
// control characters. Each byte that is not part of a valid UTF-8 character
// is written as U+FFFD, and then a second field `"key_hex"` follows with the
// exact bytes in lower-case hexadecimal, so nothing is lost.
void writeTextField(std::ostream& out, std::string_view key, std::string_view value);

}  // namespace rescase::cli
