// Settings files from the window: saved, opened (all or nothing), written.
#include "Backups.h"
#include "SettingsFile.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when the open fails; the caller runs on with the test already
// marked as failed. The QFile closes at the closing brace, which flushes the bytes before a window
// opens the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Qt Test calls badFilesChangeNothing once for each row of its _data slot. Each test makes its own
// folder and window, so none depends on what another left.
class TstWindowFiles : public QObject {
    Q_OBJECT
private slots:
    void saveOpenSaveGivesSameBytes();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void openedFileIsWrittenByteForByte();
    void restoreOpensTheChosenBackup();
};

void TstWindowFiles::saveOpenSaveGivesSameBytes()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.json"));
    WindowRig rig;
    MainWindow& f = rig.make();
    ui(f).sensibilidade->setValue(21);
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
    ui(f).cmbIntervalo->setCurrentIndex(3);
    rig.dialogs->filePath = first;
    ui(f).MenuItem2->trigger();
    // The file is first checked without a second window: parsed and spelt again as the device
    // text, it must equal what the window holds.
    const SettingsFileData saved = LoadSettingsFile(fileBytes(first));
    QCOMPARE(DeviceTexts::BuildSettingsText(saved.settings), f.settingsText());
    // The flag, the call sign padded on the left to six characters, then the interval's index:
    // "1", " PY2XX", "3".
    QCOMPARE(DeviceTexts::BuildIdentifierText(*saved.identifier), QByteArray("1 PY2XX3"));

    // A second rig, whose window has had none of the edits above, so what it shows after opening
    // came from the file.
    WindowRig other;
    MainWindow& g = other.make();
    other.dialogs->filePath = first;
    ui(g).MenuItem3->trigger();
    QCOMPARE(g.settingsText(), f.settingsText());
    QCOMPARE(g.identifierText(), QByteArray("1 PY2XX3"));
    const QString second = dir.filePath(QStringLiteral("b.json"));
    other.dialogs->filePath = second;
    ui(g).MenuItem2->trigger();
    // fileBytes gives empty bytes for a missing file, but the first file was parsed and compared
    // above, so equal bytes mean that the second was really written.
    QCOMPARE(fileBytes(second), fileBytes(first));
    QVERIFY(other.dialogs->messages.isEmpty());
    // The shortcuts are the usual ones.
    QCOMPARE(ui(g).MenuItem2->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(ui(g).MenuItem3->shortcut(), QKeySequence(QKeySequence::Open));
}

void TstWindowFiles::badFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // Three of the bad files are made from one that SaveSettingsFile gives, each spoilt in one
    // way. The replacements search for exact text, spacing included: a sensitivity other than 20
    // here would leave the third row valid, and the open it expects to fail would succeed.
    SettingsFileData good;
    good.settings.sensitivity = 20;
    const QByteArray valid = SaveSettingsFile(good);
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << "";
    QTest::newRow("newer version")
        << QByteArray(valid).replace("\"versao\": 1", "\"versao\": 2") << "mais novo";
    QTest::newRow("out of range") << QByteArray(valid).replace("\"sensibilidade\": 20",
                                                               "\"sensibilidade\": 30")
                                  << "sensibilidade";
    QTest::newRow("not ours") << QByteArray("[1, 2]") << "";
}

void TstWindowFiles::badFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.json"));
    writeFile(path, bytes);
    WindowRig rig;
    MainWindow& f = rig.make();
    // An edit of the test's own, so that an open that reset or half filled the window would show
    // in the comparison.
    ui(f).antiloop->setValue(123);
    const QByteArray before = f.settingsText() + f.identifierText();
    rig.dialogs->filePath = path;
    ui(f).MenuItem3->trigger();
    QCOMPARE(f.settingsText() + f.identifierText(), before);
    QVERIFY(!ui(f).Button1->isEnabled());
    QCOMPARE(rig.dialogs->messages,
             QStringList{"Não foi possível abrir o arquivo de configurações."});
    QVERIFY2(rig.dialogs->details.first().contains(why), qPrintable(rig.dialogs->details.first()));
}

void TstWindowFiles::openedFileIsWrittenByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.json"));
    SettingsFileData data;
    // Spelt for the board as 17, 0900, 250, 1, 4, 0, 1: the 13 digits checked at the end.
    data.settings = {17, 900, 250, true, 4, false, true};
    data.identifier = {true, "PU2ABC", 2};
    writeFile(path, SaveSettingsFile(data));

    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    rig.dialogs->filePath = path;
    ui(f).MenuItem3->trigger();
    // A whole file may be written without a read first.
    QVERIFY(ui(f).Button1->isEnabled());
    ui(f).Button1->click();
    // The conversation with the board may outlast click(); this keeps the event loop running until
    // the line is idle, and only then are the board's stored texts read.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.line->active, 15000);
    QCOMPARE(rig.line->board.settings(), QByteArray("1709002501401"));
    QCOMPARE(rig.line->board.identifier(), QByteArray("1PU2ABC2"));
}

void TstWindowFiles::restoreOpensTheChosenBackup()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("backups"));
    WindowRig rig;
    // A port to write to: without one 2.Gravar stays disabled.
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.setBackupFolder(folder);
    auto* restore = f.findChild<QAction*>(QStringLiteral("restaurarCopia"));
    QVERIFY(restore);
    QCOMPARE(restore->text(), QStringLiteral("Restaurar cópia de segurança…"));
    QVERIFY(ui(f).PopupMenu1->actions().contains(restore));

    // None yet: said, not an empty list.
    restore->trigger();
    QCOMPARE(rig.dialogs->messages, QStringList{QStringLiteral("Não há cópias de segurança.")});
    QVERIFY(rig.dialogs->backupLists.isEmpty());

    SettingsFileData older;
    older.origin = {QStringLiteral("2026-12-14T09:05:00"), {}, QStringLiteral("/dev/ttyUSB0"), {}};
    older.settings.sensitivity = 9;
    older.identifier = CwIdentifier{true, "PU2ABC", 1};
    // The copies differ in time and sensitivity only, so 9 or 22 in the window tells which of them
    // was opened.
    SettingsFileData newer = older;
    newer.origin.savedAt = QStringLiteral("2026-12-15T10:00:00");
    newer.settings.sensitivity = 22;
    SaveBackup(folder, older, QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    SaveBackup(folder, newer, QDateTime(QDate(2026, 12, 15), QTime(10, 0)));

    // Given up: nothing changes.
    const QByteArray before = f.settingsText();
    restore->trigger();
    QCOMPARE(rig.dialogs->backupLists.size(), 1);
    QCOMPARE(f.settingsText(), before);

    // The older of the two, chosen from the list, newest first.
    rig.dialogs->backupChoice = 1;
    restore->trigger();
    // Refers into the rig's record of lists, so another trigger must not come before its last use.
    const QList<BackupEntry>& offered = rig.dialogs->backupLists.last();
    QCOMPARE(offered.size(), 2);
    QVERIFY2(offered[0].settings.startsWith(QStringLiteral("Sensibilidade 22")),
             qPrintable(offered[0].settings));
    QCOMPARE(f.settingsText(), DeviceTexts::BuildSettingsText(older.settings));
    QCOMPARE(f.identifierText(), QByteArray("1PU2ABC1"));
    // A restored copy counts as an opened file, under the copy's own path, not as something read
    // from a board.
    QCOMPARE(f.settings().origin.source, SettingsOrigin::Source::File);
    QCOMPARE(f.settings().origin.path, offered[1].path);
    QVERIFY(ui(f).Button1->isEnabled());
}

QTEST_MAIN(TstWindowFiles)
#include "tst_windowfiles.moc"
