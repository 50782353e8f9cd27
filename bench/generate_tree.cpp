// rescase-bench-tree ROOT ENTRIES [SEED]: makes a fresh folder ROOT holding
// ENTRIES files and folders, shaped like an Android resource tree: about 32
// entries a folder, five or six levels deep at any size, names such as
// Drawable-HDPI, Values-ZH-rCN, Icon_Big.PNG and 图片A.PNG, about 30% of them
// already lower case, a few hidden files. Files are empty: the walk never
// reads them. The same seed gives the same tree, names and listing order of
// creation alike, on every machine.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace {

// splitmix64: the standard library's distributions differ between library
// versions, and the tree must not.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  bool chance(double probability) { return double(next() >> 11) * 0x1p-53 < probability; }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 11> kFolderKinds = {
    "Drawable", "Mipmap", "Values", "Layout", "Raw", "Anim", "Color", "Menu", "Xml", "Font", "图标"};
constexpr std::array<std::string_view, 10> kQualifiers = {
    "", "-HDPI", "-XHDPI", "-XXHDPI", "-MDPI", "-ZH-rCN", "-EN-rUS", "-Land", "-V21", "-Night"};
constexpr std::array<std::string_view, 12> kFileStems = {
    "Icon", "Ic_Launcher", "Btn_Ok", "Bg", "Splash", "Logo", "Avatar", "Banner", "Strings", "图片", "背景", "按钮"};
constexpr std::array<std::string_view, 6> kFileVariants = {"", "_Big", "_Small", "_Pressed", "A", "_2X"};
// No two of them alike but for case, so no two names of a folder are.
constexpr std::array<std::string_view, 8> kExtensions = {".PNG", ".xml", ".Jpg", ".WEBP",
                                                         ".9.png", ".json", ".TTF", ".Mp3"};

constexpr std::uint64_t kFolderNames = kFolderKinds.size() * kQualifiers.size();
constexpr std::uint64_t kFileNames = kFileStems.size() * kFileVariants.size() * kExtensions.size();
// A prime that divides neither count: stepping by it from a random start
// visits every name once before any repeats.
constexpr std::uint64_t kStride = 7919;
constexpr std::uint64_t kMeanFanOut = 32;
// Folders at depths 0 to 4 hold entries, those at depth 4 files only.
constexpr int kFolderLevels = 5;

std::string folderName(std::uint64_t index) {
  std::string name(kFolderKinds[index % kFolderKinds.size()]);
  name += kQualifiers[index / kFolderKinds.size()];
  return name;
}

std::string fileName(std::uint64_t index) {
  std::string name(kFileStems[index % kFileStems.size()]);
  index /= kFileStems.size();
  name += kFileVariants[index % kFileVariants.size()];
  name += kExtensions[index / kFileVariants.size()];
  return name;
}

void lowerInPlace(std::string& name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "rescase-bench-tree: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Sub-folders per folder that make kFolderLevels levels of folders, each
// with about kMeanFanOut entries, hold `entries` in all; the depth so stays
// the same from 10k entries to 1M.
double subFoldersPerFolder(std::uint64_t entries) {
  const double folders = double(entries) / kMeanFanOut;
  double low = 1, high = kMeanFanOut;
  for (int step = 0; step < 60; ++step) {
    const double guess = (low + high) / 2;
    double total = 0, level = 1;
    for (int depth = 0; depth < kFolderLevels; ++depth, level *= guess) total += level;
    (total < folders ? low : high) = guess;
  }
  return low;
}

struct Folder {
  std::string path;  // relative to the root, "" for the root itself
  int depth;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: rescase-bench-tree ROOT ENTRIES [SEED]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::uint64_t wanted = std::strtoull(argv[2], nullptr, 10);
  Random random(argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1);

  const double subFoldersWanted = subFoldersPerFolder(wanted);

  if (::mkdir(root.c_str(), 0755) != 0) fail("mkdir " + root);
  const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) fail("open " + root);

  // Breadth first, so the tree fills level by level and stops at `wanted`.
  std::deque<Folder> pending{{"", 0}};
  std::uint64_t made = 0, folders = 0, lowerCase = 0;
  int deepest = 0;
  while (made < wanted && !pending.empty()) {
    const Folder folder = std::move(pending.front());
    pending.pop_front();
    const int fd = folder.path.empty() ? rootFd : ::openat(rootFd, folder.path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) fail("open " + folder.path);
    std::uint64_t nextFolder = random.below(kFolderNames), nextFile = random.below(kFileNames);
    const std::uint64_t fanOut = std::min(kMeanFanOut - 8 + random.below(17), wanted - made);
    // A set number of sub-folders at random places: chance alone would let
    // the top levels, and so the whole tree, come out far too wide or narrow.
    const double whole = std::floor(subFoldersWanted);
    std::uint64_t subFolders = std::uint64_t(whole) + random.chance(subFoldersWanted - whole);
    // Where chance left too few folders to fill, the tree grows a level deeper.
    const bool shortOfRoom = made + fanOut + pending.size() * kMeanFanOut < wanted;
    subFolders = folder.depth + 1 < kFolderLevels || shortOfRoom ? std::min(subFolders, fanOut) : 0;
    for (std::uint64_t i = 0; i < fanOut; ++i, ++made) {
      const bool isFolder = random.below(fanOut - i) < subFolders;
      subFolders -= isFolder;
      std::string name = isFolder ? folderName((nextFolder += kStride) % kFolderNames)
                                  : fileName((nextFile += kStride) % kFileNames);
      if (!isFolder && random.chance(0.03)) name.insert(0, "._");  // macOS leaves these on shared media
      if (random.chance(0.3)) {
        lowerInPlace(name);
        ++lowerCase;
      }
      if (isFolder) {
        if (::mkdirat(fd, name.c_str(), 0755) != 0) fail("mkdir " + name);
        pending.push_back({folder.path.empty() ? name : folder.path + '/' + name, folder.depth + 1});
        ++folders;
      } else {
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) fail("create " + name);
        ::close(file);
      }
      deepest = std::max(deepest, folder.depth + 1);
    }
    if (fd != rootFd) ::close(fd);
  }
  ::close(rootFd);
  std::printf("%llu entries, %llu folders, %llu already lower case, %d levels deep\n",
              static_cast<unsigned long long>(made), static_cast<unsigned long long>(folders),
              static_cast<unsigned long long>(lowerCase), deepest);
  return 0;
}
