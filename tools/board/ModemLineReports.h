#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The host's DTR and RTS as they reach the board: a pseudo-terminal carries
// no modem lines, so the tests preload a library into the program under test
// (tests/modemlines) that sends each change to a datagram socket the board
// listens on, one line "<CLOCK_MONOTONIC µs> DTR|RTS on|off".
class ModemLineReports {
public:
    struct Change {
        qint64 hostUs = 0; // when the host changed the line, on CLOCK_MONOTONIC
        bool dtr = false;  // false: RTS
        bool on = false;
    };

    ModemLineReports() = default;
    ~ModemLineReports();
    ModemLineReports(const ModemLineReports&) = delete;
    ModemLineReports& operator=(const ModemLineReports&) = delete;

    // Binds the socket at path, replacing a stale one. On failure returns
    // false with *error set.
    bool listen(const QString& path, QString* error);
    int fd() const { return m_fd; }

    // Every change waiting, in the order the host made them.
    QList<Change> take();

    // One reported line; false when it is not one.
    static bool parse(const QByteArray& line, Change* change);

private:
    int m_fd = -1;
    QByteArray m_path;
};
