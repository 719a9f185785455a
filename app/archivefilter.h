#pragma once

#include <QDate>
#include <QSortFilterProxyModel>

#include <optional>

namespace orvandel::app {

// The archive dialog's rows that match what is typed, in the logger's
// address, name or location (any case), and whose first sample lies within
// a range of local dates, either end open.
class ArchiveFilter final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The role under which the source's first column holds the first
    // sample's time, in milliseconds since 1970.
    static constexpr int kFirstSampleRole = Qt::UserRole + 2;

    // The columns of the address, name and location, in the source model.
    ArchiveFilter(QList<int> textColumns, QObject *parent = nullptr);

    void setText(const QString &text);
    void setFirstSampleDates(std::optional<QDate> from, std::optional<QDate> to);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<int> m_textColumns;
    QString m_text;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
};

} // namespace orvandel::app
