/*
 * Words the box that follows a walk with refused entries, and the box that refuses the root. The
 * heading's number comes from the summary's count and the entries from its list, which are
 * separate fields, so a closing line accounts for whatever is not listed.
 */
#include "refusal_report.h"

#include <QDir>
#include <algorithm>

namespace {

using rescase::Refusal;
using rescase::RefusalReason;

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString reasonText(const Refusal& refusal) {
  switch (refusal.reason) {
    case RefusalReason::NameTaken:
      return QStringLiteral("已有另一个条目名为“%1”").arg(fromUtf8(refusal.lowerCaseName));
    case RefusalReason::ReadOnly: return QStringLiteral("介质只读");
    case RefusalReason::PermissionDenied: return QStringLiteral("拒绝访问");
    case RefusalReason::InUse: return QStringLiteral("正在使用中");
    case RefusalReason::NameTooLong: return QStringLiteral("名称过长");
    case RefusalReason::NotValidText: return QStringLiteral("名称不是有效的文本");
    case RefusalReason::StrandedUnderTemporaryName:
      return QStringLiteral("改名未能完成，现在的名称是“%1”").arg(fromUtf8(refusal.strandedAs));
  }
  // With no default label above, a compiler can warn about a reason that has no text.
  return QStringLiteral("原因不明");
}

}  // namespace

QString refusalReport(const rescase::WalkSummary& summary) {
  QString text = QStringLiteral("%1 个条目保留了原来的名称：").arg(summary.refusedCount);
  const std::size_t listed = std::min(summary.refused.size(), kRefusalsListed);
  for (std::size_t i = 0; i < listed; ++i) {
    const Refusal& refusal = summary.refused[i];
    // One arg call fills both places in a single pass, so a path that itself contains "%2" stays
    // intact; chained calls would replace it.
    text += QStringLiteral("\n%1\n    %2").arg(QDir::toNativeSeparators(fromUtf8(refusal.path)), reasonText(refusal));
  }
  // With 8 refused and 5 listed, this reports 3.
  if (summary.refusedCount > listed) text += QStringLiteral("\n……其余 %1 个未列出。").arg(summary.refusedCount - listed);
  return text;
}

QString rootRefusalText() {
  return QStringLiteral("所选文件夹是根目录“/”。转换它会重命名整个操作系统，且无法撤销，因此没有重命名任何条目。");
}
