#pragma once

#include "StepClock.h"

#include <QList>
#include <algorithm>

// Virtual time for the exchange engine: nothing happens until the test
// advances the clock, and then every timer fires at its exact time.
class FakeClock final : public StepClock {
public:
    qint64 nowMs() const override { return m_now; }

    std::unique_ptr<StepTimer> makeTimer(bool singleShot, std::function<void()> onTimeout) override
    {
        return std::make_unique<Timer>(*this, singleShot, std::move(onTimeout));
    }

    // Runs every timer due within ms, in time order, then stops there.
    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        while (Timer* next = nextDue(until)) {
            m_now = next->due;
            next->due = next->singleShot ? -1 : next->due + next->interval;
            next->onTimeout();
        }
        m_now = until;
    }

private:
    struct Timer final : StepTimer {
        Timer(FakeClock& clock, bool singleShot, std::function<void()> onTimeout)
            : clock(clock)
            , singleShot(singleShot)
            , onTimeout(std::move(onTimeout))
        {
            clock.m_timers.append(this);
        }
        ~Timer() override { clock.m_timers.removeOne(this); }
        void start(std::chrono::milliseconds ms) override
        {
            interval = ms.count();
            due = clock.m_now + interval;
        }
        void stop() override { due = -1; }
        bool isActive() const override { return due >= 0; }

        FakeClock& clock;
        bool singleShot;
        std::function<void()> onTimeout;
        qint64 interval = 0;
        qint64 due = -1;
    };

    Timer* nextDue(qint64 until) const
    {
        Timer* next = nullptr;
        for (Timer* t : m_timers) {
            if (t->due >= 0 && t->due <= until && (!next || t->due < next->due))
                next = t;
        }
        return next;
    }

    qint64 m_now = 0;
    QList<Timer*> m_timers;
};
