#include "cli/json_text.h"

#include "rename/lower_case.h"

namespace rescase::cli {
namespace {

// The length of the UTF-8 character that starts at `text[0]`, or 0 when no
// valid character starts there.
std::size_t characterLength(std::string_view text) {
  const std::optional<Utf8Character> character = decodeUtf8(text);
  return character ? character->length : 0;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void writeString(std::ostream& out, std::string_view text) {
  out << '"';
  // Runs of characters that need no escape are written in one piece.
  std::size_t plain = 0;
  auto flushPlain = [&](std::size_t end) {
    out.write(text.data() + plain, std::streamsize(end - plain));
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(text.substr(at));
    const auto c = static_cast<unsigned char>(text[at]);
    if (length > 0 && c >= 0x20 && c != '"' && c != '\\') {
      at += length;
      continue;
    }
    flushPlain(at);
    if (length == 0)
      out << "\\ufffd";
    else if (c == '"' || c == '\\')
      out << '\\' << char(c);
    else if (c == '\n')
      out << "\\n";
    else if (c == '\t')
      out << "\\t";
    else
      out << "\\u00" << kHexDigits[c >> 4] << kHexDigits[c & 0xF];
    at += length == 0 ? 1 : length;
    plain = at;
  }
  flushPlain(text.size());
  out << '"';
}

}  // namespace

void writeTextField(std::ostream& out, std::string_view key, std::string_view value) {
  out << '"' << key << "\": ";
  writeString(out, value);
  if (isValidUtf8(value)) return;
  out << ", \"" << key << "_hex\": \"";
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    out << kHexDigits[byte >> 4] << kHexDigits[byte & 0xF];
  }
  out << '"';
}

}  // namespace rescase::cli
