#pragma once

#include "log/temperaturelog.h"
#include "log/temperatureunit.h"
#include "stats/dailysummary.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

#include <vector>

namespace orvandel::app {

// The Statistics view's daily summary: one row per local day, with its date,
// samples, minimum, maximum, mean and time out of range. It keeps the days as
// numbers and writes a cell's text when a view asks for it, in the locale and
// unit of the fill: a long log has thousands of days, and only those in
// sight are read.
class DayTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Date, Samples, Minimum, Maximum, Mean, OutOfRange, ColumnCount };

    explicit DayTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // `days` of `log`, written in `locale` and `unit`.
    void setDays(const log::TemperatureLog &log, std::vector<stats::DaySummary> days,
                 const QLocale &locale, log::TemperatureUnit unit);
    // No days; the columns stay.
    void clear();

    // The texts of rows [first, last] of `column`, as data() writes them.
    QStringList texts(int column, int first, int last) const;

private:
    QString text(int row, int column) const;

    std::vector<stats::DaySummary> m_days;
    // The times of the log, without its samples: the days stay readable when
    // the table's log is replaced while the view is hidden.
    log::TemperatureLog m_times;
    QLocale m_locale;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
    bool m_filled = false;
};

} // namespace orvandel::app
