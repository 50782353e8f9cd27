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
    // The old name is the one to keep: no temporary name is ever left by
    // choice.
    result = folder.renameNoReplace(name, temporary, KeepName::From);
  }
  return result;
}

// The system's words for a fault, without the layer's own words around them.
std::string wordsOf(const std::exception& fault) {
  if (const auto* error = dynamic_cast<const std::system_error*>(&fault)) return error->code().message();
  return fault.what();
}

// The entry, under `temporary`, back under `name`; or, where it cannot go
// back, left there.
RenameResult putBack(NoReplaceRenames& folder, const std::string& temporary, std::string_view name) {
  try {
    RenameResult back = folder.renameNoReplace(temporary, name, KeepName::To);
    if (back.outcome == RenameResult::Outcome::Renamed || back.reason == RefusalReason::TwoNames) return back;
  } catch (const std::exception&) {
  }
  return RenameResult::stranded(temporary);
}

}  // namespace

RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName) {
  if (!equalsIgnoringCase(name, newName)) return RenameResult::refused(RefusalReason::NameTaken);
  const UnfinishedRename unfinished;
  std::string temporary;
  try {
    if (RenameResult moved = moveToTemporaryName(folder, name, temporary);
        moved.outcome != RenameResult::Outcome::Renamed)
      return moved;
  } catch (const std::system_error& fault) {
    // A signal, or a FUSE server that answers so: nothing is wrong with the
    // folder, so its other entries are still converted.
    if (fault.code() != std::errc::interrupted) throw;
    return RenameResult::failed(fault.code().message());
  }
  std::optional<std::string> fault;
  RenameResult result = RenameResult::renamed();
  try {
    result = folder.renameNoReplace(temporary, newName, KeepName::To);
  } catch (const std::exception& error) {
    fault = wordsOf(error);
  }
  if (!fault && (result.outcome == RenameResult::Outcome::Renamed || result.reason == RefusalReason::TwoNames))
    return result;
  RenameResult back = putBack(folder, temporary, name);
  if (back.outcome != RenameResult::Outcome::Renamed) return back;
  if (fault) return RenameResult::failed(std::move(*fault));
  return result;
}

}  // namespace rescase
