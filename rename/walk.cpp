#include "walk.h"

#include <exception>
#include <optional>
#include <unordered_set>

#include "fingerprint.h"
#include "lower_case.h"
#include "temporary_name.h"

namespace rescase {
namespace {

// Whether `name` is `spelling`, or another spelling of it where the platform
// resolves names without regard to case.
bool namesMatch(std::string_view name, std::string_view spelling) {
  return kNamesIgnoreCase ? equalsIgnoringCase(name, spelling) : name == spelling;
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
      refuse(FolderId{}, std::string(folderPathOf(folderText)), {}, RefusalReason::CannotList, std::move(*unlisted));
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
      while (!summary_.stopped) {
        const Entry* entry = listing.next();
        if (!entry) break;
        listener_.EntryListed();
        if (listener_.StopRequested()) {
          summary_.stopped = true;
          break;
        }
        if (entry->name == "." || entry->name == "..") continue;
        if (!listing.isFolder(*entry)) {
          listener_.EntryFinished(folderText, lowerCaseEntry(listing, *entry, folderText));
        } else if (isRepositoryMetadata(listing, *entry)) {
          skip(listing.id(), folderText + entry->name, entry->name, SkipReason::RepositoryMetadata);
          listener_.EntryFinished(folderText, entry->name);
        } else {
          const std::string subFolderText = folderText + entry->name + kSeparator;
          listener_.FolderEntered(subFolderText);
          std::optional<std::string> unlisted = convertLevel(subFolderText, &listing, entry);
          // A stopped walk renames nothing more, the folders it is in neither.
          const std::string finalName =
              summary_.stopped ? entry->name : lowerCaseEntry(listing, *entry, folderText);
          if (unlisted)
            refuse(listing.id(), folderText + finalName, entry->name, RefusalReason::CannotList,
                   std::move(*unlisted));
          listener_.FolderLeft(subFolderText, finalName);
        }
      }
    } catch (const std::exception& fault) {
      levelFailed(folderText, fault.what());
    } catch (...) {
      levelFailed(folderText, {});
    }
    return std::nullopt;
  }

  // The listing is closed by now; the parent goes on with its next entry.
  void levelFailed(const std::string& folderText, std::string_view error) {
    ++summary_.failedLevels;
    listener_.LevelFailed(folderText, error);
  }

  // Renames the entry to its lower-case form; the name it ends with.
  std::string lowerCaseEntry(FolderListing& listing, const Entry& entry, const std::string& folderText) {
    if (const std::optional<ParkedName> parked = parseTemporaryName(entry.name))
      return recoverEntry(listing, entry, folderText, *parked);
    // Also what makes an entry that a listing yields again, under the name
    // it was just given, change nothing.
    if (!hasCapitals(entry.name)) return entry.name;
    if (!isValidUtf8(entry.name)) {
      refuse(listing.id(), folderText + entry.name, entry.name, RefusalReason::NotValidText, {});
      return entry.name;
    }
    std::string lowered = lowerCaseForm(entry.name);
    RenameResult result = listing.rename(entry, lowered);
    switch (result.outcome) {
      case RenameResult::Outcome::Renamed:
        ++summary_.renamed;
        listener_.EntryRenamed(folderText, entry.name, lowered);
        return lowered;
      case RenameResult::Outcome::Vanished: return entry.name;
      case RenameResult::Outcome::Refused: break;
    }
    const bool stranded = result.reason == RefusalReason::Stranded;
    const std::string finalName = stranded ? result.detail : entry.name;
    refuse(listing.id(), folderText + entry.name, entry.name, result.reason,
           stranded ? folderText + finalName : std::move(result.detail), std::move(lowered));
    return finalName;
  }

  // An entry under the temporary name of a two-step rename that was cut
  // short, by a killed process or a put-back that failed: it gets its
  // lower-case name where that is free, else its old one, else it stays and
  // is reported with both names. So is a name kept only in part.
  std::string recoverEntry(FolderListing& listing, const Entry& entry, const std::string& folderText,
                           const ParkedName& parked) {
    const std::string oldName(parked.oldName);
    if (!parked.whole) {
      refuse(listing.id(), folderText + oldName + "…", entry.name, RefusalReason::Stranded, folderText + entry.name);
      return entry.name;
    }
    std::string lowered = lowerCaseForm(oldName);
    for (const std::string& name : {lowered, oldName}) {
      const RenameResult result = listing.rename(entry, name);
      if (result.outcome == RenameResult::Outcome::Vanished) return entry.name;
      if (result.outcome == RenameResult::Outcome::Renamed) {
        ++summary_.recovered;
        listener_.EntryRecovered(folderText, entry.name, name);
        // Under the old name, keyed as the entry a listing yields again.
        if (name == oldName)
          refuse(listing.id(), folderText + oldName, oldName, RefusalReason::NameTaken, {}, std::move(lowered));
        return name;
      }
      if (!result.isNameTaken()) break;
    }
    refuse(listing.id(), folderText + oldName, entry.name, RefusalReason::Stranded, folderText + entry.name,
           std::move(lowered));
    return entry.name;
  }

  enum class Report : char { Refusal, CannotList, Skip };

  // A listing can yield an entry again after it was renamed, and then a
  // sub-folder is walked a second time, under its new name: each refusal and
  // each skip is reported once, by the folder that holds the entry and the
  // entry's name, which the second walk sees again. A folder that cannot be
  // listed may also be refused its rename: two refusals of one entry.
  void refuse(FolderId folder, std::string path, std::string_view name, RefusalReason reason, std::string detail,
              std::string lowered = {}) {
    if (!firstReport(folder, name, reason == RefusalReason::CannotList ? Report::CannotList : Report::Refusal))
      return;
    ++summary_.refused;
    listener_.EntryRefused(Refusal{std::move(path), std::move(lowered), reason, std::move(detail)});
  }

  void skip(FolderId folder, const std::string& path, std::string_view name, SkipReason reason) {
    if (firstReport(folder, name, Report::Skip)) listener_.FolderSkipped(path, reason);
  }

  bool firstReport(FolderId folder, std::string_view name, Report report) {
    const char kind = char(report);
    return reportedSeen_
        .insert(Fingerprint().add(folder.volume).add(folder.file).add(name).add(std::string_view(&kind, 1)).value())
        .second;
  }

  WalkListener& listener_;
  FileSystem& fileSystem_;
  WalkSummary summary_;
  std::unordered_set<std::uint64_t> reportedSeen_;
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

WalkSummary LowerCaseFolderTree(std::string_view folderPath, WalkListener& listener, FileSystem& fileSystem) {
  Walk walk(listener, fileSystem);
  walk.convertTree(workingFolderText(folderPath));
  return walk.summary();
}

}  // namespace rescase
