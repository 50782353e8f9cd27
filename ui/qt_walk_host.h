#pragma once

#include <QString>

#include "walk.h"

// A modal box centred on the screen, captioned with the application's name,
// with one "OK" button; returns when the user has closed it.
void ShowMessageBox(const QString& text);

// The walk's helpers on Qt: the event pump keeps the window alive during a
// walk, and may run a whole second conversion before it returns.
class QtWalkHost : public rescase::WalkHost {
 public:
  void ProcessPendingEvents() override;
  void ShowMessageBox(std::string_view text) override;
};
