#pragma once
// What the window needs of the Windows shell and of user32's boxes, in
// UTF-16 at this edge.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace rescase::win32 {

// A UI text from texts.h, which is valid UTF-8 by construction.
std::wstring Wide(std::string_view text);

// The shell's folder browser, owned by `owner` and modal to it: the whole
// namespace from the desktop down, `instruction` above the tree, nothing
// preselected, an edit box for a typed or pasted path. Only file-system
// folders can be confirmed; a typed text that names none keeps the chooser
// open. nullopt when the user cancels.
std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& instruction);

// A box centred on the screen with one OK button, captioned with the
// program's file name as Windows names it ("rescase"), modal to every window
// of the program, with the system's `icon` (MB_ICONERROR and the like, 0
// for none); returns when the user has closed it.
void ShowMessageBox(const std::wstring& text, UINT icon = 0);

// Opens `address` with the user's default handler, `owner` owning the
// request. What the shell makes of it is not looked at.
void OpenWebPage(HWND owner, const std::wstring& address);

}  // namespace rescase::win32
