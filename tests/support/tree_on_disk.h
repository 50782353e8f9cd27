#pragma once
// Real folders on disk for tests: a temporary folder, files with content,
// and a sorted listing of a whole tree to compare against. No test framework
// here, so that GoogleTest and QtTest binaries can both use it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rescase::test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  explicit TempFolder(const fs::path& base = fs::temp_directory_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = base / ("rescase-test-" + std::to_string(random()));
      if (fs::create_directory(candidate)) {  // false when the name is taken
        fs::permissions(candidate, fs::perms::owner_all);  // private, as from mkdtemp
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no free folder name in " + base.string());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& relative) const { return path_ / relative; }

 private:
  fs::path path_;
};

// A path from UTF-8 text, and a path's UTF-8 text, on every platform: on
// Windows std::filesystem reads a plain std::string in the C locale, byte by
// byte, and writes it back as UTF-8.
inline fs::path utf8Path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }
inline std::string utf8Text(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return {text.begin(), text.end()};
}

// Creates the file and any missing parent folders.
inline void touch(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

inline std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below root, sorted, "/"-separated on every platform: folders
// end with "/", files carry "=content", links "->target".
inline std::vector<std::string> treeListing(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = utf8Text(it->path().lexically_relative(root));
    if (it->is_symlink())
      lines.push_back(relative + "->" + fs::read_symlink(it->path()).string());
    else if (it->is_directory())
      lines.push_back(relative + "/");
    else
      lines.push_back(relative + "=" + readFile(it->path()));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace rescase::test
