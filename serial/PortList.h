#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>

// The port names joined by ",", a name holding a blank, a control character,
// a comma or a double quote enclosed in double quotes (inner quotes doubled).
// This text is what tells one port list from another.
QString PortListText(const QStringList& names);

// The device paths listed in QUELMARO_EXTRA_PORTS (":"-separated, ";" on
// Windows): ports the system does not enumerate, such as the simulated board.
QStringList ExtraPorts();

// What the system tells of a port beyond its name; any part may be empty.
struct PortDetails {
    QString name;     // as listed
    QString location; // the full device path
    QString description;
    QString manufacturer;
    QString serialNumber;
    // The USB adapter's vendor and product ids; 0 when the port is no USB
    // adapter or the system does not tell (0 is no vendor's id).
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// Where the port selector gets its names from.
class PortEnumerator {
public:
    virtual ~PortEnumerator() = default;
    virtual QStringList ports() = 0;
    // What the system told of a port of the last ports() call. Asked only
    // when the list changed, so it may cost as much as a query.
    virtual PortDetails details(const QString& name) { return {name, {}, {}, {}, {}, 0, 0}; }
    // Calls then() once ports() holds the system's ports: at once where they
    // are always at hand, else on the calling thread's event loop when they
    // come in (ports() meanwhile lists what is known without them).
    virtual void whenListed(const std::function<void()>& then) { then(); }
    // Changes when what the system tells of the listed ports changed under
    // the same names (udev's details coming after an adapter's node).
    virtual quint64 detailsGeneration() { return 0; }
};

// The machine's serial ports, extra ports first. The system query is slow
// (tens of milliseconds through udev) while the selector asks ten times a
// second, so it runs only when the device directory changed. whenListed()
// runs the first query on a worker thread: the window asks once its controls
// are built, since beside the window's first font loading the query held
// the window back on two cores.
class SystemPortEnumerator final : public PortEnumerator {
public:
    SystemPortEnumerator();
    QStringList ports() override;
    PortDetails details(const QString& name) override;
    void whenListed(const std::function<void()>& then) override;
    quint64 detailsGeneration() override { return m_generation; }

    // The full query, uncached.
    static QStringList querySystem();

private:
    bool systemMayHaveChanged();
    static QString deviceSignature();
    static QList<PortDetails> queryDetails();
    void take(const QList<PortDetails>& found);
    bool detailsStillComing();

    QStringList m_extra;
    QStringList m_system;
    QList<PortDetails> m_details; // in the order of m_system
    bool m_dirty = true;
    bool m_listed = false; // a system list has been taken
    QFileSystemWatcher m_watcher;
    QString m_deviceSignature; // used when the directory cannot be watched
    std::future<QList<PortDetails>> m_first;
    // Since a USB adapter's node was listed without what udev tells of it;
    // and since it was last asked again.
    QElapsedTimer m_pendingSince;
    QElapsedTimer m_pendingAsked;
    quint64 m_generation = 0;
};
