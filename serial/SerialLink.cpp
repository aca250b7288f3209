/*
 * Pulses a link's DTR and RTS lines together.
 */
#include "SerialLink.h"

#include <QThread>

void ResetPulse(SerialLink& link)
{
    link.setDTR(true);
    link.setRTS(true);
    QThread::msleep(100);
    // Leaves both lines off, whereas open() leaves them on.
    link.setDTR(false);
    link.setRTS(false);
}
