// rescase-cli.exe on real folders, run under Wine here: its arguments in
// UTF-16, its redirected output in UTF-8 and its exit status.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include "rename/windows/utf16.h"
#include "tests/cli/large_tree.h"
#include "tests/cli/windows/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using windows::utf8FromWide;
namespace fs = std::filesystem;

// 资源 Res: Chinese and a space, which the command line must quote.
const fs::path kChineseFolder = L"\u8D44\u6E90 Res";

// A path as rescase-cli.exe prints it: UTF-8, with backslashes.
std::string text(const fs::path& path) { return utf8FromWide(path.wstring()); }

// Makes four entries that need renaming, two folders with one file in each. The tests that use
// this tree count on that number, so another entry here changes their expected summaries.
void makeExampleTree(const fs::path& res) {
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
}

// The names in `folder` as a listing gives them, without "." and "..".
std::vector<std::string> storedNames(const fs::path& folder) {
  // A folder that cannot be listed gives an empty list, the same as an empty folder does. Names
  // keep the case they are stored in, which a lookup by name would not show.
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder / L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so the body runs once before the next
  // one is asked for.
  do {
    if (std::wstring_view(data.cFileName) != L"." && std::wstring_view(data.cFileName) != L"..")
      names.push_back(utf8FromWide(data.cFileName));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  // The system promises no order. By bytes capitals sort first, so "A.PNG" comes before "a.png"
  // and that before "other.png".
  std::sort(names.begin(), names.end());
  return names;
}

// Makes a file beside `existing` whose name differs from it only in case.
// Every Windows call finds an existing name whatever its case, but Wine's
// folders are Unix folders, which tell case apart: a Unix program makes it.
// Wine starts a Unix program without a handle to wait on, so the listing
// says when it is there.
bool makeCaseTwin(const fs::path& existing, const std::wstring& twinName) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  // Only Wine's kernel32 exports this function. On Windows itself the lookup gives null, and the
  // caller skips its test.
  const FARPROC exported = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
  // The step through void (*)() keeps GCC's warning about casts between unlike function types
  // quiet.
  const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(exported));
  if (unixFileName == nullptr) return false;
  // The returned string lies on the process heap and is freed here with HeapFree, but only once
  // the command line holds its own copy of it.
  char* const folder = unixFileName(existing.parent_path().c_str());
  if (folder == nullptr) return false;
  std::wstring commandLine = L"/usr/bin/touch " + quotedArgument(*windows::wideFromUtf8(folder) + L"/" + twinName);
  ::HeapFree(::GetProcessHeap(), 0, folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line it is given, so it gets the string's own buffer
  // and not a constant.
  if (!::CreateProcessW(L"/usr/bin/touch", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  const std::string twin = utf8FromWide(twinName);
  // Waits at least 100 times 50 ms, so about five seconds, before giving up. The search compares
  // exact names: asking whether "a.png" exists would be answered by "A.PNG" at once.
  for (int tries = 0; tries < 100; ++tries) {
    const std::vector<std::string> names = storedNames(existing.parent_path());
    if (std::find(names.begin(), names.end(), twin) != names.end()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(WindowsCli, ConvertsAFolderNamedInChineseAndPrintsItsNameInUtf8) {
  TempFolder temp;
  const fs::path res = temp / kChineseFolder;
  makeExampleTree(res);

  const CliRun run = runCli({res.wstring()});

  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, IsEmpty());
  // The folder given on the command line keeps its own name, capital R included. The four renames
  // are the entries below it.
  EXPECT_EQ(withoutTime(run.out), text(res) + ": renamed 4, refused 0, T s\n");
  EXPECT_THAT(treeListing(res), ElementsAre("drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                            "values/strings.xml=strings"));
}

TEST(WindowsCli, VerboseListsTheRenamesWithBackslashes) {
  TempFolder temp;
  const fs::path res = temp / kChineseFolder;
  touch(res / "Values" / "Strings.XML", "strings");

  const CliRun run = runCli({L"--verbose", res.wstring()});

  EXPECT_EQ(run.status, 0);
  // A folder is renamed after its entries, so the path printed for the file still has "Values" in
  // its old form.
  EXPECT_THAT(linesOf(withoutTime(run.out)),
              ElementsAre(text(res / "Values" / "Strings.XML") + " -> strings.xml", text(res / "Values") + " -> values",
                          text(res) + ": renamed 2, refused 0, T s"));
}

TEST(WindowsCli, RefusesANameThatADifferentEntryHoldsAndExitsWithOne) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  // This file must come first: makeCaseTwin works in its folder, and the twin's name is only a
  // conflict when both are there.
  touch(res / "A.PNG", "upper");
  if (!makeCaseTwin(res / "A.PNG", L"a.png"))
    GTEST_SKIP() << "no way here to make names that differ only in case (Wine has one)";
  touch(res / "a.png", "lower");  // the exact name is found first
  touch(res / "Other.PNG", "other");

  const CliRun run = runCli({res.wstring()});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "refused: " + text(res / "A.PNG") + " -> a.png: a different entry already holds the name\n" + refusalAdvice(1) + "\n");
  // One refusal makes the exit status 1 but does not stop the run: Other.PNG is still renamed.
  EXPECT_EQ(withoutTime(run.out), text(res) + ": renamed 1, refused 1, T s\n");
  EXPECT_THAT(storedNames(res), ElementsAre("A.PNG", "a.png", "other.png"));
  EXPECT_EQ(readFile(res / "A.PNG"), "upper");
  EXPECT_EQ(readFile(res / "a.png"), "lower");
}

TEST(WindowsCli, UndoesTheLastRunFromItsJournalInTheLocalAppDataFolder) {
  TempFolder temp;
  const fs::path res = temp / kChineseFolder;
  makeExampleTree(res);
  touch(res / "Values" / "Other.XML", "other");
  const std::vector<std::string> before = treeListing(res);

  // This run gets no --journal option, so its journal goes to the default place, where the bare
  // --undo below finds it.
  ASSERT_EQ(runCli({res.wstring()}).status, 0);
  ASSERT_NE(treeListing(res), before);
  EXPECT_FALSE(fs::is_empty(journalStateFolder() / "rescase"));
  // Another file under one's new name, which on Windows is its old one too.
  fs::remove(res / "values" / "other.xml");
  touch(res / "values" / "Other.XML", "in the way");
  const std::string folder = text(res) + "\\";

  const CliRun undo = runCli({L"--undo"});

  EXPECT_EQ(undo.status, 1);
  // The undo gives a folder its old name before it turns to the entries inside, so the refusal
  // says "Values" but still "other.xml".
  EXPECT_THAT(linesOf(undo.err), testing::Contains("refused: " + folder + "Values\\other.xml -> Other.XML: not the entry that was renamed: "
                                                          "another one has its name now"));
  EXPECT_THAT(storedNames(res), ElementsAre("Drawable-HDPI", "Values"));
  // Other.XML is the file put in the way, which was made under that spelling. The names alone look
  // like a complete undo; the status and the refusal tell the difference.
  EXPECT_THAT(storedNames(res / "Values"), ElementsAre("Other.XML", "Strings.XML"));
  EXPECT_EQ(readFile(res / "Drawable-HDPI" / "Icon_Big.PNG"), "icon");
}

// A command line that the program turns down before it renames anything. The label becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct UnusableCase {
  const char* label;
  std::vector<std::wstring> arguments;  // "%" stands for the test's folder
  std::string err;                      // "%" stands for the test's folder
};

// GoogleTest finds this by the type's namespace and prints the label in a failure, where it would
// otherwise dump the object's bytes.
void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.label; }

class Unusable : public testing::TestWithParam<UnusableCase> {};

TEST_P(Unusable, SaysWhyOnStandardErrorAndExitsWithTwo) {
  TempFolder temp;
  touch(temp / "File.PNG", "file");
  std::vector<std::wstring> arguments = GetParam().arguments;
  // Only the first "%" of each argument is replaced, so a case can name the folder once per
  // argument, and once in its message.
  for (std::wstring& argument : arguments)
    if (const std::size_t at = argument.find(L'%'); at != std::wstring::npos) argument.replace(at, 1, temp.path().wstring());
  std::string err = GetParam().err;
  if (const std::size_t at = err.find('%'); at != std::string::npos) err.replace(at, 1, text(temp.path()));

  const CliRun run = runCli(arguments);

  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, err);
  EXPECT_THAT(run.out, IsEmpty());
  // File.PNG would be renamed by a run that went ahead, so its unchanged capitals show that
  // nothing was.
  EXPECT_THAT(storedNames(temp.path()), ElementsAre("File.PNG"));
}

// "-nx" is read as -n and -x, and only the unknown letter is reported. In the last case the UTF-16
// argument and the bytes in the message are the same two characters, U+8D44 and U+6E90, the second
// time in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    WindowsCli, Unusable,
    testing::Values(
        UnusableCase{"no_folder", {L"--verbose"}, "rescase-cli: no FOLDER given (see rescase-cli --help)\n"},
        UnusableCase{"unknown_option", {L"--lower", L"%"}, "rescase-cli: unknown option --lower (see rescase-cli --help)\n"},
        UnusableCase{"unknown_short_option", {L"-nx", L"%"}, "rescase-cli: unknown option -x (see rescase-cli --help)\n"},
        UnusableCase{"a_file", {L"%\\File.PNG"}, "rescase-cli: %\\File.PNG: not a folder\n"},
        UnusableCase{"no_such_folder", {L"%\\\u8D44\u6E90"}, "rescase-cli: %\\\xE8\xB5\x84\xE6\xBA\x90: no such folder\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WindowsCli, SlashQuestionMarkPrintsTheHelpAsTheSystemsCommandsDo) {
  TempFolder temp;
  touch(temp / "File.PNG", "file");

  // The option comes after a folder that could be converted, so this also checks that a request
  // for help wins over the work.
  for (const wchar_t* option : {L"/?", L"-h"}) {
    const CliRun run = runCli({temp.path().wstring(), option});

    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, testing::StartsWith("Usage: rescase-cli [OPTION]... FOLDER...\n"));
    EXPECT_THAT(run.err, IsEmpty());
  }
  EXPECT_THAT(storedNames(temp.path()), ElementsAre("File.PNG"));
}

TEST(WindowsCli, JsonRunIsOneDocumentInUtf8) {
  TempFolder temp;
  const fs::path res = temp / kChineseFolder;
  makeExampleTree(res);
  // The pattern matches one backslash, and the replacement, where only "$" is special, is two:
  // C:\Res becomes C:\\Res.
  const std::string folder = std::regex_replace(text(res), std::regex(R"(\\)"), R"(\\)");  // JSON's escape

  const CliRun run = runCli({L"--json", res.wstring()});

  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, IsEmpty());
  // The renames in the order of the listing, which on a Unix folder under Wine is no order to rely on.
  std::string document = std::regex_replace(run.out, std::regex(R"("seconds": [0-9]+\.[0-9]{3})"), R"("seconds": T)");
  // Matches one rename with its line break and the comma that all but the last have. The name may
  // hold no capitals, so a name left unconverted is not counted and stays in the document for the
  // comparison below.
  const std::regex rename(R"(\n    \{"path": "[^"]*", "name": "[a-z_.-]*"\},?)");
  // Counted before the entries are cut out, as the iterators point into the document that the next
  // statement replaces.
  EXPECT_EQ(std::distance(std::sregex_iterator(document.begin(), document.end(), rename), std::sregex_iterator()), 4);
  document = std::regex_replace(document, rename, "");
  EXPECT_EQ(document,
            "{\"dry_run\": false, \"folders\": [\n  {\"folder\": \"" + folder +
                "\", \"renames\": [], \"renamed\": 4, \"refused\": 0, \"unreadable_folders\": 0, \"seconds\": T, \"refusals\": [], "
                "\"failures\": [], \"skipped\": [], \"android_problems\": [], \"recovered\": []}\n]}\n");
  EXPECT_THAT(treeListing(res), testing::Contains("values/strings.xml=strings"));
}

// Wine's way to a device that every write fails on, as a full disk does.
const std::wstring kFullDevice = L"Z:\\dev\\full";

// One output stream that cannot be written. Losing standard output gives status 2, losing the
// Android lines on standard error gives 1.
struct WriteCase {
  const char* label;
  std::vector<std::wstring> arguments;  // "%" stands for the folder
  bool outFull;                          // else standard error is
  int status;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.label; }

class FullStream : public testing::TestWithParam<WriteCase> {};

TEST_P(FullStream, GivesTheExitStatusOfAReportNotReceived) {
  // OPEN_EXISTING makes the probe fail where there is no such device, and not create a file of
  // that name.
  const HANDLE probe = ::CreateFileW(kFullDevice.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
  if (probe == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "no device here that every write fails on (Wine has Z:\\dev\\full)";
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(res / "Drawable" / "Icon-1.PNG", "icon");  // an Android line on standard error, and no other reason for 1
  std::vector<std::wstring> arguments = GetParam().arguments;
  // Here "%" must be the whole argument, unlike in Unusable, where it may be part of a path.
  for (std::wstring& argument : arguments)
    if (argument == L"%") argument = res.wstring();

  const CliRun run =
      runCli(arguments, {.outFile = GetParam().outFull ? kFullDevice : L"", .errFile = GetParam().outFull ? L"" : kFullDevice});

  EXPECT_EQ(run.status, GetParam().status);
  if (GetParam().outFull) {
    // The Android line is optional because --help looks at no folder. regex_match must cover the
    // whole text, so any further line fails the test.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("(android: .*\n)?rescase-cli: write error: [^\n]+\n"))) << run.err;
  } else {
    // Both renames are made and reported although the Android line could not be delivered.
    EXPECT_EQ(withoutTime(run.out), text(res) + ": renamed 2, refused 0, android problems 1, T s\n");
  }
}

INSTANTIATE_TEST_SUITE_P(WindowsCli, FullStream,
                         testing::Values(WriteCase{"HelpToFullOutput", {L"--help"}, true, 2},
                                         WriteCase{"JsonToFullOutput", {L"--json", L"%"}, true, 2},
                                         WriteCase{"AndroidLinesToFullError", {L"%"}, false, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WindowsCli, CtrlCFinishesTheEntryInHandReportsAndExitsWith130) {
  TempFolder temp;
  const fs::path res = temp / "Res", later = temp / "Later";
  makeLargeTree(res);
  touch(later / "Icon.PNG", "later");
  // The seed is fixed, so the generator gives the same numbers each time; the trace below names
  // the resulting stop point if a check fails.
  std::mt19937 random(7);
  const std::size_t stopAfter = stopPoint(random);

  const CliRun run = runCli({L"--json", L"--verbose", res.wstring(), later.wstring()}, {.ctrlCAfterOutput = stopAfter});

  SCOPED_TRACE("Ctrl+C after " + std::to_string(stopAfter) + " bytes");
  // 130 is 128 plus 2, the number of SIGINT, as shells report it.
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.err, "rescase-cli: interrupted by SIGINT; the rest was not converted\n");
  // The document is closed properly even when interrupted, so a reader can still parse it.
  EXPECT_THAT(run.out, testing::EndsWith("\n], \"interrupted\": \"SIGINT\"}\n"));
  // The match holds iterators into run.out, not copies, so run.out must outlive it unchanged.
  const std::smatch counts = [&] {
    std::smatch found;
    std::regex_search(run.out, found, std::regex(R"("renamed": ([0-9]+), "refused": 0)"));
    return found;
  }();
  // Shows the last 500 bytes on failure. The minimum keeps the start from wrapping below zero: an
  // output of 120 bytes is shown from 0.
  ASSERT_FALSE(counts.empty()) << run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 500));
  EXPECT_EQ(run.out.find("Later"), std::string::npos);  // not started
  const TreeState state = stateOf(res);
  // The interrupt waits for the rename in hand, so no entry is left under a temporary name, and
  // the count reported must equal the count on the disk.
  EXPECT_THAT(state.temporaryNames, IsEmpty());
  EXPECT_EQ(state.contents, expectedContents());
  EXPECT_EQ(state.lowerCaseNames, std::stoull(counts[1]));
  // If every entry were converted, the interrupt would have come too late to test anything.
  EXPECT_LT(state.lowerCaseNames, std::uint64_t(kEntries));
  EXPECT_THAT(treeListing(later), ElementsAre("Icon.PNG=later"));

  // An interrupted run needs no repair: a plain second run converts what is left.
  EXPECT_EQ(runCli({res.wstring()}).status, 0);
  EXPECT_EQ(stateOf(res).lowerCaseNames, std::uint64_t(kEntries));
}

}  // namespace
}  // namespace rescase::test
