// "2.Gravar": the window's settings go to the engine, which resets, probes,
// sends them, checks the acknowledgement and sends the identifier.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "RUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void Tfrm::Button1Click()
{
    guarded([&] {
        edtcallsign->setText(RUtils::UpperCaseAscii(edtcallsign->text()));
        ConfigText = BuildSettingsText();
        ensurePanel();
        dadosconf->setText(QString::fromLatin1(ConfigText));
        dadosconfLabel->setText(QStringLiteral("Dados de Config: (%1)").arg(ConfigText.size()));
        // The identifier is taken from the window when it is due, as the
        // user may still be editing it.
        m_engine->startWrite(cmbSerial->currentText(),
                             {ConfigText, [this] { return BuildIdentifierText(); }});
    });
}
