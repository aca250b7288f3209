// The window: initial state, the rules between controls, the settings
// going from controls to texts and from a report to controls, and the views
// of the serial monitor.
#include "FileStore.h"
#include "LogView.h"
#include "SettingsBinder.h"
#include "SettingsFileStore.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
const QByteArray kMark = QByteArrayLiteral("\xC2\xA7");
const QByteArray kFullReport = "VOX v1.3\r\n" + kMark + "25150005019111CW=1 PY2XX3\r\n";

QString blanks(int n)
{
    return QString(n, u' ');
}

// The window on its one port FAKE0, over a board holding these texts, once
// it read them; null when the port was not chosen or the read did not end.
MainWindow* windowAfterReading(WindowRig& rig, const BoardOptions& board)
{
    rig.line = std::make_shared<FakeLine>(board);
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    if (!QTest::qWaitFor([&] { return ui(f).cmbSerial->currentText() == u"FAKE0"; }))
        return nullptr;
    ui(f).Button2->click();
    if (!QTest::qWaitFor([&] { return ui(f).Button1->isEnabled(); }, 10000))
        return nullptr;
    return &f;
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

// A view of the monitor chosen as a person does: a right-click on the log,
// then the entry under "Exibição do monitor".
bool chooseLogView(LogView& log, const QString& caption)
{
    const QPoint at(10, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, log.viewport()->mapToGlobal(at));
    QApplication::sendEvent(log.viewport(), &click);
    std::unique_ptr<QMenu> menu(log.findChild<QMenu*>(QStringLiteral("LogViewMenu")));
    QMenu* views = menu ? menu->findChild<QMenu*>(QStringLiteral("LogViewViews")) : nullptr;
    if (!views || !menu->isVisible())
        return false;
    for (QAction* a : views->actions())
        if (a->text() == caption) {
            a->trigger();
            return true;
        }
    return false;
}
// The system's port list as it comes: the extra ports at once, the rest a
// moment after the window asked (on a worker thread).
class LatePorts final : public PortEnumerator {
public:
    explicit LatePorts(std::shared_ptr<PortSet> set, QStringList early)
        : m_set(std::move(set))
        , m_early(std::move(early))
    {
    }
    QStringList ports() override { return m_listed ? m_set->names : m_early; }
    void whenListed(const std::function<void()>& then) override
    {
        QTimer::singleShot(300, [this, then] {
            m_listed = true;
            then();
        });
    }

private:
    std::shared_ptr<PortSet> m_set;
    QStringList m_early;
    bool m_listed = false;
};

// A fresh board of these options on the rig's line, as another board on
// the same port.
void swapBoard(WindowRig& rig, const BoardOptions& options)
{
    rig.line->board = BoardLogic(options);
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
    void callSignAcceptsPrintableAsciiOnly();
    void panelRevealWidensWindow();
    void textsFromControls();
    void applyFullReport();
    void applyClampsAndIgnoresUnknownIndexes();
    void applyWithoutIdentifierKeepsCwControls();
    void unusableReportChangesNothing_data();
    void unusableReportChangesNothing();
    void errorBox();
    void settingsKnowWhereTheyCameFrom();
    void readIsNoEditOfThePerson();
    void writeOfUnchosenValuesAsksFirst();
    void boxesShowPlainText();
    void detailsBelongToTheBoxSubject();
    void boxesCarryStandardIcons_data();
    void boxesCarryStandardIcons();
    void windowBoxesSayHowBad();
    void shiftF10OpensContextMenus();
    void readAndWriteLeaveATrace();
    void outcomeLineAfterEveryAction();
    void writeKeepsWhatTheWindowCannotShow();
    void writeElsewhereLeavesTheBoardReadExpected();
    void writeSendsWhatWasTypedAndFreezesIt();
    void boardSpellingNumbersOtherwiseIsWritten_data();
    void boardSpellingNumbersOtherwiseIsWritten();
    void monitorViewsFromTheLogMenu();
    void portShownIsPortOpenedFromTheFirstPaint();
    void noPortNoExchangeButtons();
    void boxesComeWithTheVerdictAndTheirOwnLines();
    void lossSaidAfterTheStepItEnded();
    void focusStaysOffTheLinkDuringAWrite();
    void logGrowsWithTheWindow();
    void menuFoundWithoutRightClick();
    void demoBoardChangesEveryControl();
};

void TstWindow::initialState()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    QCOMPARE(f.windowTitle(), QStringLiteral("Quelmaro"));
    QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.minimumSize(), f.maximumSize());

    QCOMPARE(ui(f).Label2->text(), QStringLiteral("Quelmaro"));
    QCOMPARE(ui(f).Label1->text(), QStringLiteral("Serial:"));
    QCOMPARE(ui(f).Label9->text(), QStringLiteral("........."));
    QCOMPARE(ui(f).Button2->text(), QStringLiteral("1.Ler"));
    QCOMPARE(ui(f).Button1->text(), QStringLiteral("2.Gravar"));
    // No port listed: nothing to read from yet.
    QVERIFY(!ui(f).Button2->isEnabled());
    QVERIFY(!ui(f).Button1->isEnabled());
    QCOMPARE(ui(f).Label3->text(), "Sensibilidade:" + blanks(17) + "( 5 )");
    QCOMPARE(ui(f).Label4->text(), "Tempo Relaxamento - rabicho:" + blanks(2) + "( 1200ms )");
    QCOMPARE(ui(f).Label5->text(), "Anti-Loop:" + blanks(21) + "( 300ms )");
    QCOMPARE((QList<int>{ui(f).sensibilidade->minimum(), ui(f).sensibilidade->maximum(),
                         ui(f).sensibilidade->value()}),
             (QList<int>{5, 25, 5}));
    QCOMPARE((QList<int>{ui(f).relaxamento->minimum(), ui(f).relaxamento->maximum(),
                         ui(f).relaxamento->value(), ui(f).relaxamento->tickInterval()}),
             (QList<int>{100, 2000, 1200, 100}));
    QCOMPARE((QList<int>{ui(f).antiloop->minimum(), ui(f).antiloop->maximum(),
                         ui(f).antiloop->value(), ui(f).antiloop->tickInterval()}),
             (QList<int>{0, 500, 300, 50}));
    QCOMPARE(ui(f).CheckBox1->text(), QStringLiteral("Roger Bip"));
    QVERIFY(!ui(f).CheckBox1->isChecked());
    QCOMPARE(ui(f).ComboBox1->count(), 10);
    QCOMPARE(ui(f).ComboBox1->itemText(9), QStringLiteral("Bip 10"));
    QCOMPARE(ui(f).ComboBox1->currentIndex(), 0);
    QVERIFY(!ui(f).ComboBox1->isEnabled());
    QCOMPARE(ui(f).Label7->text(), QStringLiteral("Identificador CW:"));
    QVERIFY(ui(f).chkbeacon->text().isEmpty());
    QVERIFY(ui(f).edtcallsign->text().isEmpty());
    QCOMPARE(ui(f).edtcallsign->maxLength(), 6);
    QCOMPARE(ui(f).cmbIntervalo->count(), 5);
    QCOMPARE(ui(f).cmbIntervalo->itemText(3), QStringLiteral("60M"));
    QCOMPARE(ui(f).Label10->text(), QStringLiteral("V1.3"));
    QCOMPARE(ui(f).Label6->text(), QStringLiteral(QUELMARO_TEST_MAKER_URL).toUpper());
    QVERIFY(ui(f).RadioButton1->isChecked() && !ui(f).RadioButton2->isChecked());
    QVERIFY(ui(f).RadioButton1->isHidden() && ui(f).RadioButton2->isHidden());
    QVERIFY(ui(f).GroupBox1->isHidden());
    QCOMPARE(ui(f).GroupBox1->title(), QStringLiteral(" Troubleshooting "));
    QCOMPARE(ui(f).dadosconfLabel->text(), QStringLiteral("Dados de Config: (0)"));
    QCOMPARE(ui(f).ToggleBox1->text(), QStringLiteral("Monitor Serial"));
    QVERIFY(ui(f).ToggleBox1->isCheckable() && !ui(f).ToggleBox1->isChecked());
    QVERIFY(ui(f).Memo1->toPlainText().isEmpty());
    QCOMPARE(ui(f).debug->text(), QStringLiteral("DEBUG"));
    QCOMPARE(ui(f).CheckBox2->text(), QStringLiteral("SHWMSG"));
    QCOMPARE(ui(f).MenuItem1->text(), QStringLiteral("Troubleshooting"));

    // Tab order as designed: selector, read, write, bars, beep, identifier.
    QCOMPARE(nextTabStop(ui(f).cmbSerial), ui(f).Button2);
    QCOMPARE(nextTabStop(ui(f).Button2), ui(f).Button1);
    QCOMPARE(nextTabStop(ui(f).Button1), ui(f).sensibilidade);
    QCOMPARE(nextTabStop(ui(f).ComboBox1), ui(f).dadosconf);
    QCOMPARE(nextTabStop(ui(f).CheckBox2), ui(f).chkbeacon);
    QCOMPARE(nextTabStop(ui(f).edtcallsign), ui(f).cmbIntervalo);
}

void TstWindow::timers()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    struct Expected {
        QTimer* timer;
        int interval;
        bool running;
    };
    // The exchanges' steps are the engine's, the controls follow their own
    // signals; the window keeps a timer for the port list, and one that
    // hides the exchange bar a moment after an exchange went well.
    const QList<Expected> expected{
        {ui(f).atualizaportas, 100, true},
        {f.findChild<QTimer*>(QStringLiteral("progressoFim")), 3000, false}};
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
    MainWindow& f = rig.make();
    const QMap<QString, std::pair<QSlider*, QLabel*>> bars{
        {"sensibilidade", {ui(f).sensibilidade, ui(f).Label3}},
        {"relaxamento", {ui(f).relaxamento, ui(f).Label4}},
        {"antiloop", {ui(f).antiloop, ui(f).Label5}}};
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
    MainWindow& f = rig.make();
    f.show();
    QTRY_VERIFY_WITH_TIMEOUT(!ui(f).edtcallsign->isEnabled() && !ui(f).cmbIntervalo->isEnabled(),
                             kRuleTimeout);
    QVERIFY(!ui(f).ComboBox1->isEnabled());

    ui(f).CheckBox1->setChecked(true);
    ui(f).chkbeacon->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).ComboBox1->isEnabled(), kRuleTimeout);
    QVERIFY(ui(f).edtcallsign->isEnabled() && ui(f).cmbIntervalo->isEnabled());

    ui(f).chkbeacon->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(f).edtcallsign->isEnabled(), kRuleTimeout);
    QVERIFY(ui(f).ComboBox1->isEnabled() && !ui(f).cmbIntervalo->isEnabled());
}

void TstWindow::callSignAcceptsPrintableAsciiOnly()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    f.show();
    ui(f).chkbeacon->setChecked(true);
    QTRY_VERIFY(ui(f).edtcallsign->isEnabled());
    ui(f).edtcallsign->setFocus();
    type(ui(f).edtcallsign, QStringLiteral("PYç2\x01XXAB"));
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PY2XXA"));
    QCOMPARE(f.identifierText().size(), 8);
}

void TstWindow::panelRevealWidensWindow()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    f.show();
    const int narrow = f.width();
    const int height = f.height();
    // Built on first use, and then as designed.
    QVERIFY(!f.findChild<QGroupBox*>());
    f.findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    QVERIFY(ui(f).GroupBox1->isVisible());
    QVERIFY2(f.width() > narrow * 16 / 10, qPrintable(QString::number(f.width())));
    QVERIFY(f.height() >= height);
    QVERIFY(ui(f).GroupBox1->geometry().right() < f.width());
    const QSize wide = f.size();
    ui(f).MenuItem1->trigger();
    QCOMPARE(f.size(), wide);
    // From then on the window may grow (the log with it), never shrink
    // below its designed size.
    QCOMPARE(f.minimumSize(), wide);
    QVERIFY(f.maximumSize().width() > wide.width() && f.maximumSize().height() > wide.height());
}

void TstWindow::textsFromControls()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    QCOMPARE(f.settingsText(), QByteArray("0512003000010"));
    QCOMPARE(f.identifierText(), QByteArray("0      0"));

    ui(f).sensibilidade->setValue(25);
    ui(f).relaxamento->setValue(100);
    ui(f).antiloop->setValue(50);
    ui(f).CheckBox1->setChecked(true);
    ui(f).ComboBox1->setCurrentIndex(9);
    ui(f).RadioButton2->setChecked(true);
    ui(f).debug->setChecked(true);
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
    ui(f).cmbIntervalo->setCurrentIndex(2);
    QCOMPARE(f.settingsText(), QByteArray("2501000501901"));
    QCOMPARE(f.identifierText(), QByteArray("1 PY2XX2"));

    ui(f).antiloop->setValue(0);
    QCOMPARE(f.settingsText().mid(6, 3), QByteArray("000"));
}

void TstWindow::applyFullReport()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    f.applyReport(kFullReport);
    QCOMPARE(ui(f).sensibilidade->value(), 25);
    QCOMPARE(ui(f).relaxamento->value(), 1500);
    QCOMPARE(ui(f).antiloop->value(), 50);
    QVERIFY(ui(f).CheckBox1->isChecked());
    QCOMPARE(ui(f).ComboBox1->currentText(), QStringLiteral("Bip 10"));
    QVERIFY(ui(f).RadioButton1->isChecked());
    QVERIFY(ui(f).debug->isChecked());
    QVERIFY(ui(f).chkbeacon->isChecked());
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PY2XX"));
    QCOMPARE(ui(f).cmbIntervalo->currentText(), QStringLiteral("60M"));
    // The value labels follow.
    QCOMPARE(ui(f).Label4->text(), "Tempo Relaxamento - rabicho:" + blanks(2) + "( 1500ms )");
    // What was read is what a write sends back.
    QCOMPARE(f.settingsText(), QByteArray("2515000501911"));
    QCOMPARE(f.identifierText(), QByteArray("1 PY2XX3"));
}

void TstWindow::applyClampsAndIgnoresUnknownIndexes()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    ui(f).cmbIntervalo->setCurrentIndex(1);
    f.applyReport(kMark + "3000500000000CW=0ABCDEF7");
    QCOMPARE(ui(f).sensibilidade->value(), 25);
    QCOMPARE(ui(f).relaxamento->value(), 100);
    QCOMPARE(ui(f).antiloop->value(), 0);
    QVERIFY(ui(f).RadioButton2->isChecked() && !ui(f).RadioButton1->isChecked());
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("ABCDEF"));
    QCOMPARE(ui(f).cmbIntervalo->currentIndex(), 1); // interval 7 is not in the list
}

void TstWindow::applyWithoutIdentifierKeepsCwControls()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("PU2AAA"));
    ui(f).cmbIntervalo->setCurrentIndex(4);
    f.applyReport(kMark + "1010001001300\r\n");
    QCOMPARE(ui(f).sensibilidade->value(), 10);
    QVERIFY(ui(f).CheckBox1->isChecked());
    QCOMPARE(ui(f).ComboBox1->currentIndex(), 3);
    QVERIFY(ui(f).chkbeacon->isChecked());
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PU2AAA"));
    QCOMPARE(ui(f).cmbIntervalo->currentIndex(), 4);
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
    MainWindow& f = rig.make();
    const QByteArray settingsBefore = f.settingsText();
    const QByteArray identifierBefore = f.identifierText();
    try {
        f.applyReport(report);
        QFAIL("report applied");
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(f.settingsText(), settingsBefore);
    QCOMPARE(f.identifierText(), identifierBefore);
    QCOMPARE(ui(f).Label3->text(), "Sensibilidade:" + blanks(17) + "( 5 )");
}

void TstWindow::errorBox()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    int nested = 0;
    rig.dialogs->whileOpen = [&](const QString&) {
        if (nested++ == 0)
            f.showError(QStringLiteral("second"));
    };
    f.showError(QStringLiteral("\"Z5\" is an invalid integer"));
    f.showError(QStringLiteral("ends."));
    // A full stop added when missing; the error raised while the box was up
    // went to the log, not to a second box, and the program goes on.
    QCOMPARE(
        rig.dialogs->errors,
        (QStringList{QStringLiteral("\"Z5\" is an invalid integer."), QStringLiteral("ends.")}));
    QVERIFY(ui(f).Memo1->toPlainText().contains(QStringLiteral("second")));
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

void TstWindow::settingsKnowWhereTheyCameFrom()
{
    using Source = SettingsOrigin::Source;
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    QCOMPARE(f.settings().origin.source, Source::Defaults);
    QVERIFY(!f.settings().origin.settingsChosen() && !f.settings().identifierNotGiven().isEmpty());

    f.applyReport(kFullReport);
    SettingsOrigin o = f.settings().origin;
    QCOMPARE(o.source, Source::Board);
    QCOMPARE(o.port, QStringLiteral("FAKE0"));
    QVERIFY(o.at.isValid() && o.identifierKnown && !o.settingsEdited);
    QCOMPARE(f.settings().value.settings.sensitivity, 25);

    // An edit through a control changes the value and marks it.
    ui(f).sensibilidade->setValue(7);
    QCOMPARE(f.settings().value.settings.sensitivity, 7);
    QVERIFY(f.settings().origin.settingsEdited && !f.settings().origin.identifierEdited);
    ui(f).edtcallsign->setText(QStringLiteral("pu2abc"));
    QCOMPARE(f.settings().value.identifier.callsign, QByteArray("PU2ABC"));
    QVERIFY(f.settings().origin.identifierEdited);

    // A report without its CW line leaves the identifier unknown.
    f.applyReport(kMark + "1010001001300\r\n");
    QVERIFY(!f.settings().origin.identifierKnown && !f.settings().identifierNotGiven().isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("placa.json"));
    SettingsFileData data;
    data.identifier = CwIdentifier{true, "PY2XX", 3};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(SaveSettingsFile(data));
    file.close();
    rig.dialogs->filePath = path;
    ui(f).MenuItem3->trigger();
    o = f.settings().origin;
    QCOMPARE(o.source, Source::File);
    QCOMPARE(o.path, path);
    QVERIFY(o.settingsChosen() && f.settings().identifierNotGiven().isEmpty() && !o.settingsEdited);
}

void TstWindow::readIsNoEditOfThePerson()
{
    // A report that changes every control, the panel's too: filling them
    // edits nothing, before an edit of the person's or after one.
    WindowRig rig;
    MainWindow& f = rig.make();
    f.ensurePanel();
    const auto* binder = f.findChild<SettingsBinder*>();
    QVERIFY(binder);
    QSignalSpy edits(binder, &SettingsBinder::edited);
    const auto nothingEdited = [&f] {
        return f.settings().edited.isEmpty() && !f.settings().origin.settingsEdited
            && !f.settings().origin.identifierEdited;
    };
    f.applyReport(kFullReport);
    QVERIFY(ui(f).debug->isChecked() && ui(f).RadioButton1->isChecked());
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PY2XX"));
    QVERIFY(nothingEdited());
    QCOMPARE(edits.count(), 0);

    // An edit afterwards counts, that row alone; the write sends it.
    ui(f).RadioButton2->setChecked(true);
    QCOMPARE(edits.count(), 1);
    QCOMPARE(f.settings().edited,
             QList<const SettingDescription*>{&Settings::Row(Settings::Id::FullWave)});
    QVERIFY(f.settings().origin.settingsEdited && !f.settings().origin.identifierEdited);
    QCOMPARE(f.settingsText(), QByteArray("2515000501901"));

    // Read again over it: the board's value, and nothing edited.
    f.applyReport(kFullReport);
    QVERIFY(ui(f).RadioButton1->isChecked() && nothingEdited());
    QCOMPARE(edits.count(), 1);
}

void TstWindow::writeOfUnchosenValuesAsksFirst()
{
    // Armed as described (the monitor pressed twice), a fresh window would
    // write its defaults over the board: it asks, and "Cancelar" sends nothing.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    ui(f).ToggleBox1->click();
    ui(f).ToggleBox1->click();
    QVERIFY(ui(f).Button1->isEnabled());
    const qsizetype eventsBefore = rig.line->events.size();
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 1);
    const QString& question = rig.dialogs->questions.first();
    // The settings in words; the raw texts behind the details button.
    QVERIFY2(question.contains(QStringLiteral("Sensibilidade 5, Tempo de relaxamento (rabicho) "
                                              "1200 ms, Anti-Loop 300 ms, Roger Bip não"))
                 && question.contains(QStringLiteral("Indicativo (nenhum)"))
                 && !question.contains(QStringLiteral("0512003000010"))
                 && question.contains(QStringLiteral("que vêm dos valores iniciais da janela")),
             qPrintable(question));
    QCOMPARE(rig.dialogs->questionDetails.first(),
             QStringLiteral("Texto de configuração: 0512003000010\n"
                            "Texto do identificador: \"0      0\""));
    QVERIFY(!rig.line->active);
    QCOMPARE(rig.line->events.size(), eventsBefore);

    // After a read whose report had no CW line, the identifier is the question.
    f.applyReport(kMark + "1010001001300\r\n");
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 2);
    QVERIFY2(rig.dialogs->questions.last().contains(
                 QStringLiteral("o identificador (Identificador CW não, Indicativo (nenhum), "))
                 && rig.dialogs->questions.last().contains(
                     QStringLiteral("que vem da leitura da placa em FAKE0"))
                 && !rig.dialogs->questions.last().contains(QStringLiteral("Sensibilidade")),
             qPrintable(rig.dialogs->questions.last()));
    QCOMPARE(rig.dialogs->questionDetails.last(),
             QStringLiteral("Texto do identificador: \"0      0\""));
    QVERIFY(!rig.line->active);

    // One of its settings given is not the whole identifier: the call sign
    // would be made up. Asked, naming what nobody gave.
    ui(f).cmbIntervalo->setCurrentIndex(2);
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 3);
    QVERIFY2(rig.dialogs->questions.last().contains(
                 QStringLiteral("Do identificador, ninguém deu: Identificador CW, Indicativo.")),
             qPrintable(rig.dialogs->questions.last()));
    QVERIFY(!rig.line->active);
    // All of them given: nothing is left to make up.
    ui(f).chkbeacon->setChecked(true);
    ui(f).edtcallsign->setText(QStringLiteral("PU2ABC"));
    QVERIFY(f.settings().identifierNotGiven().isEmpty());

    // A call sign the board's report could not carry back is never sent.
    f.applyReport(kFullReport);
    ui(f).edtcallsign->setText(QStringLiteral("CW=1"));
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 3);
    // A box missing fails this function, not the whole executable.
    QCOMPARE(rig.dialogs->messages.size(), 1);
    QVERIFY2(rig.dialogs->details.last().contains(QStringLiteral("CW=")),
             qPrintable(rig.dialogs->details.join(u'|')));
    QVERIFY(!rig.line->active);

    // Values from the board and the person write without a question.
    f.applyReport(kFullReport);
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 3);
    QVERIFY(rig.line->active);
}

void TstWindow::detailsBelongToTheBoxSubject()
{
    // The serial log behind "Mostrar detalhes…" only in a box about the
    // serial line; a settings file's box keeps to its file.
    QWidget parent;
    MessageBoxDialogs dialogs(&parent);
    dialogs.setLogSource([] { return QStringLiteral("POrta com aberta"); });
    QString detailed;
    const auto look = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            detailed = box->detailedText();
            box->accept();
        });
    };
    look();
    dialogs.message(QStringLiteral("Não foi possível abrir o arquivo de configurações."),
                    QStringLiteral("/tmp/x.json\n\nnão é JSON"));
    QCOMPARE(detailed, QString());
    look();
    dialogs.message(QStringLiteral("Falha na gravação"), QStringLiteral("Verifique a placa."),
                    Dialogs::Details::SerialLog);
    QCOMPARE(detailed, QStringLiteral("POrta com aberta"));
}

void TstWindow::boxesCarryStandardIcons_data()
{
    QTest::addColumn<int>("kind");  // 0 message, 1 question, 2 unexpected error
    QTest::addColumn<int>("icon");  // Dialogs::Icon, for messages
    QTest::addColumn<int>("shown"); // QMessageBox::Icon
    QTest::addColumn<QStringList>("buttons");
    const QStringList ok{QStringLiteral("OK")};
    QTest::newRow("message, success")
        << 0 << int(Dialogs::Icon::None) << int(QMessageBox::NoIcon) << ok;
    QTest::newRow("message, warning")
        << 0 << int(Dialogs::Icon::Warning) << int(QMessageBox::Warning) << ok;
    QTest::newRow("message, failure")
        << 0 << int(Dialogs::Icon::Critical) << int(QMessageBox::Critical) << ok;
    QTest::newRow("question") << 1 << 0 << int(QMessageBox::Warning)
                              << QStringList{QStringLiteral("Sim"), QStringLiteral("Não")};
    QTest::newRow("unexpected error")
        << 2 << 0 << int(QMessageBox::Critical)
        << QStringList{QStringLiteral("Ignorar"), QStringLiteral("Encerrar o programa")};
}

void TstWindow::boxesCarryStandardIcons()
{
    // The real boxes: the desktop's standard icon for how bad it is, and
    // buttons that carry their words only (no style icon on "OK").
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(int, shown);
    QFETCH(QStringList, buttons);
    QWidget parent;
    MessageBoxDialogs dialogs(&parent);
    int seenIcon = -1;
    QStringList seenButtons;
    QStringList buttonsWithIcons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenIcon = int(box->icon());
        for (QAbstractButton* b : box->buttons()) {
            seenButtons.append(b->text());
            if (!b->icon().isNull())
                buttonsWithIcons.append(b->text());
        }
        box->reject();
    });
    if (kind == 0)
        dialogs.message(QStringLiteral("Texto"), {}, Dialogs::Details::None, Dialogs::Icon(icon));
    else if (kind == 1)
        dialogs.confirm(QStringLiteral("Pergunta?"), QStringLiteral("Sim"), QStringLiteral("Não"));
    else
        dialogs.error(QStringLiteral("Erro."));
    QCOMPARE(seenIcon, shown);
    seenButtons.sort();
    buttons.sort();
    QCOMPARE(seenButtons, buttons);
    QVERIFY2(buttonsWithIcons.isEmpty(), qPrintable(buttonsWithIcons.join(u',')));
}

void TstWindow::windowBoxesSayHowBad()
{
    // What failed is critical, what the window refuses or doubts a warning,
    // a done write plain.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    QTemporaryDir dir;
    rig.dialogs->filePath = dir.filePath(QStringLiteral("nada.json"));
    ui(f).MenuItem3->trigger();
    QCOMPARE(rig.dialogs->icons, QList<Dialogs::Icon>{Dialogs::Icon::Critical});

    // As after a read of the board on the line (a write goes only to the
    // board that was read).
    f.applyReport("VOX v1.3\r\n" + kMark + "0512003000010CW=0      0\r\n");
    ui(f).Button1->setEnabled(true);
    ui(f).edtcallsign->setText(QStringLiteral("CW=1"));
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->icons.size(), 2);
    QCOMPARE(rig.dialogs->icons.last(), Dialogs::Icon::Warning);

    ui(f).edtcallsign->setText(QStringLiteral("PY2XX"));
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.dialogs->messages.contains(QStringLiteral("Configurações enviadas com sucesso!")),
        15000);
    QCOMPARE(rig.dialogs->icons.at(rig.dialogs->messages.indexOf(
                 QStringLiteral("Configurações enviadas com sucesso!"))),
             Dialogs::Icon::None);

    // No board on the line: the read failed.
    WindowRig silent;
    BoardOptions options;
    options.silent = true;
    silent.line = std::make_shared<FakeLine>(options);
    silent.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& g = silent.make();
    QTRY_COMPARE(ui(g).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    ui(g).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        silent.dialogs->messages.contains(QStringLiteral("Dispositivo sem resposta!")), 10000);
    QCOMPARE(silent.dialogs->icons.last(), Dialogs::Icon::Critical);
    // The outcome line says why too.
    auto* outcome = g.findChild<QLabel*>(QStringLiteral("resultado"));
    QVERIFY(outcome);
    QVERIFY2(outcome->toolTip().endsWith(QStringLiteral(": a placa não respondeu")),
             qPrintable(outcome->toolTip()));
}

void TstWindow::shiftF10OpensContextMenus()
{
    // Shift+F10, the desktops' other menu key, on the buttons and the log.
    WindowRig rig;
    MainWindow& f = rig.make();
    f.showTroubleshooting();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::keyClick(ui(f).Button2, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(ui(f).PopupMenu1->isVisible());
    ui(f).PopupMenu1->close();
    QTest::keyClick(ui(f).Memo1, Qt::Key_F10, Qt::ShiftModifier);
    auto* logMenu = ui(f).Memo1->findChild<QMenu*>(QStringLiteral("LogViewMenu"));
    QVERIFY(logMenu);
    QTRY_VERIFY(logMenu->isVisible());
    QStringList entries;
    for (QAction* a : logMenu->actions())
        entries.append(a->text());
    QVERIFY2(entries.contains(QStringLiteral("Limpar")), qPrintable(entries.join(u',')));
    logMenu->close();
}

void TstWindow::outcomeLineAfterEveryAction()
{
#ifdef Q_OS_WIN
    // Offscreen on Windows the window draws in the folder's DejaVu, wider
    // than Windows' dialog font; tst_controls measures the window in Wine's
    // Tahoma on the Windows platform.
    QSKIP("the offscreen platform on Windows draws in another font than Windows");
#endif
    // Read, write, save and open each leave their word in the window,
    // beside the sensitivity caption and inside the window's own size, and
    // give it to a screen reader.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    const QSize size = f.size();
    auto* line = f.findChild<QLabel*>(QStringLiteral("resultado"));
    QVERIFY(line && line->isHidden());
    // A status line to a screen reader, named by the whole sentence. (Its
    // changes go out as name changes, which Qt sends only to a running
    // accessibility bridge, none under the offscreen platform.)
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(line);
    QCOMPARE(reader->role(), QAccessible::StatusBar);

    const QRegularExpression time(QStringLiteral(" às \\d\\d:\\d\\d"));
    const auto check = [&](const QString& whole, const QString& brief) {
        QVERIFY(line->isVisible());
        QVERIFY2(line->toolTip().startsWith(whole), qPrintable(line->toolTip()));
        QVERIFY2(time.match(line->toolTip()).hasMatch(), qPrintable(line->toolTip()));
        QVERIFY2(line->text().startsWith(whole) || line->text().startsWith(brief + u' '),
                 qPrintable(line->text()));
        QCOMPARE(reader->text(QAccessible::Name), line->toolTip());
        // Its words are painted whole in its room, which lies clear of the
        // caption and inside the window, whose size stays as designed.
        QVERIFY(!line->text().contains(u'…'));
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
        QVERIFY(!line->geometry().intersects(
            QRect(ui(f).Label3->pos(),
                  QSize(ui(f).Label3->fontMetrics().horizontalAdvance(ui(f).Label3->text()),
                        ui(f).Label3->height()))));
        QVERIFY(f.rect().contains(line->geometry()));
        QVERIFY(!line->geometry().intersects(ui(f).Button1->geometry()));
        QVERIFY(!line->geometry().intersects(ui(f).sensibilidade->geometry()));
        QCOMPARE(f.size(), size);
    };

    ui(f).Button2->click();
    QVERIFY2(line->text() == QStringLiteral("Lendo a placa em FAKE0…")
                 || line->text() == QStringLiteral("Lendo…"),
             qPrintable(line->text()));
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    check(QStringLiteral("Lido de FAKE0"), QStringLiteral("Lido"));

    // The widest caption the sensitivity takes: the line moves aside.
    ui(f).sensibilidade->setValue(25);
    QApplication::processEvents();
    check(QStringLiteral("Lido de FAKE0"), QStringLiteral("Lido"));

    ui(f).Button1->click();
    QVERIFY2(line->text() == QStringLiteral("Gravando na placa em FAKE0…")
                 || line->text() == QStringLiteral("Gravando…"),
             qPrintable(line->text()));
    QTRY_VERIFY2_WITH_TIMEOUT(ui(f).Button2->isEnabled(),
                              qPrintable(ui(f).Memo1->toPlainText()
                                         + rig.dialogs->messages.join(u'|')
                                         + rig.dialogs->questions.join(u'|')),
                              20000);
    check(QStringLiteral("Gravado em FAKE0"), QStringLiteral("Gravado"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.json"));
    rig.dialogs->filePath = path;
    ui(f).MenuItem2->trigger();
    check(QStringLiteral("Salvo em ") + path, QStringLiteral("Salvo"));
    ui(f).MenuItem3->trigger();
    check(QStringLiteral("Aberto ") + path, QStringLiteral("Aberto"));
    rig.dialogs->filePath = dir.filePath(QStringLiteral("nada.json"));
    ui(f).MenuItem3->trigger();
    check(QStringLiteral("Não foi possível abrir ") + rig.dialogs->filePath,
          QStringLiteral("Não aberto"));
}

void TstWindow::readAndWriteLeaveATrace()
{
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    auto* bar = f.findChild<QProgressBar*>(QStringLiteral("progresso"));
    QVERIFY(bar && bar->isHidden());
    f.show();

    // A read of the values the window already shows: the bar runs, then
    // stays full a moment; the log says from where, when and what came.
    ui(f).Button2->click();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 0); // busy: the read is one wait
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    const QString log = ui(f).Memo1->toPlainText();
    const QRegularExpression readLine(QStringLiteral("Lido de FAKE0 às \\d\\d:\\d\\d:\\d\\d: ")
                                      + QRegularExpression::escape(QString::fromLatin1(
                                          f.settingsText() + ' ' + f.identifierText())));
    QVERIFY2(readLine.match(log).hasMatch(), qPrintable(log));

    // The write's steps move the bar, one by one, to the end.
    QSignalSpy steps(f.findChild<ExchangeEngine*>(QStringLiteral("engine")),
                     &ExchangeEngine::progress);
    QList<int> shown;
    connect(f.findChild<ExchangeEngine*>(QStringLiteral("engine")), &ExchangeEngine::progress, bar,
            [&] { shown.append(bar->isVisible() ? bar->value() : -1); });
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    QCOMPARE(shown, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.last().at(1).toInt(), 6);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 5000);
}

void TstWindow::writeKeepsWhatTheWindowCannotShow()
{
    // Sensitivity 30, roger flag digit 2, a lower-case call sign and interval
    // digit 9: nothing the controls can show as it is.
    const QByteArray held = "3012003002010";
    const QByteArray heldIdentifier = "1 py2xx9";
    BoardOptions board;
    board.settings = held;
    board.identifier = heldIdentifier;
    WindowRig rig;
    rig.line = std::make_shared<FakeLine>(board);
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    const auto exchange = [&](QPushButton* button) {
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    };
    exchange(ui(f).Button2);

    // The value is what the controls show; the board's characters are kept
    // beside it, named in the panel, and the log shows them as they came.
    QCOMPARE(ui(f).sensibilidade->value(), 25);
    QCOMPARE(f.settings().value.settings.sensitivity, 25);
    QVERIFY(!ui(f).CheckBox1->isChecked() && !f.settings().value.settings.rogerBeep);
    const QString log = ui(f).Memo1->toPlainText();
    for (const char* named : {"Sensibilidade \"30\"", "Roger Bip \"2\"", "Indicativo \" py2xx\"",
                              "Intervalo do identificador \"9\""})
        QVERIFY2(log.contains(QString::fromUtf8(named)), qPrintable(log));
    QVERIFY2(log.contains(QString::fromLatin1(held + ' ' + heldIdentifier)), qPrintable(log));

    // Written with no edit: the board gets its own texts back.
    exchange(ui(f).Button1);
    QVERIFY2(rig.dialogs->questions.isEmpty(), qPrintable(rig.dialogs->questions.join(u'|')));
    QCOMPARE(rig.line->board.configurationsDone(), 1);
    QCOMPARE(rig.line->board.settings(), held);
    QCOMPARE(rig.line->board.identifier(), heldIdentifier);

    // Anti-loop one step: only its characters change.
    ui(f).antiloop->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const QByteArray antiloop = QByteArray::number(ui(f).antiloop->value()).rightJustified(3, '0');
    QVERIFY(antiloop != "300");
    exchange(ui(f).Button1);
    QCOMPARE(rig.line->board.configurationsDone(), 2);
    QCOMPARE(rig.line->board.settings(), QByteArray(held).replace(6, 3, antiloop));
    QCOMPARE(rig.line->board.identifier(), heldIdentifier);
    QVERIFY(rig.dialogs->questions.isEmpty());

    // Changing a value the window could not show needs a copy of the old one
    // first; where none can be kept, the person is asked, and No sends nothing.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    });
#ifdef Q_OS_WIN
    // Windows gives the backup folder from its own settings (APPDATA), which
    // a test cannot make unusable the way a plain file as XDG_DATA_HOME does.
    QSKIP("the backup folder cannot be made unusable on Windows");
#endif
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(notAFolder.fileName()));
    ui(f).sensibilidade->setValue(20);
    const qsizetype eventsBefore = rig.line->events.size();
    ui(f).Button1->click();
    QCOMPARE(rig.dialogs->questions.size(), 1);
    QVERIFY2(rig.dialogs->questions.first().contains(QStringLiteral("Sensibilidade")),
             qPrintable(rig.dialogs->questions.first()));
    QVERIFY(!rig.line->active);
    QCOMPARE(rig.line->events.size(), eventsBefore);

    // With a place for it, the copy is kept and the write goes on unasked.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    exchange(ui(f).Button1);
    QCOMPARE(rig.dialogs->questions.size(), 1);
    QCOMPARE(rig.line->board.configurationsDone(), 3);
    QCOMPARE(rig.line->board.settings(),
             QByteArray(held).replace(0, 2, "20").replace(6, 3, antiloop));
    static const QRegularExpression kept(
        QStringLiteral("Cópia do que a placa tinha ao ser lida: (.+)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch copy = kept.match(ui(f).Memo1->toPlainText());
    QVERIFY2(copy.hasMatch(), qPrintable(ui(f).Memo1->toPlainText()));
    QVERIFY(copy.captured(1).startsWith(dir.path() + u'/'));
    const SettingsFileData old = LoadSettingsFileFrom(copy.captured(1));
    QCOMPARE(SettingsFile::TextToSend(old, BoardText::Settings), held);
    QCOMPARE(SettingsFile::TextToSend(old, BoardText::Identifier), heldIdentifier);
}

void TstWindow::writeElsewhereLeavesTheBoardReadExpected()
{
    // Settings read on FAKE0, edited and written, knowingly, to another
    // board on FAKE1: the board on FAKE0 is still the one read, unchanged,
    // and a write there goes on.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0"), QStringLiteral("FAKE1")};
    rig.line->openableDevices << QStringLiteral("FAKE1");
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    const auto exchange = [&](QPushButton* button) {
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    };
    const auto pick = [&](int index) {
        ui(f).cmbSerial->setCurrentIndex(index);
        emit ui(f).cmbSerial->activated(index);
    };
    exchange(ui(f).Button2);
    ui(f).sensibilidade->setValue(7);

    BoardOptions other;
    other.settings = "1012003000010";
    swapBoard(rig, other);
    pick(1);
    rig.dialogs->confirmAnswer = true;
    exchange(ui(f).Button1);
    QCOMPARE(rig.dialogs->questions.size(), 1); // the other port, asked
    QCOMPARE(rig.line->board.settings().left(2), QByteArray("07"));

    swapBoard(rig, {});
    pick(0);
    exchange(ui(f).Button1);
    QVERIFY2(
        !rig.dialogs->messages.contains(QStringLiteral("A placa na porta não é a que foi lida.")),
        qPrintable(rig.dialogs->messages.join(u'|')));
    QCOMPARE(rig.line->board.configurationsDone(), 1);
    QCOMPARE(rig.line->board.settings().left(2), QByteArray("07"));
}

void TstWindow::writeSendsWhatWasTypedAndFreezesIt()
{
    // The CW identifier and the roger beep on: the controls that follow them
    // (call sign, interval, beep) are editable before the write.
    BoardOptions board;
    board.settings = "2515000501911";
    board.identifier = "1 PY2XX3";
    WindowRig rig;
    MainWindow* read = windowAfterReading(rig, board);
    QVERIFY2(read, "the read did not end");
    MainWindow& f = *read;
    const QList<QWidget*> following{ui(f).edtcallsign, ui(f).cmbIntervalo, ui(f).ComboBox1};
    for (QWidget* w : following)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

    // Typed over the call sign the board read.
    ui(f).edtcallsign->selectAll();
    type(ui(f).edtcallsign, QStringLiteral("pu2abc"));
    QCOMPARE(ui(f).edtcallsign->text(), QStringLiteral("PU2ABC"));
    ui(f).Button1->click();
    QVERIFY(rig.line->active);
    // What is written is what was on screen: nothing can change meanwhile.
    for (QWidget* w : following)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    QVERIFY2(rig.dialogs->questions.isEmpty(), qPrintable(rig.dialogs->questions.join(u'|')));
    QCOMPARE(rig.line->board.identifier(), QByteArray("1PU2ABC3"));
    QCOMPARE(rig.line->board.settings(), QByteArray("2515000501911"));
    for (QWidget* w : following)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

void TstWindow::boardSpellingNumbersOtherwiseIsWritten_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QByteArray>("sent");
    // Forms the reader takes: sensitivity 10, tail 2000 ms, anti-loop 31 ms.
    QTest::newRow("hexadecimal") << QByteArray("$A$7D0x1F1910") << QByteArray("1020000311910");
    QTest::newRow("a blank before a digit")
        << QByteArray(" 712000000000") << QByteArray("0712000000000");
}

void TstWindow::boardSpellingNumbersOtherwiseIsWritten()
{
    // Written with no edit: what the gate refuses as the board spelled it
    // goes back as the same value in plain digits; the rest as it came.
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, sent);
    BoardOptions board;
    board.settings = held;
    board.identifier = "1N0CALL4";
    WindowRig rig;
    MainWindow* read = windowAfterReading(rig, board);
    QVERIFY2(read, "the read did not end");
    MainWindow& f = *read;
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    QVERIFY2(rig.dialogs->messages == QStringList{"Configurações enviadas com sucesso!"},
             qPrintable(rig.dialogs->messages.join(u'|') + rig.dialogs->details.join(u'|')));
    QCOMPARE(rig.line->board.settings(), sent);
    QCOMPARE(rig.line->board.identifier(), QByteArray("1N0CALL4"));
    const QString log = ui(f).Memo1->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("vão no mesmo valor, em algarismos")), qPrintable(log));
}

void TstWindow::monitorViewsFromTheLogMenu()
{
    // The board prints its report each time the monitor opens the port (it
    // restarts then): the same bytes, shown in the view last chosen.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    QTRY_COMPARE(ui(f).cmbSerial->currentText(), QStringLiteral("FAKE0"));
    f.showTroubleshooting();
    LogView& log = *ui(f).Memo1;
    auto* engine = f.findChild<ExchangeEngine*>(QStringLiteral("engine"));
    const QByteArray report = rig.line->board.bootOutput();
    const QString asText = QString::fromUtf8(report).replace(QStringLiteral("\r\n"), "\n");

    // Empty: left as the window starts.
    const QStringList choices{QString(), QStringLiteral("Hexadecimal"),
                              QStringLiteral("Com o tempo de cada linha"), QStringLiteral("Texto")};
    QStringList shown;
    qint64 monitorMs = 0; // how long the timed view's monitor ran
    for (const QString& choice : choices) {
        if (!choice.isEmpty())
            QVERIFY2(chooseLogView(log, choice), qPrintable(choice));
        qsizetype got = 0;
        const auto counted = connect(engine, &ExchangeEngine::monitorData, &log,
                                     [&](const QByteArray& bytes) { got += bytes.size(); });
        QElapsedTimer running;
        running.start();
        ui(f).ToggleBox1->click();
        QVERIFY(ui(f).ToggleBox1->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(got, report.size(), 5000);
        if (choice == choices[2])
            monitorMs = running.elapsed();
        ui(f).ToggleBox1->click();
        disconnect(counted);
        shown.append(log.toPlainText());
    }

    // The text as it came, as the window always showed it, and again once
    // chosen back.
    QCOMPARE(shown[0], asText);
    QCOMPARE(shown[3], asText);

    // Hex: rows of 16, 8 or 4 bytes (as many as the log's width holds) with
    // their text beside, the last one as far as it goes; together they are
    // the bytes that came.
    const QRegularExpression hexRow(
        QStringLiteral("^((?:[0-9a-f]{2} )*[0-9a-f]{2}) *  \\|([ -~]{1,16})\\|$"));
    const QStringList rows = shown[1].split(u'\n');
    QByteArray bytes;
    qsizetype rowBytes = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QRegularExpressionMatch row = hexRow.match(rows[i]);
        QVERIFY2(row.hasMatch(), qPrintable(shown[1]));
        const QByteArray in = QByteArray::fromHex(row.captured(1).toLatin1());
        QCOMPARE(row.captured(2).size(), in.size());
        if (i == 0)
            rowBytes = in.size();
        QVERIFY2(rowBytes == 4 || rowBytes == 8 || rowBytes == 16, qPrintable(shown[1]));
        if (i + 1 < rows.size())
            QCOMPARE(in.size(), rowBytes);
        bytes += in;
    }
    QCOMPARE(bytes, report);

    // Timed: each line after the time it began since the monitor started
    // (the board's boot delay at least, and no more than the monitor ran).
    const QRegularExpression timedLine(QStringLiteral("^\\[ *(\\d+\\.\\d{3}) s\\] (.*)$"));
    QString unstamped;
    double last = 0;
    const QStringList lines = shown[2].split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QRegularExpressionMatch timed = timedLine.match(line);
        QVERIFY2(timed.hasMatch(), qPrintable(shown[2]));
        const double at = timed.captured(1).toDouble();
        QVERIFY2(at >= last && at * 1000 >= rig.line->board.options().bootDelayMs - 100
                     && at * 1000 <= monitorMs,
                 qPrintable(QStringLiteral("%1 (ran %2 ms)").arg(shown[2]).arg(monitorMs)));
        last = at;
        unstamped += timed.captured(2) + u'\n';
    }
    QCOMPARE(unstamped, asText);
}

void TstWindow::portShownIsPortOpenedFromTheFirstPaint()
{
    // 1.Ler pressed as soon as the window shows, while the system's list is
    // still coming: the port the selector shows is the one the read opens.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0"), QStringLiteral("FAKE1")};
    MainWindowServices services;
    services.serial = std::make_unique<FakeSerialLink>(rig.line);
    services.ports = std::make_unique<LatePorts>(rig.ports, QStringList{QStringLiteral("FAKE0")});
    services.dialogs = std::make_unique<RecordingDialogs>(rig.dialogs);
    services.adapters = std::make_unique<MemoryAdapters>(rig.remembered);
    // The adapter a board last answered on comes only with the late list.
    *rig.remembered = {QStringLiteral("port:FAKE1"), QStringLiteral("FAKE1")};
    MainWindow f(std::move(services));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QComboBox* selector = ui(f).cmbSerial;
    const QString shown = selector->currentData().toString();
    QCOMPARE(shown, QStringLiteral("FAKE0"));
    QVERIFY(ui(f).Button2->isEnabled());
    ui(f).Button2->click();
    QVERIFY2(rig.dialogs->messages.isEmpty(), qPrintable(rig.dialogs->details.join(u'|')));
    QCOMPARE(rig.line->openedDevice, shown);
    // The late list came during the read: the selector stays on the port
    // read, which it shows until the read ends.
    QTest::qWait(400);
    QCOMPARE(selector->currentData().toString(), shown);
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    // Then the list is the system's, and the port read stays chosen.
    QTRY_COMPARE(selector->count(), 2);
    QCOMPARE(selector->currentData().toString(), shown);
}

void TstWindow::noPortNoExchangeButtons()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    f.show();
    // No port at all: nothing to read from.
    QCOMPARE(ui(f).cmbSerial->count(), 0);
    QVERIFY(!ui(f).Button2->isEnabled() && !ui(f).Button1->isEnabled());

    rig.ports->names = {QStringLiteral("FAKE0")};
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    // A live port is never dropped from the list by the exchanges on it.
    for (int i = 0; i < 3; ++i) {
        ui(f).Button2->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 10000);
        QTest::qWait(250); // some of the list's ticks
        QCOMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("FAKE0"));
    }
    QVERIFY(ui(f).Button1->isEnabled());

    // Unplugged: the buttons that need the port are disabled, the line says so.
    rig.ports->names.clear();
    QTRY_VERIFY(!ui(f).Button2->isEnabled());
    QVERIFY(!ui(f).Button1->isEnabled() && !ui(f).ToggleBox1->isEnabled());
    auto* line = f.findChild<QLabel*>(QStringLiteral("resultado"));
    QVERIFY2(line->isVisible() && line->text().startsWith(QStringLiteral("Adaptador ")),
             qPrintable(line->text()));
    QVERIFY2(line->toolTip().startsWith(QStringLiteral("Adaptador de FAKE0 desconectado às")),
             qPrintable(line->toolTip()));
    QVERIFY(ui(f).Memo1->toPlainText().contains(QStringLiteral("Adaptador desconectado: FAKE0")));

    // Back: chosen again, usable again, and the line no longer says it is gone.
    rig.ports->names = {QStringLiteral("FAKE0")};
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    QVERIFY(ui(f).Button1->isEnabled() && ui(f).ToggleBox1->isEnabled());
    QCOMPARE(ui(f).cmbSerial->currentData().toString(), QStringLiteral("FAKE0"));
    QVERIFY(line->isHidden());
}

void TstWindow::boxesComeWithTheVerdictAndTheirOwnLines()
{
    // Each box of an exchange comes once the line and the bar say how it
    // ended, and its details hold that exchange's lines only.
    BoardOptions badField;
    badField.badField = true;
    WindowRig rig;
    rig.line = std::make_shared<FakeLine>(badField);
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.show();
    auto* line = f.findChild<QLabel*>(QStringLiteral("resultado"));
    auto* bar = f.findChild<QProgressBar*>(QStringLiteral("progresso"));
    QStringList seen; // the line as each box opened
    rig.dialogs->whileOpen = [&](const QString& text) {
        seen.append(
            text + QStringLiteral(" | ") + line->text()
            + (bar->isVisible() && bar->maximum() == 0 ? QStringLiteral(" | busy") : QString()));
    };
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    ui(f).Button2->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs->errors.size(), 1, 10000);
    const QRegularExpression failed(QStringLiteral("\\| Leitura (de FAKE0 )?falhou às "));
    QVERIFY2(seen.last().contains(failed), qPrintable(seen.last()));

    // The other board does not answer: its box says so, its details are
    // its own read, and the log keeps a line of its failure.
    BoardOptions silent;
    silent.silent = true;
    swapBoard(rig, silent);
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.dialogs->messages.contains(QStringLiteral("Dispositivo sem resposta!")), 10000);
    QVERIFY2(seen.last().contains(failed) && !seen.last().endsWith(QStringLiteral("busy")),
             qPrintable(seen.last()));
    const QString details = rig.dialogs->serialLogs.last();
    QVERIFY2(!details.contains(QStringLiteral("Sensibilidade")), qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("Leitura de FAKE0 falhou às"))
                 && details.contains(QStringLiteral("a placa não respondeu")),
             qPrintable(details));
    const QString log = ui(f).Memo1->toPlainText();
    QVERIFY2(log.contains(QRegularExpression(QStringLiteral(
                 "Leitura de FAKE0 falhou às \\d\\d:\\d\\d: a placa não respondeu"))),
             qPrintable(log));

    // A write that goes well: the box comes when the window says it is
    // written, the bar full.
    swapBoard(rig, {});
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    QList<int> barAtBox;
    rig.dialogs->whileOpen = [&](const QString& text) {
        seen.append(text + QStringLiteral(" | ") + line->text());
        barAtBox = {bar->isVisible(), bar->value(), bar->maximum()};
    };
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.dialogs->messages.contains(QStringLiteral("Configurações enviadas com sucesso!")),
        20000);
    QVERIFY2(seen.last().contains(QStringLiteral("| Gravado ")), qPrintable(seen.last()));
    QCOMPARE(barAtBox, (QList<int>{1, 1, 1}));
    const QString written = rig.dialogs->serialLogs.last();
    QVERIFY2(written.startsWith(QStringLiteral("Gravando "))
                 && written.contains(QStringLiteral("Verificado"))
                 && !written.contains(QStringLiteral("Lido de")),
             qPrintable(written));
}

void TstWindow::lossSaidAfterTheStepItEnded()
{
    // The adapter is pulled while the board acknowledges the settings: the
    // log says the step's answer, then the loss, then the write's failure;
    // once the list drops the port the line says the adapter is gone.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    auto link = std::make_unique<FakeSerialLink>(rig.line);
    FakeSerialLink* wire = link.get();
    MainWindow& f = rig.make(std::move(link));
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    auto* engine = f.findChild<ExchangeEngine*>(QStringLiteral("engine"));
    connect(engine, &ExchangeEngine::logData, wire, [&](const QByteArray& bytes) {
        if (bytes == f.settingsText())
            QTimer::singleShot(0, wire, [&] {
                wire->loseLine(QStringLiteral("o dispositivo foi removido"));
                rig.ports->names.clear();
            });
    });
    ui(f).Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() || ui(f).cmbSerial->count() == 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(f).Button1->isEnabled() && ui(f).cmbSerial->count() == 0, 5000);
    const QStringList lines = ui(f).Memo1->toPlainText().split(u'\n');
    const auto at = [&](const QString& start) {
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(start))
                return i;
        return qsizetype(-1);
    };
    const qsizetype answer = at(QStringLiteral("CONFOK"));
    const qsizetype loss = at(QStringLiteral("Conexão perdida com a porta serial"));
    const qsizetype failed = at(QStringLiteral("Gravação em FAKE0 falhou às"));
    QVERIFY2(answer >= 0 && answer < loss && loss < failed, qPrintable(lines.join(u'\n')));
    auto* line = f.findChild<QLabel*>(QStringLiteral("resultado"));
    QTRY_VERIFY2(line->toolTip().contains(QStringLiteral("o adaptador foi desconectado")),
                 qPrintable(line->toolTip()));
    QVERIFY2(line->toolTip().startsWith(QStringLiteral("Gravação em FAKE0 falhou às")),
             qPrintable(line->toolTip()));
}

void TstWindow::focusStaysOffTheLinkDuringAWrite()
{
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    // A keyboard user starts the write from its button.
    ui(f).Button1->setFocus();
    QCOMPARE(QApplication::focusWidget(), ui(f).Button1);
    QStringList focused;
    connect(f.findChild<ExchangeEngine*>(QStringLiteral("engine")), &ExchangeEngine::progress, &f,
            [&] {
                QWidget* w = QApplication::focusWidget();
                focused.append(w ? w->objectName() : QStringLiteral("(nenhum)"));
            });
    QTest::keyClick(ui(f).Button1, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 20000);
    QVERIFY(!focused.isEmpty());
    QVERIFY2(!focused.contains(QStringLiteral("Label6")), qPrintable(focused.join(u',')));
    QVERIFY(ui(f).Label6->frameStyle() == QFrame::NoFrame);
    QCOMPARE(QApplication::focusWidget(), ui(f).Button1);
}

void TstWindow::logGrowsWithTheWindow()
{
    // At its smallest (the window as designed) and larger: paths break only
    // after a folder separator, hex rows hold whole groups of bytes.
    WindowRig rig;
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    f.showTroubleshooting();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QSize designed = f.size();
    QCOMPARE(f.minimumSize(), designed);
    LogView& log = *ui(f).Memo1;
    // Names that fit a row at the smallest size; the settings file's own
    // name (27 characters) fits only a larger log.
    const QString shortNames = QStringLiteral("/home/usuario/.local/share/Quelmaro/ajustes.json");
    const QString longName =
        QStringLiteral("/home/usuario/.local/share/Quelmaro/quelmaro-configuracoes.json");
    chooseLogView(log, QStringLiteral("Hexadecimal"));
    ui(f).ToggleBox1->click();
    const QByteArray report = rig.line->board.bootOutput();
    QTRY_VERIFY_WITH_TIMEOUT(log.toPlainText().count(u'|') >= 2 * (report.size() / 16), 5000);
    ui(f).ToggleBox1->click();
    log.addLine(QStringLiteral("Configurações salvas em ") + shortNames);
    log.addLine(QStringLiteral("Configurações abertas de ") + longName);

    const QRegularExpression hexRow(
        QStringLiteral("^((?:[0-9a-f]{2} )*[0-9a-f]{2}) *  \\|([ -~]+)\\|$"));
    const auto check = [&](int* rowBytes, const QStringList& lines) {
        QStringList rows;
        for (int i = 0; i < log.rowCount(); ++i)
            rows.append(log.rowText(i));
        QString joined = rows.join(u'\n');
        // A path's rows end at a blank or a folder separator.
        for (const QString& whole : lines) {
            const QString start = whole.section(u' ', 0, 1);
            const qsizetype first =
                rows.indexOf(QRegularExpression(QRegularExpression::escape(start) + ".*"));
            QVERIFY2(first >= 0, qPrintable(joined));
            QString line;
            for (qsizetype i = first; !line.endsWith(QStringLiteral(".json")); ++i) {
                QVERIFY2(i == first || rows[i - 1].endsWith(u'/') || rows[i - 1].endsWith(u' '),
                         qPrintable(joined));
                line += rows[i];
            }
            QCOMPARE(line, whole);
        }
        // Hex rows: whole, of one width, 16, 8 or 4 bytes; the report whole.
        QByteArray bytes;
        *rowBytes = 0;
        const qsizetype hexStart = rows.indexOf(hexRow);
        QVERIFY2(hexStart >= 0, qPrintable(joined));
        for (qsizetype r = hexStart; r < rows.size(); ++r) {
            const QRegularExpressionMatch m = hexRow.match(rows[r]);
            if (!m.hasMatch())
                break; // the log's own line after the monitor
            const QByteArray in = QByteArray::fromHex(m.captured(1).toLatin1());
            if (*rowBytes == 0)
                *rowBytes = int(in.size());
            QVERIFY2(QList<int>({4, 8, 16}).contains(*rowBytes), qPrintable(joined));
            QVERIFY(in.size() <= *rowBytes);
            QCOMPARE(m.captured(2).size(), in.size());
            QVERIFY(log.fontMetrics().horizontalAdvance(rows[r]) <= log.viewport()->width());
            bytes += in;
        }
        QCOMPARE(bytes, report);
    };
    int narrow = 0;
    check(&narrow, {QStringLiteral("Configurações salvas em ") + shortNames});
    if (QTest::currentTestFailed())
        return;
    const QSize logBefore = log.size();
    f.resize(designed + QSize(420, 160));
    QTRY_COMPARE(log.size(), logBefore + QSize(420, 160));
    int wide = 0;
    check(&wide,
          {QStringLiteral("Configurações salvas em ") + shortNames,
           QStringLiteral("Configurações abertas de ") + longName});
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(wide > narrow, qPrintable(QStringLiteral("%1 then %2").arg(narrow).arg(wide)));
    QCOMPARE(wide, 16);
}

void TstWindow::menuFoundWithoutRightClick()
{
    // A menu button on the window itself holds what the buttons' right-click
    // menu holds, with the same shortcuts, clear of the described controls.
    WindowRig rig;
    MainWindow& f = rig.make();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* button = f.findChild<QToolButton*>(QStringLiteral("menuJanela"));
    QVERIFY(button && button->isVisible());
    QVERIFY(f.rect().contains(button->geometry()));
    QCOMPARE(button->menu(), ui(f).PopupMenu1);
    QStringList entries;
    for (QAction* a : button->menu()->actions())
        entries.append(a->text() + u' ' + a->shortcut().toString());
    QCOMPARE(entries,
             (QStringList{QStringLiteral("Troubleshooting "),
                          QStringLiteral("Salvar configurações… Ctrl+S"),
                          QStringLiteral("Abrir configurações… Ctrl+O"),
                          QStringLiteral("Restaurar cópia de segurança… ")}));
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == button || w->isHidden() || w == ui(f).Label2)
            continue;
        QVERIFY2(!w->geometry().intersects(button->geometry()), qPrintable(w->objectName()));
    }
    // The title's caption stays clear of it.
    const QLabel* title = ui(f).Label2;
    const int titleWidth = title->fontMetrics().horizontalAdvance(title->text());
    QVERIFY(title->geometry().center().x() + titleWidth / 2 < button->geometry().left());
    bool opened = false;
    QTimer::singleShot(100, ui(f).PopupMenu1, [&] {
        opened = ui(f).PopupMenu1->isVisible();
        ui(f).PopupMenu1->close();
    });
    button->click(); // the menu's own loop, until it closes
    QVERIFY(opened);
}

void TstWindow::demoBoardChangesEveryControl()
{
    // scripts/run --demo's board: a read changes every control the window
    // shows, so that one sees it came from the board.
    QString error;
    const BoardOptions demo = ParseBoardOptions({QStringLiteral("--demo")}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    WindowRig rig;
    rig.line = std::make_shared<FakeLine>(demo);
    rig.ports->names = {QStringLiteral("FAKE0")};
    MainWindow& f = rig.make();
    const auto shown = [&] {
        return QStringList{QString::number(ui(f).sensibilidade->value()),
                           QString::number(ui(f).relaxamento->value()),
                           QString::number(ui(f).antiloop->value()),
                           QString::number(ui(f).CheckBox1->isChecked()),
                           ui(f).ComboBox1->currentText(),
                           QString::number(ui(f).chkbeacon->isChecked()),
                           ui(f).edtcallsign->text(),
                           ui(f).cmbIntervalo->currentText()};
    };
    const QStringList before = shown();
    QTRY_VERIFY(ui(f).Button2->isEnabled());
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button1->isEnabled(), 10000);
    const QStringList after = shown();
    for (qsizetype i = 0; i < before.size(); ++i)
        QVERIFY2(after[i] != before[i], qPrintable(before.join(u',') + " / " + after.join(u',')));
}

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
