#pragma once
// Real folders on disk for tests: a temporary folder, files with content,
// and a sorted listing of a whole tree to compare against. No test framework
// here, so that GoogleTest and QtTest binaries can both use it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rescase::test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  explicit TempFolder(const fs::path& base = fs::temp_directory_path()) {
    std::string pattern = (base / "rescase-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed in " + base.string());
    path_ = pattern;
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

// Creates the file and any missing parent folders.
inline void touch(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

inline std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below root, sorted: folders end with "/", files carry
// "=content", links "->target".
inline std::vector<std::string> treeListing(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = it->path().lexically_relative(root).string();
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
