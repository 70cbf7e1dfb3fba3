#pragma once

#include <QLocale>
#include <QString>

// The folder the program's catalogues are installed in:
// <prefix>/share/quendril/translations.
QString translationsFolder();

// Installs the catalogue "quendril_<language>.qm" of folder that best fits
// locale (and Qt's own for its dialogs), so the texts come in the user's
// language; the designed English texts stay where none fits. True when the
// program's catalogue was found.
bool installTranslations(const QLocale &locale = QLocale(), const QString &folder = translationsFolder());
