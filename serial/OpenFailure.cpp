#include "OpenFailure.h"

#include <QFileInfo>

namespace {

// The groups systems give serial ports to (Debian's dialout, Arch's uucp).
// Any other group that may write the node (disk, tty, root) grants far more
// than a serial port: the advice is then about the node's permissions.
bool isSerialPortGroup(const QString& group)
{
    return group == u"dialout" || group == u"uucp";
}

QString advice(const SerialOpenError& error, const DeviceAccess& access)
{
    using Cause = SerialOpenError::Cause;
    switch (error.cause) {
    case Cause::NoPort:
        return QStringLiteral("Nenhuma porta serial selecionada. Conecte o adaptador USB-serial "
                              "e escolha a porta na lista.");
    case Cause::AccessDenied:
        if (access.groupReadWrite && isSerialPortGroup(access.group))
            return QStringLiteral("Sem permissão para usar a porta: o usuário precisa pertencer "
                                  "ao grupo \"%1\" (sudo adduser $USER %1) e depois sair e entrar "
                                  "de novo na sessão.")
                .arg(access.group);
        return QStringLiteral("Sem permissão para usar a porta: as permissões do dispositivo "
                              "precisam ser mudadas para que o usuário possa lê-lo e escrevê-lo "
                              "(veja-as com: ls -l %1).")
            .arg(error.path);
    case Cause::Busy:
        return QStringLiteral("A porta está em uso por outro programa: feche o programa que a "
                              "está usando e tente de novo.");
    case Cause::LockFailed:
        return QStringLiteral("Sem o arquivo de trava a porta não é aberta (ele impede que dois "
                              "programas a usem ao mesmo tempo): corrija o que impede criá-lo e "
                              "tente de novo.");
    case Cause::NotFound:
        return QStringLiteral("A porta não existe: confira se o adaptador está conectado e "
                              "escolha a porta de novo.");
    case Cause::Other:
        break;
    }
    return QStringLiteral("Confira a porta escolhida, o cabo e se a placa está ligada.");
}

// Advice that opens with what the system's reason already says ("A porta
// está em uso por outro programa: feche…") goes on from after it, so the
// box does not say one sentence twice.
QString afterReason(const QString& fix, const QString& reason)
{
    const qsizetype colon = fix.indexOf(QStringLiteral(": "));
    if (colon <= 0 || reason.isEmpty() || fix.left(colon).compare(reason, Qt::CaseInsensitive) != 0)
        return fix;
    QString rest = fix.mid(colon + 2);
    if (!rest.isEmpty())
        rest[0] = rest[0].toUpper();
    return rest;
}

} // namespace

DeviceAccess QueryDeviceAccess(const QString& path)
{
    QFileInfo info(path);
    if (!info.isAbsolute())
        info.setFile(QStringLiteral("/dev/") + path);
    if (!info.exists())
        return {};
    const QFile::Permissions p = info.permissions();
    return {info.group(), p.testFlag(QFile::ReadGroup) && p.testFlag(QFile::WriteGroup)};
}

OpenFailure ExplainOpenFailure(const SerialOpenError& error, const DeviceAccess& access)
{
    const QString fix = advice(error, access);
    OpenFailure out;
    if (error.cause == SerialOpenError::Cause::NoPort) {
        out.logLines = {fix};
        out.detail = fix;
        return out;
    }
    const QString rest = afterReason(fix, error.reason);
    out.logLines = {
        QStringLiteral("Não foi possível abrir a porta %1: %2").arg(error.path, error.reason),
        rest};
    out.detail = QStringLiteral("Porta: %1\nMotivo: %2\n\n%3").arg(error.path, error.reason, rest);
    return out;
}

OpenFailure ExplainOpenFailure(const SerialOpenError& error)
{
#ifdef Q_OS_WIN
    return ExplainOpenFailure(error, DeviceAccess{});
#else
    return ExplainOpenFailure(error, QueryDeviceAccess(error.path));
#endif
}
