/*
 * Turns the reasons for a refusal or a skip into fixed text, once as a phrase for people and once
 * as a code for scripts. The two forms are separate switches, so a phrase can be reworded without
 * changing what a script matches on. The results are views of string literals and stay valid for
 * the whole run.
 */
#include "cli/refusal_words.h"

namespace rescase::cli {

// The undo puts this between colons, as in "refused: a -> b: in use", so a phrase has no capital
// at its start and no full stop.
std::string_view describe(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::NameTaken: return "a different entry already holds the name";
    case RefusalReason::ReadOnly: return "read-only medium";
    case RefusalReason::PermissionDenied: return "permission denied";
    case RefusalReason::InUse: return "in use";
    case RefusalReason::NameTooLong: return "name too long";
    case RefusalReason::NotValidText: return "not valid UTF-8";
    case RefusalReason::RenameFailed: return "the rename failed";
    // The undo adds the folder and the kept name after this phrase, which is why it ends where a
    // path can follow.
    case RefusalReason::Stranded: return "left under a temporary name";
    case RefusalReason::TwoNames: return "left with a second name";
    case RefusalReason::CannotList: return "cannot be listed";
    case RefusalReason::Gone: return "no longer there";
    case RefusalReason::Replaced: return "not the entry that was renamed: another one has its name now";
  }
  // Reached only by a value that no case names. With no default label, a compiler can still warn
  // of an enumerator left out.
  return "unknown reason";
}

std::string_view reasonCode(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::NameTaken: return "name_taken";
    case RefusalReason::ReadOnly: return "read_only";
    case RefusalReason::PermissionDenied: return "permission_denied";
    case RefusalReason::InUse: return "in_use";
    case RefusalReason::NameTooLong: return "name_too_long";
    // The code differs from the enumerator's name; scripts see only the code.
    case RefusalReason::NotValidText: return "not_utf8";
    case RefusalReason::RenameFailed: return "rename_failed";
    case RefusalReason::Stranded: return "stranded";
    case RefusalReason::TwoNames: return "two_names";
    case RefusalReason::CannotList: return "cannot_list";
    case RefusalReason::Gone: return "gone";
    case RefusalReason::Replaced: return "replaced";
  }
  return "unknown";
}

std::string_view describe(SkipReason reason) {
  switch (reason) {
    case SkipReason::RepositoryMetadata: return "the repository's own files are never renamed";
    case SkipReason::BuildFile: return "a build finds this file by its exact name, outside resource folders";
  }
  return "unknown reason";
}

std::string_view reasonCode(SkipReason reason) {
  switch (reason) {
    case SkipReason::RepositoryMetadata: return "repository_metadata";
    case SkipReason::BuildFile: return "build_file";
  }
  return "unknown";
}

}  // namespace rescase::cli
