/*
 * Locates the catalogues relative to the executable, so an installed tree can be moved as a whole,
 * and installs up to two translators. Qt's own is optional; the program's alone decides the
 * result.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#ifndef QUENDRIL_DATA_FROM_BIN
#define QUENDRIL_DATA_FROM_BIN "../share/quendril"
#endif

QString translationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" QUENDRIL_DATA_FROM_BIN "/translations");
}

bool installTranslations(const QLocale &locale, const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translators live as long as the application, as its children.
    auto *qt = new QTranslator(app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto *own = new QTranslator(app);
    if (!own->load(locale, QStringLiteral("quendril"), QStringLiteral("_"), folder)) {
        delete own;
        return false;
    }
    // Qt searches the translator installed last first, so this one takes precedence over Qt's
    // catalogue where both translate a text.
    QCoreApplication::installTranslator(own);
    return true;
}
