// Which port the window selects and `--port auto` opens, from port lists
// given directly: the remembered adapter under whatever name it has now.
#include "PortChoice.h"

#include <QTemporaryDir>
#include <QTest>

using Why = PortChoice::Why;

// The data functions below keep these types in test columns, which store them as QVariant, so the
// meta-type system has to know them. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(PortDetails)
Q_DECLARE_METATYPE(RememberedAdapter)
Q_DECLARE_METATYPE(PortChoice::Why)

// Names in a failed comparison instead of numbers.
char* toString(PortChoice::Why why)
{
    // The enum value is the index, so the names must stand in the order of the enumerators. One
    // added to the enum needs its name here too, or the lookup runs past the array.
    static const char* const names[] = {"Remembered", "OnlyAdapter", "FirstPort",
                                        "NoPorts",    "NoAdapter",   "SeveralAdapters"};
    // Qt Test frees the returned text with delete[], so it gets a copy from qstrdup and not the
    // literal itself.
    return qstrdup(names[int(why)]);
}

namespace {

// Vendor and product id 0 stand for a port without USB ids. The serial number comes last here but
// before the ids in PortDetails, so the initialiser below reorders them.
PortDetails port(const QString& name, const QString& description = {},
                 const QString& manufacturer = {}, quint16 vid = 0, quint16 pid = 0,
                 const QString& serial = {})
{
    return {name, {}, description, manufacturer, serial, vid, pid};
}

// Two adapters of one model (no serial number), one with a serial number,
// a modem and a Bluetooth port as Windows lists them.
PortDetails ch340(const QString& name)
{
    // Without a serial number, two of these differ in their port name alone, which is what the
    // look-alike rows below rely on.
    return port(name, QStringLiteral("USB-SERIAL CH340"), QStringLiteral("wch.cn"), 0x1a86, 0x7523);
}
PortDetails ftdi(const QString& name, const QString& serial)
{
    return port(name, QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"), 0x0403, 0x6001,
                serial);
}
// Described and with a maker, but without USB ids: it must not count as an adapter when `--port
// auto` looks for one.
PortDetails bluetooth(const QString& name)
{
    return port(name, QStringLiteral("Standard Serial over Bluetooth link"),
                QStringLiteral("Microsoft"));
}
PortDetails plain(const QString& name)
{
    return port(name);
}

QStringList names(const QList<PortDetails>& ports)
{
    QStringList list;
    for (const PortDetails& p : ports)
        list.append(p.name);
    return list;
}

} // namespace

// Qt Test runs a slot once for each row of the slot named like it with _data added, and once where
// there is none. The ports are made up, so no row depends on what is plugged into the machine.
class TstPortChoice : public QObject {
    Q_OBJECT
private slots:
    void identity_data();
    void identity();
    void label_data();
    void label();
    void usbIds();
    void choice_data();
    void choice();
    void refusalListsTheCandidates();
    void adapterWithoutSerialNumberSaidPlainly_data();
    void adapterWithoutSerialNumberSaidPlainly();
    void memoryKeepsTheAdapter();
};

void TstPortChoice::identity_data()
{
    QTest::addColumn<PortDetails>("port");
    QTest::addColumn<QString>("identity");
    QTest::newRow("USB serial number") << ftdi("COM4", "A50285BI") << "usb:0403:6001:A50285BI";
    QTest::newRow("ids only") << ch340("COM5") << "usb:1a86:7523";
    QTest::newRow("serial number, no ids") << port("COM6", {}, {}, 0, 0, "X1") << "serial:X1";
    QTest::newRow("nothing known") << plain("COM1") << "port:COM1";
    QTest::newRow("described, not USB") << bluetooth("COM3") << "port:COM3";
}

void TstPortChoice::identity()
{
    QFETCH(PortDetails, port);
    QFETCH(QString, identity);
    QCOMPARE(AdapterIdentity(port), identity);
    // The identity leaves the name out wherever the adapter tells more.
    PortDetails renamed = port;
    renamed.name = QStringLiteral("COM9");
    // Both sides are true for an identity made from ids or a serial number, and both false for one
    // made from the name: "usb:1a86:7523" stays the same as COM9, "port:COM1" does not. A row
    // whose identity is its name must therefore not be called COM9 itself.
    QCOMPARE(AdapterIdentity(renamed) == identity, !identity.startsWith(u"port:"));
}

void TstPortChoice::label_data()
{
    QTest::addColumn<PortDetails>("port");
    QTest::addColumn<QString>("label");
    QTest::newRow("description and maker") << ch340("COM4") << "COM4 — USB-SERIAL CH340, wch.cn";
    QTest::newRow("maker inside the description")
        << port("ttyUSB0", "CP2102 USB to UART Bridge Controller", "Silicon Labs")
        << "ttyUSB0 — CP2102 USB to UART Bridge Controller, Silicon Labs";
    // "Arduino" already stands in "Arduino Uno" and is not said twice. "Silicon Labs" in the row
    // above is not part of its description, so there the maker is added.
    QTest::newRow("maker repeated")
        << port("ttyACM0", "Arduino Uno", "Arduino") << "ttyACM0 — Arduino Uno";
    QTest::newRow("maker only") << port("COM2", {}, "FTDI") << "COM2 — FTDI";
    QTest::newRow("nothing known") << plain("/dev/pts/3") << "/dev/pts/3";
#ifndef Q_OS_WIN
    // The system's short name is opened and shown by its full path.
    PortDetails usb = ch340("ttyUSB0");
    // A filled location takes the place of the name in the label. The rows above leave it empty
    // and show the name.
    usb.location = QStringLiteral("/dev/ttyUSB0");
    QTest::newRow("short name, full path") << usb << "/dev/ttyUSB0 — USB-SERIAL CH340, wch.cn";
    PortDetails serial = plain("ttyS0");
    serial.location = QStringLiteral("/dev/ttyS0");
    QTest::newRow("short name, nothing known") << serial << "/dev/ttyS0";
#endif
}

void TstPortChoice::label()
{
    QFETCH(PortDetails, port);
    QFETCH(QString, label);
    QCOMPARE(PortLabel(port), label);
}

// As lsusb and every datasheet write them: "0403:6001", never "403:6001".
void TstPortChoice::usbIds()
{
    QCOMPARE(UsbIds(ftdi(QStringLiteral("ttyUSB0"), {})), QStringLiteral("0403:6001"));
    QCOMPARE(UsbIds(ch340(QStringLiteral("ttyUSB1"))), QStringLiteral("1a86:7523"));
    // Small ids show the padding: 0x000f without it would be a single "f".
    QCOMPARE(UsbIds(port(QStringLiteral("ttyX"), {}, {}, 0x000f, 0x0001)),
             QStringLiteral("000f:0001"));
    QCOMPARE(UsbIdText(0x403), QStringLiteral("0403"));
    // No ids: no USB adapter, nothing to show.
    QCOMPARE(UsbIds(plain(QStringLiteral("ttyS0"))), QString());
}

void TstPortChoice::choice_data()
{
    QTest::addColumn<QList<PortDetails>>("ports");
    QTest::addColumn<RememberedAdapter>("last");
    QTest::addColumn<QString>("windowPort");
    QTest::addColumn<Why>("windowWhy");
    // Each row gives one list and one memory to both choices. They part where nothing remembered
    // is found: the window still selects the first port, while auto refuses unless exactly one
    // adapter is there.
    QTest::addColumn<QString>("autoPort"); // empty: refused
    QTest::addColumn<Why>("autoWhy");

    const RememberedAdapter none;
    const RememberedAdapter ch340OnCom4{QStringLiteral("usb:1a86:7523"), QStringLiteral("COM4")};

    QTest::newRow("remembered adapter under another name")
        << QList{plain("COM1"), bluetooth("COM3"), ch340("COM7")} << ch340OnCom4 << "COM7"
        << Why::Remembered << "COM7" << Why::Remembered;
    // The old name ttyUSB0 now belongs to serial number AAA. The identity outweighs the name, so
    // BBB is found on ttyUSB1.
    QTest::newRow("remembered serial number, its twin on the old name")
        << QList{ftdi("ttyUSB0", "AAA"), ftdi("ttyUSB1", "BBB")}
        << RememberedAdapter{"usb:0403:6001:BBB", "ttyUSB0"} << "ttyUSB1" << Why::Remembered
        << "ttyUSB1" << Why::Remembered;
    // Only COM6 has USB ids, so auto takes it. The window takes COM1, first in the list, though it
    // is no adapter.
    QTest::newRow("remembered adapter absent, another adapter present")
        << QList{plain("COM1"), bluetooth("COM3"), ftdi("COM6", "AAA")} << ch340OnCom4 << "COM1"
        << Why::FirstPort << "COM6" << Why::OnlyAdapter;
    QTest::newRow("remembered adapter absent, no adapter")
        << QList{plain("COM1"), bluetooth("COM3")} << ch340OnCom4 << "COM1" << Why::FirstPort << ""
        << Why::NoAdapter;
    QTest::newRow("two adapters, nothing remembered")
        << QList{ch340("COM3"), ftdi("COM4", "AAA")} << none << "COM3" << Why::FirstPort << ""
        << Why::SeveralAdapters;
    // Both ports have the identity "usb:1a86:7523", so the remembered name COM4 decides between
    // them.
    QTest::newRow("two look-alikes, one on the remembered name")
        << QList{ch340("COM3"), ch340("COM4")} << ch340OnCom4 << "COM4" << Why::Remembered << "COM4"
        << Why::Remembered;
    // Neither look-alike has the name COM4 any more. The window selects the first match and still
    // calls it remembered; auto opens neither.
    QTest::newRow("two look-alikes, both renamed")
        << QList{ch340("COM8"), ch340("COM9")} << ch340OnCom4 << "COM8" << Why::Remembered << ""
        << Why::SeveralAdapters;
    QTest::newRow("no identity known") << QList{plain("COM1"), plain("COM2")} << none << "COM1"
                                       << Why::FirstPort << "" << Why::NoAdapter;
    // An identity made from the name is matched like any other, so auto opens COM2 although the
    // list holds no adapter.
    QTest::newRow("remembered by name")
        << QList{plain("COM1"), plain("COM2")} << RememberedAdapter{"port:COM2", "COM2"} << "COM2"
        << Why::Remembered << "COM2" << Why::Remembered;
    QTest::newRow("no ports") << QList<PortDetails>{} << ch340OnCom4 << "" << Why::NoPorts << ""
                              << Why::NoPorts;
}

void TstPortChoice::choice()
{
    QFETCH(QList<PortDetails>, ports);
    QFETCH(RememberedAdapter, last);
    QFETCH(QString, windowPort);
    QFETCH(Why, windowWhy);
    QFETCH(QString, autoPort);
    QFETCH(Why, autoWhy);

    const PortChoice window = ChoosePortForWindow(ports, last);
    QCOMPARE(window.port, windowPort);
    QCOMPARE(window.why, windowWhy);
    const PortChoice automatic = ChoosePortAuto(ports, last);
    QCOMPARE(automatic.port, autoPort);
    QCOMPARE(automatic.why, autoWhy);
    // What was chosen is named where a person reads why.
    if (!window.port.isEmpty())
        QVERIFY2(PortChoiceText(window).startsWith(window.port),
                 qPrintable(PortChoiceText(window)));
}

void TstPortChoice::refusalListsTheCandidates()
{
    // Several adapters: every port is listed, as "quelmaro-cli ports" lists
    // them, each by its one name.
    const PortChoice several =
        ChoosePortAuto({bluetooth("COM3"), ch340("COM4"), ftdi("COM5", "AAA")}, {});
    // COM3 is listed too, though it is no adapter and had no part in the refusal.
    QCOMPARE(names(several.candidates), (QStringList{"COM3", "COM4", "COM5"}));
    QStringList labels;
    for (const PortDetails& p : several.candidates)
        labels.append(QStringLiteral("  ") + PortLabel(p));
    // The first line is the message itself; each line after it is one port, indented by two
    // blanks. An extra line at the end would fail the comparison.
    QCOMPARE(PortChoiceText(several).split(u'\n').mid(1), labels);
    // The labels above come from PortLabel as well, so one is also compared with fixed text.
    QCOMPARE(labels.at(1), QStringLiteral("  COM4 — USB-SERIAL CH340, wch.cn"));
    // No adapter: every port is listed, so the person sees what there is.
    const PortChoice noAdapter = ChoosePortAuto({plain("COM1"), bluetooth("COM3")}, {});
    QCOMPARE(names(noAdapter.candidates), (QStringList{"COM1", "COM3"}));
    // Two line breaks make three lines: the message and the two ports.
    QCOMPARE(PortChoiceText(noAdapter).count(u'\n'), 2);
}

void TstPortChoice::adapterWithoutSerialNumberSaidPlainly_data()
{
    QTest::addColumn<QList<PortDetails>>("ports");
    QTest::addColumn<RememberedAdapter>("last");
    QTest::addColumn<QString>("said"); // in the text of both choices; empty: nothing of it
    const RememberedAdapter ch340OnCom4{QStringLiteral("usb:1a86:7523"), QStringLiteral("COM4")};
    QTest::newRow("serial number: the adapter itself")
        << QList{ftdi("COM4", "AAA"), ftdi("COM5", "BBB")}
        << RememberedAdapter{"usb:0403:6001:BBB", "COM4"} << QString();
    QTest::newRow("no serial number, one of its model")
        << QList{ch340("COM7")} << ch340OnCom4
        << "não tem número de série: pode ser outro adaptador igual";
    // COM4 is still among the look-alikes, so both choices find it by name. Had both been renamed,
    // auto would refuse and the test's check for Why::Remembered would fail.
    QTest::newRow("no serial number, look-alikes")
        << QList{ch340("COM3"), ch340("COM4")} << ch340OnCom4
        << "2 adaptadores iguais, sem número de série: só o nome da porta os distingue";
}

// Without a serial number the program knows an adapter only by its model
// (and, among look-alikes, by the port's name): the choice says so instead
// of claiming the board's own adapter.
void TstPortChoice::adapterWithoutSerialNumberSaidPlainly()
{
    QFETCH(QList<PortDetails>, ports);
    QFETCH(RememberedAdapter, last);
    QFETCH(QString, said);
    // Window and auto must give the same reason and the same warning, so both go through the same
    // checks.
    for (const PortChoice& choice :
         {ChoosePortForWindow(ports, last), ChoosePortAuto(ports, last)}) {
        QCOMPARE(choice.why, Why::Remembered);
        const QString text = PortChoiceText(choice);
        QVERIFY2(text.startsWith(choice.port), qPrintable(text));
        // An empty text is contained in every string, so the row with a serial number needs the
        // opposite check: the words must be absent.
        if (said.isEmpty())
            QVERIFY2(!text.contains(QStringLiteral("número de série")), qPrintable(text));
        else
            QVERIFY2(text.contains(said), qPrintable(text));
    }
}

void TstPortChoice::memoryKeepsTheAdapter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("quelmaro.ini"));
    // The file does not exist yet: recalling from it gives an empty identity, not an error.
    QCOMPARE(SettingsAdapterMemory(file).recall().identity, QString());

    // The memory object lasts for this statement only, so the values read back below cannot come
    // from its members.
    SettingsAdapterMemory(file).remember(RememberAdapter(ch340("COM4")));
    // A new memory on the same file: what the next start of the program reads.
    const RememberedAdapter back = SettingsAdapterMemory(file).recall();
    QCOMPARE(back.identity, QStringLiteral("usb:1a86:7523"));
    QCOMPARE(back.port, QStringLiteral("COM4"));
    // COM6 is neither the remembered name nor first in the list, so only the recalled identity can
    // lead to it.
    QCOMPARE(ChoosePortForWindow({plain("COM1"), ch340("COM6")}, back).port,
             QStringLiteral("COM6"));
}

// These tests show no widgets, so they run without a display.
QTEST_GUILESS_MAIN(TstPortChoice)
#include "tst_portchoice.moc"
