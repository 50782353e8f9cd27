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

// Parks `name` where no entry is, and says where in `parking`: a fresh
// temporary name that holds `spelling`, or a fresh temporary folder that the
// entry is moved into under `spelling`.
RenameResult park(NoReplaceRenames& folder, std::string_view name, std::string_view spelling, Parking& parking) {
  RenameResult result = RenameResult::refused(RefusalReason::NameTaken);
  for (int attempt = 0; attempt < 4 && result.isNameTaken(); ++attempt) {
    parking = parkingFor(spelling, randomTag());
    if (!parking.folder.empty() && !folder.makeFolder(parking.folder)) continue;
    // The old name is the one to keep: no temporary name is ever left by
    // choice.
    try {
      result = folder.renameNoReplace(name, parking.path(), KeepName::From);
    } catch (...) {
      if (!parking.folder.empty()) folder.removeFolder(parking.folder);
      throw;
    }
    if (!parking.folder.empty() && result.outcome != RenameResult::Outcome::Renamed) folder.removeFolder(parking.folder);
  }
  return result;
}

// The system's words for a fault, without the layer's own words around them.
std::string wordsOf(const std::exception& fault) {
  if (const auto* error = dynamic_cast<const std::system_error*>(&fault)) return error->code().message();
  return fault.what();
}

// Whether a step that found no entry under the temporary name `parked`
// found it gone by another program's hand: another run that found the name
// and finished the rename (and reports it), or a program that moved or
// removed it. It is not left there then, and no more this rename's than an
// entry gone before the first step. Where a fresh look still finds the
// name, the step's answer was a fault.
bool leftByAnotherHand(NoReplaceRenames& folder, const RenameResult& result, const std::string& parked) {
  return result.outcome == RenameResult::Outcome::Vanished && !folder.holds(parked);
}

// The entry, parked at `parked`, back under `name`; or, where it cannot go
// back, left there.
RenameResult putBack(NoReplaceRenames& folder, const std::string& parked, std::string_view name) {
  try {
    RenameResult back = folder.renameNoReplace(parked, name, KeepName::To);
    if (back.outcome == RenameResult::Outcome::Renamed || back.reason == RefusalReason::TwoNames ||
        leftByAnotherHand(folder, back, parked))
      return back;
  } catch (const std::exception&) {
  }
  return RenameResult::stranded(parked);
}

// The end of a two-step rename: its temporary folder goes once the entry
// has left it (a folder that still holds it cannot be removed).
RenameResult unparked(NoReplaceRenames& folder, const Parking& parking, RenameResult result) {
  if (!parking.folder.empty()) folder.removeFolder(parking.folder);
  return result;
}

}  // namespace

RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName) {
  if (!equalsIgnoringCase(name, newName)) return RenameResult::refused(RefusalReason::NameTaken);
  const UnfinishedRename unfinished;
  Parking parking;
  try {
    if (RenameResult parked = park(folder, name, hasCapitals(name) ? name : newName, parking);
        parked.outcome != RenameResult::Outcome::Renamed)
      return parked;
  } catch (const std::system_error& fault) {
    // A signal, or a FUSE server that answers so: nothing is wrong with the
    // folder, so its other entries are still converted.
    if (fault.code() != std::errc::interrupted) throw;
    return RenameResult::failed(fault.code().message());
  }
  const std::string parked = parking.path();
  std::optional<std::string> fault;
  RenameResult result = RenameResult::renamed();
  try {
    result = folder.renameNoReplace(parked, newName, KeepName::To);
    if (result.outcome == RenameResult::Outcome::Vanished && !leftByAnotherHand(folder, result, parked))
      fault = std::make_error_code(std::errc::no_such_file_or_directory).message();
  } catch (const std::exception& error) {
    fault = wordsOf(error);
  }
  if (!fault && (result.outcome != RenameResult::Outcome::Refused || result.reason == RefusalReason::TwoNames))
    return unparked(folder, parking, std::move(result));
  RenameResult back = putBack(folder, parked, name);
  if (back.outcome != RenameResult::Outcome::Renamed) return unparked(folder, parking, std::move(back));
  if (fault) return unparked(folder, parking, RenameResult::failed(std::move(*fault)));
  return unparked(folder, parking, std::move(result));
}

}  // namespace rescase
