/*
 * Splits text at a delimiter, raises ASCII letters and trims both ends. The routines share no
 * state and leave the caller's text unchanged; both trims run through one template.
 */
#include "TextTools.h"

namespace TextTools {

QByteArrayList Pieces(const QByteArray& text, const QByteArray& delimiter, ZeroByte zeroByte)
{
    QByteArrayList pieces;
    const qsizetype zero = zeroByte == ZeroByte::EndsText ? text.indexOf('\0') : -1;
    const QByteArrayView rest(text.constData(), zero < 0 ? text.size() : zero);
    if (delimiter.isEmpty()) {
        if (!rest.isEmpty())
            pieces.append(rest.toByteArray());
        return pieces;
    }
    qsizetype from = 0;
    // A delimiter at the very end moves from to rest.size(), so no empty piece follows: "a,,b,"
    // cut at "," takes from through 2, 3 and 5 and gives "a", "" and "b".
    while (from < rest.size()) {
        const qsizetype at = rest.indexOf(delimiter, from);
        if (at < 0) {
            pieces.append(rest.sliced(from).toByteArray());
            break;
        }
        pieces.append(rest.sliced(from, at - from).toByteArray());
        from = at + delimiter.size();
    }
    return pieces;
}

QString UpperCaseAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

static bool below33(char c)
{
    // Where char is signed, a byte such as 0xC3 would be negative and count as below 33 without
    // the cast.
    return static_cast<unsigned char>(c) < 33;
}
static bool below33(QChar c)
{
    return c.unicode() < 33;
}

template <typename Text>
static Text trimBelow33(const Text& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto low = [](auto c) { return below33(c); };
    while (begin < end && low(text.at(begin)))
        ++begin;
    while (end > begin && low(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray TrimControls(const QByteArray& text)
{
    return trimBelow33(text);
}

QString TrimControls(const QString& text)
{
    return trimBelow33(text);
}

} // namespace TextTools
