/*
 * One translator tries the candidate locales in order against Qt's translations directory, and the
 * first that loads is installed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to app, because an installed translator must outlive this call.
    auto* translator = new QTranslator(&app);
    for (const QLocale& candidate : {locale, QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        if (translator->load(candidate, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator);
            return translator->language();
        }
    }
    delete translator;
    return {};
}
