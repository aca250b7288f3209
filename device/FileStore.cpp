#include "FileStore.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// At most one byte past the limit, so that a file that grew since it was
// looked at, or standard input fed from /dev/zero, still ends.
QByteArray readBounded(QFile& file, const QString& where, const QString& what, qsizetype limit,
                       const TooLargeReason& tooLarge)
{
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray chunk = file.read(limit + 1 - bytes.size());
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                FailOnFile(where, file.errorString());
            break;
        }
        bytes += chunk;
    }
    if (bytes.size() > limit)
        FailOnFile(where, tooLarge(what, QStringLiteral("mais de %1").arg(limit)));
    return bytes;
}

QByteArray readStandardInput(qsizetype limit, const TooLargeReason& tooLarge)
{
    const QString where = QStringLiteral("entrada padrão");
    // The descriptor, not stdio's FILE: no buffer reading ahead of the limit,
    // and no end-of-file flag left over from an earlier read.
    QFile in;
    if (!in.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered))
        FailOnFile(where, in.errorString());
    return readBounded(in, where, QStringLiteral("a entrada"), limit, tooLarge);
}

// What the path names, when it is something other than a regular file; empty
// when it is one or does not exist. QFileInfo follows links, and stat()s
// without opening, so a FIFO is never waited on here.
QString notRegular(const QFileInfo& info)
{
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("é uma pasta, não um arquivo");
    return QStringLiteral("não é um arquivo comum (é um dispositivo, um pipe ou um socket)");
}

} // namespace

void FailOnFile(const QString& path, const QString& why)
{
    throw QuelmaroError(path + QStringLiteral(": ") + why);
}

QByteArray ReadFileBounded(const QString& path, qsizetype limit, const TooLargeReason& tooLarge)
{
    if (path == QStringLiteral("-"))
        return readStandardInput(limit, tooLarge);
    const QFileInfo info(path);
    if (!info.exists())
        FailOnFile(path, QStringLiteral("o arquivo não existe."));
    if (const QString what = notRegular(info); !what.isEmpty())
        FailOnFile(path, what + QStringLiteral("; nada foi lido."));
    if (info.size() > limit)
        FailOnFile(path, tooLarge(QStringLiteral("o arquivo"), QString::number(info.size())));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailOnFile(path, file.errorString());
    return readBounded(file, path, QStringLiteral("o arquivo"), limit, tooLarge);
}

namespace {

// claimed: the path is an empty file the caller made a moment ago, not one
// that held anything before.
void saveWhole(const QString& path, const QByteArray& bytes, bool claimed)
{
    const QFileInfo target(path);
    // QSaveFile would rename its copy over whatever the path names: a FIFO or
    // /dev/null would become a regular file.
    if (const QString what = notRegular(target); !what.isEmpty())
        FailOnFile(path, what + QStringLiteral("; nada foi salvo."));
    const QString untouched = target.exists() && !claimed
        ? QStringLiteral("; o arquivo que já existia ficou como estava.")
        : QStringLiteral("; nada foi salvo.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        FailOnFile(path, file.errorString() + untouched);
    // Qt 6.4: QSaveFile buffers, and a failed final flush inside commit() is
    // not reported: on a full disk commit() renames a short file over the old
    // one and returns true. Flushing here first makes the failure visible
    // while the old file is still there.
    if (file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting(); // never committed: the copy goes with `file`
        FailOnFile(path, why + untouched);
    }
    if (!file.commit())
        FailOnFile(path, file.errorString() + untouched);
}

} // namespace

void SaveFileWhole(const QString& path, const QByteArray& bytes)
{
    saveWhole(path, bytes, false);
}

void SaveClaimedFileWhole(const QString& path, const QByteArray& bytes)
{
    saveWhole(path, bytes, true);
}
