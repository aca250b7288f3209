#pragma once

#include "MonitorView.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <deque>
#include <functional>
#include <utility>

// The troubleshooting log's text, without a widget: whole lines from the
// exchanges and raw bytes from the monitor, kept as rows no wider than the
// log, the most recent ones only, with the selection made in them.
//
// Text is stored already cut into rows of the log's width (a long line goes
// on in the next row, from its last separator where the row has one, and is
// copied and saved whole), so that adding a byte is constant work and a view
// touches only the rows it shows. A row also holds a bounded number of
// characters, as characters of no width never fill it.
//
// The monitor's bytes are shown in the view chosen: as text, as text with
// the time of each line, or as hex with the text beside, cut by the same
// MonitorView the command line prints with, in rows of as many whole groups
// (16, 8 or 4 bytes) as the width holds; cut again for a new width, hex rows
// are made again from their bytes. A hex row not yet full shows at once and
// is replaced as its bytes come.
//
// A line wider than the log goes on from its last blank; a word wider than
// a row (a path) is cut only after a folder separator, so that no folder or
// file name is cut unless it is itself wider than a row.
//
// Rows are numbered from the first row ever added, so that a number survives
// rows dropped at the front. Every edit returns the first row it changed.
class LogRows {
public:
    // About 1 MiB of text: at 960 bytes a second, the last twenty minutes.
    static constexpr int kMaxRows = 20000;

    struct Row {
        QString text;
        qreal width = 0;
        bool continues = false; // the line goes on in the next row
        bool hex = false;       // a row of the monitor's hex view
    };
    // A place in the text: a row by its number and a column in it.
    struct Spot {
        qint64 row = 0;
        int column = 0;
        bool operator<(const Spot& o) const
        {
            return row < o.row || (row == o.row && column < o.column);
        }
        bool operator==(const Spot& o) const { return row == o.row && column == o.column; }
    };
    // How wide a character is drawn (as shown(), a tab never asked).
    using Advance = std::function<qreal(QChar)>;

    explicit LogRows(Advance advance);

    // A line of its own, even after raw data that did not end its line.
    qint64 addLine(const QString& line);
    // Bytes from the board as a line of their own (they may hold line ends).
    qint64 addLine(const QByteArray& bytes);
    // Bytes from the board as they come, in the monitor's view: CR LF, a
    // lone CR and a lone LF each make one line break, also when a CR LF pair
    // is split between two calls.
    qint64 appendRaw(const QByteArray& bytes);
    // Empties the log; the view's clock starts again (the monitor starts).
    void clear();

    // How appendRaw shows what comes from now on; what is already shown
    // stays as it is.
    enum class View { Text, Timestamps, Hex };
    qint64 setView(View view);
    View view() const;

    // Cuts every line again for this width (or for characters' new widths,
    // after a font change); the selection is dropped. Until the first call
    // rows are not cut by width.
    void cutAgain(qreal wrapWidth);
    qreal wrapWidth() const { return m_wrapWidth; }
    // Bytes a hex row holds at this width.
    int hexRowBytes() const { return m_view.hexRowBytes(); }

    int rowCount() const { return int(m_rows.size()); }
    qint64 firstRow() const { return m_dropped; }
    qint64 lastRow() const { return m_dropped + rowCount() - 1; }
    // A row by its number, firstRow() to lastRow().
    const Row& row(qint64 number) const { return m_rows[size_t(number - m_dropped)]; }
    // The rows of the line that row belongs to, first and last.
    std::pair<qint64, qint64> lineAround(qint64 row) const;

    // Everything held, rows of one line joined, lines ended by "\n" except
    // the last one.
    QString toPlainText() const;
    QString textBetween(Spot from, Spot to) const;
    Spot end() const;

    // The selection: it stays on its text as rows are cut and dropped.
    Spot anchor() const { return m_anchor; }
    Spot caret() const { return m_caret; }
    void setSelection(Spot anchor, Spot caret);
    bool hasSelection() const { return !(m_anchor == m_caret); }
    QString selectedText() const;

    // What a character shows as: control characters as their pictures ("␀"
    // for a zero byte, which would also end the text for some of Qt's text
    // paths).
    static QChar shown(QChar c);

private:
    void append(const QString& text);
    // The view's output, decoded as it comes.
    void showRaw(const QByteArray& bytes);
    // The view's hex row not yet full, shown as the log's last line.
    void showPendingRow();
    // Takes that row away again, to be shown anew with what comes; returns
    // the row where the log goes on.
    qint64 dropPendingRow();
    void appendChar(QChar c);
    // Hex rows made again, for the width, from the bytes they show.
    void appendHexRun(const QByteArray& bytes);
    // Starts the next row of the line; "full": the row has no room left, so
    // the line may go on from its last separator.
    void wrapRow(bool full);
    static bool isSeparator(QChar c);
    qreal textWidth(const QString& text) const;
    void breakLine();
    void dropOldRows();

    Advance m_advance;
    std::deque<Row> m_rows;
    qint64 m_dropped = 0; // rows dropped at the front since the start
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_lastWasCR = false;
    bool m_appendingHex = false; // what is appended is the hex view's
    MonitorView m_view;
    bool m_pendingRow = false; // the last line is the view's row not yet full
    qreal m_wrapWidth = 0;
    int m_rowChars = 64; // the most characters a row holds, set with the width
    Spot m_anchor, m_caret;
};
