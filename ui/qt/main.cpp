/*
 * Sets up the Qt application, shows its one form and runs the event loop.
 */
#include <QApplication>

#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  SetUpApplication(application);
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
