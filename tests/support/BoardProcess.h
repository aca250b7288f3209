#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The simulated board running as its own process on a pseudo-terminal.
// Its log lines carry its own clock, which shows the host's timing.
class BoardProcess {
public:
    struct Event {
        qint64 ms;
        QString text;
    };

    explicit BoardProcess(const QStringList& args = {})
    {
        m_process.start(QStringLiteral(QUELMARO_BOARD_EXE), args);
        if (m_process.waitForReadyRead(5000))
            m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~BoardProcess() { stop(); }

    bool ok() const { return m_path.startsWith(u'/'); }
    QString path() const { return m_path; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // Every event the board logged so far.
    QList<Event> events()
    {
        // The window's sleeps keep the event loop away; take what is there.
        m_process.setReadChannel(QProcess::StandardError);
        while (m_process.waitForReadyRead(100)) {
        }
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        static const QRegularExpression line(QStringLiteral("^\\[board (\\d+)\\] (.*)$"),
                                             QRegularExpression::MultilineOption);
        QList<Event> all;
        auto it = line.globalMatch(m_log);
        while (it.hasNext()) {
            const auto m = it.next();
            all.append({m.captured(1).toLongLong(), m.captured(2)});
        }
        return all;
    }

    // What the host sent, one entry per read of the board, as logged
    // (\r and \n written out).
    QList<Event> hostSent()
    {
        static const QRegularExpression sent(QStringLiteral("^host sent \"(.*)\"$"));
        QList<Event> out;
        for (const Event& e : events()) {
            const auto m = sent.match(e.text);
            if (m.hasMatch())
                out.append({e.ms, m.captured(1)});
        }
        return out;
    }

    // The time of the first event whose text starts with prefix, or -1.
    qint64 firstEvent(const QString& prefix)
    {
        for (const Event& e : events()) {
            if (e.text.startsWith(prefix))
                return e.ms;
        }
        return -1;
    }

private:
    QProcess m_process;
    QString m_path;
    QString m_log;
};
