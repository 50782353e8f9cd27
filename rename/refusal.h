#pragma once

#include <string>
#include <string_view>

namespace rescase {

// Why an entry keeps its old name.
enum class RefusalReason {
  NameTaken,         // a different entry already holds the lower-case name
  ReadOnly,          // the medium is read-only
  PermissionDenied,
  InUse,
  NameTooLong,
  NotValidText,      // not valid UTF-8: its letters cannot be told from the bytes of its characters
  StrandedUnderTemporaryName,  // a two-step rename could not put it back; see Refusal::strandedAs
};

struct Refusal {
  std::string path;           // the entry's full path as the walk built it
  std::string lowerCaseName;  // the name it should have had; empty for NotValidText
  RefusalReason reason;
  std::string strandedAs;     // the temporary name it now has, for StrandedUnderTemporaryName
};

// The reason in plain English words, for logs and the command line.
std::string_view describe(RefusalReason reason);

}  // namespace rescase
