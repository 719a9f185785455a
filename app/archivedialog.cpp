/*
 * Lists archive entries in a filtered table and lets the user pick, delete or name them. Entries
 * go into the item model m_entries, the proxy m_shown narrows its rows, and m_list shows the
 * proxy, so a row number from the view must be mapped before it indexes m_entries. The entry's id
 * rides in column 0 under kIdRole. The dialog changes no archive itself: it emits a request, and
 * its owner calls removeRows(), setSignatures() or setLoggerName() with the outcome.
 */
#include "archivedialog.h"

#include "app/archivefilter.h"
#include "app/deletiondialog.h"
#include "log/fullyeardates.h"

#include <QAction>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace orvandel::app {

namespace {

// Must differ from ArchiveFilter::kFirstSampleRole, Qt::UserRole + 2: both are stored on the same
// first item of a row.
constexpr int kIdRole = Qt::UserRole + 1;

// The columns, in the order shown.
enum Column { Device, Name, Location, FirstSample, Samples, Interval, DownloadedAt, Workstation, User };

// The item has no owner until its row is appended to the model, which then deletes it.
QStandardItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

ArchiveDialog::ArchiveDialog(const std::vector<archive::ArchiveEntry> &entries, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgArchive"));
    setWindowTitle(tr("Open from Archive"));

    const QLocale locale;
    m_entries = new QStandardItemModel(0, 9, this);
    m_entries->setHorizontalHeaderLabels({tr("Device"), tr("Name"), tr("Location"), tr("First sample"),
                                          tr("Samples"), tr("Interval"), tr("Downloaded at"),
                                          tr("Workstation"), tr("User")});
    for (const archive::ArchiveEntry &entry : entries) {
        const auto local = [&](qint64 ms) {
            return log::fullYearDateTimeText(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime), locale);
        };
        // The cells must stand in the order of Column, by which question(), askToName() and
        // setLoggerName() find them again. The interval is shown in minutes with up to six
        // significant digits: 600 s gives 10, 90 s gives 1.5 where the locale has a decimal point.
        QList<QStandardItem *> row{
            cell(entry.deviceAddress),
            cell(entry.loggerName),
            cell(entry.loggerLocation),
            cell(local(entry.firstSampleMsecsSinceEpoch)),
            cell(locale.toString(entry.sampleCount), Qt::AlignRight),
            cell(tr("%1 min").arg(locale.toString(double(entry.intervalSecs) / 60.0, 'g', 6)),
                 Qt::AlignRight),
            cell(local(entry.lastDownloadedMsecsSinceEpoch)),
            cell(entry.workstation),
            cell(entry.user),
        };
        // Device addresses and names are outside input: shown as plain text only.
        row.front()->setData(entry.id, kIdRole);
        row.front()->setData(entry.firstSampleMsecsSinceEpoch, ArchiveFilter::kFirstSampleRole);
        m_entries->appendRow(row);
    }
    m_shown = new ArchiveFilter({Device, Name, Location}, this);
    m_shown->setSourceModel(m_entries);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->setPlaceholderText(tr("Address, name or location"));
    m_filter->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(m_filter);
    connect(m_filter, &QLineEdit::textChanged, m_shown, &ArchiveFilter::setText);
    // The first day a date field offers stands for no bound at all.
    const auto dateField = [this](const char *name) {
        auto *field = new QDateEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setCalendarPopup(true);
        field->setMinimumDate(QDate(1970, 1, 1));
        field->setSpecialValueText(tr("Any"));
        // Set before the signal is connected: filterDates() reads both m_from and m_to, and
        // neither is assigned while the first field is being built.
        field->setDate(field->minimumDate());
        connect(field, &QDateEdit::dateChanged, this, &ArchiveDialog::filterDates);
        return field;
    };
    m_from = dateField("dateFrom");
    m_to = dateField("dateTo");
    auto *fromLabel = new QLabel(tr("First sample f&rom:"), this);
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(tr("&to:"), this);
    toLabel->setBuddy(m_to);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("lstArchive"));
    m_list->setAccessibleName(tr("Archived downloads"));
    m_list->setAccessibleDescription(tr("One row per download: Enter opens it, Delete deletes it"));
    m_list->setModel(m_shown);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Done before currentRowChanged is connected, while m_signatures is still null. The first row
    // therefore becomes current without a signal, and the owner has to ask currentId() for it.
    if (m_shown->rowCount() > 0)
        m_list->setCurrentIndex(m_shown->index(0, 0));
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ArchiveDialog::choose);
    // The old signatures go at once, so they do not stand beside another entry while the new ones
    // are being read. With no current row left the list just stays empty.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        m_signatures->clear();
        if (const std::optional<qint64> id = currentId())
            emit currentEntryChanged(*id);
    });

    m_signatures = new QListWidget(this);
    m_signatures->setObjectName(QStringLiteral("lstSignatures"));
    m_signatures->setAccessibleName(tr("Signatures"));
    m_signatures->setMaximumHeight(fontMetrics().height() * 6);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("cmdOpen"));
    open->setDefault(true);
    QPushButton *remove = buttons->addButton(tr("&Delete…"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    QPushButton *name = buttons->addButton(tr("&Name…"), QDialogButtonBox::ActionRole);
    name->setObjectName(QStringLiteral("cmdName"));
    connect(name, &QPushButton::clicked, this, &ArchiveDialog::askToName);
    buttons->addButton(QDialogButtonBox::Close);
    // Goes through choose() instead of the box's accepted signal, so that the dialog closes as
    // accepted only with an id stored.
    connect(open, &QPushButton::clicked, this, &ArchiveDialog::choose);
    connect(remove, &QPushButton::clicked, this, &ArchiveDialog::askToDelete);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Delete key asks as the button does; in the filter it edits the text.
    auto *deleteKey = new QAction(tr("Delete"), this);
    deleteKey->setObjectName(QStringLiteral("deleteKey"));
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WindowShortcut);
    connect(deleteKey, &QAction::triggered, this, &ArchiveDialog::askToDelete);
    addAction(deleteKey);

    auto *layout = new QVBoxLayout(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter);
    filterRow->addWidget(fromLabel);
    filterRow->addWidget(m_from);
    filterRow->addWidget(toLabel);
    filterRow->addWidget(m_to);
    layout->addLayout(filterRow);
    layout->addWidget(m_list);
    auto *signaturesLabel = new QLabel(tr("Si&gnatures:"), this);
    signaturesLabel->setBuddy(m_signatures);
    layout->addWidget(signaturesLabel);
    layout->addWidget(m_signatures);
    layout->addWidget(buttons);
    m_filter->setFocus();
    resize(fontMetrics().averageCharWidth() * 140, fontMetrics().height() * 24);
}

void ArchiveDialog::choose()
{
    // None chosen (a filter took the current one away): the first listed,
    // which is the newest.
    QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        current = m_shown->index(0, 0);
    if (!current.isValid())
        return;
    // Only column 0 carries the id, and a double click may have made a cell in another column
    // current.
    m_chosen = m_shown->index(current.row(), 0).data(kIdRole).toLongLong();
    accept();
}

// Reads the selection of the filtered view, so a row the filter hides is not among the ids. With
// nothing selected the current row stands in, as after Ctrl+click has deselected it; an empty
// result means there is neither.
std::vector<qint64> ArchiveDialog::selectedIds() const
{
    std::vector<qint64> ids;
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows(0))
        ids.push_back(row.data(kIdRole).toLongLong());
    if (ids.empty() && m_list->currentIndex().isValid())
        ids.push_back(m_shown->index(m_list->currentIndex().row(), 0).data(kIdRole).toLongLong());
    return ids;
}

void ArchiveDialog::askToDelete()
{
    const std::vector<qint64> ids = selectedIds();
    if (ids.empty())
        return;
    // The ids were taken before the question opens, and the same ones are asked about and emitted,
    // so the answer applies to what was asked.
    DeletionDialog confirm(question(ids), this);
    if (confirm.exec() == QDialog::Accepted)
        emit deleteRequested(ids, confirm.reason());
}

std::optional<qint64> ArchiveDialog::currentId() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_shown->index(current.row(), 0).data(kIdRole).toLongLong();
}

void ArchiveDialog::setSignatures(qint64 id, const QStringList &texts)
{
    // Signatures may arrive after the user has moved on; those of another entry are dropped. With
    // no current row currentId() is empty, which equals no id.
    if (currentId() != id)
        return;
    m_signatures->clear();
    // Names and comments come from the archive: plain text only, as a list
    // item shows it.
    m_signatures->addItems(texts);
}

QString ArchiveDialog::question(const std::vector<qint64> &ids) const
{
    const QString many = tr("Delete %1 archived downloads? This cannot be undone.")
                                 .arg(QLocale().toString(qint64(ids.size())));
    if (ids.size() != 1)
        return many;
    // One is named as the list shows it, so the right one goes.
    for (int row = 0; row < m_entries->rowCount(); ++row) {
        if (m_entries->item(row, 0)->data(kIdRole).toLongLong() == ids.front()) {
            // The three texts go in through one arg() call, so a %2 within an address is not taken
            // for a placeholder, as it would be with chained calls.
            return tr("Delete the archived download of %1 from %2, downloaded at %3? This cannot be "
                      "undone.")
                    .arg(m_entries->item(row, Device)->text(), m_entries->item(row, FirstSample)->text(),
                         m_entries->item(row, DownloadedAt)->text());
        }
    }
    return many;
}

void ArchiveDialog::removeRows(const std::vector<qint64> &ids)
{
    // From the last row up, because removing a row lowers the numbers of those after it: going
    // forward, removing row 1 would make row 2 the new row 1, and the loop would skip it.
    for (int row = m_entries->rowCount() - 1; row >= 0; --row) {
        const qint64 id = m_entries->item(row, 0)->data(kIdRole).toLongLong();
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            m_entries->removeRow(row);
    }
}

void ArchiveDialog::filterDates()
{
    const auto bound = [](const QDateEdit *field) {
        // The minimum date, shown as Any, becomes no bound. With the first field at Any and the
        // second at 31 March 2024, entries up to and including that day stay.
        return field->date() == field->minimumDate() ? std::nullopt : std::optional<QDate>(field->date());
    };
    m_shown->setFirstSampleDates(bound(m_from), bound(m_to));
}

void ArchiveDialog::askToName()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // m_entries counts its rows unfiltered: if the filter hides the first five, view row 0 is
    // source row 5, and using 0 would read another entry's cells.
    const QModelIndex row = m_shown->mapToSource(current);
    emit nameRequested({m_entries->item(row.row(), Device)->text(), m_entries->item(row.row(), Name)->text(),
                        m_entries->item(row.row(), Location)->text()});
}

void ArchiveDialog::setLoggerName(const archive::LoggerName &logger)
{
    // Goes over the source rows, so rows hidden by the filter are renamed too. The proxy tests a
    // changed row again, so one may appear or vanish under the typed filter.
    for (int row = 0; row < m_entries->rowCount(); ++row) {
        if (m_entries->item(row, Device)->text().compare(logger.address, Qt::CaseInsensitive) != 0)
            continue;
        m_entries->item(row, Name)->setText(logger.name);
        m_entries->item(row, Location)->setText(logger.location);
    }
}

} // namespace orvandel::app
