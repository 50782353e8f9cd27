#include "rename/two_step_rename.h"

#include <exception>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "rename/lower_case.h"
#include "rename/temporary_name.h"

namespace rescase {
namespace {

// Fresh for every rename, so that no other rename, in this process or in
// another, picks the same temporary name for an entry of the same name.
std::uint64_t randomTag() {
  static std::mutex mutex;
  static std::random_device device;
  const std::lock_guard lock(mutex);
  return (std::uint64_t(device()) << 32) ^ device();
}

// Moves `name` to a temporary name that no entry holds, and says which in
// `temporary`.
RenameResult moveToTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string& temporary) {
  RenameResult result = RenameResult::refused(RefusalReason::NameTaken);
  for (int attempt = 0; attempt < 4 && result.isNameTaken(); ++attempt) {
    temporary = temporaryNameFor(name, randomTag());
    result = folder.renameNoReplace(name, temporary);
  }
  return result;
}

// The system's words for a fault, without the layer's own words around them.
std::string wordsOf(const std::exception& fault) {
  if (const auto* error = dynamic_cast<const std::system_error*>(&fault)) return error->code().message();
  return fault.what();
}

bool putBack(NoReplaceRenames& folder, const std::string& temporary, std::string_view name) {
  try {
    return folder.renameNoReplace(temporary, name).outcome == RenameResult::Outcome::Renamed;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName) {
  if (!equalsIgnoringCase(name, newName)) return RenameResult::refused(RefusalReason::NameTaken);
  std::string temporary;
  try {
    if (RenameResult moved = moveToTemporaryName(folder, name, temporary);
        moved.outcome != RenameResult::Outcome::Renamed)
      return moved;
  } catch (const std::system_error& fault) {
    // A signal, or a FUSE server that answers so: nothing is wrong with the
    // folder, so its other entries are still converted.
    if (fault.code() != std::errc::interrupted) throw;
    return RenameResult::refused(RefusalReason::RenameFailed, fault.code().message());
  }
  std::optional<std::string> fault;
  RenameResult result = RenameResult::renamed();
  try {
    result = folder.renameNoReplace(temporary, newName);
  } catch (const std::exception& error) {
    fault = wordsOf(error);
  }
  if (!fault && result.outcome == RenameResult::Outcome::Renamed) return result;
  if (!putBack(folder, temporary, name)) return RenameResult::refused(RefusalReason::Stranded, temporary);
  if (fault) return RenameResult::refused(RefusalReason::RenameFailed, std::move(*fault));
  return result;
}

}  // namespace rescase
