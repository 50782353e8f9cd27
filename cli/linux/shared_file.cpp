// The journal's file on Linux: a shared mapping of it, its room reserved on
// the medium before it is mapped, so that a full disk shows as an error of
// the call that grows it and never as a SIGBUS of a write into the mapping.
//
// The room is reserved by writing zeros into it: the file system holds room
// for what was written (where it allocates late, ext4, XFS and btrfs among
// them, by reserving blocks), and the end that the journal left unused is
// cut off without ever having had blocks on the disk. fallocate would take
// the blocks at once: a page fault on them costs some four times as much,
// and cutting them off waits for the disk to discard them where the volume
// is mounted with discard.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <utility>

#include "cli/journal.h"

namespace rescase::cli {
namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

class MappedFile final : public SharedFile {
 public:
  MappedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~MappedFile() override {
    unmap();
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  // The zeros go in one call: each piece of the room is the same buffer.
  char* map(std::size_t offset, std::size_t end) override {
    static char zeros[64 * 1024];
    while (size_ < end) {
      iovec pieces[16];
      int count = 0;
      for (std::size_t at = size_; at < end && count < int(std::size(pieces)); at += sizeof zeros)
        pieces[count++] = {zeros, std::min(sizeof zeros, end - at)};
      const ssize_t written = ::pwritev(fd_, pieces, count, off_t(size_));
      if (written > 0)
        size_ += std::size_t(written);
      else if (written == 0 || errno != EINTR)
        throwErrno(written == 0 ? ENOSPC : errno, path_);
    }
    void* view = ::mmap(nullptr, end - offset, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(offset));
    if (view == MAP_FAILED) throwErrno(errno, path_);
    unmap();
    view_ = view;
    viewSize_ = end - offset;
    return static_cast<char*>(view);
  }

  void close(std::size_t length) override {
    if (view_ != nullptr && ::munmap(view_, viewSize_) != 0) throwErrno(errno, path_);
    view_ = nullptr;
    if (::ftruncate(fd_, off_t(length)) != 0) throwErrno(errno, path_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throwErrno(errno, path_);
  }

 private:
  void unmap() {
    if (view_ != nullptr) ::munmap(view_, viewSize_);
    view_ = nullptr;
  }

  int fd_;
  std::string path_;
  std::size_t size_ = 0;  // of the file, its room reserved
  void* view_ = nullptr;
  std::size_t viewSize_ = 0;
};

}  // namespace

std::unique_ptr<SharedFile> SharedFile::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno(errno, path);
  return std::make_unique<MappedFile>(fd, path);
}

std::string journalFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::string(state) + "/rescase";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    return std::string(home) + "/.local/state/rescase";
  return {};
}

}  // namespace rescase::cli
