#pragma once

#include "MonitorView.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QScrollBar>
#include <QStringDecoder>

#include <array>
#include <deque>

class QMenu;
class QPainter;

// The troubleshooting log: whole lines from the exchanges and raw bytes from
// the monitor. It keeps the most recent rows only and lays out nothing but
// what is added and what is visible, so a night of monitoring costs the same
// memory as a minute and an endless line costs what short lines cost.
//
// Why not a QPlainTextEdit: the log was one, and measured (bench/README.md
// and its history) at 3.7 % of a core for the 960 bytes/s stream, no better
// than a bare QPlainTextEdit shown the same (3.4 %); 15 % of the samples went
// into the text document (inserting, and laying the last line out again to
// place the cursor) and 27 % into painting (every visible line shaped again
// on each paint, the scroll bar repainted on every tick). A line without line
// ends, as a board at the wrong baud rate sends, was laid out whole on every
// tick and froze the window, and the document grew by about 90 MiB an hour.
// This widget measured 2.2 % against the bare QPlainTextEdit's 3.6 % (0.60),
// 0.45 of CuteCom's CPU beside it, and stays at 37 MiB after two hours.
//
// Text is stored already cut into rows of the log's width (a long line goes
// on in the next row, from its last separator where the row has one, and is
// copied and saved whole), so that adding a byte is constant work and
// painting touches only the rows on screen. A row also holds a bounded number
// of characters, as characters of no width never fill it. The view follows
// the end unless the user has scrolled up to read. The text can be selected
// with the mouse or Ctrl+A, copied with Ctrl+C or the context menu, and saved
// to a file from the context menu. It looks like a terminal, lime on black,
// whatever the theme.
//
// The monitor's bytes show in the view chosen in the context menu: as text,
// as text with the time of each line, or as hex with the text beside, cut
// by the same MonitorView the command line prints with. A hex row not yet
// full shows at once and is replaced as its bytes come.
class LogMemo final : public QAbstractScrollArea {
    Q_OBJECT
public:
    // About 1 MiB of text: at 960 bytes a second, the last twenty minutes.
    static constexpr int kMaxRows = 20000;
    static constexpr QRgb kForeground = 0xFF00FF00; // lime
    static constexpr QRgb kBackground = 0xFF000000;

    explicit LogMemo(QWidget* parent = nullptr);

    // A line of its own, even after raw data that did not end its line.
    void addLine(const QString& line);
    // Bytes from the board as a line of their own (they may hold line ends).
    void addLine(const QByteArray& bytes);
    // Bytes from the board as they come, in the monitor's view: CR LF, a
    // lone CR and a lone LF each make one line break, also when a CR LF pair
    // is split between two calls.
    void appendRaw(const QByteArray& bytes);
    // Empties the log; the view's clock starts again (the monitor starts).
    void clearLog();

    // How appendRaw shows what comes from now on; what is already shown
    // stays as it is.
    enum class View { Text, Timestamps, Hex };
    void setView(View view);
    View view() const;

    // Everything held, rows of one line joined, lines ended by "\n" except
    // the last one.
    QString toPlainText() const;
    QString selectedText() const;
    // The last row is in view and stays so as text comes.
    bool followsEnd() const;
    int rowCount() const { return int(m_rows.size()); }
    QString rowText(int row) const { return m_rows[size_t(row)].text; }

    void selectAll();
    void copy() const;
    // Writes what the log holds, UTF-8 with the system's line ends; on
    // failure returns the system's reason.
    bool saveTo(const QString& path, QString* error = nullptr) const;
    // The context menu's entries: "Copiar", "Selecionar tudo", "Salvar log…"
    // and the monitor's view ("Exibição do monitor": "Texto", "Com o tempo
    // de cada linha", "Hexadecimal").
    QMenu* createContextMenu();

signals:
    // Rows were added or changed (after the view was updated).
    void rowsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Row {
        QString text;
        qreal width = 0;
        bool continues = false; // the line goes on in the next row
    };
    // A place in the text: a row counted from the first row ever added (so
    // that it survives rows dropped at the front) and a column in it.
    struct Spot {
        qint64 row = 0;
        int column = 0;
        bool operator<(const Spot& o) const
        {
            return row < o.row || (row == o.row && column < o.column);
        }
        bool operator==(const Spot& o) const { return row == o.row && column == o.column; }
    };

    void append(const QString& text);
    // The view's output, decoded as it comes.
    void showRaw(const QByteArray& bytes);
    // The view's hex row not yet full, shown as the log's last line.
    void showPendingRow();
    // Takes that row away again, to be shown anew with what comes; returns
    // the row where the log goes on.
    qint64 dropPendingRow();
    void appendChar(QChar c);
    // Starts the next row of the line; "full": the row has no room left, so
    // the line may go on from its last separator.
    void wrapRow(bool full);
    static bool isSeparator(QChar c);
    qreal textWidth(const QString& text) const;
    void setWrapWidth();
    void breakLine();
    void finishAppend(qint64 firstChanged);
    void dropOldRows();
    void rewrap();
    void measureFont() const;
    // Adds a row's glyphs at "at" to the run drawn next; false (and nothing
    // added) when the row must be drawn the long way.
    bool addGlyphs(QPointF at, const QString& text);
    void drawGlyphs(QPainter& painter);
    struct Glyph {
        quint32 index; // 0: drawn the long way
        qreal advance;
    };
    Glyph glyphOf(QChar c) const;
    // "now": also the scroll bar, which otherwise follows a little later
    // while the view follows the end.
    void syncScrollBar(bool now);
    bool barShows(int maximum, int page, int value) const;
    void syncPendingScrollBar();
    qreal advance(QChar c) const;
    qreal wrapWidth() const;
    int lineHeight() const;
    int visibleRows() const;
    qint64 topRow() const { return m_dropped + verticalScrollBar()->value(); }
    Spot spotAt(const QPoint& viewportPos) const;
    qreal columnX(const Row& row, int column) const;
    QString textBetween(Spot from, Spot to) const;
    void setSelection(Spot anchor, Spot caret);
    void updateRows(qint64 from, qint64 to);
    QString decode(const QByteArray& bytes);

    std::deque<Row> m_rows;
    qint64 m_dropped = 0;  // rows dropped at the front since the start
    qint64 m_shownTop = 0; // the row at the top of what the viewport shows
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_lastWasCR = false;
    MonitorView m_view;
    bool m_pendingRow = false; // the last line is the view's row not yet full
    bool m_followEnd = true;
    bool m_syncing = false; // the scroll bar is being set from the text, not by the user
    QBasicTimer m_barTimer; // the scroll bar is behind the rows until it fires
    qint64 m_changedFrom = -1;
    mutable std::array<qreal, 128> m_asciiAdvance{};
    mutable std::array<quint32, 128> m_asciiGlyph{}; // 0: not in the font, drawn the long way
    mutable QRawFont m_raw;
    mutable QFontMetricsF m_metrics{QFont()};
    mutable QHash<char16_t, Glyph> m_otherGlyphs;
    QList<quint32> m_glyphs; // kept between paints, so as not to allocate
    QList<QPointF> m_positions;
    mutable int m_lineHeight = 1;
    mutable int m_ascent = 0;
    mutable bool m_measured = false;
    qreal m_wrapWidth = 0;
    int m_rowChars = 64; // the most characters a row holds, set with the width
    Spot m_anchor, m_caret;
    bool m_selecting = false;
};
