// quelmaro-cli ports: the ports the window's selector lists, each by the
// name the selector shows: the path to open, then what the adapter is.
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "PortChoice.h"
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
        // What --port takes and a script can open as it is, and the same
        // name the window's selector and --port auto's refusal show.
        const QString path = PortPath(d);
        if (args.isSet(args.json)) {
            QJsonObject port{{QStringLiteral("porta"), path},
                             {QStringLiteral("nome"), PortLabel(d)},
                             {QStringLiteral("descricao"), d.description},
                             {QStringLiteral("fabricante"), d.manufacturer},
                             {QStringLiteral("numero_serie"), d.serialNumber}};
            if (d.vendorId || d.productId) {
                port.insert(QStringLiteral("usb_vid"), UsbIdText(d.vendorId));
                port.insert(QStringLiteral("usb_pid"), UsbIdText(d.productId));
            }
            list.append(port);
            continue;
        }
        out << PortLabel(d) << '\n';
    }
    if (args.isSet(args.json))
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
    return ExitCode::kOk;
}
