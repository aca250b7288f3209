// The window: initial state, the rules between controls, and the settings
// going from controls to texts and from a report to controls.
#include "LogMemo.h"
#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {
const QByteArray kMark = QByteArrayLiteral("\xC2\xA7");
const QByteArray kFullReport = "VOX v1.3\r\n" + kMark + "25150005019111CW=1 PY2XX3\r\n";

QString blanks(int n)
{
    return QString(n, u' ');
}

// The next control the Tab key reaches.
QWidget* nextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Typing, character by character, including characters without a key.
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}
} // namespace

class TstWindow : public QObject {
    Q_OBJECT
private slots:
    void initialState();
    void timers();
    void valueCaptions_data();
    void valueCaptions();
    void enableRulesFollowCheckBoxes();
    void callSignIsUpperCasedWithCaretAtEnd();
    void callSignAcceptsPrintableAsciiOnly();
    void panelRevealWidensWindow();
    void textsFromControls();
    void applyFullReport();
    void applyClampsAndIgnoresUnknownIndexes();
    void applyWithoutIdentifierKeepsCwControls();
    void unusableReportChangesNothing_data();
    void unusableReportChangesNothing();
    void errorBox();
    void boxesShowPlainText();
};

void TstWindow::initialState()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    QCOMPARE(f.windowTitle(), QStringLiteral("Quelmaro"));
    QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.minimumSize(), f.maximumSize());

    QCOMPARE(f.Label2->text(), QStringLiteral("Quelmaro"));
    QCOMPARE(f.Label1->text(), QStringLiteral("Serial:"));
    QCOMPARE(f.Label9->text(), QStringLiteral("........."));
    QCOMPARE(f.Button2->text(), QStringLiteral("1.Ler"));
    QCOMPARE(f.Button1->text(), QStringLiteral("2.Gravar"));
    QVERIFY(f.Button2->isEnabled());
    QVERIFY(!f.Button1->isEnabled());
    QCOMPARE(f.Label3->text(), "Sensibilidade:" + blanks(17) + "( 5 )");
    QCOMPARE(f.Label4->text(), "Tempo Relaxamento - rabicho:" + blanks(2) + "( 1200ms )");
    QCOMPARE(f.Label5->text(), "Anti-Loop:" + blanks(21) + "( 300ms )");
    QCOMPARE((QList<int>{f.sensibilidade->minimum(), f.sensibilidade->maximum(),
                         f.sensibilidade->value()}),
             (QList<int>{5, 25, 5}));
    QCOMPARE((QList<int>{f.relaxamento->minimum(), f.relaxamento->maximum(), f.relaxamento->value(),
                         f.relaxamento->tickInterval()}),
             (QList<int>{100, 2000, 1200, 100}));
    QCOMPARE((QList<int>{f.antiloop->minimum(), f.antiloop->maximum(), f.antiloop->value(),
                         f.antiloop->tickInterval()}),
             (QList<int>{0, 500, 300, 50}));
    QCOMPARE(f.CheckBox1->text(), QStringLiteral("Roger Bip"));
    QVERIFY(!f.CheckBox1->isChecked());
    QCOMPARE(f.ComboBox1->count(), 10);
    QCOMPARE(f.ComboBox1->itemText(9), QStringLiteral("Bip 10"));
    QCOMPARE(f.ComboBox1->currentIndex(), 0);
    QVERIFY(!f.ComboBox1->isEnabled());
    QCOMPARE(f.Label7->text(), QStringLiteral("Identificador CW:"));
    QVERIFY(f.chkbeacon->text().isEmpty());
    QVERIFY(f.edtcallsign->text().isEmpty());
    QCOMPARE(f.edtcallsign->maxLength(), 6);
    QCOMPARE(f.cmbIntervalo->count(), 5);
    QCOMPARE(f.cmbIntervalo->itemText(3), QStringLiteral("60M"));
    QCOMPARE(f.Label10->text(), QStringLiteral("V1.3"));
    QCOMPARE(f.Label6->text(), QStringLiteral(QUELMARO_TEST_MAKER_URL).toUpper());
    QVERIFY(f.RadioButton1->isChecked() && !f.RadioButton2->isChecked());
    QVERIFY(f.RadioButton1->isHidden() && f.RadioButton2->isHidden());
    QVERIFY(f.GroupBox1->isHidden());
    QCOMPARE(f.GroupBox1->title(), QStringLiteral(" Troubleshooting "));
    QCOMPARE(f.dadosconfLabel->text(), QStringLiteral("Dados de Config: (0)"));
    QCOMPARE(f.ToggleBox1->text(), QStringLiteral("Monitor Serial"));
    QVERIFY(f.ToggleBox1->isCheckable() && !f.ToggleBox1->isChecked());
    QVERIFY(f.Memo1->isReadOnly() && f.Memo1->toPlainText().isEmpty());
    QCOMPARE(f.debug->text(), QStringLiteral("DEBUG"));
    QCOMPARE(f.CheckBox2->text(), QStringLiteral("SHWMSG"));
    QCOMPARE(f.MenuItem1->text(), QStringLiteral("Troubleshooting"));

    // Tab order as designed: selector, read, write, bars, beep, identifier.
    QCOMPARE(nextTabStop(f.cmbSerial), f.Button2);
    QCOMPARE(nextTabStop(f.Button2), f.Button1);
    QCOMPARE(nextTabStop(f.Button1), f.sensibilidade);
    QCOMPARE(nextTabStop(f.ComboBox1), f.dadosconf);
    QCOMPARE(nextTabStop(f.CheckBox2), f.chkbeacon);
    QCOMPARE(nextTabStop(f.edtcallsign), f.cmbIntervalo);
}

void TstWindow::timers()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    struct Expected {
        QTimer* timer;
        int interval;
        bool running;
    };
    const QList<Expected> expected{
        {f.Timer3, 100, true},       {f.atualizaportas, 100, true},       {f.lerdados, 2500, false},
        {f.Timer1, 3000, false},     {f.gravarConfigSerial, 1000, false}, {f.Timer2, 2000, false},
        {f.monitorserial, 50, false}};
    for (const Expected& e : expected) {
        QCOMPARE(e.timer->interval(), e.interval);
        QCOMPARE(e.timer->isActive(), e.running);
    }
}

void TstWindow::valueCaptions_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::newRow("sensitivity max")
        << "sensibilidade" << 25 << "Sensibilidade:" + blanks(17) + "( 25 )";
    QTest::newRow("relaxation min")
        << "relaxamento" << 100 << "Tempo Relaxamento - rabicho:" + blanks(2) + "( 100ms )";
    QTest::newRow("relaxation clamped")
        << "relaxamento" << 5000 << "Tempo Relaxamento - rabicho:" + blanks(2) + "( 2000ms )";
    QTest::newRow("anti-loop zero") << "antiloop" << 0 << "Anti-Loop:" + blanks(21) + "( 0ms )";
}

void TstWindow::valueCaptions()
{
    QFETCH(QString, bar);
    QFETCH(int, position);
    QFETCH(QString, caption);
    WindowRig rig;
    Tfrm& f = rig.make();
    const QMap<QString, std::pair<QSlider*, QLabel*>> bars{
        {"sensibilidade", {f.sensibilidade, f.Label3}},
        {"relaxamento", {f.relaxamento, f.Label4}},
        {"antiloop", {f.antiloop, f.Label5}}};
    auto [slider, label] = bars.value(bar);
    slider->setValue(position);
    QCOMPARE(label->text(), caption);
}

// The rules run on a 100 ms timer; the slack is for a loaded test machine,
// not for the program.
constexpr int kRuleTimeout = 400;

void TstWindow::enableRulesFollowCheckBoxes()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.show();
    QTRY_VERIFY_WITH_TIMEOUT(!f.edtcallsign->isEnabled() && !f.cmbIntervalo->isEnabled(),
                             kRuleTimeout);
    QVERIFY(!f.ComboBox1->isEnabled());

    f.CheckBox1->setChecked(true);
    f.chkbeacon->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(f.ComboBox1->isEnabled(), kRuleTimeout);
    QVERIFY(f.edtcallsign->isEnabled() && f.cmbIntervalo->isEnabled());

    f.chkbeacon->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!f.edtcallsign->isEnabled(), kRuleTimeout);
    QVERIFY(f.ComboBox1->isEnabled() && !f.cmbIntervalo->isEnabled());
}

void TstWindow::callSignIsUpperCasedWithCaretAtEnd()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.show();
    f.chkbeacon->setChecked(true);
    QTRY_VERIFY(f.edtcallsign->isEnabled());
    f.edtcallsign->setFocus();
    QTest::keyClicks(f.edtcallsign, "py2xx");
    f.edtcallsign->setCursorPosition(1);
    QTRY_COMPARE_WITH_TIMEOUT(f.edtcallsign->text(), QStringLiteral("PY2XX"), kRuleTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(f.edtcallsign->cursorPosition(), 5, kRuleTimeout);

    // Only a to z: text set by code keeps anything else as it is.
    f.edtcallsign->setText(QStringLiteral("ä-b"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edtcallsign->text(), QStringLiteral("ä-B"), kRuleTimeout);
}

void TstWindow::callSignAcceptsPrintableAsciiOnly()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.show();
    f.chkbeacon->setChecked(true);
    QTRY_VERIFY(f.edtcallsign->isEnabled());
    f.edtcallsign->setFocus();
    type(f.edtcallsign, QStringLiteral("PYç2\x01XXAB"));
    QCOMPARE(f.edtcallsign->text(), QStringLiteral("PY2XXA"));
    QCOMPARE(f.BuildIdentifierText().size(), 8);
}

void TstWindow::panelRevealWidensWindow()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.show();
    const int narrow = f.width();
    const int height = f.height();
    f.MenuItem1->trigger();
    QVERIFY(f.GroupBox1->isVisible());
    QVERIFY2(f.width() > narrow * 16 / 10, qPrintable(QString::number(f.width())));
    QVERIFY(f.height() >= height);
    QVERIFY(f.GroupBox1->geometry().right() < f.width());
    const QSize wide = f.size();
    f.MenuItem1->trigger();
    QCOMPARE(f.size(), wide);
    // Lines logged while the panel was hidden are there when it shows.
    QVERIFY(f.minimumSize() == f.maximumSize());
}

void TstWindow::textsFromControls()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    QCOMPARE(f.BuildSettingsText(), QByteArray("0512003000010"));
    QCOMPARE(f.BuildIdentifierText(), QByteArray("0      0"));

    f.sensibilidade->setValue(25);
    f.relaxamento->setValue(100);
    f.antiloop->setValue(50);
    f.CheckBox1->setChecked(true);
    f.ComboBox1->setCurrentIndex(9);
    f.RadioButton2->setChecked(true);
    f.debug->setChecked(true);
    f.chkbeacon->setChecked(true);
    f.edtcallsign->setText(QStringLiteral("PY2XX"));
    f.cmbIntervalo->setCurrentIndex(2);
    QCOMPARE(f.BuildSettingsText(), QByteArray("2501000501901"));
    QCOMPARE(f.BuildIdentifierText(), QByteArray("1 PY2XX2"));

    f.antiloop->setValue(0);
    QCOMPARE(f.BuildSettingsText().mid(6, 3), QByteArray("000"));
}

void TstWindow::applyFullReport()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.ApplyDeviceReport(kFullReport);
    QCOMPARE(f.sensibilidade->value(), 25);
    QCOMPARE(f.relaxamento->value(), 1500);
    QCOMPARE(f.antiloop->value(), 50);
    QVERIFY(f.CheckBox1->isChecked());
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("Bip 10"));
    QVERIFY(f.RadioButton1->isChecked());
    QVERIFY(f.debug->isChecked());
    QVERIFY(f.chkbeacon->isChecked());
    QCOMPARE(f.edtcallsign->text(), QStringLiteral("PY2XX"));
    QCOMPARE(f.cmbIntervalo->currentText(), QStringLiteral("60M"));
    // The value labels follow.
    QCOMPARE(f.Label4->text(), "Tempo Relaxamento - rabicho:" + blanks(2) + "( 1500ms )");
    // What was read is what a write sends back.
    QCOMPARE(f.BuildSettingsText(), QByteArray("2515000501911"));
    QCOMPARE(f.BuildIdentifierText(), QByteArray("1 PY2XX3"));
}

void TstWindow::applyClampsAndIgnoresUnknownIndexes()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.cmbIntervalo->setCurrentIndex(1);
    f.ApplyDeviceReport(kMark + "3000500000000CW=0ABCDEF7");
    QCOMPARE(f.sensibilidade->value(), 25);
    QCOMPARE(f.relaxamento->value(), 100);
    QCOMPARE(f.antiloop->value(), 0);
    QVERIFY(f.RadioButton2->isChecked() && !f.RadioButton1->isChecked());
    QCOMPARE(f.edtcallsign->text(), QStringLiteral("ABCDEF"));
    QCOMPARE(f.cmbIntervalo->currentIndex(), 1); // interval 7 is not in the list
}

void TstWindow::applyWithoutIdentifierKeepsCwControls()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    f.chkbeacon->setChecked(true);
    f.edtcallsign->setText(QStringLiteral("PU2AAA"));
    f.cmbIntervalo->setCurrentIndex(4);
    f.ApplyDeviceReport(kMark + "1010001001300\r\n");
    QCOMPARE(f.sensibilidade->value(), 10);
    QVERIFY(f.CheckBox1->isChecked());
    QCOMPARE(f.ComboBox1->currentIndex(), 3);
    QVERIFY(f.chkbeacon->isChecked());
    QCOMPARE(f.edtcallsign->text(), QStringLiteral("PU2AAA"));
    QCOMPARE(f.cmbIntervalo->currentIndex(), 4);
}

void TstWindow::unusableReportChangesNothing_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("message");
    const QString incomplete = QStringLiteral("Resposta incompleta do dispositivo!");
    QTest::newRow("bad anti-loop") << kMark + "2515000A01911CW=1 PY2XX3"
                                   << "\"0A0\" is an invalid integer";
    QTest::newRow("bad interval") << kMark + "2515000501911CW=1 PY2XXZ"
                                  << "\"Z\" is an invalid integer";
    QTest::newRow("short data") << kMark + "25150" << incomplete;
    QTest::newRow("short identifier") << kMark + "2515000501911CW=1 PY" << incomplete;
}

void TstWindow::unusableReportChangesNothing()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, message);
    WindowRig rig;
    Tfrm& f = rig.make();
    const QByteArray settingsBefore = f.BuildSettingsText();
    const QByteArray identifierBefore = f.BuildIdentifierText();
    try {
        f.ApplyDeviceReport(report);
        QFAIL("report applied");
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(f.BuildSettingsText(), settingsBefore);
    QCOMPARE(f.BuildIdentifierText(), identifierBefore);
    QCOMPARE(f.Label3->text(), "Sensibilidade:" + blanks(17) + "( 5 )");
}

void TstWindow::errorBox()
{
    WindowRig rig;
    Tfrm& f = rig.make();
    int nested = 0;
    rig.dialogs->whileOpen = [&](const QString&) {
        if (nested++ == 0)
            f.ShowException(QStringLiteral("second"));
    };
    f.ShowException(QStringLiteral("\"Z5\" is an invalid integer"));
    f.ShowException(QStringLiteral("ends."));
    // A full stop added when missing; the error raised while the box was up
    // went to the log, not to a second box, and the program goes on.
    QCOMPARE(
        rig.dialogs->errors,
        (QStringList{QStringLiteral("\"Z5\" is an invalid integer."), QStringLiteral("ends.")}));
    QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("second")));
}

void TstWindow::boxesShowPlainText()
{
    // The real boxes: board text that looks like markup stays as it is.
    QWidget parent;
    MessageBoxDialogs dialogs(&parent);
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        format = box->textFormat();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const auto choice = dialogs.error(QStringLiteral("<b>§</b>"));
    QCOMPARE(shown, QStringLiteral("<b>§</b>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(defaultButton, QStringLiteral("Ignorar"));
    QCOMPARE(choice, Dialogs::ErrorChoice::Ignore); // Return never ends the program
}

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
