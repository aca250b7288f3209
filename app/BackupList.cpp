/*
 * Builds the dialog that offers a list of backups and hands back the path of the one picked. The
 * constructor does nearly all the work: it makes one row per entry, in the order the caller gives,
 * and hides the entry's path in the row's first column. chosenPath() reads that path back from the
 * current row, so the row itself is the only link between what is shown and the file.
 * MessageBoxDialogs::chooseBackup runs the dialog and asks for the path only once it was accepted.
 */
#include "BackupList.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The settings in words on a few lines of about `width` characters, broken
// between settings, so that the whole row reads without scrolling sideways.
QString inLines(const QString& words, int width)
{
    QStringList lines;
    QString line;
    for (const QString& part : words.split(QStringLiteral(", "))) {
        // The 2 is the separator's length. With width 60, a line of 40 takes a part of 18 (40 + 2
        // + 18 = 60), but one of 19 starts a new line. The comma added at a break is not counted,
        // so a line may reach 61; a part longer than the width stands uncut on its own line.
        if (!line.isEmpty() && line.size() + 2 + part.size() > width) {
            lines.append(line + u',');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + part;
    }
    lines.append(line);
    return lines.join(u'\n');
}

} // namespace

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
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setHeaderLabels(
        {QStringLiteral("Data e hora"), QStringLiteral("Porta"), QStringLiteral("Configurações")});
    m_list->setAccessibleName(QStringLiteral("Cópias de segurança, a mais nova primeiro"));
    intro->setBuddy(m_list);
    for (const BackupEntry& b : backups) {
        auto* item = new QTreeWidgetItem(
            m_list,
            {BackupTimeText(b.when), b.port.isEmpty() ? QStringLiteral("?") : b.port,
             b.readable ? inLines(b.settings, 60) : QStringLiteral("Ilegível: ") + b.settings});
        // Settings may take several lines; time and port stay level with the first.
        for (int column = 0; column < 2; ++column)
            item->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
        item->setData(0, Qt::UserRole, b.path);
        // The file itself, for whoever looks for it on disk.
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, b.path + u'\n' + b.settings);
    }
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(QStringLiteral("Abrir"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    for (QAbstractButton* b : buttons->buttons())
        b->setIcon(QIcon()); // words only, as in the window's boxes
    open->setDefault(true);
    // The first row became current before the connection below exists, so the button's starting
    // state is set by hand; with no backups it stays disabled.
    open->setEnabled(m_list->currentItem() != nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::currentItemChanged, open,
            [open](QTreeWidgetItem* now) { open->setEnabled(now != nullptr); });
    layout->addWidget(buttons);
    // Wide enough for a row's time, port and most of its settings.
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 22);
}

QString BackupList::chosenPath() const
{
    // The current row counts even after a cancel, so callers must check the dialog's result first.
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}
