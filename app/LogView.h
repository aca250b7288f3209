#pragma once

#include "LogRows.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QScrollBar>

#include <array>

class QMenu;
class QPainter;

// The troubleshooting log on screen: the rows LogRows keeps, painted, with
// a scroll bar, a selection made with the mouse or the keys, and a context
// menu. It lays out nothing but what is added and what is visible, so a night
// of monitoring costs the same memory as a minute and an endless line costs
// what short lines cost.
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
// The view follows the end unless the user has scrolled up to read. The text
// can be selected with the mouse or Ctrl+A, copied with Ctrl+C or the context
// menu, and saved to a file from the context menu. It looks like a terminal,
// lime on black, whatever the theme. The monitor's view is chosen in the
// context menu.
class LogView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxRows = LogRows::kMaxRows;
    static constexpr QRgb kForeground = 0xFF00FF00; // lime
    static constexpr QRgb kBackground = 0xFF000000;
    using View = LogRows::View;

    explicit LogView(QWidget* parent = nullptr);

    // As LogRows' own, then shown.
    void addLine(const QString& line);
    void addLine(const QByteArray& bytes);
    void appendRaw(const QByteArray& bytes);
    void clearLog();
    void setView(View view);
    View view() const { return m_rows.view(); }

    QString toPlainText() const { return m_rows.toPlainText(); }
    QString selectedText() const { return m_rows.selectedText(); }
    // The last row is in view and stays so as text comes.
    bool followsEnd() const { return m_followEnd; }
    int rowCount() const { return m_rows.rowCount(); }
    QString rowText(int row) const { return m_rows.row(m_rows.firstRow() + row).text; }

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
    using Row = LogRows::Row;
    using Spot = LogRows::Spot;

    // Runs an edit of the rows (which returns the first row it changed) and
    // shows what changed.
    template <typename Edit>
    void edit(Edit&& change);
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
    // Shows the rows changed and the view's move since the last frame: at
    // once after a quiet frame, else when the frame is over.
    void requestFrame();
    void showFrame();
    qreal advance(QChar c) const;
    qreal wrapWidth() const;
    int lineHeight() const;
    int visibleRows() const;
    qint64 topRow() const { return m_rows.firstRow() + verticalScrollBar()->value(); }
    Spot spotAt(const QPoint& viewportPos) const;
    qreal columnX(const Row& row, int column) const;
    void setSelection(Spot anchor, Spot caret);
    void updateRows(qint64 from, qint64 to);

    LogRows m_rows;
    qint64 m_shownTop = 0;                       // the row at the top of what the viewport shows
    qint64 m_wantedTop = 0;                      // where it goes at the next frame
    qint64 m_changedFrom = -1, m_changedTo = -1; // rows to paint again at the next frame
    QBasicTimer m_frameTimer;
    QElapsedTimer m_lastFrame;
    bool m_followEnd = true;
    bool m_syncing = false; // the scroll bar is being set from the text, not by the user
    QBasicTimer m_barTimer; // the scroll bar is behind the rows until it fires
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
    bool m_selecting = false;
};
