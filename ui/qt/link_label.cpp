#include "ui/qt/link_label.h"

#include <QMouseEvent>

void LinkLabel::showLook(const rescase::ui::LinkLook& look) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(look.red, look.green, look.blue));
  setPalette(palette);
  // A VCL font style set that holds underline or nothing.
  QFont font = this->font();
  font.setBold(false);
  font.setItalic(false);
  font.setStrikeOut(false);
  font.setUnderline(look.underline);
  setFont(font);
  // The arrow is no cursor of the label's own: the form's shows through.
  if (look.cursor == rescase::ui::LinkCursor::PointingHand)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  emit mouseEntered();
}

void LinkLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  emit mouseLeft();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The release goes to the label that took the press, also when the mouse
  // has left it since: a press dragged off the label is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}
