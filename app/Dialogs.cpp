#include "Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("Quelmaro");
}

MessageBoxDialogs::MessageBoxDialogs(QWidget* parent)
    : m_parent(parent)
{
}

void MessageBoxDialogs::message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, m_parent);
    // Replies from the board are shown here; they must never be taken as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Dialogs::ErrorChoice MessageBoxDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ignore = box.addButton(QStringLiteral("Ignorar"), QMessageBox::AcceptRole);
    QPushButton* end =
        box.addButton(QStringLiteral("Encerrar o programa"), QMessageBox::DestructiveRole);
    // Return, Enter and Escape all keep the program running.
    end->setAutoDefault(false);
    box.setDefaultButton(ignore);
    box.setEscapeButton(ignore);
    box.exec();
    return box.clickedButton() == end ? ErrorChoice::EndProgram : ErrorChoice::Ignore;
}
