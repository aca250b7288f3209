/*
 * The two-argument overload holds the rule; the other supplies the build's platform.
 */
#include "DevicePath.h"

#include <QRegularExpression>

QString SystemDevicePath(const QString& name, bool windows)
{
    static const QRegularExpression comPort(QStringLiteral("^COM[0-9]+$"));
    // Matching is case-sensitive: COM12 gains the prefix, com12 passes through unchanged.
    if (windows && comPort.match(name).hasMatch())
        return QStringLiteral("\\\\.\\") + name;
    return name;
}

QString SystemDevicePath(const QString& name)
{
#ifdef Q_OS_WIN
    return SystemDevicePath(name, true);
#else
    return SystemDevicePath(name, false);
#endif
}
