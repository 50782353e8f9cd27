#pragma once

#include <QLabel>

#include "ui/link_look.h"

// A label that reports the mouse entering and leaving it and a click on it,
// and shows a look of link_look.h, so that the form's handlers can make it
// behave as a web link.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  void showLook(const rescase::ui::LinkLook& look);

 signals:
  void mouseEntered();
  void mouseLeft();
  // A left button pressed and released over the label.
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
