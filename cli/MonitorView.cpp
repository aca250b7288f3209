/*
 * Formats incoming bytes for the monitor as they arrive in pieces of any size. take() returns what
 * can be printed now and keeps the rest of a hex row or the line position for the next call;
 * finish() must follow the last piece so that a partial row is not lost.
 */
#include "MonitorView.h"

#include <QString>

#include <utility>

namespace {
constexpr qsizetype kHexRow = 16;
}

MonitorView::MonitorView(bool timestamps, bool hex)
    : m_timestamps(timestamps)
    , m_hex(hex)
{
    m_clock.start();
}

QByteArray MonitorView::stamp() const
{
    return QStringLiteral("[%1 s] ").arg(double(m_clock.elapsed()) / 1000.0, 8, 'f', 3).toLatin1();
}

QByteArray MonitorView::hexRow(const QByteArray& row) const
{
    // A full row takes 16 * 3 - 1 = 47 characters; padding a short one to that keeps its text
    // column aligned.
    QByteArray hex = row.toHex(' ').leftJustified(kHexRow * 3 - 1, ' ');
    QByteArray text;
    for (char c : row)
        text += (c >= ' ' && c <= '~') ? c : '.';
    return (m_timestamps ? stamp() : QByteArray()) + hex + "  |" + text + "|\n";
}

QByteArray MonitorView::take(const QByteArray& bytes)
{
    QByteArray out;
    if (m_hex) {
        m_row += bytes;
        while (m_row.size() >= kHexRow) {
            out += hexRow(m_row.left(kHexRow));
            m_row.remove(0, kHexRow);
        }
        return out;
    }
    if (!m_timestamps)
        return bytes;
    for (char c : bytes) {
        // The stamp waits for a line's first byte, so an empty line gets none.
        if (m_lineStart && c != '\n') {
            out += stamp();
            m_lineStart = false;
        }
        out += c;
        if (c == '\n')
            m_lineStart = true;
    }
    return out;
}

QByteArray MonitorView::finish()
{
    if (m_hex && !m_row.isEmpty())
        return hexRow(std::exchange(m_row, {}));
    return {};
}
