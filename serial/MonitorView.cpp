#include "MonitorView.h"

#include <QString>

#include <utility>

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

QByteArray MonitorView::HexRow(const QByteArray& row, int rowBytes)
{
    QByteArray hex = row.toHex(' ').leftJustified(rowBytes * 3 - 1, ' ');
    QByteArray text;
    for (char c : row)
        text += (c >= ' ' && c <= '~') ? c : '.';
    return hex + "  |" + text + '|';
}

QByteArray MonitorView::hexRow(const QByteArray& row) const
{
    return (m_timestamps ? stamp() : QByteArray()) + HexRow(row, m_rowBytes) + '\n';
}

QByteArray MonitorView::take(const QByteArray& bytes)
{
    QByteArray out;
    if (m_hex) {
        m_row += bytes;
        while (m_row.size() >= m_rowBytes) {
            out += hexRow(m_row.left(m_rowBytes));
            m_row.remove(0, m_rowBytes);
        }
        return out;
    }
    if (!m_timestamps) {
        // Kept even here, for a change to another view in mid-line.
        if (!bytes.isEmpty())
            m_lineStart = bytes.endsWith('\n');
        return bytes;
    }
    // A line's stamp comes with its first character: an empty line (CR LF,
    // LF, or a lone CR, which a log also shows as a line end) has none.
    for (char c : bytes) {
        const bool lineEnd = c == '\n' || c == '\r';
        if (m_lineStart && !lineEnd) {
            out += stamp();
            m_lineStart = false;
        }
        out += c;
        if (lineEnd)
            m_lineStart = true;
    }
    return out;
}

QByteArray MonitorView::finish()
{
    m_lineStart = true;
    if (m_hex && !m_row.isEmpty())
        return hexRow(std::exchange(m_row, {}));
    return {};
}

QByteArray MonitorView::pending() const
{
    return m_row.isEmpty() ? QByteArray() : hexRow(m_row).chopped(1);
}

QByteArray MonitorView::change(bool timestamps, bool hex)
{
    if (timestamps == m_timestamps && hex == m_hex)
        return {};
    // Hex rows always end their line; text goes on where it stopped, and
    // its first stamp waits for the next line.
    QByteArray out = m_hex ? finish() : QByteArray();
    if (hex && !m_lineStart) {
        out += '\n';
        m_lineStart = true;
    }
    m_timestamps = timestamps;
    m_hex = hex;
    return out;
}
