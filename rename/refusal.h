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
  RenameFailed,      // the rename failed with a fault and was undone; see Refusal::detail
  Stranded,          // left under a temporary name; see Refusal::detail
  TwoNames,          // a hard link's other name could not be removed; the second name in Refusal::detail
  CannotList,        // a folder whose entries could not be listed; see Refusal::detail
  Gone,              // undoing: no entry holds the name that was given any more
  Replaced,          // undoing: a different entry holds the name that was given
};

struct Refusal {
  // The entry's full path as the walk built it. For CannotList the folder's
  // path after its own rename, where the user finds it afterwards. For
  // Stranded the path under its old name; where a temporary name could keep
  // only the beginning of that, the beginning and "…".
  std::string path;
  // The name it should have had; empty for NotValidText, CannotList and a
  // Stranded entry whose old name is not known whole.
  std::string lowerCaseName;
  RefusalReason reason;
  // Stranded: the full path of the temporary name the entry is left under.
  // TwoNames: the name the entry holds besides its old one (or, where that
  // is gone, its new one), both naming the one file. RenameFailed and
  // CannotList: the system's words for why (permission denied, I/O error).
  std::string detail;
};

}  // namespace rescase
