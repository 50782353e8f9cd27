#include "rename/temporary_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/lower_case.h"

namespace rescase {
namespace {

constexpr std::uint64_t kTag = 0x0123456789ABCDEF;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TemporaryName, SaysTheWholeOldNameAndHasNoCapitalsOfItsOwn) {
  EXPECT_EQ(temporaryNameFor("Icon.PNG", kTag), ".rescase-0123456789abcdef-Icon.PNG");
  const std::vector<std::string> oldNames = {
      "A", "Icon.PNG", "图片A.PNG", "Name-With=Signs .PNG.", ".rescase-0123456789abcdef-Icon.PNG",
      repeated("A", 229),  // the longest that fits whole
      repeated("图", 76) + "A",
  };
  for (const std::string& oldName : oldNames) {
    SCOPED_TRACE(oldName);
    const std::string name = temporaryNameFor(oldName, 0xFEDCBA9876543210);
    EXPECT_LE(name.size(), kTemporaryNameLimit);
    EXPECT_FALSE(hasCapitals(std::string_view(name).substr(0, name.size() - oldName.size())));
    const std::optional<ParkedName> parked = parseTemporaryName(name);
    ASSERT_TRUE(parked);
    EXPECT_TRUE(parked->whole);
    EXPECT_EQ(parked->oldName, oldName);
  }
  EXPECT_NE(temporaryNameFor("Icon.PNG", 1), temporaryNameFor("Icon.PNG", 2));
}

TEST(TemporaryName, KeepsTheBeginningOfANameTooLongToKeepWhole) {
  struct Case {
    std::string oldName;
    std::size_t kept;  // bytes of the beginning in the temporary name
  };
  const std::vector<Case> cases = {
      {repeated("A", 230), 212},                    // the shortest that does not fit whole
      {repeated("图", 85), 210},                     // three-byte characters: 70 of them
      {"AB" + repeated("\xF0\x9F\x98\x80", 60), 210},  // two letters and 52 four-byte emoji
      {repeated("\xF0\x9F\x98\x80", 60) + "A", 212},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oldName);
    const std::string name = temporaryNameFor(c.oldName, kTag);
    EXPECT_LE(name.size(), kTemporaryNameLimit);
    EXPECT_TRUE(name.starts_with(".rescase-0123456789abcdef="));
    const std::optional<ParkedName> parked = parseTemporaryName(name);
    ASSERT_TRUE(parked);
    EXPECT_FALSE(parked->whole);
    EXPECT_EQ(parked->oldName, c.oldName.substr(0, c.kept));
    EXPECT_TRUE(isValidUtf8(parked->oldName));
  }
  // Two names that begin alike are told apart by the digest of the whole.
  const std::string beginning = repeated("B", 240);
  EXPECT_NE(temporaryNameFor(beginning + "1.PNG", kTag), temporaryNameFor(beginning + "2.PNG", kTag));
}

TEST(TemporaryName, NamesThatOnlyLookAlikeAreOrdinary) {
  const std::string digest = "fedcba9876543210";
  const std::vector<std::string> names = {
      ".rescase-notes",
      ".rescase-0123-Icon.PNG",
      ".rescase-0123456789ABCDEF-Icon.PNG",   // the tag with capitals
      ".rescase-0123456789abcdeg-Icon.PNG",   // not hexadecimal
      ".rescase-0123456789abcdef0-Icon.PNG",  // seventeen digits
      ".rescase-0123456789abcdef-",           // no old name
      ".rescase-0123456789abcdef-icon.png",   // an old name without capitals is never renamed
      ".rescase-0123456789abcdef-X\xC4.PNG",  // nor one that is not UTF-8
      ".rescase-0123456789abcdef_Icon.PNG",
      "rescase-0123456789abcdef-Icon.PNG",
      ".RESCASE-0123456789abcdef-Icon.PNG",
      // A shortened form shorter than shortening makes it, its digest with
      // capitals, or its beginning not UTF-8.
      ".rescase-0123456789abcdef=" + digest + "-Short.PNG",
      ".rescase-0123456789abcdef=FEDCBA9876543210-" + repeated("A", 212),
      ".rescase-0123456789abcdef=" + digest + "-" + repeated("\xC4", 212),
  };
  for (const std::string& name : names) EXPECT_FALSE(parseTemporaryName(name)) << name;
}

TEST(TemporaryName, ALongNameThatIsNotUtf8IsCutWithinTheLimit) {
  // The walk renames no such name, but the cut must end even in bytes that
  // are all continuations.
  const std::string name = temporaryNameFor(repeated("\x80", 300), kTag);
  EXPECT_LE(name.size(), kTemporaryNameLimit);
  EXPECT_GE(name.size(), kTemporaryNameLimit - 3);
  EXPECT_FALSE(parseTemporaryName(name));
}

}  // namespace
}  // namespace rescase
