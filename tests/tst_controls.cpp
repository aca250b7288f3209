// The window's controls as a user handles them: captions that change, the
// error box's full stop, the maker's link, the popup menu, typing the call
// sign, the port selector's tooltips and every caption fitting its control
// in whatever font the system gives.
#include "PixelFont.h"
#include "PortSelector.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Counts the links the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The label shows its whole caption, inside its parent.
bool whole(const QLabel* label)
{
    return label->width() >= label->sizeHint().width()
        && label->parentWidget()->rect().contains(label->geometry());
}

// Whether a control lies wholly behind a sibling made after it (on top of
// it), as the dots behind the port selector do.
bool covered(const QWidget* w)
{
    const QObjectList& siblings = w->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (above && above->isVisible() && above->geometry().contains(w->geometry()))
            return true;
    }
    return false;
}

// Where a control draws its caption, and how it aligns it there; an empty
// room for controls without one.
QRect captionRoom(QWidget* w, QString* text, Qt::Alignment* alignment)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        *text = label->text();
        *alignment = label->alignment();
        return label->contentsRect();
    }
    if (auto* tool = qobject_cast<QToolButton*>(w)) {
        // Its text centred beside the menu's arrow, inside the frame.
        *text = tool->text();
        *alignment = Qt::AlignCenter;
        const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        const int arrow =
            tool->menu() ? w->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, w) : 0;
        return w->rect().adjusted(frame, frame, -frame - arrow, -frame);
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || button->text().isEmpty())
        return {};
    *text = button->text();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<QPushButton*>(w)) {
        *alignment = Qt::AlignCenter;
        return w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
    }
    *alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return w->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                                  : QStyle::SE_RadioButtonContents,
                                      &option, w);
}

// Where an image holds something other than its background: the box of what
// was drawn.
QRect inkBox(const QImage& image, QColor background)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                    + qAbs(c.blue() - background.blue())
                > 60)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

class TstControls : public QObject {
    Q_OBJECT
private slots:
    void captionsGrowWithTheirText();
    void fullStopOnlyWhenNoEndMark_data();
    void fullStopOnlyWhenNoEndMark();
    void linkOpensOnLeftClickOnly_data();
    void linkOpensOnLeftClickOnly();
    void popupMenuFromDisabledButtons();
    void callSignEditsAtHumanSpeed();
    void portToolTipsAndListWidth();
    void portNameEndStaysReadable_data();
    void portNameEndStaysReadable();
    void sixWideCharactersFit();
    void windowKeptOnScreen_data();
    void windowKeptOnScreen();
    void fontSizeIsTheLargestThatFits_data();
    void fontSizeIsTheLargestThatFits();
    void everyCaptionFitsItsControl();
    void everyOutcomeReadsWhole();
};

void TstControls::captionsGrowWithTheirText()
{
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();
    // Two-digit and four-digit values after the layout was made for "( 5 )".
    f.sensibilidade->setValue(25);
    f.relaxamento->setValue(2000);
    f.antiloop->setValue(0);
    QTRY_VERIFY(whole(f.Label3) && whole(f.Label4) && whole(f.Label5));
    QVERIFY(f.Label3->text().endsWith(QStringLiteral("( 25 )")));

    // Changed while the panel is hidden, and while it shows.
    f.dadosconfLabel->setText(QStringLiteral("Dados de Config: (13)"));
    f.MenuItem1->trigger();
    QVERIFY(whole(f.dadosconfLabel));
    f.dadosconfLabel->setText(QStringLiteral("Dados de Config: (130)"));
    QTRY_VERIFY(whole(f.dadosconfLabel));
}

void TstControls::fullStopOnlyWhenNoEndMark_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "Could not open device COM3"
                          << "Could not open device COM3.";
    QTest::newRow("full stop") << "ends."
                               << "ends.";
    QTest::newRow("exclamation") << "Resposta incompleta do dispositivo!"
                                 << "Resposta incompleta do dispositivo!";
    QTest::newRow("question") << "porta?"
                              << "porta?";
    QTest::newRow("closing quote") << "\"Z5\" is an invalid integer"
                                   << "\"Z5\" is an invalid integer.";
}

void TstControls::fullStopOnlyWhenNoEndMark()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    WindowRig rig;
    rig.make().showError(message);
    QCOMPARE(rig.dialogs->errors, QStringList{shown});
}

void TstControls::linkOpensOnLeftClickOnly_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releasedOff");
    QTest::addColumn<int>("opened");
    QTest::newRow("left click") << int(Qt::LeftButton) << false << 1;
    QTest::newRow("right click") << int(Qt::RightButton) << false << 0;
    QTest::newRow("middle click") << int(Qt::MiddleButton) << false << 0;
    QTest::newRow("left, dragged off") << int(Qt::LeftButton) << true << 0;
}

void TstControls::linkOpensOnLeftClickOnly()
{
    QFETCH(int, button);
    QFETCH(bool, releasedOff);
    QFETCH(int, opened);
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();
    UrlCatcher catcher;
    const QString scheme = QUrl(QStringLiteral(QUELMARO_TEST_MAKER_URL)).scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QCOMPARE(f.Label6->cursor().shape(), Qt::PointingHandCursor);

    const auto b = Qt::MouseButton(button);
    const QPoint inside = f.Label6->rect().center();
    QTest::mousePress(f.Label6, b, {}, inside);
    QTest::mouseRelease(f.Label6, b, {}, releasedOff ? QPoint(-5, -5) : inside);
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.opened.size(), opened);
    if (opened)
        QCOMPARE(catcher.opened.first(), QUrl(QStringLiteral(QUELMARO_TEST_MAKER_URL)));
}

void TstControls::popupMenuFromDisabledButtons()
{
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    // As during an exchange: both buttons disabled.
    f.Button2->setEnabled(false);
    QVERIFY(!f.Button1->isEnabled());
    for (QPushButton* button : {f.Button2, f.Button1}) {
        // Through the window, as the system delivers a right click.
        const QPoint at = button->mapTo(&mainWindow, button->rect().center());
        QTest::mouseClick(mainWindow.windowHandle(), Qt::RightButton, {}, at);
        QTRY_VERIFY2(f.PopupMenu1->isVisible(), qPrintable(button->objectName()));
        f.PopupMenu1->hide();
    }
    f.MenuItem1->trigger();
    QVERIFY(f.GroupBox1->isVisible());
}

void TstControls::callSignEditsAtHumanSpeed()
{
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();
    f.chkbeacon->setChecked(true);
    QTRY_VERIFY(f.edtcallsign->isEnabled());
    QLineEdit* e = f.edtcallsign;
    e->setFocus();

    // Capitals as typed, with the caret where the user puts it.
    QTest::keyClicks(e, "abc");
    QCOMPARE(e->text(), QStringLiteral("ABC"));
    QTest::keyClick(e, Qt::Key_Home);
    QTest::qWait(250); // ticks of the 100 ms rule in between
    QTest::keyClicks(e, "x");
    QCOMPARE(e->text(), QStringLiteral("XABC"));
    QCOMPARE(e->cursorPosition(), 1);

    // A selection outlives the ticks and is replaced by the next key.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::qWait(250);
    QCOMPARE(e->selectedText(), QStringLiteral("XABC"));
    QTest::keyClicks(e, "p");
    QCOMPARE(e->text(), QStringLiteral("P"));

    // Text set by code: only a to z change, within one tick, caret at the end.
    e->setText(QStringLiteral("ä-b"));
    QTRY_COMPARE_WITH_TIMEOUT(e->text(), QStringLiteral("ä-B"), 400);
    QCOMPARE(e->cursorPosition(), 3);
}

void TstControls::portToolTipsAndListWidth()
{
    WindowRig rig;
    const QString longName = QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00");
    rig.ports->names = {QStringLiteral("ttyUSB0"), longName};
    rig.ports->details[QStringLiteral("ttyUSB0")] = {
        QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"),
        QStringLiteral("CP2102 <USB> to UART"), QStringLiteral("Silicon Labs"),
        QStringLiteral("0001")};
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();

    const QString tip = f.cmbSerial->itemData(0, Qt::ToolTipRole).toString();
    for (const char* part : {"/dev/ttyUSB0", "CP2102 &lt;USB&gt; to UART",
                             "Fabricante: Silicon Labs", "Número de série: 0001"})
        QVERIFY2(tip.contains(QString::fromUtf8(part)), qPrintable(tip));
    // Nothing known but the name: the name.
    QVERIFY(f.cmbSerial->itemData(1, Qt::ToolTipRole).toString().contains(longName));
    // The selected port's, on the closed selector, and why it was chosen.
    QVERIFY2(f.cmbSerial->toolTip().startsWith(tip)
                 && f.cmbSerial->toolTip().contains(QStringLiteral("primeira")),
             qPrintable(f.cmbSerial->toolTip()));

    // The list opens wide enough for the longest name; the selector keeps its width.
    const int selectorWidth = f.cmbSerial->width();
    f.cmbSerial->showPopup();
    QAbstractItemView* list = f.cmbSerial->view();
    QTRY_VERIFY(list->isVisible());
    QVERIFY2(list->width() >= list->fontMetrics().horizontalAdvance(longName),
             qPrintable(QString::number(list->width())));
    f.cmbSerial->hidePopup();
    QCOMPARE(f.cmbSerial->width(), selectorWidth);

    // Read when the list changes, not on every tick.
    const int asked = rig.ports->detailQueries;
    for (int i = 0; i < 5; ++i)
        mainWindow.pollPorts();
    QCOMPARE(rig.ports->detailQueries, asked);
    rig.ports->names.append(QStringLiteral("ttyUSB1"));
    mainWindow.pollPorts();
    QVERIFY(rig.ports->detailQueries > asked);
    QCOMPARE(f.cmbSerial->itemData(0, Qt::ToolTipRole).toString(), tip);
}

void TstControls::portNameEndStaysReadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("pseudo-terminal") << QStringLiteral("/dev/pts/1");
    QTest::newRow("two digits") << QStringLiteral("/dev/ttyUSB10");
    QTest::newRow("by id") << QStringLiteral(
        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    QTest::newRow("Windows") << QStringLiteral("COM3");
}

void TstControls::portNameEndStaysReadable()
{
    // The closed selector keeps its designed width; what it shows of a
    // name fits it and ends as the name does, its start elided.
    QFETCH(QString, name);
    WindowRig rig;
    rig.ports->names = {name};
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    mainWindow.show();
    auto* selector = dynamic_cast<PortSelector*>(f.cmbSerial);
    QVERIFY(selector);
    QTRY_COMPARE(selector->currentText(), name);
    const QString shown = selector->shownText();
    QVERIFY2(shown.endsWith(name.right(3)), qPrintable(shown));
    QStyleOptionComboBox opt;
    opt.initFrom(selector);
    const QRect room = selector->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                         QStyle::SC_ComboBoxEditField, selector);
    QVERIFY2(selector->fontMetrics().horizontalAdvance(shown) <= room.width(), qPrintable(shown));
    if (shown != name)
        QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(selector->toolTip().contains(name));
}

void TstControls::sixWideCharactersFit()
{
    // "WWWWWW" shows whole in the designed field: neither end scrolled off.
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    f.chkbeacon->setChecked(true);
    mainWindow.show();
    f.edtcallsign->setText(QStringLiteral("WWWWWW"));
    f.edtcallsign->setCursorPosition(6);
    f.edtcallsign->grab(); // lays the text out as it is painted
    const int middle = f.edtcallsign->height() / 2;
    const QRect inside = f.edtcallsign->rect().adjusted(3, 0, -3, 0);
    QCOMPARE(f.edtcallsign->cursorPositionAt({inside.left(), middle}), 0);
    QCOMPARE(f.edtcallsign->cursorPositionAt({inside.right(), middle}), 6);
}

void TstControls::windowKeptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("fits: where designed")
        << QRect(387, 218, 980 / 2, 500) << screen << QPoint(387, 218);
    // Scale 2 on 1280x800: the bottom 14 px were off the screen.
    QTest::newRow("bottom off") << QRect(516, 290, 700, 524) << screen << QPoint(516, 276);
    QTest::newRow("right off") << QRect(900, 100, 500, 300) << screen << QPoint(780, 100);
    QTest::newRow("panel below the screen's top")
        << QRect(100, 10, 300, 300) << QRect(0, 32, 1280, 768) << QPoint(100, 32);
    QTest::newRow("larger than the screen") << QRect(50, 50, 1400, 900) << screen << QPoint(0, 0);
    QTest::newRow("second screen")
        << QRect(1500, 700, 400, 300) << QRect(1280, 0, 1920, 1080) << QPoint(1500, 700);
}

void TstControls::windowKeptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(Design::placeWithin(frame, available), placed);
}

QTEST_MAIN(TstControls)
void TstControls::fontSizeIsTheLargestThatFits_data()
{
    // Families of other proportions than the usual sans serif, each new to
    // the predictor, which takes its first measurement at the first height.
    QTest::addColumn<QString>("family");
    QTest::newRow("window's font") << QApplication::font().family();
    QTest::newRow("monospace") << QStringLiteral("DejaVu Sans Mono");
    QTest::newRow("math") << QStringLiteral("DejaVu Math TeX Gyre");
    QTest::newRow("serif") << QStringLiteral("DejaVu Serif");
}

void TstControls::fontSizeIsTheLargestThatFits()
{
    QFETCH(QString, family);
    const QFont font(family);
    // Heights in both directions, so that the first measurement is taken
    // far from most of the sizes asked about.
    QList<int> heights;
    for (int h = 40; h >= 2; h -= 3)
        heights.append(h);
    for (int h = 3; h <= 80; ++h)
        heights.append(h);
    for (int lineHeight : heights) {
        int largest = 1;
        for (int pixels = 1; pixels <= lineHeight; ++pixels) {
            QFont f = font;
            f.setPixelSize(pixels);
            if (QFontMetrics(f).height() <= lineHeight)
                largest = pixels;
        }
        QCOMPARE(FittingPixelSize(font, lineHeight), largest);
    }
}

// Each caption's text, as its font measures it, inside the part of its
// control that draws it, and no two captions touching. Under Wine, with the
// system's fonts (scripts/windows-test): a serif stand-in for the dialog
// font clipped "2.Gravar" and ran "V1.3" into the link.
void TstControls::everyCaptionFitsItsControl()
{
    WindowRig rig;
    MainWindow& mainWindow = rig.make();
    WindowControls f(mainWindow);
    f.MenuItem1->trigger(); // the troubleshooting panel's captions too
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    qInfo("font: %s, %d px", qPrintable(QFontInfo(mainWindow.font()).family()),
          QFontInfo(mainWindow.font()).pixelSize());

    struct Caption {
        QWidget* control;
        QRect text; // in the window's coordinates
    };
    QList<Caption> captions;
    for (QWidget* w : mainWindow.findChildren<QWidget*>()) {
        QString text;
        Qt::Alignment alignment;
        const QRect room = captionRoom(w, &text, &alignment);
        if (!w->isVisibleTo(&mainWindow) || room.isEmpty() || text.trimmed().isEmpty()
            || covered(w))
            continue;
        const QFontMetrics metrics = w->fontMetrics();
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        const QString where = QStringLiteral("%1 \"%2\" (%3): %4x%5 px in %6x%7")
                                  .arg(w->objectName(), text, w->font().family())
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(room.width())
                                  .arg(room.height());
        QVERIFY2(size.width() <= room.width() && size.height() <= room.height(), qPrintable(where));
        const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, alignment, size, room);
        captions.append({w, QRect(w->mapTo(&mainWindow, drawn.topLeft()), drawn.size())});
    }
    QVERIFY(captions.size() >= 10);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        for (qsizetype j = i + 1; j < captions.size(); ++j) {
            // Touching counts: one pixel apart at least.
            QVERIFY2(!captions[i].text.adjusted(-1, -1, 1, 1).intersects(captions[j].text),
                     qPrintable(captions[i].control->objectName() + QStringLiteral(" and ")
                                + captions[j].control->objectName()));
        }
    }
}

// Each outcome the line shows, read from the window's pixels: its words are
// drawn whole (the same ink as the same text drawn alone with all the room it
// wants: nothing clipped by the line's room, by the window's edge or by
// another control, and nothing cut short with "…"), at least what happened
// and when. Under Wine (scripts/windows-test) in the Windows build's fonts.
void TstControls::everyOutcomeReadsWhole()
{
    const QString port = QStringLiteral("/dev/ttyUSB0");
    BoardOptions badField;
    badField.badField = true;
    WindowRig rig;
    rig.line = std::make_shared<FakeLine>(badField);
    rig.line->openableDevices = {port};
    rig.ports->names = {port};
    auto link = std::make_unique<FakeSerialLink>(rig.line);
    FakeSerialLink* wire = link.get();
    MainWindow& mainWindow = rig.make(std::move(link));
    WindowControls f(mainWindow);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    auto* line = mainWindow.findChild<QLabel*>(QStringLiteral("resultado"));
    const QColor background = mainWindow.palette().color(QPalette::Window);
    QStringList shown;

    const auto readsWhole = [&](const QString& pattern) {
        QVERIFY(line->isVisible());
        shown.append(line->text());
        // What happened and when, at least; the rest as the line's own forms.
        const QRegularExpression said(
            QStringLiteral("^(%1) às \\d\\d:\\d\\d(: .+)?$").arg(pattern));
        QVERIFY2(said.match(line->text()).hasMatch(), qPrintable(line->text()));
        const QRect at = line->geometry();
        QVERIFY2(mainWindow.rect().contains(at), qPrintable(line->text()));
        for (QWidget* w : mainWindow.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != line && !w->isWindow() && w->isVisible())
                QVERIFY2(!w->geometry().intersects(at), qPrintable(w->objectName()));
        }
        const QRect painted = inkBox(mainWindow.grab(at).toImage(), background);
        QLabel alone;
        alone.setTextFormat(Qt::PlainText);
        alone.setWordWrap(true);
        alone.setAlignment(line->alignment());
        alone.setFont(line->font());
        alone.setPalette(line->palette());
        alone.setText(line->text());
        alone.resize(at.width(), alone.heightForWidth(at.width()) + at.height());
        const QRect whole = inkBox(alone.grab().toImage(), background);
        QVERIFY2(!painted.isEmpty() && painted.size() == whole.size(),
                 qPrintable(QStringLiteral("\"%1\": %2x%3 px painted, %4x%5 px whole")
                                .arg(line->text())
                                .arg(painted.width())
                                .arg(painted.height())
                                .arg(whole.width())
                                .arg(whole.height())));
    };
    const auto exchange = [&](QPushButton* button) {
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.Button2->isEnabled() || f.cmbSerial->count() == 0, 20000);
    };

    // The longest reason: the board's report holds a bad field.
    exchange(f.Button2);
    readsWhole(QStringLiteral("Leitura falhou|Leitura de %1 falhou").arg(port));
    if (QTest::currentTestFailed())
        return;
    rig.line->board = BoardLogic();
    exchange(f.Button2);
    readsWhole(QStringLiteral("Lido|Lido de %1").arg(port));
    if (QTest::currentTestFailed())
        return;
    exchange(f.Button1);
    readsWhole(QStringLiteral("Gravado|Gravado em %1").arg(port));
    if (QTest::currentTestFailed())
        return;

    // Saved to and opened from a long path.
    QTemporaryDir dir;
    const QString path =
        dir.filePath(QStringLiteral("uma pasta de nome comprido/quelmaro-configuracoes.json"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    rig.dialogs->filePath = path;
    f.MenuItem2->trigger();
    readsWhole(QStringLiteral("Salvo|Salvo em %1").arg(QRegularExpression::escape(path)));
    if (QTest::currentTestFailed())
        return;
    rig.dialogs->filePath = path + QStringLiteral(".nada");
    f.MenuItem3->trigger();
    readsWhole(QStringLiteral("Não aberto|Não foi possível abrir %1")
                   .arg(QRegularExpression::escape(path + QStringLiteral(".nada"))));
    if (QTest::currentTestFailed())
        return;

    // A write the unplug stopped, then the adapter gone.
    auto* engine = mainWindow.findChild<ExchangeEngine*>(QStringLiteral("engine"));
    connect(engine, &ExchangeEngine::logData, wire, [&](const QByteArray& bytes) {
        if (bytes == mainWindow.settingsText())
            QTimer::singleShot(0, wire, [&] {
                wire->loseLine(QStringLiteral("o dispositivo foi removido"));
                rig.ports->names.clear();
            });
    });
    exchange(f.Button1);
    QTRY_VERIFY(f.cmbSerial->count() == 0
                && line->toolTip().contains(QStringLiteral("desconectado")));
    readsWhole(QStringLiteral("Gravação falhou|Gravação em %1 falhou").arg(port));
    if (QTest::currentTestFailed())
        return;
    qInfo("%s", qPrintable(shown.join(QStringLiteral(" / "))));
}

#include "tst_controls.moc"
