/*
 * Checks against a string stream when ErrorLines lets its text out: a batched line waits until a
 * direct write, a flush, enough bytes or the end of the object, and lines keep the order given.
 */
#include "cli/error_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace rescase::cli {
namespace {

struct ErrorLinesTest : testing::Test {
  std::ostringstream err;
  ProgressLine progress{nullptr};
  // Declared last, so destroyed first: its end may still write to err.
  ErrorLines lines{err, progress};
};

TEST_F(ErrorLinesTest, WritesEveryLineInTheOrderGivenAndHoldsOnlyBatchedOnes) {
  lines.batch({"android: ", "a", ": bad"});
  lines.batch({"android: b"});
  EXPECT_EQ(err.str(), "");
  lines.write({"refused: ", "c"});
  EXPECT_EQ(err.str(), "android: a: bad\nandroid: b\nrefused: c\n");
  lines.batch({"android: d"});
  lines.flush();
  EXPECT_EQ(err.str(), "android: a: bad\nandroid: b\nrefused: c\nandroid: d\n");
}

TEST_F(ErrorLinesTest, ABatchGoesOutWholeOnceItIsLarge) {
  const std::string part(1000, 'x');
  std::size_t batched = 0;
  while (err.str().empty()) {
    lines.batch({part});
    batched += part.size() + 1;
  }
  // At 1,001 bytes a line, newline included, this takes at least 66 lines.
  EXPECT_GE(batched, 64u * 1024);
  EXPECT_EQ(err.str().size(), batched);
}

TEST_F(ErrorLinesTest, WritesWhatWaitsWhenItEnds) {
  std::ostringstream other;
  {
    ErrorLines ending(other, progress);
    ending.batch({"android: held"});
    EXPECT_EQ(other.str(), "");
  }
  EXPECT_EQ(other.str(), "android: held\n");
}

}  // namespace
}  // namespace rescase::cli
