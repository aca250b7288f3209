// "1.Ler": the opening resets the board, which prints its report; the engine
// takes it and the window shows it.
#include "MainWindow.h"

#include "ExchangeEngine.h"

#include <QComboBox>
#include <QLabel>

void MainWindow::readClicked()
{
    guarded([&] {
        portPlaceholder->clear();
        const QString port = selectedPort();
        if (startExchange([&] { return m_engine->startRead(port); }))
            showOutcome(Outcome::Busy, QStringLiteral("Lendo…"),
                        QStringLiteral("Lendo a placa em %1…").arg(port));
    });
}
