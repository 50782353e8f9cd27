// The conversions between Windows' UTF-16 names and the walk's UTF-8, on
// every platform: each name comes back exactly as it was, lone surrogates
// included, and only what the conversion itself writes is taken back.

#include <gtest/gtest.h>

#include "rename/lower_case.h"
#include "rename/windows/utf16.h"

namespace rescase::windows {
namespace {

WideText wide(std::u16string_view units) { return WideText(units.begin(), units.end()); }

struct WideNameCase {
  const char* label;
  WideText name;
  std::string utf8;
  bool validText;
  friend void PrintTo(const WideNameCase& c, std::ostream* os) { *os << c.label; }
};

class WideName : public testing::TestWithParam<WideNameCase> {};

TEST_P(WideName, BecomesItsUtf8FormAndComesBack) {
  const std::string text = utf8FromWide(GetParam().name);
  EXPECT_EQ(text, GetParam().utf8);
  EXPECT_EQ(isValidUtf8(text), GetParam().validText);
  EXPECT_EQ(wideFromUtf8(text), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WideName,
    testing::Values(WideNameCase{"ascii", wide(u"Icon.PNG"), "Icon.PNG", true},
                    WideNameCase{"two_and_three_bytes", wide(u"\u00C4\u56FE.PNG"), "\xC3\x84\xE5\x9B\xBE.PNG", true},
                    WideNameCase{"surrogate_pair", wide(u"\xD83D\xDE00X"), "\xF0\x9F\x98\x80X", true},  // U+1F600
                    WideNameCase{"last_code_point", wide(u"\xDBFF\xDFFF"), "\xF4\x8F\xBF\xBF", true},   // U+10FFFF
                    WideNameCase{"lone_high", wide(u"A\xD800" u"B"), "A\xED\xA0\x80" "B", false},
                    WideNameCase{"lone_low", wide(u"A\xDC00"), "A\xED\xB0\x80", false},
                    WideNameCase{"low_before_high", wide(u"\xDC00\xD800"), "\xED\xB0\x80\xED\xA0\x80", false},
                    WideNameCase{"high_at_end", wide(u"X\xDBFF"), "X\xED\xAF\xBF", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8Text, OtherThanUtf8AndLoneSurrogatesIsRejected) {
  for (const std::string& text : {std::string("\xD7\xCA\xD4\xB4"),  // 资源 in GBK
                                  std::string("\xC0\xAF"),          // overlong "/"
                                  std::string("\xE5\x9B"),          // cut short
                                  std::string("\x80"),              // a continuation byte alone
                                  std::string("\xF4\x90\x80\x80"),  // past U+10FFFF
                                  std::string("\xED\xA0\xBD\xED\xB8\x80")})  // a pair spelt as two lone halves
    EXPECT_EQ(wideFromUtf8(text), std::nullopt) << testing::PrintToString(text);
}

}  // namespace
}  // namespace rescase::windows
