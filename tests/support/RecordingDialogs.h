#pragma once

#include "Dialogs.h"

#include <QStringList>
#include <functional>
#include <memory>

// Records every box the window would show and answers at once.
struct DialogLog {
    QStringList messages;
    QStringList errors;
    Dialogs::ErrorChoice answer = Dialogs::ErrorChoice::Ignore;
    // Runs while a box is "open", as timers and errors can fire under a real one.
    std::function<void(const QString&)> whileOpen;
};

class RecordingDialogs final : public Dialogs {
public:
    explicit RecordingDialogs(std::shared_ptr<DialogLog> log)
        : m_log(std::move(log))
    {
    }
    void message(const QString& text) override
    {
        m_log->messages.append(text);
        if (m_log->whileOpen)
            m_log->whileOpen(text);
    }
    ErrorChoice error(const QString& text) override
    {
        m_log->errors.append(text);
        if (m_log->whileOpen)
            m_log->whileOpen(text);
        return m_log->answer;
    }

private:
    std::shared_ptr<DialogLog> m_log;
};
