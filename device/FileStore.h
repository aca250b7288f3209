#pragma once

// Files on disk, read and written the one safe way: settings files, the
// backups, the log and the monitor's record all go through here. Bytes
// only: what a file holds is its caller's business.
//
// Every message is Brazilian Portuguese and starts with the path (or "entrada
// padrão"), then ": ", so a caller can show it as it is or put its own title
// or prefix before it.

#include <QByteArray>
#include <QString>

#include <functional>

// Why a file is refused for its size: `what` ("o arquivo", "a entrada") has
// `size` bytes ("70000", "mais de 65536").
using TooLargeReason = std::function<QString(const QString& what, const QString& size)>;

// The bytes of a file; "-" reads standard input. Only a regular file (or a
// link to one) is read, and at most `limit` + 1 bytes of it: a device node
// (/dev/zero), a FIFO, a socket or a folder is refused before it is opened,
// so nothing blocks or reads without end. Throws QuelmaroError when the file
// cannot be read, or with tooLarge's reason when it holds more than `limit`.
QByteArray ReadFileBounded(const QString& path, qsizetype limit, const TooLargeReason& tooLarge);

// Writes the file whole or not at all: either the path holds exactly these
// bytes afterwards, or it holds what it held before (nothing, if it did not
// exist) and QuelmaroError says why. A path that exists and is not a regular
// file (a device node, a FIFO, a folder; links are followed) is refused
// without being touched.
void SaveFileWhole(const QString& path, const QByteArray& bytes);

// "<path>: <why>", thrown as QuelmaroError.
[[noreturn]] void FailOnFile(const QString& path, const QString& why);

// SaveFileWhole for a path the caller has just claimed as a new, empty file
// (a backup's name): a failure says nothing was saved, not that an old file
// stayed as it was.
void SaveClaimedFileWhole(const QString& path, const QByteArray& bytes);
