// Read, write and monitor end to end: the window, the real serial link and a
// simulated board on a pseudo-terminal. Each case takes seconds of real
// time; CTest runs them one process each, side by side.
#include "BoardProcess.h"
#include "CpuTime.h"
#include "LogView.h"
#include "Pty.h"
#include "SerialPort.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const QString kSuccess = QStringLiteral("Configurações enviadas com sucesso!");
const QString kFailure =
    QStringLiteral("Falha ao tentar configurar a placa!\n\n"
                   "Confirme se a porta serial é a correta e o dispositivo ligado!");
const QString kNoAnswer = QStringLiteral("Dispositivo sem resposta!");
const QString kOpenFailed = QStringLiteral("Erro ao tentar conectar-se a porta serial!");
const QString kNotConfirmed = QStringLiteral("A placa não confirmou as configurações gravadas.");

// The window on the real serial link, its selector on the given port.
struct Bench {
    WindowRig rig;
    MainWindow* f = nullptr;

    explicit Bench(const QString& port)
    {
        rig.ports->names = {port};
        f = &rig.make(std::make_unique<SerialPort>());
        // A write from a fresh window would send values nobody chose and
        // asks first; these cases answer yes.
        rig.dialogs->confirmAnswer = true;
    }
    QStringList messages() const { return rig.dialogs->messages; }
    QStringList errors() const { return rig.dialogs->errors; }
    QStringList logLines() const { return ui(*f).Memo1->toPlainText().split(u'\n'); }
    bool idle() const { return ui(*f).Button2->isEnabled() && !ui(*f).LazSerial->active(); }
};

// True when the lines hold want in this order (other lines may lie between).
bool inOrder(const QStringList& lines, const QStringList& want)
{
    qsizetype at = 0;
    for (const QString& line : lines) {
        if (at < want.size() && line == want[at])
            ++at;
    }
    return at == want.size();
}

} // namespace

class TstExchanges : public QObject {
    Q_OBJECT
private slots:
    void readFillsWindow();
    void readFromSilentBoard();
    void readWithBadField();
    void writeConversation();
    void writeBeforeThePanelWasOpened();
    void writeRefused();
    void monitorShowsDataAsItArrives();
    void monitorAndRead();
    void monitorAndWrite();
    void monitorOpenFailure();
    void failedOpeningKeepsProgramAndEdits();
    void boardHangsUpDuringRead();
    void boardHangsUpDuringWrite_data();
    void boardHangsUpDuringWrite();
    void boardHangsUpUnderMonitor();
    void closingDuringWriteAsksFirst();
    void verdictAfterTheCheck();
    void writeGoesOnlyToTheBoardRead();
    void signalDuringWrite_data();
    void signalDuringWrite();
};

void TstExchanges::readFillsWindow()
{
    BoardProcess board({"--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).CheckBox2->setChecked(true); // SHWMSG: the raw reply first
    QElapsedTimer clock;
    clock.start();
    ui(f).Button2->click();
    QVERIFY(ui(f).LazSerial->active());
    QVERIFY(!ui(f).Button1->isEnabled() && !ui(f).Button2->isEnabled()
            && !ui(f).cmbSerial->isEnabled());
    QVERIFY(ui(f).Label9->text().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 5000);
    QVERIFY2(clock.elapsed() >= 2400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(b.messages().size(), 1);
    QVERIFY(b.messages().first().contains(QStringLiteral("§2515000501911")));
    QVERIFY(b.errors().isEmpty());
    QCOMPARE(ui(f).sensibilidade->value(), 25);
    QCOMPARE(ui(f).relaxamento->value(), 1500);
    QCOMPARE(ui(f).antiloop->value(), 50);
    QVERIFY(ui(f).CheckBox1->isChecked() && ui(f).debug->isChecked()
            && ui(f).RadioButton1->isChecked());
    QCOMPARE(ui(f).ComboBox1->currentIndex(), 9);
    QVERIFY(ui(f).chkbeacon->isChecked());
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PY2XX"));
    QCOMPARE(ui(f).cmbIntervalo->currentIndex(), 3);
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).cmbSerial->isEnabled());
}

void TstExchanges::writeBeforeThePanelWasOpened()
{
    // The panel is built on first use: a write with it never opened fills
    // it, hidden, with the exchange's log and the settings text sent.
    BoardProcess board;
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    QVERIFY(!f.findChild<LogView*>());
    auto* read = f.findChild<QPushButton*>(QStringLiteral("Button2"));
    auto* write = f.findChild<QPushButton*>(QStringLiteral("Button1"));
    write->setEnabled(true); // as after an earlier good read
    write->click();
    QTRY_VERIFY_WITH_TIMEOUT(read->isEnabled(), 12000);
    QCOMPARE(b.messages(), QStringList{kSuccess});
    auto* panel = f.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    QVERIFY(panel && panel->isHidden());
    const QStringList lines = b.logLines();
    QVERIFY2(inOrder(lines,
                     {"POrta com aberta", "Exec Timer1", "send *", "Resposta:", "GravConf Timer...",
                      "0512003000010", "Resposta:", "CONFOK"}),
             qPrintable(lines.join(u'|')));
    QCOMPARE(ui(f).dadosconf->text(), QStringLiteral("0512003000010"));
    QCOMPARE(ui(f).dadosconfLabel->text(), QStringLiteral("Dados de Config: (13)"));
    ui(f).MenuItem1->trigger();
    QVERIFY(!panel->isHidden());
}

void TstExchanges::readFromSilentBoard()
{
    BoardProcess board({"--silent"});
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).Button1->setEnabled(true); // as after an earlier good read
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 5000);
    QCOMPARE(b.messages(), QStringList{kNoAnswer});
    QVERIFY(!ui(f).Button1->isEnabled());
    QVERIFY(ui(f).cmbSerial->isEnabled());
}

void TstExchanges::readWithBadField()
{
    BoardProcess board({"--bad-field", "--identifier", "1 PY2XX3"});
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).relaxamento->setValue(700); // the user's edit
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 5000);
    QCOMPARE(b.errors(), QStringList{"\"Z5\" is an invalid integer."});
    QVERIFY(b.messages().isEmpty());
    // Beside the described text: which setting the board sent wrong, in the
    // log and in the outcome line.
    const QString log = ui(f).Memo1->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("valor inválido no campo Sensibilidade")),
             qPrintable(log));
    auto* outcome = f.findChild<QLabel*>(QStringLiteral("resultado"));
    QVERIFY(outcome);
    QVERIFY2(outcome->toolTip().endsWith(QStringLiteral("valor inválido no campo Sensibilidade")),
             qPrintable(outcome->toolTip()));
    // Nothing of the report was taken, so a write cannot send a mix.
    QCOMPARE(f.settingsText(), QByteArray("0507003000010"));
    QCOMPARE(f.identifierText(), QByteArray("0      0"));
    QVERIFY(!ui(f).Button1->isEnabled());
    QVERIFY(ui(f).cmbSerial->isEnabled());
}

void TstExchanges::writeConversation()
{
    BoardProcess board;
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).MenuItem1->trigger();
    ui(f).sensibilidade->setValue(20);
    ui(f).relaxamento->setValue(800);
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("py2xx"));
    ui(f).cmbIntervalo->setCurrentIndex(2);
    ui(f).Button1->setEnabled(true);

    QElapsedTimer clock;
    clock.start();
    ui(f).Button1->click();
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PY2XX"));
    QCOMPARE(ui(f).dadosconf->text(), QStringLiteral("2008003000010"));
    QCOMPARE(ui(f).dadosconfLabel->text(), QStringLiteral("Dados de Config: (13)"));

    QVERIFY(!ui(f).Button1->isEnabled() && !ui(f).Button2->isEnabled()
            && !ui(f).cmbSerial->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 12000);
    const qint64 took = clock.elapsed();
    qInfo("write from click to idle: %lld ms", took);
    QCOMPARE(b.messages(), QStringList{kSuccess});
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).cmbSerial->isEnabled());
    // 0.1 + 3.0 + 0.1 + 1.0 + 2.0 + 1.0 + 0.1 s, then the board's restart
    // (0.7 s) checked; with room for a busy machine.
    QVERIFY2(took >= 7900 && took < 10000, qPrintable(QString::number(took)));
    QVERIFY(b.logLines().contains(QStringLiteral("Verificado: 2008003000010 1 PY2XX2")));

    const auto sent = board.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].text, QStringLiteral("*"));
    QCOMPARE(sent[1].text, QStringLiteral("2008003000010"));
    QCOMPARE(sent[2].text, QStringLiteral("1 PY2XX2"));
    const qint64 opened = board.firstEvent(QStringLiteral("client opened"));
    QVERIFY(opened >= 0);
    const auto near = [](qint64 gap, qint64 want) {
        return gap >= want - 150 && gap <= want + 400;
    };
    QVERIFY2(near(sent[0].ms - opened, 3100), qPrintable(QString::number(sent[0].ms - opened)));
    QVERIFY2(near(sent[1].ms - sent[0].ms, 1100),
             qPrintable(QString::number(sent[1].ms - sent[0].ms)));
    QVERIFY2(near(sent[2].ms - sent[1].ms, 2000),
             qPrintable(QString::number(sent[2].ms - sent[1].ms)));

    const QStringList lines = b.logLines();
    QVERIFY2(inOrder(lines,
                     {"POrta com aberta", "Exec Timer1", "send *", "Resposta:", "CONFIG",
                      "GravConf Timer...", "2008003000010", "Exec Timer2...", "Resposta:", "CONFOK",
                      "Conf CW...", "1 PY2XX2", "Resposta:", "CWOK"}),
             qPrintable(lines.join(u'|')));
    // The probe's reply also holds the report the opening made the board print.
    QVERIFY(lines.contains(QStringLiteral("§0512003000010")));

    // The board keeps what it was sent: the next read brings it back.
    ui(f).sensibilidade->setValue(5);
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 5000);
    QCOMPARE(f.settingsText(), QByteArray("2008003000010"));
    QCOMPARE(f.identifierText(), QByteArray("1 PY2XX2"));
}

void TstExchanges::writeRefused()
{
    BoardProcess board({"--refuse"});
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).CheckBox2->setChecked(true);
    ui(f).Button1->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 10000);
    QVERIFY2(clock.elapsed() >= 6100 && clock.elapsed() < 8000,
             qPrintable(QString::number(clock.elapsed())));
    // SHWMSG: the refusal itself, then the failure text.
    QCOMPARE(b.messages().size(), 2);
    QVERIFY(b.messages().at(0).contains(QStringLiteral("CONFERR")));
    QCOMPARE(b.messages().at(1), kFailure);
    QCOMPARE(board.hostSent().size(), 2); // no identifier
    QVERIFY(!b.logLines().contains(QStringLiteral("Conf CW...")));
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).cmbSerial->isEnabled());
}

void TstExchanges::monitorShowsDataAsItArrives()
{
    Pty pty;
    QVERIFY(pty.ok());
    Bench b(pty.path());
    MainWindow& f = *b.f;
    ui(f).MenuItem1->trigger();
    ui(f).Memo1->addLine(QStringLiteral("old line"));
    ui(f).ToggleBox1->click();
    QVERIFY(ui(f).ToggleBox1->isChecked() && ui(f).LazSerial->active());
    QVERIFY(ui(f).Memo1->toPlainText().isEmpty());
    QVERIFY(!ui(f).Button1->isEnabled() && !ui(f).Button2->isEnabled()
            && !ui(f).cmbSerial->isEnabled());

    QList<qint64> delays;
    const QList<QByteArray> pieces{"VOX\r", "\nline two\n", "\xC2",
                                   QByteArray("\xA7") + "0512\rend"};
    for (const QByteArray& piece : pieces) {
        const int before = ui(f).Memo1->toPlainText().size();
        QElapsedTimer clock;
        clock.start();
        pty.write(piece);
        if (piece == "\xC2") {
            // Half a character shows nothing until its other half comes.
            QTest::qWait(120);
            QCOMPARE(ui(f).Memo1->toPlainText().size(), before);
            continue;
        }
        QTRY_VERIFY_WITH_TIMEOUT(ui(f).Memo1->toPlainText().size() > before, 500);
        delays.append(clock.elapsed());
    }
    QCOMPARE(ui(f).Memo1->toPlainText(), QStringLiteral("VOX\nline two\n§0512\nend"));
    // A 50 ms poll; the slack is for a loaded machine.
    for (const qint64 d : delays)
        QVERIFY2(d <= 150, qPrintable(QString::number(d)));
    // A log line after raw data without a line end starts a line of its own.
    ui(f).Memo1->addLine(QStringLiteral("POrta com aberta"));
    QVERIFY(ui(f).Memo1->toPlainText().endsWith(QStringLiteral("end\nPOrta com aberta\n")));
    QVERIFY(ui(f).Memo1->followsEnd());

    ui(f).ToggleBox1->click();
    QVERIFY(!ui(f).LazSerial->active());
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).Button2->isEnabled()
            && ui(f).cmbSerial->isEnabled());
}

void TstExchanges::monitorAndRead()
{
    // The monitor watches: the read still gets the report it shows.
    BoardProcess board({"--settings", "2515000501911"});
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).Button2->click();
    ui(f).ToggleBox1->click(); // the opening does nothing: the read holds the port
    QVERIFY(ui(f).LazSerial->active());
    QTRY_COMPARE_WITH_TIMEOUT(ui(f).sensibilidade->value(), 25, 4000);
    QVERIFY(ui(f).Memo1->toPlainText().contains(QStringLiteral("§2515000501911")));
    QVERIFY(b.messages().isEmpty());
    // The read is over; the port stays with the monitor.
    QVERIFY(ui(f).LazSerial->active());
    QVERIFY(!ui(f).Button2->isEnabled() && !ui(f).cmbSerial->isEnabled());
    ui(f).ToggleBox1->click();
    QVERIFY(b.idle() && ui(f).Button1->isEnabled());
}

void TstExchanges::monitorAndWrite()
{
    BoardProcess board;
    QVERIFY(board.ok());
    Bench b(board.path());
    MainWindow& f = *b.f;
    ui(f).Button1->setEnabled(true);
    ui(f).Button1->click();
    ui(f).ToggleBox1->click();
    // The write gets the acknowledgement the monitor shows, succeeds, and
    // closes the port at its end; the toggle comes up with it.
    QTRY_VERIFY_WITH_TIMEOUT(!ui(f).LazSerial->active(), 10000);
    QVERIFY(!ui(f).ToggleBox1->isChecked());
    QCOMPARE(b.messages(), QStringList{kSuccess});
    QCOMPARE(board.hostSent().size(), 3);
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).Button2->isEnabled()
            && ui(f).cmbSerial->isEnabled());
    QVERIFY(ui(f).Memo1->toPlainText().contains(QStringLiteral("CONFOK")));
}

void TstExchanges::monitorOpenFailure()
{
    Bench b(QStringLiteral("/dev/quelmaro-missing"));
    MainWindow& f = *b.f;
    ui(f).ToggleBox1->click();
    QCOMPARE(b.errors(), QStringList{"Could not open device /dev/quelmaro-missing."});
    QVERIFY(ui(f).ToggleBox1->isChecked());
    QVERIFY(!ui(f).LazSerial->active());
    QVERIFY(ui(f).Button2->isEnabled() && !ui(f).Button1->isEnabled());
    ui(f).ToggleBox1->click();
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).Button2->isEnabled()
            && ui(f).cmbSerial->isEnabled());
}

void TstExchanges::failedOpeningKeepsProgramAndEdits()
{
    Pty held;
    QVERIFY(held.ok());
    QProcess holder;
    holder.start(QStringLiteral(QUELMARO_PORT_HOLDER), {held.path()});
    QVERIFY(holder.waitForReadyRead(5000));

    for (const QString& port : {QStringLiteral("/dev/quelmaro-missing"), held.path()}) {
        for (const bool write : {false, true}) {
            Bench b(port);
            MainWindow& f = *b.f;
            ui(f).sensibilidade->setValue(17);
            ui(f).Button1->setEnabled(write);
            (write ? ui(f).Button1 : ui(f).Button2)->click();
            const QString what = port + (write ? " write" : " read");
            QVERIFY2(b.messages() == QStringList{kOpenFailed}, qPrintable(what));
            QVERIFY2(
                b.logLines().first().startsWith("Não foi possível abrir a porta " + port + ": "),
                qPrintable(b.logLines().first()));
            QVERIFY(!ui(f).LazSerial->active());
            QCOMPARE(ui(f).Button1->isEnabled(), write);
            QVERIFY(ui(f).Button2->isEnabled() && ui(f).cmbSerial->isEnabled());
            QCOMPARE(ui(f).sensibilidade->value(), 17);
            QTest::qWait(200); // the program goes on: timers still run
            QVERIFY(ui(f).atualizaportas->isActive());
        }
    }
    holder.closeWriteChannel();
    holder.waitForFinished(3000);
}

namespace {
// The program must not spin after a lost line.
void expectCalm()
{
    const double before = cpuSeconds();
    QTest::qWait(1000);
    const double used = cpuSeconds() - before;
    QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(used)));
}
} // namespace

void TstExchanges::boardHangsUpDuringRead()
{
    BoardProcess board({"--hangup-after", "300"}); // before its report
    QVERIFY(board.ok());
    Bench b(board.path());
    ui(*b.f).sensibilidade->setValue(17);
    ui(*b.f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 5000);
    QCOMPARE(b.messages(), QStringList{kNoAnswer});
    QCOMPARE(ui(*b.f).Memo1->toPlainText().count(QStringLiteral("Conexão perdida")), 1);
    QCOMPARE(ui(*b.f).sensibilidade->value(), 17);
    expectCalm();
}

void TstExchanges::boardHangsUpDuringWrite_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("boardLines");
    QTest::addColumn<QString>("detail");
    // The board opens its line at once; "*" comes at 3.1 s, the settings at
    // 4.2 s (answered at once), the identifier at 6.2 s. Before the
    // settings text the board is said untouched.
    const QString untouched = QStringLiteral("a placa não foi alterada");
    QTest::newRow("before the probe") << "1500" << 0 << untouched;
    QTest::newRow("before the settings") << "3600" << 1 << untouched;
    QTest::newRow("after the acknowledgement")
        << "5000" << 2 << "configurações novas do VOX e o identificador antigo";
}

void TstExchanges::boardHangsUpDuringWrite()
{
    QFETCH(QString, after);
    QFETCH(int, boardLines);
    QFETCH(QString, detail);
    BoardProcess board({"--hangup-after", after});
    QVERIFY(board.ok());
    Bench b(board.path());
    ui(*b.f).sensibilidade->setValue(17);
    ui(*b.f).Button1->setEnabled(true);
    ui(*b.f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(b.idle(), 10000);
    // Never a success the board did not see whole.
    QCOMPARE(b.messages(), QStringList{kFailure});
    QVERIFY2(b.rig.dialogs->details.first().contains(detail),
             qPrintable(b.rig.dialogs->details.first()));
    QCOMPARE(board.hostSent().size(), boardLines);
    // No step that did not happen is logged as done.
    if (boardLines < 2)
        QVERIFY(!b.logLines().contains(QStringLiteral("GravConf Timer...")));
    QVERIFY(ui(*b.f).Button1->isEnabled());
    QCOMPARE(ui(*b.f).sensibilidade->value(), 17);
    QCOMPARE(ui(*b.f).Memo1->toPlainText().count(QStringLiteral("Conexão perdida")), 1);
    expectCalm();
}

void TstExchanges::boardHangsUpUnderMonitor()
{
    BoardProcess board({"--hangup-after", "1200"});
    QVERIFY(board.ok());
    Bench b(board.path());
    ui(*b.f).ToggleBox1->click();
    // The loss ends the monitor: the toggle comes up and the controls back.
    QTRY_VERIFY_WITH_TIMEOUT(!ui(*b.f).ToggleBox1->isChecked(), 3000);
    QVERIFY(b.idle() && ui(*b.f).Button1->isEnabled());
    const QString log = ui(*b.f).Memo1->toPlainText();
    // What came before the loss is shown, then why it ended.
    QVERIFY(log.contains(QStringLiteral("§0512003000010")));
    QVERIFY2(log.trimmed().split(u'\n').last().startsWith(
                 QStringLiteral("Conexão perdida com a porta serial: ")),
             qPrintable(log));
    expectCalm();
    QCOMPARE(ui(*b.f).Memo1->toPlainText().count(QStringLiteral("Conexão perdida")), 1);
}

void TstExchanges::closingDuringWriteAsksFirst()
{
    for (const bool close : {false, true}) {
        WindowRig rig;
        rig.ports->names = {QStringLiteral("FAKE0")};
        MainWindow& f = rig.make();
        f.show();
        rig.dialogs->confirmAnswer = close;
        // Chosen by the person: the write asks nothing before it starts.
        ui(f).sensibilidade->setValue(6);
        ui(f).chkbeacon->setChecked(true);
        ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
        ui(f).cmbIntervalo->setCurrentIndex(2);
        ui(f).Button1->setEnabled(true);
        ui(f).Button1->click();
        QTest::qWait(300);
        QCOMPARE(f.close(), close);
        QCOMPARE(rig.dialogs->questions.size(), 1);
        QVERIFY(rig.dialogs->questions.first().startsWith(
            QStringLiteral("A gravação ainda está em andamento")));
        // Kept open, the write goes on; closed, the port is let go at once.
        QCOMPARE(rig.line->active, !close);
    }
    // A read stops without a question.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.show();
    ui(f).Button2->click();
    QVERIFY(f.close());
    QVERIFY(rig.dialogs->questions.isEmpty());
    QVERIFY(!rig.line->active);
}

void TstExchanges::verdictAfterTheCheck()
{
    for (const bool storeWrong : {false, true}) {
        WindowRig rig;
        BoardOptions options;
        options.storeWrong = storeWrong;
        rig.line = std::make_shared<FakeLine>(options);
        rig.ports->names = {QStringLiteral("FAKE0")};
        MainWindow& f = rig.make();
        ui(f).sensibilidade->setValue(6);
        ui(f).chkbeacon->setChecked(true);
        ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
        ui(f).cmbIntervalo->setCurrentIndex(2);
        // Whatever box comes, the check must be over: the port let go.
        QList<bool> portHeld;
        rig.dialogs->whileOpen = [&](const QString&) { portHeld << rig.line->active; };
        ui(f).Button1->setEnabled(true);
        ui(f).Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() && !rig.line->active, 15000);
        // One verdict: the success box once the check passed, or the
        // warning alone.
        QCOMPARE(rig.dialogs->messages, QStringList{storeWrong ? kNotConfirmed : kSuccess});
        QCOMPARE(portHeld, QList<bool>{false});
    }
}

void TstExchanges::writeGoesOnlyToTheBoardRead()
{
    // Board B is read, then board D takes its place under the same name.
    WindowRig rig;
    BoardOptions b;
    b.settings = "2515000501911";
    b.identifier = "1 PY2XX3";
    rig.line = std::make_shared<FakeLine>(b);
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled() && !rig.line->active, 8000);
    QCOMPARE(f.settingsText(), QByteArray("2515000501911"));
    rig.line->board = BoardLogic(BoardOptions{});
    ui(f).antiloop->setValue(ui(f).antiloop->value() + 10);
    const qsizetype before = rig.line->events.size();
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() && !rig.line->active, 15000);
    // D is left as it was, and the box names both reports.
    QCOMPARE(rig.dialogs->messages, QStringList{"A placa na porta não é a que foi lida."});
    const QString detail = rig.dialogs->details.first();
    for (const char* part : {"2515000501911 1 PY2XX3", "0512003000010 0      0"})
        QVERIFY2(detail.contains(QLatin1String(part)), qPrintable(detail));
    QCOMPARE(rig.line->board.settings(), QByteArray("0512003000010"));
    QStringList written;
    for (qsizetype i = before; i < rig.line->events.size(); ++i) {
        if (rig.line->events[i].what.startsWith(QStringLiteral("write")))
            written << rig.line->events[i].what;
    }
    // Decided by D's report: not even the probe reached it.
    QCOMPARE(written, QStringList{});

    // A fresh read of D, and the write goes on.
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled() && !rig.line->active, 8000);
    ui(f).sensibilidade->setValue(9);
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() && !rig.line->active, 15000);
    QCOMPARE(rig.dialogs->messages.last(), kSuccess);
    QCOMPARE(rig.line->board.settings().left(2), QByteArray("09"));

    // Another port, chosen knowingly after the question: written there.
    rig.line->openableDevices << QStringLiteral("FAKE1");
    rig.ports->names << QStringLiteral("FAKE1");
    f.pollPorts();
    QTRY_VERIFY(ui(f).cmbSerial->findText(QStringLiteral("FAKE1")) >= 0);
    ui(f).cmbSerial->setCurrentText(QStringLiteral("FAKE1"));
    rig.line->board = BoardLogic(b);
    rig.dialogs->confirmAnswer = true;
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() && !rig.line->active, 15000);
    QCOMPARE(rig.dialogs->questions.size(), 1);
    QCOMPARE(rig.dialogs->messages.last(), kSuccess);
    QCOMPARE(rig.line->board.settings().left(2), QByteArray("09"));
}

void TstExchanges::signalDuringWrite_data()
{
    QTest::addColumn<QString>("after");   // the line event the first signal follows
    QTest::addColumn<bool>("second");     // a second signal once the first was taken
    QTest::addColumn<int>("identifiers"); // identifier texts the board stored
    QTest::addColumn<QString>("said");
    QTest::newRow("before the settings text")
        << "write *" << false << 0
        << "Interrompido antes do envio das configurações: a placa não foi alterada.";
    QTest::newRow("after the settings text: the identifier follows")
        << "write 0612003000010" << false << 1
        << "Interrompido depois do envio do identificador CW: a placa confirmou";
    QTest::newRow("a second signal stops at once")
        << "write 0612003000010" << true << 0
        << "Interrompido de novo antes do envio do identificador CW";
}

void TstExchanges::signalDuringWrite()
{
    QFETCH(QString, after);
    QFETCH(bool, second);
    QFETCH(int, identifiers);
    QFETCH(QString, said);
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QList<int> quit;
    connect(&f, &MainWindow::quitRequested, &f, [&](int status) { quit << status; });
    ui(f).sensibilidade->setValue(6);
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
    ui(f).cmbIntervalo->setCurrentIndex(2);
    ui(f).Button1->setEnabled(true);
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.line->eventNames().contains(after), 8000);
    // The window's own handler takes the signal during a write; without it
    // this process would end here.
    struct sigaction now { };
    QVERIFY(::sigaction(SIGTERM, nullptr, &now) == 0);
    QVERIFY(now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN);
    ::raise(SIGTERM);
    if (second) {
        QTRY_VERIFY_WITH_TIMEOUT(
            ui(f).Memo1->toPlainText().contains(QStringLiteral("Outro sinal interrompe já.")),
            2000);
        ::raise(SIGTERM);
    }
    QTRY_COMPARE_WITH_TIMEOUT(quit, QList<int>{128 + SIGTERM}, 8000);
    QVERIFY(!rig.line->active);
    QCOMPARE(rig.line->board.configurationsDone(), identifiers);
    const QString log = ui(f).Memo1->toPlainText();
    QVERIFY2(log.contains(said), qPrintable(log));
    // Never the closing check of a write that was stopped.
    QVERIFY2(!log.contains(QStringLiteral("Verificado")), qPrintable(log));
}

QTEST_MAIN(TstExchanges)
#include "tst_exchanges.moc"
