// The port selector follows adapters as they come and go.
#include "Unit1.h"

#include "PortList.h"
#include "RUtils.h"
#include "SerialLink.h"

#include <QComboBox>

void Tfrm::FormCreate()
{
    guarded([&] { LastPortList = RefreshPortList(); });
}

QString Tfrm::RefreshPortList()
{
    const QStringList names = m_ports->ports();
    // The items are the names themselves, never their quoted form, so that
    // a name with a blank or a comma still opens.
    QStringList items;
    for (const QString& name : names) {
        const QString trimmed = RUtils::TrimControls(name);
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    cmbSerial->clear();
    cmbSerial->addItems(items);
    // A refill leaves nothing selected; the user picks again.
    cmbSerial->setCurrentIndex(-1);
    return PortListText(names);
}

void Tfrm::atualizaportasTimer()
{
    guarded([&] {
        const int indexBefore = cmbSerial->currentIndex();
        if (LazSerial->active())
            return;
        if (PortListText(m_ports->ports()) == LastPortList)
            return;
        LastPortList = RefreshPortList();
        if (indexBefore < 0 && cmbSerial->count() > 0)
            cmbSerial->setCurrentIndex(0);
    });
}
