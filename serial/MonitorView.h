#pragma once

#include <QByteArray>
#include <QElapsedTimer>

// What the monitor shows of the bytes that come: as they are, or with the
// time each line began ("[  12.345 s] ", counted from the view's start), or
// as hex with their text beside (16 bytes a row, like a terminal's hex
// view; fewer where a narrow window asks for it). Fed piece by piece, it keeps where the last line
// stopped. The command line prints it and the window's log shows it, so both show the same bytes
// alike.
class MonitorView {
public:
    explicit MonitorView(bool timestamps = false, bool hex = false);
    bool timestamps() const { return m_timestamps; }
    bool hex() const { return m_hex; }

    QByteArray take(const QByteArray& bytes);
    // What is held back (a hex row not yet full), ended; what comes next
    // starts a line of its own.
    QByteArray finish();
    // The hex row not yet full as it would print now, without its line end;
    // it stays held back. A window can show it and replace it as bytes come.
    QByteArray pending() const;
    // Another view for what comes from here on; the clock runs on. Returns
    // what the old view held back, and a line end where hex rows would
    // otherwise begin in the middle of a line.
    QByteArray change(bool timestamps, bool hex);

    // Bytes a hex row holds from now on (16 unless set); the row not yet
    // printed is cut to it as bytes come.
    void setHexRowBytes(int bytes) { m_rowBytes = qMax(1, bytes); }
    int hexRowBytes() const { return m_rowBytes; }
    // One hex row of up to rowBytes bytes, padded to that many, without a
    // stamp or a line end: "56 4f 58  |VOX|".
    static QByteArray HexRow(const QByteArray& row, int rowBytes);
    // How many characters such a row takes.
    static int HexRowLength(int rowBytes) { return rowBytes * 4 + 3; }

private:
    QByteArray hexRow(const QByteArray& row) const;
    QByteArray stamp() const;

    bool m_timestamps;
    bool m_hex;
    bool m_lineStart = true;
    QByteArray m_row; // hex: the bytes of the row not yet printed
    int m_rowBytes = 16;
    QElapsedTimer m_clock;
};
