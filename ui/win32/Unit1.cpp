#include "ui/win32/Unit1.h"

#include <commctrl.h>

#include <span>
#include <stdexcept>
#include <string>

#include "rename/windows/utf16.h"
#include "ui/convert_command.h"
#include "ui/layout.h"
#include "ui/link_look.h"
#include "ui/maker.h"
#include "ui/texts.h"
#include "ui/window_platform.h"
#include "ui/win32/controls.h"
#include "ui/win32/dpi.h"
#include "ui/win32/message_pump.h"
#include "ui/win32/shell.h"

namespace {

using namespace rescase;
using win32::Wide;

constexpr wchar_t kClassName[] = L"TForm1";
// A resizable border, the system menu, minimise and maximise.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFormExStyle = 0;

// One row of the control table in Unit1.rc: 16-bit words, as the resource
// compiler stores plain numbers.
struct ControlRow {
  WORD id, kind, left, top, width, height;
};

std::span<const ControlRow> ControlTable() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(instance, L"FORM1", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const void* rows = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (rows == nullptr) throw std::runtime_error("the program holds no FORM1 layout");
  return {static_cast<const ControlRow*>(rows), SizeofResource(instance, found) / sizeof(ControlRow)};
}

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// "MS Sans Serif", 11 pixels high at 96 dpi (8 points). Windows draws it as
// Microsoft Sans Serif and takes the Chinese characters from a linked font.
HFONT CreateFormFont(UINT dpi) {
  return CreateFontW(-Scaled(FORM1_FONT_PIXELS, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     L"MS Sans Serif");
}

void RegisterFormClass(WNDPROC windowProc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW formClass{};
  if (GetClassInfoExW(instance, kClassName, &formClass)) return;
  formClass.cbSize = sizeof formClass;
  formClass.lpfnWndProc = windowProc;
  formClass.hInstance = instance;
  formClass.hIcon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                  GetSystemMetrics(SM_CYICON), 0));
  formClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // clBtnFace
  formClass.lpszClassName = kClassName;
  if (RegisterClassExW(&formClass) == 0) throw std::runtime_error("the form's window class cannot be registered");
}

// What the convert command needs of Win32: the chooser owned by the form,
// the form's folder label, the message box, and the pump, which keeps the
// window alive during a walk and may run a whole second conversion.
class Win32Platform final : public ui::WindowPlatform {
 public:
  explicit Win32Platform(TForm1& form) : form_(form), pump_(form.Handle()) {}

  std::optional<std::string> ChooseFolder(std::string_view instruction) override {
    const std::optional<std::wstring> folder = win32::ChooseFolder(form_.Handle(), Wide(instruction));
    if (!folder) return std::nullopt;
    return windows::utf8FromWide(*folder);  // the walk takes UTF-8 on every platform
  }
  void SetFolderLabel(std::string_view text) override { form_.SetFolderLabel(Wide(text).c_str()); }
  void ShowMessageBox(std::string_view text, ui::BoxIcon icon) override {
    win32::ShowMessageBox(Wide(text), icon == ui::BoxIcon::Warning       ? MB_ICONWARNING
                                      : icon == ui::BoxIcon::Information ? MB_ICONINFORMATION
                                                                         : 0);
  }
  void ProcessPendingEvents() override { pump_.RunPending(); }

 private:
  TForm1& form_;
  win32::MessagePump pump_;
};

}  // namespace

TForm1::TForm1() {
  RegisterFormClass(&WindowProc);
  // The monitor is not known before the window exists: the system's dpi
  // places it, and WM_DPICHANGED follows if it opens on another monitor.
  const UINT dpi = win32::SystemDpi();
  RECT frame{0, 0, Scaled(FORM1_CLIENT_WIDTH, dpi), Scaled(FORM1_CLIENT_HEIGHT, dpi)};
  win32::AdjustWindowRectForDpi(&frame, kFormStyle, kFormExStyle, dpi);
  const HWND created = CreateWindowExW(kFormExStyle, kClassName, Wide(ui::windowTitle()).c_str(), kFormStyle,
                                       Scaled(FORM1_LEFT, dpi), Scaled(FORM1_TOP, dpi), frame.right - frame.left,
                                       frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (created == nullptr) {
    const DWORD error = GetLastError();
    throw std::runtime_error(creationFailure_.empty() ? "the form cannot be created (error " +
                                                            std::to_string(error) + ")"
                                                      : creationFailure_);
  }
}

TForm1::~TForm1() {
  if (handle_ != nullptr) DestroyWindow(handle_);
  DeleteObject(font_);
}

void TForm1::Show(int showCommand) {
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
  SetFocus(btn_selectFolder);
}

void TForm1::btn_selectFolderClick() {
  ++conversionsRunning_;
  {
    Win32Platform platform(*this);
    ui::ConvertChosenFolder(platform);
  }
  if (--conversionsRunning_ == 0 && closeRequested_) DestroyWindow(handle_);
}

void TForm1::Label9Click() { win32::OpenWebPage(handle_, Wide(kMakerHomePage)); }

void TForm1::Label9MouseEnter() { label9Link_->ShowLook(ui::linkLook(ui::LinkState::UnderMouse)); }

void TForm1::Label9MouseLeave() { label9Link_->ShowLook(ui::linkLook(ui::LinkState::AtRest)); }

void TForm1::SetFolderLabel(const wchar_t* text) {
  SetWindowTextW(txt_folderPath, text);
  folderLabelFitted_ = true;
  FitFolderLabel();
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = form->HandleMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
  }
  return result;
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // An exception must not cross user32's frames back to
      // CreateWindowExW: -1 makes that fail, and the constructor throws.
      try {
        CreateControls();
      } catch (const std::exception& error) {
        creationFailure_ = error.what();
        return -1;
      }
      created_ = true;
      return 0;
    case WM_COMMAND:
      // btn_ReName has no handler: its clicks end here.
      if (LOWORD(wParam) == IDC_BTN_SELECTFOLDER && HIWORD(wParam) == BN_CLICKED) btn_selectFolderClick();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) != Label9 || !label9Link_) break;
      return label9Link_->PaintColours(reinterpret_cast<HDC>(wParam));
    case WM_ACTIVATE:
      // A top-level window that is not a dialog keeps no focus of its own.
      if (LOWORD(wParam) == WA_INACTIVE)
        focused_ = GetFocus();
      else
        SetFocus(focused_ != nullptr && IsChild(handle_, focused_) ? focused_ : btn_selectFolder);
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ApplyDpi(HIWORD(wParam));
      SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // Closed during a walk the window goes at once and the program when
      // the walk is done, as the Qt window does: no entry is left half done.
      if (conversionsRunning_ == 0) break;
      ShowWindow(handle_, SW_HIDE);
      closeRequested_ = true;
      return 0;
    case WM_DESTROY:
      // A form that never came to be ends no program: the quit message
      // would close the box that says so at once.
      if (created_) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

void TForm1::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlRow& row : ControlTable()) {
    const bool button = row.kind == CONTROL_BUTTON;
    const DWORD style = WS_CHILD | WS_VISIBLE |
                        (button ? WS_TABSTOP | BS_PUSHBUTTON : SS_LEFT | SS_NOPREFIX) |
                        (row.id == IDC_LABEL9 ? SS_NOTIFY : 0);  // mouse messages for the link
    HWND control = CreateWindowExW(0, button ? WC_BUTTONW : WC_STATICW, L"", style, row.left, row.top, row.width,
                                   row.height, handle_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(row.id)),
                                   instance, nullptr);
    if (control == nullptr)
      throw std::runtime_error("a control of the form cannot be created (error " + std::to_string(GetLastError()) +
                               ")");
  }
  btn_selectFolder = GetDlgItem(handle_, IDC_BTN_SELECTFOLDER);
  btn_ReName = GetDlgItem(handle_, IDC_BTN_RENAME);
  txt_folderPath = GetDlgItem(handle_, IDC_TXT_FOLDERPATH);
  Label9 = GetDlgItem(handle_, IDC_LABEL9);
  SetWindowTextW(btn_selectFolder, Wide(ui::kSelectFolderButton).c_str());
  SetWindowTextW(btn_ReName, Wide(ui::kRenameButton).c_str());
  SetWindowTextW(txt_folderPath, Wide(ui::folderLabelAtStart()).c_str());
  SetWindowTextW(Label9, Wide(ui::creditText()).c_str());
  label9Link_.emplace(Label9, win32::LinkLabel::Handlers{[this] { Label9MouseEnter(); },
                                                         [this] { Label9MouseLeave(); }, [this] { Label9Click(); }});
  label9Link_->ShowLook(ui::linkLook(ui::LinkState::AtRest));
  ApplyDpi(win32::WindowDpi(handle_));
}

// Places every control by the table at `dpi`, in fonts of that size.
void TForm1::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT oldFont = font_;
  font_ = CreateFormFont(dpi);
  for (const ControlRow& row : ControlTable()) {
    HWND control = GetDlgItem(handle_, row.id);
    SetWindowPos(control, nullptr, Scaled(row.left, dpi), Scaled(row.top, dpi), Scaled(row.width, dpi),
                 Scaled(row.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    if (control == Label9)
      label9Link_->SetFont(font_);
    else
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (folderLabelFitted_) FitFolderLabel();
  DeleteObject(oldFont);
}

void TForm1::FitFolderLabel() {
  const int length = GetWindowTextLengthW(txt_folderPath);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(txt_folderPath, text.data(), length + 1);
  HDC dc = GetDC(txt_folderPath);
  HGDIOBJ previous = SelectObject(dc, font_);
  RECT extent{};
  DrawTextW(dc, text.c_str(), length, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(txt_folderPath, dc);
  SetWindowPos(txt_folderPath, nullptr, 0, 0, extent.right, extent.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
