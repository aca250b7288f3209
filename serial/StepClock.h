#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// A timer of the exchange engine. Single-shot timers stop before they call
// back, so a step may start its own timer again.
class StepTimer {
public:
    virtual ~StepTimer() = default;
    // (Re)starts: the first call back comes one interval from now.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where the engine gets its time and its timers, so that tests can run a
// seven-second conversation in virtual time.
class StepClock {
public:
    virtual ~StepClock() = default;
    virtual qint64 nowMs() const = 0;
    virtual std::unique_ptr<StepTimer> makeTimer(bool singleShot,
                                                 std::function<void()> onTimeout) = 0;
};

// The real clock: Qt timers on the calling thread's event loop, precise for
// the steps, coarse for the repeating line poll.
class QtStepClock final : public StepClock {
public:
    QtStepClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<StepTimer> makeTimer(bool singleShot, std::function<void()> onTimeout) override;

private:
    QElapsedTimer m_elapsed;
};
