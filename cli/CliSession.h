#pragma once

#include "ExchangeEngine.h"
#include "WriteOptions.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>

#include <memory>

class SerialLink;

// One command-line exchange with the board on the engine: progress and
// messages on stderr, results on stdout.
class CliSession final : public QObject {
    Q_OBJECT
public:
    explicit CliSession(std::unique_ptr<SerialLink> link);
    ~CliSession() override;

    enum class ReadFormat { Table, Json, Raw };

    // Each runs its exchange to the end and returns the exit status.
    // savePath: also keep what was read as a settings file.
    int read(const QString& port, ReadFormat format, const QString& savePath = {});
    // Reads the board first when only some settings are given, so that the
    // others stay as the board has them.
    int readCurrent(const QString& port, WriteChoice& into);
    int write(const QString& port, const WriteChoice& choice);
    // Until interrupted (Ctrl+C) or the line is lost.
    int monitor(const QString& port);

private:
    int run(const std::function<bool()>& start);
    void progress(const QString& line);

    std::unique_ptr<SerialLink> m_link;
    ExchangeEngine* m_engine = nullptr;
    QTextStream m_err;
    QElapsedTimer m_clock;
    bool m_showProgress = false;
    ExchangeEngine::Outcome m_outcome = ExchangeEngine::Outcome::Abandoned;
    QByteArray m_reply;
    std::optional<DeviceReport> m_report;
};
