#include "rename/lower_case.h"

#include <gtest/gtest.h>

namespace rescase {
namespace {

struct NameCase {
  std::string name;
  std::string lowered;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << (c.name.empty() ? "(empty)" : c.name); }
};

class LowerCaseForm : public testing::TestWithParam<NameCase> {};

TEST_P(LowerCaseForm, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(lowerCaseForm(GetParam().name), GetParam().lowered);
  EXPECT_EQ(hasCapitals(GetParam().name), GetParam().name != GetParam().lowered);
  EXPECT_TRUE(isLowerCaseFormOf(GetParam().lowered, GetParam().name));
  EXPECT_FALSE(isLowerCaseFormOf(GetParam().lowered + "x", GetParam().name));  // a length of its own
}

INSTANTIATE_TEST_SUITE_P(Names, LowerCaseForm,
                         testing::Values(NameCase{"Icon_Big.PNG", "icon_big.png"},
                                         NameCase{"Drawable-HDPI", "drawable-hdpi"},
                                         NameCase{"ÄRGER.PNG", "Ärger.png"},
                                         NameCase{"图片A.PNG", "图片a.png"},
                                         NameCase{"ＡＢＣ.PNG", "ＡＢＣ.png"},  // full-width letters keep their form
                                         NameCase{"ÉCOLE Ω.Txt", "École Ω.txt"},
                                         NameCase{"@[Z]`{a}~ 09", "@[z]`{a}~ 09"},
                                         NameCase{"already_lower.png", "already_lower.png"},
                                         NameCase{"", ""}));

// Names are read eight bytes at a time, the last word overlapping the one
// before, and names shorter than a word byte by byte: every byte value, at
// every place in names of such lengths, against the plain rule, and the
// test of a lowered name by the same words.
TEST(LowerCaseForm, TreatsEveryByteAtEveryPlaceByThePlainRule) {
  for (std::size_t length : {1, 7, 8, 13, 16}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        std::string name(length, 'x');
        name[at] = byte;
        std::string expected = name;
        expected[at] = (value >= 'A' && value <= 'Z') ? static_cast<char>(value + 32) : byte;
        const std::string place = "byte " + std::to_string(value) + " at " + std::to_string(at) + " of " +
                                  std::to_string(length);
        ASSERT_EQ(lowerCaseForm(name), expected) << place;
        ASSERT_EQ(hasCapitals(name), value >= 'A' && value <= 'Z') << place;
        ASSERT_TRUE(isLowerCaseFormOf(expected, name)) << place;
        std::string wrong = expected;
        wrong[at] = static_cast<char>(wrong[at] ^ 1);
        ASSERT_FALSE(isLowerCaseFormOf(wrong, name)) << place;
      }
    }
  }
}

TEST(LowerCaseFormUtf16, ChangesOnlyCodeUnitsAToZ) {
  EXPECT_EQ(lowerCaseForm<char16_t>(u"图片A.PNG"), u"图片a.png");
  EXPECT_EQ(lowerCaseForm<char16_t>(u"\U0001F600X"), u"\U0001F600x");  // surrogate pair untouched
}

struct Utf8Case {
  const char* label;
  std::string text;
  bool valid;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }
};

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, IsStrict) { EXPECT_EQ(isValidUtf8(GetParam().text), GetParam().valid) << GetParam().label; }

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Validity,
    testing::Values(Utf8Case{"ascii", "Icon.PNG", true}, Utf8Case{"chinese", "图片A.PNG", true},
                    Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", true},
                    Utf8Case{"highest_code_point", "\xF4\x8F\xBF\xBF", true},
                    // GBK for 资源A: its second bytes fall in the ASCII range
                    Utf8Case{"gbk", "\xD7\xCA\xD4\xB4" "A.PNG", false},
                    Utf8Case{"gbk_second_byte_in_ascii_range", "\x81\x41", false},
                    Utf8Case{"overlong_slash", "\xC0\xAF", false},
                    Utf8Case{"overlong_three_bytes", "\xE0\x80\xAF", false},
                    Utf8Case{"surrogate", "\xED\xA0\x80", false},
                    Utf8Case{"past_last_code_point", "\xF4\x90\x80\x80", false},
                    Utf8Case{"truncated", "\xE5\x9B", false},
                    Utf8Case{"lone_continuation", "A\x80", false}),
    [](const auto& info) { return std::string(info.param.label); });

// A character that is not ASCII, valid or broken, wherever it falls among
// the eight-byte words that ASCII is checked in.
TEST(Utf8Validity, JudgesACharacterAtEveryPlace) {
  for (std::size_t at = 0; at <= 17; ++at) {
    const std::string before(at, 'a'), after(17 - at, 'B');
    EXPECT_TRUE(isValidUtf8(before + "\xE5\x9B\xBE" + after)) << at;
    EXPECT_FALSE(isValidUtf8(before + "\xE5\x9B" + after)) << at;
    EXPECT_FALSE(isValidUtf8(before + "\x80" + after)) << at;
  }
}

}  // namespace
}  // namespace rescase
