#include "rename/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace rescase {
namespace {

TEST(NameSet, HoldsExactlyTheNamesPutInThroughEveryGrowth) {
  // Names that share their beginnings and ends, and names that are the
  // beginning of another, as a folder's names do.
  NameSet names;
  EXPECT_FALSE(names.contains("icon.png"));
  constexpr int kNames = 3000;
  for (int i = 0; i < kNames; i += 2) {
    names.insert("icon_" + std::to_string(i) + ".png");
    names.insert("icon_" + std::to_string(i));
  }
  for (int i = 0; i < kNames; ++i) {
    SCOPED_TRACE(i);
    const bool in = i % 2 == 0;
    EXPECT_EQ(names.contains("icon_" + std::to_string(i) + ".png"), in);
    EXPECT_EQ(names.contains("icon_" + std::to_string(i)), in);
    EXPECT_FALSE(names.contains("icon_" + std::to_string(i) + ".pn"));
    EXPECT_FALSE(names.contains("Icon_" + std::to_string(i) + ".png"));
  }
}

}  // namespace
}  // namespace rescase
