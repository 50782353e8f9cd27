/*
 * Collects what a conversion reports and turns it into one text. Each kind of event has a full
 * count and a list that stops growing at kEntriesListed, so memory and text stay bounded while the
 * totals stay exact. text() joins a section for each kind that occurred.
 */
#include "ui/window_report.h"

#include "ui/texts.h"

namespace rescase::ui {

// Shown at once and not recorded, so text() has no trace of it.
void WindowReport::LevelFailed(std::string_view, std::string_view) { platform_.ShowMessageBox(kPartialFailure, BoxIcon::None); }

void WindowReport::EntryRefused(const Refusal& refusal) {
  ++refusedCount_;
  if (refusals_.size() < kEntriesListed) refusals_.push_back(refusal);
}

void WindowReport::FolderSkipped(std::string_view path, SkipReason reason) {
  ++skippedCount_;
  if (skips_.size() < kEntriesListed) skips_.push_back({std::string(path), reason});
}

void WindowReport::AndroidProblemFound(const AndroidProblem& problem) {
  ++androidProblemCount_;
  if (androidProblems_.size() < kEntriesListed) androidProblems_.push_back(problem);
}

void WindowReport::EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                                  std::string_view finalName) {
  ++recoveredCount_;
  if (recoveries_.size() < kEntriesListed)
    recoveries_.push_back({std::string(folderText) + std::string(finalName), std::string(temporaryName)});
}

namespace {

// A heading after the count, each listed entry's path on a line with its
// reason indented below it, and how many more there are.
template <class Listed, class Reason>
std::string section(std::uint64_t count, std::string_view heading, const std::vector<Listed>& listed,
                    Reason reason) {
  std::string text = std::to_string(count) + std::string(heading);
  for (const Listed& entry : listed) text += "\n" + entry.path + "\n    " + std::string(reason(entry));
  // Each count rises before its list can grow, so this unsigned subtraction cannot wrap: a count
  // of 12 with 10 entries listed passes 2.
  if (count > listed.size()) text += "\n" + notListedText(count - listed.size());
  return text;
}

}  // namespace

// Sections come in a fixed order, refused, skipped, Android problems, recovered, whatever order
// the events arrived in. The result is empty when none of them occurred.
std::string WindowReport::text() const {
  std::string text;
  // The blank line goes before every section but the first, so the text neither starts nor ends
  // with one.
  const auto add = [&text](const std::string& section) { text += (text.empty() ? "" : "\n\n") + section; };
  if (refusedCount_ > 0)
    add(section(refusedCount_, kRefusedHeading, refusals_,
                [](const Refusal& refusal) { return reasonText(refusal); }));
  if (skippedCount_ > 0)
    add(section(skippedCount_, kSkippedHeading, skips_,
                [](const Skip& skip) { return skipReasonText(skip.reason); }));
  if (androidProblemCount_ > 0)
    add(section(androidProblemCount_, kAndroidProblemsHeading, androidProblems_,
                [](const AndroidProblem& problem) { return reasonText(problem); }));
  if (recoveredCount_ > 0)
    add(section(recoveredCount_, kRecoveredHeading, recoveries_,
                [](const Recovery& recovery) { return recoveredFromText(recovery.temporaryName); }));
  return text;
}

}  // namespace rescase::ui
