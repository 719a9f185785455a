#pragma once

#include "archive/archiveentry.h"
#include "archive/loggername.h"

#include <QDialog>

#include <optional>
#include <vector>

class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace orvandel::app {

class ArchiveFilter;

// File > Open from Archive: the archive's downloads, newest first, each with
// its logger's name and location, filtered by what is typed in the logger's
// address, name or location and by a range of dates of the first sample.
// Enter or a double click chooses the current one (Enter the first when none
// is current); Delete… and the Delete key ask before they let entries go;
// Name… names the current one's logger.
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
    // The user asked to name the current entry's logger; setLoggerName()
    // shows the name once it is kept.
    void nameRequested(const orvandel::archive::LoggerName &logger);

public slots:
    void removeRows(const std::vector<qint64> &ids);
    // Every row of the logger at `logger.address` shows its new name and location.
    void setLoggerName(const orvandel::archive::LoggerName &logger);

private:
    void choose();
    void askToDelete();
    // What askToDelete() asks: the one download by its name, or how many.
    QString question(const std::vector<qint64> &ids) const;
    std::vector<qint64> selectedIds() const;
    void askToName();
    void filterDates();

    QLineEdit *m_filter = nullptr;
    QStandardItemModel *m_entries = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    ArchiveFilter *m_shown = nullptr;
    QTableView *m_list = nullptr;
    std::optional<qint64> m_chosen;
};

} // namespace orvandel::app
