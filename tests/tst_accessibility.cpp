// The window through a screen reader and the keyboard: every control has a
// name of its own (not its caption's padding, not the item it shows), the
// exchanges have keys, the maker's link is reached with Tab and opened with
// Enter.
#include "WindowControls.h"
#include "WindowRig.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Every interface under the window that a screen reader would visit.
void collect(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        out.append(child);
        collect(child, out);
    }
}

QAccessibleInterface* accessible(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

class TstAccessibility : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasItsOwnName();
    void settingControlsNamedFromTheTable_data();
    void settingControlsNamedFromTheTable();
    void keysReadAndWrite();
    void linkByKeyboard();
};

void TstAccessibility::everyControlHasItsOwnName()
{
    WindowRig rig;
    rig.ports->names = {QStringLiteral("/dev/ttyUSB0")};
    MainWindow& mainWindow = rig.make();
    mainWindow.showTroubleshooting();
    mainWindow.show();
    QList<QAccessibleInterface*> shown;
    collect(accessible(&mainWindow), shown);
    QVERIFY(shown.size() > 20);
    for (QAccessibleInterface* iface : shown) {
        const QString name = iface->text(QAccessible::Name);
        const QString who = iface->object() ? iface->object()->objectName() : QString();
        // Parts of a control (a slider's handle, a combo's list) answer for
        // their control; the controls themselves must be named.
        if (!iface->object() || who.isEmpty() || who.startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(who));
        QVERIFY2(!name.contains(QLatin1String("  ")), qPrintable(who + ": " + name));
        QVERIFY2(!name.contains(QLatin1String("...")), qPrintable(who + ": " + name));
        if (iface->role() == QAccessible::ComboBox)
            QVERIFY2(name != iface->text(QAccessible::Value), qPrintable(who + ": " + name));
    }
    // The dots behind the selector are not read.
    QVERIFY(accessible(ui(mainWindow).Label9)->state().invisible);

    struct Expected {
        QObject* control;
        QAccessible::Role role;
        QString name;
    };
    const QList<Expected> expected{
        {ui(mainWindow).cmbSerial, QAccessible::ComboBox, QStringLiteral("Porta serial")},
        {ui(mainWindow).Button2, QAccessible::Button, QStringLiteral("1.Ler")},
        {ui(mainWindow).Button1, QAccessible::Button, QStringLiteral("2.Gravar")},
        {ui(mainWindow).Label3, QAccessible::StaticText, QStringLiteral("Sensibilidade: 5")},
        {ui(mainWindow).Label4, QAccessible::StaticText,
         QStringLiteral("Tempo de relaxamento (rabicho): 1200 ms")},
        {ui(mainWindow).CheckBox1, QAccessible::CheckBox, QStringLiteral("Roger Bip")},
        {ui(mainWindow).Label6, QAccessible::Link, QStringLiteral("Site do fabricante")},
        {ui(mainWindow).Label10, QAccessible::StaticText, QStringLiteral("Versão 1.3")},
        {ui(mainWindow).GroupBox1, QAccessible::Grouping, QStringLiteral("Troubleshooting")},
        // A button that stays pressed is a check box to a screen reader (Qt's role).
        {ui(mainWindow).ToggleBox1, QAccessible::CheckBox, QStringLiteral("Monitor Serial")},
        {ui(mainWindow).dadosconf, QAccessible::EditableText,
         QStringLiteral("Dados de Config: (0)")},
    };
    for (const Expected& e : expected) {
        QAccessibleInterface* iface = accessible(e.control);
        QCOMPARE(iface->role(), e.role);
        QCOMPARE(iface->text(QAccessible::Name), e.name);
    }
    // The value is the control's, read as it changes.
    ui(mainWindow).sensibilidade->setValue(17);
    QCOMPARE(accessible(ui(mainWindow).Label3)->text(QAccessible::Name),
             QStringLiteral("Sensibilidade: 17"));
    QCOMPARE(accessible(ui(mainWindow).sensibilidade)->valueInterface()->currentValue().toInt(),
             17);
}

void TstAccessibility::settingControlsNamedFromTheTable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("sensitivity") << "sensibilidade" << int(QAccessible::Slider) << "Sensibilidade"
                                 << "De 5 a 25";
    QTest::newRow("relaxation") << "relaxamento" << int(QAccessible::Slider)
                                << "Tempo de relaxamento (rabicho)"
                                << "Em ms, de 100 a 2000";
    QTest::newRow("anti-loop") << "antiloop" << int(QAccessible::Slider) << "Anti-Loop"
                               << "Em ms, de 0 a 500";
    QTest::newRow("beep") << "ComboBox1" << int(QAccessible::ComboBox) << "Bip"
                          << "";
    QTest::newRow("identifier on")
        << "chkbeacon" << int(QAccessible::CheckBox) << "Identificador CW"
        << "";
    QTest::newRow("call sign") << "edtcallsign" << int(QAccessible::EditableText) << "Indicativo"
                               << "Até 6 caracteres";
    QTest::newRow("interval") << "cmbIntervalo" << int(QAccessible::ComboBox)
                              << "Intervalo do identificador"
                              << "Em min, ";
}

void TstAccessibility::settingControlsNamedFromTheTable()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    QAccessibleInterface* iface = accessible(mainWindow.findChild<QWidget*>(control));
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QVERIFY2(iface->text(QAccessible::Description).startsWith(description),
                 qPrintable(iface->text(QAccessible::Description)));
}

void TstAccessibility::keysReadAndWrite()
{
    WindowRig rig;
    // A port to read from: without one the keys' buttons are disabled.
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& mainWindow = rig.make();
    mainWindow.show();
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    QSignalSpy read(ui(mainWindow).Button2, &QPushButton::clicked);
    QSignalSpy write(ui(mainWindow).Button1, &QPushButton::clicked);
    // The captions stay; the keys are told in the tooltips and to screen readers.
    QCOMPARE(ui(mainWindow).Button2->text(), QStringLiteral("1.Ler"));
    QVERIFY2(ui(mainWindow).Button2->toolTip().endsWith(QLatin1String("(Ctrl+L)")),
             qPrintable(ui(mainWindow).Button2->toolTip()));
    QVERIFY2(ui(mainWindow).Button1->toolTip().endsWith(QLatin1String("(Ctrl+G)")),
             qPrintable(ui(mainWindow).Button1->toolTip()));
    QCOMPARE(accessible(ui(mainWindow).Button2)
                 ->actionInterface()
                 ->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QStringLiteral("Ctrl+L")});

    // From anywhere in the window; "2.Gravar" only when it may be used.
    // Sent to the window as the system would, so that Qt's shortcut map
    // sees them; focus on a slider, away from the buttons.
    ui(mainWindow).antiloop->setFocus();
    QWindow* at = mainWindow.windowHandle();
    // A button's key presses it visibly: the click comes a moment later.
    QTest::keyClick(at, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(at, Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(write.size(), 0);
    mainWindow.findChild<ExchangeEngine*>(QStringLiteral("engine"))->abandon();
    ui(mainWindow).Button1->setEnabled(true); // as after a read
    // The key is the subject here, not the write.
    QObject::disconnect(ui(mainWindow).Button1, &QPushButton::clicked, &mainWindow, nullptr);
    QTest::keyClick(at, Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(write.size(), 1);
}

void TstAccessibility::linkByKeyboard()
{
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    mainWindow.show();
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    UrlCatcher catcher;
    const QString scheme = QUrl(QStringLiteral(QUELMARO_TEST_MAKER_URL)).scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");

    // Tab from the last control of the window reaches the link.
    ui(mainWindow).cmbIntervalo->setEnabled(true);
    ui(mainWindow).cmbIntervalo->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui(mainWindow).Label6);
    QTest::keyClick(ui(mainWindow).Label6, Qt::Key_Return);
    QCOMPARE(catcher.opened.size(), 1);
    // A screen reader's press does what Enter does.
    accessible(ui(mainWindow).Label6)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.opened, (QList<QUrl>(2, QUrl(QStringLiteral(QUELMARO_TEST_MAKER_URL)))));
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
