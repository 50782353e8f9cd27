#include "rename/walk.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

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

// The walk keeps its levels on a stack of its own, not the machine's: a
// tree can be as deep as paths reach one openat at a time, far deeper than
// a thread's stack holds frames. One folder text serves every open level,
// each level's text the beginning of the next one's, so memory grows with
// the length of the path, not with its square.
class Walk {
 public:
  Walk(WalkListener& listener, FileSystem& fileSystem) : listener_(listener), fileSystem_(fileSystem) {}

  void convertTree(std::string folderText) {
    listener_.WalkStarted(folderText);
    folderText_ = std::move(folderText);
    std::optional<std::string> unlisted;
    try {
      unlisted = openLevel(nullptr);
    } catch (const std::exception& fault) {
      levelFailed(fault.what());
    } catch (...) {
      levelFailed({});
    }
    if (unlisted)
      refuse(std::string(folderPathOf(folderText_)), RefusalReason::CannotList, std::move(*unlisted));
    while (!levels_.empty()) {
      std::optional<std::string> fault;
      try {
        if (convertEntries()) continue;
      } catch (const std::exception& caught) {
        fault.emplace(caught.what());
      } catch (...) {
        fault.emplace();
      }
      closeLevel(std::move(fault));
    }
    reportParkedChosenFolder(folderText_);
  }

  WalkSummary summary() const { return summary_; }

 private:
  // One open folder: from opening its listing to closing it.
  struct Level {
    std::unique_ptr<FolderListing> listing;
    // folderText_ up to here is this folder's text.
    std::size_t textLength = 0;
    // A listing can yield an entry again after it was renamed, under its
    // new name, and a folder so would be walked twice: the names this level
    // gave are passed over before anyone hears of them. No entry that was
    // listed before can hold such a name, as a rename never replaces one.
    NameSet givenNames;
    // The entry of the sub-folder whose level is open, or just ended; the
    // listing keeps it valid, as it is not asked for another meanwhile.
    const Entry* subFolder = nullptr;
  };

  // Opens the folder that folderText_ names, `folder` of the innermost
  // level or the chosen one, and makes it the innermost level. The error
  // words when it cannot be listed; it counts as empty then.
  std::optional<std::string> openLevel(const Entry* folder) {
    OpenedFolder opened =
        folder ? levels_.back().listing->openFolder(*folder) : fileSystem_.openFolder(folderText_);
    if (!opened.listing) {
      if (opened.problem == OpenedFolder::Problem::CannotList) return std::move(opened.error);
      return std::nullopt;  // nothing there, or a file: nothing to convert
    }
    levels_.push_back({std::move(opened.listing), folderText_.size(), takeNameSet(), nullptr});
    return std::nullopt;
  }

  // The innermost level's entries in listing order, up to a sub-folder whose
  // level it opens (true) or to the end of the listing or of the walk.
  bool convertEntries() {
    Level& level = levels_.back();
    FolderListing& listing = *level.listing;
    // Asked once each time the level is taken up again, not for each entry.
    FolderListing& entrySource = listing.entrySource();
    while (!summary_.stopped) {
      const Entry* entry = entrySource.next();
      if (!entry) break;
      if (level.givenNames.contains(entry->name)) continue;
      listener_.EntryListed();
      if (listener_.StopRequested()) {
        summary_.stopped = true;
        break;
      }
      if (isDotEntry(entry->name)) continue;
      if (entrySource.isFolder(*entry)) {
        if (isRepositoryMetadata(listing, *entry)) {
          listener_.FolderSkipped(folderText_ + entry->name, SkipReason::RepositoryMetadata);
          listener_.EntryFinished(folderText_, entry->name, Entry::Kind::Folder);
        } else if (enterSubFolder(*entry)) {
          return true;
        }
        continue;
      }
      // Asked once: both the listener's question and the rename need it.
      const bool capitals = hasCapitals(entry->name);
      if (const std::optional<SkipReason> kept =
              capitals ? listener_.ReasonToKeepName(folderText_, entry->name) : std::nullopt) {
        listener_.FolderSkipped(folderText_ + entry->name, *kept);
        listener_.EntryFinished(folderText_, entry->name, entry->kind);
        continue;
      }
      const std::string_view finalName = lowerCaseEntry(listing, *entry, capitals, folderText_);
      listener_.EntryFinished(folderText_, finalName, entry->kind);
      if (isNewName(finalName, *entry)) level.givenNames.insert(finalName);
    }
    return false;
  }

  // Enters `folder` of the innermost level: true once its level is open;
  // a folder that has none (it cannot be listed, is gone, or a fault ended
  // its level as it was opened) is left at once.
  bool enterSubFolder(const Entry& folder) {
    folderText_.append(folder.name).push_back(kSeparator);
    listener_.FolderEntered(folderText_, namesOf(folder.name, wanted_));
    // Owed a FolderLeft from here on.
    levels_.back().subFolder = &folder;
    std::optional<std::string> fault, unlisted;
    try {
      const std::size_t opened = levels_.size();
      unlisted = openLevel(&folder);
      if (levels_.size() > opened) return true;
    } catch (const std::exception& caught) {
      fault.emplace(caught.what());
    } catch (...) {
      fault.emplace();
    }
    leaveSubFolder(std::move(fault), std::move(unlisted));
    return false;
  }

  // Closes the innermost level, whose end `fault` brought where it is set,
  // and leaves its folder in the level that holds it; a fault there ends
  // that level in turn.
  void closeLevel(std::optional<std::string> fault) {
    for (;;) {
      const std::size_t textLength = levels_.back().textLength;
      spareNameSets_.push_back(std::move(levels_.back().givenNames));
      levels_.pop_back();  // its listing closed, before its folder is renamed
      folderText_.resize(textLength);
      if (levels_.empty()) {
        if (fault) levelFailed(*fault);
        return;
      }
      try {
        leaveSubFolder(std::move(fault), std::nullopt);
        return;
      } catch (const std::exception& caught) {
        fault.emplace(caught.what());
      } catch (...) {
        fault.emplace();
      }
    }
  }

  // The sub-folder of the innermost level, whose own level is over, with
  // folderText_ still its text: its fault reported, then its own rename or
  // refusal, and its FolderLeft, also when a fault ends the innermost level.
  void leaveSubFolder(std::optional<std::string> fault, std::optional<std::string> unlisted) {
    Level& level = levels_.back();
    const Entry& folder = *level.subFolder;
    level.subFolder = nullptr;
    // Until its rename is over, the folder keeps the name it was entered with.
    finalName_ = folder.name;
    try {
      if (fault) levelFailed(*fault);
      folderText_.resize(level.textLength);
      // A stopped walk renames nothing more, the folders it is in neither.
      if (!summary_.stopped) finalName_ = lowerCaseEntry(*level.listing, folder, hasCapitals(folder.name), folderText_);
      // Refused its rename too, it has two reports.
      if (unlisted)
        refuse(std::string(folderText_).append(finalName_), RefusalReason::CannotList, std::move(*unlisted));
    } catch (...) {
      folderLeft(level.textLength, folder);
      throw;
    }
    folderLeft(level.textLength, folder);
    if (isNewName(finalName_, folder)) level.givenNames.insert(finalName_);
  }

  // FolderLeft for `folder` of the level whose text is `textLength` long,
  // with the text it was entered with.
  void folderLeft(std::size_t textLength, const Entry& folder) {
    folderText_.resize(textLength);
    folderText_.append(folder.name).push_back(kSeparator);
    listener_.FolderLeft(folderText_, finalName_);
    folderText_.resize(textLength);
  }

  // An emptied set of a level that is over, its rooms kept for the next
  // level: a level costs no allocation but where it outgrows them.
  NameSet takeNameSet() {
    if (spareNameSets_.empty()) return {};
    NameSet names = std::move(spareNameSets_.back());
    spareNameSets_.pop_back();
    names.clear();
    return names;
  }

  // The level that folderText_ names has ended, its listing closed.
  void levelFailed(std::string_view error) {
    ++summary_.failedLevels;
    listener_.LevelFailed(folderText_, error);
  }

  // The names that lowerCaseEntry can leave `name` with, told before it
  // runs; `wanted` holds the room of one where it is not `name` itself.
  static FolderNames namesOf(std::string_view name, std::string& wanted) {
    if (const std::optional<ParkedName> parked = parseTemporaryName(name)) {
      // What a temporary folder's entry ends with is known only inside it.
      if (parked->form == ParkedName::Form::Folder) return {name, name};
      assignLowerCaseForm(parked->oldName, wanted);
      return {wanted, parked->oldName};
    }
    if (!hasCapitals(name) || !isValidUtf8(name)) return {name, name};
    assignLowerCaseForm(name, wanted);
    return {wanted, name};
  }

  // Renames the entry, whose name has capitals where `capitals` says so, to
  // its lower-case form, and gives the name it ends with: a view of the
  // entry's own name where it keeps that, else of lowered_ or of kept_, so
  // that no name is copied, valid until the next entry is renamed. A fault
  // leaves the entry's name.
  std::string_view lowerCaseEntry(FolderListing& listing, const Entry& entry, bool capitals,
                                  const std::string& folderText) {
    if (const std::optional<ParkedName> parked = parseTemporaryName(entry.name))
      return keep(recoverEntry(listing, entry, folderText, *parked), entry);
    if (!capitals) return entry.name;
    if (!isValidUtf8(entry.name)) {
      refuse(folderText + entry.name, RefusalReason::NotValidText, {});
      return entry.name;
    }
    const std::string_view lowered = lowerCaseOf(entry.name);
    RenameResult result = listing.rename(entry, lowered);
    switch (result.outcome) {
      case RenameResult::Outcome::Renamed:
        ++summary_.renamed;
        listener_.EntryRenamed(folderText, entry.name, lowered);
        return lowered;
      case RenameResult::Outcome::Vanished: return entry.name;
      case RenameResult::Outcome::Refused: break;
    }
    refuse(folderText + entry.name, result.reason, refusalDetail(folderText, result), std::string(lowered));
    return result.keptName.empty() ? entry.name : keep(std::move(result.keptName), entry);
  }

  // The lower-case form of `name` in lowered_: a view of the beginning of
  // its room, which only grows, so that no resize fills it first.
  std::string_view lowerCaseOf(std::string_view name) {
    if (lowered_.size() < name.size()) lowered_.resize(name.size());
    writeLowerCaseForm(name, lowered_.data());
    return {lowered_.data(), name.size()};
  }

  // The final name `name`, kept in kept_ where it is not the entry's own,
  // so that isNewName can tell by where it lies.
  std::string_view keep(std::string name, const Entry& entry) {
    if (name == entry.name) return entry.name;
    kept_ = std::move(name);
    return kept_;
  }

  // Whether lowerCaseEntry gave the entry a name other than its own: told
  // by where the name lies, without comparing their bytes.
  static bool isNewName(std::string_view finalName, const Entry& entry) {
    return finalName.data() != entry.name.data();
  }

  // An entry under the temporary name of a two-step rename that was cut
  // short, by a killed process or a put-back that failed: it gets its
  // lower-case name where that is free, else its old one, else it stays and
  // is reported with both names.
  std::string recoverEntry(FolderListing& listing, const Entry& entry, const std::string& folderText,
                           const ParkedName& parked) {
    if (parked.form == ParkedName::Form::Folder) return recoverFromFolder(listing, entry, folderText);
    const std::string oldName(parked.oldName);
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

  // A temporary folder of a two-step rename, which holds the entry whose old
  // name was too long for a temporary name of its own. The walk has been
  // inside already, so the entry there has its lower-case name (or its old
  // one, with a line): it moves out under that name, and the folder goes.
  std::string recoverFromFolder(FolderListing& listing, const Entry& folder, const std::string& folderText) {
    std::vector<std::string> held;
    {
      OpenedFolder opened = listing.openFolder(folder);
      if (!opened.listing) return folder.name;  // gone, or it says why when its level is walked
      while (const Entry* inside = opened.listing->next())
        if (!isDotEntry(inside->name)) held.push_back(inside->name);
    }
    // Another run finished it, or was killed before it could remove it; one
    // that is gone meanwhile (looked up by name, not by the listing's
    // number) the other run removed.
    if (held.empty() && (listing.removeEmptyFolder(folder) || listing.identify({folder.name, folder.kind}).empty()))
      return folder.name;
    if (held.size() == 1) {
      const std::string& name = held.front();
      const RenameResult result = listing.moveUp(folder, name, name);
      if (result.outcome == RenameResult::Outcome::Renamed) {
        listing.removeEmptyFolder(folder);
        ++summary_.recovered;
        listener_.EntryRecovered(folderText, folder.name + kSeparator + name, name);
        return name;
      }
      if (result.outcome == RenameResult::Outcome::Vanished) return folder.name;
      refuse(folderText + name, RefusalReason::Stranded, folderText + folder.name + kSeparator + name,
             lowerCaseForm(name));
      return folder.name;
    }
    // Not a folder this program left: nothing is moved out of it.
    refuse(folderText + folder.name, RefusalReason::Stranded, folderText + folder.name);
    return folder.name;
  }

  // The chosen folder is converted, never renamed: one under a temporary
  // name is left there, and said so, with the name it had.
  void reportParkedChosenFolder(const std::string& folderText) {
    const std::string path(folderPathOf(folderText));
    const std::string_view name = folderNameOf(folderText);
    const std::optional<ParkedName> parked = parseTemporaryName(name);
    if (!parked) return;
    if (parked->form == ParkedName::Form::Folder) {
      refuse(path, RefusalReason::Stranded, path);
      return;
    }
    const std::string oldName(parked->oldName);
    refuse(path.substr(0, path.size() - name.size()) + oldName, RefusalReason::Stranded, path, lowerCaseForm(oldName));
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
  // The chosen folder's level, then one for each open sub-folder.
  std::vector<Level> levels_;
  // The innermost level's folder text, or a sub-folder's that it is
  // entering or leaving.
  std::string folderText_;
  // The name the folder in hand ends with, as lowerCaseEntry gives it.
  std::string_view finalName_;
  // The name a folder entered is to get, the lower-case form of the entry
  // in hand, and the name it keeps where that is neither its own nor that
  // form: their rooms are reused for every entry of the walk, as no level
  // uses them across the walk of another.
  std::string wanted_, lowered_, kept_;
  // The sets of levels that are over, to be used again.
  std::vector<NameSet> spareNameSets_;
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
