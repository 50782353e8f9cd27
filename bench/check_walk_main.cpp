// rescase-bench-check-walk ROOT: the core walk with the Android name check
// beside a listener that does nothing, the problems only counted; beside
// rescase-bench-walk, its figure is what the check costs.

#include <cstdint>
#include <cstdio>

#include "android/names.h"
#include "rename/walk.h"

namespace {

struct ProblemCounter final : rescase::AndroidProblemListener {
  std::uint64_t count = 0;
  void AndroidProblemFound(const rescase::AndroidProblem&) override { ++count; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-check-walk ROOT\n");
    return 2;
  }
  rescase::WalkListener silent;
  ProblemCounter problems;
  const rescase::WalkSummary summary = rescase::LowerCaseFolderTreeCheckingAndroidNames(argv[1], silent, problems);
  std::printf("%llu android problems\n", static_cast<unsigned long long>(problems.count));
  return summary.refused == 0 && summary.failedLevels == 0 ? 0 : 1;
}
