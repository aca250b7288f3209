// quelmaro-cli speaks Portuguese under any locale: its argument errors, its
// help, and the reasons a port did not open, under LANG=C as anywhere.
#include "BoardProcess.h"
#include "ParserTexts.h"
#include "Pty.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <unistd.h>

namespace {

// Starts the command-line program as a child process and checks its exit status and what it
// prints. Each data row names a port condition, the arguments, the expected status and the phrases
// that must appear. The table-driven test sets that condition up, puts the real path into the
// arguments, runs the program under the C locale, then looks for the phrases and for leftover
// English words. A second test needs no child: it drives a parser in this process with the
// project's own translator installed.
struct Run {
    int status = -1;
    QString output; // standard output, then standard error
};

// Under the C locale; asRoot false: as nobody when the test runs as root.
Run cliInC(const QStringList& args, bool asRoot = true)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // LC_ALL outranks LANG and the other LC_ variables, so an inherited setting cannot bring
    // another locale back.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    p.setProcessEnvironment(env);
    if (!asRoot) {
        // The modifier runs in the child between fork and exec, so the test itself keeps its
        // rights. The user id goes last: after setuid the child could no longer change its groups.
        p.setChildProcessModifier([] {
            // 65534: nobody. Failing here leaves root, and the case fails.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    }
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    p.waitForFinished(30000);
    // A crash becomes -1, which no row expects. Both streams are joined, so a phrase counts
    // whichever one it was printed on.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Words of the English texts Qt and the system would print.
const QStringList kEnglish{
    "Missing",    "Unknown",    "Usage",       "Options:",   "Arguments:",    "Displays",
    "Permission", "No such",    "error",       "denied",     "locking",       "Could not",
    "invalid",    "Inappropri", "File exists", "Unexpected", "is a directory"};

} // namespace

class TstCliLanguage : public QObject {
    Q_OBJECT
private slots:
    void portugueseUnderCLocale_data();
    void portugueseUnderCLocale();
    void parserTextsWithoutQtTranslation();
};

// An empty port leaves the arguments as they are; "denied", "held" and "bad-field" are conditions
// the test sets up; other text is used as the path itself.
void TstCliLanguage::portugueseUnderCLocale_data()
{
    QTest::addColumn<QString>("port"); // what {port} stands for
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("said");
    const QString missing = QStringLiteral("/dev/quelmaro-none");
    // Shared by the two write rows, which expect 3, the port's failure, and not the 2 of the
    // argument errors.
    const QStringList writeTexts{"--settings", "0512003000010", "--identifier", "0      0"};
    QTest::newRow("missing value")
        << "" << QStringList{"read", "--port"} << 2 << QStringList{"Faltando valor após '--port'."};
    QTest::newRow("unknown option") << "" << QStringList{"read", "-V", "--port", "x"} << 2
                                    << QStringList{"Opção desconhecida 'V'."};
    QTest::newRow("value after a switch") << "" << QStringList{"read", "--json=sim"} << 2
                                          << QStringList{"Valor inesperado após '--json'."};
    QTest::newRow("unknown command")
        << "" << QStringList{"erase"} << 2 << QStringList{"comando desconhecido"};
    QTest::newRow("no port") << "" << QStringList{"read"} << 2 << QStringList{"falta a porta"};
    // 501 is one past the limit. Status 2 instead of 3 shows the value is refused before port "x"
    // matters.
    QTest::newRow("bad value") << "" << QStringList{"write", "--port", "x", "--antiloop", "501"}
                               << 2 << QStringList{"de 0 a 500"};
    QTest::newRow("help") << "" << QStringList{"--help"} << 0
                          << QStringList{"Uso:",           "[opções]",
                                         "Opções:",        "Argumentos:",
                                         "Mostra a ajuda", "Mostra informações sobre a versão"};
    QTest::newRow("read, no such device")
        << missing << QStringList{"read", "--port", "{port}"} << 3
        << QStringList{"Motivo: o dispositivo não existe", "A porta não existe"};
    QTest::newRow("write, no such device")
        << missing << QStringList{"write", "--port", "{port}"} + writeTexts << 3
        << QStringList{"Não foi possível abrir a porta /dev/quelmaro-none: o dispositivo não "
                       "existe"};
    QTest::newRow("monitor, no such device")
        << missing << QStringList{"monitor", "--port", "{port}"} << 3
        << QStringList{"Não foi possível abrir a porta "
                       "/dev/quelmaro-none."};
    QTest::newRow("read, no permission")
        << "denied" << QStringList{"read", "--port", "{port}"} << 3
        << QStringList{"Motivo: permissão negada", "Sem permissão para usar a porta"};
    QTest::newRow("read, held by another program")
        << "held" << QStringList{"read", "--port", "{port}"} << 3
        << QStringList{"Motivo: a porta está em uso por outro programa", "Feche o programa"};
    QTest::newRow("write, held by another program")
        << "held" << QStringList{"write", "--port", "{port}"} + writeTexts << 3
        << QStringList{"a porta está em uso por outro programa"};
    QTest::newRow("read, a report that does not convert")
        << "bad-field" << QStringList{"read", "--port", "{port}"} << 5
        << QStringList{"\"Z5\" não é um número inteiro válido."};
}

void TstCliLanguage::portugueseUnderCLocale()
{
    QFETCH(QString, port);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, said);

    // Declared before the holder, so it is destroyed after it.
    Pty pty;
    QVERIFY(pty.ok());
    QProcess holder;
    std::optional<BoardProcess> board;
    bool asRoot = true;
    if (port == u"denied") {
        // Root opens anything: the program then runs as nobody, for whom
        // root's pseudo-terminal is closed; anyone else loses the rights.
        port = pty.path();
        if (::geteuid() == 0)
            asRoot = false;
        else
            QVERIFY(QFile::setPermissions(port, {}));
    } else if (port == u"held") {
        port = pty.path();
        holder.start(QStringLiteral(QUELMARO_PORT_HOLDER), {port});
        // Waits for the holder's first output; without this the program could reach the port
        // before the holder does.
        QVERIFY(holder.waitForReadyRead(5000));
    } else if (port == u"bad-field") {
        // The simulated board is started for this row alone, hence the optional.
        board.emplace(QStringList{"--bad-field"});
        QVERIFY(board->ok());
        port = board->path();
    }
    // Must follow the branches above: until then port may still be a keyword such as "held".
    args.replaceInStrings(QStringLiteral("{port}"), port);

    const Run r = cliInC(args, asRoot);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + "\n" + r.output));
    for (const QString& text : said)
        QVERIFY2(r.output.contains(text), qPrintable(text + " not in:\n" + r.output));
    // Matches parts of words in either case, so "error" also finds "Error:". Portuguese "erro" and
    // "inválido" contain neither "error" nor "invalid".
    for (const QString& word : kEnglish)
        QVERIFY2(!r.output.contains(word, Qt::CaseInsensitive),
                 qPrintable(word + " in:\n" + r.output));

    // Reached only when the checks passed, as a failed QVERIFY returns at once; QProcess's
    // destructor then kills the holder.
    if (holder.state() != QProcess::NotRunning) {
        holder.closeWriteChannel();
        holder.waitForFinished(3000);
    }
}

// Qt's translations come with a separate package, which may be missing:
// the parser's own texts are ours too.
void TstCliLanguage::parserTextsWithoutQtTranslation()
{
    ParserTexts texts;
    // Comes before the options are added, because addHelpOption and addVersionOption translate
    // their descriptions when called.
    QCoreApplication::installTranslator(&texts);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        QCommandLineOption(QStringLiteral("port"), QStringLiteral("a porta"), QStringLiteral("P")));
    // Without a value name the option is a switch, so "--json=1" is an error, while "--port" above
    // demands a value.
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("JSON")));
    parser.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("o comando"));
    // The first string stands for the program's name, which parse skips. Two unknown options check
    // the plural text.
    const QList<std::pair<QStringList, QString>> errors{
        {{"x", "--port"}, "Faltando valor após '--port'."},
        {{"x", "-V"}, "Opção desconhecida 'V'."},
        {{"x", "-V", "-W"}, "Opções desconhecidas: V, W."},
        {{"x", "--json=1"}, "Valor inesperado após '--json'."},
    };
    for (const auto& [args, error] : errors) {
        // parse reports failure by returning false, where process would end the test program.
        QVERIFY(!parser.parse(args));
        QCOMPARE(parser.errorText(), error);
    }
    const QString help = parser.helpText();
    for (const char* text :
         {"Uso: ", "[opções]", "Opções:", "Argumentos:",
          "Mostra a ajuda nas opções da linha de comando.", "Mostra informações sobre a versão."})
        QVERIFY2(help.contains(QString::fromUtf8(text)), qPrintable(help));
    QCoreApplication::removeTranslator(&texts);
}

// Creates a QCoreApplication without a display, enough for processes and translators.
QTEST_GUILESS_MAIN(TstCliLanguage)
#include "tst_cli_language.moc"
