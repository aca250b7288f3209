// quelmaro-cli ports: the ports the window's selector lists.
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "PortList.h"

#include <QSerialPortInfo>
#include <QTextStream>

int RunPorts(const CommandLine&)
{
    // Descriptions and makers as the system knows them; extra ports have none.
    QHash<QString, QSerialPortInfo> known;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        known.insert(info.portName(), info);
        known.insert(info.systemLocation(), info);
    }
    QTextStream out(stdout);
    for (const QString& name : SystemPortEnumerator().ports()) {
        out << name;
        const QSerialPortInfo info = known.value(name);
        if (!info.description().isEmpty() || !info.manufacturer().isEmpty())
            out << '\t' << info.description() << '\t' << info.manufacturer();
        out << '\n';
    }
    return ExitCode::kOk;
}
