// What the program does before its window: --version and --help answered
// without a display, unknown options and a missing display refused with a
// message, and Qt's own texts put in the window's language.
#include "LogView.h"
#include "QtTranslations.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

// Starts the built programs as child processes and judges them by exit code, standard output and
// standard error, then installs Qt's translations in its own process and reads the texts of real
// widgets. Qt Test runs a slot once per row of the slot of the same name ending in _data, and
// QFETCH picks up that row's columns. initTestCase goes first, and when it fails no test runs.
// cleanup follows each row, so that a translator installed on the shared application object does
// not carry over into the next one.
class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void infoOptionsNeedNoDisplay_data();
    void infoOptionsNeedNoDisplay();
    void versionToFullDiskFails();
    void boardVersionAlike();
    void refusedBeforeWindow_data();
    void refusedBeforeWindow();
    void qtLanguage_data();
    void qtLanguage();
    void logMenuAndButtonsInPortuguese();
};

void TstStartup::initTestCase()
{
    // The folder comes from the Qt library in use, not from a fixed path. Checked here, an absent
    // catalogue is reported once with its cause instead of as wrong languages in the later tests.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFile::exists(dir + QStringLiteral("/qtbase_pt_BR.qm")),
             "Qt's translations are missing: scripts/deps installs qt6-translations-l10n");
}

void TstStartup::cleanup()
{
    // Finds the translators that are children of the application object; one with another parent
    // would stay installed. findChildren returns its own list, so deleting the children does not
    // disturb the loop.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

namespace {

// The program with the X11 platform forced and no display to reach: a
// QApplication made before the option is answered would abort.
QProcess* startWithoutDisplay(QObject* parent, const QStringList& args,
                              const QString& platform = QStringLiteral("xcb"),
                              const QString& display = {})
{
    // Owned by the test object, so a QVERIFY that returns early from the caller does not leak the
    // process.
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tester's own session must not leak in: all three variables go first, and only a
    // non-empty argument puts one back. An empty platform therefore leaves the choice to Qt rather
    // than setting an empty value.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    p->setProcessEnvironment(env);
    // start() returns at once. A program that could not be started shows up when the caller's
    // waitForFinished returns false.
    p->start(QStringLiteral(QUELMARO_EXE), args);
    return p;
}

} // namespace

void TstStartup::infoOptionsNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("firstLine");
    // The version macro has to be a string literal, since it is joined to the text before it at
    // compile time.
    const QString version = QStringLiteral("quelmaro " QUELMARO_VERSION);
    const QString usage = QStringLiteral("Uso: quelmaro [opções do Qt]");
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    // "fusion" is the value of -style, so it must not be taken for a stray argument before
    // --version is reached.
    QTest::newRow("after a Qt option") << QStringList{"-style", "fusion", "--version"} << version;
}

void TstStartup::infoOptionsNeedNoDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    QProcess* p = startWithoutDisplay(this, args);
    QVERIFY(p->waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    // Windows ends the lines of text output with "\r\n".
    const QString out = QString::fromUtf8(p->readAllStandardOutput()).remove(u'\r');
    // The help text runs over more lines, so just the first one is compared.
    QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY2(p->readAllStandardError().isEmpty(), "nothing on standard error");
}

void TstStartup::versionToFullDiskFails()
{
    // A version that could not be written is no success.
#ifdef Q_OS_WIN
    QSKIP("Windows has no device that refuses writes like /dev/full");
#endif
    QProcess p;
    // Opening /dev/full works but writing to it fails for want of space. Output to a file is
    // usually buffered, so the error may appear only at the flush: a program that checks just its
    // print call would still exit with 0.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(QUELMARO_EXE), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
}

void TstStartup::boardVersionAlike()
{
#ifndef QUELMARO_BOARD_EXE
    QSKIP("no simulated board in this build");
#else
    QProcess p;
    p.start(QStringLiteral(QUELMARO_BOARD_EXE), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // Compares the whole output, so an extra line or a missing final newline fails too.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("quelmaro-board " QUELMARO_VERSION "\n"));
#endif
}

void TstStartup::refusedBeforeWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // each on standard error
    // Pieces of the message, not its full wording: it has to speak of the graphical session and
    // point to the command line program.
    const QStringList noDisplay{QStringLiteral("sessão gráfica"), QStringLiteral("quelmaro-cli")};
    QTest::newRow("no display, X11") << QStringList{} << "xcb"
                                     << "" << 1 << noDisplay;
    // With no platform named at all, Qt's own default has to lead to the same refusal.
    QTest::newRow("no display, the system's default") << QStringList{} << ""
                                                      << "" << 1 << noDisplay;
    QTest::newRow("no display, Wayland then X11") << QStringList{} << "wayland;xcb"
                                                  << "" << 1 << noDisplay;
    // The environment names a platform that needs no display, so this row passes only if the
    // command line option wins over the variable.
    QTest::newRow("-platform xcb, no display") << QStringList{"-platform", "xcb"} << "offscreen"
                                               << "" << 1 << noDisplay;
    // Named but not there: Qt's platform plugin fails, and says so fatally.
    QTest::newRow("display that does not answer") << QStringList{} << "xcb"
                                                  << ":987" << 1 << noDisplay;
    // Usage errors exit with 2, a missing display with 1. The offscreen platform could start
    // without a display, so the refusal here can come only from the arguments.
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << "offscreen"
        << "" << 2 << QStringList{"opção desconhecida: --bogus", "quelmaro --help"};
    QTest::newRow("unknown short option") << QStringList{"-x"} << "offscreen"
                                          << "" << 2 << QStringList{"opção desconhecida: -x"};
    QTest::newRow("stray argument")
        << QStringList{"placa.json"} << "offscreen"
        << "" << 2 << QStringList{"argumento inesperado: \"placa.json\""};
    // Qt's own options and their values pass; only the unknown one is named.
    QTest::newRow("after Qt's options")
        << QStringList{"-style", "fusion", "-reverse", "--bogus"} << "offscreen"
        << "" << 2 << QStringList{"opção desconhecida: --bogus"};
}

void TstStartup::refusedBeforeWindow()
{
#ifdef Q_OS_WIN
    QSKIP("Windows always has a display, and no console to say this on");
#endif
    QFETCH(QStringList, args);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QProcess* p = startWithoutDisplay(this, args, platform, display);
    QVERIFY(p->waitForFinished(10000));
    const QString err = QString::fromUtf8(p->readAllStandardError());
    // Qt's fatal message ends in an abort, which would count as a crash. The program must end by
    // itself even when the platform plugin fails.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), exitCode);
    for (const QString& text : said)
        QVERIFY2(err.contains(text), qPrintable(err));
    // "Reinstalling" comes from Qt's own advice about platform plugins, which must not reach the
    // user next to the program's message.
    QVERIFY2(!err.contains(QLatin1String("Reinstalling")), qPrintable(err));
    // Qt options that were accepted must not be named as if they were at fault.
    QVERIFY2(!err.contains(QLatin1String("style")) && !err.contains(QLatin1String("reverse")),
             qPrintable(err));
    QVERIFY2(p->readAllStandardOutput().isEmpty(), "nothing on standard output");
}

void TstStartup::qtLanguage_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("Brazilian Portuguese") << QLocale(QStringLiteral("pt_BR")) << "pt_BR";
    QTest::newRow("German: Qt has it") << QLocale(QStringLiteral("de_DE")) << "de_DE";
    QTest::newRow("C locale") << QLocale::c() << "pt_BR";
    QTest::newRow("Swahili: Qt has none") << QLocale(QStringLiteral("sw_KE")) << "pt_BR";
    // Portuguese of Portugal has to end at the Brazilian catalogue, like a language Qt lacks
    // altogether.
    QTest::newRow("Portugal: Qt has none") << QLocale(QStringLiteral("pt_PT")) << "pt_BR";
}

void TstStartup::qtLanguage()
{
    QFETCH(QLocale, system);
    QFETCH(QString, loaded);
    // The locale is passed in, so the result does not depend on the language of the machine
    // running the test.
    QCOMPARE(InstallQtTranslations(*qApp, system), loaded);
}

void TstStartup::logMenuAndButtonsInPortuguese()
{
    // Has to come before the widgets below are made, since they take their texts from the
    // translators installed at that moment.
    QCOMPARE(InstallQtTranslations(*qApp, QLocale::c()), QStringLiteral("pt_BR"));

    LogView log;
    log.addLine(QStringLiteral("linha"));
    // The caller owns the menu; the unique_ptr frees it even when a check below returns early.
    const std::unique_ptr<QMenu> menu(log.createContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("Copiar")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("Selecionar tudo")), qPrintable(texts.join(u'|')));

    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    // The "&" marks the keyboard mnemonic and may sit before any letter, so it is removed before
    // comparing.
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Cancelar"));
    QCOMPARE(box.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
             QStringLiteral("Abrir"));
}

// Makes a QApplication, which the log view and the button box need.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
