// rescase-bench-pump-walk ROOT: the core walk with Qt's event pump run once
// per entry, as a window runs it, but with no window: the pump's own cost.

#include <QCoreApplication>
#include <cstdio>

#include "walk.h"

namespace {

struct PumpingHost final : rescase::WalkHost {
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
  void ShowMessageBox(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-pump-walk ROOT\n");
    return 2;
  }
  PumpingHost host;
  const rescase::WalkSummary summary = rescase::LowerCaseFolderTree(argv[1], host);
  return summary.refusedCount == 0 && summary.failedLevels == 0 ? 0 : 1;
}
