#pragma once

// Board texts for tests, written by the field that matters: a whole text
// (the defaults', or a given one) with only the named fields' characters
// put in their places, so a case reads "sensitivity 30" instead of counting
// digits. The places come from the settings' table, which tst_settingstable
// holds against the board's own layout.

#include "DeviceTexts.h"

#include <initializer_list>
#include <utility>

using FieldChars = std::initializer_list<std::pair<Settings::Id, QByteArray>>;

// `chars` normally fill the field's width; a case about a text of the wrong
// length may give more or fewer on purpose.
inline QByteArray TextWith(BoardText text, FieldChars fields, QByteArray base = {})
{
    if (base.isEmpty())
        base = DeviceTexts::BuildText(text, BoardSettings{});
    for (const auto& [id, chars] : fields) {
        const SettingDescription& row = Settings::Row(id);
        Q_ASSERT(row.text == text);
        base.replace(row.offset, row.width, chars);
    }
    return base;
}

inline QByteArray SettingsWith(FieldChars fields, const QByteArray& base = {})
{
    return TextWith(BoardText::Settings, fields, base);
}

inline QByteArray IdentifierWith(FieldChars fields, const QByteArray& base = {})
{
    return TextWith(BoardText::Identifier, fields, base);
}
