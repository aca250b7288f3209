#pragma once

#include <QPlainTextEdit>
#include <QStringDecoder>

// The troubleshooting log: whole lines from the exchanges and raw bytes from
// the monitor, both appended at the end in constant time.
class LogMemo final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogMemo(QWidget* parent = nullptr);

    // A line of its own, even after raw data that did not end its line.
    void addLine(const QString& line);
    // Bytes from the board as a line of their own (they may hold line ends).
    void addLine(const QByteArray& bytes);
    // Bytes from the board as they come: CR LF, a lone CR and a lone LF each
    // make one line break, also when a CR LF pair is split between two calls.
    void appendRaw(const QByteArray& bytes);
    // The view follows the end of the text.
    void moveCaretToEnd();
    void clearLog();

private:
    void insertAtEnd(const QString& text);
    QString decode(const QByteArray& bytes);

    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_atLineStart = true;
    bool m_lastWasCR = false;
};
