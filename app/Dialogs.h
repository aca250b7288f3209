#pragma once

#include <QString>

class QWidget;

// Every box the window shows goes through here, so that tests can read the
// texts without a modal loop.
class Dialogs {
public:
    enum class ErrorChoice { Ignore, EndProgram };

    virtual ~Dialogs() = default;
    // Title "Quelmaro", no icon, one "OK"; text shown as plain text.
    virtual void message(const QString& text) = 0;
    // The box of an unexpected error: the user may ignore it or end the program.
    virtual ErrorChoice error(const QString& text) = 0;
};

// Modal message boxes over the given window.
class MessageBoxDialogs final : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent);
    void message(const QString& text) override;
    ErrorChoice error(const QString& text) override;

private:
    QWidget* m_parent;
};
