// The Win32 window end to end: the real form, clicked through its messages,
// the real chooser and message boxes answered as a person does, over real
// folders on disk. Under Wine the chooser selects only paths on the C:
// drive, where the temporary folder is.

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "rename/windows/utf16.h"
#include "tests/support/temp_tree.h"
#include "ui/layout.h"
#include "ui/maker.h"
#include "ui/texts.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/dpi.h"
#include "ui/win32/program.h"

namespace {

using rescase::test::TempFolder;
using rescase::test::touch;
using rescase::test::treeListing;
using rescase::windows::utf8FromWide;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64];
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, &AddWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND DescendantOfClass(HWND window, const wchar_t* className) {
  for (HWND child : ChildrenOf(window))
    if (ClassOf(child) == className) return child;
  return nullptr;
}

void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Runs the queued messages for `duration`, or until `done` holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds duration = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct ShownBox {
  std::string text, caption;
  std::vector<std::string> buttons;
  bool centredOnScreen = false;
  HICON icon = nullptr;  // the system's shared icon the box shows, if any
};

// Answers the dialogs of this thread as they open, from a timer that every
// modal loop dispatches: the chooser's, the boxes' and the walk's pump.
class DialogDriver {
 public:
  DialogDriver() : timer_(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Tick)) { active_ = this; }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;
  ~DialogDriver() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
  }

  // Answers to the choosers in the order they open: a folder to pick in
  // the tree, or nullopt to cancel.
  std::deque<std::optional<fs::path>> choices;
  // Run as a chooser opens, before it is answered: what the user does
  // meanwhile lands in the queue that the walk then pumps.
  std::function<void()> onChooser;
  std::vector<ShownBox> boxes;
  std::vector<std::string> unexpected;  // dialogs the test had no answer for; they are cancelled

  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const ShownBox& box : boxes) result.push_back(box.text);
    return result;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (active_ == nullptr) return;
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &AddWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND dialog : windows) {
      if (!IsWindowVisible(dialog) || ClassOf(dialog) != L"#32770") continue;
      if (DescendantOfClass(dialog, WC_TREEVIEWW) != nullptr)
        active_->AnswerChooser(dialog);
      else
        active_->AnswerBox(dialog);
    }
  }

  void AnswerChooser(HWND chooser) {
    if (choices.empty() || !choices.front()) {
      if (choices.empty()) unexpected.push_back("a chooser");
      else choices.pop_front();
      Press(chooser, IDCANCEL);
      return;
    }
    const fs::path folder = *choices.front();
    SendMessageW(chooser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.wstring().c_str()));
    // OK confirms whatever the tree shows, and the tree starts on the
    // desktop, which Wine links to the user's home: confirm nothing but the
    // test's own folder. A chooser not yet ready is asked again.
    if (!ShowsSelected(chooser, folder)) {
      if (++unansweredTicks_ < 200) return;
      unexpected.push_back("a chooser that would not select " + utf8FromWide(folder.wstring()));
      choices.pop_front();
      Press(chooser, IDCANCEL);
      return;
    }
    unansweredTicks_ = 0;
    choices.pop_front();
    if (onChooser) std::exchange(onChooser, nullptr)();
    Press(chooser, IDOK);
  }

  // Whether the chooser's tree has `folder` selected: the selected item and
  // the one above it carry the folder's name and its parent's.
  static bool ShowsSelected(HWND chooser, const fs::path& folder) {
    const HWND tree = DescendantOfClass(chooser, WC_TREEVIEWW);
    HTREEITEM item = TreeView_GetSelection(tree);
    for (const fs::path& expected : {folder.filename(), folder.parent_path().filename()}) {
      wchar_t text[MAX_PATH] = {};
      TVITEMW data{};
      data.mask = TVIF_TEXT;
      data.hItem = item;
      data.pszText = text;
      data.cchTextMax = MAX_PATH;
      if (item == nullptr || !TreeView_GetItem(tree, &data) || expected.wstring() != text) return false;
      item = TreeView_GetParent(tree, item);
    }
    return true;
  }

  void AnswerBox(HWND box) {
    ShownBox shown{utf8FromWide(TextOf(GetDlgItem(box, 0xFFFF))), utf8FromWide(TextOf(box)), {}, false};
    for (HWND child : ChildrenOf(box))
      if (ClassOf(child) == WC_BUTTONW && IsWindowVisible(child)) shown.buttons.push_back(utf8FromWide(TextOf(child)));
    RECT frame;
    GetWindowRect(box, &frame);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const auto offCentre = [&](const RECT& area) {
      return std::abs((frame.left + frame.right) - (area.left + area.right)) / 2 +
             std::abs((frame.top + frame.bottom) - (area.top + area.bottom)) / 2;
    };
    shown.centredOnScreen = offCentre(monitor.rcWork) <= 2 || offCentre(monitor.rcMonitor) <= 2;
    for (HWND child : ChildrenOf(box))
      if (ClassOf(child) == WC_STATICW && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        shown.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    boxes.push_back(shown);
    Press(box, IDOK);
  }

  static inline DialogDriver* active_ = nullptr;
  UINT_PTR timer_;
  int unansweredTicks_ = 0;
};

const std::string kDone(rescase::ui::kConversionDone);

std::string LabelFor(const fs::path& folder) { return utf8FromWide(folder.wstring()) + std::string(6, ' '); }

class Form1Test : public testing::Test {
 protected:
  Form1Test() { form_.Show(SW_SHOWNORMAL); }
  ~Form1Test() override {
    EXPECT_THAT(driver_.unexpected, IsEmpty());
    EXPECT_THAT(driver_.choices, IsEmpty());
  }
  void TearDown() override {
    // The form posts WM_QUIT as it goes, as the program's main window;
    // the next test's boxes would end on it at once.
    if (form_.Handle() != nullptr) DestroyWindow(form_.Handle());
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  std::string FolderLabel() const { return utf8FromWide(TextOf(form_.txt_folderPath)); }

  DialogDriver driver_;
  TForm1 form_;
};

// The window as the layout gives it at 96 dpi, Wine's and Windows' default.
TEST_F(Form1Test, IsLaidOutAsTheTableSays) {
  struct Row {
    HWND control;
    const wchar_t* className;
    RECT place;  // in the client area
    std::string text;
  };
  const Row rows[] = {
      {form_.btn_selectFolder, WC_BUTTONW,
       {BTN_SELECTFOLDER_LEFT, BTN_SELECTFOLDER_TOP, BTN_SELECTFOLDER_LEFT + BUTTON_WIDTH,
        BTN_SELECTFOLDER_TOP + BUTTON_HEIGHT},
       std::string(rescase::ui::kSelectFolderButton)},
      {form_.btn_ReName, WC_BUTTONW,
       {BTN_RENAME_LEFT, BTN_RENAME_TOP, BTN_RENAME_LEFT + BUTTON_WIDTH, BTN_RENAME_TOP + BUTTON_HEIGHT},
       std::string(rescase::ui::kRenameButton)},
      {form_.txt_folderPath, WC_STATICW,
       {TXT_FOLDERPATH_LEFT, TXT_FOLDERPATH_TOP, TXT_FOLDERPATH_LEFT + TXT_FOLDERPATH_WIDTH,
        TXT_FOLDERPATH_TOP + TXT_FOLDERPATH_HEIGHT},
       rescase::ui::folderLabelAtStart()},
      {form_.Label9, WC_STATICW,
       {LABEL9_LEFT, LABEL9_TOP, LABEL9_LEFT + LABEL9_WIDTH, LABEL9_TOP + LABEL9_HEIGHT},
       rescase::ui::creditText()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_NE(row.control, nullptr);
    EXPECT_EQ(ClassOf(row.control), row.className);
    RECT place;
    GetWindowRect(row.control, &place);
    MapWindowPoints(HWND_DESKTOP, form_.Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_TRUE(EqualRect(&place, &row.place)) << place.left << "," << place.top << " " << place.right << ","
                                               << place.bottom;
    EXPECT_EQ(utf8FromWide(TextOf(row.control)), row.text);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(row.control, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -FORM1_FONT_PIXELS);
  }

  RECT frame, client;
  GetWindowRect(form_.Handle(), &frame);
  GetClientRect(form_.Handle(), &client);
  EXPECT_EQ(frame.left, FORM1_LEFT);
  EXPECT_EQ(frame.top, FORM1_TOP);
  EXPECT_EQ(client.right, FORM1_CLIENT_WIDTH);
  EXPECT_EQ(client.bottom, FORM1_CLIENT_HEIGHT);
  constexpr LONG_PTR kFrame = WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  EXPECT_EQ(GetWindowLongPtrW(form_.Handle(), GWL_STYLE) & kFrame, kFrame);
  EXPECT_EQ(utf8FromWide(TextOf(form_.Handle())), rescase::ui::windowTitle());
  EXPECT_NE(GetClassLongPtrW(form_.Handle(), GCLP_HICON), 0);

  // The keyboard starts on btn_selectFolder, and Tab goes on to btn_ReName.
  EXPECT_EQ(GetFocus(), form_.btn_selectFolder);
  EXPECT_EQ(GetNextDlgTabItem(form_.Handle(), form_.btn_selectFolder, FALSE), form_.btn_ReName);
  EXPECT_EQ(GetNextDlgTabItem(form_.Handle(), form_.btn_ReName, FALSE), form_.btn_selectFolder);
}

// Moved to a monitor of 120 dpi, the window takes the size that Windows
// suggests and lays its controls out anew at 1.25 times the pixels.
TEST_F(Form1Test, FollowsTheMonitorsDpi) {
  constexpr UINT kDpi = 120;
  const auto scaled = [](int pixels) { return MulDiv(pixels, kDpi, USER_DEFAULT_SCREEN_DPI); };
  RECT suggested{100, 100, 100 + scaled(FORM1_CLIENT_WIDTH) + 40, 100 + scaled(FORM1_CLIENT_HEIGHT) + 60};
  SendMessageW(form_.Handle(), WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi), reinterpret_cast<LPARAM>(&suggested));

  RECT frame;
  GetWindowRect(form_.Handle(), &frame);
  EXPECT_TRUE(EqualRect(&frame, &suggested)) << frame.left << "," << frame.top << " " << frame.right << ","
                                             << frame.bottom;
  for (HWND control : {form_.btn_selectFolder, form_.btn_ReName, form_.txt_folderPath, form_.Label9}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -scaled(FORM1_FONT_PIXELS));
  }
  RECT button;
  GetWindowRect(form_.btn_ReName, &button);
  MapWindowPoints(HWND_DESKTOP, form_.Handle(), reinterpret_cast<POINT*>(&button), 2);
  const RECT expected{scaled(BTN_RENAME_LEFT), scaled(BTN_RENAME_TOP), scaled(BTN_RENAME_LEFT + BUTTON_WIDTH),
                      scaled(BTN_RENAME_TOP + BUTTON_HEIGHT)};
  EXPECT_TRUE(EqualRect(&button, &expected)) << button.left << "," << button.top << " " << button.right << ","
                                             << button.bottom;
}

// Without the per-monitor calls the window takes the same size: the
// fallbacks agree with them at the system's dpi.
TEST(Dpi, FallbacksAgreeWithThePerMonitorCalls) {
  using namespace rescase::win32;
  const UINT dpi = SystemDpi();
  EXPECT_EQ(fallback::SystemDpi(), dpi);
  RECT perMonitor{0, 0, FORM1_CLIENT_WIDTH, FORM1_CLIENT_HEIGHT}, classic = perMonitor;
  ASSERT_TRUE(AdjustWindowRectForDpi(&perMonitor, WS_OVERLAPPEDWINDOW, 0, dpi));
  ASSERT_TRUE(fallback::AdjustWindowRectForDpi(&classic, WS_OVERLAPPEDWINDOW, 0));
  EXPECT_TRUE(EqualRect(&perMonitor, &classic));
}

// Makes the system refuse the first window of one class that this thread
// creates, as CreateWindowExW does when memory or handles run out: a CBT
// hook that answers HCBT_CREATEWND with "no".
class RefusedWindow {
 public:
  explicit RefusedWindow(const wchar_t* className)
      : className_(className), hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) {
    active_ = this;
  }
  RefusedWindow(const RefusedWindow&) = delete;
  RefusedWindow& operator=(const RefusedWindow&) = delete;
  ~RefusedWindow() {
    UnhookWindowsHookEx(hook_);
    active_ = nullptr;
  }
  bool refused() const { return refused_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && active_ != nullptr && !active_->refused_ &&
        ClassOf(reinterpret_cast<HWND>(wParam)) == active_->className_) {
      active_->refused_ = true;
      return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline RefusedWindow* active_ = nullptr;
  std::wstring className_;
  HHOOK hook_;
  bool refused_ = false;
};

// Standard error into a file while it lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const fs::path& file)
      : file_(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)),
        previous_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_ERROR_HANDLE, file_);
  }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;
  ~CapturedStandardError() {
    SetStdHandle(STD_ERROR_HANDLE, previous_);
    CloseHandle(file_);
  }

 private:
  HANDLE file_, previous_;
};

// A form or a control that cannot be created ends the program with an error
// box, one line on standard error and status 1, not the runtime's abort.
TEST(WindowProgram, EndsWithABoxAndALineWhenTheWindowCannotBeCreated) {
  struct Case {
    const wchar_t* refusedClass;
    const char* reason;
  };
  for (const Case& c : {Case{L"TForm1", "the form cannot be created"},
                        Case{WC_BUTTONW, "a control of the form cannot be created"}}) {
    SCOPED_TRACE(c.reason);
    TempFolder temp;
    DialogDriver driver;
    int status = 0;
    {
      CapturedStandardError error(temp / "stderr.txt");
      RefusedWindow refused(c.refusedClass);
      status = rescase::win32::RunWindowProgram(SW_SHOWNORMAL);
      EXPECT_TRUE(refused.refused());
    }

    EXPECT_EQ(status, 1);
    ASSERT_THAT(driver.texts(), ElementsAre(std::string(rescase::ui::kWindowFailed)));
    EXPECT_EQ(driver.boxes.front().icon, LoadIconW(nullptr, IDI_ERROR));
    const std::string line = rescase::test::readFile(temp / "stderr.txt");
    EXPECT_THAT(line, testing::MatchesRegex(std::string("rescase: the window cannot be opened: ") + c.reason +
                                            ".*\n"));
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(FindWindowW(L"TForm1", nullptr), nullptr);  // nothing half made is left
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }
}

// MAINICON as the shell reads it: the icon group's directory.
TEST(MainIcon, HoldsEverySizeIn32BitColour) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  HRSRC found = FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(found, nullptr);
  const auto* header = static_cast<const GroupHeader*>(LockResource(LoadResource(nullptr, found)));
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
  std::vector<std::pair<int, int>> sizes;
  for (WORD i = 0; i < header->count; ++i)
    sizes.emplace_back(entries[i].width == 0 ? 256 : entries[i].width, entries[i].bitsPerPixel);
  EXPECT_THAT(sizes, testing::UnorderedElementsAre(std::pair(16, 32), std::pair(32, 32), std::pair(48, 32),
                                                   std::pair(64, 32), std::pair(128, 32), std::pair(256, 32)));
}

TEST_F(Form1Test, ConvertsTheChosenTreeAndShowsItsPath) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
  driver_.choices = {res};

  SendMessageW(form_.btn_selectFolder, BM_CLICK, 0, 0);

  EXPECT_EQ(FolderLabel(), LabelFor(res));
  EXPECT_THAT(treeListing(res), ElementsAre("drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                            "values/strings.xml=strings"));
  EXPECT_TRUE(fs::is_directory(res));  // the chosen folder keeps its name
  ASSERT_THAT(driver_.texts(), ElementsAre(kDone));
  const ShownBox& box = driver_.boxes.front();
  EXPECT_EQ(box.caption, "win32_form_test");  // the program's file name
  EXPECT_THAT(box.buttons, ElementsAre("OK"));
  EXPECT_TRUE(box.centredOnScreen);
}

// A report that only lists names shows the system's information icon; the
// completion box none.
TEST_F(Form1Test, TheReportOfNamesShowsTheInformationIcon) {
  TempFolder temp;
  touch(temp / "Res" / "Drawable" / "Bad-Name.PNG", "bad");
  driver_.choices = {temp / "Res"};

  SendMessageW(form_.btn_selectFolder, BM_CLICK, 0, 0);

  ASSERT_EQ(driver_.boxes.size(), 2u);
  EXPECT_EQ(driver_.boxes[0].icon, nullptr);
  EXPECT_THAT(driver_.boxes[1].text, testing::StartsWith("1 个名称仍会使 Android 构建失败："));
  EXPECT_EQ(driver_.boxes[1].icon, LoadIconW(nullptr, IDI_INFORMATION));
}

TEST_F(Form1Test, CancellingTheChooserChangesNothing) {
  TempFolder temp;
  touch(temp / "Sub" / "A.PNG", "a");
  driver_.choices = {std::nullopt};

  SendMessageW(form_.btn_selectFolder, BM_CLICK, 0, 0);

  EXPECT_EQ(FolderLabel(), rescase::ui::folderLabelAtStart());
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("Sub/", "Sub/A.PNG=a"));
  EXPECT_THAT(driver_.boxes, IsEmpty());
}

TEST_F(Form1Test, RenameButtonDoesNothing) {
  SendMessageW(form_.btn_ReName, BM_CLICK, 0, 0);
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));

  EXPECT_EQ(FolderLabel(), rescase::ui::folderLabelAtStart());
  EXPECT_THAT(driver_.boxes, IsEmpty());
  EXPECT_TRUE(IsWindowVisible(form_.Handle()));
}

TEST_F(Form1Test, AClickDuringTheWalkRunsASecondConversionInsideTheFirst) {
  TempFolder temp;
  const fs::path outer = temp / "Outer", inner = temp / "Inner";
  touch(outer / "Sub" / "X.PNG", "x");
  touch(inner / "Y.PNG", "y");
  driver_.choices = {outer, inner};
  driver_.onChooser = [this] { PostMessageW(form_.btn_selectFolder, BM_CLICK, 0, 0); };

  SendMessageW(form_.btn_selectFolder, BM_CLICK, 0, 0);

  EXPECT_THAT(treeListing(outer), ElementsAre("sub/", "sub/x.png=x"));
  EXPECT_THAT(treeListing(inner), ElementsAre("y.png=y"));
  EXPECT_THAT(driver_.texts(), ElementsAre(kDone, kDone));
  EXPECT_EQ(FolderLabel(), LabelFor(inner));  // the inner conversion set it last
}

// A window of the test's own that posts WM_QUIT when a WM_APP posted to it
// is dispatched: from the queue that the walk pumps.
LRESULT CALLBACK QuitOnApp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_APP) PostQuitMessage(static_cast<int>(wParam));
  return DefSubclassProc(window, message, wParam, lParam);
}

// What ends the program during a walk waits for the walk, its boxes
// included, and then still ends it.
TEST_F(Form1Test, AnEndDuringTheWalkWaitsForTheWalk) {
  const HWND quitter = CreateWindowExW(0, WC_STATICW, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  SetWindowSubclass(quitter, &QuitOnApp, 0, 0);
  struct Case {
    const char* name;
    bool closesTheWindow;
  };
  for (const Case& c : {Case{"window closed", true}, Case{"quit posted", false}}) {
    SCOPED_TRACE(c.name);
    TForm1 form;
    form.Show(SW_SHOWNORMAL);
    TempFolder temp;
    touch(temp / "Sub" / "X.PNG", "x");
    driver_.choices = {temp.path()};
    const HWND window = form.Handle();
    driver_.onChooser = [&] {
      if (c.closesTheWindow)
        PostMessageW(window, WM_CLOSE, 0, 0);
      else
        PostMessageW(quitter, WM_APP, 7, 0);
    };

    SendMessageW(form.btn_selectFolder, BM_CLICK, 0, 0);

    EXPECT_THAT(treeListing(temp.path()), ElementsAre("sub/", "sub/x.png=x"));
    EXPECT_THAT(driver_.texts(), ElementsAre(kDone));
    EXPECT_EQ(IsWindow(window) != FALSE, !c.closesTheWindow);
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, c.closesTheWindow ? 0u : 7u);
    driver_.boxes.clear();
  }
  DestroyWindow(quitter);
}

// Label9's look as the system sees it: the colour the form paints it in,
// the underline of the font it draws with, the cursor it shows.
struct Look {
  COLORREF colour;
  bool underline;
  HCURSOR cursor;
  bool operator==(const Look&) const = default;
};

void PrintTo(const Look& look, std::ostream* out) {
  *out << "colour " << std::hex << look.colour << std::dec << (look.underline ? ", underlined" : "")
       << ", cursor " << look.cursor;
}

Look LookOf(HWND label) {
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
  const COLORREF colour = GetTextColor(dc);
  DeleteDC(dc);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof font, &font);
  SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return {colour, font.lfUnderline != 0, GetCursor()};
}

// Real input: the pointer moved and pressed as a person's mouse does.
void MoveMouseTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof move);
}

void ClickMouse() {
  INPUT press[2]{};
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, press, sizeof press[0]);
}

POINT CentreOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
}

TEST_F(Form1Test, Label9LooksLikeALinkWhileTheMouseIsOverIt) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND);
  const Look atRest{RGB(0, 0, 255), false, arrow}, mouseOver{RGB(255, 0, 0), true, hand};
  MoveMouseTo({0, 0});
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(LookOf(form_.Label9), atRest);

  MoveMouseTo(CentreOf(form_.Label9));
  EXPECT_TRUE(PumpUntil([&] { return LookOf(form_.Label9).colour == mouseOver.colour; }));
  EXPECT_EQ(LookOf(form_.Label9), mouseOver);

  MoveMouseTo(CentreOf(form_.btn_ReName));
  EXPECT_TRUE(PumpUntil([&] { return LookOf(form_.Label9).colour == atRest.colour; }));
  SetCursor(nullptr);  // a cursor left from the hover would pass for the arrow's
  EXPECT_EQ(LookOf(form_.Label9), atRest);
}

// The stub xdg-open on PATH writes the address that Wine hands it here.
const fs::path kOpenedLog = fs::path(L"Z:") / RESCASE_OPENED_LOG;

TEST_F(Form1Test, AClickOnLabel9OpensTheMakersHomePage) {
  fs::remove(kOpenedLog);
  MoveMouseTo(CentreOf(form_.Label9));
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  ClickMouse();

  ASSERT_TRUE(PumpUntil([] { return fs::exists(kOpenedLog) && fs::file_size(kOpenedLog) > 0; },
                        std::chrono::seconds(20)));
  // Wine's shell hands on the address in its canonical form, with the path "/".
  EXPECT_EQ(rescase::test::readFile(kOpenedLog), std::string(rescase::kMakerHomePage) + "/");
  EXPECT_EQ(LookOf(form_.Label9).colour, RGB(255, 0, 0));  // the click changes nothing of the look
  MoveMouseTo({0, 0});
}

}  // namespace
