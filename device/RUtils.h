#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small text routines shared by the board's texts and the port list.
namespace RUtils {

using TArrayOfString = QList<QByteArray>;

// Cuts text into pieces at delimiter. A zero byte ends the text; a delimiter
// at the start gives an empty first piece, one at the very end gives no empty
// last piece ("a§b" -> 2, "§b" -> 2, "a§" -> 1, "" -> 0).
TArrayOfString Pieces(const QByteArray& text, const QByteArray& delimiter);

// Every occurrence of from replaced by to.
QByteArray ReplaceChar(QByteArray text, char from, char to);

// Only a to z are raised; accented letters and everything else stay as typed,
// because the board knows nothing beyond ASCII capitals.
QString UpperCaseAscii(QString text);

// Leading and trailing characters with codes below 33 removed.
QByteArray TrimControls(const QByteArray& text);
QString TrimControls(const QString& text);

} // namespace RUtils
