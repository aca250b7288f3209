// quelmaro-cli ports: the ports the window's selector lists, each as the
// path to open, with what the system tells of it.
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "PortList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int RunPorts(const CommandLine& args)
{
    SystemPortEnumerator ports;
    QTextStream out(stdout);
    QJsonArray list;
    for (const QString& name : ports.ports()) {
        const PortDetails d = ports.details(name);
        // What --port takes and a script can open as it is: the full path
        // ("/dev/ttyS0", not "ttyS0"); on Windows the COM name.
#ifdef Q_OS_WIN
        const QString path = name;
#else
        const QString path = name.startsWith(u'/') ? name
            : !d.location.isEmpty()                ? d.location
                                                   : QStringLiteral("/dev/") + name;
#endif
        if (args.isSet(args.json)) {
            QJsonObject port{{QStringLiteral("porta"), path},
                             {QStringLiteral("descricao"), d.description},
                             {QStringLiteral("fabricante"), d.manufacturer},
                             {QStringLiteral("numero_serie"), d.serialNumber}};
            if (d.vendorId || d.productId) {
                port.insert(QStringLiteral("usb_vid"), QString::number(d.vendorId, 16));
                port.insert(QStringLiteral("usb_pid"), QString::number(d.productId, 16));
            }
            list.append(port);
            continue;
        }
        out << path;
        if (!d.description.isEmpty() || !d.manufacturer.isEmpty())
            out << '\t' << d.description << '\t' << d.manufacturer;
        out << '\n';
    }
    if (args.isSet(args.json))
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
    return ExitCode::kOk;
}
