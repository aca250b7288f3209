#pragma once

#include <QStringList>

class SerialOpenError;

// The log lines that explain why a port did not open: the system's reason
// and, when the user may not use the device at all, what to do about it.
QStringList OpenFailureLogLines(const SerialOpenError& error, const QString& deviceGroup);

// The group that owns a device node ("dialout" on Debian); empty if unknown.
QString DeviceGroup(const QString& path);
