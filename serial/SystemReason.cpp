/*
 * Turns error numbers and the port's failure causes into short Portuguese clauses. SystemErrorText
 * is the shared table: the opening path consults it for a missing device and for causes without a
 * sentence of their own, the lost-line path for just three numbers. Nothing here reads errno
 * itself, so the caller has to pass the number it saved.
 */
#include "SystemReason.h"

#include <cerrno>

QString SystemErrorText(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ENOENT:
        return QStringLiteral("o dispositivo não existe");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("não há aparelho ligado ao dispositivo (adaptador desconectado?)");
    case EBUSY:
        return QStringLiteral("a porta está em uso por outro programa");
    case EIO:
        return QStringLiteral("erro de entrada e saída no dispositivo (adaptador desconectado?)");
    case ENOTTY:
        return QStringLiteral("o dispositivo não é uma porta serial");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta, não uma porta serial");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há arquivos abertos demais");
    case ENOSPC:
        return QStringLiteral("não há espaço livre no dispositivo");
    default:
        // OpenFailureReason tests for this with isEmpty(); a placeholder sentence here would hide
        // the system's own text.
        return {};
    }
}

QString OpenFailureReason(SerialOpenError::Cause cause, int code, const QString& systemText)
{
    using Cause = SerialOpenError::Cause;
    switch (cause) {
    case Cause::NoPort:
        return {};
    case Cause::Busy:
        // Qt says "Permission error while locking the device" when another
        // program holds the lock: nothing about permissions.
        return QStringLiteral("a porta está em uso por outro programa");
    case Cause::LockFailed:
        return systemText; // what failed, found by the port
    case Cause::AccessDenied:
        return QStringLiteral("permissão negada");
    case Cause::NotFound:
        // A device node can exist with no hardware behind it: ENXIO gets the table's sentence
        // about that, while ENOENT or 0 gets the one below.
        if (code == ENODEV || code == ENXIO)
            return SystemErrorText(code);
        return QStringLiteral("o dispositivo não existe");
    case Cause::Other:
        break;
    }
    // Of the cases above only Other gets here: EIO takes the table's sentence, 0 goes on to
    // systemText.
    if (QString known = SystemErrorText(code); !known.isEmpty())
        return known;
    if (systemText.isEmpty())
        return QStringLiteral("erro desconhecido do sistema");
    return QStringLiteral("erro do sistema (%1)").arg(systemText);
}

QString LostLineReason(int code, bool deviceGone)
{
    // Checked before the number, so a vanished node decides the answer even when code is EACCES.
    if (deviceGone)
        return QStringLiteral("o adaptador foi desconectado (o dispositivo não existe mais)");
    if (code == EIO || code == ENXIO || code == ENODEV)
        return SystemErrorText(code);
    // The usual case: the read found the line closed and Qt's errno is stale.
    return QStringLiteral("a porta deixou de responder (adaptador desconectado?)");
}
