#include "ui/qt/Unit1.h"

#include <QDesktopServices>
#include <QFont>
#include <QIcon>
#include <QUrl>

#include "ui/convert_command.h"
#include "ui/layout.h"
#include "ui/link_look.h"
#include "ui/maker.h"
#include "ui/qt/qt_platform.h"
#include "ui/texts.h"
#include "ui_Unit1.h"

namespace {

using namespace rescase;

// "MS Sans Serif" where it exists; elsewhere the first Simplified Chinese
// font. A Chinese font that is also Japanese (Noto Sans CJK) comes after the
// SC-only ones, so that shared characters take their Simplified forms.
const QStringList kFontFamilies = {"MS Sans Serif",       "Microsoft YaHei",  "SimSun",
                                   "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC"};

QIcon mainIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) icon.addFile(QStringLiteral(":/icons/rescase-%1.png").arg(size));
  return icon;
}

}  // namespace

TForm1::TForm1(QWidget* parent, FileSystem& fileSystem)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), fileSystem_(fileSystem) {
  ui->setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  move(FORM1_LEFT, FORM1_TOP);  // uic takes only the size of a window from the layout; this is the frame's corner
  setWindowIcon(mainIcon());
  QFont font;
  font.setFamilies(kFontFamilies);
  font.setPixelSize(FORM1_FONT_PIXELS);  // Qt scales logical pixels with the screen
  setFont(font);

  setWindowTitle(fromUtf8(ui::windowTitle()));
  ui->btn_selectFolder->setText(fromUtf8(ui::kSelectFolderButton));
  ui->btn_ReName->setText(fromUtf8(ui::kRenameButton));
  ui->txt_folderPath->setText(fromUtf8(ui::folderLabelAtStart()));
  ui->txt_folderPath->adjustSize();
  ui->Label9->setText(fromUtf8(ui::creditText()));
  ui->Label9->adjustSize();
  ui->Label9->showLook(ui::linkLook(ui::LinkState::AtRest));

  connect(ui->btn_selectFolder, &QPushButton::clicked, this, &TForm1::btn_selectFolderClick);
  connect(ui->Label9, &LinkLabel::clicked, this, &TForm1::Label9Click);
  connect(ui->Label9, &LinkLabel::mouseEntered, this, &TForm1::Label9MouseEnter);
  connect(ui->Label9, &LinkLabel::mouseLeft, this, &TForm1::Label9MouseLeave);
}

TForm1::~TForm1() = default;

void TForm1::btn_selectFolderClick() {
  QtPlatform platform(*this, *ui->txt_folderPath);
  ui::ConvertChosenFolder(platform, fileSystem_);
}

void TForm1::Label9Click() { QDesktopServices::openUrl(QUrl(QString::fromUtf8(kMakerHomePage))); }

void TForm1::Label9MouseEnter() { ui->Label9->showLook(ui::linkLook(ui::LinkState::UnderMouse)); }

void TForm1::Label9MouseLeave() { ui->Label9->showLook(ui::linkLook(ui::LinkState::AtRest)); }
