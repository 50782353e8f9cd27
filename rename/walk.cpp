#include "walk.h"

#include <functional>
#include <stdexcept>
#include <memory>
#include <unordered_set>

#include "lower_case.h"

namespace rescase {
namespace {

RefusalReason reasonFor(RenameStatus status) {
  switch (status) {
    case RenameStatus::NameTaken: return RefusalReason::NameTaken;
    case RenameStatus::ReadOnly: return RefusalReason::ReadOnly;
    case RenameStatus::PermissionDenied: return RefusalReason::PermissionDenied;
    case RenameStatus::InUse: return RefusalReason::InUse;
    case RenameStatus::NameTooLong: return RefusalReason::NameTooLong;
    case RenameStatus::StrandedUnderTemporaryName: return RefusalReason::StrandedUnderTemporaryName;
    case RenameStatus::Renamed:
    case RenameStatus::Vanished: break;
  }
  throw std::logic_error("BUG: rename status is not a refusal");
}

// FNV-1a, 64 bits on every platform.
std::uint64_t fingerprint(std::string_view folderText, std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](char c) { hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
  for (char c : folderText) add(isCapital(c) ? char(c - 'A' + 'a') : c);
  add('\0');
  for (char c : name) add(c);
  return hash;
}

class Walk {
 public:
  explicit Walk(WalkHost& host) : host_(host) {}

  using OpenListing = std::function<std::unique_ptr<FolderListing>()>;

  // One level: from opening the folder's listing to closing it.
  void convertLevel(const std::string& folderText, const OpenListing& open) {
    try {
      const std::unique_ptr<FolderListing> listing = open();
      if (!listing) return;  // a folder that cannot be listed counts as empty
      while (const Entry* entry = listing->next()) {
        host_.ProcessPendingEvents();
        if (entry->name == "." || entry->name == "..") continue;
        if (listing->isFolder(*entry))
          convertLevel(folderText + entry->name + kSeparator,
                       [&listing, entry] { return listing->openFolder(*entry); });
        lowerCaseEntry(*listing, *entry, folderText);
      }
    } catch (...) {
      // The listing is closed by now; the parent goes on with its next entry.
      ++summary_.failedLevels;
      host_.ShowMessageBox(kPartialFailureMessage);
    }
  }

  WalkSummary summary() && { return std::move(summary_); }

 private:
  void lowerCaseEntry(FolderListing& listing, const Entry& entry, const std::string& folderText) {
    // Also what makes an entry that a listing yields again, under the name
    // it was just given, change nothing.
    if (!hasCapitals(entry.name)) return;
    if (!isValidUtf8(entry.name)) {
      refuse(folderText, entry.name, {}, RefusalReason::NotValidText, {});
      return;
    }
    std::string lowered = lowerCaseForm(entry.name);
    RenameResult result = listing.rename(entry, lowered);
    switch (result.status) {
      case RenameStatus::Renamed:
        ++summary_.renamed;
        host_.EntryRenamed(folderText, entry.name, lowered);
        return;
      case RenameStatus::Vanished: return;
      default:
        refuse(folderText, entry.name, std::move(lowered), reasonFor(result.status),
               std::move(result.strandedAs));
    }
  }

  // A listing can yield an entry again after it was renamed, and then a
  // sub-folder is walked a second time, under its new name: its refused
  // entries are counted once, by their place in the folder's final spelling.
  void refuse(const std::string& folderText, const std::string& name, std::string lowered,
              RefusalReason reason, std::string strandedAs) {
    if (!refusedSeen_.insert(fingerprint(folderText, name)).second) return;
    ++summary_.refusedCount;
    Refusal refusal{folderText + name, std::move(lowered), reason, std::move(strandedAs)};
    host_.EntryRefused(refusal);
    if (summary_.refused.size() < WalkSummary::kRefusalsKept) summary_.refused.push_back(std::move(refusal));
  }

  WalkHost& host_;
  WalkSummary summary_;
  std::unordered_set<std::uint64_t> refusedSeen_;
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

WalkSummary LowerCaseFolderTree(std::string_view folderPath, WalkHost& host, FileSystem& fileSystem) {
  Walk walk(host);
  const std::string folderText = workingFolderText(folderPath);
  walk.convertLevel(folderText, [&] { return fileSystem.openFolder(folderText); });
  return std::move(walk).summary();
}

}  // namespace rescase
