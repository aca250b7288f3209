/*
 * Receives datagrams on a Unix socket and turns their lines into changes of DTR and RTS. listen()
 * has to succeed before take() can give anything: both share m_fd, which stays -1 without a bound
 * socket, and the destructor then leaves the path alone. take() empties the socket without waiting
 * and drops the lines that parse() refuses.
 */
#include "ModemLineReports.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

ModemLineReports::~ModemLineReports()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_path.constData());
}

bool ModemLineReports::listen(const QString& path, QString* error)
{
    m_path = path.toLocal8Bit();
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed sockaddr supplies.
    if (m_path.size() >= qsizetype(sizeof at.sun_path)) {
        *error = QStringLiteral("--modem-lines: path too long for a socket");
        return false;
    }
    std::memcpy(at.sun_path, m_path.constData(), size_t(m_path.size()));
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::unlink(m_path.constData());
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        *error = QStringLiteral("--modem-lines %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

QList<ModemLineReports::Change> ModemLineReports::take()
{
    QList<Change> changes;
    char buffer[512];
    ssize_t n = 0;
    // The socket does not block, so recv() returns -1 once nothing is waiting, and the loop ends.
    while (m_fd >= 0 && (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0) {
        for (const QByteArray& line : QByteArray(buffer, n).split('\n')) {
            Change change;
            if (parse(line, &change))
                changes.append(change);
        }
    }
    return changes;
}

bool ModemLineReports::parse(const QByteArray& line, Change* change)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 3)
        return false;
    bool ok = false;
    change->hostUs = words[0].toLongLong(&ok);
    change->dtr = words[1] == "DTR";
    change->on = words[2] == "on";
    return ok && (change->dtr || words[1] == "RTS") && (change->on || words[2] == "off");
}
