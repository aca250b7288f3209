// "1.Ler": the opening resets the board, which prints its report; the engine
// takes it and the window shows it.
#include "Unit1.h"

#include "ExchangeEngine.h"

#include <QComboBox>
#include <QLabel>

void Tfrm::readClicked()
{
    guarded([&] {
        portPlaceholder->clear();
        m_engine->startRead(portSelector->currentText());
    });
}
