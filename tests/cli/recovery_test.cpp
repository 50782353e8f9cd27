// An entry that an interrupted earlier run left under its temporary name:
// the walk gives it its name back, and rescase-cli says so on standard
// error, counts it in the summary and lists it in the JSON.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::MatchesRegex;

constexpr char kTemporaryName[] = ".rescase-0123456789abcdef-Icon.PNG";

// The temporary name and another entry, in a fresh folder.
fs::path makeInterruptedTree(const TempFolder& temp) {
  const fs::path res = temp / "res";
  touch(res / kTemporaryName, "icon");
  touch(res / "Other.PNG", "other");
  return res;
}

TEST(Recovery, AnEntryUnderATemporaryNameGetsItsNameBackAndIsReported) {
  TempFolder temp;
  const fs::path res = makeInterruptedTree(temp);

  const CliRun run = runCli({res.string()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "recovered: " + res.string() + "/icon.png\n");
  EXPECT_THAT(withoutTime(run.out),
              MatchesRegex(res.string() + ": renamed [0-9]+, refused 0, recovered 1, T s\n"));
  EXPECT_THAT(treeListing(res), ElementsAre("icon.png=icon", "other.png=other"));
}

TEST(Recovery, TheJsonListsTheEntryWithItsTemporaryName) {
  TempFolder temp;
  const fs::path res = makeInterruptedTree(temp);

  const CliRun run = runCli({"--json", res.string()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(json::parse(run.out)["folders"][0]["recovered"],
            json::parse(R"([{"path": ")" + res.string() + R"(/icon.png", "temporary_name": ")" + kTemporaryName + R"("}])"));
}

}  // namespace
}  // namespace rescase::test
