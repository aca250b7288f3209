#include "PortList.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <chrono>
#include <system_error>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool needsQuotes(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() <= 32 || c.unicode() == 127 || c == u',' || c == u'"')
            return true;
    }
    return false;
}

#ifdef Q_OS_WIN
const QString kDeviceDir;
#else
const QString kDeviceDir = QStringLiteral("/dev");
#endif

// Whether an extra port is there now. A Windows port name (COM7, \\.\COM7)
// is no file: Windows knows it as a DOS device while its adapter is in.
bool portExists(const QString& path)
{
#ifdef Q_OS_WIN
    QString name = path;
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name.remove(0, 4);
    wchar_t target[MAX_PATH];
    if (!name.contains(u'\\')
        && QueryDosDeviceW(reinterpret_cast<const wchar_t*>(name.utf16()), target, MAX_PATH) != 0)
        return true;
#endif
    return QFileInfo::exists(path);
}

} // namespace

QString PortListText(const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names) {
        if (needsQuotes(name))
            quoted.append(u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            quoted.append(name);
    }
    return quoted.join(u',');
}

QStringList ExtraPorts()
{
#ifdef Q_OS_WIN
    const QChar separator = u';';
#else
    const QChar separator = u':';
#endif
    return qEnvironmentVariable("QUELMARO_EXTRA_PORTS").split(separator, Qt::SkipEmptyParts);
}

SystemPortEnumerator::SystemPortEnumerator()
    : m_extra(ExtraPorts())
{
    // Watching starts before the first query, so that nothing changing while
    // it runs goes unnoticed.
    if (!kDeviceDir.isEmpty()) {
        m_watcher.addPath(kDeviceDir);
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged,
                         [this] { m_dirty = true; });
        if (m_watcher.directories().isEmpty())
            m_deviceSignature = deviceSignature();
    }
}

void SystemPortEnumerator::whenListed(const std::function<void()>& then)
{
    if (m_first.valid())
        take(m_first.get()); // asked again while the query runs: wait for it
    if (m_listed) {
        then();
        return;
    }
    try {
        m_first = std::async(std::launch::async, [this, then] {
#ifdef Q_OS_LINUX
            // Out of the way of the window coming up and of the X server
            // drawing it (nice is per thread on Linux).
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
            QList<PortDetails> found = queryDetails();
            // Back on the watcher's thread, which is this object's; the call
            // is dropped if the object is gone by then. get() there waits out
            // the moment between this call and the result being stored.
            QMetaObject::invokeMethod(
                &m_watcher,
                [this, then] {
                    if (m_first.valid())
                        take(m_first.get());
                    then();
                },
                Qt::QueuedConnection);
            return found;
        });
        m_dirty = false;
    } catch (const std::system_error&) {
        // No thread to spare: query in place.
        take(queryDetails());
        m_dirty = false;
        then();
    }
}

QStringList SystemPortEnumerator::ports()
{
    if (m_first.valid()) {
        // Until the first query is in, the list is what is known without it.
        if (m_first.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            take(m_first.get()); // a change since it started shows on the next call
    } else if (systemMayHaveChanged() || detailsStillComing()) {
        take(queryDetails());
        m_dirty = false;
    }
    // An extra port that has gone (the simulated board stopped) leaves the
    // list, as an unplugged adapter does.
    QStringList names;
    for (const QString& path : m_extra) {
        if (portExists(path))
            names.append(path);
    }
    return names + m_system;
}

void SystemPortEnumerator::take(const QList<PortDetails>& found)
{
    m_listed = true;
    const auto told = [](const PortDetails& d) {
        return QStringList{d.name,
                           d.location,
                           d.description,
                           d.manufacturer,
                           d.serialNumber,
                           QString::number(d.vendorId),
                           QString::number(d.productId)};
    };
    bool changed = found.size() != m_details.size();
    for (qsizetype i = 0; !changed && i < found.size(); ++i)
        changed = told(found[i]) != told(m_details[i]);
    if (changed)
        ++m_generation;
    m_details = found;
    m_system.clear();
    bool pending = false;
    for (const PortDetails& port : found) {
        m_system.append(port.name);
        pending = pending
            || (port.vendorId == 0
                && (port.name.contains(QLatin1String("ttyUSB"))
                    || port.name.contains(QLatin1String("ttyACM"))));
    }
    if (!pending)
        m_pendingSince.invalidate();
    else if (!m_pendingSince.isValid())
        m_pendingSince.start();
}

bool SystemPortEnumerator::detailsStillComing()
{
    // The kernel makes an adapter's node before udev has stored what the
    // adapter is, and udev's later link under /dev/serial changes nothing
    // watched here: ask again, twice a second, for a few seconds.
    if (!m_pendingSince.isValid() || m_pendingSince.hasExpired(10000))
        return false;
    if (m_pendingAsked.isValid() && !m_pendingAsked.hasExpired(500))
        return false;
    m_pendingAsked.start();
    return true;
}

PortDetails SystemPortEnumerator::details(const QString& name)
{
    for (const PortDetails& port : std::as_const(m_details)) {
        if (port.name == name)
            return port;
    }
#ifdef Q_OS_WIN
    // The registry gives names only; the full query runs here, once per
    // change of the list, not on every tick.
    const QSerialPortInfo info(name);
    if (!info.isNull())
        return {name,
                info.systemLocation(),
                info.description(),
                info.manufacturer(),
                info.serialNumber(),
                info.vendorIdentifier(),
                info.productIdentifier()};
#endif
    return PortEnumerator::details(name);
}

bool SystemPortEnumerator::systemMayHaveChanged()
{
    if (kDeviceDir.isEmpty())
        return true; // the registry read is cheap
    if (!m_watcher.directories().isEmpty())
        return m_dirty;
    // No file-system notifications: compare a listing of the device nodes.
    const QString signature = deviceSignature();
    if (signature != m_deviceSignature) {
        m_deviceSignature = signature;
        return true;
    }
    return m_dirty;
}

QString SystemPortEnumerator::deviceSignature()
{
    return QDir(kDeviceDir)
        .entryList({QStringLiteral("tty*"), QStringLiteral("rfcomm*")}, QDir::System | QDir::Files)
        .join(u'\n');
}

QStringList SystemPortEnumerator::querySystem()
{
    QStringList names;
    for (const PortDetails& port : queryDetails())
        names.append(port.name);
    return names;
}

QList<PortDetails> SystemPortEnumerator::queryDetails()
{
    QList<PortDetails> names;
#ifdef Q_OS_WIN
    // Where Windows lists its serial ports, in its own order. The value
    // names hold backslashes, which QSettings cannot read, hence the API.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key)
        != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[256];
        DWORD dataBytes = sizeof data;
        DWORD type = 0;
        const LONG rc = RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type,
                                      reinterpret_cast<LPBYTE>(data), &dataBytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            continue;
        // The data need not end with a zero character.
        const QString name = QString::fromWCharArray(data, int(dataBytes / sizeof(wchar_t)));
        names.append({name.section(QChar(u'\0'), 0, 0), {}, {}, {}, {}, 0, 0});
    }
    RegCloseKey(key);
#else
    // The name is what the selector lists and what opens (the system's
    // short name); the details come with the same query at no extra cost.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append({info.portName(), info.systemLocation(), info.description(),
                      info.manufacturer(), info.serialNumber(), info.vendorIdentifier(),
                      info.productIdentifier()});
#endif
    return names;
}
