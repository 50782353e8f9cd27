// rescase-bench-walk ROOT: the core walk with a host that does nothing, so
// its figure is the walk and the file-system layer alone.

#include <cstdio>

#include "walk.h"

namespace {

struct SilentHost final : rescase::WalkHost {
  void ProcessPendingEvents() override {}
  void ShowMessageBox(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-walk ROOT\n");
    return 2;
  }
  SilentHost host;
  const rescase::WalkSummary summary = rescase::LowerCaseFolderTree(argv[1], host);
  return summary.refusedCount == 0 && summary.failedLevels == 0 ? 0 : 1;
}
