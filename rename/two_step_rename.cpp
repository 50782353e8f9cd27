#include "two_step_rename.h"

#include <string>

namespace rescase {
namespace {

// Moves `name` to a fresh name in the same folder that no entry holds, and
// says which in `temporary`.
RenameResult moveToTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string& temporary) {
  static unsigned counter = 0;
  RenameResult result = RenameResult::refused(RefusalReason::NameTaken);
  for (int attempt = 0; attempt < 100 && result.isNameTaken(); ++attempt) {
    temporary = ".rescase-" + std::to_string(currentProcessNumber()) + "-" + std::to_string(++counter);
    result = folder.renameNoReplace(name, temporary);
  }
  return result;
}

}  // namespace

RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName) {
  std::string temporary;
  if (RenameResult moved = moveToTemporaryName(folder, name, temporary);
      moved.outcome != RenameResult::Outcome::Renamed)
    return moved;
  RenameResult result = folder.renameNoReplace(temporary, newName);
  if (result.outcome == RenameResult::Outcome::Renamed) return result;
  if (folder.renameNoReplace(temporary, name).outcome != RenameResult::Outcome::Renamed)
    return RenameResult::refused(RefusalReason::Stranded, temporary);
  return result;
}

}  // namespace rescase
