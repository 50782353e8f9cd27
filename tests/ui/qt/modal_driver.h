#pragma once
// Answers the real modal dialogs of a command that a test starts. A zero
// timer looks at the active modal widget on every pass of whatever event loop
// runs (the dialog's own, or the walk's pump) and acts on it there.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

namespace rescase::test {

struct ShownBox {
  QString text;
  QString caption;
  QStringList buttons;
  bool centredOnScreen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ModalDriver {
 public:
  ModalDriver() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(0);
  }

  // Answers to the folder choosers in the order they open: a folder to
  // choose, or nullopt to cancel.
  std::deque<std::optional<QString>> choices;
  // The folder each chooser showed when it opened, and its buttons.
  QStringList chooserFolders;
  QStringList chooserButtons;
  std::vector<ShownBox> boxes;
  // Modal widgets the test had no answer for; they are closed.
  QStringList unexpected;

  // Run while a box is open, and on passes with no modal widget open (within
  // a command, that is inside the walk's pump). Qt does not fire a timer
  // again while its handler runs, so these must not open a modal widget
  // themselves: post the action (QTimer::singleShot) instead.
  std::function<void(const QString& text)> onBox;
  std::function<void()> onIdle;

  QStringList texts() const {
    QStringList result;
    for (const ShownBox& box : boxes) result << box.text;
    return result;
  }

 private:
  void tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      if (onIdle) onIdle();
    } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
      answer(*chooser);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      answer(*box);
    } else {
      unexpected << modal->metaObject()->className();
      modal->close();
    }
  }

  void answer(QFileDialog& chooser) {
    chooserFolders << chooser.directory().absolutePath();
    chooserButtons.clear();
    if (auto* buttons = chooser.findChild<QDialogButtonBox*>())
      for (QAbstractButton* button : buttons->buttons()) chooserButtons << button->text();
    if (choices.empty() || !choices.front()) {
      if (choices.empty()) unexpected << QStringLiteral("a chooser");
      else choices.pop_front();
      chooser.reject();
      return;
    }
    chooser.setDirectory(*choices.front());
    choices.pop_front();
    static_cast<QDialog&>(chooser).accept();  // QFileDialog::accept is protected
  }

  void answer(QMessageBox& box) {
    ShownBox shown{box.text(), box.windowTitle(), {}, false, box.icon()};
    for (QAbstractButton* button : box.buttons()) shown.buttons << button->text();
    const QPoint offCentre = box.frameGeometry().center() - box.screen()->availableGeometry().center();
    shown.centredOnScreen = offCentre.manhattanLength() <= 2;
    boxes.push_back(shown);
    if (onBox) onBox(shown.text);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
      ok->click();
    else
      box.close();
  }

  QTimer timer_;
};

}  // namespace rescase::test
