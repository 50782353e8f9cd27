#pragma once
// Volumes to run the same tests on: the disk, tmpfs, a fresh exFAT image
// mounted through FUSE, the one case-insensitive file system Linux can give
// a test here, and a fresh NTFS image through ntfs-3g, whose rename, like
// exFAT's, cannot be asked to refuse replacing.

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_tree.h"

namespace rescase::test {

inline bool runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The file systems a test can make an image of and mount through FUSE.
enum class ImageFormat { Exfat, Ntfs };

// A 64 MiB image on a loop device, mounted through FUSE (exfat-fuse or
// ntfs-3g); empty `skipReason` when it is mounted. Unmounts and frees the
// device at the end.
class ImageVolume {
 public:
  explicit ImageVolume(ImageFormat format = ImageFormat::Exfat) : format_(format) {
    if (::geteuid() != 0) {
      skipReason_ = "mounting an image needs root";
      return;
    }
    if (!std::filesystem::exists("/dev/fuse") || !std::filesystem::exists("/dev/loop-control")) {
      skipReason_ = "no /dev/fuse or /dev/loop-control on this machine";
      return;
    }
    const bool exfat = format == ImageFormat::Exfat;
    const std::filesystem::path image = work_.path() / "volume.img";
    mountPoint_ = work_.path() / "mnt";
    std::filesystem::create_directory(mountPoint_);
    if (!runQuietly("truncate -s 64M " + quoted(image)) ||
        !runQuietly((exfat ? "mkfs.exfat " : "mkntfs -F -f -q ") + quoted(image))) {
      skipReason_ = exfat ? "cannot make an exFAT image (Debian package exfatprogs)"
                          : "cannot make an NTFS image (Debian package ntfs-3g)";
      return;
    }
    std::string device = capture("losetup -f --show " + quoted(image));
    if (device.empty()) {
      skipReason_ = "no free loop device";
      return;
    }
    device_ = device;
    if (!mount())
      skipReason_ = exfat ? "mount.exfat-fuse failed (Debian package exfat-fuse)" : "ntfs-3g failed (Debian package ntfs-3g)";
  }
  ImageVolume(const ImageVolume&) = delete;
  ImageVolume& operator=(const ImageVolume&) = delete;
  ~ImageVolume() {
    if (mounted_) unmount();
    if (!device_.empty()) runQuietly("losetup -d " + device_);
  }

  const std::string& skipReason() const { return skipReason_; }
  const std::filesystem::path& root() const { return mountPoint_; }

  // Unmounts and mounts again, so that what a listing shows comes from the
  // medium and not from the kernel's caches.
  bool remount() { return unmount() && mount(); }

 private:
  static std::string capture(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
      ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
  }
  bool mount() {
    const char* command = format_ == ImageFormat::Exfat ? "mount.exfat-fuse " : "ntfs-3g ";
    return mounted_ = runQuietly(command + device_ + " " + quoted(mountPoint_));
  }
  bool unmount() {
    mounted_ = !(::umount2(mountPoint_.c_str(), 0) == 0 || runQuietly("fusermount -u " + quoted(mountPoint_)));
    return !mounted_;
  }

  ImageFormat format_;
  TempFolder work_;
  std::filesystem::path mountPoint_;
  std::string device_;
  std::string skipReason_;
  bool mounted_ = false;
};

// The kinds of volume a test body runs on.
enum class Volume { Disk, Tmpfs, Exfat, Ntfs };

inline std::string volumeName(Volume volume) {
  switch (volume) {
    case Volume::Disk: return "Disk";
    case Volume::Tmpfs: return "Tmpfs";
    case Volume::Exfat: return "Exfat";
    case Volume::Ntfs: return "Ntfs";
  }
  return "Unknown";
}

inline void PrintTo(Volume volume, std::ostream* out) { *out << volumeName(volume); }

// A fresh, empty folder on a volume of the given kind: a temporary folder on
// the disk or on tmpfs, or the root of a fresh exFAT or NTFS image (ntfs-3g
// tells case apart).
class VolumeFolder {
 public:
  explicit VolumeFolder(Volume volume) {
    switch (volume) {
      case Volume::Disk: folder_.emplace(); break;
      case Volume::Tmpfs:
        if (std::filesystem::is_directory("/dev/shm"))
          folder_.emplace("/dev/shm");
        else
          skipReason_ = "no tmpfs at /dev/shm";
        break;
      case Volume::Exfat:
      case Volume::Ntfs:
        image_ = std::make_unique<ImageVolume>(volume == Volume::Exfat ? ImageFormat::Exfat : ImageFormat::Ntfs);
        skipReason_ = image_->skipReason();
        ignoresCase_ = volume == Volume::Exfat;
        break;
    }
  }

  // Empty when the folder is there to use.
  const std::string& skipReason() const { return skipReason_; }
  std::filesystem::path root() const { return image_ ? image_->root() : folder_->path(); }
  bool ignoresCase() const { return ignoresCase_; }

  // So that what a listing shows next comes from the medium, not from the
  // kernel's caches: an image is mounted again; the others have no cache apart.
  bool remount() { return !image_ || image_->remount(); }

 private:
  std::optional<TempFolder> folder_;
  std::unique_ptr<ImageVolume> image_;
  std::string skipReason_;
  bool ignoresCase_ = false;
};

// A test body run once on each kind of volume it is instantiated with, in a
// fresh folder there; skipped with the reason where there is none.
class OnEachVolume : public testing::TestWithParam<Volume> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<VolumeFolder>(GetParam());
    if (!volume_->skipReason().empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED(volume_->skipReason());
    }
  }

  bool ignoresCase() const { return volume_->ignoresCase(); }
  std::filesystem::path root() const { return volume_->root(); }

  // What a fresh listing shows: on exFAT after a remount, from the medium.
  std::vector<std::string> listingFromMedium() {
    EXPECT_TRUE(volume_->remount());
    return treeListing(root());
  }

 private:
  std::unique_ptr<VolumeFolder> volume_;
};

}  // namespace rescase::test
