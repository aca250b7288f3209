// The port selector follows adapters as they come and go.
#include "MainWindow.h"

#include "LogView.h"
#include "PortList.h"
#include "SerialLink.h"
#include "TextTools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>

namespace {

// The full name and what the system knows of the port, as rich text so that
// a description holding "<" cannot turn into markup.
QString portToolTip(const PortDetails& d)
{
    QStringList lines{PortLabel(d)};
    if (!d.location.isEmpty() && d.location != PortPath(d))
        lines.append(d.location);
    if (!d.description.isEmpty())
        lines.append(d.description);
    if (!d.manufacturer.isEmpty())
        lines.append(QStringLiteral("Fabricante: ") + d.manufacturer);
    if (!d.serialNumber.isEmpty())
        lines.append(QStringLiteral("Número de série: ") + d.serialNumber);
    if (!UsbIds(d).isEmpty())
        lines.append(QStringLiteral("ID USB: ") + UsbIds(d));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

} // namespace

void MainWindow::refillPortList()
{
    guarded([&] { m_portListText = refreshPortList(); });
}

QString MainWindow::refreshPortList()
{
    const QStringList names = m_ports->ports();
    // Each item shows the port's one name (the path and its adapter); its
    // data is the path that opens it, never a quoted form, so that a name
    // with a blank or a comma still opens.
    QList<PortDetails> listed;
    QStringList labels;
    QStringList tips;
    for (const QString& name : names) {
        PortDetails d = m_ports->details(name);
        d.name = TextTools::TrimControls(name);
        if (d.name.isEmpty())
            continue;
        d.location = TextTools::TrimControls(d.location);
        listed.append(d);
        labels.append(TextTools::TrimControls(PortLabel(d)));
        tips.append(portToolTip(d));
    }
    // The user's port stays selected while it is listed; when it is gone,
    // nothing is selected and the user picks again.
    const QString selected = selectedPort();
    portSelector->clear();
    m_portDetails = listed;
    for (int i = 0; i < listed.size(); ++i) {
        portSelector->addItem(labels[i], PortPath(listed[i]));
        portSelector->setItemData(i, tips[i], Qt::ToolTipRole);
    }
    portSelector->setCurrentIndex(selected.isEmpty() ? -1 : portSelector->findData(selected));
    fitPortList();
    m_portDetailsGeneration = m_ports->detailsGeneration();
    return PortListText(names);
}

QString MainWindow::selectedPort() const
{
    return portSelector->currentIndex() >= 0 ? portSelector->currentData().toString() : QString();
}

void MainWindow::fitPortList()
{
    // The selector keeps its designed width; its list opens as wide as the
    // longest name, path and adapter both readable, so that ttyUSB0 and
    // ttyUSB1, or a CAT cable and the VOX adapter, do not look alike.
    QAbstractItemView* list = portSelector->view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (portSelector->count() > portSelector->maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(portSelector->count() > 0 ? width : 0);
}

void MainWindow::showSelectedPortTip()
{
    QString tip = portSelector->currentData(Qt::ToolTipRole).toString();
    if (!m_portChoiceText.isEmpty())
        tip += QStringLiteral("<p style=\"white-space:pre\">%1</p>")
                   .arg(m_portChoiceText.toHtmlEscaped());
    portSelector->setToolTip(tip);
}

void MainWindow::choosePort()
{
    // The port the window's settings were read from comes first: a write
    // goes back to the board that was read.
    const SettingsOrigin& origin = settings().origin;
    int index =
        origin.source == SettingsOrigin::Source::Board ? portSelector->findData(origin.port) : -1;
    if (index >= 0) {
        m_portChoiceText =
            QStringLiteral("%1: a porta de onde as configurações foram lidas.").arg(origin.port);
    } else {
        const PortChoice choice = ChoosePortForWindow(m_portDetails, m_adapters->recall());
        index = choice.port.isEmpty() ? -1 : portSelector->findData(choice.port);
        m_portChoiceText = PortChoiceText(choice);
    }
    if (index < 0 && portSelector->count() > 0)
        index = 0;
    portSelector->setCurrentIndex(index);
    m_portPickedByPerson = false;
    showSelectedPortTip();
}

void MainWindow::rememberAdapter(const QString& port)
{
    m_adapters->remember(RememberAdapter(FindPort(m_portDetails, port)));
}

void MainWindow::pollPorts()
{
    guarded([&] {
        const int indexBefore = portSelector->currentIndex();
        const QString portBefore = selectedPort();
        if (serialLink->active())
            return;
        const bool choose = std::exchange(m_choosePending, false);
        const QStringList names = m_ports->ports();
        if (PortListText(names) == m_portListText
            && m_ports->detailsGeneration() == m_portDetailsGeneration && !choose)
            return;
        m_portListText = refreshPortList();
        // Nothing was selected (the port in use went away before): the port
        // the settings came from if it is back, the remembered adapter,
        // else the first port. The port the settings came from, or the
        // remembered adapter once the system tells what it is, also comes
        // back over one the window chose meanwhile.
        const SettingsOrigin& origin = settings().origin;
        const PortChoice remembered = ChoosePortForWindow(m_portDetails, m_adapters->recall());
        const bool rememberedBack = remembered.why == PortChoice::Why::Remembered
            && selectedPort() != remembered.port && origin.source != SettingsOrigin::Source::Board;
        if (portSelector->count() > 0
            && (indexBefore < 0
                || (!m_portPickedByPerson
                    && (choose || rememberedBack
                        || (origin.source == SettingsOrigin::Source::Board
                            && selectedPort() != origin.port
                            && portSelector->findData(origin.port) >= 0)))))
            choosePort();
        if (!portBefore.isEmpty() && selectedPort().isEmpty())
            portGone(portBefore);
        else if (m_outcomeIsPortGone && !selectedPort().isEmpty()) {
            // A port to use again: the line no longer holds.
            outcomeLine->hide();
            m_outcomeIsPortGone = false;
        }
        updateExchangeControls();
    });
}

void MainWindow::portGone(const QString& port)
{
    panelLog()->addLine(
        QStringLiteral("Adaptador desconectado: %1 saiu da lista de portas.").arg(port));
    // An exchange the unplug ended keeps its verdict, and says why.
    const QString why = QStringLiteral("o adaptador foi desconectado");
    if (m_lostOnPort == port && m_lostExchange == ExchangeEngine::Exchange::Read) {
        showOutcome(Outcome::Failed, QStringLiteral("Leitura falhou"),
                    QStringLiteral("Leitura de %1 falhou").arg(port), why);
    } else if (m_lostOnPort == port && m_lostExchange == ExchangeEngine::Exchange::Write) {
        showOutcome(Outcome::Failed, QStringLiteral("Gravação falhou"),
                    QStringLiteral("Gravação em %1 falhou").arg(port), why);
    } else {
        showOutcome(Outcome::Failed, QStringLiteral("Adaptador desconectado"),
                    QStringLiteral("Adaptador de %1 desconectado").arg(port));
        m_outcomeIsPortGone = true;
    }
    m_lostOnPort.clear();
    m_lostExchange = ExchangeEngine::Exchange::None;
}
