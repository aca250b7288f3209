#include "DeviceTexts.h"

#include "Errors.h"
#include "RUtils.h"
#include "StrToInt.h"

namespace DeviceTexts {

// A reply is searched whole: a zero byte the board or the adapter sent at
// reset must not hide the report behind it.
constexpr RUtils::ZeroByte kWholeReply = RUtils::ZeroByte::IsData;

static QByteArray padded(int value, qsizetype width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

static char flag(bool on)
{
    return on ? '1' : '0';
}

QByteArray BuildSettingsText(const VoxSettings& s)
{
    QByteArray text;
    text += padded(s.sensitivity, 2);
    text += padded(s.relaxation, 4);
    text += padded(s.antiloop, 3);
    text += flag(s.rogerBeep);
    text += QByteArray::number(s.beepIndex);
    text += flag(s.fullWave);
    text += flag(s.debug);
    return text;
}

QByteArray BuildIdentifierText(const CwIdentifier& id)
{
    QByteArray text;
    text += flag(id.on);
    text += id.callsign.rightJustified(6, ' ');
    text += QByteArray::number(id.interval);
    return text;
}

bool HoldsReport(const QByteArray& reply)
{
    return RUtils::Pieces(reply, kSectionMark, kWholeReply).size() >= 2;
}

static QString incomplete()
{
    return QStringLiteral("Resposta incompleta do dispositivo!");
}

DeviceReport ParseDeviceReport(const QByteArray& reply)
{
    const RUtils::TArrayOfString sections = RUtils::Pieces(reply, kSectionMark, kWholeReply);
    if (sections.size() < 2)
        throw QuelmaroError(incomplete());
    const QByteArray& d = sections.at(1);
    if (d.size() < kSettingsLength)
        throw QuelmaroError(incomplete());

    // Positions below count from 0; the board's layout counts from 1.
    DeviceReport r;
    r.settings.sensitivity = StrToInt(d.mid(0, 2));
    r.settings.relaxation = StrToInt(d.mid(2, 4));
    r.settings.antiloop = StrToInt(d.mid(6, 3));
    r.settings.rogerBeep = d.at(9) == '1';
    r.settings.beepIndex = StrToInt(d.mid(10, 1));
    r.settings.fullWave = d.at(11) == '1';
    r.settings.debug = d.at(12) == '1';

    const RUtils::TArrayOfString cw = RUtils::Pieces(d, kCwMarker, kWholeReply);
    if (cw.size() >= 2) {
        const QByteArray& c = cw.at(1);
        if (c.size() < kIdentifierLength)
            throw QuelmaroError(incomplete());
        CwIdentifier id;
        id.on = c.at(0) == '1';
        id.callsign = RUtils::TrimControls(c.mid(1, 6));
        id.interval = StrToInt(c.mid(7, 1));
        r.identifier = id;
    }
    return r;
}

bool IsAcknowledgement(const QByteArray& reply)
{
    return RUtils::Pieces(reply, kAckMarker, kWholeReply).size() >= 2;
}

} // namespace DeviceTexts
