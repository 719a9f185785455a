#pragma once

#include "archive/archiveentry.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace orvandel::app {

// File > Open from Archive: the archive's downloads, newest first, filtered
// by what is typed as the device's address. Enter or a double click chooses
// the current one (Enter the first when none is current); Delete… and the
// Delete key ask before they let entries go.
class ArchiveDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ArchiveDialog(const std::vector<archive::ArchiveEntry> &entries, QWidget *parent = nullptr);

    // The entry chosen, once accepted.
    std::optional<qint64> chosenId() const { return m_chosen; }

signals:
    // The user confirmed deleting these; removeRows() takes them off the list
    // once they are gone.
    void deleteRequested(const std::vector<qint64> &ids);

public slots:
    void removeRows(const std::vector<qint64> &ids);

private:
    void choose();
    void askToDelete();
    // What askToDelete() asks: the one download by its name, or how many.
    QString question(const std::vector<qint64> &ids) const;
    std::vector<qint64> selectedIds() const;

    QLineEdit *m_filter = nullptr;
    QStandardItemModel *m_entries = nullptr;
    QSortFilterProxyModel *m_shown = nullptr;
    QTableView *m_list = nullptr;
    std::optional<qint64> m_chosen;
};

} // namespace orvandel::app
