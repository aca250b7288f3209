// The window as the machine's tests see it (tests/vm, Linux): the real
// window on the system's own port list, under any platform plugin
// (offscreen in the guest). Prints each item of the port selector with its
// tooltip's lines, then the selected port; with --read, presses "1.Ler" on
// it and prints what the boxes said and the sensitivity shown.
//   quelmaro-vm-window [--wait-port PATH] [--read]
#include "MainWindow.h"
#include "WindowControls.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTextDocumentFragment>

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
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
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
    // The first system query runs on a worker thread.
    waitUntil(
        [&] {
            return c.cmbSerial->count() > 0
                && (waitFor.isEmpty() || c.cmbSerial->findData(waitFor) >= 0);
        },
        10000);
    waitUntil([] { return false; }, 300);
    for (int i = 0; i < c.cmbSerial->count(); ++i) {
        const QString tip =
            QTextDocumentFragment::fromHtml(c.cmbSerial->itemData(i, Qt::ToolTipRole).toString())
                .toPlainText()
                .replace(u'\n', QStringLiteral(" | "));
        std::printf("item\t%s\t%s\n", qPrintable(c.cmbSerial->itemText(i)), qPrintable(tip));
    }
    std::printf("selected\t%s\n", qPrintable(c.cmbSerial->currentData().toString()));
    if (args.contains(QStringLiteral("--read"))) {
        c.Button2->click();
        // Done when "1.Ler" can be pressed again.
        waitUntil([] { return false; }, 300);
        waitUntil([&] { return c.Button2->isEnabled(); }, 20000);
        std::printf("sensitivity\t%d\n", c.sensibilidade->value());
    }
    std::fflush(stdout);
    return 0;
}
