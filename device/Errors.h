#pragma once

#include <QString>
#include <stdexcept>

// The one error type the program raises. The message is what the user sees
// in the error box.
class QuelmaroError : public std::runtime_error {
public:
    explicit QuelmaroError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message; // kept whole: what() stops at a zero character
};
