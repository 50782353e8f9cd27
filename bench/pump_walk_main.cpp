// rescase-bench-pump-walk ROOT: the core walk with Qt's event pump run once
// per entry, as a window runs it, but with no window: the pump's own cost.

#include <QCoreApplication>
#include <cstdio>

#include "rename/walk.h"

namespace {

struct PumpingListener final : rescase::WalkListener {
  void EntryListed() override { QCoreApplication::processEvents(); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-pump-walk ROOT\n");
    return 2;
  }
  PumpingListener listener;
  const rescase::WalkSummary summary = rescase::LowerCaseFolderTree(argv[1], listener);
  return summary.refused == 0 && summary.failedLevels == 0 ? 0 : 1;
}
