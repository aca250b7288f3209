// The window as the machine's tests see it (tests/vm, Linux): the real
// window on the system's own port list, under any platform plugin
// (offscreen in the guest). Prints each item of the port selector with its
// tooltip's lines, then the selected port; with --read, presses "1.Ler" on
// it and prints what the boxes said and the sensitivity shown; with
// --follow SECONDS, stays that long and prints the selected port again at
// each change (adapters unplugged and plugged back meanwhile).
//   quelmaro-vm-window [--wait-port PATH] [--read] [--follow SECONDS]
#include "MainWindow.h"
#include "WindowControls.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>

namespace {

// Every box answered at once and told on stdout.
class PrintedDialogs final : public Dialogs {
public:
    void message(const QString& text, const QString& detail, Details, Icon) override
    {
        std::printf("message\t%s\t%s\n", qPrintable(text), qPrintable(detail));
    }
    bool confirm(const QString& text, const QString&, const QString&, const QString&) override
    {
        std::printf("confirm\t%s\n", qPrintable(text));
        return false;
    }
    QString askFile(bool, const QString&) override { return {}; }
    QString chooseBackup(const QList<BackupEntry>&) override { return {}; }
    ErrorChoice error(const QString& text) override
    {
        std::printf("error\t%s\n", qPrintable(text));
        return ErrorChoice::Ignore;
    }
};

void waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A real wait: the window's own CPU use is measured meanwhile.
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int waitAt = int(args.indexOf(QStringLiteral("--wait-port")));
    const QString waitFor = waitAt > 0 && waitAt + 1 < args.size() ? args[waitAt + 1] : QString();

    MainWindowServices services;
    services.dialogs = std::make_unique<PrintedDialogs>();
    MainWindow window(std::move(services));
    WindowControls c(window);
    window.show();
    // The first system query runs on a worker thread; until it is in, the
    // selector holds no port.
    waitUntil(
        [&] {
            return waitFor.isEmpty()
                ? c.cmbSerial->findData(QStringLiteral("/dev/"), Qt::UserRole, Qt::MatchStartsWith)
                    >= 0
                : c.cmbSerial->findData(waitFor) >= 0;
        },
        10000);
    // The details (serial numbers) may come a moment after the names.
    waitUntil([] { return false; }, 2000);
    for (int i = 0; i < c.cmbSerial->count(); ++i) {
        const QString tip =
            QTextDocumentFragment::fromHtml(c.cmbSerial->itemData(i, Qt::ToolTipRole).toString())
                .toPlainText()
                .replace(u'\n', QStringLiteral(" | "));
        std::printf("item\t%s\t%s\n", qPrintable(c.cmbSerial->itemText(i)), qPrintable(tip));
    }
    std::printf("selected\t%s\n", qPrintable(c.cmbSerial->currentData().toString()));
    std::fflush(stdout);
    if (args.contains(QStringLiteral("--read"))) {
        c.Button2->click();
        // Done when "1.Ler" can be pressed again.
        waitUntil([] { return false; }, 300);
        waitUntil([&] { return c.Button2->isEnabled(); }, 20000);
        std::printf("sensitivity\t%d\n", c.sensibilidade->value());
    }
    const int followAt = int(args.indexOf(QStringLiteral("--follow")));
    if (followAt > 0 && followAt + 1 < args.size()) {
        QString shown = c.cmbSerial->currentData().toString();
        QElapsedTimer clock;
        clock.start();
        const qint64 until = args[followAt + 1].toLongLong() * 1000;
        waitUntil(
            [&] {
                const QString now = c.cmbSerial->currentData().toString();
                if (now != shown) {
                    std::printf("selected\t%s\n", qPrintable(now));
                    std::fflush(stdout);
                    shown = now;
                }
                return clock.elapsed() >= until;
            },
            int(until) + 1000);
        for (int i = 0; i < c.cmbSerial->count(); ++i)
            std::printf("item\t%s\n", qPrintable(c.cmbSerial->itemText(i)));
    }
    std::fflush(stdout);
    return 0;
}
