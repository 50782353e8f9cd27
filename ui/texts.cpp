/*
 * Composes the window's variable texts as UTF-8 by plain string concatenation, without any window
 * toolkit. The functions keep no state: each result depends on the arguments and the maker's
 * constants alone. The reason functions choose their words by a switch over the reason, and a
 * value that matches no case falls through to a general "unknown reason" text.
 */
#include "ui/texts.h"

#include "ui/maker.h"

namespace rescase::ui {

std::string folderLabelAtStart() { return "当前选择的文件夹:" + std::string(143, ' '); }

std::string folderLabelFor(std::string_view folderPath) { return std::string(folderPath) + std::string(6, ' '); }

std::string windowTitle() {
  return std::string("Android资源图片批量小写重命名 - ") + kMakerHomePage + " 联系：" + kMakerContact;
}

std::string makerHost() {
  // A scheme and a host with an optional port, as the build settings check.
  std::string_view page = kMakerHomePage;
  // The page must contain "://". With a five-letter scheme, find gives 5 and 8 characters are
  // removed.
  page.remove_prefix(page.find("://") + 3);
  // Without a port, find returns npos and substr takes everything that remains.
  return std::string(page.substr(0, page.find(':')));
}

std::string creditText() {
  return "本程序由 " + makerHost() + " 制作。选定要转换的资源文件夹。" + std::string(9, ' ') +
         "\r\n点击一下即可批量将文件夹内所有文件小写重命名，方便处理Android资源文件。" + std::string(72, ' ');
}

std::string notListedText(std::uint64_t count) { return "……其余 " + std::to_string(count) + " 个未列出。"; }

std::string recoveredFromText(std::string_view temporaryName) {
  return "曾留在临时名称“" + std::string(temporaryName) + "”下";
}

// What detail holds depends on the reason: an account of the failure, the place where the entry is
// now, or the file's second name.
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
    case RefusalReason::Gone: return "已不在原处";
    case RefusalReason::Replaced: return "现在是另一个条目用着这个名称";
  }
  return "原因不明";
}

// The views refer to string literals, so they stay valid however long the caller keeps them.
std::string_view skipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::RepositoryMetadata: return "版本库自身的文件不会被重命名";
    case SkipReason::BuildFile: return "构建按原样的名称查找此文件，名称保持不变";
  }
  return "原因不明";
}

std::string reasonText(const AndroidProblem& problem) {
  // An empty detail would show as a bare pair of quotation marks, so the extension and qualifier
  // cases test for it and use other words.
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
    case AndroidReason::DuplicateResource:
      // The prefix appears only for a clash that lower-casing brings about. Wrapping the choice in
      // std::string lets + join strings; two character pointers cannot be added.
      return std::string(problem.afterLowerCasing ? "小写化之后，" : "") + "它与“" + problem.other + "”是同一个资源" +
             quoted + "：构建会在这个文件上因“Duplicate resources”而停止";
    case AndroidReason::IgnoreSettingRejected:
      return "构建在读取任何资源之前就会停止：ANDROID_AAPT_IGNORE 的值" + quoted +
             "含有单独的“!”（本次检查改用默认的忽略列表）";
  }
  return "原因不明";
}

}  // namespace rescase::ui
