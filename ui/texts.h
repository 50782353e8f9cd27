#pragma once
// Every text the window shows, in UTF-8, for both windows: exactly as they
// stand, trailing spaces included, and the words of the report box.

#include <cstdint>
#include <string>
#include <string_view>

#include "android/rules.h"
#include "rename/refusal.h"
#include "rename/skip_reason.h"

namespace rescase::ui {

inline constexpr std::string_view kSelectFolderButton = "选择指定文件夹";
inline constexpr std::string_view kRenameButton = "批量小写重命名";
inline constexpr std::string_view kChooseFolderInstruction = "选择路径";
inline constexpr std::string_view kConversionDone = "转换完成    ";
inline constexpr std::string_view kPartialFailure = "部分文件转换失败   ";
inline constexpr std::string_view kCommandFailed = "不可识别的图片";

// Why the program ends before its window opens.
inline constexpr std::string_view kWindowFailed = "窗口无法打开，程序将退出。";

// What the folder label shows before the first conversion.
std::string folderLabelAtStart();

// What the folder label shows for a chosen folder.
std::string folderLabelFor(std::string_view folderPath);

// The window title: what the program does, the maker's home page and contact.
std::string windowTitle();

// The credit label's two lines, joined by CR LF.
std::string creditText();

// The host of the maker's home page, which the credit names.
std::string makerHost();

// Why the root of a case-sensitive file system is not converted.
inline constexpr std::string_view kRootRefused =
    "所选文件夹是根目录“/”。转换它会重命名整个操作系统，且无法撤销，因此没有重命名任何条目。";

// The report box's headings, each after a count.
inline constexpr std::string_view kRefusedHeading = " 个条目保留了原来的名称：";
inline constexpr std::string_view kSkippedHeading = " 个条目未作改动：";
inline constexpr std::string_view kAndroidProblemsHeading = " 个名称仍会使 Android 构建失败：";
inline constexpr std::string_view kRecoveredHeading = " 个条目从中断的改名中恢复：";

// Below a heading's listed entries: how many more there are.
std::string notListedText(std::uint64_t count);

// Why an entry keeps its name.
std::string reasonText(const Refusal& refusal);

// Why a folder was left alone.
std::string_view skipReasonText(SkipReason reason);

// Why the Android build would reject the name.
std::string reasonText(const AndroidProblem& problem);

// Where an entry back from an interrupted rename had been left.
std::string recoveredFromText(std::string_view temporaryName);

}  // namespace rescase::ui
