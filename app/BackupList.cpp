#include "BackupList.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

BackupList::BackupList(const QList<BackupEntry>& backups, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Restaurar cópia de segurança"));
    setObjectName(QStringLiteral("BackupList"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Cada gravação guarda antes o que a placa tinha. Escolha a cópia para "
                       "abrir na janela; depois use 2.Gravar para devolvê-la à placa."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backups"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels(
        {QStringLiteral("Data e hora"), QStringLiteral("Porta"), QStringLiteral("Configurações")});
    m_list->setAccessibleName(QStringLiteral("Cópias de segurança, a mais nova primeiro"));
    intro->setBuddy(m_list);
    for (const BackupEntry& b : backups) {
        auto* item = new QTreeWidgetItem(
            m_list, {BackupTimeText(b.when), b.port.isEmpty() ? QStringLiteral("?") : b.port,
                     b.readable ? b.settings : QStringLiteral("Ilegível: ") + b.settings});
        item->setData(0, Qt::UserRole, b.path);
        // The file itself, for whoever looks for it on disk.
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, b.path + u'\n' + item->text(2));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(QStringLiteral("Abrir"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    for (QAbstractButton* b : buttons->buttons())
        b->setIcon(QIcon()); // words only, as in the window's boxes
    open->setDefault(true);
    open->setEnabled(m_list->currentItem() != nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::currentItemChanged, open,
            [open](QTreeWidgetItem* now) { open->setEnabled(now != nullptr); });
    layout->addWidget(buttons);
    // Wide enough for a row's time, port and most of its settings.
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 18);
}

QString BackupList::chosenPath() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}
