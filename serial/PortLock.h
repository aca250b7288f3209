#pragma once

#include <QString>

// Qt's serial port takes a lock file (LCK..ttyUSB0) before it opens a port
// on Unix, and says only "Permission error while locking the device"
// whether another program holds that lock or the file could not be made.
// These tell the two apart, after the fact, without taking the lock.

// The lock file Qt uses for the device at systemPath, in the first lock
// folder it may use; empty when there is none (or on Windows).
QString PortLockPath(const QString& systemPath);

// Why the lock was not taken when no other program holds it: the folder
// refuses new files, the file-size limit (ulimit -f) leaves no room for
// the lock's few bytes, or an empty lock file was left behind by a program
// stopped while making it. Empty when a live program holds the lock (the
// port is in use) or no cause is found.
QString PortLockProblem(const QString& systemPath);
