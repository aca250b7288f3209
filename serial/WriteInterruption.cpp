#include "WriteInterruption.h"

#include "Timings.h"

#include <csignal>

namespace {

// Only these two are touched in the handler; the event loop looks at them.
volatile std::sig_atomic_t g_firstSignal = 0;
volatile std::sig_atomic_t g_signalCount = 0;

void onSignal(int signal)
{
    WriteInterruption::record(signal);
}

// The signals that end a program from outside, by platform.
#ifdef SIGHUP
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
#else
// Windows has no hang-up; its console sends Ctrl+Break instead.
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGBREAK};
#endif

} // namespace

WriteInterruption::WriteInterruption(ExchangeEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_signalsHandled(g_signalCount)
{
    connect(&m_watch, &QTimer::timeout, this, &WriteInterruption::look);
    // The engine may be stopped from here: it looks before going on.
    connect(&m_engine, &ExchangeEngine::writeStageChanged, this, [this] {
        if (m_finishingWrite)
            look();
    });
}

WriteInterruption::~WriteInterruption()
{
    // Nothing is left to finish once this is gone.
    if (m_watch.isActive())
        unwatch();
}

void WriteInterruption::record(int signal)
{
    if (g_firstSignal == 0)
        g_firstSignal = signal;
    g_signalCount = g_signalCount + 1;
}

void WriteInterruption::watch()
{
    // A signal that came between two exchanges (the read before a write and
    // the write) is still new to the next one.
    for (const int signal : kCaught)
        std::signal(signal, onSignal);
    m_watch.start(Timings::kLinePoll);
}

void WriteInterruption::unwatch()
{
    m_watch.stop();
    for (const int signal : kCaught)
        std::signal(signal, SIG_DFL);
}

void WriteInterruption::look()
{
    using Stage = ExchangeEngine::WriteStage;
    const ExchangeEngine::Exchange exchange = m_engine.exchange();
    if (exchange == ExchangeEngine::Exchange::None)
        return;
    // A read (the one before a write) never changes the board.
    const Stage stage =
        exchange == ExchangeEngine::Exchange::Write ? m_engine.writeStage() : Stage::Untouched;
    const int count = g_signalCount;
    const bool newSignal = count != m_signalsHandled;
    m_signalsHandled = count;
    if (newSignal && m_interruptedBy == 0) {
        m_interruptedBy = g_firstSignal;
        // Stopping between the two texts would leave the board with the new
        // settings and its old identifier: finish the identifier first.
        if (stage == Stage::SettingsSent || stage == Stage::IdentifierSent) {
            m_finishingWrite = true;
            emit said(QStringLiteral("Interrompido depois do envio das configurações: terminando "
                                     "o envio do identificador CW (cerca de 3 s). Outro sinal "
                                     "interrompe já."));
            return;
        }
    } else if (!newSignal && !(m_finishingWrite && stage == Stage::IdentifierAnswered)) {
        return;
    }
    m_finishingWrite = false;
    m_engine.abandon();

    const QString readAgain = QStringLiteral(" Leia a placa de novo%1 para conferir.")
                                  .arg(m_engine.aside(ExchangeEngine::Named::ReadCommand));
    switch (stage) {
    case Stage::Untouched:
        emit said(QStringLiteral(
            "Interrompido antes do envio das configurações: a placa não foi alterada."));
        break;
    case Stage::SettingsSent:
        emit said(QStringLiteral("Interrompido de novo antes do envio do identificador CW: a "
                                 "placa pode estar agora com as configurações novas do VOX e o "
                                 "identificador antigo.")
                  + readAgain);
        break;
    case Stage::IdentifierSent:
        emit said(QStringLiteral("Interrompido de novo logo depois do envio do identificador CW: "
                                 "a placa pode estar agora com as configurações novas do VOX, e "
                                 "não se sabe se recebeu o identificador novo.")
                  + readAgain);
        break;
    case Stage::IdentifierAnswered:
        emit said(QStringLiteral("Interrompido depois do envio do identificador CW: a placa "
                                 "confirmou as configurações e o identificador novos, mas não foi "
                                 "reiniciada nem conferida.")
                  + readAgain);
        break;
    case Stage::Restarted:
        emit said(QStringLiteral("Interrompido durante a conferência: a placa confirmou as "
                                 "configurações e o identificador novos e foi reiniciada, mas o "
                                 "que ela guardou não foi conferido.")
                  + readAgain);
        break;
    }
    emit stopped(m_interruptedBy);
}
