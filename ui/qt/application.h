#pragma once

#include <QLibraryInfo>
#include <QString>

class QApplication;

// Makes the application what the desktop expects of it: it names its
// desktop entry, so that docks and Wayland compositors match the running
// window to the installed entry and its icon; and it speaks Simplified
// Chinese in Qt's own chooser and boxes too, from Qt's translations in
// `translations` (Debian's qt6-translations-l10n). Without them those stay
// in English and the program runs as before. Returns whether they loaded.
bool SetUpApplication(QApplication& application,
                      const QString& translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
