// Renders the window to a PNG for the README and for checking captions at
// any density: quelmaro-screenshot OUT.png [--troubleshooting] [--after-read]
// [--after-write] [--failed-read] [--size WxH] [--backups] [--ports]
// Runs under any platform plugin, offscreen included (set QT_SCALE_FACTOR or
// QT_FONT_DPI for other densities). What a picture shows is the same on
// every run (the ports of a machine made up for it, the board in the
// program, a fixed time), so that the pictures in docs/ are compared with
// fresh ones by a test and cannot go stale (the build's "docs" target makes
// them again).
//   --troubleshooting  the panel opened, as its menu item opens it
//   --after-read   "1.Ler" against the simulated board: the outcome line
//   --after-write  "1.Ler", two-digit values, then "2.Gravar" until the
//                  write has finished, with the panel and its log
//   --failed-read  "1.Ler" against a board that does not answer, with the
//                  panel and its log
//   --size WxH     the window made that large (the log grows with it)
//   --backups      the list of "Restaurar cópia de segurança…" over a few
//                  backups made for the picture
//   --ports        the port list dropped down, three adapters a machine
//                  may have, each named by its path and what it is
#include "BackupList.h"
#include "Backups.h"
#include "FakeSerialLink.h"
#include "LogView.h"
#include "MainWindow.h"
#include "WindowControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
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

// No adapter remembered, and none kept: a picture is not the user's.
class NoAdapterMemory final : public AdapterMemory {
public:
    RememberedAdapter recall() const override { return {}; }
    void remember(const RememberedAdapter&) override { }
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

// The time every picture is taken at.
const QDateTime kPictureTime(QDate(2026, 12, 16), QTime(10, 42, 55));

// Runs the event loop until the exchange the click started has ended.
void waitForExchange(QPushButton* button, QWidget* free)
{
    button->click();
    QElapsedTimer clock;
    clock.start();
    // Done when the other button is usable again.
    while (!free->isEnabled() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The log as the person would see it, but for what changes from run to run:
// a backup is named after the moment it was made, and kept where the
// picture's made-up home would keep it.
void steadyLog(LogView* log, const QString& backupFolder)
{
    QString text = log->toPlainText();
    text.replace(backupFolder, QStringLiteral("/home/ana/.local/share/Quelmaro/backups"));
    text.replace(QRegularExpression(QStringLiteral("quelmaro-\\d{8}-\\d{6}-")),
                 kPictureTime.toString(QStringLiteral("'quelmaro-'yyyyMMdd-HHmmss-")));
    log->clearLog();
    for (const QString& line : text.split(u'\n'))
        log->addLine(line);
}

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
    const bool failedRead = args.contains(QStringLiteral("--failed-read"));
    const bool withBoard = afterWrite || afterRead || failedRead;
    MainWindowServices services;
    services.ports = std::make_unique<MachinePorts>();
    services.now = [] { return kPictureTime; };
    services.adapters = std::make_unique<NoAdapterMemory>();
    // The simulated board in the program, on the CH340 adapter's port (a
    // silent one for the failed read).
    BoardOptions board;
    board.silent = failedRead;
    const auto line = std::make_shared<FakeLine>(board);
    line->openableDevices = {QStringLiteral("/dev/ttyUSB0")};
    services.serial = std::make_unique<FakeSerialLink>(line);
    if (withBoard)
        services.dialogs = std::make_unique<AnsweredDialogs>();
    QTemporaryDir backups;
    MainWindow mainWindow(std::move(services));
    mainWindow.setBackupFolder(backups.path());
    WindowControls c(mainWindow);
    // The panel opened as a user opens it: the buttons' popup menu item.
    const bool panel =
        args.contains(QStringLiteral("--troubleshooting")) || afterWrite || failedRead;
    if (panel)
        c.MenuItem1->trigger();
    mainWindow.show();
    const qsizetype sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt > 0 && sizeAt + 1 < args.size()) {
        const QStringList wh = args.at(sizeAt + 1).split(u'x');
        mainWindow.resize(wh.value(0).toInt(), wh.value(1).toInt());
    }
    if (withBoard)
        waitForExchange(c.Button2, c.Button2);
    if (afterWrite) {
        c.sensibilidade->setValue(25);
        c.antiloop->setValue(50);
        c.relaxamento->setValue(2000);
        c.chkbeacon->setChecked(true);
        c.edtcallsign->setText(QStringLiteral("PY2XX"));
        waitForExchange(c.Button1, c.Button2);
    }
    if (panel)
        steadyLog(mainWindow.findChild<LogView*>(QStringLiteral("Memo1")), backups.path());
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
