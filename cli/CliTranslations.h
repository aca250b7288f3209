#pragma once

class QCoreApplication;

// The command line speaks Brazilian Portuguese whatever the locale: Qt's own
// translation (its argument parser's errors and help), and ours for the
// parser's texts when Qt's translations are not installed (the package only
// recommends them).
void InstallCommandLineTranslations(QCoreApplication& app);
