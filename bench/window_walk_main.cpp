// rescase-bench-window-walk ROOT: the window's convert command as a user
// runs it, on Qt's offscreen platform: a click on btn_selectFolder, the real
// folder chooser answered with ROOT, the walk with the window's event pump,
// and the completion box. Prints the seconds from the chooser's OK to the
// completion box, which is what the user waits for; the start of Qt and the
// opening of the chooser are left out.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>

#include "ui/qt/Unit1.h"
#include "ui/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers each modal dialog from the event loop that shows it. An event
// filter rather than a polling timer: a timer would also fire inside the
// walk's pump, once for every entry, and be timed with the walk.
class DialogAnswerer final : public QObject {
 public:
  explicit DialogAnswerer(QString folder) : folder_(std::move(folder)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* chooser = qobject_cast<QFileDialog*>(watched)) {
      QTimer::singleShot(0, chooser, [this, chooser] { choose(*chooser); });
    } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      if (box->text() == QString::fromUtf8(rescase::ui::kConversionDone.data(), qsizetype(rescase::ui::kConversionDone.size())) && chosenAt_)
        done_ = Clock::now() - *chosenAt_;
      else
        std::fprintf(stderr, "rescase-bench-window-walk: unexpected box: %s\n", qUtf8Printable(box->text()));
      QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    }
    return false;
  }

  // The walk's time, if the command got as far as the completion box.
  std::optional<Clock::duration> done() const { return done_; }

 private:
  void choose(QFileDialog& chooser) {
    chooser.setDirectory(folder_);
    chosenAt_ = Clock::now();
    static_cast<QDialog&>(chooser).accept();  // QFileDialog::accept is protected
  }

  QString folder_;
  std::optional<Clock::time_point> chosenAt_;
  std::optional<Clock::duration> done_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: rescase-bench-window-walk ROOT\n");
    return 2;
  }
  TForm1 form;
  form.show();
  DialogAnswerer answerer(QString::fromLocal8Bit(argv[1]));
  application.installEventFilter(&answerer);
  QTimer::singleShot(0, &form, [&] {
    form.btn_selectFolderClick();
    application.quit();
  });
  application.exec();
  if (!answerer.done()) return 1;
  std::printf("%.6f\n", std::chrono::duration<double>(*answerer.done()).count());
  return 0;
}
