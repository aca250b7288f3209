#pragma once

#include "BoardLogic.h"
#include "SerialLink.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>

// A serial link wired straight to the simulated board's logic, for what a
// pseudo-terminal cannot carry: every DTR and RTS change is recorded with
// its time. Switching either line on resets the board, which prints its
// report once its boot delay has passed.
struct LineEvent {
    qint64 ms;    // since the link was made
    QString what; // "open", "close", "DTR on", "RTS off", "write *", ...
};

struct FakeLine {
    explicit FakeLine(BoardOptions options = {})
        : board(std::move(options))
    {
        clock.start();
        now = [this] { return clock.elapsed(); };
    }
    BoardLogic board;
    QElapsedTimer clock;
    std::function<qint64()> now; // real time unless a test gives its own clock
    QList<LineEvent> events;
    QStringList openableDevices{QStringLiteral("FAKE0")};
    QString openedDevice;
    bool active = false;
    bool dtr = false;
    bool rts = false;
    QList<std::pair<qint64, QByteArray>> pending; // board output and when it becomes readable
    QByteArray rx;
    bool lost = false;
    bool tellsArrivals = false; // as a real port: arrive() sends arrived()

    QStringList eventNames() const
    {
        QStringList names;
        for (const LineEvent& e : events)
            names.append(e.what);
        return names;
    }
};

class FakeSerialLink final : public SerialLink {
public:
    explicit FakeSerialLink(std::shared_ptr<FakeLine> line)
        : m_line(std::move(line))
    {
    }
    ~FakeSerialLink() override { close(); }

    void open() override
    {
        if (m_line->active)
            return;
        if (!m_line->openableDevices.contains(device()))
            throw SerialOpenError(device(), QStringLiteral("No such file or directory"),
                                  SerialOpenError::Cause::NotFound);
        m_line->active = true;
        m_line->openedDevice = device();
        m_line->rx.clear();
        log(QStringLiteral("open"));
        setDTR(true);
        setRTS(true);
    }
    void close() override
    {
        if (!m_line->active)
            return;
        setRTS(false);
        setDTR(false);
        m_line->active = false;
        m_line->pending.clear();
        log(QStringLiteral("close"));
    }
    bool active() const override { return m_line->active; }
    QByteArray read() override
    {
        if (!m_line->active)
            throw QuelmaroError(closedReadMessage());
        while (!m_line->pending.isEmpty() && m_line->pending.first().first <= m_line->now())
            m_line->rx += m_line->pending.takeFirst().second;
        return std::exchange(m_line->rx, {});
    }
    void write(const QByteArray& data) override
    {
        if (!m_line->active)
            return;
        log(QStringLiteral("write ") + QString::fromLatin1(data));
        if (!m_line->lost)
            m_line->rx += m_line->board.receive(data);
    }
    bool lost() const override { return m_line->lost; }
    bool tellsArrivals() const override { return m_line->tellsArrivals; }
    // Bytes from the far end, readable now; told at once on a link that
    // tells arrivals, else found by the next read.
    void arrive(const QByteArray& bytes)
    {
        if (!m_line->active || m_line->lost)
            return;
        m_line->rx += bytes;
        if (m_line->tellsArrivals)
            emit arrived();
    }
    // The line dies: nothing more goes either way.
    void loseLine(const QString& reason)
    {
        m_line->lost = true;
        m_line->pending.clear();
        emit lineLost(reason);
    }
    void setDTR(bool on) override { setLine(m_line->dtr, on, QStringLiteral("DTR")); }
    void setRTS(bool on) override { setLine(m_line->rts, on, QStringLiteral("RTS")); }

private:
    void setLine(bool& state, bool on, const QString& name)
    {
        if (!m_line->active)
            return;
        log(name + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
        if (on && !state) {
            m_line->board.reset();
            // The report comes after the boot delay, in the pieces a slow
            // line would carry.
            m_line->pending.clear();
            const BoardOptions& o = m_line->board.options();
            qint64 due = m_line->now() + o.bootDelayMs;
            // A CW line printed by a second routine comes cwDelayMs after
            // the settings line.
            const QByteArray output = m_line->board.bootOutput();
            const qsizetype cwLine = o.cwDelayMs > 0 ? output.indexOf("\nCW=") + 1 : 0;
            const QByteArrayList parts = cwLine > 0
                ? QByteArrayList{output.left(cwLine), output.mid(cwLine)}
                : QByteArrayList{output};
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    due += o.cwDelayMs - o.fragmentGapMs;
                for (const QByteArray& piece : m_line->board.fragments(parts[i])) {
                    m_line->pending.append({due, piece});
                    due += o.fragmentGapMs;
                }
            }
        }
        state = on;
    }
    void log(const QString& what) { m_line->events.append({m_line->now(), what}); }

    std::shared_ptr<FakeLine> m_line;
};
