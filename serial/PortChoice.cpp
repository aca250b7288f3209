/*
 * Turns the list of serial ports and the adapter remembered from before into one port to use, with
 * the reason and a text for the user. A port is reduced to an identity string, the remembered
 * identity is looked for in the list, and the remembered port name only settles ties between ports
 * that share it. The window's chooser falls back to the first port, while the automatic one
 * returns an empty port and the list of candidates when it can't tell. The choosers hold no state:
 * the memory lives in QSettings, as an identity and a port name that are read and written
 * together.
 */
#include "PortChoice.h"

#include <QSettings>

#include <memory>

namespace {

// Renaming either key makes adapters already stored unknown, so the next choice is made as if none
// had been remembered.
const QString kIdentityKey = QStringLiteral("board/adapter");
const QString kPortKey = QStringLiteral("board/port");

// The listed ports that are the remembered adapter. Several when it has no
// serial number and a twin of its model is plugged in too.
QList<PortDetails> matches(const QList<PortDetails>& ports, const RememberedAdapter& last)
{
    QList<PortDetails> found;
    if (last.identity.isEmpty())
        return found;
    for (const PortDetails& port : ports) {
        if (AdapterIdentity(port) == last.identity)
            found.append(port);
    }
    return found;
}

// Of twins, the one on the port where the board answered, if it is there.
const PortDetails* byName(const QList<PortDetails>& ports, const QString& name)
{
    // The pointer returned points into the caller's list, so that list must outlive it and stay
    // unmodified.
    for (const PortDetails& port : ports) {
        if (port.name == name)
            return &port;
    }
    return nullptr;
}

PortChoice chosen(const QString& port, PortChoice::Why why, const RememberedAdapter& last)
{
    PortChoice choice;
    choice.port = port;
    choice.why = why;
    // Tells whether any adapter was stored, not whether it is plugged in; the first-port text uses
    // this to tell the two cases apart.
    choice.remembered = !last.identity.isEmpty();
    return choice;
}

// The remembered adapter found among these matches.
PortChoice rememberedOne(const PortDetails& port, const QList<PortDetails>& found,
                         const RememberedAdapter& last)
{
    // The colon count below tells the two USB forms apart: "usb:1234:abcd" has two, while
    // "usb:1234:abcd:55" has three and leaves lookAlikes unset.
    PortChoice choice = chosen(PortPath(port), PortChoice::Why::Remembered, last);
    // "usb:VID:PID" without a serial number: only the model is known.
    if (last.identity.startsWith(QLatin1String("usb:")) && last.identity.count(u':') == 2)
        choice.lookAlikes = int(found.size());
    return choice;
}

// The caller owns the object, and QSettings writes out pending changes when it is destroyed.
std::unique_ptr<QSettings> openSettings(const QString& iniFile)
{
    if (!iniFile.isEmpty())
        return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    // Named here, not taken from the application, so that the window and the
    // command line read the same place.
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Quelmaro"),
                                       QStringLiteral("Quelmaro"));
}

} // namespace

// The most specific form available wins: USB ids with serial number, USB ids alone, serial number
// alone, then just the port name. The result is stored and compared whole, and rememberedOne
// parses it, so changing a format orphans saved adapters.
QString AdapterIdentity(const PortDetails& port)
{
    const bool usb = IsUsbAdapter(port);
    // One arg call with three strings substitutes in a single pass, so a serial number containing
    // "%1" is kept as it is.
    if (usb && !port.serialNumber.isEmpty())
        return QStringLiteral("usb:%1:%2:%3")
            .arg(UsbIdText(port.vendorId), UsbIdText(port.productId), port.serialNumber);
    if (usb)
        return QStringLiteral("usb:%1:%2").arg(UsbIdText(port.vendorId), UsbIdText(port.productId));
    if (!port.serialNumber.isEmpty())
        return QStringLiteral("serial:") + port.serialNumber;
    return QStringLiteral("port:") + port.name;
}

QString PortPath(const PortDetails& port)
{
#ifdef Q_OS_WIN
    return port.name;
#else
    // A name that is already a path stands as it is; otherwise the location is used, unless it is
    // empty.
    if (port.name.startsWith(u'/') || port.location.isEmpty())
        return port.name;
    return port.location;
#endif
}

QString PortLabel(const PortDetails& port)
{
    QStringList parts;
    if (!port.description.isEmpty())
        parts.append(port.description);
    // Many adapters repeat their maker in the description.
    if (!port.manufacturer.isEmpty()
        && !port.description.contains(port.manufacturer, Qt::CaseInsensitive))
        parts.append(port.manufacturer);
    if (parts.isEmpty())
        return PortPath(port);
    return PortPath(port) + QStringLiteral(" — ") + parts.join(QStringLiteral(", "));
}

PortDetails FindPort(const QList<PortDetails>& ports, const QString& pathOrName)
{
    for (const PortDetails& port : ports) {
        if (port.name == pathOrName || PortPath(port) == pathOrName)
            return port;
    }
    // A port that isn't listed still comes back usable, carrying only the given text. Its zero
    // vendor id makes it count as no USB adapter.
    return {pathOrName, {}, {}, {}, {}, 0, 0};
}

bool IsUsbAdapter(const PortDetails& port)
{
    return port.vendorId != 0;
}

QString UsbIdText(quint16 id)
{
    // Padding keeps the width fixed: 0x403 gives "0403", so identities and listings agree on one
    // spelling.
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QString UsbIds(const PortDetails& port)
{
    if (!IsUsbAdapter(port))
        return {};
    return UsbIdText(port.vendorId) + u':' + UsbIdText(port.productId);
}

RememberedAdapter RememberAdapter(const PortDetails& port)
{
    // Keeps the name rather than PortPath, because byName compares it with the name.
    return {AdapterIdentity(port), port.name};
}

PortChoice ChoosePortForWindow(const QList<PortDetails>& ports, const RememberedAdapter& last)
{
    if (ports.isEmpty())
        return chosen({}, PortChoice::Why::NoPorts, last);
    const QList<PortDetails> found = matches(ports, last);
    if (!found.isEmpty()) {
        // If no match sits on the remembered port, the adapter has moved and the first match is
        // taken.
        const PortDetails* same = byName(found, last.port);
        return rememberedOne(same ? *same : found.first(), found, last);
    }
    return chosen(PortPath(ports.first()), PortChoice::Why::FirstPort, last);
}

PortChoice ChoosePortAuto(const QList<PortDetails>& ports, const RememberedAdapter& last)
{
    if (ports.isEmpty())
        return chosen({}, PortChoice::Why::NoPorts, last);
    // A board's write goes where this points: a guess between look-alikes
    // is refused rather than made.
    const QList<PortDetails> found = matches(ports, last);
    // A single match is accepted even under a new port name. Twins on ttyUSB1 and ttyUSB2, with
    // ttyUSB0 remembered, fall through and are refused.
    if (const PortDetails* same = byName(found, last.port); same || found.size() == 1)
        return rememberedOne(same ? *same : found.first(), found, last);
    QList<PortDetails> adapters = found;
    // Here the matches number either none or at least two. USB ports are gathered only for none,
    // so twins can't be diluted by unrelated adapters, and a size of one below always comes from
    // this loop.
    if (adapters.isEmpty()) {
        for (const PortDetails& port : ports) {
            if (IsUsbAdapter(port))
                adapters.append(port);
        }
    }
    if (adapters.size() == 1)
        return chosen(PortPath(adapters.first()), PortChoice::Why::OnlyAdapter, last);
    PortChoice refused = chosen(
        {}, adapters.isEmpty() ? PortChoice::Why::NoAdapter : PortChoice::Why::SeveralAdapters,
        last);
    // Every port, as "quelmaro-cli ports" lists them: the board's adapter
    // may be one the system tells nothing of.
    refused.candidates = ports;
    return refused;
}

QString PortChoiceText(const PortChoice& choice)
{
    QString text;
    switch (choice.why) {
    case PortChoice::Why::Remembered:
        if (choice.lookAlikes > 1)
            text = QStringLiteral("%1: a porta em que a placa respondeu por último; há %2 "
                                  "adaptadores iguais, sem número de série: só o nome da porta os "
                                  "distingue, e ele pode mudar ao reconectá-los. Confira.")
                       .arg(choice.port)
                       .arg(choice.lookAlikes);
        else if (choice.lookAlikes == 1)
            text = QStringLiteral("%1: um adaptador do modelo daquele em que a placa respondeu "
                                  "por último (ele não tem número de série: pode ser outro "
                                  "adaptador igual).")
                       .arg(choice.port);
        else
            text = QStringLiteral("%1: o adaptador em que a placa respondeu por último.")
                       .arg(choice.port);
        break;
    case PortChoice::Why::OnlyAdapter:
        text = QStringLiteral("%1: o único adaptador USB serial conectado.").arg(choice.port);
        break;
    case PortChoice::Why::FirstPort:
        text = choice.remembered
            ? QStringLiteral("%1: a primeira porta da lista (o adaptador em que a placa respondeu "
                             "por último não está conectado).")
                  .arg(choice.port)
            : QStringLiteral("%1: a primeira porta da lista (nenhuma placa respondeu ainda).")
                  .arg(choice.port);
        break;
    case PortChoice::Why::NoPorts:
        text = QStringLiteral("Nenhuma porta serial encontrada.");
        break;
    case PortChoice::Why::NoAdapter:
        text = QStringLiteral("Nenhum adaptador USB serial conhecido encontrado; diga a porta com "
                              "--port. Portas:");
        break;
    case PortChoice::Why::SeveralAdapters:
        text = QStringLiteral("Há mais de um adaptador que pode ser o da placa; diga qual com "
                              "--port. Portas:");
        break;
    }
    // Only a refusal by ChoosePortAuto fills the candidates, whose texts end in "Portas:";
    // otherwise nothing is appended.
    for (const PortDetails& port : choice.candidates)
        text += QStringLiteral("\n  ") + PortLabel(port);
    return text;
}

SettingsAdapterMemory::SettingsAdapterMemory(const QString& iniFile)
    : m_iniFile(iniFile)
{
}

RememberedAdapter SettingsAdapterMemory::recall() const
{
    const auto settings = openSettings(m_iniFile);
    // Missing keys read as empty strings, and an empty identity matches no port.
    return {settings->value(kIdentityKey).toString(), settings->value(kPortKey).toString()};
}

void SettingsAdapterMemory::remember(const RememberedAdapter& adapter)
{
    const auto settings = openSettings(m_iniFile);
    settings->setValue(kIdentityKey, adapter.identity);
    settings->setValue(kPortKey, adapter.port);
}
