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

// A board's field that did not convert: the message stays the conversion's
// own, and the setting it held is named beside it (the log, the outcome).
class FieldError : public QuelmaroError {
public:
    FieldError(const QString& message, const QString& field, const QString& text)
        : QuelmaroError(message)
        , m_field(field)
        , m_text(text)
    {
    }

    // The setting's label ("Sensibilidade").
    QString field() const { return m_field; }
    // The field as it came ("Z5"), for a front end that words the error itself.
    QString text() const { return m_text; }

private:
    QString m_field;
    QString m_text;
};
