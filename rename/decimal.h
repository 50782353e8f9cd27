#pragma once
// A number's decimal digits, written eight at a time: a journal writes an
// inode number for every rename, where std::to_chars's two digits a step
// cost a fifth of the record.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rescase {

// The room writeDecimal() needs: the digits of the largest number.
inline constexpr std::size_t kMostDecimalBytes = 20;

namespace decimal_detail {

// The digits are stored as a word whose lowest byte comes first.
static_assert(std::endian::native == std::endian::little, "writeDecimal stores its digits little-endian");

// The eight digits of `value` (below 10^8) as text, the first in the lowest
// byte, leading zeros included. Each step splits every lane of the word in
// two at once, by a multiplication that divides exactly in the lane's range:
// two lanes of four digits, four of two, eight of one.
inline std::uint64_t eightDigits(std::uint32_t value) {
  std::uint64_t lanes = (value / 10000) | (std::uint64_t(value % 10000) << 32);
  std::uint64_t high = ((lanes * 5243) >> 19) & 0x0000007F0000007F;  // x / 100 for x < 10^4
  lanes = high | ((lanes - high * 100) << 16);
  high = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // x / 10 for x < 100
  lanes = high | ((lanes - high * 10) << 8);
  return lanes | 0x3030303030303030;
}

// How many digits `value` (below 10^8) has: as many as value | 1, which
// counts 0 as one digit.
inline int digitCount(std::uint32_t value) {
  static constexpr std::uint32_t powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  value |= 1;
  const int estimate = (std::bit_width(value) * 1233) >> 12;  // log10 from log2, at most one short
  return estimate + (value >= powers[estimate]);
}

// `value` (below 10^8) without leading zeros, followed by zeros up to eight
// bytes.
inline char* writeShort(std::uint32_t value, char* out) {
  const int count = digitCount(value);
  const std::uint64_t digits = eightDigits(value) >> (8 * (8 - count));
  std::memcpy(out, &digits, 8);
  return out + count;
}

inline char* writeEight(std::uint32_t value, char* out) {
  const std::uint64_t digits = eightDigits(value);
  std::memcpy(out, &digits, 8);
  return out + 8;
}

}  // namespace decimal_detail

// Writes the digits of `value` at `out`, which has room for
// kMostDecimalBytes, and returns their end. Bytes after the digits that it
// writes are zeros.
inline char* writeDecimal(std::uint64_t value, char* out) {
  using namespace decimal_detail;
  constexpr std::uint64_t kEight = 100000000;
  if (value < kEight) return writeShort(std::uint32_t(value), out);
  // Nine or ten digits, as the inode numbers of tmpfs have: the first one
  // or two from a pair, without counting them.
  if (value < kEight * 100) {
    const std::uint32_t high = std::uint32_t(value / kEight);
    const bool oneFirst = high < 10;
    const std::uint16_t pair = std::uint16_t(('0' + high % 10) << 8 | ('0' + high / 10)) >> (8 * oneFirst);
    std::memcpy(out, &pair, 2);
    return writeEight(std::uint32_t(value - high * kEight), out + 2 - oneFirst);
  }
  if (value < kEight * kEight)
    return writeEight(std::uint32_t(value % kEight), writeShort(std::uint32_t(value / kEight), out));
  out = writeShort(std::uint32_t(value / (kEight * kEight)), out);
  return writeEight(std::uint32_t(value % kEight), writeEight(std::uint32_t(value / kEight % kEight), out));
}

}  // namespace rescase
