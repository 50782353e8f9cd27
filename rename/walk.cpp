#include "rename/walk.h"

#include <exception>
#include <optional>

#include "rename/lower_case.h"
#include "rename/name_set.h"
#include "rename/temporary_name.h"

namespace rescase {
namespace {

// Whether `name` is `spelling`, or another spelling of it where the platform
// resolves names without regard to case.
bool namesMatch(std::string_view name, std::string_view spelling) {
  return kNamesIgnoreCase ? equalsIgnoringCase(name, spelling) : name == spelling;
}

// "." or "..", asked of every entry: without the length of a literal and a
// call to compare.
bool isDotEntry(std::string_view name) {
  return !name.empty() && name[0] == '.' && (name.size() == 1 || (name.size() == 2 && name[1] == '.'));
}

// The folders where a version-control system keeps a repository's own
// files. Lower-casing names there (HEAD, refs/heads/Feature-X) breaks the
// repository. A file of such a name, like the .git link of a worktree or a
// submodule, is an ordinary entry. A CVS folder is one only with its Root
// file, so that a resource folder that happens to be named so is converted.
bool isRepositoryMetadata(FolderListing& listing, const Entry& folder) {
  for (std::string_view name : {".git", ".hg", ".svn", "_darcs"})
    if (namesMatch(folder.name, name)) return true;
  return namesMatch(folder.name, "CVS") && listing.holdsFile(folder, "Root");
}

class Walk {
 public:
  Walk(WalkListener& listener, FileSystem& fileSystem) : listener_(listener), fileSystem_(fileSystem) {}

  void convertTree(const std::string& folderText) {
    std::optional<std::string> unlisted = convertLevel(folderText, nullptr, nullptr);
    if (unlisted)
      refuse(std::string(folderPathOf(folderText)), RefusalReason::CannotList, std::move(*unlisted));
  }

  WalkSummary summary() const { return summary_; }

 private:
  // One level: from opening the folder's listing to closing it; the folder
  // is `folderEntry` of `parent`, or the chosen one. The error words when the
  // folder cannot be listed; it counts as empty then.
  std::optional<std::string> convertLevel(const std::string& folderText, FolderListing* parent,
                                          const Entry* folderEntry) {
    try {
      OpenedFolder opened = parent ? parent->openFolder(*folderEntry) : fileSystem_.openFolder(folderText);
      if (!opened.listing) {
        if (opened.problem == OpenedFolder::Problem::CannotList) return std::move(opened.error);
        return std::nullopt;  // nothing there, or a file: nothing to convert
      }
      FolderListing& listing = *opened.listing;
      // A listing can yield an entry again after it was renamed, under its
      // new name, and a folder so would be walked twice: the names this
      // level gave are passed over before anyone hears of them. No entry
      // that was listed before can hold such a name, as a rename never
      // replaces one.
      NameSet givenNames;
      // Its room is reused from one entry to the next.
      std::string finalName;
      while (!summary_.stopped) {
        const Entry* entry = listing.next();
        if (!entry) break;
        if (givenNames.contains(entry->name)) continue;
        listener_.EntryListed();
        if (listener_.StopRequested()) {
          summary_.stopped = true;
          break;
        }
        if (isDotEntry(entry->name)) continue;
        const bool isFolder = listing.isFolder(*entry);
        if (isFolder && isRepositoryMetadata(listing, *entry)) {
          listener_.FolderSkipped(folderText + entry->name, SkipReason::RepositoryMetadata);
          listener_.EntryFinished(folderText, entry->name);
          continue;
        }
        if (isFolder) {
          convertSubFolder(listing, *entry, folderText, finalName);
        } else if (const std::optional<SkipReason> kept = reasonToKeep(folderText, entry->name)) {
          listener_.FolderSkipped(folderText + entry->name, *kept);
          finalName = entry->name;
          listener_.EntryFinished(folderText, finalName);
        } else {
          lowerCaseEntry(listing, *entry, folderText, finalName);
          listener_.EntryFinished(folderText, finalName);
        }
        if (finalName != entry->name) givenNames.insert(finalName);
      }
    } catch (const std::exception& fault) {
      levelFailed(folderText, fault.what());
    } catch (...) {
      levelFailed(folderText, {});
    }
    return std::nullopt;
  }

  std::optional<SkipReason> reasonToKeep(const std::string& folderText, std::string_view name) {
    if (!hasCapitals(name)) return std::nullopt;
    return listener_.ReasonToKeepName(folderText, name);
  }

  // The listing is closed by now; the parent goes on with its next entry.
  void levelFailed(const std::string& folderText, std::string_view error) {
    ++summary_.failedLevels;
    listener_.LevelFailed(folderText, error);
  }

  // The folder `folder` of `listing`: its contents, then its own rename;
  // `finalName` gets the name it ends with.
  void convertSubFolder(FolderListing& listing, const Entry& folder, const std::string& folderText,
                        std::string& finalName) {
    const std::string subFolderText = folderText + folder.name + kSeparator;
    listener_.FolderEntered(subFolderText);
    // Owed from here on, also when a fault ends this level: the folder then
    // keeps the name it was entered with.
    finalName = folder.name;
    try {
      std::optional<std::string> unlisted = convertLevel(subFolderText, &listing, &folder);
      // A stopped walk renames nothing more, the folders it is in neither.
      if (!summary_.stopped) lowerCaseEntry(listing, folder, folderText, finalName);
      // Refused its rename too, it has two reports.
      if (unlisted) refuse(folderText + finalName, RefusalReason::CannotList, std::move(*unlisted));
    } catch (...) {
      listener_.FolderLeft(subFolderText, finalName);
      throw;
    }
    listener_.FolderLeft(subFolderText, finalName);
  }

  // Renames the entry to its lower-case form; `finalName` gets the name it
  // ends with, and only once the rename is over: a fault leaves it as it was.
  void lowerCaseEntry(FolderListing& listing, const Entry& entry, const std::string& folderText,
                      std::string& finalName) {
    if (const std::optional<ParkedName> parked = parseTemporaryName(entry.name)) {
      finalName = recoverEntry(listing, entry, folderText, *parked);
      return;
    }
    if (!hasCapitals(entry.name)) {
      finalName = entry.name;
      return;
    }
    if (!isValidUtf8(entry.name)) {
      refuse(folderText + entry.name, RefusalReason::NotValidText, {});
      finalName = entry.name;
      return;
    }
    assignLowerCaseForm(entry.name, lowered_);
    RenameResult result = listing.rename(entry, lowered_);
    switch (result.outcome) {
      case RenameResult::Outcome::Renamed:
        ++summary_.renamed;
        listener_.EntryRenamed(folderText, entry.name, lowered_);
        // The two texts trade their rooms, so neither is copied nor grows.
        finalName.swap(lowered_);
        return;
      case RenameResult::Outcome::Vanished: finalName = entry.name; return;
      case RenameResult::Outcome::Refused: break;
    }
    refuse(folderText + entry.name, result.reason, refusalDetail(folderText, result), lowered_);
    finalName = result.keptName.empty() ? entry.name : std::move(result.keptName);
  }

  // An entry under the temporary name of a two-step rename that was cut
  // short, by a killed process or a put-back that failed: it gets its
  // lower-case name where that is free, else its old one, else it stays and
  // is reported with both names. So is a name kept only in part.
  std::string recoverEntry(FolderListing& listing, const Entry& entry, const std::string& folderText,
                           const ParkedName& parked) {
    const std::string oldName(parked.oldName);
    if (!parked.whole) {
      refuse(folderText + oldName + "…", RefusalReason::Stranded, folderText + entry.name);
      return entry.name;
    }
    std::string lowered = lowerCaseForm(oldName);
    for (const std::string& name : {lowered, oldName}) {
      const RenameResult result = listing.rename(entry, name);
      if (result.outcome == RenameResult::Outcome::Vanished) return entry.name;
      if (result.outcome == RenameResult::Outcome::Renamed) {
        ++summary_.recovered;
        listener_.EntryRecovered(folderText, entry.name, name);
        if (name == oldName) refuse(folderText + oldName, RefusalReason::NameTaken, {}, std::move(lowered));
        return name;
      }
      if (!result.isNameTaken()) break;
    }
    refuse(folderText + oldName, RefusalReason::Stranded, folderText + entry.name, std::move(lowered));
    return entry.name;
  }

  // What the report says beside a refused rename's reason.
  static std::string refusalDetail(const std::string& folderText, RenameResult& result) {
    switch (result.reason) {
      case RefusalReason::Stranded: return folderText + result.keptName;
      case RefusalReason::TwoNames: return std::move(result.secondName);
      case RefusalReason::RenameFailed: return std::move(result.systemWords);
      default: return {};
    }
  }

  void refuse(std::string path, RefusalReason reason, std::string detail, std::string lowered = {}) {
    ++summary_.refused;
    listener_.EntryRefused(Refusal{std::move(path), std::move(lowered), reason, std::move(detail)});
  }

  WalkListener& listener_;
  FileSystem& fileSystem_;
  WalkSummary summary_;
  // The lower-case form of the entry in hand, its room reused for every
  // entry of the walk: no level uses it across the walk of another.
  std::string lowered_;
};

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string workingFolderText(std::string_view folderPath) {
  while (!folderPath.empty() && isBlank(folderPath.front())) folderPath.remove_prefix(1);
  while (!folderPath.empty() && isBlank(folderPath.back())) folderPath.remove_suffix(1);
  std::string text(folderPath);
  if (!text.empty() && text.back() != kSeparator) text += kSeparator;
  return text;
}

std::string_view folderPathOf(std::string_view folderText) {
  if (folderText.size() > 1 && folderText.back() == kSeparator) folderText.remove_suffix(1);
  return folderText;
}

std::string_view folderNameOf(std::string_view folderText) {
  const std::string_view path = folderPathOf(folderText);
  return path.substr(path.rfind(kSeparator) + 1);
}

WalkSummary LowerCaseFolderTree(std::string_view folderPath, WalkListener& listener, FileSystem& fileSystem) {
  Walk walk(listener, fileSystem);
  walk.convertTree(workingFolderText(folderPath));
  return walk.summary();
}

}  // namespace rescase
