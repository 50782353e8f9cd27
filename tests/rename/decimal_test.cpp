#include "rename/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace rescase {
namespace {

// Every length of number, each side of every power of ten and of every
// split into eight digits, and a seeded sample between them.
std::vector<std::uint64_t> numbersToWrite() {
  std::vector<std::uint64_t> numbers = {0, std::numeric_limits<std::uint64_t>::max(),
                                        std::numeric_limits<std::uint64_t>::max() - 1,
                                        std::numeric_limits<std::uint32_t>::max()};
  for (std::uint64_t power = 1; power <= std::numeric_limits<std::uint64_t>::max() / 10; power *= 10)
    for (const std::uint64_t around : {power - 1, power, power + 1, power * 10 - 1, power * 9 + 12345 % power})
      numbers.push_back(around);
  std::mt19937_64 random(20261219);
  for (int i = 0; i < 20000; ++i) numbers.push_back(random() >> (random() % 64));
  return numbers;
}

TEST(Decimal, WritesWhatToCharsWritesAndOnlyZerosAfterIt) {
  for (const std::uint64_t number : numbersToWrite()) {
    SCOPED_TRACE(number);
    char expected[kMostDecimalBytes];
    const char* const expectedEnd = std::to_chars(expected, expected + sizeof expected, number).ptr;
    const std::string_view expectedText(expected, std::size_t(expectedEnd - expected));
    std::array<char, kMostDecimalBytes + 1> room;
    room.fill('x');
    char* const end = writeDecimal(number, room.data());
    EXPECT_EQ(std::string_view(room.data(), std::size_t(end - room.data())), expectedText);
    // What it wrote beyond the digits is zeros, and it kept to its room.
    const auto written = std::find(end, room.end(), 'x');
    EXPECT_TRUE(std::all_of(end, written, [](char c) { return c == '\0'; }));
    EXPECT_EQ(room.back(), 'x');
  }
}

}  // namespace
}  // namespace rescase
