#pragma once

#include "Dialogs.h"

#include <QStringList>
#include <functional>
#include <memory>

// Records every box the window would show and answers at once.
struct DialogLog {
    QStringList messages;
    QStringList details;             // one per message, empty when it had none
    QList<Dialogs::Details> offered; // what each message's details button offers
    QList<Dialogs::Icon> icons;      // each message's icon
    QStringList serialLogs;          // what each message's details button shows
    QStringList errors;
    QStringList questions;
    QStringList questionDetails; // one per question, empty when it had none
    bool confirmAnswer = false;
    QString filePath; // what a file dialog answers
    QStringList fileQuestions;
    QList<QList<BackupEntry>> backupLists; // each list of backups offered
    int backupChoice = -1;                 // which one is chosen; -1: none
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
    void message(const QString& text, const QString& detail = {}, Details details = Details::None,
                 Icon icon = Icon::None) override
    {
        m_log->messages.append(text);
        m_log->icons.append(icon);
        m_log->details.append(detail);
        m_log->offered.append(details);
        m_log->serialLogs.append(details == Details::SerialLog ? serialLog() : QString());
        if (m_log->whileOpen)
            m_log->whileOpen(text);
    }
    bool confirm(const QString& text, const QString&, const QString&,
                 const QString& detail = {}) override
    {
        m_log->questions.append(text);
        m_log->questionDetails.append(detail);
        return m_log->confirmAnswer;
    }
    QString askFile(bool save, const QString& suggested) override
    {
        m_log->fileQuestions.append((save ? QStringLiteral("save ") : QStringLiteral("open "))
                                    + suggested);
        return m_log->filePath;
    }
    QString chooseBackup(const QList<BackupEntry>& backups) override
    {
        m_log->backupLists.append(backups);
        const int i = m_log->backupChoice;
        return i >= 0 && i < backups.size() ? backups[i].path : QString();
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
