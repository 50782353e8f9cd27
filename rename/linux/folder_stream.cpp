#include "rename/linux/folder_stream.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rescase {

FolderStream::~FolderStream() { ::close(fd_); }

bool FolderStream::refill() {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  const ssize_t read = ::getdents64(fd_, buffer_.get(), kBufferSize);
  // A folder removed while it is listed answers ENOENT on some file
  // systems: its end, as readdir takes it.
  if (read < 0 && errno != ENOENT) throw std::system_error(errno, std::generic_category(), "read folder listing");
  at_ = 0;
  filled_ = read < 0 ? 0 : std::size_t(read);
  return filled_ != 0;
}

}  // namespace rescase
