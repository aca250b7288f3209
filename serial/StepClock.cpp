#include "StepClock.h"

#include <QTimer>

namespace {

class QtStepTimer final : public StepTimer {
public:
    QtStepTimer(bool singleShot, std::function<void()> onTimeout)
    {
        // A coarse timer may fire up to 5 % early; the board needs its full
        // boot time and the gaps between the texts. The one repeating timer,
        // the line poll, needs no such care: coarse, Qt wakes for it together
        // with the window's own timers.
        m_timer.setTimerType(singleShot ? Qt::PreciseTimer : Qt::CoarseTimer);
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<StepTimer> QtStepClock::makeTimer(bool singleShot, std::function<void()> onTimeout)
{
    return std::make_unique<QtStepTimer>(singleShot, std::move(onTimeout));
}
