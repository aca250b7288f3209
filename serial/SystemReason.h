#pragma once

#include "SerialLink.h"

#include <QString>

// The system's reasons in Portuguese, whatever the locale. The causes we know
// get a sentence of our own; for any other the system's text is kept, in
// parentheses, since it is then all there is to go on.

// A system error number (errno) in words; empty for one we do not know.
QString SystemErrorText(int code);

// Why a port did not open. code: the errno of the failure (0 when there was
// none, as for Qt's own lock); systemText: Qt's description of it.
QString OpenFailureReason(SerialOpenError::Cause cause, int code, const QString& systemText);

// Why an open line stopped. Qt 6.4 reports the far end hanging up as a read
// error carrying whatever errno an earlier call left ("Inappropriate ioctl
// for device", "File exists"), so only numbers a failed read or write can
// really give are believed. deviceGone: the device node no longer exists.
QString LostLineReason(int code, bool deviceGone);
