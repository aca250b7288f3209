#include "ExchangeEngine.h"

#include "Errors.h"
#include "OpenFailure.h"
#include "SerialLink.h"
#include "Timings.h"

#include <utility>

namespace {

const QString kOpenFailed = QStringLiteral("Erro ao tentar conectar-se a porta serial!");
const QString kNoAnswer = QStringLiteral("Dispositivo sem resposta!");
const QString kWriteFailed = QStringLiteral("Falha ao tentar configurar a placa!\n\n"
                                            "Confirme se a porta serial é a correta e o "
                                            "dispositivo ligado!");
const QString kWriteDone = QStringLiteral("Configurações enviadas com sucesso!");
const QString kCheckBoard =
    QStringLiteral("Confira se a porta escolhida é a da placa, o cabo e se a placa está ligada.");
const QString kNotConfirmed = QStringLiteral("A placa não confirmou as configurações gravadas.");

// A report whose settings line came and whose CW line has not (yet).
bool settingsWithoutIdentifier(const QByteArray& reply)
{
    if (!DeviceTexts::HoldsReport(reply))
        return false;
    try {
        return !DeviceTexts::ParseDeviceReport(reply).identifier;
    } catch (const QuelmaroError&) {
        return false;
    }
}

} // namespace

ExchangeEngine::ExchangeEngine(SerialLink& link, std::unique_ptr<StepClock> clock, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_clock(clock ? std::move(clock) : std::make_unique<QtStepClock>())
{
    qRegisterMetaType<DeviceReport>();
    m_stepTimer = m_clock->makeTimer(true, [this] {
        if (auto step = std::exchange(m_pendingStep, nullptr))
            (this->*step)();
    });
    m_pollTimer = m_clock->makeTimer(false, [this] { pull(); });
    m_framePull = m_clock->makeTimer(true, [this] { pull(); });
    connect(&m_link, &SerialLink::lineLost, this, &ExchangeEngine::onLineLost);
    connect(&m_link, &SerialLink::arrived, this, &ExchangeEngine::onArrival);
    qRegisterMetaType<ExchangeEngine::WriteStage>();
}

ExchangeEngine::~ExchangeEngine()
{
    m_stepTimer->stop();
    m_pollTimer->stop();
    m_framePull->stop();
}

void ExchangeEngine::setWording(std::function<QString(Named)> wording)
{
    m_wording = std::move(wording);
}

QString ExchangeEngine::aside(Named what) const
{
    const QString words = m_wording ? m_wording(what) : QString();
    return words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(words);
}

QString ExchangeEngine::halfWritten() const
{
    return QStringLiteral(
               "A placa confirmou as configurações do VOX, mas a conexão caiu antes do envio do "
               "identificador CW: a placa pode estar agora com as configurações novas do VOX e o "
               "identificador antigo. Reconecte e leia a placa de novo%1 para conferir.")
        .arg(aside(Named::ReadCommand));
}

QString ExchangeEngine::settingsUnsure() const
{
    return QStringLiteral(
               "A placa não confirmou as configurações do VOX, mas elas já tinham sido enviadas: "
               "a placa pode estar agora com as configurações novas do VOX e o identificador "
               "antigo. Confira a porta escolhida, o cabo e se a placa está ligada, e leia a "
               "placa de novo%1 para conferir.")
        .arg(aside(Named::ReadCommand));
}

QString ExchangeEngine::identifierUnsure() const
{
    return QStringLiteral("A conexão caiu logo depois do envio do identificador CW: não se sabe "
                          "se a placa o recebeu. Reconecte e leia a placa de novo%1 para conferir.")
        .arg(aside(Named::ReadCommand));
}

bool ExchangeEngine::openPort(const QString& port, bool guarded)
{
    try {
        // An empty name would open a directory or the wrong thing.
        if (port.trimmed().isEmpty())
            throw SerialOpenError(QString(), QString(), SerialOpenError::Cause::NoPort);
        m_link.setDevice(port);
        m_link.open();
    } catch (const SerialOpenError& e) {
        reportOpenFailure(e, guarded);
        return false;
    } catch (const QuelmaroError& e) {
        reportOpenFailure(SerialOpenError(port, e.message(), SerialOpenError::Cause::Other),
                          guarded);
        return false;
    }
    m_received.clear();
    m_lastArrival = -1;
    m_lastPull = -1;
    m_flowingSince = -1;
    return true;
}

void ExchangeEngine::reportOpenFailure(const SerialOpenError& error, bool guarded)
{
    const OpenFailure explained = ExplainOpenFailure(error);
    for (const QString& line : explained.logLines)
        emit logLine(line, Line::OpenFailure);
    // The read and the write say one fixed sentence; the monitor shows the
    // system's own words.
    if (guarded)
        emit message(kOpenFailed, explained.detail, Tone::Failure);
    else
        emit failure(error.message(), {Failure::Kind::OpenFailed, error.path, {}});
}

void ExchangeEngine::startStep(std::chrono::milliseconds delay, void (ExchangeEngine::*step)())
{
    m_pendingStep = step;
    m_stepTimer->start(delay);
}

void ExchangeEngine::onArrival()
{
    // Bytes are taken as they come, so the monitor shows them at once; but
    // a frame apart at least, so that what comes within one waits in the
    // driver for its end, and a stream that flows on is taken at the pace
    // the eye follows it (each take costs a read and a paint).
    const qint64 now = m_clock->nowMs();
    const qint64 since = m_lastPull < 0 ? Timings::kSteadyFrame.count() : now - m_lastPull;
    if (since >= Timings::kSteadyFrame.count())
        m_flowingSince = now; // after a quiet moment
    const bool steady = now - m_flowingSince >= Timings::kSteadyAfter.count();
    const qint64 frame = (steady ? Timings::kSteadyFrame : Timings::kFrame).count();
    if (since >= frame)
        pull();
    else if (!m_framePull->isActive())
        m_framePull->start(std::chrono::milliseconds(frame - since));
}

void ExchangeEngine::pull()
{
    if (!m_link.active())
        return;
    m_lastPull = m_clock->nowMs();
    QByteArray bytes;
    try {
        bytes = m_link.read();
    } catch (const QuelmaroError&) {
        return;
    }
    if (bytes.isEmpty())
        return;
    m_lastArrival = m_clock->nowMs();
    if (m_exchange != Exchange::None)
        m_received += bytes;
    if (m_monitoring)
        emit monitorData(bytes);
}

QByteArray ExchangeEngine::takeReply()
{
    pull();
    return std::exchange(m_received, {});
}

void ExchangeEngine::finish(Outcome outcome)
{
    const Exchange ended = std::exchange(m_exchange, Exchange::None);
    m_pendingStep = nullptr;
    m_stepTimer->stop();
    m_received.clear();
    m_write = {};
    pollAsNeeded();
    emit stateChanged();
    emit finished(ended, outcome);
}

void ExchangeEngine::pollAsNeeded()
{
    // An exchange keeps its steady poll from the opening on, whatever the
    // link tells; the monitor alone needs none on a link that tells arrivals.
    if (m_link.active() && (m_exchange != Exchange::None || !m_link.tellsArrivals())) {
        if (!m_pollTimer->isActive())
            m_pollTimer->start(Timings::kLinePoll);
    } else {
        m_pollTimer->stop();
    }
}

void ExchangeEngine::closeIfUnwatched()
{
    // The monitor keeps the port after a read, unless the line is gone.
    if (m_monitoring && !m_link.lost())
        return;
    m_pollTimer->stop();
    m_link.close();
    if (m_monitoring)
        endMonitor();
}

// Read ---------------------------------------------------------------------

bool ExchangeEngine::beginExchange(Exchange exchange, const QString& port)
{
    if (!idle())
        return false;
    if (!openPort(port, true)) {
        emit finished(exchange, Outcome::OpenFailed);
        return false;
    }
    m_exchange = exchange;
    pollAsNeeded();
    emit stateChanged();
    return true;
}

bool ExchangeEngine::startRead(const QString& port)
{
    // The opening resets the board, which then prints its report.
    m_rejectedField.clear();
    if (!beginExchange(Exchange::Read, port))
        return false;
    m_reportDue = -1;
    startStep(Timings::kReportWait, &ExchangeEngine::reportStep);
    return true;
}

void ExchangeEngine::reportStep()
{
    if (!m_link.active()) {
        finish(Outcome::NoAnswer);
        return;
    }
    pull();
    const qint64 now = m_clock->nowMs();
    if (m_reportDue < 0)
        m_reportDue = now;
    // A slow board may still be printing: wait for a quiet line, within
    // bounds, so that a report cut short is not taken for a whole one. A
    // lost line brings nothing more.
    const qint64 quietFor = m_lastArrival < 0 ? Timings::kQuietLine.count() : now - m_lastArrival;
    const qint64 extra = now - m_reportDue;
    // The CW line may lag its settings line by seconds: listen for it, and
    // take it with the usual quiet line once it comes.
    if (!m_link.lost() && settingsWithoutIdentifier(m_received)
        && extra < Timings::kLateIdentifier.count()) {
        const qint64 wait =
            std::min<qint64>(Timings::kLinePoll.count(), Timings::kLateIdentifier.count() - extra);
        startStep(std::chrono::milliseconds(wait), &ExchangeEngine::reportStep);
        return;
    }
    if (!m_link.lost() && quietFor < Timings::kQuietLine.count()
        && extra < Timings::kQuietLineMax.count()) {
        const qint64 wait = std::min(Timings::kQuietLine.count() - quietFor,
                                     Timings::kQuietLineMax.count() - extra);
        startStep(std::chrono::milliseconds(wait), &ExchangeEngine::reportStep);
        return;
    }

    const QByteArray reply = takeReply();
    emit replyReceived(reply);
    std::optional<DeviceReport> report;
    QString invalid;
    Failure what;
    if (DeviceTexts::HoldsReport(reply)) {
        try {
            report = DeviceTexts::ParseDeviceReport(reply);
        } catch (const FieldError& e) {
            invalid = e.message();
            m_rejectedField = e.field();
            what = {Failure::Kind::BadField, e.text(), e.field()};
        } catch (const QuelmaroError& e) {
            invalid = e.message();
        }
    }
    Outcome outcome = Outcome::NoAnswer;
    // Only a report that came whole (identifier included) before the line
    // went counts; anything less was cut short by the loss, not sent so.
    if (m_link.lost() && !(report && report->identifier)) {
        emit message(kNoAnswer,
                     QStringLiteral("A conexão com a porta serial caiu durante a leitura, antes "
                                    "de o relatório da placa chegar inteiro: nada foi lido. "
                                    "Reconecte o adaptador e leia a placa de novo%1.")
                         .arg(aside(Named::ReadCommand)),
                     Tone::Failure);
        outcome = Outcome::LineLost;
    } else if (report) {
        if (const QString note = DeviceTexts::SectionsNote(*report); !note.isEmpty())
            emit logLine(note, Line::Note);
        emit reportRead(*report);
        outcome = Outcome::Done;
    } else if (!invalid.isEmpty()) {
        // The error's text says what came; the log says where it came.
        if (!m_rejectedField.isEmpty())
            emit logLine(QStringLiteral("O relatório da placa traz um valor inválido no campo %1.")
                             .arg(m_rejectedField),
                         Line::Note);
        emit failure(invalid, what);
        outcome = Outcome::BadReport;
    } else {
        emit message(kNoAnswer, kCheckBoard, Tone::Failure);
    }
    // With the monitor on, the port stays with it.
    closeIfUnwatched();
    finish(outcome);
}

// Write --------------------------------------------------------------------

bool ExchangeEngine::startWrite(const QString& port, WriteRequest request)
{
    if (!beginExchange(Exchange::Write, port))
        return false;
    m_write = std::move(request);
    m_boardReply.clear();
    m_writeStart = m_clock->nowMs();
    m_probeAnswered = false;
    m_identifierSent.clear();
    m_writeStage = WriteStage::Untouched;
    m_link.setDTR(true);
    m_link.setRTS(true);
    startStep(Timings::kResetPulse, &ExchangeEngine::pulseEndStep);
    writeStepReached(WriteStep::Resetting);
    return true;
}

namespace {
// The write's steps up to the check.
constexpr int kWriteSteps = int(ExchangeEngine::WriteStep::Checking);

QString reportForPeople(const std::optional<DeviceReport>& report)
{
    if (!report)
        return QStringLiteral("nenhum relatório");
    return QString::fromLatin1(report->settingsText) + u' '
        + (report->identifier ? QString::fromLatin1(report->identifierText)
                              : QStringLiteral("(sem identificador CW)"));
}

std::optional<DeviceReport> reportIn(const QByteArray& reply)
{
    if (!DeviceTexts::HoldsReport(reply))
        return std::nullopt;
    try {
        return DeviceTexts::ParseDeviceReport(reply);
    } catch (const QuelmaroError&) {
        return std::nullopt;
    }
}
} // namespace

void ExchangeEngine::writeStepReached(WriteStep step)
{
    emit progress(int(step), kWriteSteps);
}

void ExchangeEngine::setWriteStage(WriteStage stage)
{
    m_writeStage = stage;
    emit writeStageChanged(stage);
}

bool ExchangeEngine::lineStillThere()
{
    if (!m_link.lost())
        return true;
    lostBeforeSettingsStep();
    return false;
}

void ExchangeEngine::lostBeforeSettingsStep()
{
    // Nothing past this point was done: no step is logged as if it had been.
    emit message(kWriteFailed,
                 QStringLiteral("A conexão com a porta serial caiu antes do envio das "
                                "configurações: a placa não foi alterada. Reconecte o adaptador "
                                "e grave de novo."),
                 Tone::Failure);
    closeAtWriteEnd();
    finish(Outcome::LineLost);
}

void ExchangeEngine::pulseEndStep()
{
    if (!lineStillThere())
        return;
    writeStepReached(WriteStep::Starting);
    m_link.setDTR(false);
    m_link.setRTS(false);
    emit logLine(QStringLiteral("POrta com aberta"), Line::Trace);
    startStep(Timings::kBootWait, &ExchangeEngine::probeStep);
}

void ExchangeEngine::probeStep()
{
    if (!lineStillThere())
        return;
    // Nothing was taken since the opening: this is what the board printed
    // after the reset; the probe's answer is added to it.
    m_boardReply += takeReply();
    // Settings read from one board go back to that board only, decided by
    // its report before anything reaches the port. A CW line the read got
    // is waited for as the read waited (from the reset at the pulse's end).
    if (const std::optional<DeviceReport>& read = m_write.boardRead) {
        const std::optional<DeviceReport> found = reportIn(m_boardReply);
        const bool complete = found && (found->identifier || !read->identifier);
        const qint64 deadline = (Timings::kResetPulse + Timings::kIdentifierDeadline).count();
        if (!complete && m_clock->nowMs() - m_writeStart < deadline) {
            startStep(Timings::kLinePoll, &ExchangeEngine::probeStep);
            return;
        }
        if (!sameBoard(found)) {
            stopUntouched(
                Outcome::OtherBoard, QStringLiteral("A placa na porta não é a que foi lida."),
                QStringLiteral("As configurações a gravar vieram da placa lida antes, que "
                               "informou %1; a placa em %2 informou agora %3. Nada foi enviado: "
                               "a placa ficou como estava. Leia esta placa%4 antes de gravar "
                               "nela.")
                    .arg(reportForPeople(read), m_link.device(), reportForPeople(found),
                         aside(Named::ReadCommand)),
                Tone::Warning);
            return;
        }
    }
    writeStepReached(WriteStep::Calling);
    emit logLine(QStringLiteral("Exec Timer1"), Line::Trace);
    emit logLine(QStringLiteral("send *"), Line::Trace);
    m_link.write(DeviceTexts::kProbe);
    startStep(Timings::kProbeReply, &ExchangeEngine::probeReplyStep);
}

void ExchangeEngine::probeReplyStep()
{
    const QByteArray answer = takeReply();
    m_probeAnswered = !answer.isEmpty();
    m_boardReply += answer;
    emit logLine(QStringLiteral("Resposta:"), Line::Reply);
    emit logData(m_boardReply);
    startStep(Timings::kProbeToSettings, &ExchangeEngine::settingsStep);
}

bool ExchangeEngine::sameBoard(const std::optional<DeviceReport>& found) const
{
    // The texts as the board printed them, character by character. A read
    // without a CW line is not held against a CW line that comes after the
    // board was judged: the read stopped listening before it could come.
    const DeviceReport& read = *m_write.boardRead;
    return found && found->settingsText == read.settingsText
        && found->identifier.has_value() == read.identifier.has_value()
        && found->identifierText == read.identifierText;
}

void ExchangeEngine::stopUntouched(Outcome outcome, const QString& text, const QString& detail,
                                   Tone tone)
{
    emit logLine(QStringLiteral("Gravação cancelada: ") + detail, Line::Cancelled);
    emit message(text, detail, tone);
    closeAtWriteEnd();
    finish(outcome);
}

void ExchangeEngine::settingsStep()
{
    if (!lineStillThere())
        return;
    // A CW line that lagged its settings line, or a slow answer to the
    // probe, came meanwhile.
    if (const QByteArray late = takeReply(); !late.isEmpty()) {
        m_boardReply += late;
        m_probeAnswered = true;
        emit logData(late);
    }
    // Neither a report nor an answer: nothing is known of what is on that
    // port, and what the settings text would do there neither.
    if (!m_write.force && !m_probeAnswered && !DeviceTexts::HoldsReport(m_boardReply)) {
        stopUntouched(Outcome::NoAnswer, kNoAnswer,
                      QStringLiteral("Depois de reiniciada, a placa em %1 não enviou o relatório "
                                     "das configurações nem respondeu à chamada (*): não se sabe "
                                     "o que está nessa porta. As configurações não foram "
                                     "enviadas: a placa, se houver uma, ficou como estava. %2")
                          .arg(m_link.device(), kCheckBoard),
                      Tone::Failure);
        return;
    }
    const std::optional<DeviceReport> found = reportIn(m_boardReply);
    if (m_write.boardRead && !m_write.boardRead->identifier && found && found->identifier)
        emit logLine(QStringLiteral("A placa informou agora o identificador CW (%1), que a "
                                    "leitura não viu: veio depois do tempo que a leitura espera "
                                    "por ele. As configurações são as lidas; a gravação segue.")
                         .arg(QString::fromLatin1(found->identifierText)),
                     Line::Note);
    writeStepReached(WriteStep::SendingSettings);
    emit logLine(QStringLiteral("GravConf Timer..."), Line::Trace);
    setWriteStage(WriteStage::SettingsSent);
    if (m_exchange != Exchange::Write)
        return;
    m_link.write(m_write.settings);
    emit logData(m_write.settings);
    startStep(Timings::kAcknowledgementWait, &ExchangeEngine::acknowledgementStep);
    // The report is the board's before the write either way; saved once the
    // text is out, a slow disk never delays it.
    emit reportBeforeWrite(m_boardReply);
}

void ExchangeEngine::acknowledgementStep()
{
    const QByteArray reply = takeReply();
    // The identifier's step is under way only when it will be taken.
    if (DeviceTexts::IsAcknowledgement(reply) && !m_link.lost())
        writeStepReached(WriteStep::SendingIdentifier);
    emit logLine(QStringLiteral("Exec Timer2..."), Line::Trace);
    emit logLine(QStringLiteral("Resposta:"), Line::Reply);
    emit logData(reply);
    emit replyReceived(reply);
    if (m_exchange != Exchange::Write)
        return;

    // An answer that came before the line died does not make the write a
    // success: the identifier cannot reach the board any more. Whatever
    // failed after the settings text left, the board may have stored it: a
    // late answer or a hang-up does not undo it.
    const bool lost = m_link.lost();
    const bool acknowledged = DeviceTexts::IsAcknowledgement(reply);
    if (!acknowledged || lost) {
        emit message(kWriteFailed, acknowledged ? halfWritten() : settingsUnsure(), Tone::Failure);
        closeAtWriteEnd();
        finish(lost ? Outcome::LineLost : Outcome::NotAcknowledged);
        return;
    }
    const QByteArray identifier = m_write.identifier ? m_write.identifier() : QByteArray();
    m_identifierSent = identifier;
    emit logLine(QStringLiteral("Conf CW..."), Line::Trace);
    setWriteStage(WriteStage::IdentifierSent);
    if (m_exchange != Exchange::Write)
        return;
    m_link.write(identifier);
    emit logData(identifier);
    startStep(Timings::kIdentifierReply, &ExchangeEngine::identifierReplyStep);
}

void ExchangeEngine::identifierReplyStep()
{
    const QByteArray reply = takeReply();
    if (!m_link.lost())
        writeStepReached(WriteStep::Restarting);
    emit logLine(QStringLiteral("Resposta:"), Line::Reply);
    emit logData(reply);
    if (m_link.lost()) {
        emit message(kWriteFailed, identifierUnsure(), Tone::Failure);
        closeAtWriteEnd();
        finish(Outcome::LineLost);
        return;
    }
    setWriteStage(WriteStage::IdentifierAnswered);
    if (m_exchange != Exchange::Write)
        return;
    // The board starts again with what it was just sent.
    m_link.setDTR(true);
    m_link.setRTS(true);
    startStep(Timings::kResetPulse, &ExchangeEngine::finalPulseEndStep);
}

void ExchangeEngine::finalPulseEndStep()
{
    m_link.setDTR(false);
    m_link.setRTS(false);
    // After a loss the check only says what could not be known.
    if (!m_link.lost()) {
        writeStepReached(WriteStep::Checking);
        setWriteStage(WriteStage::Restarted);
        if (m_exchange != Exchange::Write)
            return;
    }
    // The board restarts with what it stored and prints it: keep the port
    // open until that report is in, to check it against what was sent.
    // Whatever came since the identifier's reply counts (the simulated
    // board, which sees no pulse, restarts on its own meanwhile).
    m_verifyFrom = m_clock->nowMs();
    startStep(Timings::kLinePoll, &ExchangeEngine::verifyStep);
}

void ExchangeEngine::verifyStep()
{
    pull();
    const qint64 now = m_clock->nowMs();
    const qint64 since = now - m_verifyFrom;
    const std::optional<DeviceReport> got = reportIn(m_received);
    const bool lost = m_link.lost();
    // A whole report is taken once the line is quiet; one without its CW
    // line is listened to as a read listens, up to the same deadline after
    // the reset; no report at all is given up on sooner.
    const qint64 quietFor = m_lastArrival >= 0 ? now - m_lastArrival : 0;
    const bool whole = got && got->identifier && (lost || quietFor >= Timings::kQuietLine.count());
    const bool waitMore = !lost && !whole
        && (got ? since < Timings::kIdentifierDeadline.count()
                : since < Timings::kVerifyWait.count());
    if (waitMore) {
        startStep(Timings::kLinePoll, &ExchangeEngine::verifyStep);
        return;
    }
    closeAtWriteEnd();
    if (got)
        emit reportAfterWrite(*got);
    if (m_exchange != Exchange::Write)
        return;

    const QString sent =
        QString::fromLatin1(m_write.settings) + u' ' + QString::fromLatin1(m_identifierSent);
    // Cut short by the loss, not sent so: what the board holds is unknown.
    if (lost && !whole) {
        const QString detail =
            QStringLiteral("A conexão com a porta serial caiu antes de a placa, reiniciada, "
                           "informar o que guardou: ela confirmou %1, mas não pôde ser "
                           "conferida. Reconecte o adaptador e leia a placa de novo%2.")
                .arg(sent, aside(Named::ReadCommand));
        emit logLine(kNotConfirmed + u' ' + detail, Line::Verdict);
        emit message(kNotConfirmed, detail, Tone::Warning);
        finish(Outcome::LineLost);
        return;
    }
    // The board's texts against the texts sent, character by character: a
    // value read back can hide a digit the board did not keep. A board whose
    // report carries no identifier can only have its settings checked;
    // that is said, not warned about.
    const bool identifierShown = got && got->identifier;
    const QStringList differ = got
        ? DeviceTexts::DifferingRows(BoardText::Settings, m_write.settings, got->settingsText)
            + (identifierShown ? DeviceTexts::DifferingRows(BoardText::Identifier, m_identifierSent,
                                                            got->identifierText)
                               : QStringList())
        : QStringList();
    if (got && differ.isEmpty()) {
        // Only what was compared is named.
        emit logLine(QStringLiteral("Verificado: ")
                         + (identifierShown ? sent : QString::fromLatin1(m_write.settings)),
                     Line::Note);
        // A board that printed its CW line before the write only missed
        // the time the check listens for it.
        const std::optional<DeviceReport> before = reportIn(m_boardReply);
        if (!identifierShown)
            emit logLine(
                before && before->identifier
                    ? QStringLiteral("O identificador CW não pôde ser conferido: a placa "
                                     "não o informou a tempo (%1 s depois de reiniciar).")
                          .arg(QString::number(
                                   double(Timings::kIdentifierDeadline.count()) / 1000.0, 'f', 1)
                                   .replace(u'.', u','))
                    : QStringLiteral("O identificador CW não pôde ser conferido: a placa "
                                     "não o informa no relatório."),
                Line::Note);
        // The one verdict, once the board said what it holds.
        emit message(kWriteDone, QString(), Tone::Success);
        if (m_exchange == Exchange::Write)
            finish(Outcome::Done);
        return;
    }
    const QString detail = got
        ? QStringLiteral("Depois de reiniciar, a placa informou textos diferentes dos "
                         "enviados em: %1. Enviado: %2; a placa informou: %3. Leia a placa de "
                         "novo%4 para conferir e, se preciso, grave outra vez.")
              .arg(differ.join(QStringLiteral(", ")), sent, reportForPeople(got),
                   aside(Named::ReadCommand))
        : QStringLiteral("Depois de reiniciar, a placa não enviou o relatório das "
                         "configurações em %1 s. Leia a placa de novo%2 para conferir.")
              .arg(QString::number(Timings::kVerifyWait.count() / 1000), aside(Named::ReadCommand));
    emit logLine(kNotConfirmed + u' ' + detail, Line::Verdict);
    emit message(kNotConfirmed, detail, Tone::Warning);
    if (m_exchange == Exchange::Write)
        finish(Outcome::Unverified);
}

void ExchangeEngine::closeAtWriteEnd()
{
    // A write closes the port at its end even under the monitor, which then
    // ends too.
    m_pollTimer->stop();
    m_link.close();
    if (m_monitoring)
        endMonitor();
}

// Monitor ------------------------------------------------------------------

bool ExchangeEngine::startMonitor(const QString& port)
{
    if (m_monitoring)
        return true;
    // During an exchange the monitor watches the port that exchange holds.
    if (m_exchange == Exchange::None) {
        if (!openPort(port, false))
            return false;
        pollAsNeeded();
    }
    m_monitoring = true;
    emit stateChanged();
    return true;
}

void ExchangeEngine::stopMonitor()
{
    if (!m_monitoring)
        return;
    m_monitoring = false;
    if (m_exchange == Exchange::None) {
        m_pollTimer->stop();
        m_link.close();
    }
    emit stateChanged();
}

void ExchangeEngine::endMonitor()
{
    m_monitoring = false;
    emit stateChanged();
    emit monitorEnded();
}

void ExchangeEngine::onLineLost(const QString& reason)
{
    emit logLine(QStringLiteral("Conexão perdida com a porta serial: ") + reason, Line::LineLost);
    // What came before the loss is still shown and still the exchange's.
    pull();
    // A write that has sent nothing yet ends now, the board untouched; a
    // running exchange otherwise ends at its next step, as it would have;
    // the monitor alone has nothing more to watch.
    if (m_exchange == Exchange::Write && m_writeStage == WriteStage::Untouched) {
        startStep(std::chrono::milliseconds(0), &ExchangeEngine::lostBeforeSettingsStep);
    } else if (m_exchange == Exchange::None && m_monitoring) {
        m_pollTimer->stop();
        m_link.close();
        endMonitor();
    }
}

void ExchangeEngine::abandon()
{
    const bool wasMonitoring = m_monitoring;
    m_monitoring = false;
    m_pollTimer->stop();
    m_link.close();
    if (m_exchange != Exchange::None)
        finish(Outcome::Abandoned);
    else if (wasMonitoring)
        emit stateChanged();
}
