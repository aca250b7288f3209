/*
 * Turns a byte string into a 32-bit integer in one scan from left to right: blanks, sign, base
 * prefix, then digits up to the very end. The optional form reports bad input as nullopt; the
 * throwing form wraps it and quotes the text in its message.
 */
#include "IntegerText.h"

#include "Errors.h"

#include <limits>

static int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Higher than any base, so the single test d >= base turns away non-digits as well as digits
    // too large for the base, such as '9' in octal.
    return 99;
}

std::optional<qint32> TryParseInteger(const QByteArray& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        }
    }
    if (i >= n)
        return std::nullopt; // no digits at all

    // One past the largest magnitude keeps INT_MIN reachable.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return std::nullopt;
        // Before this step value is at most 2147483648, so sixteen times that plus 15 stays far
        // inside 64 bits and the limit can be tested after the sum.
        value = value * base + d;
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}

qint32 ParseInteger(const QByteArray& text)
{
    if (const auto v = TryParseInteger(text))
        return *v;
    throw QuelmaroError(QLatin1Char('"') + QString::fromUtf8(text)
                        + QLatin1String("\" is an invalid integer"));
}
