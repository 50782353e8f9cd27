#pragma once

namespace rescase {

// Why the walk leaves a whole folder alone, neither entering nor renaming it,
// or a file its name. Each front end words these in one place of its own.
enum class SkipReason {
  RepositoryMetadata,  // a version-control system's own folder (.git, .hg, .svn, _darcs, CVS)
  BuildFile,           // a file that a build finds by its exact name; a listener says which (see WalkListener::ReasonToKeepName)
};

}  // namespace rescase
