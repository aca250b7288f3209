#include "LogRows.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A tab shows as this many blanks.
constexpr int kTabBlanks = 4;

} // namespace

LogRows::LogRows(Advance advance)
    : m_advance(std::move(advance))
{
    m_rows.emplace_back();
}

QChar LogRows::shown(QChar c)
{
    if (c.unicode() < 0x20)
        return QChar(0x2400 + c.unicode());
    if (c.unicode() == 0x7F)
        return QChar(0x2421);
    return c;
}

qint64 LogRows::addLine(const QString& line)
{
    // What the monitor's view held back comes first, ended, so that the log
    // keeps the order things came in; the monitor then starts a new line.
    const qint64 first = dropPendingRow();
    m_appendingHex = m_view.hex();
    showRaw(m_view.finish());
    m_appendingHex = false;
    if (!m_rows.back().text.isEmpty())
        breakLine();
    append(QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    breakLine();
    m_lastWasCR = false;
    dropOldRows();
    return first;
}

qint64 LogRows::addLine(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.endsWith(u'\r'))
        text.chop(1);
    return addLine(text);
}

qint64 LogRows::appendRaw(const QByteArray& bytes)
{
    const qint64 first = dropPendingRow();
    m_appendingHex = m_view.hex();
    showRaw(m_view.take(bytes));
    m_appendingHex = false;
    showPendingRow();
    dropOldRows();
    return first;
}

qint64 LogRows::setView(View view)
{
    const qint64 first = dropPendingRow();
    m_appendingHex = m_view.hex();
    showRaw(m_view.change(view == View::Timestamps, view == View::Hex));
    m_appendingHex = false;
    dropOldRows();
    return first;
}

LogRows::View LogRows::view() const
{
    if (m_view.hex())
        return View::Hex;
    return m_view.timestamps() ? View::Timestamps : View::Text;
}

void LogRows::clear()
{
    m_rows.clear();
    m_rows.emplace_back();
    m_dropped = 0;
    m_decoder.resetState();
    m_lastWasCR = false;
    const int rowBytes = m_view.hexRowBytes();
    m_view = MonitorView(m_view.timestamps(), m_view.hex());
    m_view.setHexRowBytes(rowBytes);
    m_pendingRow = false;
    m_anchor = m_caret = {};
}

void LogRows::cutAgain(qreal wrapWidth)
{
    // The hex row not yet full is shown again after, at the new width.
    dropPendingRow();
    // Lines as they came, each with whether it is a hex row.
    std::vector<std::pair<QString, bool>> lines;
    QString line;
    for (const Row& r : m_rows) {
        line += r.text;
        if (!r.continues) {
            lines.emplace_back(std::exchange(line, {}), r.hex);
        }
    }
    m_wrapWidth = wrapWidth;
    // Twice what fits of the narrowest character: room for a mark or two on
    // letters of a usual width, and a bound for a row of characters of no
    // width.
    qreal narrowest = m_advance(u'M');
    for (char16_t c = u' '; c < 0x7F; ++c) {
        const qreal advance = m_advance(c);
        if (advance > 0)
            narrowest = std::min(narrowest, advance);
    }
    m_rowChars = std::max(16, 2 * int(std::ceil(m_wrapWidth / std::max<qreal>(narrowest, 1))));
    // Hex rows of as many whole groups as fit (the log's font is fixed-width).
    const qreal digit = std::max<qreal>(m_advance(u'0'), 1);
    int rowBytes = 4;
    for (int bytes : {16, 8}) {
        if (MonitorView::HexRowLength(bytes) * digit <= m_wrapWidth) {
            rowBytes = bytes;
            break;
        }
    }
    m_view.setHexRowBytes(rowBytes);
    m_rows.clear();
    m_rows.emplace_back();
    QByteArray hexRun; // the bytes of consecutive hex rows
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [text, hex] = lines[i];
        if (hex) {
            // "56 4f 58  |VOX|": the bytes are the digits before the text.
            hexRun += QByteArray::fromHex(
                text.section(QStringLiteral("  |"), 0, 0).toLatin1().replace(' ', ""));
            if (i + 1 < lines.size() && lines[i + 1].second)
                continue;
            appendHexRun(std::exchange(hexRun, {}));
        } else {
            for (const QChar c : text)
                appendChar(c);
        }
        if (i + 1 < lines.size())
            breakLine();
    }
    // The row not yet printed, cut to the new width.
    m_appendingHex = m_view.hex();
    showRaw(m_view.take({}));
    m_appendingHex = false;
    showPendingRow();
    dropOldRows();
    m_anchor = m_caret = {m_dropped, 0};
}

void LogRows::appendHexRun(const QByteArray& bytes)
{
    const int rowBytes = m_view.hexRowBytes();
    m_appendingHex = true;
    for (qsizetype at = 0; at < bytes.size(); at += rowBytes) {
        if (at > 0)
            breakLine();
        for (const char c : MonitorView::HexRow(bytes.mid(at, rowBytes), rowBytes))
            appendChar(QLatin1Char(c));
    }
    m_appendingHex = false;
}

std::pair<qint64, qint64> LogRows::lineAround(qint64 at) const
{
    qint64 first = at;
    while (first > m_dropped && row(first - 1).continues)
        --first;
    qint64 last = at;
    while (last < lastRow() && row(last).continues)
        ++last;
    return {first, last};
}

QString LogRows::toPlainText() const
{
    return textBetween({m_dropped, 0}, end());
}

LogRows::Spot LogRows::end() const
{
    return {lastRow(), int(m_rows.back().text.size())};
}

QString LogRows::textBetween(Spot from, Spot to) const
{
    QString text;
    for (qint64 number = from.row; number <= to.row; ++number) {
        const Row& r = row(number);
        const int start = number == from.row ? from.column : 0;
        const int stop = number == to.row ? to.column : int(r.text.size());
        text += QStringView(r.text).mid(start, stop - start);
        if (number != to.row && !r.continues)
            text += u'\n';
    }
    return text;
}

void LogRows::setSelection(Spot anchor, Spot caret)
{
    m_anchor = anchor;
    m_caret = caret;
}

QString LogRows::selectedText() const
{
    return hasSelection() ? textBetween(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret))
                          : QString();
}

// --- adding text ---

void LogRows::append(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r')
            breakLine();
        else
            appendChar(c);
    }
}

void LogRows::showRaw(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Stateful, so that a character split between two reads stays whole.
    const QString text = m_decoder.decode(bytes);
    for (const QChar c : text) {
        if (c == u'\n' && m_lastWasCR) {
            m_lastWasCR = false; // second half of CR LF
            continue;
        }
        m_lastWasCR = c == u'\r';
        if (m_lastWasCR || c == u'\n')
            breakLine();
        else
            appendChar(c);
    }
}

void LogRows::showPendingRow()
{
    const QByteArray pending = m_view.pending();
    if (pending.isEmpty())
        return;
    if (!m_rows.back().text.isEmpty())
        breakLine();
    m_appendingHex = true;
    for (const char c : pending) // hex digits and printable ASCII only
        appendChar(QLatin1Char(c));
    m_appendingHex = false;
    m_pendingRow = true;
}

qint64 LogRows::dropPendingRow()
{
    if (m_pendingRow) {
        m_pendingRow = false;
        // Its rows are the last line's.
        size_t first = m_rows.size() - 1;
        while (first > 0 && m_rows[first - 1].continues)
            --first;
        m_rows.resize(first + 1);
        m_rows.back() = Row();
        const Spot start{m_dropped + qint64(first), 0};
        m_anchor = std::min(m_anchor, start);
        m_caret = std::min(m_caret, start);
    }
    return lastRow();
}

void LogRows::appendChar(QChar c)
{
    if (c == u'\t') {
        for (int i = 0; i < kTabBlanks; ++i)
            appendChar(u' ');
        return;
    }
    c = shown(c);
    Row* last = &m_rows.back();
    const qreal width = m_advance(c);
    // A character pair (outside the basic plane) stays in one row.
    const bool secondHalf =
        c.isLowSurrogate() && !last->text.isEmpty() && last->text.back().isHighSurrogate();
    if (!secondHalf && !last->text.isEmpty()) {
        // A blank that does not fit stays at the end of its row, unseen, so
        // that the word before it stays where it is.
        if (m_wrapWidth > 0 && last->width + width > m_wrapWidth
            && !(c == u' ' && !last->text.endsWith(u' ')))
            wrapRow(true);
        else if (last->text.size() >= m_rowChars)
            wrapRow(false); // characters of no width: they never fill a row
        last = &m_rows.back();
    }
    last->text += c;
    last->width += width;
    last->hex = m_appendingHex;
}

void LogRows::wrapRow(bool full)
{
    Row& last = m_rows.back();
    last.continues = true;
    Row next;
    // A word or a time ("00:12:08") that does not fit goes on whole in the
    // next row, from the row's last blank; only a token wider than a row (a
    // long path) is cut, after its last folder separator ("/tmp/" then
    // "quelmaro…", not "/t" then "mp/…", nor "configuracoes." then "json").
    qsizetype cut = 0;
    if (full && last.text.back() != u' ') {
        for (qsizetype i = last.text.size() - 1; i > 0 && !cut; --i)
            if (last.text[i - 1] == u' ')
                cut = i;
        for (qsizetype i = last.text.size() - 1; i > 0 && !cut && !isSeparator(last.text.back());
             --i)
            if (isSeparator(last.text[i - 1]))
                cut = i;
    }
    if (cut > 0) {
        next.text = last.text.mid(cut);
        last.text.truncate(cut);
        last.width = textWidth(last.text);
        next.width = textWidth(next.text);
        // A selection in the part that moved moves with it.
        const qint64 at = lastRow();
        for (Spot* spot : {&m_anchor, &m_caret})
            if (spot->row == at && spot->column > cut)
                *spot = {at + 1, int(spot->column - cut)};
    }
    m_rows.push_back(std::move(next));
}

bool LogRows::isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

qreal LogRows::textWidth(const QString& text) const
{
    qreal width = 0;
    for (const QChar c : text)
        width += m_advance(c);
    return width;
}

void LogRows::breakLine()
{
    m_rows.emplace_back();
}

void LogRows::dropOldRows()
{
    if (rowCount() <= kMaxRows)
        return;
    const int excess = rowCount() - kMaxRows;
    m_rows.erase(m_rows.begin(), m_rows.begin() + excess);
    m_dropped += excess;
    const Spot first{m_dropped, 0};
    m_anchor = std::max(m_anchor, first);
    m_caret = std::max(m_caret, first);
}
