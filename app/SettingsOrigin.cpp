/*
 * Tells in words where the window's settings came from and works out what a write to the board
 * would send. An edited row is taken from the value, an unedited one from the board's report when
 * there is one. The methods only read this state, which SettingsBinder fills and marks as edited.
 */
#include "SettingsOrigin.h"

#include "BoardTextGate.h"

QString SettingsOrigin::describe() const
{
    QString text;
    switch (source) {
    case Source::Defaults:
        text = QStringLiteral("dos valores iniciais da janela (nada foi lido da placa nem aberto "
                              "de um arquivo)");
        break;
    case Source::Board:
        // Both arguments go in one call, so a percent sign in the port's name is not taken for a
        // placeholder.
        text = QStringLiteral("da leitura da placa em %1 às %2")
                   .arg(port, at.toString(QStringLiteral("HH:mm:ss")));
        if (!identifierKnown)
            text += QStringLiteral(", que não informou o identificador CW");
        break;
    case Source::File:
        text = QStringLiteral("do arquivo %1").arg(path);
        if (!identifierKnown)
            text += QStringLiteral(", que não traz o identificador CW");
        break;
    }
    if (settingsEdited || identifierEdited)
        text += QStringLiteral(", com alterações feitas na janela");
    return text;
}

QByteArray WindowSettings::textToSend(BoardText text) const
{
    QByteArray base;
    if (board)
        base = DeviceTexts::PlainDigits(
            text, text == BoardText::Settings ? board->settingsText : board->identifierText);
    // Rows are matched by address, so the edited list must point at the settings table's own rows,
    // not at copies.
    return DeviceTexts::RebuildText(
        text, base, value, [this](const SettingDescription& row) { return edited.contains(&row); });
}

QStringList WindowSettings::respelled() const
{
    QStringList said;
    if (!board)
        return said;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        const QByteArray& held =
            text == BoardText::Settings ? board->settingsText : board->identifierText;
        QList<const SettingDescription*> rows;
        // Both texts are cut at the same offset and width below, so a respelled number has to keep
        // its columns, as "$A" and "10" do.
        const QByteArray plain = DeviceTexts::PlainDigits(text, held, &rows);
        for (const SettingDescription* row : rows) {
            if (!edited.contains(row))
                said << QStringLiteral("%1 \"%2\" vai como \"%3\"")
                            .arg(QString::fromUtf8(row->label),
                                 DeviceTexts::Visible(held.mid(row->offset, row->width)),
                                 QString::fromLatin1(plain.mid(row->offset, row->width)));
        }
    }
    return said;
}

QList<const SettingDescription*> WindowSettings::identifierNotGiven() const
{
    QList<const SettingDescription*> rows;
    // identifierKnown starts out true, so with Defaults it proves nothing and the source has to be
    // tested as well.
    if (origin.source != SettingsOrigin::Source::Defaults && origin.identifierKnown)
        return rows;
    for (const SettingDescription& row : Settings::kSettings) {
        if (row.text == BoardText::Identifier && !edited.contains(&row))
            rows << &row;
    }
    return rows;
}
