#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial line: the test holds the master
// side, the code under test opens the slave path. The slave is closed here so
// that the master sees the client's opening and closing.
class Pty {
public:
    Pty()
    {
        int slave = -1;
        if (::openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        raw.c_cflag |= HUPCL; // as a serial port's driver sets it; a pty's does not
        ::tcsetattr(slave, TCSANOW, &raw);
        m_path = QString::fromLocal8Bit(::ttyname(slave));
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // A program the test starts must not inherit the master: the line
        // would stay up while it holds a copy.
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return m_master >= 0 && !m_path.isEmpty(); }
    QString path() const { return m_path; }
    int master() const { return m_master; }

    // Gives up after two seconds: a pty holds only some 18 KB unread.
    void write(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        QElapsedTimer clock;
        clock.start();
        while (done < bytes.size() && clock.elapsed() < 2000) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (n > 0)
                done += n;
            else if (errno == EAGAIN)
                ::usleep(1000);
            else
                return;
        }
    }

    // Everything the client sent within the time given.
    QByteArray read(int waitMs = 200) const
    {
        QByteArray all;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                all.append(buf, n);
            else
                ::usleep(2000);
        }
        return all;
    }

    // The far end goes away, as when the board's adapter is pulled out.
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_path;
};
