#include "FontconfigWarmup.h"
#include "QtTranslations.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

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

// Answers --help and --version before any QApplication exists, so that they
// work without a display. Returns the exit code, or -1 to start the window.
int answerInfoOption(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool version = !std::strcmp(a, "--version") || !std::strcmp(a, "-v");
        const bool help = !std::strcmp(a, "--help") || !std::strcmp(a, "-h");
        if (!version && !help)
            continue;
#ifdef _WIN32
        // A GUI program has no console of its own: write to the one it was
        // started from, unless the output already goes to a file or pipe.
        if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN
            && AttachConsole(ATTACH_PARENT_PROCESS))
            std::freopen("CONOUT$", "w", stdout);
#endif
        if (version)
            std::printf("quelmaro %s\n", QUELMARO_VERSION);
        else
            std::fputs(kUsage, stdout);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const int rc = answerInfoOption(argc, argv); rc >= 0)
        return std::fflush(stdout) == 0 ? rc : 1;

    QApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelmaro"));
    QApplication::setApplicationVersion(QStringLiteral(QUELMARO_VERSION));
    // Ties the window to its menu entry and icon (Wayland asks for this).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELMARO_APP_ID));
    FontconfigWarmup fonts;
    QApplication app(argc, argv);
    fonts.wait();
    InstallQtTranslations(app);
    Tfrm frm;
    frm.show();
    // The icon once the window is up: decoding it and handing it to the
    // window manager held the window back by about 6 ms.
    QTimer::singleShot(
        0, &frm, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/quelmaro.png"))); });
    return QApplication::exec();
}
