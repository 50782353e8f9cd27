#pragma once
// Real folders on disk for GoogleTest binaries, and the skip rule for tests
// that need privileges.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/tree_on_disk.h"

namespace rescase::test {

// Tests that need root, loop devices or FUSE skip where the machine lacks
// them, unless RESCASE_REQUIRE_PRIVILEGED is set (CI has all of them).
#define RESCASE_SKIP_UNLESS_REQUIRED(reason)                                  \
  do {                                                                        \
    if (std::getenv("RESCASE_REQUIRE_PRIVILEGED") != nullptr) FAIL() << reason; \
    GTEST_SKIP() << reason;                                                   \
  } while (false)

}  // namespace rescase::test
