#pragma once
// The system call that the POSIX layer may find missing, reached through a
// seam so that a test can make it answer as an old kernel or a sandbox does.

namespace rescase::posix {

using Renameat2 = int (*)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);

// The renameat2 the layer calls: the C library's, unless a test put its own.
Renameat2& renameat2Call();

}  // namespace rescase::posix
