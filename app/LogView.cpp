#include "LogView.h"

#include "MenuKey.h"
#include "Timings.h"

#include "Errors.h"
#include "FileStore.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTimerEvent>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Room between the frame and the text, as a text edit keeps.
constexpr int kMargin = 4;
// How late the scroll bar may show new rows while the view follows the end.
constexpr int kBarDelayMs = 250;
// Rows that come within a frame are shown together; what comes after a
// quiet frame at once.
constexpr qint64 kFrameMs = Timings::kFrame.count();

// A scroll bar that repaints only when it looks different. While rows come
// in its range grows every tick, but once the handle is small and at the
// bottom nothing it shows changes; a plain one repaints all the same.
class QuietScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Range, page and value at once: the handle may move in between (the
    // range grows before the value follows) and that must not count.
    void setAll(int maximum, int page, int value)
    {
        m_holding = true;
        setRange(0, maximum);
        setPageStep(page);
        setValue(value);
        m_holding = false;
        sliderChange(SliderValueChange);
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (m_holding)
            return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, this);
        const int ends = (value() == minimum() ? 1 : 0) | (value() == maximum() ? 2 : 0);
        if (change != SliderOrientationChange && handle == m_handle && ends == m_ends)
            return;
        m_handle = handle;
        m_ends = ends;
        QScrollBar::sliderChange(change);
    }

private:
    QRect m_handle;
    int m_ends = -1;
    bool m_holding = false;
};

} // namespace

LogView::LogView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_rows([this](QChar c) { return advance(c); })
{
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    verticalScrollBar()->installEventFilter(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Opaque, so that the scroll bar redrawn as rows come does not make the
    // panel behind it paint again.
    setAutoFillBackground(true);
    // A terminal's look, the same in light and dark themes: lime on black
    // reads at 15.3:1, where lime on the window's light grey read at 1.19:1.
    // A selection shows inverted.
    QPalette look = palette();
    look.setColor(QPalette::Base, QColor(kBackground));
    look.setColor(QPalette::Text, QColor(kForeground));
    look.setColor(QPalette::Highlight, QColor(kForeground));
    look.setColor(QPalette::HighlightedText, QColor(kBackground));
    setPalette(look);
    // A terminal's font too: hex rows and the time stamps line up in
    // columns only when every character is as wide as the others.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(std::max(1, QFontInfo(font()).pixelSize()));
    setFont(fixed);
    // The font change cut the rows for the log's width; were the fixed font
    // the one it had, nothing would have.
    if (m_rows.wrapWidth() <= 0)
        rewrap();
}

template <typename Edit>
void LogView::edit(Edit&& change)
{
    const qint64 endBefore = m_rows.lastRow();
    const qint64 first = change();
    // Rows may have gone at the end too: a hex row not yet full is replaced.
    const qint64 to = std::max(endBefore, m_rows.lastRow());
    const qint64 from = std::max(first, m_rows.firstRow());
    m_changedFrom = m_changedFrom < 0 ? from : std::min(m_changedFrom, from);
    m_changedTo = std::max(m_changedTo, to);
    syncScrollBar(false);
    emit rowsChanged();
}

void LogView::addLine(const QString& line)
{
    edit([&] { return m_rows.addLine(line); });
}

void LogView::addLine(const QByteArray& bytes)
{
    edit([&] { return m_rows.addLine(bytes); });
}

void LogView::appendRaw(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        edit([&] { return m_rows.appendRaw(bytes); });
}

void LogView::setView(View view)
{
    if (view != m_rows.view())
        edit([&] { return m_rows.setView(view); });
}

void LogView::clearLog()
{
    m_rows.clear();
    m_changedFrom = m_changedTo = -1;
    m_followEnd = true;
    syncScrollBar(true);
    viewport()->update();
    emit rowsChanged();
}

void LogView::selectAll()
{
    setSelection({m_rows.firstRow(), 0}, m_rows.end());
}

void LogView::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

bool LogView::saveTo(const QString& path, QString* error) const
{
    QString text = toPlainText();
#ifdef Q_OS_WIN
    // A text file as Notepad shows it.
    text.replace(u'\n', QStringLiteral("\r\n"));
#endif
    try {
        SaveFileWhole(path, text.toUtf8());
        return true;
    } catch (const QuelmaroError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

QMenu* LogView::createContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(QStringLiteral("Copiar"), this, &LogView::copy);
    copyAction->setEnabled(m_rows.hasSelection());
    menu->addAction(QStringLiteral("Selecionar tudo"), this, &LogView::selectAll);
    menu->addAction(QStringLiteral("Limpar"), this, &LogView::clearLog);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Salvar log…"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salvar log"), QStringLiteral("quelmaro-log.txt"),
            QStringLiteral("Texto (*.txt);;Todos os arquivos (*)"));
        QString error;
        if (!path.isEmpty() && !saveTo(path, &error)) {
            QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                            QStringLiteral("Não foi possível salvar o log em ") + error,
                            QMessageBox::NoButton, this);
            box.setTextFormat(Qt::PlainText);
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.exec();
        }
    });
    menu->addSeparator();
    QMenu* views = menu->addMenu(QStringLiteral("Exibição do monitor"));
    views->setObjectName(QStringLiteral("LogViewViews"));
    auto* choice = new QActionGroup(views); // one view at a time
    const std::pair<View, QString> captions[] = {
        {View::Text, QStringLiteral("Texto")},
        {View::Timestamps, QStringLiteral("Com o tempo de cada linha")},
        {View::Hex, QStringLiteral("Hexadecimal")},
    };
    for (const auto& entry : captions) {
        const View view = entry.first;
        QAction* action = views->addAction(entry.second, this, [this, view] { setView(view); });
        action->setCheckable(true);
        action->setChecked(view == this->view());
        choice->addAction(action);
    }
    menu->setObjectName(QStringLiteral("LogViewMenu"));
    return menu;
}

void LogView::rewrap()
{
    m_rows.cutAgain(wrapWidth());
    syncScrollBar(true);
    viewport()->update();
}

// --- the view ---

void LogView::syncScrollBar(bool now)
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRows();
    const int maximum = std::max(0, rowCount() - visible);
    const qint64 dropped = m_rows.firstRow();
    qint64 top = dropped + maximum;
    if (m_followEnd && !now && (bar->maximum() > 0) == (maximum > 0)) {
        // Following the end, the handle sits at the bottom and hardly moves:
        // the bar is brought up to date a few times a second instead of on
        // every tick (its signals and accessibility updates cost more than
        // the new rows' paint), and at once before the user touches it.
        if (!m_barTimer.isActive() && !barShows(maximum, visible, maximum))
            m_barTimer.start(kBarDelayMs, Qt::CoarseTimer, this);
    } else {
        if (!m_followEnd)
            top = std::clamp(dropped + bar->value(), dropped, dropped + maximum);
        // Once the log is full and at its end, nothing changes here from tick to tick.
        if (!barShows(maximum, visible, int(top - dropped))) {
            m_syncing = true;
            static_cast<QuietScrollBar*>(bar)->setAll(maximum, visible, int(top - dropped));
            m_syncing = false;
        }
        m_barTimer.stop();
        top = dropped + bar->value();
    }
    m_wantedTop = top;
    if (now)
        showFrame();
    else
        requestFrame();
}

void LogView::requestFrame()
{
    if (m_frameTimer.isActive())
        return;
    const qint64 since = m_lastFrame.isValid() ? m_lastFrame.elapsed() : kFrameMs;
    if (since >= kFrameMs)
        showFrame();
    else
        m_frameTimer.start(int(kFrameMs - since), Qt::PreciseTimer, this);
}

void LogView::showFrame()
{
    m_frameTimer.stop();
    m_lastFrame.start();
    // The rows on screen move up by what came in: the pixels move with
    // them, and only what is new is painted.
    const qint64 moved = m_wantedTop - m_shownTop;
    m_shownTop = m_wantedTop;
    if (moved != 0) {
        if (std::abs(moved) < visibleRows())
            viewport()->scroll(0, int(-moved) * lineHeight());
        else
            viewport()->update();
    }
    if (m_changedFrom >= 0) {
        updateRows(std::max(m_changedFrom, m_rows.firstRow()), m_changedTo);
        m_changedFrom = m_changedTo = -1;
    }
}

bool LogView::barShows(int maximum, int page, int value) const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() == maximum && bar->pageStep() == page && bar->value() == value;
}

void LogView::syncPendingScrollBar()
{
    if (m_barTimer.isActive())
        syncScrollBar(true);
}

void LogView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_barTimer.timerId())
        syncScrollBar(true);
    else if (event->timerId() == m_frameTimer.timerId())
        showFrame();
    else
        QAbstractScrollArea::timerEvent(event);
}

bool LogView::eventFilter(QObject* watched, QEvent* event)
{
    // The bar is about to be used: it must show the rows as they are.
    if (watched == verticalScrollBar()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel
            || event->type() == QEvent::KeyPress))
        syncPendingScrollBar();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LogView::wheelEvent(QWheelEvent* event)
{
    syncPendingScrollBar();
    QAbstractScrollArea::wheelEvent(event);
}

void LogView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    // The user scrolled: the view stays where they put it, and follows the
    // end again once they are back at it.
    QScrollBar* bar = verticalScrollBar();
    m_followEnd = bar->value() == bar->maximum();
    m_wantedTop = topRow();
    showFrame();
}

void LogView::updateRows(qint64 from, qint64 to)
{
    const int h = lineHeight();
    const QRect rows(0, int(from - m_shownTop) * h, viewport()->width(), int(to - from + 1) * h);
    const QRect visible = rows.intersected(viewport()->rect());
    if (!visible.isEmpty())
        viewport()->update(visible);
}

void LogView::paintEvent(QPaintEvent* event)
{
    measureFont();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int h = lineHeight();
    const QPalette& pal = palette();
    const Spot from = std::min(m_rows.anchor(), m_rows.caret());
    const Spot to = std::max(m_rows.anchor(), m_rows.caret());
    const bool anySelection = !(from == to);
    // Rows dropped at the front since the last frame are not there to paint;
    // that frame repaints their place.
    const int first =
        int(std::max<qint64>(std::max(0, area.top() / h), m_rows.firstRow() - m_shownTop));
    const int last = int(std::min<qint64>(area.bottom() / h, m_rows.lastRow() - m_shownTop));
    // The selection under the text; then the rows' glyphs all in one run, one
    // call into the paint engine per paint instead of one per row (the rows
    // of a long line come three and four at a time); then the selected part
    // of each row again, in the selection's colour.
    struct Selected {
        QRect rect;
        QPointF at;
        const QString* text;
    };
    QVarLengthArray<Selected, 8> selected;
    for (int line = first; line <= last && anySelection; ++line) {
        const qint64 row = m_shownTop + line;
        if (row < from.row || row > to.row)
            continue;
        const Row& r = m_rows.row(row);
        const qreal left = row == from.row ? columnX(r, from.column) : kMargin;
        const qreal right =
            row == to.row ? columnX(r, to.column) : kMargin + r.width + (r.continues ? 0 : 4);
        const QRect rect = QRectF(left, line * h, right - left, h).toAlignedRect();
        painter.fillRect(rect, pal.brush(QPalette::Highlight));
        if (!rect.isEmpty())
            selected.append({rect, QPointF(kMargin, line * h + m_ascent), &r.text});
    }
    painter.setPen(pal.color(QPalette::Text));
    m_glyphs.resize(0);
    m_positions.resize(0);
    for (int line = first; line <= last; ++line) {
        const QPointF at(kMargin, line * h + m_ascent);
        const QString& text = m_rows.row(m_shownTop + line).text;
        if (!addGlyphs(at, text))
            painter.drawText(at, text);
    }
    drawGlyphs(painter);
    for (const Selected& part : selected) {
        painter.save();
        painter.setClipRect(part.rect);
        painter.setPen(pal.color(QPalette::HighlightedText));
        if (addGlyphs(part.at, *part.text))
            drawGlyphs(painter);
        else
            painter.drawText(part.at, *part.text);
        painter.restore();
    }
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (wrapWidth() != m_rows.wrapWidth())
        rewrap();
    else
        syncScrollBar(true);
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_measured = false;
        rewrap();
    }
}

void LogView::measureFont() const
{
    // On first use rather than when made: the window shows sooner, and the
    // log is often not used at all.
    if (m_measured)
        return;
    m_measured = true;
    const QFontMetricsF metrics(font());
    m_metrics = metrics;
    m_otherGlyphs.clear();
    m_raw = QRawFont::fromFont(font());
    for (int c = 0; c < int(m_asciiAdvance.size()); ++c) {
        const QString one(LogRows::shown(QChar(c)));
        m_asciiAdvance[size_t(c)] = metrics.horizontalAdvance(one);
        const QList<quint32> glyph =
            m_raw.isValid() ? m_raw.glyphIndexesForString(one) : QList<quint32>();
        m_asciiGlyph[size_t(c)] = glyph.size() == 1 ? glyph.first() : 0;
    }
    // A row holds its lowest glyph whole: the underscore of some fonts
    // reaches below their descent, and the next row's background (painted
    // alone when that row comes) would wipe it ("dev_pts_2" read
    // "dev pts 2").
    m_ascent = fontMetrics().ascent();
    qreal lowest = metrics.descent();
    for (const QChar c : QStringLiteral("_gjpqy|,;"))
        lowest = std::max(lowest, metrics.boundingRect(c).bottom());
    m_lineHeight =
        std::max({1, fontMetrics().lineSpacing(), m_ascent + int(std::ceil(lowest)) + 1});
}

bool LogView::addGlyphs(QPointF at, const QString& text)
{
    // A board sends few distinct characters: their glyphs are looked up once
    // and placed as they are, instead of shaping the row again on every
    // paint. What the log's font lacks, marks that combine with the
    // character before and pairs beyond the basic plane go the long way.
    const qsizetype start = m_glyphs.size();
    qreal x = at.x();
    for (const QChar c : text) {
        const Glyph glyph = glyphOf(c);
        if (!glyph.index) {
            m_glyphs.resize(start);
            m_positions.resize(start);
            return false;
        }
        m_glyphs.append(glyph.index);
        m_positions.append(QPointF(x, at.y()));
        x += glyph.advance;
    }
    return true;
}

void LogView::drawGlyphs(QPainter& painter)
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
    m_glyphs.resize(0);
    m_positions.resize(0);
}

qreal LogView::advance(QChar c) const
{
    measureFont();
    if (c.unicode() < m_asciiAdvance.size())
        return m_asciiAdvance[c.unicode()];
    if (c.isSurrogate())
        return c.isHighSurrogate() ? m_metrics.averageCharWidth() : 0;
    return glyphOf(c).advance;
}

LogView::Glyph LogView::glyphOf(QChar c) const
{
    measureFont();
    if (c.unicode() < m_asciiGlyph.size())
        return {m_asciiGlyph[c.unicode()], m_asciiAdvance[c.unicode()]};
    const auto known = m_otherGlyphs.constFind(c.unicode());
    if (known != m_otherGlyphs.constEnd())
        return *known;
    Glyph glyph{0, c.isSurrogate() ? 0 : m_metrics.horizontalAdvance(c)};
    if (!c.isSurrogate() && !c.isMark() && m_raw.isValid()) {
        const QList<quint32> found = m_raw.glyphIndexesForString(QString(c));
        if (found.size() == 1)
            glyph.index = found.first();
    }
    // A log of random bytes meets at most the 64K characters of the plane.
    m_otherGlyphs.insert(c.unicode(), glyph);
    return glyph;
}

qreal LogView::wrapWidth() const
{
    // As if the scroll bar were always there: its coming and going must not
    // cut the rows anew.
    return std::max<qreal>(contentsRect().width() - verticalScrollBar()->sizeHint().width()
                               - 2 * kMargin,
                           10 * advance(u'M'));
}

int LogView::lineHeight() const
{
    measureFont();
    return m_lineHeight;
}

int LogView::visibleRows() const
{
    return std::max(1, contentsRect().height() / lineHeight());
}

// --- selecting and copying ---

qreal LogView::columnX(const Row& row, int column) const
{
    // The advances the rows were cut and are drawn with.
    qreal x = kMargin;
    for (int i = 0; i < column && i < row.text.size(); ++i)
        x += advance(row.text[i]);
    return x;
}

LogView::Spot LogView::spotAt(const QPoint& pos) const
{
    const qint64 line = pos.y() < 0 ? -1 : pos.y() / lineHeight();
    const qint64 row = std::clamp(m_shownTop + line, m_rows.firstRow(), m_rows.lastRow());
    const Row& r = m_rows.row(row);
    int column = 0;
    qreal left = kMargin;
    while (column < r.text.size()) {
        const qreal right = columnX(r, column + 1);
        if (pos.x() < (left + right) / 2)
            break;
        left = right;
        ++column;
    }
    return {row, column};
}

void LogView::setSelection(Spot anchor, Spot caret)
{
    const qint64 before0 = std::min(m_rows.anchor().row, m_rows.caret().row);
    const qint64 before1 = std::max(m_rows.anchor().row, m_rows.caret().row);
    m_rows.setSelection(anchor, caret);
    updateRows(std::min(before0, std::min(anchor.row, caret.row)),
               std::max(before1, std::max(anchor.row, caret.row)));
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const Spot at = spotAt(event->position().toPoint());
    setSelection(event->modifiers() & Qt::ShiftModifier ? m_rows.anchor() : at, at);
    m_selecting = true;
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Dragging past the top or the bottom scrolls, a row per move.
    syncPendingScrollBar();
    if (pos.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    setSelection(m_rows.anchor(), spotAt(pos));
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_selecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !selectedText().isEmpty())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The whole line the row belongs to.
    const auto [first, last] = m_rows.lineAround(spotAt(event->position().toPoint()).row);
    setSelection({first, 0}, {last, int(m_rows.row(last).text.size())});
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    syncPendingScrollBar();
    QScrollBar* bar = verticalScrollBar();
    if (OpenMenuOnShiftF10(this, event))
        return;
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else if (event == QKeySequence::MoveToStartOfDocument)
        bar->setValue(bar->minimum());
    else if (event == QKeySequence::MoveToEndOfDocument)
        bar->setValue(bar->maximum());
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
