#pragma once

#include "SerialLink.h"

#include <QString>
#include <QStringList>

// Who may use a device node, as far as the advice needs to know.
struct DeviceAccess {
    QString group;               // the node's group; empty if unknown
    bool groupReadWrite = false; // that group may read and write it
};

// The node's group and its rights ("dialout", rw on Debian).
DeviceAccess QueryDeviceAccess(const QString& path);

// Why a port did not open and what the user can do about it.
struct OpenFailure {
    QStringList logLines; // the system's reason, then the advice
    QString detail;       // plain text under the box's fixed sentence
};

OpenFailure ExplainOpenFailure(const SerialOpenError& error, const DeviceAccess& access);
OpenFailure ExplainOpenFailure(const SerialOpenError& error);
