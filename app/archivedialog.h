#pragma once

#include "archive/archiveentry.h"
#include "archive/loggername.h"

#include <QDialog>

#include <optional>
#include <vector>

class QDateEdit;
class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QTableView;

namespace orvandel::app {

class ArchiveFilter;

// File > Open from Archive: the archive's downloads, newest first, each with
// its logger's name and location, filtered by what is typed in the logger's
// address, name or location and by a range of dates of the first sample, and
// the current one's signatures. Enter or a double click chooses the current
// one (Enter the first when none is current); Delete… and the Delete key ask
// before they let entries go, and why; Name… names the current one's logger.
class ArchiveDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ArchiveDialog(const std::vector<archive::ArchiveEntry> &entries, QWidget *parent = nullptr);

    // The entry chosen, once accepted.
    std::optional<qint64> chosenId() const { return m_chosen; }
    // The entry of the current row, if any.
    std::optional<qint64> currentId() const;

signals:
    // The user confirmed deleting these, for `reason`; removeRows() takes
    // them off the list once they are gone.
    void deleteRequested(const std::vector<qint64> &ids, const QString &reason);
    // Another row became current: setSignatures() is to list its entry's.
    void currentEntryChanged(qint64 id);
    // The user asked to name the current entry's logger; setLoggerName()
    // shows the name once it is kept.
    void nameRequested(const orvandel::archive::LoggerName &logger);

public slots:
    void removeRows(const std::vector<qint64> &ids);
    // Entry `id`'s signatures as listed, shown while its row is current.
    void setSignatures(qint64 id, const QStringList &texts);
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
    QListWidget *m_signatures = nullptr;
    std::optional<qint64> m_chosen;
};

} // namespace orvandel::app
