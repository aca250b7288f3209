#pragma once

#include "Settings.h"
#include "SettingsFile.h"

#include <QDateTime>
#include <QString>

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

    // Each part of what a write sends came from someone.
    bool settingsChosen() const { return source != Source::Defaults || settingsEdited; }
    bool identifierChosen() const
    {
        return identifierEdited || (source != Source::Defaults && identifierKnown);
    }
    // Opened from a file whole and untouched since: saving gives its bytes.
    bool asOpened() const
    {
        return source == Source::File && identifierKnown && !settingsEdited && !identifierEdited;
    }
    // For people, e.g. "lidas da placa em /dev/ttyUSB0 às 14:03".
    QString describe() const;
};

// The window's state: one value, and where it came from.
struct WindowSettings {
    BoardSettings value;
    SettingsOrigin origin;
};
