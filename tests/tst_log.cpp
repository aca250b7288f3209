// The troubleshooting log: line ends as the board sends them, a bound on
// what it keeps, endless lines, following the end, selecting, copying and
// saving.
#include "LogMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A log of the size it has in the window at 96 dpi, shown.
struct ShownLog {
    LogMemo log;
    ShownLog()
    {
        log.resize(166, 144);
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

} // namespace

class TstLog : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
    void keepsTheMostRecentRows();
    void endlessLineIsCutIntoRows();
    void followsTheEndUnlessScrolledUp();
    void selectAndCopy();
    void saveLog();
};

void TstLog::lineEnds_data()
{
    QTest::addColumn<QList<QByteArray>>("raw");
    QTest::addColumn<QString>("line"); // added after the raw data, if any
    QTest::addColumn<QString>("shown");
    using L = QList<QByteArray>;
    QTest::newRow("CR LF, LF, lone CR") << L{"a\r\nb\nc\rd"} << ""
                                        << "a\nb\nc\nd";
    QTest::newRow("CR LF split between reads") << L{"a\r", "\nb"} << ""
                                               << "a\nb";
    QTest::newRow("character split between reads") << L{"\xC2", "\xA7z"} << ""
                                                   << "§z";
    QTest::newRow("zero byte and controls")
        << L{QByteArray("a\0b\x07", 4)} << "" << QStringLiteral("a\u2400b\u2407");
    QTest::newRow("wrong baud rate") << L{"\xAA\xAA"} << "" << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("line after raw data") << L{"end"} << "Porta aberta"
                                         << "end\nPorta aberta\n";
    QTest::newRow("line after a line end") << L{"end\n"} << "Porta aberta"
                                           << "end\nPorta aberta\n";
}

void TstLog::lineEnds()
{
    QFETCH(QList<QByteArray>, raw);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    LogMemo log;
    for (const QByteArray& piece : raw)
        log.appendRaw(piece);
    if (!line.isEmpty())
        log.addLine(line);
    QCOMPARE(log.toPlainText(), shown);
}

void TstLog::keepsTheMostRecentRows()
{
    ShownLog s;
    const int total = LogMemo::kMaxRows + 5000;
    for (int i = 0; i < total; i += 500)
        s.log.appendRaw(lines(i, i + 500).toUtf8());
    s.log.addLine(QStringLiteral("fim"));
    QCOMPARE(s.log.rowCount(), LogMemo::kMaxRows);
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

void TstLog::followsTheEndUnlessScrolledUp()
{
    ShownLog s;
    QScrollBar* bar = s.log.verticalScrollBar();
    s.log.appendRaw(lines(0, 100).toUtf8());
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    s.log.addLine(QStringLiteral("Resposta incompleta do dispositivo!"));
    QCOMPARE(bar->value(), bar->maximum()); // the reason of a failure is in view

    // Scrolled up to read: new lines leave the view where it is.
    bar->setValue(10);
    QVERIFY(!s.log.followsEnd());
    const QString shownTop = s.log.rowText(10);
    s.log.appendRaw(lines(100, 200).toUtf8());
    QCOMPARE(bar->value(), 10);
    QCOMPARE(s.log.rowText(bar->value()), shownTop);

    // Rows dropped at the front keep what the user reads in place.
    s.log.appendRaw(lines(200, 200 + LogMemo::kMaxRows - 250).toUtf8());
    QVERIFY(!s.log.followsEnd());
    QCOMPARE(s.log.rowText(bar->value()), shownTop);

    // Back at the end, it follows again.
    QTest::keyClick(&s.log, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(s.log.followsEnd());
    s.log.addLine(QStringLiteral("fim"));
    QCOMPARE(bar->value(), bar->maximum());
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
    LogMemo log;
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

QTEST_MAIN(TstLog)
#include "tst_log.moc"
