#include "SettingsOrigin.h"

QString SettingsOrigin::describe() const
{
    QString text;
    switch (source) {
    case Source::Defaults:
        text = QStringLiteral("dos valores iniciais da janela (nada foi lido da placa nem aberto "
                              "de um arquivo)");
        break;
    case Source::Board:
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
        base = text == BoardText::Settings ? board->settingsText : board->identifierText;
    return DeviceTexts::RebuildText(
        text, base, value, [this](const SettingDescription& row) { return edited.contains(&row); });
}
