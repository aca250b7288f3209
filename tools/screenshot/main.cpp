// Renders the window to a PNG for the README and for checking captions at
// any density: quelmaro-screenshot OUT.png [--troubleshooting] [--after-write]
// [--after-read] [--backups] [--ports]
// Runs under any platform plugin, offscreen included (set QT_SCALE_FACTOR or
// QT_FONT_DPI for other densities).
//   --after-write  two-digit values, then "2.Gravar" against the simulated
//                  board (quelmaro-board) until the write has finished: the
//                  captions that grow with what the window shows
//   --after-read   "1.Ler" against the simulated board: the outcome line
//   --backups      the list of "Restaurar cópia de segurança…" over a few
//                  backups made for the picture
//   --ports        the port list dropped down, three adapters a machine
//                  may have, each named by its path and what it is
#include "BackupList.h"
#include "Backups.h"
#include "BoardProcess.h"
#include "MainWindow.h"
#include "WindowControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The boxes of a write answered at once, as a user clicking "OK".
class AnsweredDialogs final : public Dialogs {
public:
    void message(const QString&, const QString&, Details, Icon) override { }
    bool confirm(const QString&, const QString&, const QString&, const QString&) override
    {
        return false;
    }
    QString askFile(bool, const QString&) override { return {}; }
    QString chooseBackup(const QList<BackupEntry>&) override { return {}; }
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

// Ports as a machine with a CAT cable, the board's adapter and a built-in
// port lists them.
class MachinePorts final : public PortEnumerator {
public:
    QStringList ports() override { return {"ttyUSB0", "ttyUSB1", "ttyS0"}; }
    PortDetails details(const QString& name) override
    {
        if (name == u"ttyUSB0")
            return {name, "/dev/ttyUSB0", "USB-SERIAL CH340", "wch.cn", {}, 0x1a86, 0x7523};
        if (name == u"ttyUSB1")
            return {name, "/dev/ttyUSB1", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001};
        return {name, "/dev/ttyS0", {}, {}, {}, 0, 0};
    }
};

// A few backups, as weeks of writes leave them.
QList<BackupEntry> pictureBackups(const QString& folder)
{
    const struct {
        QDateTime when;
        const char* port;
        int sensitivity, relaxation;
        const char* callsign;
    } writes[] = {
        {QDateTime(QDate(2026, 12, 2), QTime(19, 4, 11)), "/dev/ttyUSB0", 5, 1200, "PY2XX"},
        {QDateTime(QDate(2026, 12, 9), QTime(21, 30, 2)), "/dev/ttyUSB0", 12, 1500, "PY2XX"},
        {QDateTime(QDate(2026, 12, 16), QTime(10, 42, 55)), "/dev/ttyACM0", 18, 700, "PU2ABC"},
    };
    for (const auto& w : writes) {
        SettingsFileData data;
        data.origin = {w.when.toString(Qt::ISODate),
                       QStringLiteral("configurações da placa antes da gravação"),
                       QString::fromLatin1(w.port), QStringLiteral("Quelmaro " QUELMARO_VERSION)};
        data.settings.sensitivity = w.sensitivity;
        data.settings.relaxation = w.relaxation;
        data.identifier = CwIdentifier{true, w.callsign, 3};
        SaveBackup(folder, data, w.when);
    }
    return ListBackups(folder);
}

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
    const bool afterRead = args.contains(QStringLiteral("--after-read"));
    if (args.contains(QStringLiteral("--backups"))) {
        QTemporaryDir folder;
        BackupList list(pictureBackups(folder.path()));
        list.show();
        int rc = 1;
        QTimer::singleShot(300, [&] {
            rc = list.grab().save(args.at(1)) ? 0 : 1;
            QApplication::quit();
        });
        QApplication::exec();
        return rc;
    }
    std::unique_ptr<BoardProcess> board;
    MainWindowServices services;
    if (args.contains(QStringLiteral("--ports")))
        services.ports = std::make_unique<MachinePorts>();
    if (afterWrite || afterRead) {
        board = std::make_unique<BoardProcess>();
        if (!board->ok()) {
            qWarning("the simulated board did not start");
            return 1;
        }
        services.ports = std::make_unique<BoardPort>(board->path());
        services.dialogs = std::make_unique<AnsweredDialogs>();
    }
    MainWindow mainWindow(std::move(services));
    WindowControls c(mainWindow);
    // The panel opened as a user opens it: the buttons' popup menu item.
    if (args.contains(QStringLiteral("--troubleshooting")) || afterWrite)
        c.MenuItem1->trigger();
    mainWindow.show();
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
    if (afterRead) {
        c.Button2->click();
        QElapsedTimer clock;
        clock.start();
        while (!c.Button1->isEnabled() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const bool dropped = args.contains(QStringLiteral("--ports"));
    int rc = 1;
    // A few ticks so that the enable rules have run, as a user would see it.
    QTimer::singleShot(300, [&] {
        if (dropped)
            c.cmbSerial->showPopup();
        QTimer::singleShot(300, [&] {
            QPixmap shot = mainWindow.grab();
            if (dropped) {
                // The list is a window of its own: drawn where it opened,
                // over the window, on a picture large enough for both.
                QWidget* popup = c.cmbSerial->view()->window();
                const QPoint at = popup->mapToGlobal(QPoint()) - mainWindow.mapToGlobal(QPoint());
                const QRect both =
                    QRect(QPoint(), mainWindow.size()).united(QRect(at, popup->size()));
                QPixmap canvas(both.size() * shot.devicePixelRatio());
                canvas.setDevicePixelRatio(shot.devicePixelRatio());
                canvas.fill(mainWindow.palette().color(QPalette::Window));
                QPainter painter(&canvas);
                painter.drawPixmap(-both.topLeft(), shot);
                painter.drawPixmap(at - both.topLeft(), popup->grab());
                painter.end();
                shot = canvas;
            }
            rc = shot.save(args.at(1)) ? 0 : 1;
            QApplication::quit();
        });
    });
    QApplication::exec();
    return rc;
}
