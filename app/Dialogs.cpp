#include "Dialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("Quelmaro");
}

MessageBoxDialogs::MessageBoxDialogs(QWidget* parent)
    : m_parent(parent)
{
}

void MessageBoxDialogs::message(const QString& text, const QString& detail, Details details)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, m_parent);
    // Replies from the board are shown here; they must never be taken as markup.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The detail holds the system's words and device names: plain text too.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        // The log says what happened on the line step by step, for whoever
        // helps; it says nothing about anything else.
        if (details == Details::SerialLog && m_log)
            box.setDetailedText(m_log());
    }
    box.exec();
}

bool MessageBoxDialogs::confirm(const QString& text, const QString& yes, const QString& no)
{
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(yes, QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(no, QMessageBox::RejectRole);
    accept->setAutoDefault(false);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == accept;
}

QString MessageBoxDialogs::askFile(bool save, const QString& suggested)
{
    const QString filter =
        QStringLiteral("Configurações do Quelmaro (*.json);;Todos os arquivos (*)");
    return save ? QFileDialog::getSaveFileName(m_parent, QStringLiteral("Salvar configurações"),
                                               suggested, filter)
                : QFileDialog::getOpenFileName(m_parent, QStringLiteral("Abrir configurações"),
                                               suggested, filter);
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
