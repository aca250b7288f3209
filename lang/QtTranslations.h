#pragma once

#include <QLocale>

class QCoreApplication;

// Qt's own texts (context menus, standard buttons, file dialogs) in the
// system's language when Qt has a translation for it, otherwise in Brazilian
// Portuguese like the window. Returns the language loaded, empty when Qt's
// translations are not installed (Qt's English stays).
QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());
