// rescase-bench-floor ROOT: the least a program can ask of the kernel to give
// every entry below ROOT its lower-case name, and so the reference the other
// figures are divided by. One descriptor-relative listing per level, d_type
// from the listing, contents before the folder, and one no-replace rename for
// each name with capitals. No reports, no checks for text encoding, no
// fallback for volumes that ignore case: it is a floor, not a tool.

#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool lowerCase(const char* name, char* lowered) {
  bool changed = false;
  for (; *name != '\0'; ++name, ++lowered) {
    const bool capital = *name >= 'A' && *name <= 'Z';
    *lowered = capital ? char(*name - 'A' + 'a') : *name;
    changed |= capital;
  }
  *lowered = '\0';
  return changed;
}

bool isFolder(int folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status;  // some file systems leave the type out of the listing
  return fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

void lowerCaseTree(int folderFd) {
  DIR* listing = fdopendir(folderFd);
  if (listing == nullptr) {
    close(folderFd);
    return;
  }
  char lowered[NAME_MAX + 1];
  while (const dirent* entry = readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (isFolder(folderFd, *entry)) {
      const int child = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) lowerCaseTree(child);
    }
    if (lowerCase(name, lowered)) renameat2(folderFd, name, folderFd, lowered, RENAME_NOREPLACE);
  }
  closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: rescase-bench-floor ROOT\n");
    return 2;
  }
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    perror(argv[1]);
    return 1;
  }
  lowerCaseTree(root);
  return 0;
}
