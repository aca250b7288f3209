#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelmaro"));
    QApplication app(argc, argv);
    Tfrm frm;
    frm.show();
    return QApplication::exec();
}
