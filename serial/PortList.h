#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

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
};

// Where the port selector gets its names from.
class PortEnumerator {
public:
    virtual ~PortEnumerator() = default;
    virtual QStringList ports() = 0;
    // What the system told of a port of the last ports() call. Asked only
    // when the list changed, so it may cost as much as a query.
    virtual PortDetails details(const QString& name) { return {name, {}, {}, {}, {}}; }
};

// The machine's serial ports, extra ports first. The system query is slow
// (tens of milliseconds through udev) while the selector asks ten times a
// second, so it runs only when the device directory changed. The first query
// starts on a worker thread when the enumerator is made, so that it runs
// while the window builds its controls.
class SystemPortEnumerator final : public PortEnumerator {
public:
    SystemPortEnumerator();
    QStringList ports() override;
    PortDetails details(const QString& name) override;

    // The full query, uncached.
    static QStringList querySystem();

private:
    bool systemMayHaveChanged();
    static QString deviceSignature();
    static QList<PortDetails> queryDetails();
    void take(const QList<PortDetails>& found);

    QStringList m_extra;
    QStringList m_system;
    QList<PortDetails> m_details; // in the order of m_system
    bool m_dirty = true;
    QFileSystemWatcher m_watcher;
    QString m_deviceSignature; // used when the directory cannot be watched
    std::future<QList<PortDetails>> m_first;
};
