#include "ui/qt/application.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "ui/maker.h"

bool SetUpApplication(QApplication& application, const QString& translations) {
  QGuiApplication::setDesktopFileName(QString::fromLatin1(rescase::kAppId));
  // The window's own texts are Chinese whatever the user's locale, so Qt's
  // are too: "qtbase" holds those of the file dialog and the message box.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        translations)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
