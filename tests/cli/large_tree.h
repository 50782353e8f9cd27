#pragma once
// A tree large enough to stop a conversion in the middle of, for the tests of
// the stop signals on every platform, and what a run left of it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/tree_on_disk.h"

namespace rescase::test {

inline constexpr int kFolders = 20, kFilesPerFolder = 60;
inline constexpr int kEntries = kFolders * (kFilesPerFolder + 1);

// Long names, so that the renames' lines outgrow what the child can have
// written unread (its block and a pipe of one page) many times over. Every
// file's content is its own.
inline void makeLargeTree(const fs::path& res) {
  for (int folder = 0; folder < kFolders; ++folder)
    for (int file = 0; file < kFilesPerFolder; ++file)
      touch(res / ("Folder-Of-Pictures-" + std::to_string(folder)) /
                ("Picture-Of-The-Project-Resource-" + std::to_string(file) + ".PNG"),
            std::to_string(folder) + "/" + std::to_string(file));
}

inline std::vector<std::string> expectedContents() {
  std::vector<std::string> contents;
  for (int folder = 0; folder < kFolders; ++folder)
    for (int file = 0; file < kFilesPerFolder; ++file) contents.push_back(std::to_string(folder) + "/" + std::to_string(file));
  std::sort(contents.begin(), contents.end());
  return contents;
}

inline bool hasCapitals(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// What the tree holds after a run: every name either its first one (with
// capitals) or the lower-case one, never a temporary one.
struct TreeState {
  std::uint64_t lowerCaseNames = 0;
  std::vector<std::string> temporaryNames;
  std::vector<std::string> contents;  // sorted
};

inline TreeState stateOf(const fs::path& res) {
  TreeState state;
  for (const auto& entry : fs::recursive_directory_iterator(res)) {
    const std::string name = utf8Text(entry.path().filename());
    if (name.starts_with(".rescase-")) state.temporaryNames.push_back(utf8Text(entry.path()));
    if (!hasCapitals(name)) ++state.lowerCaseNames;
    if (entry.is_regular_file()) state.contents.push_back(readFile(entry.path()));
  }
  std::sort(state.contents.begin(), state.contents.end());
  return state;
}

// After how many bytes of a run's standard output over the large tree to
// stop it: at least one, so that the child has set its handlers, and far
// enough from the end that it cannot be past it.
inline std::size_t stopPoint(std::mt19937& random) {
  return std::uniform_int_distribution<std::size_t>(1, 60'000)(random);
}

}  // namespace rescase::test
