#include "Dialogs.h"

#include "BackupList.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("Quelmaro");

// Buttons carry their words only: some styles give the standard ones an
// icon (a green arrow on "OK") that no desktop guideline asks for.
QPushButton* plainButton(QMessageBox& box, const QString& text, QMessageBox::ButtonRole role)
{
    QPushButton* button = box.addButton(text, role);
    button->setIcon(QIcon());
    return button;
}

QMessageBox::Icon standardIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MessageBoxDialogs::MessageBoxDialogs(QWidget* parent)
    : m_parent(parent)
{
}

void MessageBoxDialogs::message(const QString& text, const QString& detail, Details details,
                                Icon icon)
{
    QMessageBox box(standardIcon(icon), kTitle, text, QMessageBox::NoButton, m_parent);
    QPushButton* ok = plainButton(box, QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Replies from the board are shown here; they must never be taken as markup.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The detail holds the system's words and device names: plain text too.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        // The log says what happened on the line step by step, for whoever
        // helps; it says nothing about anything else.
        if (details == Details::SerialLog)
            box.setDetailedText(serialLog());
    }
    box.exec();
}

bool MessageBoxDialogs::confirm(const QString& text, const QString& yes, const QString& no,
                                const QString& detail)
{
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    QPushButton* accept = plainButton(box, yes, QMessageBox::DestructiveRole);
    QPushButton* keep = plainButton(box, no, QMessageBox::RejectRole);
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

QString MessageBoxDialogs::chooseBackup(const QList<BackupEntry>& backups)
{
    BackupList list(backups, m_parent);
    return list.exec() == QDialog::Accepted ? list.chosenPath() : QString();
}

Dialogs::ErrorChoice MessageBoxDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ignore = plainButton(box, QStringLiteral("Ignorar"), QMessageBox::AcceptRole);
    QPushButton* end =
        plainButton(box, QStringLiteral("Encerrar o programa"), QMessageBox::DestructiveRole);
    // Return, Enter and Escape all keep the program running.
    end->setAutoDefault(false);
    box.setDefaultButton(ignore);
    box.setEscapeButton(ignore);
    box.exec();
    return box.clickedButton() == end ? ErrorChoice::EndProgram : ErrorChoice::Ignore;
}
