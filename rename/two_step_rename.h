#pragma once
// The case-only rename on volumes that ignore case, written once over the
// one operation that each platform's layer supplies.

#include <string_view>

#include "file_system.h"

namespace rescase {

// Renames inside one folder, as a platform's layer does them.
class NoReplaceRenames {
 public:
  virtual ~NoReplaceRenames() = default;

  // Renames `from` to `to` without ever replacing an entry. A refusal with
  // RefusalReason::NameTaken when `to` resolves to any entry: on a volume
  // that ignores case, the entry itself too.
  virtual RenameResult renameNoReplace(std::string_view from, std::string_view to) = 0;
};

// A case-only rename that the volume may see as a rename onto the entry
// itself: the new spelling resolves to the entry, so nothing can tell from
// the name whether a different entry holds it. The entry is moved to a
// temporary name in the same folder and the no-replace rename is asked
// again: a name still taken now is taken by a different entry, and the entry
// is put back. If even that fails, the result says under which temporary
// name the entry is left.
RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName);

// A number that tells this process's temporary names from another's.
unsigned long currentProcessNumber();

}  // namespace rescase
