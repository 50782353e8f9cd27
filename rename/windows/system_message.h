#pragma once
// The system's own words for a Windows error code, for the file-system layer
// and the console alike.

#include <string>

namespace rescase::windows {

// The words FormatMessage has for `error`, in the user's language, in UTF-8,
// without the trailing full stop and line end; "error N" where it has none.
std::string systemMessage(unsigned long error);

}  // namespace rescase::windows
