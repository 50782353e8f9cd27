/*
 * Converts names between UTF-16 and UTF-8 one code point at a time, so that a lone surrogate
 * survives the round trip. One direction joins pairs and has appendUtf8 encode the result; the
 * other decodes and splits again, giving up at the first bytes it cannot take.
 */
#include "rename/windows/utf16.h"

#include "rename/lower_case.h"

namespace rescase::windows {
namespace {

constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += char(c);
    return;
  }
  // U+20AC takes three bytes: lead 0xE0 | 2, then 0x82 and 0xAC from shifts 6 and 0.
  const int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  text += char(kLead[length] | (c >> (6 * (length - 1))));
  for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) text += char(0x80 | ((c >> shift) & 0x3F));
}

}  // namespace

std::string utf8FromWide(WideView wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    // A high half at the very end stays lone; in a pair, `++i` also consumes the low half.
    if (isHighSurrogate(c) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    appendUtf8(text, c);
  }
  return text;
}

std::optional<WideText> wideFromUtf8(std::string_view text) {
  WideText wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    // Surrogates accepted: lone ones come from utf8FromWide.
    const std::optional<Utf8Character> character = decodeUtf8(text, Surrogates::Accepted);
    if (!character) return std::nullopt;
    text.remove_prefix(character->length);
    const char32_t c = character->codePoint;
    // A pair spelt as two lone halves is not what utf8FromWide writes.
    if (isLowSurrogate(c) && !wide.empty() && isHighSurrogate(wide.back())) return std::nullopt;
    // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      wide += WideChar(0xD800 + ((c - 0x10000) >> 10));
      wide += WideChar(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += WideChar(c);
    }
  }
  return wide;
}

}  // namespace rescase::windows
