#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The walk looks at every name it lists and lowers most: UTF-8 names are
// read eight bytes at a time, as one 64-bit word.
namespace word {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

inline std::uint64_t load(const char* bytes) {
  std::uint64_t bytesWord;
  std::memcpy(&bytesWord, bytes, sizeof bytesWord);
  return bytesWord;
}

// The top bit of each byte of `bytes` that is 'A'-'Z'. A byte with its top
// bit is none; for the others (0x00-0x7F), adding 0x3F sets the top bit from
// 'A' (0x41) on and adding 0x25 from just past 'Z' (0x5B) on, neither sum
// reaching the next byte, so the two sums differ there just for a capital.
inline std::uint64_t capitals(std::uint64_t bytes) {
  const std::uint64_t low = bytes & ~kTopBits;
  return ((low + 0x3F * kOnes) ^ (low + 0x25 * kOnes)) & ~bytes & kTopBits;
}

// The word with each capital made small: a capital's top bit moved down
// twice is 0x20, the bit that makes it small.
inline std::uint64_t lowered(std::uint64_t bytes) { return bytes | (capitals(bytes) >> 2); }

}  // namespace word

// A name of eight bytes or more is read in words, the last one ending with
// the name's last byte and so overlapping the one before it: a byte read
// twice does no harm, as lowering a small letter leaves it so.
template <class Char>
bool hasCapitals(std::basic_string_view<Char> name) {
  if constexpr (sizeof(Char) == 1) {
    if (name.size() >= 8) {
      for (std::size_t at = 0; at + 8 < name.size(); at += 8)
        if (word::capitals(word::load(name.data() + at)) != 0) return true;
      return word::capitals(word::load(name.data() + name.size() - 8)) != 0;
    }
  }
  for (Char c : name)
    if (isCapital(c)) return true;
  return false;
}

// The lower-case form of `name` written to `lowered`, which has room for
// name.size() characters and is not where `name` lies: each word is read
// from the name and written lowered, in one pass and with no copy first.
template <class Char>
void writeLowerCaseForm(std::basic_string_view<Char> name, Char* lowered) {
  if constexpr (sizeof(Char) == 1) {
    if (name.size() >= 8) {
      const auto lowerWordAt = [&](std::size_t at) {
        const std::uint64_t small = word::lowered(word::load(name.data() + at));
        std::memcpy(lowered + at, &small, sizeof small);
      };
      for (std::size_t at = 0; at + 8 < name.size(); at += 8) lowerWordAt(at);
      lowerWordAt(name.size() - 8);
      return;
    }
  }
  for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = lowerCase(name[i]);
}

// Whether `lowered` is the lower-case form of `name`, without making it:
// word for word as writeLowerCaseForm writes it.
template <class Char>
bool isLowerCaseFormOf(std::basic_string_view<Char> lowered, std::basic_string_view<Char> name) {
  if (lowered.size() != name.size()) return false;
  if constexpr (sizeof(Char) == 1) {
    if (name.size() >= 8) {
      const auto sameWordAt = [&](std::size_t at) {
        return word::lowered(word::load(name.data() + at)) == word::load(lowered.data() + at);
      };
      for (std::size_t at = 0; at + 8 < name.size(); at += 8)
        if (!sameWordAt(at)) return false;
      return sameWordAt(name.size() - 8);
    }
  }
  for (std::size_t i = 0; i < name.size(); ++i)
    if (lowered[i] != lowerCase(name[i])) return false;
  return true;
}

// Into `lowered`, so that a caller that lowers name after name reuses its
// room; `name` does not lie in it.
template <class Char>
void assignLowerCaseForm(std::basic_string_view<Char> name, std::basic_string<Char>& lowered) {
  lowered.resize(name.size());
  writeLowerCaseForm(name, lowered.data());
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
inline void assignLowerCaseForm(std::string_view name, std::string& lowered) {
  assignLowerCaseForm<char>(name, lowered);
}
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) { return equalsIgnoringCase<char>(a, b); }
inline bool isLowerCaseFormOf(std::string_view lowered, std::string_view name) {
  return isLowerCaseFormOf<char>(lowered, name);
}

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
