#include "LogMemo.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {
// A zero byte would end the text for some of Qt's text paths; "␀" shows it.
const QChar kZeroSign(0x2400);
} // namespace

LogMemo::LogMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false); // an hour of monitoring must not pile up undo steps
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Opaque, so that the scroll bar redrawn on every new line of the
    // monitor does not make the panel behind it paint again.
    setAutoFillBackground(true);
}

void LogMemo::addLine(const QString& line)
{
    QString text = m_atLineStart ? QString() : QStringLiteral("\n");
    text += line;
    text += u'\n';
    insertAtEnd(text);
    m_atLineStart = true;
    m_lastWasCR = false;
}

void LogMemo::addLine(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QChar(u'\0'), kZeroSign);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    addLine(text);
}

void LogMemo::appendRaw(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    QString in = decode(bytes);
    QString out;
    out.reserve(in.size());
    for (const QChar c : in) {
        if (c == u'\n' && m_lastWasCR) {
            m_lastWasCR = false; // second half of CR LF
            continue;
        }
        m_lastWasCR = c == u'\r';
        out += m_lastWasCR ? QChar(u'\n') : c;
    }
    if (out.isEmpty())
        return;
    insertAtEnd(out);
    m_atLineStart = out.endsWith(u'\n');
}

void LogMemo::moveCaretToEnd()
{
    QTextCursor cursor = textCursor();
    const QScrollBar* bar = verticalScrollBar();
    // Called on every monitor tick: when nothing moved, leave the view alone
    // rather than repaint it.
    if (cursor.atEnd() && !cursor.hasSelection() && bar->value() == bar->maximum())
        return;
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void LogMemo::clearLog()
{
    clear();
    m_decoder.resetState();
    m_atLineStart = true;
    m_lastWasCR = false;
}

void LogMemo::insertAtEnd(const QString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

QString LogMemo::decode(const QByteArray& bytes)
{
    // Stateful, so that a character split between two reads stays whole.
    QString text = m_decoder.decode(bytes);
    text.replace(QChar(u'\0'), kZeroSign);
    return text;
}
