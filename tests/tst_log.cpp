// The troubleshooting log on screen (its rows alone: tst_logrows): a bound
// on what it keeps, endless lines (also of characters of no width), where rows
// wrap, following the end, selecting, copying and saving, colours that can
// be read, and the monitor's views chosen in the context menu.
#include "LogView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <map>

namespace {

// A log of the size it has in the window at 96 dpi, shown (or as wide as a
// window made larger, where hex rows hold 16 bytes).
constexpr int kWideLog = 640;
struct ShownLog {
    LogView log;
    explicit ShownLog(int width = 166)
    {
        log.resize(width, 144);
        log.show();
    }
};

QString lines(int from, int to)
{
    QString text;
    for (int i = from; i < to; ++i)
        text += QStringLiteral("linha %1\n").arg(i);
    return text;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a stretch of the log is painted with: the colour most of its pixels
// have (the background), and the one that stands out most from it (the
// text where a glyph covers whole pixels).
struct Painted {
    QRgb background = 0, text = 0;
};

Painted paintedIn(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++count[image.pixel(x, y) | 0xFF000000];
    Painted p;
    p.background = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                       return a.second < b.second;
                   })->first;
    p.text = p.background;
    for (const auto& [colour, n] : count)
        if (contrast(colour, p.background) > contrast(p.text, p.background))
            p.text = colour;
    return p;
}

QString hex(QRgb c)
{
    return QColor(c).name();
}

// The monitor's views in the log's context menu, as the user finds them:
// each entry's caption, and the one checked.
struct ViewChoices {
    QStringList captions;
    QString checked;
};

ViewChoices viewChoices(LogView& log, const QString& choose = {})
{
    ViewChoices found;
    std::unique_ptr<QMenu> menu(log.createContextMenu());
    QMenu* views = nullptr;
    for (const QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Exibição do monitor"))
            views = a->menu();
    if (!views)
        return found;
    for (QAction* a : views->actions()) {
        found.captions.append(a->text());
        if (a->isChecked())
            found.checked += a->text();
        if (a->text() == choose)
            a->trigger();
    }
    return found;
}

// "[   1.234 s] ": when a line began, since the monitor started.
const QString kStamp = QStringLiteral("\\[ *\\d+\\.\\d{3} s\\] ");

QString rowsIn(const LogView& log)
{
    QStringList rows;
    for (int row = 0; row < log.rowCount(); ++row)
        rows.append(log.rowText(row));
    return rows.join(u'|');
}

} // namespace

class TstLog : public QObject {
    Q_OBJECT
private slots:
    void keepsTheMostRecentRows();
    void endlessLineIsCutIntoRows();
    void charactersOfNoWidthStillFillRows_data();
    void charactersOfNoWidthStillFillRows();
    void longLinesWrapAtSeparators();
    void readableInLightAndDarkThemes_data();
    void readableInLightAndDarkThemes();
    void followsTheEndUnlessScrolledUp();
    void showsAtOnceThenOncePerFrame();
    void selectAndCopy();
    void saveLog();
    void monitorViews_data();
    void monitorViews();
    void viewAppliesFromItsChoice();
    void viewsAtLineBoundaries_data();
    void viewsAtLineBoundaries();
    void wordsWrapWhole_data();
    void wordsWrapWhole();
    void underscoresStayInTheirRow_data();
    void underscoresStayInTheirRow();
    void columnsLineUp();
    void selectionStaysOnItsTextWhenRowsGo();
    void clearFromTheMenu();
};

void TstLog::keepsTheMostRecentRows()
{
    ShownLog s;
    const int total = LogView::kMaxRows + 5000;
    for (int i = 0; i < total; i += 500)
        s.log.appendRaw(lines(i, i + 500).toUtf8());
    s.log.addLine(QStringLiteral("fim"));
    QCOMPARE(s.log.rowCount(), LogView::kMaxRows);
    const QString kept = s.log.toPlainText();
    QVERIFY(kept.endsWith(QStringLiteral("linha %1\nfim\n").arg(total - 1)));
    // The oldest rows went, whole rows at a time.
    QVERIFY2(kept.startsWith(QStringLiteral("linha ")), qPrintable(kept.left(20)));
    QVERIFY(s.log.followsEnd());
    // Emptied by the monitor's start.
    s.log.clearLog();
    QCOMPARE(s.log.toPlainText(), QString());
}

void TstLog::endlessLineIsCutIntoRows()
{
    ShownLog s;
    // A board at the wrong baud rate: no line end, ever.
    const QByteArray chunk(48, 'U');
    for (int i = 0; i < 500; ++i)
        s.log.appendRaw(chunk);
    // One line when copied or saved, many rows of the log's width on screen.
    QCOMPARE(s.log.toPlainText(), QString(500 * 48, u'U'));
    QVERIFY(s.log.rowCount() > 100);
    const int widest = s.log.viewport()->width();
    for (int row = 0; row < s.log.rowCount(); ++row) {
        const int w = s.log.fontMetrics().horizontalAdvance(s.log.rowText(row));
        QVERIFY2(w <= widest, qPrintable(QStringLiteral("row %1: %2 px").arg(row).arg(w)));
    }
    s.log.selectAll();
    QCOMPARE(s.log.selectedText(), QString(500 * 48, u'U'));
}

void TstLog::charactersOfNoWidthStillFillRows_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("zero-width spaces") << QStringLiteral("\u200B");
    QTest::newRow("combining accents") << QStringLiteral("\u0301");
    QTest::newRow("accents on letters") << QStringLiteral("e\u0301");
}

void TstLog::charactersOfNoWidthStillFillRows()
{
    // They never fill a row by width: a row that grew by them alone was laid
    // out whole on every paint, ever longer.
    QFETCH(QString, unit);
    ShownLog s;
    const QString text = unit.repeated(20000 / int(unit.size()));
    const QByteArray bytes = text.toUtf8();
    for (qsizetype at = 0; at < bytes.size(); at += 48)
        s.log.appendRaw(bytes.mid(at, 48));
    int longest = 0;
    for (int row = 0; row < s.log.rowCount(); ++row)
        longest = std::max(longest, int(s.log.rowText(row).size()));
    // Far more than fits of any character, far less than the run.
    QVERIFY2(longest <= s.log.viewport()->width(), qPrintable(QString::number(longest)));
    QCOMPARE(s.log.toPlainText(), text); // still one line when copied or saved
    s.log.grab();
}

void TstLog::longLinesWrapAtSeparators()
{
    ShownLog s;
    const QString path = QStringLiteral("Salvo em /tmp/quelmaro/backup-2026-12-16/"
                                        "anterior.txt, ok");
    s.log.addLine(QStringLiteral("VOX"));
    s.log.addLine(path);
    QString rows;
    QStringList cut;
    for (int row = 1; row < s.log.rowCount() && rows.size() < path.size(); ++row) {
        rows += s.log.rowText(row);
        cut.append(s.log.rowText(row));
    }
    QCOMPARE(rows, path);
    QVERIFY2(cut.size() > 2, qPrintable(cut.join(u'|')));
    // Every row but the last ends where a word or a folder does: never
    // inside a name ("backup-" then "2026…", "anterior." then "txt").
    for (qsizetype i = 0; i + 1 < cut.size(); ++i)
        QVERIFY2(QStringLiteral(" /").contains(cut[i].back()), qPrintable(cut.join(u'|')));
    QCOMPARE(s.log.toPlainText(), QStringLiteral("VOX\n") + path + u'\n');

    // A selection in the part that goes on in the next row goes with it.
    LogView log;
    log.resize(166, 144);
    log.appendRaw("/dev/ttyUSB0");
    log.selectAll();
    log.appendRaw("/quelmaro/configuracao");
    QCOMPARE(log.selectedText(), QStringLiteral("/dev/ttyUSB0"));
}

void TstLog::readableInLightAndDarkThemes_data()
{
    QTest::addColumn<QPalette>("theme");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    QTest::newRow("light") << QApplication::style()->standardPalette();
    QTest::newRow("dark") << dark;
}

void TstLog::readableInLightAndDarkThemes()
{
    QFETCH(QPalette, theme);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(theme);
    ShownLog s;
    s.log.addLine(QStringLiteral("Porta aberta"));
    s.log.appendRaw("VOX v1.3 |||| IIII ---- ====\r\n");
    const int h = s.log.fontMetrics().lineSpacing();
    const QPoint origin = s.log.viewport()->mapTo(&s.log, QPoint(0, 0));
    const QRect secondRow(origin + QPoint(0, h), QSize(s.log.viewport()->width(), h));

    const Painted plain = paintedIn(s.log.grab().toImage(), secondRow);
    // The terminal's lime, on a background it reads on (4.5:1 at least).
    QCOMPARE(hex(plain.text), hex(qRgb(0, 255, 0)));
    QVERIFY2(contrast(plain.text, plain.background) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1")
                            .arg(hex(plain.text), hex(plain.background))
                            .arg(contrast(plain.text, plain.background), 0, 'f', 2)));

    s.log.selectAll();
    const QRect selectedPart = secondRow.adjusted(0, 0, -secondRow.width() / 2, 0);
    const Painted selected = paintedIn(s.log.grab().toImage(), selectedPart);
    QVERIFY2(contrast(selected.text, selected.background) >= 4.5,
             qPrintable(QStringLiteral("selected: %1 on %2: %3:1")
                            .arg(hex(selected.text), hex(selected.background))
                            .arg(contrast(selected.text, selected.background), 0, 'f', 2)));
    QVERIFY(selected.background != plain.background); // the selection shows
    QApplication::setPalette(before);
}

void TstLog::followsTheEndUnlessScrolledUp()
{
    ShownLog s;
    QScrollBar* bar = s.log.verticalScrollBar();
    s.log.appendRaw(lines(0, 100).toUtf8());
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    s.log.addLine(QStringLiteral("Resposta incompleta do dispositivo!"));
    QCOMPARE(bar->value(), bar->maximum()); // the reason of a failure is in view
    // The bar shows what came soon after, and at once when the user reaches
    // for it: one notch of the wheel up from the end, not from a stale end.
    QTRY_COMPARE(bar->maximum() + bar->pageStep(), s.log.rowCount());
    s.log.appendRaw(lines(100, 110).toUtf8());
    const QPointF inside(10, 10);
    QWheelEvent notchUp(inside, s.log.viewport()->mapToGlobal(inside), {}, {0, 120}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.log.viewport(), &notchUp);
    QCOMPARE(bar->maximum() + bar->pageStep(), s.log.rowCount());
    QVERIFY2(bar->value() < bar->maximum() && bar->value() > bar->maximum() - bar->pageStep(),
             qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
    QVERIFY(!s.log.followsEnd());

    // Scrolled up to read: new lines leave the view where it is.
    bar->setValue(10);
    QVERIFY(!s.log.followsEnd());
    const QString shownTop = s.log.rowText(10);
    s.log.appendRaw(lines(100, 200).toUtf8());
    QCOMPARE(bar->value(), 10);
    QCOMPARE(s.log.rowText(bar->value()), shownTop);

    // Rows dropped at the front keep what the user reads in place.
    s.log.appendRaw(lines(200, 200 + LogView::kMaxRows - 250).toUtf8());
    QVERIFY(!s.log.followsEnd());
    QCOMPARE(s.log.rowText(bar->value()), shownTop);

    // Back at the end, it follows again.
    QTest::keyClick(&s.log, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(s.log.followsEnd());
    s.log.addLine(QStringLiteral("fim"));
    QCOMPARE(bar->value(), bar->maximum());
}

namespace {
struct PaintCount : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        n += e->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

void TstLog::showsAtOnceThenOncePerFrame()
{
    ShownLog s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.log));
    PaintCount paints;
    s.log.viewport()->installEventFilter(&paints);
    const QByteArray before = lines(100, 140).toUtf8(); // the scroll bar is up
    s.log.appendRaw(before);
    QTest::qWait(50);
    paints.n = 0;
    // After a quiet frame a piece is painted on the loop's next turn.
    s.log.appendRaw("PTT ON\r\n");
    QCoreApplication::processEvents();
    QCOMPARE(paints.n, 1);

    // Pieces within one frame are painted together, once it is over; the
    // view then stands where a log given them all at once stands.
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 40; ++i) {
        s.log.appendRaw(lines(i, i + 1).toUtf8());
        QCoreApplication::processEvents();
    }
    const bool withinAFrame = burst.elapsed() < 10;
    const int duringBurst = paints.n - 1;
    // Within a few frames (the scroll bar's own catching up comes later).
    QTRY_VERIFY_WITH_TIMEOUT(paints.n > 1 + duringBurst, 150);
    if (withinAFrame)
        QCOMPARE(duringBurst, 0);
    QTest::qWait(30);
    ShownLog whole;
    QVERIFY(QTest::qWaitForWindowExposed(&whole.log));
    whole.log.appendRaw(before + "PTT ON\r\n" + lines(0, 40).toUtf8());
    QTest::qWait(30);
    QCOMPARE(s.log.viewport()->grab().toImage(), whole.log.viewport()->grab().toImage());
}

void TstLog::selectAndCopy()
{
    ShownLog s;
    s.log.appendRaw("VOX v1.3\r\nCONFOK\r\n");
    QWidget* view = s.log.viewport();
    const int h = s.log.fontMetrics().lineSpacing();
    // A drag from the start of the first row to the far right of the second.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, h / 2));
    QTest::mouseMove(view, QPoint(view->width() - 2, h + h / 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 2, h + h / 2));
    QCOMPARE(s.log.selectedText(), QStringLiteral("VOX v1.3\nCONFOK"));
    s.log.grab(); // paints the selection

    QApplication::clipboard()->clear();
    QTest::keyClick(&s.log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&s.log, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("VOX v1.3\nCONFOK\n"));
    // New data while selected keeps the selection.
    s.log.appendRaw("ptt\r\n");
    QCOMPARE(s.log.selectedText(), QStringLiteral("VOX v1.3\nCONFOK\n"));
}

void TstLog::saveLog()
{
    LogView log;
    log.addLine(QStringLiteral("Porta aberta"));
    log.appendRaw("acentua\xC3\xA7\xC3\xA3o\r\nsem fim");
    QStringList entries;
    std::unique_ptr<QMenu> menu(log.createContextMenu());
    for (const QAction* a : menu->actions())
        entries.append(a->text());
    QVERIFY2(entries.contains(QStringLiteral("Salvar log…")), qPrintable(entries.join(u'|')));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(saved.readAll()),
             QStringLiteral("Porta aberta\nacentuação\nsem fim"));
    // A place that cannot be written says why, and is not reported saved.
    QVERIFY(!log.saveTo(dir.filePath(QStringLiteral("no/such/dir/log.txt")), &error));
    QVERIFY(!error.isEmpty());
}

void TstLog::monitorViews_data()
{
    QTest::addColumn<QString>("choice"); // the context menu's entry
    QTest::addColumn<QString>("shown");  // a pattern for all the log shows
    using R = QRegularExpression;
    QTest::newRow("text") << "Texto" << R::escape(QStringLiteral("VOX v1.3\n§0512003000010\n"));
    QTest::newRow("timestamps") << "Com o tempo de cada linha"
                                << kStamp + "VOX v1\\.3\n" + kStamp + "§0512003000010\n";
    // 27 bytes: a full row, and the rest as it would print now, the line
    // not yet ended.
    QTest::newRow("hex")
        << "Hexadecimal"
        << R::escape(QStringLiteral("56 4f 58 20 76 31 2e 33 0d 0a c2 a7 30 35 31 32"
                                    "  |VOX v1.3....0512|\n")
                     + QStringLiteral("30 30 33 30 30 30 30 31 30 0d 0a").leftJustified(47)
                     + "  |003000010..|");
}

void TstLog::monitorViews()
{
    // The same bytes from the board, in the pieces the port gives them (a
    // CR LF and a character split), in the view chosen from the menu.
    QFETCH(QString, choice);
    QFETCH(QString, shown);
    const QList<QByteArray> pieces{"VOX v1.3\r", "\n\xC2",
                                   "\xA7"
                                   "0512003",
                                   "000010\r\n"};
    ShownLog s(kWideLog);
    const ViewChoices before = viewChoices(s.log, choice);
    QCOMPARE(before.captions,
             (QStringList{QStringLiteral("Texto"), QStringLiteral("Com o tempo de cada linha"),
                          QStringLiteral("Hexadecimal")}));
    QCOMPARE(before.checked, QStringLiteral("Texto")); // the default
    QCOMPARE(viewChoices(s.log).checked, choice);      // one at a time
    for (const QByteArray& piece : pieces)
        s.log.appendRaw(piece);
    const QString text = s.log.toPlainText();
    QVERIFY2(QRegularExpression(u'^' + shown + u'$').match(text).hasMatch(), qPrintable(text));

    // At the window's smallest size, hex rows of whole groups that fit.
    if (choice == QStringLiteral("Hexadecimal")) {
        ShownLog narrow;
        viewChoices(narrow.log, choice);
        for (const QByteArray& piece : pieces)
            narrow.log.appendRaw(piece);
        QCOMPARE(narrow.log.toPlainText(),
                 QStringLiteral("56 4f 58 20  |VOX |\n76 31 2e 33  |v1.3|\n0d 0a c2 a7  |....|\n"
                                "30 35 31 32  |0512|\n30 30 33 30  |0030|\n30 30 30 31  |0001|\n"
                                "30 0d 0a     |0..|"));
    }

    // The default shows what a log never set to any view does.
    LogView untouched;
    for (const QByteArray& piece : pieces)
        untouched.appendRaw(piece);
    QCOMPARE(untouched.toPlainText(), QStringLiteral("VOX v1.3\n§0512003000010\n"));

    // The menu keeps its other entries.
    QStringList entries;
    std::unique_ptr<QMenu> menu(s.log.createContextMenu());
    for (const QAction* a : menu->actions())
        entries.append(a->text());
    for (const char* entry : {"Copiar", "Selecionar tudo", "Salvar log…"})
        QVERIFY2(entries.contains(QString::fromUtf8(entry)), qPrintable(entries.join(u'|')));
}

void TstLog::viewAppliesFromItsChoice()
{
    ShownLog s(kWideLog);
    const auto expect = [&](const QString& pattern) {
        const QString text = s.log.toPlainText();
        return QRegularExpression(u'^' + pattern + u'$',
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch();
    };
    using R = QRegularExpression;
    // In the middle of a line: what is shown stays, the stamps begin with
    // the next line.
    s.log.appendRaw("antes\r\nme");
    viewChoices(s.log, QStringLiteral("Com o tempo de cada linha"));
    s.log.appendRaw("io\r\nVOX");
    QVERIFY2(expect(R::escape(QStringLiteral("antes\nmeio\n")) + kStamp + "VOX"),
             qPrintable(s.log.toPlainText()));

    // Hex rows start on a line of their own; the row not yet full grows in
    // place as bytes come, never shown twice.
    viewChoices(s.log, QStringLiteral("Hexadecimal"));
    s.log.appendRaw("ok");
    s.log.appendRaw("\r\n");
    const QString okRow = QStringLiteral("6f 6b 0d 0a") + QString(36, u' ') + "  |ok..|";
    QVERIFY2(expect(".*VOX\n" + R::escape(okRow)), qPrintable(s.log.toPlainText()));

    // A line of the log ends the row held back, in the order things came.
    s.log.addLine(QStringLiteral("Porta fechada"));
    s.log.appendRaw(QByteArray(40, 'U'));
    const QString full = QStringLiteral("55 ").repeated(15) + "55  |" + QString(16, u'U') + '|';
    const QString part = QStringLiteral("55 ").repeated(7) + "55" + QString(24, u' ') + "  |"
        + QString(8, u'U') + '|';
    QVERIFY2(expect(".*VOX\n"
                    + R::escape(okRow + "\nPorta fechada\n" + full + '\n' + full + '\n' + part)),
             qPrintable(s.log.toPlainText()));
    // Each hex row whole in a row of the log's width, the one not yet full
    // included: one row per line.
    QVERIFY2(s.log.rowCount() == 8, qPrintable(rowsIn(s.log)));
    for (int row = 0; row < s.log.rowCount(); ++row) {
        const int w = s.log.fontMetrics().horizontalAdvance(s.log.rowText(row));
        QVERIFY2(w <= s.log.viewport()->width(), qPrintable(rowsIn(s.log)));
    }

    // Back to text: the row held back shows ended, then the bytes as they are.
    viewChoices(s.log, QStringLiteral("Texto"));
    s.log.appendRaw("fim");
    QVERIFY2(expect(".*" + R::escape(part + "\nfim")), qPrintable(s.log.toPlainText()));
}

void TstLog::viewsAtLineBoundaries_data()
{
    // Bytes shown in one view, then in another: where lines begin and end.
    QTest::addColumn<QString>("first"); // the view's menu entry
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("then"); // the next view's entry; empty: none
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("shown"); // a pattern for all the log shows
    using R = QRegularExpression;
    const QString timed = QStringLiteral("Com o tempo de cada linha");
    const QString hexRow = R::escape(QStringLiteral("30 31 32 33 34 35 36 37 38 39 61 62 63 64 "
                                                    "65 66  |0123456789abcdef|"));
    QTest::newRow("empty CR LF line unstamped")
        << timed << QByteArray("a\r\n\r\nb\r\n") << "" << QByteArray()
        << kStamp + "a\n\n" + kStamp + "b\n";
    QTest::newRow("empty LF line unstamped") << timed << QByteArray("a\n\nb\n") << ""
                                             << QByteArray() << kStamp + "a\n\n" + kStamp + "b\n";
    QTest::newRow("line after a lone CR stamped")
        << timed << QByteArray("a\rb\n") << "" << QByteArray() << kStamp + "a\n" + kStamp + "b\n";
    // A whole hex row at once after text that did not end its line.
    QTest::newRow("text, then a hex row")
        << "Texto" << QByteArray("abc") << "Hexadecimal" << QByteArray("0123456789abcdef")
        << "abc\n" + hexRow + "\n";
    QTest::newRow("stamped text, then a hex row")
        << timed << QByteArray("abc") << "Hexadecimal" << QByteArray("0123456789abcdef")
        << kStamp + "abc\n" + hexRow + "\n";
}

void TstLog::viewsAtLineBoundaries()
{
    QFETCH(QString, first);
    QFETCH(QByteArray, before);
    QFETCH(QString, then);
    QFETCH(QByteArray, after);
    QFETCH(QString, shown);
    ShownLog s(kWideLog);
    viewChoices(s.log, first);
    s.log.appendRaw(before);
    if (!then.isEmpty())
        viewChoices(s.log, then);
    if (!after.isEmpty())
        s.log.appendRaw(after);
    const QString text = s.log.toPlainText();
    QVERIFY2(QRegularExpression(u'^' + shown + u'$').match(text).hasMatch(), qPrintable(text));
}

void TstLog::wordsWrapWhole_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens"); // each must stay in one row
    QTest::newRow("a time") << QStringLiteral("Lido de /dev/ttyUSB0 às 00:12:08: 0512003000010")
                            << QStringList{"00:12:08:", "/dev/ttyUSB0", "0512003000010"};
    QTest::newRow("a backup's name")
        << QStringLiteral("Cópia em quelmaro-20261216-043838-dev_pts_2.json ok")
        << QStringList{"Cópia", "ok"};
    QTest::newRow("words") << QStringLiteral("A placa não confirmou as configurações gravadas.")
                           << QStringList{"configurações", "confirmou", "gravadas."};
}

void TstLog::wordsWrapWhole()
{
    // Rows end at blanks; a token is cut only when it alone is wider than
    // the log, and then at its separators.
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    ShownLog s;
    s.log.addLine(line);
    QStringList rows;
    for (int row = 0; row < s.log.rowCount(); ++row)
        if (!s.log.rowText(row).isEmpty())
            rows.append(s.log.rowText(row));
    QCOMPARE(rows.join(QString()), line);
    QVERIFY2(rows.size() > 1, qPrintable(rows.join(u'|')));
    const QFontMetrics metrics(s.log.font());
    const int room = s.log.viewport()->width();
    for (const QString& token : tokens) {
        if (metrics.horizontalAdvance(token) >= room - 8)
            continue;
        bool whole = false;
        for (const QString& row : rows)
            whole = whole || row.contains(token);
        QVERIFY2(whole, qPrintable(token + " in " + rows.join(u'|')));
    }
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        // A row cut inside a token holds nothing but that token's start.
        if (!rows[i].endsWith(u' '))
            QVERIFY2(!rows[i].contains(u' '), qPrintable(rows.join(u'|')));
    }
}

void TstLog::underscoresStayInTheirRow_data()
{
    QTest::addColumn<QString>("family"); // empty: the log's own font
    QTest::addColumn<int>("pixels");
    QTest::newRow("the log's font") << QString() << 0;
    // Fonts whose underscore reaches below their descent at small sizes.
    for (const int pixels : {11, 12, 13, 14, 15, 16, 17, 18, 20})
        QTest::newRow(qPrintable(QStringLiteral("DejaVu Sans %1 px").arg(pixels)))
            << QStringLiteral("DejaVu Sans") << pixels;
    QTest::newRow("Liberation Mono 12 px") << QStringLiteral("Liberation Mono") << 12;
}

void TstLog::underscoresStayInTheirRow()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    // Painted as a person sees it, rows coming one by one, each new row
    // painted alone over its own background: the underscores of a row are
    // painted, and the next row does not wipe them ("dev_pts_2" read
    // "dev pts 2").
    QWidget window;
    window.resize(200, 200);
    LogView log(&window);
    log.setGeometry(0, 0, 166, 144);
    if (!family.isEmpty()) {
        QFont font(family);
        font.setPixelSize(pixels);
        log.setFont(font);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint origin = log.viewport()->mapTo(&window, QPoint(0, 0));
    const int rows = 2 * QFontMetrics(log.font()).height();
    const auto limePixels = [&] {
        QTest::qWait(50);
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        int n = 0;
        for (int y = origin.y(); y < origin.y() + rows; ++y)
            for (int x = origin.x(); x < origin.x() + log.viewport()->width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                n += qGreen(c) > 40 && qGreen(c) > 2 * std::max(qRed(c), qBlue(c));
            }
        return n;
    };
    log.addLine(QStringLiteral("_ __ ___"));
    const int underscores = limePixels();
    QVERIFY(underscores > 0);
    log.addLine(QStringLiteral(" "));
    QCOMPARE(limePixels(), underscores);
}

void TstLog::columnsLineUp()
{
#ifdef Q_OS_WIN
    // Offscreen on Windows, Qt reads faces from a folder (DejaVu under Wine),
    // which lacks Windows' fixed font (Courier New): nothing to measure here.
    QSKIP("the offscreen platform on Windows has no Courier New");
#endif
    // The log's font gives every character one width, so that hex rows and
    // the stamps' column line up whatever the characters.
    ShownLog s;
    const QFontMetricsF metrics(s.log.font());
    for (const QString& text : {QStringLiteral("i"), QStringLiteral("W"), QStringLiteral("_"),
                                QStringLiteral("0"), QStringLiteral("|"), QStringLiteral(" ")})
        QCOMPARE(metrics.horizontalAdvance(text), metrics.horizontalAdvance(QStringLiteral("M")));
    viewChoices(s.log, QStringLiteral("Hexadecimal"));
    s.log.appendRaw(QByteArray("iiiiiiiiWWWWWWWW"));
    // The rows of narrow and wide characters are as wide as each other.
    const QStringList all = s.log.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(all.size(), 4);
    QCOMPARE(metrics.horizontalAdvance(all[0]), metrics.horizontalAdvance(all[1]));
}

void TstLog::selectionStaysOnItsTextWhenRowsGo()
{
    // A full log drops its oldest rows as new ones come: what was selected
    // stays selected (or goes with its rows), never new text.
    ShownLog s;
    for (int i = 0; i < LogView::kMaxRows; i += 500)
        s.log.appendRaw(lines(i, i + 500).toUtf8());
    s.log.selectAll();
    const QString selected = s.log.selectedText();
    s.log.appendRaw(QByteArray("nova 1\nnova 2\n"));
    const QString after = s.log.selectedText();
    QVERIFY2(!after.contains(QStringLiteral("nova")), qPrintable(after.right(40)));
    QVERIFY(selected.endsWith(after));
    QVERIFY(!after.isEmpty());
}

void TstLog::clearFromTheMenu()
{
    ShownLog s;
    s.log.addLine(QStringLiteral("Porta aberta"));
    std::unique_ptr<QMenu> menu(s.log.createContextMenu());
    QAction* clear = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Limpar"))
            clear = a;
    if (!clear)
        QFAIL("the log's menu has no \"Limpar\"");
    clear->trigger();
    QCOMPARE(s.log.toPlainText(), QString());
    s.log.addLine(QStringLiteral("depois"));
    QCOMPARE(s.log.toPlainText(), QStringLiteral("depois\n"));
}

QTEST_MAIN(TstLog)
#include "tst_log.moc"
