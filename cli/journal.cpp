#include "cli/journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "rename/decimal.h"
#include "rename/lower_case.h"
#include "rename/temporary_name.h"

namespace rescase::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "rescase journal 1\n";
constexpr std::string_view kExtension = ".journal";

// Paths are UTF-8 texts here and on Windows; std::filesystem takes them so
// only from char8_t.
fs::path pathOf(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }
std::string textOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A journal is lines of fields between tabs: "F", a folder's number, the
// number of the folder it is in and its name (for the chosen folder 0 and
// its absolute text); and "R", the number of the record's folder, the
// entry's identity, its old and its new name, the new one left empty where
// it is the old one's lower-case form, as nearly every run's is: at 10k a
// record takes 36 bytes where it took 50, and the file as much less.
// A name may hold a tab, a line end or a backslash, so those are escaped.
constexpr std::size_t kMostDigits = std::tuple_size_v<decltype(FolderDigits::digits)>;

// Whether a word of eight bytes holds a byte to escape: a byte below 11
// (a tab and a line end among them) or a backslash leaves one whose high
// bit (x - ones * n) & ~x & highs finds.
bool holdsEscaped(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = ones << 7;
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - ones * n) & ~x & highs; };
  return (below(word, '\n' + 1) | below(word ^ ones * '\\', 1)) != 0;
}

// The most room a field takes with the tab before it, and the field put
// there: a number in digits, a text escaped. Most texts hold nothing to
// escape: they are copied eight bytes at a time, each word tested as it
// goes by (the last overlaps the one before), in one pass over the text.
std::size_t mostRoom(std::uint64_t) { return 1 + kMostDigits; }
std::size_t mostRoom(std::string_view text) { return 1 + 2 * text.size(); }
char* put(char* out, std::uint64_t number) { return writeDecimal(number, out); }
// An identity holds nothing to escape (FolderListing::identify): it is
// copied as it is.
struct Identity {
  std::string_view text;
};
std::size_t mostRoom(Identity identity) { return 1 + identity.text.size(); }
char* put(char* out, Identity identity) {
  std::memcpy(out, identity.text.data(), identity.text.size());
  return out + identity.text.size();
}
// Copied whole, with a size known at compile time: a few moves, no call.
std::size_t mostRoom(const FolderDigits&) { return 1 + kMostDigits; }
char* put(char* out, const FolderDigits& number) {
  std::memcpy(out, number.digits.data(), kMostDigits);
  return out + number.size;
}
char* putEscaped(char* out, std::string_view text) {
  for (const char c : text) {
    const char escaped = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : '\0';
    if (escaped != '\0') *out++ = '\\';
    *out++ = escaped != '\0' ? escaped : c;
  }
  return out;
}
char* put(char* out, std::string_view text) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (text.size() < kWord) return putEscaped(out, text);
  std::uint64_t word;
  for (std::size_t i = 0; i + kWord < text.size(); i += kWord) {
    std::memcpy(&word, text.data() + i, kWord);
    if (holdsEscaped(word)) return putEscaped(out + i, text.substr(i));
    std::memcpy(out + i, &word, kWord);
  }
  const std::size_t last = text.size() - kWord;
  std::memcpy(&word, text.data() + last, kWord);
  if (holdsEscaped(word)) return putEscaped(out + last, text.substr(last));
  std::memcpy(out + last, &word, kWord);
  return out + text.size();
}

// Appends a line of `fields` after its tag, written straight into the
// file's mapping in room for its longest form; returns its length.
template <typename... Fields>
std::size_t appendLine(SharedFile& file, char tag, const Fields&... fields) {
  char* const start = file.room(1 + (mostRoom(fields) + ...) + 1);
  char* out = start;
  *out++ = tag;
  ((*out++ = '\t', out = put(out, fields)), ...);
  *out++ = '\n';
  const std::size_t length = std::size_t(out - start);
  file.commit(length);
  return length;
}

bool unescape(std::string_view field, std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': text += '\\'; break;
      case 't': text += '\t'; break;
      case 'n': text += '\n'; break;
      default: return false;
    }
  }
  return true;
}

// The fields of a line after its tag, unescaped; false for a damaged one.
template <std::size_t N>
bool splitFields(std::string_view line, std::string* const (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t tab = i + 1 == N ? line.size() : line.find('\t');
    if (tab == std::string_view::npos || !unescape(line.substr(0, tab), *fields[i])) return false;
    line.remove_prefix(i + 1 == N ? line.size() : tab + 1);
  }
  return true;
}

// The time of the run to the microsecond in UTC, which sorts as text: by
// the calendar's arithmetic, since the C library's gmtime reads the time
// zone's file first.
std::string runName() {
  using namespace std::chrono;
  const auto now = floor<microseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02u%02uT%02d%02d%02d.%06lldZ", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                int(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
  return name;
}

// A new file in the default folder: named by the run's time, and by a count
// after it where another run took that name in the same microsecond. The
// folders are made (or their fault told) only where the file cannot be made
// in them, so that only the first run looks at them.
std::unique_ptr<SharedFile> createInDefaultFolder(std::string& path) {
  const std::string folder = journalFolder();
  if (folder.empty()) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                              "no state folder (set XDG_STATE_HOME or HOME)");
  const std::string name = runName();
  bool foldersMade = false;
  for (int attempt = 0;;) {
    path = textOf(pathOf(folder) / pathOf(name + (attempt == 0 ? "" : "-" + std::to_string(attempt)) +
                                          std::string(kExtension)));
    try {
      return SharedFile::create(path);
    } catch (const std::system_error& fault) {
      const bool noFolder =
          fault.code() == std::errc::no_such_file_or_directory || fault.code() == std::errc::not_a_directory;
      if (noFolder && !foldersMade) {
        std::error_code error;
        fs::create_directories(pathOf(folder), error);
        if (error) throw std::system_error(error, folder);
        foldersMade = true;
      } else if (fault.code() != std::errc::file_exists || ++attempt == 100) {
        throw;
      }
    }
  }
}

std::string absoluteFolderText(const std::string& folderText) {
  std::string text = textOf(fs::absolute(pathOf(folderText)));
  if (text.empty() || text.back() != kSeparator) text += kSeparator;
  return text;
}

// Takes the journal's last record out again unless kept: where a rename
// was not made, or threw.
class RecordWithdrawal {
 public:
  explicit RecordWithdrawal(Journal& journal) : journal_(journal) {}
  RecordWithdrawal(const RecordWithdrawal&) = delete;
  RecordWithdrawal& operator=(const RecordWithdrawal&) = delete;
  ~RecordWithdrawal() {
    if (!kept_) journal_.withdraw();
  }
  void keep() { kept_ = true; }

 private:
  Journal& journal_;
  bool kept_ = false;
};

// A listing whose folder is written to the journal with its first rename,
// after the folders it is in; the chosen folder's listing has no parent and
// its absolute text for a name.
class JournalingListing final : public FolderListing {
 public:
  JournalingListing(std::unique_ptr<FolderListing> real, JournalingListing* parent, std::string name,
                    Journal& journal)
      : real_(std::move(real)), parent_(parent), name_(std::move(name)), journal_(journal) {}

  const Entry* next() override { return real_->next(); }
  bool isFolder(const Entry& entry) override { return real_->isFolder(entry); }
  FolderListing& entrySource() override { return real_->entrySource(); }
  bool holdsFile(const Entry& folder, std::string_view name) override { return real_->holdsFile(folder, name); }
  std::string identify(const Entry& entry) override { return real_->identify(entry); }
  char* writeIdentity(const Entry& entry, char* out) override { return real_->writeIdentity(entry, out); }
  // An entry recovered out of a temporary folder keeps the name it was given
  // there, whose rename the journal holds already.
  RenameResult moveUp(const Entry& folder, std::string_view name, std::string_view newName) override {
    return real_->moveUp(folder, name, newName);
  }
  bool removeEmptyFolder(const Entry& folder) override { return real_->removeEmptyFolder(folder); }
  bool holdsLeftReservation(std::string_view name) override { return real_->holdsLeftReservation(name); }

  OpenedFolder openFolder(const Entry& entry) override {
    OpenedFolder opened = real_->openFolder(entry);
    if (!opened.listing) return opened;
    return OpenedFolder::opened(std::make_unique<JournalingListing>(std::move(opened.listing), this, entry.name, journal_));
  }

  // A journal that cannot grow fails the rename before it is made.
  RenameResult rename(const Entry& entry, std::string_view newName) override {
    // No string for the identity: it is written on the stack, to be copied
    // into the journal.
    char identity[kMostIdentityBytes];
    const std::string_view identityText(identity, std::size_t(real_->writeIdentity(entry, identity) - identity));
    std::string_view oldName = entry.name;
    // A recovered entry back under its old name has nothing to undo. Only a
    // temporary name can be renamed to its old name: no other rename is
    // asked to keep the name it has.
    if (const std::optional<ParkedName> parked = parseTemporaryName(entry.name);
        parked && parked->form == ParkedName::Form::Named) {
      oldName = parked->oldName;
      if (oldName == newName) return real_->rename(entry, newName);
    }
    journal_.write(folderNumber(), identityText, oldName, newName);
    return renameWritten(entry, newName);
  }

 private:
  // The rename of a record written, which is withdrawn where the rename is
  // not made. A function of its own with a single return, and a guard in
  // place of a try block, so that the result is built where the caller
  // takes it, not moved text by text.
  RenameResult renameWritten(const Entry& entry, std::string_view newName) {
    RecordWithdrawal withdrawal(journal_);
    RenameResult result = real_->rename(entry, newName);
    if (result.outcome == RenameResult::Outcome::Renamed) withdrawal.keep();
    return result;
  }

  // The folders not written yet are written from the outermost in, without
  // a call for each level: a tree may be deeper than the stack allows.
  std::uint64_t folderNumber() {
    if (number_ != 0) return number_;
    std::vector<JournalingListing*> unwritten;
    for (JournalingListing* listing = this; listing && listing->number_ == 0; listing = listing->parent_)
      unwritten.push_back(listing);
    for (auto listing = unwritten.rbegin(); listing != unwritten.rend(); ++listing)
      (*listing)->number_ = journal_.writeFolder((*listing)->parent_ ? (*listing)->parent_->number_ : 0, (*listing)->name_);
    return number_;
  }

  std::unique_ptr<FolderListing> real_;
  JournalingListing* parent_;  // closed after this one
  std::string name_;
  Journal& journal_;
  std::uint64_t number_ = 0;  // in the journal, once written
};

}  // namespace

// The view moves on where a room does not fit in it: to begin with the
// end of the file, rounded down, and to hold the room and as much again as
// the file holds after it, from 64 KiB (some 1,300 records: what most runs
// write, so that they reserve no more) up to a quarter of a megabyte.
void SharedFile::moveView(std::size_t size) {
  constexpr std::size_t kMostAhead = 4 * kViewAlignment;
  const std::size_t ahead = std::clamp(length_, kViewAlignment, kMostAhead);
  const std::size_t offset = length_ / kViewAlignment * kViewAlignment;
  const std::size_t end = (length_ + size + ahead) / kViewAlignment * kViewAlignment;
  view_ = map(offset, end);
  viewOffset_ = offset;
  viewEnd_ = end;
}

// Zeros, as the room after the end has: a reader stops at the first. What
// is taken back lies in the view, as the last room does.
void SharedFile::takeBack(std::size_t size) {
  length_ -= size;
  std::memset(view_ + (length_ - viewOffset_), 0, size);
}

Journal::Journal(std::string file) : path_(std::move(file)), inDefaultFolder_(path_.empty()) {
  file_ = inDefaultFolder_ ? createInDefaultFolder(path_) : SharedFile::create(path_);
  std::memcpy(file_->room(kHeader.size()), kHeader.data(), kHeader.size());
  file_->commit(kHeader.size());
}

Journal::~Journal() {
  try {
    finish();
  } catch (...) {
    // What was appended is in the file already; only its end is not cut.
  }
}

std::uint64_t Journal::writeFolder(std::uint64_t parent, std::string_view name) {
  const std::uint64_t number = ++folders_;
  appendLine(*file_, 'F', number, parent, name);
  return number;
}

void Journal::write(std::uint64_t folder, std::string_view identity, std::string_view oldName,
                    std::string_view newName) {
  if (folder != digitsFolder_) {
    folderDigits_ = {};
    folderDigits_.size = std::size_t(put(folderDigits_.digits.data(), folder) - folderDigits_.digits.data());
    digitsFolder_ = folder;
  }
  const std::string_view writtenNewName = isLowerCaseFormOf(newName, oldName) ? std::string_view() : newName;
  lastRecord_ = appendLine(*file_, 'R', folderDigits_, Identity{identity}, oldName, writtenNewName);
  ++records_;
}

void Journal::withdraw() {
  file_->takeBack(lastRecord_);
  --records_;
}

void Journal::finish() {
  if (!file_) return;
  const std::unique_ptr<SharedFile> file = std::move(file_);
  file->finish();
  if (inDefaultFolder_ && records_ == 0) {
    std::error_code ignored;
    fs::remove(pathOf(path_), ignored);
  }
}

std::string JournalContents::folderText(std::uint64_t number) const {
  std::vector<const std::string*> names;
  for (; number != 0; number = folders[number].parent) names.push_back(&folders[number].name);
  std::string text;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    text += **name;
    if (text.back() != kSeparator) text += kSeparator;
  }
  return text;
}

JournalContents readJournal(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot be read");
  // A run that was killed leaves the zeros of the room it had not used.
  if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
  if (!text.starts_with(kHeader)) throw std::runtime_error("not a journal of rescase-cli");
  JournalContents contents;
  contents.folders.push_back({0, 0, {}});  // number 0: no folder
  std::string number, parent, name;
  std::size_t start = kHeader.size(), line = 1;
  // The number of a folder written before, 0 for any other text.
  const auto folderOf = [&](const std::string& text) -> std::uint64_t {
    std::uint64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9' || value > contents.folders.size()) return 0;
      value = value * 10 + std::uint64_t(c - '0');
    }
    return value < contents.folders.size() ? value : 0;
  };
  // A line without its end is a record cut off by a killed run.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    ++line;
    const std::string_view fieldsText = std::string_view(text).substr(start, end - start);
    bool whole = false;
    if (fieldsText.starts_with("F\t")) {
      std::string* const fields[] = {&number, &parent, &name};
      if (splitFields(fieldsText.substr(2), fields) && number == std::to_string(contents.folders.size()) &&
          !name.empty()) {
        const std::uint64_t in = parent == "0" ? 0 : folderOf(parent);
        whole = parent == "0" || in != 0;
        if (whole) contents.folders.push_back({in, contents.folders[in].depth + 1, std::move(name)});
      }
    } else if (fieldsText.starts_with("R\t")) {
      JournalRecord& record = contents.records.emplace_back();
      std::string* const fields[] = {&number, &record.identity, &record.oldName, &record.newName};
      whole = splitFields(fieldsText.substr(2), fields) && (record.folder = folderOf(number)) != 0 &&
              !record.oldName.empty();
      if (whole && record.newName.empty()) assignLowerCaseForm(record.oldName, record.newName);
      whole = whole && record.newName != record.oldName;
    }
    if (!whole) throw std::runtime_error("line " + std::to_string(line) + " is damaged");
  }
  return contents;
}

std::string lastJournal() {
  const std::string folder = journalFolder();
  if (folder.empty()) return {};
  std::error_code error;
  fs::path last;
  for (const fs::directory_entry& entry : fs::directory_iterator(pathOf(folder), error)) {
    const fs::path name = entry.path().filename();
    if (name.extension() == pathOf(kExtension) && (last.empty() || name > last.filename())) last = entry.path();
  }
  return last.empty() ? std::string() : textOf(last);
}

OpenedFolder JournalingFileSystem::openFolder(const std::string& folderText) {
  OpenedFolder opened = real_.openFolder(folderText);
  if (!opened.listing) return opened;
  return OpenedFolder::opened(
      std::make_unique<JournalingListing>(std::move(opened.listing), nullptr, absoluteFolderText(folderText), journal_));
}

}  // namespace rescase::cli
