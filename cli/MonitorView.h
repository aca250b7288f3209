#pragma once

#include <QByteArray>
#include <QElapsedTimer>

// What the monitor prints of the bytes that come: as they are, or with the
// time each line began ("[  12.345 s] "), or as hex with their text beside
// (16 bytes a row, like a terminal's hex view). Fed piece by piece, it keeps
// where the last line stopped.
class MonitorView {
public:
    MonitorView(bool timestamps, bool hex);
    QByteArray take(const QByteArray& bytes);
    // What is held back at the end (a hex row not yet full).
    QByteArray finish();

private:
    QByteArray hexRow(const QByteArray& row) const;
    QByteArray stamp() const;

    bool m_timestamps;
    bool m_hex;
    bool m_lineStart = true;
    QByteArray m_row; // hex: the bytes of the row not yet printed
    QElapsedTimer m_clock;
};
