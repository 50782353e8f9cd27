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
#include <tuple>
#include <vector>

#include "rename/lower_case.h"
#include "rename/temporary_name.h"
#include "rename/two_step_rename.h"

namespace rescase {
namespace {

// One scripted answer of the no-replace rename.
struct Answer {
  enum class Kind { Rename, Refuse, Throw, HalfRename, FinishedElsewhere, NotFound };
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
// Another run found the temporary name first and gave the entry its new
// name: the call finds no entry to rename.
const Answer kFinishedElsewhere{Answer::Kind::FinishedElsewhere};
// No entry found, wrongly: the name still holds it.
const Answer kNotFound{Answer::Kind::NotFound};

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
      case Answer::Kind::FinishedElsewhere:
        names.erase(std::string(from));
        names.insert(lowerCaseForm(oldName_));
        return RenameResult::vanished();
      case Answer::Kind::NotFound: return RenameResult::vanished();
    }
    return RenameResult::vanished();
  }

  bool makeFolder(std::string_view name) override { return !names.contains(std::string(name)) && folders.insert(std::string(name)).second; }

  bool removeFolder(std::string_view name) override {
    for (const std::string& held : names)
      if (held.starts_with(std::string(name) + kSeparator)) return false;
    return folders.erase(std::string(name)) == 1;
  }

  bool holds(std::string_view name) override { return names.contains(std::string(name)); }

  bool scriptDone() const { return script_.empty(); }

  std::set<std::string> names;
  std::set<std::string> folders;  // the temporary folders made and not removed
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

void PrintTo(const std::tuple<Case, std::string>& param, std::ostream* out) {
  *out << std::get<0>(param).label << ", a name of " << std::get<1>(param).size() << " bytes";
}

constexpr auto kRenamed = RenameResult::Outcome::Renamed;
constexpr auto kRefused = RenameResult::Outcome::Refused;
constexpr auto kVanished = RenameResult::Outcome::Vanished;

// The same answers for a name that a temporary name holds whole and for
// one too long for that, which waits in a temporary folder of its own.
const std::string kShortName = "Icon.PNG";
const std::string kLongName = std::string(120, 'I') + "\xC3\x84" + std::string(120, 'C') + ".PNG";  // 246 bytes, an Ä

class TwoStepRename : public testing::TestWithParam<std::tuple<Case, std::string>> {};

TEST_P(TwoStepRename, EndsUnderANameThatTheResultGives) {
  const auto& [c, oldName] = GetParam();
  const std::string newName = lowerCaseForm(oldName);
  ScriptedFolder folder(oldName, c.script);

  std::optional<RenameResult> result;
  if (c.throws)
    EXPECT_THROW(renameThroughTemporaryName(folder, oldName, newName), std::system_error);
  else
    result = renameThroughTemporaryName(folder, oldName, newName);

  EXPECT_TRUE(folder.scriptDone()) << "fewer renames than scripted";
  // The old name, whole, where the entry waits.
  const std::string& temporary = folder.temporary;
  const std::size_t separator = temporary.find(kSeparator);
  const std::string parkedName = temporary.substr(0, separator);
  const std::optional<ParkedName> parked = parseTemporaryName(parkedName);
  ASSERT_TRUE(parked.has_value()) << temporary;
  if (parked->form == ParkedName::Form::Named)
    EXPECT_EQ(parked->oldName, oldName);
  else
    EXPECT_EQ(temporary.substr(separator + 1), oldName);
  std::set<std::string> expected;
  for (const std::string& where : c.endsUnder)
    expected.insert(where == "old" ? oldName : where == "new" ? newName : temporary);
  EXPECT_EQ(folder.names, expected);
  // No temporary folder stays but one that still holds the entry.
  for (const std::string& made : folder.folders) EXPECT_TRUE(expected.contains(temporary)) << made << " stays";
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
    testing::Combine(testing::Values(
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
             {"old", "temporary"}},
        // Not left under the temporary name, nor this rename's work.
        Case{"finished_elsewhere_before_the_second_step", {kRename, kFinishedElsewhere}, kVanished, {}, {"new"}},
        Case{"finished_elsewhere_before_the_put_back", {kRename, kTaken, kFinishedElsewhere}, kVanished, {}, {"new"}},
        Case{"finished_elsewhere_after_a_fault", {kRename, kIoFault, kFinishedElsewhere}, kVanished, {}, {"new"}},
        Case{"second_step_finds_nothing_though_it_is_there", {kRename, kNotFound, kRename}, kRefused,
             RefusalReason::RenameFailed, {"old"}},
        Case{"put_back_finds_nothing_though_it_is_there", {kRename, kTaken, kNotFound}, kRefused,
             RefusalReason::Stranded, {"temporary"}}),
                     testing::Values(kShortName, kLongName)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) == kShortName ? "" : "_long_name");
    });

TEST(TwoStepRename, RenamesNothingWhereTheNamesDifferInMoreThanCase) {
  ScriptedFolder folder("Icon.PNG", {});

  EXPECT_TRUE(renameThroughTemporaryName(folder, "Icon.PNG", "other.png").isNameTaken());

  EXPECT_THAT(folder.calls, testing::IsEmpty());
}

}  // namespace
}  // namespace rescase
