#pragma once

#include <QString>

// The path a port name is opened by. On Windows "COM" followed by a number
// becomes "\\.\COMn", the only form that reaches ports above COM9; every
// other name is used as it stands.
QString SystemDevicePath(const QString& name, bool windows);
QString SystemDevicePath(const QString& name);
