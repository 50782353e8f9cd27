#pragma once

#include <string>

namespace rescase {

// Why an entry keeps its old name, or why the entries inside a folder do.
// Each front end words these in one place of its own.
enum class RefusalReason {
  NameTaken,         // a different entry already holds the lower-case name
  ReadOnly,          // the medium is read-only
  PermissionDenied,
  InUse,
  NameTooLong,
  NotValidText,      // not valid text: its letters cannot be told from the bytes of its characters
  Stranded,          // a two-step rename could not put it back; see Refusal::detail
  TwoNames,          // a hard link's other name could not be removed; the second name in Refusal::detail
  CannotList,        // a folder whose entries could not be listed; see Refusal::detail
};

struct Refusal {
  // The entry's full path as the walk built it. For CannotList the folder's
  // path after its own rename, where the user finds it afterwards.
  std::string path;
  std::string lowerCaseName;  // the name it should have had; empty for NotValidText and CannotList
  RefusalReason reason;
  // Stranded: the temporary name the entry now has. TwoNames: the name
  // the entry holds besides its old one (or, where that is gone, its new
  // one), both naming the one file. CannotList: the
  // system's words for why (permission denied, I/O error).
  std::string detail;
};

}  // namespace rescase
