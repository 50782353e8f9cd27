// The case-only rename through a temporary name over a scripted no-replace
// rename: every answer that each of its steps (first step, second step, the
// put-back) can meet, and where the entry ends. The rule under test: every
// way out leaves the entry under its old name, its new one, or the name the
// result gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "rename/temporary_name.h"
#include "rename/two_step_rename.h"

namespace rescase {
namespace {

// One scripted answer of the no-replace rename.
struct Answer {
  enum class Kind { Rename, Refuse, Throw, HalfRename };
  Kind kind;
  RefusalReason reason = RefusalReason::NameTaken;  // for Refuse
  std::errc fault = std::errc::io_error;             // for Throw
};

const Answer kRename{Answer::Kind::Rename};
const Answer kTaken{Answer::Kind::Refuse};
const Answer kInUse{Answer::Kind::Refuse, RefusalReason::InUse};
const Answer kDenied{Answer::Kind::Refuse, RefusalReason::PermissionDenied};
const Answer kIoFault{Answer::Kind::Throw};
const Answer kInterrupted{Answer::Kind::Throw, {}, std::errc::interrupted};
// A hard link made and its old name not removed: the entry under both
// names, left as the layer leaves it (the name to keep, and the other).
const Answer kHalf{Answer::Kind::HalfRename};

// The names of one entry in a folder, renamed as the script answers; an
// entry under two names has both. The script must cover every call.
class ScriptedFolder final : public NoReplaceRenames {
 public:
  ScriptedFolder(std::string name, std::vector<Answer> script)
      : script_(script.begin(), script.end()), oldName_(name) {
    names.insert(std::move(name));
  }

  RenameResult renameNoReplace(std::string_view from, std::string_view to, KeepName keep) override {
    if (script_.empty()) throw std::logic_error("unscripted rename " + std::string(from) + " -> " + std::string(to));
    const Answer answer = script_.front();
    script_.pop_front();
    calls.push_back(std::string(from) + " -> " + std::string(to));
    if (from == oldName_) temporary = to;
    switch (answer.kind) {
      case Answer::Kind::Rename:
        names.erase(std::string(from));
        names.insert(std::string(to));
        return RenameResult::renamed();
      case Answer::Kind::Refuse: return RenameResult::refused(answer.reason);
      case Answer::Kind::Throw: throw std::system_error(std::make_error_code(answer.fault), "rename");
      case Answer::Kind::HalfRename:
        names.insert(std::string(to));
        return keep == KeepName::To ? RenameResult::twoNames(std::string(to), std::string(from))
                                    : RenameResult::twoNames(std::string(from), std::string(to));
    }
    return RenameResult::vanished();
  }

  bool scriptDone() const { return script_.empty(); }

  std::set<std::string> names;
  std::vector<std::string> calls;
  std::string temporary;  // the last the first step tried

 private:
  std::deque<Answer> script_;
  std::string oldName_;
};

// Where the entry is expected: "old", "new" or "temporary" (the temporary
// name the first step chose).
struct Case {
  const char* label;
  std::vector<Answer> script;
  RenameResult::Outcome outcome;
  std::optional<RefusalReason> reason;  // for Refused
  std::set<std::string> endsUnder;
  bool throws = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

constexpr auto kRenamed = RenameResult::Outcome::Renamed;
constexpr auto kRefused = RenameResult::Outcome::Refused;

class TwoStepRename : public testing::TestWithParam<Case> {};

TEST_P(TwoStepRename, EndsUnderANameThatTheResultGives) {
  const Case& c = GetParam();
  ScriptedFolder folder("Icon.PNG", c.script);

  std::optional<RenameResult> result;
  if (c.throws)
    EXPECT_THROW(renameThroughTemporaryName(folder, "Icon.PNG", "icon.png"), std::system_error);
  else
    result = renameThroughTemporaryName(folder, "Icon.PNG", "icon.png");

  EXPECT_TRUE(folder.scriptDone()) << "fewer renames than scripted";
  // The old name, whole, in the temporary name.
  const std::string& temporary = folder.temporary;
  const std::optional<ParkedName> parked = parseTemporaryName(temporary);
  ASSERT_TRUE(parked.has_value()) << temporary;
  EXPECT_EQ(parked->oldName, "Icon.PNG");
  EXPECT_TRUE(parked->whole);
  std::set<std::string> expected;
  for (const std::string& where : c.endsUnder)
    expected.insert(where == "old" ? "Icon.PNG" : where == "new" ? "icon.png" : temporary);
  EXPECT_EQ(folder.names, expected);
  if (c.throws) return;

  EXPECT_EQ(result->outcome, c.outcome);
  if (c.reason) {
    EXPECT_EQ(result->reason, *c.reason);
  }
  switch (result->reason) {
    case RefusalReason::Stranded: EXPECT_EQ(result->keptName, temporary); break;
    case RefusalReason::RenameFailed: EXPECT_FALSE(result->systemWords.empty()); break;
    case RefusalReason::TwoNames:
      EXPECT_TRUE(folder.names.contains(result->keptName)) << result->keptName;
      EXPECT_TRUE(folder.names.contains(result->secondName)) << result->secondName;
      EXPECT_NE(result->keptName, temporary) << "the name to keep is never the temporary one";
      break;
    default: break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TwoStepRename,
    testing::Values(
        Case{"both_steps_rename", {kRename, kRename}, kRenamed, {}, {"new"}},
        Case{"temporary_name_taken_then_another_free", {kTaken, kRename, kRename}, kRenamed, {}, {"new"}},
        Case{"every_temporary_name_taken", {kTaken, kTaken, kTaken, kTaken}, kRefused, RefusalReason::NameTaken,
             {"old"}},
        Case{"first_step_refused", {kDenied}, kRefused, RefusalReason::PermissionDenied, {"old"}},
        Case{"first_step_interrupted", {kInterrupted}, kRefused, RefusalReason::RenameFailed, {"old"}},
        Case{"first_step_fault", {kIoFault}, kRefused, {}, {"old"}, true},
        Case{"first_step_leaves_two_names", {kHalf}, kRefused, RefusalReason::TwoNames, {"old", "temporary"}},
        Case{"new_name_taken_put_back", {kRename, kTaken, kRename}, kRefused, RefusalReason::NameTaken, {"old"}},
        Case{"second_step_refused_put_back", {kRename, kInUse, kRename}, kRefused, RefusalReason::InUse, {"old"}},
        Case{"second_step_fault_put_back", {kRename, kIoFault, kRename}, kRefused, RefusalReason::RenameFailed,
             {"old"}},
        Case{"second_step_interrupted_put_back", {kRename, kInterrupted, kRename}, kRefused,
             RefusalReason::RenameFailed, {"old"}},
        Case{"second_step_leaves_two_names", {kRename, kHalf}, kRefused, RefusalReason::TwoNames,
             {"new", "temporary"}},
        Case{"put_back_refused", {kRename, kTaken, kTaken}, kRefused, RefusalReason::Stranded, {"temporary"}},
        Case{"put_back_fault", {kRename, kTaken, kIoFault}, kRefused, RefusalReason::Stranded, {"temporary"}},
        Case{"put_back_after_a_fault_refused", {kRename, kIoFault, kInUse}, kRefused, RefusalReason::Stranded,
             {"temporary"}},
        Case{"put_back_leaves_two_names", {kRename, kTaken, kHalf}, kRefused, RefusalReason::TwoNames,
             {"old", "temporary"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TwoStepRename, RenamesNothingWhereTheNamesDifferInMoreThanCase) {
  ScriptedFolder folder("Icon.PNG", {});

  EXPECT_TRUE(renameThroughTemporaryName(folder, "Icon.PNG", "other.png").isNameTaken());

  EXPECT_THAT(folder.calls, testing::IsEmpty());
}

}  // namespace
}  // namespace rescase
