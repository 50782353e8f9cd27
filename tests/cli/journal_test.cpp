// The journal on its own: what it writes, it reads back field for field,
// its own separators included, however large it grows.

#include "cli/journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rename/lower_case.h"
#include "tests/support/temp_tree.h"

namespace rescase::cli {
namespace {

using test::TempFolder;

std::string journalIn(const TempFolder& scratch) { return test::utf8Text(scratch.path() / "run.journal"); }
std::string chosen(const TempFolder& scratch) { return test::utf8Text(scratch.path() / "Res") + kSeparator; }

// The separators where the writer treats a field apart: a field shorter
// than eight bytes, one only in the first eight (of a field of two words
// and of a longer one), one only in the last eight, one at the eighth byte,
// and several in a row; and other control bytes, which the writer's quick
// test takes for separators, kept as they are.
const std::vector<std::string> kNames = {
    "A", "\t", "\\", "B\n", "Tab\tAnd\\Slash.PNG", "Icon\t_Big.PNG", "Eight_By", "Seven\t8", "Values-HDPI\t",
    "Drawable\\X", "\\\\\t\n\n\\", "Icon_Big.PNG", "Strings_Xml\n_Big_Icon_Name.PNG", "Bell\a\x01\vIn_Name.WAV",
};

TEST(JournalLines, GiveBackEveryFolderAndFieldAsWrittenAndNothingWithdrawn) {
  TempFolder scratch;
  std::vector<JournalRecord> written;
  std::vector<std::string> folders;
  {
    Journal journal(journalIn(scratch));
    const std::uint64_t root = journal.writeFolder(0, chosen(scratch));
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const std::string& name = kNames[i];
      // A folder whose name ended with the separator would read back as
      // one without it, on Windows.
      const std::uint64_t folder = journal.writeFolder(root, name + ".d");
      journal.write(folder, "withdrawn", "Gone", "gone");
      journal.withdraw();
      // An identity holds nothing to escape, as every layer's does.
      const std::string identity = "f" + std::to_string(i) + ":" + std::to_string(name.size()) + ".5";
      // The lower-case form, which a record leaves out, and any other name.
      const std::string newName = i % 2 == 0 && hasCapitals(name) ? lowerCaseForm(name) : "new " + name;
      journal.write(folder, identity, name, newName);
      written.push_back({folder, identity, name, newName});
      folders.push_back(chosen(scratch) + name + ".d" + kSeparator);
    }
  }

  const JournalContents journal = readJournal(journalIn(scratch));
  const std::vector<JournalRecord>& read = journal.records;

  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(read[i].folder, written[i].folder);
    EXPECT_EQ(journal.folderText(read[i].folder), folders[i]);
    EXPECT_EQ(read[i].identity, written[i].identity);
    EXPECT_EQ(read[i].oldName, written[i].oldName);
    EXPECT_EQ(read[i].newName, written[i].newName);
  }
}

// Many times the room it starts with, in records of every length up to a
// name's longest, so that records straddle each place where it grew.
TEST(JournalLines, AJournalManyTimesItsFirstRoomReadsBackWhole) {
  TempFolder scratch;
  constexpr std::size_t kRecords = 20'000;
  const auto nameOf = [](std::size_t i) { return std::string(1 + i % 255, char('A' + i % 26)); };
  {
    Journal journal(journalIn(scratch));
    const std::uint64_t root = journal.writeFolder(0, chosen(scratch));
    for (std::size_t i = 0; i < kRecords; ++i) journal.write(root, std::to_string(i), nameOf(i), "x");
  }

  const std::vector<JournalRecord> read = readJournal(journalIn(scratch)).records;

  ASSERT_EQ(read.size(), kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) {
    ASSERT_EQ(read[i].identity, std::to_string(i));
    ASSERT_EQ(read[i].oldName, nameOf(i)) << "record " << i;
  }
}

// A reader of a killed run's journal stops at the first zero byte: what a
// record leaves in the room after its line must be zeros. Short lines, so
// that the room each takes reaches far beyond it.
TEST(JournalLines, LeaveOnlyZerosAfterTheLastLineUntilTheJournalIsFinished) {
  TempFolder scratch;
  std::string bytes;
  {
    Journal journal(journalIn(scratch));
    std::uint64_t folder = journal.writeFolder(0, chosen(scratch));
    for (int i = 0; i < 12; ++i) {
      folder = journal.writeFolder(folder, "D");
      journal.write(folder, "", "A", "a");
    }
    std::ifstream in(scratch.path() / "run.journal", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  const std::size_t end = bytes.rfind("\tA\t\n") + 4;
  EXPECT_EQ(bytes.substr(end).find_first_not_of('\0'), std::string::npos) << "after " << bytes.substr(0, end);
}

}  // namespace
}  // namespace rescase::cli
