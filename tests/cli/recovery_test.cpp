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

struct RecoveryCase {
  const char* label;
  std::vector<std::string> options;
  std::string line, summary;  // the line and the summary's beginning after the folder
  std::vector<std::string> tree;
};

void PrintTo(const RecoveryCase& c, std::ostream* out) { *out << c.label; }

class Recovered : public testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovered, AnEntryUnderATemporaryNameGetsItsNameBackAndIsReported) {
  TempFolder temp;
  const fs::path res = makeInterruptedTree(temp);
  std::vector<std::string> arguments = GetParam().options;
  arguments.push_back(res.string());

  const CliRun run = runCli(arguments);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, GetParam().line + res.string() + "/icon.png\n");
  EXPECT_THAT(withoutTime(run.out), testing::EndsWith(res.string() + GetParam().summary));
  EXPECT_EQ(treeListing(res), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Recovered,
    testing::Values(RecoveryCase{"Real",
                                 {},
                                 "recovered: ",
                                 ": renamed 1, refused 0, recovered 1, T s\n",
                                 {"icon.png=icon", "other.png=other"}},
                    // Nothing is renamed, so nothing is recovered yet.
                    RecoveryCase{"DryRun",
                                 {"--dry-run"},
                                 "would recover: ",
                                 ": would rename 1, would refuse 0, would recover 1, T s (dry run)\n",
                                 {std::string(kTemporaryName) + "=icon", "Other.PNG=other"}}),
    [](const auto& info) { return info.param.label; });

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
