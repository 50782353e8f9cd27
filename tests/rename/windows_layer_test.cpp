// The Windows file-system layer on a real folder, run under Wine here: what
// the listing yields, case-only renames as a fresh listing shows them, the
// no-replace rule, paths past the classic 260 characters, links, and the
// text conversions at the layer's edge.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "lower_case.h"
#include "recording_listener.h"
#include "temp_tree.h"
#include "temporary_name.h"
#include "walk.h"
#include "windows_file_system.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::touch;
using testing::ElementsAre;
using testing::IsEmpty;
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

// Renames one entry of `folder` through the layer.
RenameResult renameIn(const fs::path& folder, const std::string& name, const std::string& newName) {
  auto listing = nativeFileSystem().openFolder(workingFolderText(folder.string()));
  EXPECT_NE(listing.listing, nullptr);
  while (const Entry* entry = listing.listing->next())
    if (entry->name == name) return listing.listing->rename(*entry, newName);
  ADD_FAILURE() << name << " is not listed";
  return RenameResult::vanished();
}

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

TEST(WindowsLayer, ChangesOnlyTheCaseOfFilesAndFolders) {
  // Wine 8 reports success for a case-only MoveFileExW and keeps the old
  // spelling: only a fresh listing tells.
  TempFolder temp;
  touch(temp / "ABC.PNG", "file");
  touch(temp / "Drawable-HDPI" / "inner.png", "inner");

  EXPECT_EQ(renameIn(temp.path(), "ABC.PNG", "abc.png").outcome, RenameResult::Outcome::Renamed);
  EXPECT_EQ(renameIn(temp.path(), "Drawable-HDPI", "drawable-hdpi").outcome, RenameResult::Outcome::Renamed);

  EXPECT_THAT(storedNames(temp.path()), ElementsAre(L"abc.png", L"drawable-hdpi"));
  EXPECT_EQ(test::readFile(temp / "abc.png"), "file");
  EXPECT_EQ(test::readFile(temp / "drawable-hdpi" / "inner.png"), "inner");
}

TEST(WindowsLayer, RefusesANameThatADifferentEntryHolds) {
  // "ABC.png" holds "abc.png" too: names resolve without regard to case.
  TempFolder temp;
  touch(temp / "ABC.png", "holder");
  touch(temp / "Other.png", "other");
  touch(temp / "Folder" / "inner.png", "inner");

  EXPECT_EQ(renameIn(temp.path(), "Other.png", "abc.png").reason, RefusalReason::NameTaken);
  EXPECT_EQ(renameIn(temp.path(), "Folder", "abc.png").reason, RefusalReason::NameTaken);

  EXPECT_THAT(storedNames(temp.path()), ElementsAre(L"ABC.png", L"Folder", L"Other.png"));
  EXPECT_EQ(test::readFile(temp / "ABC.png"), "holder");
  EXPECT_EQ(test::readFile(temp / "Other.png"), "other");
  EXPECT_EQ(test::readFile(temp / "Folder" / "inner.png"), "inner");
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

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_EQ(storedNames(temp.path()), (std::vector<std::wstring>{folder, file}));
  EXPECT_THAT(storedNames(temp / folder), ElementsAre(L"inner.png"));
  ASSERT_EQ(listener.refusals.size(), 2u);
  for (const Refusal& refusal : listener.refusals) EXPECT_EQ(refusal.reason, RefusalReason::NotValidText);
}

struct FolderTextCase {
  const char* label;
  std::string text;
  std::string working;   // what the walk joins names to
  std::wstring windows;  // what the layer hands to Windows
  friend void PrintTo(const FolderTextCase& c, std::ostream* os) { *os << c.label; }
};

class FolderText : public testing::TestWithParam<FolderTextCase> {};

TEST_P(FolderText, BecomesAnExtendedLengthPath) {
  const std::string working = workingFolderText(GetParam().text);
  EXPECT_EQ(working, GetParam().working);
  EXPECT_EQ(extendedLengthPath(working), GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderText,
    testing::Values(
        FolderTextCase{"drive_folder", R"(D:\work\res)", R"(D:\work\res\)", LR"(\\?\D:\work\res\)"},
        FolderTextCase{"stripped", " D:\\work\\res \r\n", R"(D:\work\res\)", LR"(\\?\D:\work\res\)"},
        FolderTextCase{"drive_root_kept", R"(D:\)", R"(D:\)", LR"(\\?\D:\)"},
        FolderTextCase{"network_folder", R"(\\server\share\res)", R"(\\server\share\res\)",
                       LR"(\\?\UNC\server\share\res\)"},
        FolderTextCase{"network_share_root", R"(\\server\share\)", R"(\\server\share\)",
                       LR"(\\?\UNC\server\share\)"},
        FolderTextCase{"forward_slashes", "D:/work/res", "D:/work/res\\", LR"(\\?\D:\work\res\)"},
        FolderTextCase{"dot_dot_resolved", R"(D:\work\..\res)", R"(D:\work\..\res\)", LR"(\\?\D:\res\)"},
        FolderTextCase{"chinese", "D:\\\xE8\xB5\x84\xE6\xBA\x90", "D:\\\xE8\xB5\x84\xE6\xBA\x90\\",
                       LR"(\\?\D:\)" L"\u8D44\u6E90\\"},  // D:\资源
        FolderTextCase{"already_extended", R"(\\?\D:\work\res)", R"(\\?\D:\work\res\)", LR"(\\?\D:\work\res\)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FolderText, ThatIsNotUtf8NamesNoFolder) {
  EXPECT_EQ(extendedLengthPath("D:\\\xD7\xCA\xD4\xB4\\"), std::nullopt);  // 资源 in GBK
  EXPECT_EQ(nativeFileSystem().openFolder("D:\\\xD7\xCA\xD4\xB4\\").listing, nullptr);
}

struct WideNameCase {
  const char* label;
  std::wstring name;
  bool validText;
  friend void PrintTo(const WideNameCase& c, std::ostream* os) { *os << c.label; }
};

class WideName : public testing::TestWithParam<WideNameCase> {};

TEST_P(WideName, SurvivesTheRoundTripThroughUtf8) {
  const std::string text = utf8FromWide(GetParam().name);
  EXPECT_EQ(isValidUtf8(text), GetParam().validText);
  EXPECT_EQ(wideFromUtf8(text), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, WideName,
                         testing::Values(WideNameCase{"ascii", L"Icon.PNG", true},
                                         WideNameCase{"two_and_three_bytes", L"\u00C4\u56FE.PNG", true},
                                         WideNameCase{"surrogate_pair", L"\xD83D\xDE00X", true},  // U+1F600
                                         WideNameCase{"lone_high", L"A\xD800" L"B", false},
                                         WideNameCase{"lone_low", L"A\xDC00", false},
                                         WideNameCase{"low_before_high", L"\xDC00\xD800", false},
                                         WideNameCase{"high_at_end", L"X\xDBFF", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8Text, OtherThanUtf8AndLoneSurrogatesIsRejected) {
  for (const std::string& text : {std::string("\xD7\xCA\xD4\xB4"), std::string("\xC0\xAF"), std::string("\xE5\x9B"),
                                  std::string("\xF4\x90\x80\x80"),
                                  std::string("\xED\xA0\xBD\xED\xB8\x80")})  // a pair spelt as two lone halves
    EXPECT_EQ(wideFromUtf8(text), std::nullopt) << testing::PrintToString(text);
}

}  // namespace
}  // namespace rescase
