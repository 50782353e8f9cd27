// The journal's file on Linux: a shared mapping of it, its room reserved on
// the medium with fallocate, so that a full disk shows as an error of the
// call that grows it and never as a SIGBUS of a write into the mapping.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/journal.h"

namespace rescase::cli {
namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

class MappedFile final : public SharedFile {
 public:
  MappedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() override {
    if (map_ != nullptr) ::munmap(map_, capacity_);
    if (fd_ >= 0) ::close(fd_);
  }

  void reserve(std::size_t size) {
    if (capacity_ > 0 && length_ + size <= capacity_) return;
    std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
    while (capacity < length_ + size) capacity *= 2;
    // posix_fallocate answers its error, not errno; a file system without
    // it (EOPNOTSUPP) gets a plain size, as on tmpfs before 3.5.
    const int error = ::posix_fallocate(fd_, 0, off_t(capacity));
    if (error == EOPNOTSUPP || error == EINVAL) {
      if (::ftruncate(fd_, off_t(capacity)) != 0) throwErrno(errno, path_);
    } else if (error != 0) {
      throwErrno(error, path_);
    }
    void* map = map_ == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                                : ::mremap(map_, capacity_, capacity, MREMAP_MAYMOVE);
    if (map == MAP_FAILED) throwErrno(errno, path_);
    map_ = static_cast<char*>(map);
    capacity_ = capacity;
  }

  void append(std::string_view bytes) override {
    reserve(bytes.size());
    std::memcpy(map_ + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }

  // Zeros, as the room after the end has: a reader stops at the first.
  void takeBack(std::size_t size) override {
    length_ -= size;
    std::memset(map_ + length_, 0, size);
  }

  void finish() override {
    if (map_ != nullptr && ::munmap(map_, capacity_) != 0) throwErrno(errno, path_);
    map_ = nullptr;
    if (::ftruncate(fd_, off_t(length_)) != 0) throwErrno(errno, path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throwErrno(errno, path_);
  }

 private:
  static constexpr std::size_t kFirstCapacity = 64 * 1024;

  int fd_;
  std::string path_;
  char* map_ = nullptr;
  std::size_t capacity_ = 0, length_ = 0;
};

}  // namespace

std::unique_ptr<SharedFile> SharedFile::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno(errno, path);
  auto file = std::make_unique<MappedFile>(fd, path);
  file->reserve(0);
  return file;
}

std::string journalFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::string(state) + "/rescase";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    return std::string(home) + "/.local/state/rescase";
  return {};
}

}  // namespace rescase::cli
