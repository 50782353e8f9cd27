// rescase-cli --json: one document on standard output, parsed back here, with
// names that are bytes and need not be UTF-8.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A parse error is recorded as a failure with the output beside it, and the caller goes on with a
// null value.
json parseDocument(const CliRun& run) {
  try {
    return json::parse(run.out);  // the whole output: one document and nothing else
  } catch (const json::parse_error& error) {
    ADD_FAILURE() << error.what() << "\n" << run.out;
    return {};
  }
}

TEST(Json, HoldsEachFolderInTurnWithItsRenamesCountsAndRefusals) {
  TempFolder temp;
  const std::string first = (temp / "First").string(), missing = (temp / "Missing").string(),
                    second = (temp / "Second").string();
  touch(temp / "First" / "A.png", "capital");
  touch(temp / "First" / "a.png", "lower");
  touch(temp / "First" / "Drawable" / "Icon.PNG", "icon");
  touch(temp / "Second" / "B.PNG", "b");

  const CliRun run = runCli({"--json", first, missing, second});

  // The missing folder makes the status 2, where refusals alone give 1, and Second, named after
  // it, is still converted.
  EXPECT_EQ(run.status, 2);
  json document = parseDocument(run);
  // Ends the test here if the parse gave null, before the elements below are indexed.
  ASSERT_TRUE(document["folders"].is_array());
  ASSERT_EQ(document["folders"].size(), 3u);
  // The time differs from run to run, so its type is checked and the field erased, which lets the
  // rest be compared as a whole. The missing folder, at index 1, has only its name and an error.
  for (json* folder : {&document["folders"][0], &document["folders"][2]}) {
    EXPECT_TRUE((*folder)["seconds"].is_number()) << *folder;
    folder->erase("seconds");
  }
  // Key order does not matter in this comparison, but the order of an array does: Icon.PNG comes
  // before Drawable, so its path still has the folder's old name. The temporary paths go into the
  // JSON text unescaped and must hold no quote or backslash.
  EXPECT_EQ(document, json::parse(R"({"dry_run": false, "folders": [
      {"folder": ")" + first + R"(", "renames": [
          {"path": ")" + first + R"(/Drawable/Icon.PNG", "name": "icon.png"},
          {"path": ")" + first + R"(/Drawable", "name": "drawable"}],
       "renamed": 2, "refused": 1, "unreadable_folders": 0,
       "refusals": [{"path": ")" + first + R"(/A.png", "name": "a.png", "reason": "name_taken"}], "failures": [],
       "skipped": [], "android_problems": [], "recovered": []},
      {"folder": ")" + missing + R"(", "error": "no such folder"},
      {"folder": ")" + second + R"(", "renames": [{"path": ")" + second + R"(/B.PNG", "name": "b.png"}],
       "renamed": 1, "refused": 0, "unreadable_folders": 0, "refusals": [], "failures": [], "skipped": [],
       "android_problems": [], "recovered": []}]})"));
}

TEST(Json, ListsTheRenamesOfARealRunAsTheDryRunForetoldThem) {
  TempFolder temp;
  touch(temp / "Res" / "Icon.PNG", "icon");
  const std::string res = (temp / "Res").string();

  // The dry run has to come first: after the real run there is no capital left to foretell.
  const json predicted = parseDocument(runCli({"--json", "--dry-run", res}));
  EXPECT_EQ(predicted["dry_run"], true);
  EXPECT_EQ(predicted["folders"][0]["renames"], json::parse(R"([{"path": ")" + res + R"(/Icon.PNG", "name": "icon.png"}])"));
  EXPECT_TRUE(fs::exists(temp / "Res" / "Icon.PNG"));

  const json real = parseDocument(runCli({"--json", res}));
  EXPECT_EQ(real["dry_run"], false);
  EXPECT_EQ(real["folders"][0]["renames"], predicted["folders"][0]["renames"]);
  EXPECT_TRUE(fs::exists(temp / "Res" / "icon.png"));
  EXPECT_EQ(real["folders"][0]["renamed"], 1);
}

TEST(Json, NamesAFolderThatCannotBeListedAndALevelThatFailedWithTheirCauses) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "sealed" / "Inner.PNG", "inner");
  // Without permissions the folder cannot be listed, which gives the refusal. It holds only for a
  // user whom permissions bind, hence the unprivileged run; root would list the folder all the
  // same.
  fs::permissions(res / "sealed", fs::perms::none);
  fs::path deep = res;  // deep enough to run out of eight descriptors
  for (int level = 1; level <= 12; ++level) deep /= "Level" + std::to_string(level);
  touch(deep / "Deep.PNG", "deep");
  handToUnprivileged(temp.path());

  const CliRun run = runCli({"--json", res.string()}, {.maxOpenFiles = 8, .asUnprivileged = true});

  EXPECT_EQ(run.status, 1);
  const json folder = parseDocument(run)["folders"][0];
  EXPECT_EQ(folder["refusals"], json::parse(R"([{"path": ")" + res.string() +
                                            R"(/sealed", "name": "", "reason": "cannot_list", "error": "Permission denied"}])"));
  // The count stays at 1 although two folders went unread: the sealed one is among the refusals,
  // the level that ran out of descriptors among the failures.
  EXPECT_EQ(folder["unreadable_folders"], 1);
  ASSERT_EQ(folder["failures"].size(), 1u);
  // Which level fails depends on how many descriptors are already open, so only the start of the
  // path is fixed: somewhere below Level1.
  EXPECT_THAT(folder["failures"][0]["path"].get<std::string>(), testing::StartsWith(res.string() + "/Level1/"));
  EXPECT_THAT(folder["failures"][0]["error"].get<std::string>(), testing::EndsWith(": Too many open files"));
}

// The bytes that a text field stands for: `key_hex` where the text is not
// UTF-8, the text itself where it is.
std::string exactBytes(const json& object, const std::string& key) {
  if (!object.contains(key + "_hex")) return object[key].get<std::string>();
  const std::string hex = object[key + "_hex"].get<std::string>();
  std::string bytes;
  // Two hex digits make one byte: "52c4" gives 'R' and the byte 0xC4. An odd last digit would be
  // dropped, and the result would then fail the caller's comparison.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// One file name and the JSON text expected for it. An empty nameText also tells the test to look
// for the entry among the refusals instead of the renames.
struct NameCase {
  std::string name;      // on disk
  std::string pathText;  // the "path" text after the folder
  std::string nameText;  // the "name" text: the lower-case name, empty for a name that is not UTF-8
};

TEST(Json, GivesBackEveryNameExactly) {
  // Each byte that is not part of valid UTF-8 becomes one U+FFFD of its own, so the cut sequence
  // E5 9B gives two and the four bytes beyond the Unicode range give four. Only ASCII letters are
  // lowered: Ä stays. The X after a hex escape ends it, where a letter from A to F would be read
  // as a further digit. No two names may share a lower-case form, or one would be refused as
  // taken.
  const std::vector<NameCase> cases = {
      {"Quote\"D.PNG", "Quote\"D.PNG", "quote\"d.png"},
      {"Back\\Slash.PNG", "Back\\Slash.PNG", "back\\slash.png"},
      {"New\nLine.PNG", "New\nLine.PNG", "new\nline.png"},
      {"Tab\tX.PNG", "Tab\tX.PNG", "tab\tx.png"},
      {"Ctl\x01X\x1F.PNG", "Ctl\x01X\x1F.PNG", "ctl\x01x\x1F.png"},
      {"Del\x7FX.PNG", "Del\x7FX.PNG", "del\x7Fx.png"},
      {"ÄRGER.PNG", "ÄRGER.PNG", "Ärger.png"},
      {"图片A.PNG", "图片A.PNG", "图片a.png"},
      {"Emoji😀A.PNG", "Emoji😀A.PNG", "emoji😀a.png"},
      {"Latin\xC4X.png", "Latin\uFFFDX.png", ""},
      {"Cut\xE5\x9BX.png", "Cut\uFFFD\uFFFDX.png", ""},
      {"Surrogate\xED\xA0\x80X.png", "Surrogate\uFFFD\uFFFD\uFFFDX.png", ""},
      {"Overlong\xC0\xAFX.png", "Overlong\uFFFD\uFFFDX.png", ""},
      {"Beyond\xF4\x90\x80\x80X.png", "Beyond\uFFFD\uFFFD\uFFFD\uFFFDX.png", ""},
      {"Lone\x80X.png", "Lone\uFFFDX.png", ""},
  };
  TempFolder temp;
  const std::string res = (temp / "Res").string();
  for (const NameCase& each : cases) touch(temp / "Res" / each.name, each.name);

  const json document = parseDocument(runCli({"--json", "--dry-run", res}));

  const json& folder = document["folders"][0];
  for (const NameCase& each : cases) {
    SCOPED_TRACE(each.pathText);
    const bool utf8 = !each.nameText.empty();
    const json& list = folder[utf8 ? "renames" : "refusals"];
    // Found by its bytes, not by position or by the text, in which different bad bytes look alike.
    // For a name that is not UTF-8 this also proves the hex field: without it, the text with
    // U+FFFD would match no name on disk.
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const json& entry) { return exactBytes(entry, "path") == res + "/" + each.name; });
    // Must be an ASSERT: the lines below dereference the iterator.
    ASSERT_NE(found, list.end());
    EXPECT_EQ((*found)["path"], res + "/" + each.pathText);
    EXPECT_EQ((*found)["name"], each.nameText);
    if (!utf8) {
      EXPECT_EQ((*found)["reason"], "not_utf8");
    }
  }
}

// Here the bad byte is in the folder given on the command line, not in an entry. Icon.PNG is still
// renamed, since its own name is valid.
TEST(Json, GivesBackAFolderNameThatIsNotUtf8) {
  TempFolder temp;
  const std::string folder = (temp / "Res\xFE").string();
  touch(folder + "/Icon.PNG", "icon");

  const json document = parseDocument(runCli({"--json", folder}));

  EXPECT_EQ(exactBytes(document["folders"][0], "folder"), folder);
  EXPECT_EQ(document["folders"][0]["folder"], (temp / "Res\uFFFD").string());
  EXPECT_EQ(document["folders"][0]["renamed"], 1);
}

}  // namespace
}  // namespace rescase::test
