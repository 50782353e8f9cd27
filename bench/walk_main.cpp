// rescase-bench-walk ROOT: the core walk with a listener that does nothing, so
// its figure is the walk and the file-system layer alone.

#include <cstdio>

#include "rename/walk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-walk ROOT\n");
    return 2;
  }
  rescase::WalkListener silent;
  const rescase::WalkSummary summary = rescase::LowerCaseFolderTree(argv[1], silent);
  return summary.refused == 0 && summary.failedLevels == 0 ? 0 : 1;
}
