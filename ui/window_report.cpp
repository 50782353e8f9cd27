#include "window_report.h"

#include "texts.h"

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

namespace {

std::string notListed(std::uint64_t count, std::size_t listed) {
  return count > listed ? "\n……其余 " + std::to_string(count - listed) + " 个未列出。" : "";
}

}  // namespace

std::string WindowReport::text() const {
  std::string text;
  if (refusedCount_ > 0) {
    text = std::to_string(refusedCount_) + " 个条目保留了原来的名称：";
    for (const Refusal& refusal : refusals_) text += "\n" + refusal.path + "\n    " + reasonText(refusal);
    text += notListed(refusedCount_, refusals_.size());
  }
  if (skippedCount_ > 0) {
    if (!text.empty()) text += "\n\n";
    text += std::to_string(skippedCount_) + " 个文件夹未作改动：";
    for (const Skip& skip : skips_) text += "\n" + skip.path + "\n    " + std::string(skipReasonText(skip.reason));
    text += notListed(skippedCount_, skips_.size());
  }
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
    case RefusalReason::Stranded: return "改名未能完成，现在的名称是“" + refusal.detail + "”";
    case RefusalReason::CannotList: return "无法列出其中的条目（" + refusal.detail + "）";
  }
  return "原因不明";
}

std::string_view skipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::RepositoryMetadata: return "版本库自身的文件不会被重命名";
  }
  return "原因不明";
}

}  // namespace rescase::ui
