#pragma once
// The journal of a run: every rename it makes, written as it is made, so
// that --undo can take the run back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rename/decimal.h"
#include "rename/file_system.h"

namespace rescase::cli {

// A folder as a journal gives it back: the chosen folder (`parent` 0) by
// its absolute text, ending with a separator; any other by its name in the
// folder of number `parent`, which comes before it. `depth` counts the
// folders from the chosen one, which is 1.
struct JournalFolder {
  std::uint64_t parent;
  std::uint64_t depth;
  std::string name;
};

// One rename as a journal gives it back: the number of its folder, the
// entry's names before and after, and its identity
// (FolderListing::identify) as it was when it was renamed.
struct JournalRecord {
  std::uint64_t folder;
  std::string identity, oldName, newName;
};

// A journal's folders by their numbers (0 is none) and its records in the
// order they were made. Each folder is held by its name alone, so that a
// journal of a deep tree takes memory in step with its names.
struct JournalContents {
  std::vector<JournalFolder> folders;
  std::vector<JournalRecord> records;

  // The absolute text of folder `number`, ending with a separator: as long
  // as the path, so made only for what is shown.
  std::string folderText(std::uint64_t number) const;
};

// A file that grows at its end through a shared mapping of it: what is
// appended is in the file as soon as the call returns, also for a process
// that is killed then, at the cost of no system call but when the mapping
// moves on. Only the end of the file is mapped, in a view of a bounded size
// that moves on as the file grows, so that memory does not grow with it.
// Until finish(), the file ends with zero bytes after what was appended.
// Each platform supplies its own mapping.
class SharedFile {
 public:
  // Creates the file, which must not be there yet. Throws std::system_error.
  static std::unique_ptr<SharedFile> create(const std::string& path);
  SharedFile() = default;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  virtual ~SharedFile() = default;

  // Room for `size` bytes after what was appended, reserved on the medium
  // first, to write a line straight into the mapping; commit() appends what
  // was written there. Until then a reader takes it for a line cut off by a
  // killed run. Throws std::system_error (a full disk) with nothing written.
  char* room(std::size_t size) {
    if (view_ == nullptr || length_ + size > viewEnd_) moveView(size);
    return view_ + (length_ - viewOffset_);
  }
  void commit(std::size_t size) { length_ += size; }
  // Takes the last `size` bytes that were appended out again, no more than
  // one room held.
  void takeBack(std::size_t size);
  // Cuts the file to what was appended and closes it.
  void finish() { close(length_); }

 protected:
  // Where a view may begin in the file: a multiple of the granularity of
  // every platform's mappings (64 KiB on Windows).
  static constexpr std::size_t kViewAlignment = 64 * 1024;
  // Makes the file `end` bytes long, the room reserved on the medium where
  // the platform can, and maps its bytes from `offset` (a multiple of
  // kViewAlignment) to `end` in place of the view before, which stays as it
  // was where this throws std::system_error.
  virtual char* map(std::size_t offset, std::size_t end) = 0;
  // Unmaps the file, cuts it to `length` bytes and closes it.
  virtual void close(std::size_t length) = 0;

 private:
  // Maps a view that holds `size` bytes after what was appended.
  void moveView(std::size_t size);

  char* view_ = nullptr;
  // The view's place in the file, and the length of what was appended.
  std::size_t viewOffset_ = 0, viewEnd_ = 0, length_ = 0;
};

// Where a run's journal goes by default: a new file in the user's state
// folder ($XDG_STATE_HOME/rescase, else ~/.local/state/rescase; on Windows
// %LOCALAPPDATA%\rescase), named by the time of the run so that the last
// run's sorts last. Empty when the environment names no such folder.
std::string journalFolder();

// The digits of a folder's number, in room for the longest, and zeros
// after them: a copy of the whole array into the journal leaves zeros where
// a line ends before it does, as the file holds after its last line.
struct FolderDigits {
  std::array<char, kMostDecimalBytes> digits{};
  std::size_t size = 0;
};

// The journal that a run writes while it renames. A journal that cannot be
// created throws std::system_error, before anything is renamed.
class Journal {
 public:
  // In `file`; in a new file of journalFolder() when `file` is empty, the
  // folders made as needed.
  explicit Journal(std::string file);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

  const std::string& path() const { return path_; }
  // Writes a folder: the chosen one by its absolute text (ending with a
  // separator) in the folder of number 0, any other by its name in the
  // folder of number `parent`. Returns its number, from 1 on. Each is written once, so a journal
  // grows with the names, however deep the tree.
  std::uint64_t writeFolder(std::uint64_t parent, std::string_view name);
  // Writes a rename in the folder of number `folder` before it is made, so
  // that no rename is ever made unwritten; withdraw() takes it out when the
  // rename was not made. A run killed in between leaves the record of a
  // rename it never made, which an undo passes over. Throws
  // std::system_error when the file cannot grow.
  void write(std::uint64_t folder, std::string_view identity, std::string_view oldName, std::string_view newName);
  void withdraw();
  // Closes the file; a journal of the default folder without a record is
  // removed, so that the last run's journal is the last one that renamed.
  void finish();

 private:
  std::string path_;
  bool inDefaultFolder_;
  std::unique_ptr<SharedFile> file_;
  std::size_t records_ = 0;
  std::uint64_t folders_ = 0;
  std::size_t lastRecord_ = 0;  // its length, for withdraw()
  // The last record's folder and its number's digits: records come in runs
  // of one folder, whose number is formatted once for each run.
  std::uint64_t digitsFolder_ = 0;
  FolderDigits folderDigits_;
};

// What a journal holds. A journal cut off by a killed run ends at its last
// whole record. Throws std::runtime_error with the reason when the file
// cannot be read or is no journal.
JournalContents readJournal(const std::string& path);

// The last run's journal in journalFolder(), empty when there is none.
std::string lastJournal();

// A file system that writes each rename of `real` to `journal` as it is
// made, under the absolute text of its folder. An entry recovered from
// the temporary name of a cut-short rename is written under its old name,
// so that an undo gives that back.
class JournalingFileSystem final : public FileSystem {
 public:
  JournalingFileSystem(FileSystem& real, Journal& journal) : real_(real), journal_(journal) {}

  OpenedFolder openFolder(const std::string& folderText) override;

 private:
  FileSystem& real_;
  Journal& journal_;
};

}  // namespace rescase::cli
