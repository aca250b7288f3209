#pragma once

#include "Backups.h"

#include <QString>

#include <functional>

class QWidget;

// Every box the window shows goes through here, so that tests can read the
// texts without a modal loop.
class Dialogs {
public:
    enum class ErrorChoice { Ignore, EndProgram };

    virtual ~Dialogs() = default;
    // What a box offers behind its details button: only what is about its
    // own subject (a settings file's box has nothing of the serial line's).
    enum class Details { None, SerialLog };

    // The box's standard icon: what went wrong is critical, what may have
    // gone wrong a warning; a success or a board's reply has none.
    enum class Icon { None, Warning, Critical };

    // Title "Quelmaro", one plain "OK"; text shown as plain text. The
    // detail, when given, stands below it (the reason, what to do).
    virtual void message(const QString& text, const QString& detail = {},
                         Details details = Details::None, Icon icon = Icon::None) = 0;
    // A yes/no question whose safe answer (no) is the default; the detail,
    // when given, behind its details button (the raw texts).
    virtual bool confirm(const QString& text, const QString& yes, const QString& no,
                         const QString& detail = {}) = 0;
    // A file to save to or to open; empty when the user gave up.
    virtual QString askFile(bool save, const QString& suggested) = 0;
    // The backup to restore, of those listed; its path, empty when the user
    // gave up.
    virtual QString chooseBackup(const QList<BackupEntry>& backups) = 0;
    // The box of an unexpected error: the user may ignore it or end the program.
    virtual ErrorChoice error(const QString& text) = 0;
    // What a box about the serial line offers behind "Mostrar detalhes…":
    // the lines of the exchange it is about.
    void setLogSource(std::function<QString()> log) { m_log = std::move(log); }

protected:
    QString serialLog() const { return m_log ? m_log() : QString(); }

private:
    std::function<QString()> m_log;
};

// Modal message boxes over the given window.
class MessageBoxDialogs final : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent);
    void message(const QString& text, const QString& detail = {}, Details details = Details::None,
                 Icon icon = Icon::None) override;
    bool confirm(const QString& text, const QString& yes, const QString& no,
                 const QString& detail = {}) override;
    QString askFile(bool save, const QString& suggested) override;
    QString chooseBackup(const QList<BackupEntry>& backups) override;
    ErrorChoice error(const QString& text) override;

private:
    QWidget* m_parent;
};
