#include "rename/temporary_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/file_system.h"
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
  EXPECT_EQ(parkingFor("Icon.PNG", kTag).path(), ".rescase-0123456789abcdef-Icon.PNG");
  const std::vector<std::string> oldNames = {
      "A", "Icon.PNG", "图片A.PNG", "Name-With=Signs .PNG.", ".rescase-0123456789abcdef-Icon.PNG",
      repeated("A", 229),  // the longest that fits whole
      repeated("图", 76) + "A",
  };
  for (const std::string& oldName : oldNames) {
    SCOPED_TRACE(oldName);
    const Parking parking = parkingFor(oldName, 0xFEDCBA9876543210);
    EXPECT_TRUE(parking.folder.empty());
    EXPECT_LE(parking.name.size(), kTemporaryNameLimit);
    EXPECT_FALSE(hasCapitals(std::string_view(parking.name).substr(0, parking.name.size() - oldName.size())));
    const std::optional<ParkedName> parked = parseTemporaryName(parking.name);
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->form, ParkedName::Form::Named);
    EXPECT_EQ(parked->oldName, oldName);
  }
  EXPECT_NE(parkingFor("Icon.PNG", 1).name, parkingFor("Icon.PNG", 2).name);
}

TEST(TemporaryName, KeepsANameTooLongForItWholeInAFolderOfItsOwn) {
  const std::vector<std::string> oldNames = {
      repeated("A", 230),  // the shortest that does not fit beside the tag
      repeated("图", 83) + "A.PNG",
      "AB" + repeated("\xF0\x9F\x98\x80", 63),  // two letters and 63 four-byte emoji: 254 bytes
      repeated("\xC3\x84", 126) + "ABC",     // Ä, two bytes each: 255 bytes
  };
  for (const std::string& oldName : oldNames) {
    SCOPED_TRACE(oldName);
    const Parking parking = parkingFor(oldName, kTag);
    EXPECT_EQ(parking.folder, ".rescase-0123456789abcdef");
    EXPECT_EQ(parking.name, oldName);
    EXPECT_EQ(parking.path(), parking.folder + kSeparator + oldName);
    const std::optional<ParkedName> parked = parseTemporaryName(parking.folder);
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->form, ParkedName::Form::Folder);
  }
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
      ".rescase-0123456789abcdeF",  // a folder's with a capital in its tag
      ".rescase-0123456789abcdef=" + digest + "-Short.PNG",
  };
  for (const std::string& name : names) EXPECT_FALSE(parseTemporaryName(name)) << name;
}

}  // namespace
}  // namespace rescase
