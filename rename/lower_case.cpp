#include "rename/lower_case.h"

namespace rescase {
namespace {

// decodeUtf8's body, inline so that isValidUtf8, which checks every non-ASCII
// name the walk renames, decodes without a call and without the code point
// that it does not ask for.
inline std::optional<Utf8Character> decodeFront(std::string_view text, Surrogates surrogates) {
  if (text.empty()) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = p[0];
  if (lead < 0x80) return Utf8Character{lead, 1};
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;                                       // overlong
    if (lead == 0xED && surrogates == Surrogates::Rejected) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return std::nullopt;
  }
  if (text.size() < length || p[1] < low || p[1] > high) return std::nullopt;
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (p[i] & 0x3F);
  }
  return Utf8Character{codePoint, length};
}

// Whether no byte of `text` has its top bit: ASCII, by far the most of any
// name, told in a word or two as hasCapitals reads them, without the loop
// that decodes.
bool isAscii(std::string_view text) {
  if (text.size() < 8) {
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  std::uint64_t bytes = word::load(text.data() + text.size() - 8);
  for (std::size_t at = 0; at + 8 < text.size(); at += 8) bytes |= word::load(text.data() + at);
  return (bytes & word::kTopBits) == 0;
}

}  // namespace

std::optional<Utf8Character> decodeUtf8(std::string_view text, Surrogates surrogates) {
  return decodeFront(text, surrogates);
}

bool isValidUtf8(std::string_view text) {
  if (isAscii(text)) return true;
  while (!text.empty()) {
    // A name that is not all ASCII mostly is: its ASCII runs are passed
    // over eight bytes at a time where no byte of them has its top bit.
    if (text.size() >= 8 && (word::load(text.data()) & word::kTopBits) == 0) {
      text.remove_prefix(8);
      continue;
    }
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    const std::optional<Utf8Character> character = decodeFront(text, Surrogates::Rejected);
    if (!character) return false;
    text.remove_prefix(character->length);
  }
  return true;
}

}  // namespace rescase
