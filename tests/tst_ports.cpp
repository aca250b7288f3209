// The port selector following the machine's ports, and the port names.
#include "DevicePath.h"
#include "PortChoice.h"
#include "PortList.h"
#include "PortSelector.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTemporaryFile>
#include <QTest>

class TstPorts : public QObject {
    Q_OBJECT
private slots:
    void listText_data();
    void listText();
    void devicePath_data();
    void devicePath();
    void startUp_data();
    void startUp();
    void refillKeepsTheUsersPort();
    void changeWithNothingSelectedSelectsFirst();
    void userChoiceSurvivesQuietTicks();
    void noRefreshWhilePortOpen();
    void oddNamesStayOpenable();
    void extraPortsComeFirstWhileTheyExist();
    void windowFillsOnceTheSystemAnswers();
    void rememberedAdapterUnderANewName();
    void rememberedAdapterKnownOnlyAfterItsNode();
    void writeGoesToTheBoardThatWasRead();
    void portsNamedByPathAndAdapter();
};

void TstPorts::listText_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"COM3"} << "COM3";
    QTest::newRow("two, system order") << QStringList{"COM4", "COM3"} << "COM4,COM3";
    QTest::newRow("blank") << QStringList{"My Port"} << "\"My Port\"";
    QTest::newRow("comma") << QStringList{"a,b", "COM1"} << "\"a,b\",COM1";
    QTest::newRow("double quote") << QStringList{"x\"y"} << "\"x\"\"y\"";
    QTest::newRow("control character") << QStringList{"a\tb"} << "\"a\tb\"";
}

void TstPorts::listText()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QCOMPARE(PortListText(names), text);
}

void TstPorts::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM12 on Windows") << "COM12" << true << "\\\\.\\COM12";
    QTest::newRow("COM3 on Windows") << "COM3" << true << "\\\\.\\COM3";
    QTest::newRow("not a COM name") << "COMX" << true << "COMX";
    QTest::newRow("already a device path") << "\\\\.\\COM5" << true << "\\\\.\\COM5";
    QTest::newRow("Linux leaves names") << "COM12" << false << "COM12";
    QTest::newRow("Linux path") << "/dev/ttyUSB0" << false << "/dev/ttyUSB0";
}

void TstPorts::devicePath()
{
    QFETCH(QString, name);
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QCOMPARE(SystemDevicePath(name, windows), path);
}

void TstPorts::startUp_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("selected");
    QTest::newRow("two ports") << QStringList{"COM3", "COM4"} << "COM3";
    QTest::newRow("one port") << QStringList{"COM7"} << "COM7";
    QTest::newRow("no port") << QStringList{} << "";
}

void TstPorts::startUp()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, selected);
    WindowRig rig;
    rig.ports->names = ports;
    MainWindow& f = rig.make();
    QStringList items;
    for (int i = 0; i < ui(f).cmbSerial->count(); ++i)
        items.append(ui(f).cmbSerial->itemText(i));
    QCOMPARE(items, ports);
    QCOMPARE(ui(f).cmbSerial->currentText(), selected);
    QCOMPARE(f.portListText(), PortListText(ports));
}

void TstPorts::refillKeepsTheUsersPort()
{
    WindowRig rig;
    rig.ports->names = {"COM3"};
    MainWindow& f = rig.make();
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("COM3"));
    // Another adapter comes, before it in the list: COM3 stays selected.
    rig.ports->names = {"COM1", "COM3"};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->count(), 2);
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("COM3"));
    QCOMPARE(f.portListText(), QStringLiteral("COM1,COM3"));
    // COM3 is unplugged: nothing selected, the user picks again.
    rig.ports->names = {"COM1", "COM5"};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentIndex(), -1);
    // And through the real timer, within its 100 ms.
    rig.ports->names = {"COM5"};
    QTRY_COMPARE_WITH_TIMEOUT(ui(f).cmbSerial->count(), 1, 300);
}

void TstPorts::changeWithNothingSelectedSelectsFirst()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    QCOMPARE(ui(f).cmbSerial->count(), 0);
    rig.ports->names = {"ttyUSB0", "ttyUSB1"};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("ttyUSB0"));
    // Unplugging everything empties the selector.
    rig.ports->names = {};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->count(), 0);
}

void TstPorts::userChoiceSurvivesQuietTicks()
{
    WindowRig rig;
    rig.ports->names = {"COM3", "COM4"};
    MainWindow& f = rig.make();
    ui(f).cmbSerial->setCurrentIndex(1);
    for (int i = 0; i < 5; ++i)
        f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("COM4"));
}

void TstPorts::noRefreshWhilePortOpen()
{
    WindowRig rig;
    rig.ports->names = {"FAKE0"};
    MainWindow& f = rig.make();
    ui(f).LazSerial->setDevice(QStringLiteral("FAKE0"));
    ui(f).LazSerial->open();
    rig.ports->names = {"FAKE0", "COM9"};
    const int queries = rig.ports->queries;
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->count(), 1);
    QCOMPARE(rig.ports->queries, queries); // not even asked while the port is in use
    ui(f).LazSerial->close();
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->count(), 2);
}

void TstPorts::oddNamesStayOpenable()
{
    WindowRig rig;
    rig.ports->names = {"My Port, 2", "COM1"};
    MainWindow& f = rig.make();
    QCOMPARE(ui(f).cmbSerial->itemText(0), QStringLiteral("My Port, 2"));
    QCOMPARE(ui(f).cmbSerial->count(), 2);
    QCOMPARE(f.portListText(), QStringLiteral("\"My Port, 2\",COM1"));
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentText(),
             QStringLiteral("My Port, 2")); // unchanged list: no refill
}

void TstPorts::extraPortsComeFirstWhileTheyExist()
{
    QTemporaryFile present;
    QVERIFY(present.open());
    const QString missing = present.fileName() + QStringLiteral(".gone");
#ifdef Q_OS_WIN
    const QString separator = QStringLiteral(";"); // Windows paths hold ":"
#else
    const QString separator = QStringLiteral(":");
#endif
    qputenv("QUELMARO_EXTRA_PORTS",
            (present.fileName() + separator + missing + separator).toLocal8Bit());
    SystemPortEnumerator ports;
    qunsetenv("QUELMARO_EXTRA_PORTS");
    const QStringList listed = ports.ports();
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed.first(), present.fileName());
    QVERIFY(!listed.contains(missing));
    QCOMPARE(listed.mid(1), SystemPortEnumerator::querySystem());
    present.remove();
    QVERIFY(!ports.ports().contains(present.fileName()));
}

// The window's own enumerator answers on a worker thread after the window is
// built: the selector fills, on its first port, when the answer comes in.
void TstPorts::windowFillsOnceTheSystemAnswers()
{
    QTemporaryFile present;
    QVERIFY(present.open());
    qputenv("QUELMARO_EXTRA_PORTS", present.fileName().toLocal8Bit());
    WindowRig rig;
    MainWindowServices services;
    services.serial = std::make_unique<FakeSerialLink>(rig.line);
    services.dialogs = std::make_unique<RecordingDialogs>(rig.dialogs);
    // No adapter remembered, whatever this machine's programs remember: the
    // first port is chosen.
    services.adapters = std::make_unique<MemoryAdapters>(rig.remembered);
    MainWindow f(std::move(services));
    qunsetenv("QUELMARO_EXTRA_PORTS");
    const QStringList names = QStringList{present.fileName()} + SystemPortEnumerator::querySystem();
    // Each item opens its port's path ("/dev/ttyS0" for "ttyS0").
    SystemPortEnumerator system;
    system.ports(); // what details() tells of is the last list asked for
    QStringList expected;
    for (const QString& name : names)
        expected.append(name.startsWith(u'/') ? name : PortPath(system.details(name)));
    const auto items = [&] {
        QStringList paths;
        for (int i = 0; i < ui(f).cmbSerial->count(); ++i)
            paths.append(ui(f).cmbSerial->itemData(i).toString());
        return paths;
    };
    QTRY_COMPARE(items(), expected);
    QCOMPARE(ui(f).cmbSerial->currentIndex(), 0);
    QCOMPARE(f.portListText(), PortListText(names));
    // Ticks after the answer change nothing.
    QTest::qWait(250);
    QCOMPARE(items(), expected);
    QCOMPARE(ui(f).cmbSerial->currentIndex(), 0);
}

void TstPorts::rememberedAdapterUnderANewName()
{
    // The board last answered on a CH340 that was COM4; plugged into another
    // socket it is COM7, and the selector goes there, saying why.
    WindowRig rig;
    *rig.remembered = {QStringLiteral("usb:1a86:7523:A50285BI"), QStringLiteral("COM4")};
    rig.ports->names = {QStringLiteral("COM1"), QStringLiteral("COM7")};
    rig.ports->details.insert(QStringLiteral("COM7"),
                              PortDetails{QStringLiteral("COM7"),
                                          {},
                                          QStringLiteral("USB-SERIAL CH340"),
                                          QStringLiteral("wch.cn"),
                                          QStringLiteral("A50285BI"),
                                          0x1a86,
                                          0x7523});
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("COM7"));
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("COM7 — USB-SERIAL CH340, wch.cn"));
    const QString tip = ui(f).cmbSerial->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("USB-SERIAL CH340"))
                 && tip.contains(QStringLiteral("COM7")),
             qPrintable(tip));

    // Nothing remembered: the first port, as designed.
    WindowRig fresh;
    fresh.ports->names = rig.ports->names;
    fresh.ports->details = rig.ports->details;
    MainWindow& g = fresh.make();
    QTRY_COMPARE(ui(g).cmbSerial->currentText(), QStringLiteral("COM1"));
}

// Plugged back, an adapter's node comes before udev has told what it is
// (seen with the kernel's FTDI driver): the remembered adapter, unplugged
// while selected, is first listed bare, and the window picks the first
// port. Once the details come it is selected again, though its name list
// did not change.
void TstPorts::rememberedAdapterKnownOnlyAfterItsNode()
{
    WindowRig rig;
    const auto ftdi = [](const char* name, const char* serial) {
        return PortDetails{QString::fromLatin1(name),
                           {},
                           QStringLiteral("FT232R USB UART"),
                           QStringLiteral("FTDI"),
                           QString::fromLatin1(serial),
                           0x0403,
                           0x6001};
    };
    *rig.remembered = {QStringLiteral("usb:0403:6001:A10K5XYZ"), QStringLiteral("ttyUSB0")};
    rig.ports->names = {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")};
    rig.ports->details.insert(QStringLiteral("ttyUSB0"), ftdi("ttyUSB0", "A10K5XYZ"));
    rig.ports->details.insert(QStringLiteral("ttyUSB1"), ftdi("ttyUSB1", "B20M7QRS"));
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("ttyUSB0"));

    rig.ports->names = {QStringLiteral("ttyUSB1")};
    QTRY_COMPARE(ui(f).cmbSerial->currentIndex(), -1);
    // Back, bare: the other adapter comes first.
    rig.ports->details.remove(QStringLiteral("ttyUSB0"));
    rig.ports->names = {QStringLiteral("ttyUSB1"), QStringLiteral("ttyUSB0")};
    QTRY_COMPARE(ui(f).cmbSerial->count(), 2);
    rig.ports->details.insert(QStringLiteral("ttyUSB0"), ftdi("ttyUSB0", "A10K5XYZ"));
    ++rig.ports->generation;
    QTRY_COMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("ttyUSB0"));
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("ttyUSB0 — FT232R USB UART, FTDI"));

    // A port the person picked stays, whatever comes in later.
    ui(f).cmbSerial->setCurrentIndex(ui(f).cmbSerial->findData(QStringLiteral("ttyUSB1")));
    emit ui(f).cmbSerial->activated(ui(f).cmbSerial->currentIndex());
    rig.ports->details[QStringLiteral("ttyUSB0")].description = QStringLiteral("FT232R");
    ++rig.ports->generation;
    QTest::qWait(400);
    QCOMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("ttyUSB1"));
}

void TstPorts::writeGoesToTheBoardThatWasRead()
{
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0"), QStringLiteral("FAKE1")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->count(), 2);
    ui(f).cmbSerial->setCurrentIndex(1);
    f.applyReport(QByteArrayLiteral("\xC2\xA7") + "2515000501911\r\nCW=1 PY2XX3\r\n");

    // Board B's adapter unplugged, then plugged in again: B is selected again.
    rig.ports->names = {QStringLiteral("FAKE0")};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentIndex(), -1);
    rig.ports->names = {QStringLiteral("FAKE0"), QStringLiteral("FAKE1")};
    f.pollPorts();
    QCOMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE1"));

    // Writing B's settings to another port asks first, naming both.
    ui(f).cmbSerial->setCurrentIndex(0);
    ui(f).Button1->setEnabled(true);
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 1);
    const QString& question = rig.dialogs->questions.first();
    QVERIFY2(question.contains(QStringLiteral("FAKE1"))
                 && question.contains(QStringLiteral("FAKE0")),
             qPrintable(question));
    QVERIFY(!rig.line->active);
}

void TstPorts::portsNamedByPathAndAdapter()
{
#ifdef Q_OS_WIN
    QSKIP("Linux device paths; on Windows a port's path is its name (COM3)");
#endif
    // Each item is the port's one name (PortLabel): the path and its
    // adapter, readable whole in the list dropped down; closed, the
    // selector shows the path, and the path is what opens.
    WindowRig rig;
    rig.line->openableDevices = {QStringLiteral("/dev/ttyUSB0")};
    rig.ports->names = {QStringLiteral("ttyUSB0"), QStringLiteral("/dev/pts/7")};
    const PortDetails usb{QStringLiteral("ttyUSB0"),
                          QStringLiteral("/dev/ttyUSB0"),
                          QStringLiteral("USB-SERIAL CH340"),
                          QStringLiteral("wch.cn"),
                          {},
                          0x1a86,
                          0x7523};
    rig.ports->details.insert(usb.name, usb);
    MainWindow& f = rig.make();
    f.show();
    QTRY_COMPARE(ui(f).cmbSerial->count(), 2);
    auto* selector = dynamic_cast<PortSelector*>(ui(f).cmbSerial);
    QVERIFY(selector);
    const QString label = PortLabel(usb);
    QCOMPARE(label, QStringLiteral("/dev/ttyUSB0 — USB-SERIAL CH340, wch.cn"));
    QCOMPARE(selector->itemText(0), label);
    QCOMPARE(selector->itemText(1), QStringLiteral("/dev/pts/7"));
    QCOMPARE(selector->currentIndex(), 0);
    QVERIFY2(QStringLiteral("/dev/ttyUSB0").endsWith(selector->shownText().remove(QChar(0x2026))),
             qPrintable(selector->shownText()));
    QVERIFY(selector->toolTip().contains(QStringLiteral("/dev/ttyUSB0 — USB-SERIAL CH340")));
    // The USB ids as people know them, four hex digits each.
    QVERIFY2(selector->toolTip().contains(QStringLiteral("ID USB: 1a86:7523")),
             qPrintable(selector->toolTip()));
    // Dropped down, the list is as wide as the whole name.
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    QTRY_VERIFY(list->isVisible());
    QVERIFY2(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(label),
             qPrintable(QString::number(list->viewport()->width())));
    selector->hidePopup();
    // The path opens, and the read's words name it.
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    QCOMPARE(rig.line->openedDevice, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(f.settings().origin.port, QStringLiteral("/dev/ttyUSB0"));
    // The adapter a board answered on is remembered by what it is.
    QCOMPARE(rig.remembered->identity, QStringLiteral("usb:1a86:7523"));
}

QTEST_MAIN(TstPorts)
#include "tst_ports.moc"
