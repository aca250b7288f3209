// The log's rows without a widget: line ends as the board sends them, where
// rows are cut for a width (measured here in characters, so the cuts are
// exact whatever the fonts), and the first row an edit changed, which is all
// a view repaints.
#include "LogRows.h"

#include <QTest>

#include <map>

namespace {

// Every character one unit wide, but for characters of no width.
qreal oneEach(QChar c)
{
    return c == QChar(0x200B) || c.isMark() ? 0 : 1;
}

QString rowsOf(const LogRows& rows)
{
    QStringList texts;
    for (qint64 row = rows.firstRow(); row <= rows.lastRow(); ++row)
        texts.append(rows.row(row).text);
    return texts.join(u'|');
}

} // namespace

class TstLogRows : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
    void rowsCutToTheirWidth_data();
    void rowsCutToTheirWidth();
    void editsSayWhereTheyBegan();
};

void TstLogRows::lineEnds_data()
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

void TstLogRows::lineEnds()
{
    QFETCH(QList<QByteArray>, raw);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    LogRows rows(oneEach);
    for (const QByteArray& piece : raw)
        rows.appendRaw(piece);
    if (!line.isEmpty())
        rows.addLine(line);
    QCOMPARE(rows.toPlainText(), shown);
}

void TstLogRows::rowsCutToTheirWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("rows"); // the line's rows, joined by '|'
    // Ten units wide.
    QTest::newRow("a word goes on whole") << "abc defgh ijk"
                                          << "abc defgh |ijk";
    QTest::newRow("a blank that does not fit stays") << "abcdefghij klm"
                                                     << "abcdefghij |klm";
    QTest::newRow("a path is cut at its separators") << "/tmp/quelmaro/x"
                                                     << "/tmp/|quelmaro/x";
    QTest::newRow("no separator: cut where full")
        << QString(25, u'U') << "UUUUUUUUUU|UUUUUUUUUU|UUUUU";
    QTest::newRow("a tab is four blanks") << "ab\tcdefgh"
                                          << "ab    |cdefgh";
    // Twice what fits of the narrowest character, at least 16.
    QTest::newRow("characters of no width fill rows too") << QString(45, QChar(0x200B))
                                                          << QString(20, QChar(0x200B)) + u'|'
            + QString(20, QChar(0x200B)) + u'|' + QString(5, QChar(0x200B));
}

void TstLogRows::rowsCutToTheirWidth()
{
    QFETCH(QString, line);
    QFETCH(QString, rows);
    LogRows log(oneEach);
    log.cutAgain(10);
    log.addLine(line);
    QCOMPARE(rowsOf(log), rows + "|"); // and the empty row the next line starts in
    QCOMPARE(log.toPlainText(), QString(line).replace(u'\t', QStringLiteral("    ")) + u'\n');
    // Cut again for a wider log, the line comes back whole.
    log.cutAgain(100);
    QCOMPARE(log.row(log.firstRow()).text, QString(line).replace(u'\t', QStringLiteral("    ")));
}

void TstLogRows::editsSayWhereTheyBegan()
{
    // A view repaints from the row an edit returns: no row before it may
    // have changed, also when a hex row not yet full is replaced or the
    // oldest rows go.
    LogRows log(oneEach);
    log.cutAgain(40);          // a hex row takes two rows
    QStringList changedBefore; // rows an edit changed ahead of the row it returned
    const auto edit = [&](const auto& change) {
        std::map<qint64, QString> before;
        for (qint64 row = log.firstRow(); row <= log.lastRow(); ++row)
            before[row] = log.row(row).text;
        const qint64 first = change();
        for (qint64 row = log.firstRow(); row < first; ++row)
            if (before[row] != log.row(row).text)
                changedBefore.append(before[row] + " -> " + log.row(row).text);
        return first;
    };
    edit([&] { return log.addLine(QStringLiteral("VOX v1.3")); });
    edit([&] { return log.setView(LogRows::View::Hex); });
    const qint64 hexRow = edit([&] { return log.appendRaw("ab"); });
    // The row not yet full is replaced in place, from its own row.
    QCOMPARE(edit([&] { return log.appendRaw("cd"); }), hexRow);
    QVERIFY2(rowsOf(log).startsWith(QStringLiteral("VOX v1.3|61 62 63 64")),
             qPrintable(rowsOf(log)));
    QCOMPARE(edit([&] { return log.addLine(QStringLiteral("Porta fechada")); }), hexRow);
    QVERIFY2(rowsOf(log).endsWith(QStringLiteral("|Porta fechada|")), qPrintable(rowsOf(log)));
    QVERIFY2(changedBefore.isEmpty(), qPrintable(changedBefore.join(u'\n')));

    // A full log keeps its rows' numbers as the oldest go.
    log.setView(LogRows::View::Text);
    QByteArray many;
    for (int i = 0; i < LogRows::kMaxRows; ++i)
        many += "linha\n";
    log.appendRaw(many);
    QCOMPARE(log.rowCount(), LogRows::kMaxRows);
    const qint64 last = log.lastRow();
    QCOMPARE(log.appendRaw("fim\n"), last);
    QCOMPARE(log.lastRow(), last + 1);
    QCOMPARE(log.row(last).text, QStringLiteral("fim"));
}

QTEST_GUILESS_MAIN(TstLogRows)
#include "tst_logrows.moc"
