#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "android/rules.h"

namespace rescase::test {

// An Android problem as a test compares it: its path, reason and detail.
struct Judged {
  std::string path;
  AndroidReason reason;
  std::string detail;
  bool operator==(const Judged&) const = default;
  friend void PrintTo(const Judged& j, std::ostream* os) {
    *os << j.path << " (" << int(j.reason) << " '" << j.detail << "')";
  }
};

inline std::optional<Judged> judged(const std::optional<AndroidProblem>& problem) {
  if (!problem) return std::nullopt;
  return Judged{problem->path, problem->reason, problem->detail};
}

}  // namespace rescase::test
