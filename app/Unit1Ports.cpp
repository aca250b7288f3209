// The port selector follows adapters as they come and go.
#include "Unit1.h"

#include "PortList.h"
#include "RUtils.h"
#include "SerialLink.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace {

// The full name and what the system knows of the port, as rich text so that
// a description holding "<" cannot turn into markup.
QString portToolTip(const PortDetails& d)
{
    QStringList lines{PortLabel(d)};
    if (!d.location.isEmpty() && d.location != d.name)
        lines.append(d.location);
    if (!d.description.isEmpty())
        lines.append(d.description);
    if (!d.manufacturer.isEmpty())
        lines.append(QStringLiteral("Fabricante: ") + d.manufacturer);
    if (!d.serialNumber.isEmpty())
        lines.append(QStringLiteral("Número de série: ") + d.serialNumber);
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

} // namespace

void Tfrm::refillPortList()
{
    guarded([&] { m_portListText = refreshPortList(); });
}

QString Tfrm::refreshPortList()
{
    const QStringList names = m_ports->ports();
    // The items are the names themselves, never their quoted form, so that
    // a name with a blank or a comma still opens.
    QStringList items;
    QStringList tips;
    for (const QString& name : names) {
        const QString trimmed = RUtils::TrimControls(name);
        if (!trimmed.isEmpty()) {
            items.append(trimmed);
            tips.append(portToolTip(m_ports->details(name)));
        }
    }
    // The user's port stays selected while it is listed; when it is gone,
    // nothing is selected and the user picks again.
    const QString selected =
        portSelector->currentIndex() >= 0 ? portSelector->currentText() : QString();
    portSelector->clear();
    portSelector->addItems(items);
    for (int i = 0; i < tips.size(); ++i)
        portSelector->setItemData(i, tips[i], Qt::ToolTipRole);
    portSelector->setCurrentIndex(selected.isEmpty() ? -1 : portSelector->findText(selected));
    fitPortList();
    return PortListText(names);
}

void Tfrm::fitPortList()
{
    // The selector keeps its designed width; its list opens as wide as the
    // longest name, so that ttyUSB0 and ttyUSB1 do not look alike.
    QAbstractItemView* list = portSelector->view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (portSelector->count() > portSelector->maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(portSelector->count() > 0 ? width : 0);
}

void Tfrm::showSelectedPortTip()
{
    QString tip = portSelector->currentData(Qt::ToolTipRole).toString();
    if (!m_portChoiceText.isEmpty())
        tip += QStringLiteral("<p style=\"white-space:pre\">%1</p>")
                   .arg(m_portChoiceText.toHtmlEscaped());
    portSelector->setToolTip(tip);
}

void Tfrm::choosePort()
{
    QList<PortDetails> details;
    for (int i = 0; i < portSelector->count(); ++i)
        details.append(m_ports->details(portSelector->itemText(i)));
    // The port the window's settings were read from comes first: a write
    // goes back to the board that was read.
    const SettingsOrigin& origin = m_settings.origin;
    int index =
        origin.source == SettingsOrigin::Source::Board ? portSelector->findText(origin.port) : -1;
    if (index >= 0) {
        m_portChoiceText =
            QStringLiteral("%1: a porta de onde as configurações foram lidas.").arg(origin.port);
    } else {
        const PortChoice choice = ChoosePortForWindow(details, m_adapters->recall());
        index = choice.port.isEmpty() ? -1 : portSelector->findText(choice.port);
        m_portChoiceText = PortChoiceText(choice);
    }
    if (index < 0 && portSelector->count() > 0)
        index = 0;
    portSelector->setCurrentIndex(index);
    m_portPickedByPerson = false;
    showSelectedPortTip();
}

void Tfrm::rememberAdapter(const QString& port)
{
    m_adapters->remember(RememberAdapter(m_ports->details(port)));
}

void Tfrm::pollPorts()
{
    guarded([&] {
        const int indexBefore = portSelector->currentIndex();
        if (serialLink->active())
            return;
        if (PortListText(m_ports->ports()) == m_portListText)
            return;
        m_portListText = refreshPortList();
        // Nothing was selected (the port in use went away before): the port
        // the settings came from if it is back, the remembered adapter,
        // else the first port. The port the settings came from also comes
        // back over one the window chose meanwhile.
        const SettingsOrigin& origin = m_settings.origin;
        if (portSelector->count() > 0
            && (indexBefore < 0
                || (origin.source == SettingsOrigin::Source::Board
                    && portSelector->currentText() != origin.port
                    && portSelector->findText(origin.port) >= 0 && !m_portPickedByPerson)))
            choosePort();
    });
}
