#pragma once

#include "Settings.h"

#include <QByteArray>
#include <QString>

// The one gate before the wire. Whatever path a text takes to the board
// (options, a settings file, a backup, the window), it passes here, and the
// engine sends nothing else: a GatedText can only be made by the gate.
//
// The gate accepts exactly what a board's report can carry back unchanged:
// a settings text of its length in decimal digits; an identifier text of its
// length whose flag and interval are decimal digits and whose call sign part
// is printable ASCII without the board's wake-up character "*", and which
// nowhere holds the report's "CW=" marker. Values beyond the window's limits
// (sensitivity 30, a flag digit 2, a lower-case call sign, an interval digit
// 9) pass: a board produced them and reports them back as they are.

class GatedText {
public:
    // Nothing to send; the engine's idle request.
    GatedText() = default;

    BoardText text() const { return m_text; }
    const QByteArray& bytes() const { return m_bytes; }
    // Read as bytes where bytes are read (the link, the log, the check).
    operator const QByteArray&() const { return m_bytes; }

private:
    friend class BoardTextGate;
    GatedText(BoardText text, QByteArray bytes)
        : m_text(text)
        , m_bytes(std::move(bytes))
    {
    }

    BoardText m_text = BoardText::Settings;
    QByteArray m_bytes;
};

// A write's two texts, both through the gate.
struct GatedTexts {
    GatedText settings;
    GatedText identifier;
};

// Each check is against a layout, the rows of a board's texts: today's
// board's (the table) for what is sent, a settings file's own version's for
// the texts it keeps.
class BoardTextGate {
public:
    // Empty when the board could carry `bytes` back unchanged as `text`;
    // otherwise a sentence naming the text, the field and the character.
    static QString Problem(BoardText text, const QByteArray& bytes,
                           Settings::Table layout = Settings::kSettings);

    // The text, once approved. Throws QuelmaroError with Problem() otherwise.
    static GatedText Pass(BoardText text, const QByteArray& bytes,
                          Settings::Table layout = Settings::kSettings);
    // A write's settings and identifier texts, each as Pass() takes it.
    static GatedTexts PassBoth(const QByteArray& settings, const QByteArray& identifier,
                               Settings::Table layout = Settings::kSettings);
};

namespace DeviceTexts {
// Bytes as a terminal or a message may show them: control bytes written
// out ("\r", "\n", "\t", "\x00"), never sent raw.
QString Visible(const QByteArray& bytes);
} // namespace DeviceTexts
