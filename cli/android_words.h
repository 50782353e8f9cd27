#pragma once

#include <string_view>

#include "android/names.h"

namespace rescase::cli {

// Why the Android build would reject the name, in plain English words for
// standard error: the problem's detail goes between the first two parts, its
// other path (where it has one) between the last two. Views of constant
// texts, since a tree may have a problem for every entry.
struct AndroidWords {
  std::string_view before, after, afterOther = {};
};
AndroidWords describe(const AndroidProblem& problem);

// The reason's stable name in the JSON report, for scripts.
std::string_view reasonCode(AndroidReason reason);

}  // namespace rescase::cli
