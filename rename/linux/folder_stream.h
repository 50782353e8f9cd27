#pragma once
// The entries of an open folder as getdents64 hands them out.

#include <dirent.h>

#include <cstddef>
#include <memory>

namespace rescase {

// What readdir does, without what fdopendir asks of the kernel first for
// every folder: an fstat and an fcntl, to learn that the descriptor is an
// open folder, which whoever opened it with O_DIRECTORY knows: two of the
// six system calls that each folder of a walk took through them.
class FolderStream {
 public:
  // Takes over `fd`, a folder opened for reading with O_DIRECTORY.
  explicit FolderStream(int fd) : fd_(fd) {}
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
  ~FolderStream();

  int fd() const { return fd_; }

  // The next entry, "." and ".." among them; nullptr at the end. Valid
  // until the next call. Throws std::system_error where the listing cannot
  // be read.
  const dirent64* next() {
    if (at_ == filled_ && !refill()) return nullptr;
    const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + at_);
    at_ += entry->d_reclen;
    return entry;
  }

 private:
  // Reads the next entries into the buffer; false at the end.
  bool refill();

  // As much as glibc's readdir reads at a time.
  static constexpr std::size_t kBufferSize = 32 * 1024;

  int fd_;
  std::unique_ptr<char[]> buffer_;  // made at the first read
  std::size_t at_ = 0, filled_ = 0;
};

}  // namespace rescase
