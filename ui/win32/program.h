#pragma once

namespace rescase::win32 {

// The window program: creates and shows the form and runs its event loop,
// returning the loop's exit code. A failure before the loop runs (the form
// or a control that cannot be created) is told in an error box and in one
// line on standard error, where the program has one, and ends the program
// with status 1 instead of the runtime's abort.
int RunWindowProgram(int showCommand);

}  // namespace rescase::win32
