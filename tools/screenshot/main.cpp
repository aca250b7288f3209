// Renders the window to a PNG for the README and for checking captions at
// any density: quelmaro-screenshot OUT.png [--troubleshooting] [--after-write]
// Runs under any platform plugin, offscreen included (set QT_SCALE_FACTOR or
// QT_FONT_DPI for other densities).
//   --after-write  two-digit values, then "2.Gravar" against the simulated
//                  board (quelmaro-board) until the write has finished: the
//                  captions that grow with what the window shows
#include "BoardProcess.h"
#include "FrmControls.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

namespace {

// The boxes of a write answered at once, as a user clicking "OK".
class AnsweredDialogs final : public Dialogs {
public:
    void message(const QString&, const QString&, Details) override { }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }
    QString askFile(bool, const QString&) override { return {}; }
    ErrorChoice error(const QString&) override { return ErrorChoice::Ignore; }
};

// The port list of the simulated board only.
class BoardPort final : public PortEnumerator {
public:
    explicit BoardPort(QString path)
        : m_path(std::move(path))
    {
    }
    QStringList ports() override { return {m_path}; }

private:
    QString m_path;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        qWarning("usage: quelmaro-screenshot OUT.png [--troubleshooting] [--after-write]");
        return 2;
    }
    const bool afterWrite = args.contains(QStringLiteral("--after-write"));
    std::unique_ptr<BoardProcess> board;
    TfrmServices services;
    if (afterWrite) {
        board = std::make_unique<BoardProcess>();
        if (!board->ok()) {
            qWarning("the simulated board did not start");
            return 1;
        }
        services.ports = std::make_unique<BoardPort>(board->path());
        services.dialogs = std::make_unique<AnsweredDialogs>();
    }
    Tfrm frm(std::move(services));
    FrmControls c(frm);
    // The panel opened as a user opens it: the buttons' popup menu item.
    if (args.contains(QStringLiteral("--troubleshooting")) || afterWrite)
        c.MenuItem1->trigger();
    frm.show();
    if (afterWrite) {
        c.sensibilidade->setValue(25);
        c.antiloop->setValue(50);
        c.relaxamento->setValue(2000);
        c.chkbeacon->setChecked(true);
        c.edtcallsign->setText(QStringLiteral("PY2XX"));
        c.Button1->setEnabled(true); // as after a read
        c.Button1->click();
        QElapsedTimer clock;
        clock.start();
        // Done when the buttons are back.
        while (!c.Button2->isEnabled() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    int rc = 1;
    // A few ticks so that the enable rules have run, as a user would see it.
    QTimer::singleShot(300, [&] {
        rc = frm.grab().save(args.at(1)) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
