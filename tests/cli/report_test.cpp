// The reports on standard output, fed as the conversion and the undo feed
// them: for an entry that an interrupted earlier run left under a temporary
// name, the count in the text summary, the path and the temporary name in
// the JSON; for an undo's entries under their old names already, the count.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/report.h"

namespace rescase::cli {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// One folder with one recovered entry among three renames.
void reportOneRecovery(Report& report) {
  report.folderStarted("res");
  report.entryRecovered("res/drawable/icon.png", ".rescase-0123456789abcdef-Icon.PNG");
  report.folderFinished(WalkSummary{.renamed = 3, .recovered = 1}, 1500ms);
  report.finished({});
}

TEST(RecoveredEntries, AreCountedInTheTextSummary) {
  std::ostringstream out;

  reportOneRecovery(*textReport(out, false, true));

  EXPECT_EQ(out.str(), "res: renamed 3, refused 0, recovered 1, 1.500 s\n");
}

TEST(RecoveredEntries, AreListedInTheJsonWithTheirTemporaryNames) {
  std::ostringstream out;

  reportOneRecovery(*jsonReport(out, false));

  const json document = json::parse(out.str());
  EXPECT_EQ(document["folders"][0]["recovered"],
            json::parse(R"([{"path": "res/drawable/icon.png", "temporary_name": ".rescase-0123456789abcdef-Icon.PNG"}])"));
  EXPECT_FALSE(document.contains("interrupted"));
}

// An undo's entries under their old names already: counted only where
// there are any, in both reports, and for one folder only.
TEST(EntriesAlreadyUnderOldNames, AreCountedWhereThereAreAny) {
  for (const std::uint64_t count : {0, 2}) {
    SCOPED_TRACE(count);
    std::ostringstream text, document;
    for (const auto& report : {textReport(text, false, true), jsonReport(document, false)}) {
      report->folderStarted("run.journal");
      report->renamesAlreadyUnderOldNames(count);
      report->folderFinished(WalkSummary{.renamed = 1}, 1500ms);
      report->folderStarted("next.journal");
      report->folderFinished(WalkSummary{.renamed = 1}, 1500ms);
      report->finished({});
    }

    EXPECT_EQ(text.str(), std::string("run.journal: renamed 1, refused 0") +
                              (count > 0 ? ", already under their old names 2" : "") +
                              ", 1.500 s\nnext.journal: renamed 1, refused 0, 1.500 s\n");
    const json folders = json::parse(document.str())["folders"];
    EXPECT_EQ(folders[0].contains("already_under_old_names"), count > 0);
    EXPECT_EQ(folders[0].value("already_under_old_names", std::uint64_t{0}), count);
    EXPECT_FALSE(folders[1].contains("already_under_old_names"));
  }
}

}  // namespace
}  // namespace rescase::cli
