// The file-system layer on Linux, over openat, readdir and renameat2.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "file_system.h"
#include "posix_system_calls.h"
#include "two_step_rename.h"

namespace rescase {

namespace posix {

Renameat2& renameat2Call() {
  static Renameat2 call = [](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return ::renameat2(fromDir, from, toDir, to, flags);
  };
  return call;
}

}  // namespace posix

namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Renames `from` to `to` inside `dir` when nothing holds `to`, for where
// renameat2 cannot be asked (ENOSYS: kernels before 3.15, seccomp filters
// that do not know the call; ENOTSUP: a file system without the flag whose
// kernel answers so before its own lookup). No lookup has happened then, so
// this one must not replace either. Returns 0 or the errno of the refusal.
int renameWithoutRenameat2(int dir, const char* from, const char* to) {
  // A hard link is created only where the name is free, atomically: then
  // the old name goes. A folder has no hard links, nor has every volume.
  if (::linkat(dir, from, dir, to, 0) == 0) {
    if (::unlinkat(dir, from, 0) == 0) return 0;
    const int error = errno;
    ::unlinkat(dir, to, 0);  // the entry keeps its old name, as with a refused rename
    return error;
  }
  const int linkError = errno;
  if (linkError == EEXIST || linkError == ENOENT || linkError == EROFS || linkError == EACCES ||
      linkError == ENAMETOOLONG)
    return linkError;
  // A checked rename. Race: an entry that another program creates at `to`
  // between this lookup and the rename below is replaced; only renameat2
  // could close that window. On a FUSE volume the lookup may answer from
  // the kernel's cache and find taken a name that was just freed: the entry
  // then keeps its name and is reported.
  struct stat status;
  if (::fstatat(dir, to, &status, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(dir, from, dir, to) == 0 ? 0 : errno;
}

// Renames `from` to `to` inside the folder `dir`, never replacing an existing
// entry. Returns 0 or the errno value of the refusal.
int renameNoReplace(int dir, const char* from, const char* to) {
  if (posix::renameat2Call()(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  // The kernel checks RENAME_NOREPLACE against its own fresh lookup of `to`
  // before it asks the file system, so EINVAL from the file system (FUSE
  // exFAT answers so) means that lookup found the name free. A plain rename
  // is then safe but for a race: an entry created at `to` by another program
  // between that lookup and this rename would be replaced.
  if (error == EINVAL) return ::renameat(dir, from, dir, to) == 0 ? 0 : errno;
  if (error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) return renameWithoutRenameat2(dir, from, to);
  return error;
}

RenameResult resultOf(int error, std::string_view name) {
  switch (error) {
    case 0: return RenameResult::renamed();
    case ENOENT: return RenameResult::vanished();
    case EEXIST:
    case ENOTEMPTY: return RenameResult::refused(RefusalReason::NameTaken);
    case EROFS: return RenameResult::refused(RefusalReason::ReadOnly);
    case EACCES:
    case EPERM: return RenameResult::refused(RefusalReason::PermissionDenied);
    case EBUSY:
    case ETXTBSY: return RenameResult::refused(RefusalReason::InUse);
    case ENAMETOOLONG: return RenameResult::refused(RefusalReason::NameTooLong);
    default: throwErrno(error, "rename " + std::string(name));
  }
}

// A case-only rename on a volume that ignores case looks, to the kernel, like
// a rename onto an existing entry: the new spelling resolves to the entry
// itself. Inode numbers cannot tell that apart from a different entry (FUSE
// exFAT gives each spelling its own), and a stat after moving the entry away
// can still answer from the kernel's cached lookup of the new spelling for up
// to a second. A rename target is always looked up afresh, so EEXIST goes the
// two-step way of renameThroughTemporaryName.
class FolderRenames final : public NoReplaceRenames {
 public:
  explicit FolderRenames(int dir) : dir_(dir) {}
  RenameResult renameNoReplace(std::string_view from, std::string_view to) override {
    const std::string fromName(from), toName(to);
    return resultOf(rescase::renameNoReplace(dir_, fromName.c_str(), toName.c_str()), from);
  }

 private:
  int dir_;
};

Entry::Kind kindOf(unsigned char type) {
  switch (type) {
    case DT_DIR: return Entry::Kind::Folder;
    case DT_LNK: return Entry::Kind::Link;
    case DT_UNKNOWN: return Entry::Kind::Unknown;
    default: return Entry::Kind::Other;
  }
}

OpenedFolder openListing(int at, const std::string& path, int flags);

class PosixListing final : public FolderListing {
 public:
  explicit PosixListing(DIR* dir) : dir_(dir) {}
  PosixListing(const PosixListing&) = delete;
  PosixListing& operator=(const PosixListing&) = delete;
  ~PosixListing() override { ::closedir(dir_); }

  const Entry* next() override {
    errno = 0;
    const dirent* found = ::readdir(dir_);
    if (found == nullptr) {
      if (errno != 0) throwErrno(errno, "read folder listing");
      return nullptr;
    }
    entry_.name.assign(found->d_name);
    entry_.kind = kindOf(found->d_type);
    return &entry_;
  }

  bool isFolder(const Entry& entry) override {
    if (entry.kind != Entry::Kind::Unknown) return entry.kind == Entry::Kind::Folder;
    struct stat status;
    if (::fstatat(::dirfd(dir_), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(status.st_mode);
  }

  OpenedFolder openFolder(const Entry& entry) override {
    // O_NOFOLLOW: the entry may have been replaced by a link since it was listed.
    return openListing(::dirfd(dir_), entry.name, O_NOFOLLOW);
  }

  bool holdsFile(const Entry& folder, std::string_view name) override {
    const std::string path = folder.name + '/' + std::string(name);
    struct stat status;
    return ::fstatat(::dirfd(dir_), path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode);
  }

  RenameResult rename(const Entry& entry, std::string_view newName) override {
    FolderRenames renames(::dirfd(dir_));
    RenameResult result = renames.renameNoReplace(entry.name, newName);
    if (result.isNameTaken()) return renameThroughTemporaryName(renames, entry.name, newName);
    return result;
  }

  FolderId id() override {
    struct stat status;
    if (::fstat(::dirfd(dir_), &status) != 0) throwErrno(errno, "examine folder");
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  }

 private:
  DIR* dir_;
  Entry entry_;
};

OpenedFolder openListing(int at, const std::string& path, int flags) {
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  if (fd < 0) {
    const int error = errno;
    switch (error) {
      // Out of descriptors or memory is a fault of the walk, not a folder
      // that cannot be listed.
      case EMFILE:
      case ENFILE:
      case ENOMEM: throwErrno(error, "open " + path);
      case ENOENT: return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
      // A file; with O_NOFOLLOW also a link that replaced the folder.
      case ENOTDIR: return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
      case ELOOP:
        if (flags & O_NOFOLLOW) return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
        [[fallthrough]];
      default: return OpenedFolder::failed(OpenedFolder::Problem::CannotList, std::strerror(error));
    }
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    throwErrno(error, "list " + path);
  }
  return OpenedFolder::opened(std::make_unique<PosixListing>(dir));
}

class PosixFileSystem final : public FileSystem {
 public:
  OpenedFolder openFolder(const std::string& folderText) override {
    if (folderText.empty()) return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
    return openListing(AT_FDCWD, folderText, 0);
  }
};

}  // namespace

unsigned long currentProcessNumber() { return static_cast<unsigned long>(::getpid()); }

FileSystem& nativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

bool namesCaseSensitiveSystemRoot(const std::string& folderText) {
  struct stat folder, root;
  if (::stat(folderText.c_str(), &folder) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;  // nothing there: no root
    throwErrno(errno, "examine " + folderText);
  }
  if (::stat("/", &root) != 0) throwErrno(errno, "examine /");
  return folder.st_dev == root.st_dev && folder.st_ino == root.st_ino;
}

}  // namespace rescase
