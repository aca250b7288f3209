#pragma once

#include "PortList.h"

#include <QList>
#include <QString>

// Which port to offer or open: the adapter on which a board last answered,
// found again by what the adapter is, since the system may give it another
// name each time it is plugged in (COM4 today, COM7 on another USB socket).

// What tells an adapter from another across plug-ins, most reliable first:
// "usb:1a86:7523:A50285BI" (ids and the USB serial number),
// "usb:1a86:7523" (ids only: two adapters of one model look alike),
// "serial:A50285BI" (a serial number without ids), else "port:COM4".
QString AdapterIdentity(const PortDetails& port);

// The path that opens the port and that --port takes: the system's full
// path ("/dev/ttyS0", not "ttyS0"); on Windows the COM name. A name the
// system gives no path for stays as it is.
QString PortPath(const PortDetails& port);

// A port's one name for people, the same in the window's selector, in
// "quelmaro-cli ports", in --port auto's refusal and in messages: the path
// to open and what the adapter is ("/dev/ttyUSB0 — USB-SERIAL CH340,
// wch.cn"). The bare path when the system tells nothing more.
QString PortLabel(const PortDetails& port);

// The listed port a path or a name opens; the bare name when none is listed.
PortDetails FindPort(const QList<PortDetails>& ports, const QString& pathOrName);

// Whether the port is a USB adapter (the system gave its ids).
bool IsUsbAdapter(const PortDetails& port);

// A USB id as people read it everywhere, four lower-case hex digits: "0403".
QString UsbIdText(quint16 id);
// The adapter's vendor and product ids, "0403:6001"; empty when the port is
// no USB adapter.
QString UsbIds(const PortDetails& port);

// The adapter on which a board last answered, and the port's name then
// (which tells apart two adapters that look alike).
struct RememberedAdapter {
    QString identity; // AdapterIdentity(); empty: none yet
    QString port;
};

RememberedAdapter RememberAdapter(const PortDetails& port);

struct PortChoice {
    enum class Why {
        Remembered,      // the remembered adapter, whatever its name now
        OnlyAdapter,     // the only USB adapter present (--port auto)
        FirstPort,       // the first port listed (the window, nothing better known)
        NoPorts,         // none listed
        NoAdapter,       // refused: nothing remembered here and no USB adapter
        SeveralAdapters, // refused: several adapters could be the board's
    };
    QString port; // the path to select and open (PortPath); empty when none or refused
    Why why = Why::NoPorts;
    bool remembered = false; // an adapter was remembered (present or not)
    // For Why::Remembered when the adapter has no serial number: how many
    // listed adapters look like it (its model), since none tells itself apart.
    int lookAlikes = 0;
    QList<PortDetails> candidates; // for a refusal: every port listed, to choose from
};

// The window's choice at start-up and when ports come and go: the
// remembered adapter if present, else the first port.
PortChoice ChoosePortForWindow(const QList<PortDetails>& ports, const RememberedAdapter& last);

// `--port auto`: the remembered adapter, else the only USB adapter present;
// with none or several it refuses, listing the ports to choose from.
PortChoice ChoosePortAuto(const QList<PortDetails>& ports, const RememberedAdapter& last);

// One sentence saying what was chosen and why (the selector's tooltip, the
// command line's message); for a refusal, followed by the candidates' labels,
// one a line.
QString PortChoiceText(const PortChoice& choice);

// Where the remembered adapter is kept; tests give their own.
class AdapterMemory {
public:
    virtual ~AdapterMemory() = default;
    virtual RememberedAdapter recall() const = 0;
    virtual void remember(const RememberedAdapter& adapter) = 0;
};

// In the user's settings (QSettings: the registry on Windows, a .conf file
// elsewhere), shared by the window and the command line.
class SettingsAdapterMemory final : public AdapterMemory {
public:
    SettingsAdapterMemory() = default;
    // An INI file instead of the user's settings.
    explicit SettingsAdapterMemory(const QString& iniFile);
    RememberedAdapter recall() const override;
    void remember(const RememberedAdapter& adapter) override;

private:
    QString m_iniFile;
};
