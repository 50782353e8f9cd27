#include "ui/window_report.h"

#include "ui/texts.h"

namespace rescase::ui {

void WindowReport::LevelFailed(std::string_view, std::string_view) { platform_.ShowMessageBox(kPartialFailure); }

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
  if (count > listed.size()) text += "\n……其余 " + std::to_string(count - listed.size()) + " 个未列出。";
  return text;
}

}  // namespace

std::string WindowReport::text() const {
  std::string text;
  const auto add = [&text](const std::string& section) { text += (text.empty() ? "" : "\n\n") + section; };
  if (refusedCount_ > 0)
    add(section(refusedCount_, " 个条目保留了原来的名称：", refusals_,
                [](const Refusal& refusal) { return reasonText(refusal); }));
  if (skippedCount_ > 0)
    add(section(skippedCount_, " 个条目未作改动：", skips_,
                [](const Skip& skip) { return skipReasonText(skip.reason); }));
  if (androidProblemCount_ > 0)
    add(section(androidProblemCount_, " 个名称仍会使 Android 构建失败：", androidProblems_,
                [](const AndroidProblem& problem) { return reasonText(problem); }));
  if (recoveredCount_ > 0)
    add(section(recoveredCount_, " 个条目从中断的改名中恢复：", recoveries_,
                [](const Recovery& recovery) { return "曾留在临时名称“" + recovery.temporaryName + "”下"; }));
  return text;
}

std::string reasonText(const Refusal& refusal) {
  switch (refusal.reason) {
    case RefusalReason::NameTaken: return "已有另一个条目名为“" + refusal.lowerCaseName + "”";
    case RefusalReason::ReadOnly: return "介质只读";
    case RefusalReason::PermissionDenied: return "拒绝访问";
    case RefusalReason::InUse: return "正在使用中";
    case RefusalReason::NameTooLong: return "名称过长";
    case RefusalReason::NotValidText: return "名称不是有效的文本";
    case RefusalReason::RenameFailed: return "改名失败，已恢复原名（" + refusal.detail + "）";
    case RefusalReason::Stranded: return "改名未能完成，现在位于“" + refusal.detail + "”";
    case RefusalReason::TwoNames: return "改名未能完成，同一文件另有一个名称“" + refusal.detail + "”";
    case RefusalReason::CannotList: return "无法列出其中的条目（" + refusal.detail + "）";
  }
  return "原因不明";
}

std::string_view skipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::RepositoryMetadata: return "版本库自身的文件不会被重命名";
    case SkipReason::BuildFile: return "构建按原样的名称查找此文件，名称保持不变";
  }
  return "原因不明";
}

std::string reasonText(const AndroidProblem& problem) {
  const std::string quoted = "“" + problem.detail + "”";
  switch (problem.reason) {
    case AndroidReason::BadCharacter: return "含有不允许的字符" + quoted + "（只能用 a-z、0-9 和 _）";
    case AndroidReason::BadStart: return "以" + quoted + "开头（须以字母或 _ 开头）";
    case AndroidReason::JavaKeyword: return quoted + "是 Java 关键字";
    case AndroidReason::BadExtension:
      return problem.detail.empty() ? "没有扩展名" : "这类资源文件夹不接受扩展名" + quoted;
    case AndroidReason::NotAResourceType:
      return quoted + "不是资源类型：构建会默默跳过这个文件夹及其中的一切，这些资源不会进入应用";
    case AndroidReason::NotAResourceTypeReadAsValues:
      return quoted + "不是资源类型：构建会把其中的文件都当作 values XML 读取";
    case AndroidReason::InvalidQualifiers:
      if (problem.detail.empty()) return "构建会在这个文件夹上停止：有一个空的限定符（多了一个“-”）";
      return "构建会在这个文件夹上停止：限定符" + quoted + "无法识别、顺序不对或重复了";
  }
  return "原因不明";
}

}  // namespace rescase::ui
