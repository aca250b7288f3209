#include "PortLock.h"

#include "SystemReason.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// Qt 6's folders for serial locks, in its order of preference.
const QStringList& lockFolders()
{
    static const QStringList folders{QStringLiteral("/var/lock"),
                                     QStringLiteral("/etc/locks"),
                                     QStringLiteral("/var/spool/locks"),
                                     QStringLiteral("/var/spool/uucp"),
                                     QStringLiteral("/tmp"),
                                     QStringLiteral("/var/tmp"),
                                     QStringLiteral("/var/lock/lockdev"),
                                     QStringLiteral("/run/lock")};
    return folders;
}

// What QLockFile writes into the lock: the process id, the program's name,
// the host's name and its machine and boot ids, a line each.
rlim_t lockFileBytes()
{
    return rlim_t(QByteArray::number(qint64(::getpid())).size()
                  + QCoreApplication::applicationName().toUtf8().size()
                  + QSysInfo::machineHostName().toUtf8().size() + QSysInfo::machineUniqueId().size()
                  + QSysInfo::bootUniqueId().size() + 5);
}

QString systemText(int code)
{
    const QString known = SystemErrorText(code);
    return known.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : known;
}

// Whether the folder takes a new file with a few bytes in it, as the lock
// needs; the reason when it does not.
QString folderRefuses(const QString& folder)
{
    const QByteArray probe =
        QFile::encodeName(folder + QStringLiteral("/LCK..quelmaro-%1").arg(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemText(errno);
    const char bytes[] = "0\nquelmaro\n";
    const ssize_t n = ::write(fd, bytes, sizeof bytes - 1);
    const int code = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return n == ssize_t(sizeof bytes - 1) ? QString() : systemText(n < 0 ? code : ENOSPC);
}

} // namespace
#endif

QString PortLockPath(const QString& systemPath)
{
#ifdef Q_OS_UNIX
    QString name = systemPath;
    if (name.startsWith(QStringLiteral("/dev/")))
        name.remove(0, 5);
    name.replace(u'/', u'_');
    for (const QString& folder : lockFolders()) {
        QString path = folder + QStringLiteral("/LCK..") + name;
        const QFileInfo info(folder);
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
#else
    Q_UNUSED(systemPath);
#endif
    return {};
}

QString PortLockProblem(const QString& systemPath)
{
#ifdef Q_OS_UNIX
    const QString path = PortLockPath(systemPath);
    if (path.isEmpty())
        return QStringLiteral("não foi possível criar o arquivo de trava da porta: nenhuma das "
                              "pastas de travas (%1) aceita arquivos novos")
            .arg(lockFolders().join(QStringLiteral(", ")));
    if (QFileInfo::exists(path)) {
        qint64 pid = 0;
        QString host;
        QString program;
        // A holder's lock names it; a live one has the port.
        if (QLockFile(path).getLockInfo(&pid, &host, &program) && pid > 0)
            return {};
        return QStringLiteral("o arquivo de trava da porta, %1, está vazio ou ilegível "
                              "(deixado por um programa interrompido ao criá-lo?): apague-o e "
                              "tente de novo")
            .arg(path);
    }
    // No lock there, so none was held: making it failed.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && limit.rlim_cur < lockFileBytes())
        return QStringLiteral("não foi possível gravar o arquivo de trava da porta, %1: o limite "
                              "de tamanho de arquivo (ulimit -f) não o permite")
            .arg(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString refused = folderRefuses(folder); !refused.isEmpty())
        return QStringLiteral("não foi possível criar o arquivo de trava da porta em %1: %2")
            .arg(folder, refused);
#else
    Q_UNUSED(systemPath);
#endif
    return {};
}
