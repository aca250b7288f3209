#pragma once

#include "DeviceTexts.h"
#include "Settings.h"
#include "SettingsFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Where the settings a window holds came from: what a write would send is
// only sent unasked when it came from the board, a file or the person.
struct SettingsOrigin {
    enum class Source { Defaults, Board, File };
    Source source = Source::Defaults;
    QString port;                 // Board: the port it was read on
    QString path;                 // File: the file opened
    QDateTime at;                 // Board: when read; File: when opened
    SettingsFileOrigin fileNotes; // File: the notes it carried ("origem")
    bool identifierKnown = true;  // false: the source gave no identifier
    bool settingsEdited = false;  // changed by the person since
    bool identifierEdited = false;

    // The settings text a write sends came from someone (the identifier's
    // rows are told one by one: WindowSettings::identifierNotGiven).
    bool settingsChosen() const { return source != Source::Defaults || settingsEdited; }
    // Opened from a file whole and untouched since: saving gives its bytes.
    bool asOpened() const
    {
        return source == Source::File && identifierKnown && !settingsEdited && !identifierEdited;
    }
    // For people, after "vêm": "da leitura da placa em /dev/ttyUSB0 às 14:03:10".
    QString describe() const;
};

// The window's state: one value, and where it came from.
struct WindowSettings {
    BoardSettings value;
    SettingsOrigin origin;
    // The board's report when the value was read from it. A write gives back
    // every row the person did not edit byte for byte from its texts, even
    // one the controls cannot show (sensitivity 30, a flag digit 2).
    std::optional<DeviceReport> board;
    // What that board reported after the window's last write to it.
    std::optional<DeviceReport> boardSinceWrite;
    // The rows whose board characters the controls cannot show as they are.
    QList<const SettingDescription*> notShown;
    // The rows the person edited since the value was taken.
    QList<const SettingDescription*> edited;

    // What the board the value was read from holds, as far as the window
    // knows: a write to it goes on only if the board there still reports
    // this. Empty when the value did not come from a board.
    const std::optional<DeviceReport>& boardNow() const
    {
        return boardSinceWrite ? boardSinceWrite : board;
    }
    // What a write sends for `text`: the board's text with only the edited
    // rows built from the value; without the board's text, the value's. A
    // number the board spelled in a form the gate refuses ("$A") goes back
    // in plain digits, the same value (DeviceTexts::PlainDigits).
    QByteArray textToSend(BoardText text) const;
    // The rows not edited whose board characters go back respelled so, with
    // both spellings: `Sensibilidade "$A" vai como "10"`.
    QStringList respelled() const;
    // The identifier's rows a write would send that nobody gave: none when
    // the board or the file reported the identifier, else those the person
    // did not edit.
    QList<const SettingDescription*> identifierNotGiven() const;
};
