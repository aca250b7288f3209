#pragma once

#include "BoardLogic.h"
#include "SerialLink.h"

#include <QElapsedTimer>
#include <QStringList>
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
    }
    BoardLogic board;
    QElapsedTimer clock;
    QList<LineEvent> events;
    QStringList openableDevices{QStringLiteral("FAKE0")};
    QString openedDevice;
    bool active = false;
    bool dtr = false;
    bool rts = false;
    qint64 bootDueMs = -1; // when the board's report becomes readable
    QByteArray rx;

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
        m_line->bootDueMs = -1;
        log(QStringLiteral("close"));
    }
    bool active() const override { return m_line->active; }
    QByteArray read() override
    {
        if (!m_line->active)
            throw QuelmaroError(closedReadMessage());
        if (m_line->bootDueMs >= 0 && m_line->clock.elapsed() >= m_line->bootDueMs) {
            m_line->rx += m_line->board.bootOutput();
            m_line->bootDueMs = -1;
        }
        return std::exchange(m_line->rx, {});
    }
    void write(const QByteArray& data) override
    {
        if (!m_line->active)
            return;
        log(QStringLiteral("write ") + QString::fromLatin1(data));
        m_line->rx += m_line->board.receive(data);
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
            m_line->bootDueMs = m_line->clock.elapsed() + m_line->board.options().bootDelayMs;
        }
        state = on;
    }
    void log(const QString& what) { m_line->events.append({m_line->clock.elapsed(), what}); }

    std::shared_ptr<FakeLine> m_line;
};
