#include "FontconfigWarmup.h"
#include "MainWindow.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const char kUsage[] = "Uso: quelmaro [opções do Qt]\n"
                      "Lê e grava as configurações de uma placa controladora VOX ligada por um "
                      "adaptador serial USB.\n"
                      "\n"
                      "  -h, --help     mostra esta ajuda e sai\n"
                      "  -v, --version  mostra a versão e sai\n"
                      "\n"
                      "QUELMARO_EXTRA_PORTS: portas a mais no início da lista, separadas por ':'.\n"
                      "No Linux, para abrir a porta serial o usuário precisa pertencer ao grupo "
                      "dialout.\n";

const char kNoDisplay[] =
    "quelmaro: o Quelmaro abre uma janela e precisa de uma sessão gráfica (X11 ou Wayland), "
    "que não há aqui.\n"
    "Pelo terminal, a placa se lê e se grava com quelmaro-cli "
    "(veja quelmaro-cli --help ou man quelmaro-cli).\n";

constexpr int kBadArguments = 2;

// A GUI program has no console of its own on Windows: write to the one it was
// started from, unless the output already goes to a file or pipe.
void reachConsole()
{
#ifdef _WIN32
    const bool out = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN;
    const bool err = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN;
    if ((out || err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (out)
            std::freopen("CONOUT$", "w", stdout);
        if (err)
            std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

// The program's own options. Qt's (-style, -platform, ...) are taken out of
// the arguments by QApplication; whatever is left besides these is refused.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};

    void addTo(QCommandLineParser& parser) const
    {
        // "-reverse" is one option, as Qt reads it, not seven letters among
        // which -v would ask for the version.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version});
    }
};

QStringList rawArguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

// Answers --help and --version before any QApplication exists, so that they
// work without a display. Returns the exit code, or -1 to start the window.
int answerInfoOption(const QStringList& args)
{
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    // Qt's options are unknown here and make parse() fail; the two asked
    // about are still found.
    parser.parse(args);
    if (!parser.isSet(o.help) && !parser.isSet(o.version))
        return -1;
    reachConsole();
    if (parser.isSet(o.help))
        std::fputs(kUsage, stdout);
    else
        std::printf("quelmaro %s\n", QUELMARO_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Whether the platform Qt would pick needs a display server that the
// environment does not name: Qt would abort there, advising a reinstall.
bool displayMissing(const QStringList& args)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"-platform" || args.at(i) == u"--platform")
            platform = args.at(i + 1);
    }
    // "wayland;xcb" is tried in turn, "xcb:option" carries an option; no name
    // is the system's default, X11 or Wayland. Offscreen, VNC, EGLFS and the
    // like need no session.
    for (const QString& entry : platform.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0);
        if (name != u"xcb" && !name.startsWith(u"wayland"))
            return false;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(args);
    return false;
#endif
}

QtMessageHandler g_qtHandler = nullptr;

// A display that is named but cannot be reached (a closed X server, a stale
// DISPLAY in an ssh session) ends in the platform plugin's fatal error: the
// same message as no display at all, instead of the abort.
void refuseFailedPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(1);
    }
    if (g_qtHandler)
        g_qtHandler(type, context, text);
}

// Whatever QApplication left in the arguments that is not the program's own.
// Returns the exit code, or -1 when nothing is wrong.
int refuseUnknownArguments()
{
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    parser.parse(QCoreApplication::arguments());
    QStringList wrong;
    for (const QString& name : parser.unknownOptionNames())
        wrong.append(QStringLiteral("opção desconhecida: %1%2")
                         .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    for (const QString& arg : parser.positionalArguments())
        wrong.append(QStringLiteral("argumento inesperado: \"%1\"").arg(arg));
    if (wrong.isEmpty())
        return -1;
    reachConsole();
    for (const QString& line : wrong)
        std::fprintf(stderr, "quelmaro: %s\n", qPrintable(line));
    std::fputs("Use quelmaro --help para ver as opções.\n", stderr);
    return kBadArguments;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_UNIX
    // A closed standard error (quelmaro 2>&1 | head) must not stop a write.
    std::signal(SIGPIPE, SIG_IGN);
    // Past the file-size limit (ulimit -f) a write fails and is said, rather
    // than the window dying inside it and leaving a port lock or a file empty.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const QStringList args = rawArguments(argc, argv);
    if (const int rc = answerInfoOption(args); rc >= 0)
        return rc;
    if (displayMissing(args)) {
        reachConsole();
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    QApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelmaro"));
    QApplication::setApplicationVersion(QStringLiteral(QUELMARO_VERSION));
    // Ties the window to its menu entry and icon (Wayland asks for this).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELMARO_APP_ID));
    FontconfigWarmup fonts;
    g_qtHandler = qInstallMessageHandler(refuseFailedPlatform);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    if (const int rc = refuseUnknownArguments(); rc >= 0)
        return rc;
    fonts.wait();
    InstallQtTranslations(app);
    MainWindow mainWindow;
    // A signal that stopped a write ends the program once the board is safe.
    QObject::connect(&mainWindow, &MainWindow::quitRequested, &app,
                     [](int status) { QCoreApplication::exit(status); });
    mainWindow.show();
    // The icon once the window is up: decoding it and handing it to the
    // window manager held the window back by about 6 ms.
    QTimer::singleShot(0, &mainWindow, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/quelmaro.png")));
    });
    return QApplication::exec();
}
