#pragma once
// The case-only rename on volumes that ignore case, written once over the
// one operation that each platform's layer supplies.

#include <atomic>
#include <string_view>

#include "rename/file_system.h"

namespace rescase {

// Which name an entry is to keep where a rename can only half happen: a
// layer that renames by hard link and unlink, where the unlink fails, leaves
// the entry under both names and removes the other one again where it can.
enum class KeepName { From, To };

// Renames inside one folder, as a platform's layer does them.
class NoReplaceRenames {
 public:
  virtual ~NoReplaceRenames() = default;

  // Renames `from` to `to` without ever replacing an entry. A refusal with
  // RefusalReason::NameTaken when `to` resolves to any entry: on a volume
  // that ignores case, the entry itself too. Where the entry is left under
  // two names, a RefusalReason::TwoNames result with `keep` as its kept
  // name wherever that could be held. Faults that are not refusals are
  // thrown as std::system_error; a rename that fails has not happened.
  // `from` and `to` are names in the folder, or a name in a temporary
  // folder of the two-step rename there (see Parking::path).
  virtual RenameResult renameNoReplace(std::string_view from, std::string_view to, KeepName keep) = 0;

  // Makes an empty folder `name`; false where the name is held. Faults are
  // thrown as std::system_error.
  virtual bool makeFolder(std::string_view name) = 0;

  // Removes the folder `name` where it is empty; false where it cannot be.
  virtual bool removeFolder(std::string_view name) = 0;

  // Whether an entry has the name (a name as for renameNoReplace), looked
  // up afresh; true also where the look cannot tell.
  virtual bool holds(std::string_view name) = 0;
};

// For a rename of `name` to `newName` that the no-replace rename refused as
// taken. Where the two differ only in case, the new spelling may resolve to
// the entry itself, so nothing can tell from the name whether a different
// entry holds it: the entry is parked, under a temporary name in the same
// folder or in a temporary folder of its own there (see temporary_name.h),
// and the no-replace rename is asked again. The temporary name holds the
// spelling of the two with capitals, the walk's old one or an undo's new
// one: the other is its lower-case form, so that name alone says both. A name
// still taken now is taken by a different entry, and the entry is put back.
// Where they differ in more, the name is taken, and nothing is renamed.
//
// Every way out leaves the entry under its old name, its new one, or the
// name the result gives: a refusal or a fault of the second step puts the
// entry back (the fault as RefusalReason::RenameFailed, with the system's
// words), and where even that fails the result is RefusalReason::Stranded
// with where it is parked. Where the parked entry is gone from its
// temporary name before the second step or the put-back (another run found
// the name and finished the rename, or another program moved it), the
// result is Vanished: nothing is left there, and the rename is not this
// one's; a temporary name that a fresh look still finds is reported. An
// entry left under two names by either step is a RefusalReason::TwoNames
// result as the step gave it, with nothing more renamed. A fault of the
// first step is thrown as it came, the entry keeping its old name; an
// interrupted one (EINTR) is a RenameFailed refusal instead, and the walk
// goes on. A process killed between the steps leaves the temporary name,
// which the next walk recovers, and the next undo of the same journal
// finishes.
RenameResult renameThroughTemporaryName(NoReplaceRenames& folder, std::string_view name, std::string_view newName);

// Marks, while it lives, renames that a process must not end in the middle
// of: from the first step of a two-step rename to the end of its second (or
// of the put-back), and a rename onto a reservation. A process ended there
// leaves a name that only a later walk can finish.
class UnfinishedRename {
 public:
  UnfinishedRename() { underway_.fetch_add(1, std::memory_order_seq_cst); }
  ~UnfinishedRename() { underway_.fetch_sub(1, std::memory_order_seq_cst); }
  UnfinishedRename(const UnfinishedRename&) = delete;
  UnfinishedRename& operator=(const UnfinishedRename&) = delete;

  // Whether one is underway. Async-signal-safe: a stop signal's handler
  // asks it, and ends the process at once only where none is.
  static bool underway() { return underway_.load(std::memory_order_seq_cst) != 0; }

 private:
  static inline std::atomic<int> underway_{0};
  static_assert(std::atomic<int>::is_always_lock_free);
};

}  // namespace rescase
