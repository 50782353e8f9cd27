#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "refusal.h"

namespace rescase {

// Shown once for each folder level whose conversion failed.
inline constexpr std::string_view kPartialFailureMessage = "部分文件转换失败   ";

// What the walk needs of the program around it. The window supplies its
// event pump and message box; a command line has no pump.
class WalkHost {
 public:
  virtual ~WalkHost() = default;

  // Runs the window events already queued; called before each listed entry,
  // "." and ".." included. May run a whole second walk before it returns.
  virtual void ProcessPendingEvents() = 0;

  // Shows a text in a modal box and returns when the user has closed it.
  virtual void ShowMessageBox(std::string_view text) = 0;

  // Reports each rename as it happens, and each entry that keeps its name.
  virtual void EntryRenamed(std::string_view /*folderText*/, std::string_view /*oldName*/,
                            std::string_view /*newName*/) {}
  virtual void EntryRefused(const Refusal& /*refusal*/) {}
};

struct WalkSummary {
  static constexpr std::size_t kRefusalsKept = 20;

  std::uint64_t renamed = 0;
  std::uint64_t failedLevels = 0;
  std::uint64_t refusedCount = 0;
  std::vector<Refusal> refused;  // the first kRefusalsKept of them
};

// The folder text that entry names are joined to: the text stripped of
// characters of code 32 or below at both ends, ending with one separator.
// A blank text stays empty and so names no folder (a lone separator would
// name the root).
std::string workingFolderText(std::string_view folderPath);

// Gives every file and folder below `folderPath`, at every depth, its
// lower-case name; the folder itself keeps its own. Depth first, contents of
// a folder before the folder, in listing order, in one pass: each entry is
// renamed while its folder's listing is open and no list of entries is kept.
// A text that names no folder renames nothing and shows nothing. A failure
// inside one level ends that level with kPartialFailureMessage; the rest of
// the tree is still converted.
WalkSummary LowerCaseFolderTree(std::string_view folderPath, WalkHost& host,
                                FileSystem& fileSystem = nativeFileSystem());

}  // namespace rescase
