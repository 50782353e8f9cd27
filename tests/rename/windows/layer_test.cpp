// The Windows file-system layer on a real folder, run under Wine here: the
// rename contract of every layer, what the listing yields, paths past the
// classic 260 characters, links, and folder texts made into full paths as
// Windows makes them.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "rename/lower_case.h"
#include "rename/temporary_name.h"
#include "rename/walk.h"
#include "rename/windows/file_system.h"
#include "rename/windows/utf16.h"
#include "tests/rename/rename_contract.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::touch;
using testing::ElementsAre;
using testing::IsEmpty;
using windows::currentFolders;
using windows::extendedLengthPath;
using windows::utf8FromWide;
using windows::wideFromUtf8;
namespace fs = std::filesystem;

// The paths of these tests are absolute already; fs::absolute would drop a
// trailing dot.
std::wstring extended(const fs::path& path) { return LR"(\\?\)" + path.wstring(); }

// The names a fresh listing gives, as the folder stores them, sorted, without
// "." and "..".
std::vector<std::wstring> storedNames(const fs::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((extended(folder) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::wstring_view(data.cFileName) != L"." && std::wstring_view(data.cFileName) != L"..")
      names.emplace_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

DWORD attributesOf(const fs::path& path) { return ::GetFileAttributesW(extended(path).c_str()); }

// Paths in extended-length form reach names and depths that std::filesystem
// here cannot.
bool createEmptyFile(const std::wstring& extendedPath) {
  const HANDLE file = ::CreateFileW(extendedPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

// Removes a tree of any depth: std::filesystem here stops at the classic limit.
void removeTree(const std::wstring& extendedPath) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((extendedPath + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName, path = extendedPath + L"\\" + name;
      if (name == L"." || name == L"..") continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(path);
      else if (::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL))  // read-only refuses deletion
        ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(extendedPath.c_str());
}

// A temporary folder whose clean-up reaches every name at every depth:
// std::filesystem here stops at the classic limit, and loops for ever on a
// folder whose name ends in a dot.
class TempFolder : public test::TempFolder {
 public:
  ~TempFolder() { removeTree(extended(path())); }
};

// The folder that the rename contract's body runs in. Wine 8 reports
// success for a case-only MoveFileExW and keeps the old spelling: only a
// fresh listing tells, and every listing here is one.
class ContractFolder {
 public:
  const std::string& skipReason() const { return noReason_; }
  fs::path root() const { return temp_.path(); }
  bool ignoresCase() const { return true; }
  std::vector<std::string> listingFromMedium() const { return test::treeListing(root()); }

 private:
  TempFolder temp_;
  std::string noReason_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Windows, RenameContract, ContractFolder);

TEST(WindowsLayer, ListsAndLowerCasesEntriesWhateverTheirAttributes) {
  struct Case {
    std::wstring name, lowered;
    DWORD attributes;
    bool folder;
  };
  const std::vector<Case> cases = {
      {L"Icon_Big.PNG", L"icon_big.png", FILE_ATTRIBUTE_NORMAL, false},
      {L"\u00C4RGER.PNG", L"\u00C4rger.png", FILE_ATTRIBUTE_NORMAL, false},  // ÄRGER.PNG: Ä keeps its case
      {L"\u56FE\u7247A.PNG", L"\u56FE\u7247a.png", FILE_ATTRIBUTE_NORMAL, false},  // 图片A.PNG
      {L"Hidden.PNG", L"hidden.png", FILE_ATTRIBUTE_HIDDEN, false},
      {L"System.PNG", L"system.png", FILE_ATTRIBUTE_SYSTEM, false},
      {L"ReadOnly.PNG", L"readonly.png", FILE_ATTRIBUTE_READONLY, false},
      {L"Hidden-System", L"hidden-system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    const fs::path path = temp / c.name;
    c.folder ? touch(path / "Inner.PNG", "inner") : touch(path, "file");
    ASSERT_TRUE(::SetFileAttributesW(extended(path).c_str(), c.attributes)) << path;
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  std::vector<std::wstring> expected;
  for (const Case& c : cases) expected.push_back(c.lowered);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(storedNames(temp.path()), expected);
  EXPECT_THAT(storedNames(temp / L"hidden-system"), ElementsAre(L"inner.png"));
  for (const Case& c : cases) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    EXPECT_EQ(attributesOf(temp / c.lowered) & kKept, c.attributes & kKept) << utf8FromWide(c.lowered);
  }
  EXPECT_EQ(summary.renamed, cases.size() + 1);
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_THAT(listener.failedLevels, IsEmpty());
}

TEST(WindowsLayer, RecoversEntriesLeftUnderATemporaryName) {
  // The walk gives them their lower-case names through the layer, or, where
  // that is taken, reports them: the old name, in another case, is taken too.
  TempFolder temp;
  const std::string icon = temporaryNameFor("Icon.PNG", 1), values = temporaryNameFor("Values", 2),
                    taken = temporaryNameFor("Taken.PNG", 3);
  touch(temp / icon, "icon");
  touch(temp / values / "Strings.XML", "strings");
  touch(temp / taken, "taken");
  touch(temp / "taken.png", "other");
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  const std::string folder = temp.path().string() + "\\";
  EXPECT_THAT(storedNames(temp.path()),
              ElementsAre(*wideFromUtf8(taken), L"icon.png", L"taken.png", L"values"));
  EXPECT_THAT(storedNames(temp / "values"), ElementsAre(L"strings.xml"));
  EXPECT_THAT(listener.recoveries, testing::UnorderedElementsAre(folder + icon + " -> icon.png",
                                                                 folder + values + " -> values"));
  ASSERT_EQ(listener.refusals.size(), 1u);
  EXPECT_EQ(listener.refusals[0].path, folder + "Taken.PNG");
  EXPECT_EQ(listener.refusals[0].reason, RefusalReason::Stranded);
  EXPECT_EQ(listener.refusals[0].detail, folder + taken);
  EXPECT_EQ(summary.recovered, 2u);
}

TEST(WindowsLayer, ConvertsPathsLongerThanTheClassicLimit) {
  // Windows refuses such paths in their classic form; Wine does not, so under
  // Wine only the FolderText table shows that the layer uses the other form.
  TempFolder temp;
  const std::wstring level(60, L'L');  // capitals: every level is renamed
  fs::path deep = temp.path();
  std::wstring deepLowered = extended(temp.path());
  for (int i = 0; i < 6; ++i) {
    deep /= level + std::to_wstring(i);
    deepLowered += L"\\" + lowerCaseForm<wchar_t>(level) + std::to_wstring(i);
    ASSERT_TRUE(::CreateDirectoryW(extended(deep).c_str(), nullptr)) << ::GetLastError();
  }
  const std::wstring file = extended(deep / L"Deep.PNG");
  ASSERT_GT(file.size(), std::size_t{MAX_PATH} + 100);
  ASSERT_TRUE(createEmptyFile(file)) << ::GetLastError();
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_EQ(summary.renamed, 7u);
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_NE(::GetFileAttributesW((deepLowered + L"\\deep.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsLayer, WalksIntoFoldersWhoseNamesEndInADotOrASpaceAsThemselves) {
  // The classic path form drops a trailing dot or space: "Res." and "Res "
  // would both be read as "Res".
  TempFolder temp;
  for (const wchar_t* folder : {L"Res", L"Res.", L"Res "}) {
    ASSERT_TRUE(::CreateDirectoryW(extended(temp / folder).c_str(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(createEmptyFile(extended(temp / folder) + L"\\In" + folder + L"X.PNG")) << ::GetLastError();
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_THAT(storedNames(temp.path()), ElementsAre(L"res", L"res ", L"res."));
  EXPECT_THAT(storedNames(temp / L"res"), ElementsAre(L"inresx.png"));
  EXPECT_EQ(storedNames(temp.path() / L"res."), std::vector<std::wstring>{L"inres.x.png"});
  EXPECT_EQ(storedNames(temp.path() / L"res "), std::vector<std::wstring>{L"inres x.png"});
  EXPECT_EQ(summary.renamed, 6u);
}

TEST(WindowsLayer, RenamesALinkToAFolderButNeverWalksIntoIt) {
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(temp / "Outside" / "Keep.PNG", "outside");
  touch(res / "Inner.PNG", "inner");
  // Wine 8 answers success and makes no link, and cannot make junctions
  // (no FSCTL_SET_REPARSE_POINT): only a real Windows runs this test.
  ::CreateSymbolicLinkW(extended(res / "Out-Link").c_str(), extended(temp / "Outside").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (attributesOf(res / "Out-Link") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "this system makes no symbolic link to a folder (Wine 8 cannot)";
  RecordingListener listener;

  LowerCaseFolderTree(res.string(), listener);

  EXPECT_THAT(storedNames(temp / "Outside"), ElementsAre(L"Keep.PNG"));
  EXPECT_THAT(storedNames(res), ElementsAre(L"inner.png", L"out-link"));
  EXPECT_NE(attributesOf(res / "out-link") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST(WindowsLayer, ReportsANameWithALoneSurrogateAndStillWalksIntoIt) {
  TempFolder temp;
  const std::wstring file = L"Lone\xD800.PNG", folder = L"Folder\xDC00";
  if (!createEmptyFile(extended(temp / file)))
    GTEST_SKIP() << "this file system cannot hold a name with a lone surrogate (Wine 8 cannot)";
  ASSERT_TRUE(::CreateDirectoryW(extended(temp / folder).c_str(), nullptr));
  touch(temp / folder / "Inner.PNG", "inner");
  if (storedNames(temp.path()) != std::vector<std::wstring>{folder, file})
    GTEST_SKIP() << "this file system does not give a lone surrogate back as it was written";
  RecordingListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_EQ(storedNames(temp.path()), (std::vector<std::wstring>{folder, file}));
  EXPECT_THAT(storedNames(temp / folder), ElementsAre(L"inner.png"));
  ASSERT_EQ(listener.refusals.size(), 2u);
  for (const Refusal& refusal : listener.refusals) EXPECT_EQ(refusal.reason, RefusalReason::NotValidText);
}

// The full path that Windows itself makes of a text: what the layer's own
// resolution must come to.
std::wstring asWindowsMakesIt(const std::wstring& text) {
  const DWORD size = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(text.c_str(), size, full.data(), nullptr));
  return full;
}

// The full path in an extended-length path, without its prefix.
std::wstring fullPathIn(const std::wstring& path) {
  if (path.starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + path.substr(8);
  if (path.starts_with(LR"(\\?\)")) return path.substr(4);
  return path;
}

struct FolderTextCase {
  const char* label;
  std::string text;
  std::string working;  // what the walk joins names to
  friend void PrintTo(const FolderTextCase& c, std::ostream* os) { *os << c.label; }
};

// The layer resolves a folder text as Windows does, against the current
// folders Windows keeps: the process's, and for "D:res" the one cmd keeps
// for D: in the environment.
class FolderText : public testing::TestWithParam<FolderTextCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(::SetEnvironmentVariableW(L"=D:", LR"(D:\other)")); }
  void TearDown() override { ::SetEnvironmentVariableW(L"=D:", nullptr); }
};

TEST_P(FolderText, IsTheFullPathThatWindowsMakesOfIt) {
  const std::string working = workingFolderText(GetParam().text);
  EXPECT_EQ(working, GetParam().working);
  const std::optional<std::wstring> path = extendedLengthPath(working, currentFolders());
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->starts_with(LR"(\\?\)")) << utf8FromWide(*path);
  EXPECT_EQ(fullPathIn(*path), asWindowsMakesIt(*wideFromUtf8(working)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderText,
    testing::Values(
        FolderTextCase{"drive_folder", R"(D:\work\res)", R"(D:\work\res\)"},
        FolderTextCase{"stripped", " D:\\work\\res \r\n", R"(D:\work\res\)"},
        FolderTextCase{"drive_root_kept", R"(D:\)", R"(D:\)"},
        FolderTextCase{"network_folder", R"(\\server\share\res)", R"(\\server\share\res\)"},
        FolderTextCase{"network_share_root", R"(\\server\share\)", R"(\\server\share\)"},
        FolderTextCase{"network_dot_dot", R"(\\server\share\..\..\res)", R"(\\server\share\..\..\res\)"},
        FolderTextCase{"forward_slashes", "D:/work/res", "D:/work/res\\"},
        FolderTextCase{"dot_dot_resolved", R"(D:\work\.\..\res)", R"(D:\work\.\..\res\)"},
        FolderTextCase{"dots_ending_names", R"(D:\res..\x.\...)", R"(D:\res..\x.\...\)"},
        FolderTextCase{"chinese", "D:\\\xE8\xB5\x84\xE6\xBA\x90", "D:\\\xE8\xB5\x84\xE6\xBA\x90\\"},  // D:\资源
        FolderTextCase{"relative", R"(res)", R"(res\)"},
        FolderTextCase{"relative_up", R"(..\..\res)", R"(..\..\res\)"},
        FolderTextCase{"rooted", R"(\res)", R"(\res\)"},
        FolderTextCase{"drive_relative_with_a_folder", "D:res", "D:res\\"},
        FolderTextCase{"drive_relative_without_one", "E:res", "E:res\\"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WindowsLayer, FindsNoFolderForATextThatIsNotUtf8) {
  EXPECT_EQ(nativeFileSystem().openFolder("D:\\\xD7\xCA\xD4\xB4\\").listing, nullptr);  // 资源 in GBK
}

}  // namespace
}  // namespace rescase
