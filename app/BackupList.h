#pragma once

#include "Backups.h"

#include <QDialog>

class QTreeWidget;

// "Restaurar cópia de segurança…": the backups the writes kept, newest
// first, each with the time the board held it, its port and its settings in
// words, so that two backups of one port tell apart by what differs. The
// chosen one is opened as "Abrir configurações…" opens a file.
class BackupList final : public QDialog {
    Q_OBJECT
public:
    BackupList(const QList<BackupEntry>& backups, QWidget* parent = nullptr);
    // The chosen backup's path; empty when none is chosen.
    QString chosenPath() const;

private:
    QTreeWidget* m_list = nullptr;
};
