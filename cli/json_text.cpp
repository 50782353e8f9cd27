#include "json_text.h"

#include "lower_case.h"

namespace rescase::cli {
namespace {

// The length of the UTF-8 character that starts at `text[0]`, or 0 when no
// valid character starts there.
std::size_t characterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || length > text.size() || !isValidUtf8(text.substr(0, length))) return 0;
  return length;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void writeString(std::ostream& out, std::string_view text) {
  out << '"';
  while (!text.empty()) {
    const std::size_t length = characterLength(text);
    const char c = text.front();
    if (length == 0) {
      out << "\\ufffd";
    } else if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\t') {
      out << "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out << "\\u00" << kHexDigits[c >> 4] << kHexDigits[c & 0xF];
    } else {
      out << text.substr(0, length);
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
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
