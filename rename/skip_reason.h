#pragma once

namespace rescase {

// Why the walk leaves a whole folder alone, neither entering nor renaming it.
// Each front end words these in one place of its own.
enum class SkipReason {
  RepositoryMetadata,  // a version-control system's own folder (.git, .hg, .svn, _darcs, CVS)
};

}  // namespace rescase
