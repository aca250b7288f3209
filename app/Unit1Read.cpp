// "1.Ler": the opening resets the board, which prints its report; the engine
// takes it and the window shows it.
#include "Unit1.h"

#include "ExchangeEngine.h"

#include <QComboBox>
#include <QLabel>

void Tfrm::Button2Click()
{
    guarded([&] {
        Label9->clear();
        m_engine->startRead(cmbSerial->currentText());
    });
}
