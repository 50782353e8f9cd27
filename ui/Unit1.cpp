#include "Unit1.h"

#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QUrl>

#include "choose_folder.h"
#include "file_system.h"
#include "maker.h"
#include "qt_walk_host.h"
#include "refusal_report.h"
#include "ui_Unit1.h"
#include "walk.h"

namespace {

using namespace rescase;

// "MS Sans Serif" where it exists; elsewhere the first Simplified Chinese
// font. A Chinese font that is also Japanese (Noto Sans CJK) comes after the
// SC-only ones, so that shared characters take their Simplified forms.
const QStringList kFontFamilies = {"MS Sans Serif",       "Microsoft YaHei",  "SimSun",
                                   "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC"};
constexpr int kFontPixelSize = 11;  // 8 points at 96 dpi; Qt scales logical pixels with the screen

const QColor kClBlue(0, 0, 255);
const QColor kClRed(255, 0, 0);

// The look of a VCL font style set that holds underline or nothing.
void setUnderlineOnly(QWidget& widget, bool underline) {
  QFont font = widget.font();
  font.setBold(false);
  font.setItalic(false);
  font.setStrikeOut(false);
  font.setUnderline(underline);
  widget.setFont(font);
}

void setTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  widget.setPalette(palette);
}

QUrl makerHomePage() { return QUrl(QString::fromUtf8(kMakerHomePage)); }

QIcon mainIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) icon.addFile(QStringLiteral(":/icons/rescase-%1.png").arg(size));
  return icon;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  move(194, 219);  // uic takes only the size of a window from the layout; this is the frame's corner
  setWindowIcon(mainIcon());
  QFont font;
  font.setFamilies(kFontFamilies);
  font.setPixelSize(kFontPixelSize);
  setFont(font);

  setWindowTitle(windowTitle().arg(QString::fromUtf8(kMakerHomePage), QString::fromUtf8(kMakerContact)));
  // uic drops the CR of a CR LF in a form file, so the layout joins the two
  // lines with LF alone.
  const QString credit = QStringLiteral("本程序由 %1 制作。").arg(makerHomePage().host());
  ui->Label9->setText(ui->Label9->text().arg(credit).replace(QChar('\n'), QStringLiteral("\r\n")));
  ui->Label9->adjustSize();
  ui->txt_folderPath->adjustSize();

  connect(ui->btn_selectFolder, &QPushButton::clicked, this, &TForm1::btn_selectFolderClick);
  connect(ui->Label9, &LinkLabel::clicked, this, &TForm1::Label9Click);
  connect(ui->Label9, &LinkLabel::mouseEntered, this, &TForm1::Label9MouseEnter);
  connect(ui->Label9, &LinkLabel::mouseLeft, this, &TForm1::Label9MouseLeave);
}

TForm1::~TForm1() = default;

void TForm1::btn_selectFolderClick() {
  // Qt is not built to let an exception through its event dispatch, so the
  // command catches everything; the walk has caught its own by then.
  try {
    const std::optional<QString> folder = ChooseFolder(this, QStringLiteral("选择路径"));
    if (!folder) return;
    const QString nativePath = QDir::toNativeSeparators(*folder);
    const std::string folderText = nativePath.toStdString();  // the walk takes UTF-8 on every platform
    if (namesCaseSensitiveSystemRoot(folderText)) {
      ShowMessageBox(rootRefusalText());
      return;
    }
    ui->txt_folderPath->setText(nativePath + QStringLiteral("      "));
    ui->txt_folderPath->adjustSize();
    QtWalkHost host;
    const WalkSummary summary = LowerCaseFolderTree(folderText, host);
    ShowMessageBox(QStringLiteral("转换完成    "));
    if (summary.refusedCount > 0) ShowMessageBox(refusalReport(summary));
  } catch (...) {
    ShowMessageBox(QStringLiteral("不可识别的图片"));
  }
}

void TForm1::Label9Click() { QDesktopServices::openUrl(makerHomePage()); }

void TForm1::Label9MouseEnter() {
  setTextColour(*ui->Label9, kClRed);
  ui->Label9->setCursor(Qt::PointingHandCursor);
  setUnderlineOnly(*ui->Label9, true);
}

void TForm1::Label9MouseLeave() {
  setTextColour(*ui->Label9, kClBlue);
  ui->Label9->unsetCursor();
  setUnderlineOnly(*ui->Label9, false);
}
