#pragma once

#include <QByteArray>
#include <optional>

// Text to 32-bit integer in the forms the board's fields have always been
// read with: optional blanks or tabs, an optional sign, then decimal digits
// or a base prefix ("$", "x", "0x" hexadecimal, "%" binary, "&" octal).
// Anything else, a trailing blank included, is rejected.
std::optional<qint32> TryParseInteger(const QByteArray& text);

// As TryParseInteger; throws QuelmaroError "\"<text>\" is an invalid integer".
qint32 ParseInteger(const QByteArray& text);
