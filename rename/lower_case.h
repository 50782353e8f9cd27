#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rescase {

// The lower-case form of a name: the 26 letters A-Z become a-z, every other
// character keeps its form. In UTF-8 and UTF-16 the code units 'A'-'Z' never
// occur inside a multi-byte character, so changing code units is changing
// characters, as long as the text really is in that encoding.
template <class Char>
constexpr bool isCapital(Char c) {
  return c >= Char('A') && c <= Char('Z');
}

template <class Char>
constexpr Char lowerCase(Char c) {
  return isCapital(c) ? Char(c - Char('A') + Char('a')) : c;
}

template <class Char>
bool hasCapitals(std::basic_string_view<Char> name) {
  for (Char c : name)
    if (isCapital(c)) return true;
  return false;
}

// Into `lowered`, so that a caller that lowers name after name reuses its room.
template <class Char>
void assignLowerCaseForm(std::basic_string_view<Char> name, std::basic_string<Char>& lowered) {
  lowered.assign(name);
  for (Char& c : lowered) c = lowerCase(c);
}

template <class Char>
std::basic_string<Char> lowerCaseForm(std::basic_string_view<Char> name) {
  std::basic_string<Char> lowered;
  assignLowerCaseForm(name, lowered);
  return lowered;
}

// Whether the two texts have the same lower-case form, without making it.
template <class Char>
bool equalsIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerCase(a[i]) != lowerCase(b[i])) return false;
  return true;
}

inline bool hasCapitals(std::string_view name) { return hasCapitals<char>(name); }
inline std::string lowerCaseForm(std::string_view name) { return lowerCaseForm<char>(name); }
inline void assignLowerCaseForm(std::string_view name, std::string& lowered) { assignLowerCaseForm<char>(name, lowered); }
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) { return equalsIgnoringCase<char>(a, b); }

// One character decoded from the front of a UTF-8 text.
struct Utf8Character {
  char32_t codePoint;
  std::size_t length;  // in bytes
};

// Whether the three-byte forms of U+D800-U+DFFF count as characters. Strict
// UTF-8 has none; the Windows layer writes a lone surrogate of a UTF-16 name
// so, to keep the name intact.
enum class Surrogates { Rejected, Accepted };

// The character at the front of `text` in UTF-8 (RFC 3629: no overlong
// forms, nothing past U+10FFFF); nullopt when the bytes there are not one.
std::optional<Utf8Character> decodeUtf8(std::string_view text, Surrogates surrogates = Surrogates::Rejected);

// Strict UTF-8 throughout. A name that fails this, such as an old GBK name
// whose second bytes can be 0x41-0x5A, cannot be lowered safely: its letters
// cannot be told from the bytes of its characters.
bool isValidUtf8(std::string_view text);

}  // namespace rescase
