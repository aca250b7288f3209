#include "CliTranslations.h"

#include "ParserTexts.h"
#include "QtTranslations.h"

#include <QCoreApplication>

void InstallCommandLineTranslations(QCoreApplication& app)
{
    // The translator installed last is asked first: Qt's own, then ours.
    QCoreApplication::installTranslator(new ParserTexts(&app));
    InstallQtTranslations(app, QLocale(QLocale::Portuguese, QLocale::Brazil));
}
