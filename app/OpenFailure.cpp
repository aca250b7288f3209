/*
 * Turns a failed port open into log lines; the group arrives as a parameter, so composing the text
 * never touches the file system.
 */
#include "OpenFailure.h"

#include "SerialLink.h"

#include <QFileInfo>

QStringList OpenFailureLogLines(const SerialOpenError& error, const QString& deviceGroup)
{
    QStringList lines{error.message() + QStringLiteral(": ") + error.reason};
#ifndef Q_OS_WIN
    if (error.accessDenied) {
        // An empty group, as DeviceGroup gives for a missing node, would leave the adduser command
        // without its argument.
        const QString group = deviceGroup.isEmpty() ? QStringLiteral("dialout") : deviceGroup;
        lines.append(QStringLiteral("Sem permissão: o usuário precisa pertencer ao grupo \"%1\", "
                                    "dono do dispositivo (por exemplo: sudo adduser $USER %1; "
                                    "depois entre de novo na sessão).")
                         .arg(group));
    }
#else
    Q_UNUSED(deviceGroup);
#endif
    return lines;
}

QString DeviceGroup(const QString& path)
{
    QFileInfo info(path);
    // A bare "ttyUSB0" would resolve against the working directory, so it becomes "/dev/ttyUSB0".
    if (!info.isAbsolute())
        info.setFile(QStringLiteral("/dev/") + path);
    return info.exists() ? info.group() : QString();
}
