// The window's settings value: taken from the board or a file, the
// binder shows it; the board's texts a write would send.
#include "MainWindow.h"

#include "DeviceTexts.h"
#include "LogView.h"

QByteArray MainWindow::settingsText() const
{
    return settings().textToSend(BoardText::Settings);
}

QByteArray MainWindow::identifierText() const
{
    return settings().textToSend(BoardText::Identifier);
}

void MainWindow::takeSettings(const BoardSettings& value, const SettingsOrigin& origin,
                              const std::optional<DeviceReport>& board)
{
    for (const QString& line : m_binder->take(value, origin, board))
        panelLog()->addLine(line);
}

void MainWindow::takeReport(const DeviceReport& report, const QString& port)
{
    BoardSettings value = settings().value;
    value.settings = report.settings;
    if (report.identifier)
        value.identifier = *report.identifier;
    SettingsOrigin origin;
    origin.source = SettingsOrigin::Source::Board;
    origin.port = port;
    origin.at = QDateTime::currentDateTime();
    // What the window shows of the identifier is then not the board's.
    origin.identifierKnown = report.identifier.has_value();
    takeSettings(value, origin, report);
}

void MainWindow::applyReport(const QByteArray& report)
{
    // Checked whole first: a report that fails half way must not leave the
    // window holding a mix of the board's values and old ones.
    takeReport(DeviceTexts::ParseDeviceReport(report), selectedPort());
}
