#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small text routines shared by the board's texts and the port list.
namespace TextTools {

using QByteArrayList = QList<QByteArray>;

// What a zero byte in the text means to Pieces.
enum class ZeroByte { EndsText, IsData };

// Cuts text into pieces at delimiter. A delimiter at the start gives an empty
// first piece, one at the very end gives no empty last piece ("a§b" -> 2,
// "§b" -> 2, "a§" -> 1, "" -> 0). A zero byte ends the text unless told it
// is data (boards and adapters send one at reset, before their report).
QByteArrayList Pieces(const QByteArray& text, const QByteArray& delimiter,
                      ZeroByte zero = ZeroByte::EndsText);

// Only a to z are raised; accented letters and everything else stay as typed,
// because the board knows nothing beyond ASCII capitals.
QString UpperCaseAscii(QString text);

// Leading and trailing characters with codes below 33 removed.
QByteArray TrimControls(const QByteArray& text);
QString TrimControls(const QString& text);

} // namespace TextTools
