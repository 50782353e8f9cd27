// The reports on standard output for an entry that an interrupted earlier
// run left under a temporary name, fed as the conversion feeds them: the
// count in the text summary, the path and the temporary name in the JSON.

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

}  // namespace
}  // namespace rescase::cli
