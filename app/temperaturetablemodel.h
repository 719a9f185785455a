#pragma once

#include "log/temperaturelog.h"
#include "log/temperatureunit.h"
#include "stats/limits.h"

#include <QAbstractTableModel>

#include <memory>

namespace orvandel::app {

// The temperature table: one row per sample, its local time and its
// temperature. It keeps the samples as numbers and writes their texts only
// when a view asks, so a log of millions of samples shows at once and the
// texts follow the locale in force when they are drawn. Without samples it
// has one empty row.
class TemperatureTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn = 0, CelsiusColumn = 1, ColumnCount = 2 };

    explicit TemperatureTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const log::TemperatureLog &log() const { return *m_log; }
    // The log shown, for work that outlives a change of it (an export): it
    // is never changed, only replaced.
    std::shared_ptr<const log::TemperatureLog> sharedLog() const { return m_log; }
    // Shows `log` in place of what was shown.
    void setLog(log::TemperatureLog log);

    // Marks the temperatures beyond `limits`, its alarm limits or else its
    // warning limits: a colour, and for those who do not see it, an
    // accessible description that says which limit.
    void setLimits(const stats::Limits &limits);

    // Tells the views that every text has changed, e.g. after the locale did.
    void refreshTexts();

    // The temperatures and their column's title in `unit`; the log keeps
    // degrees Celsius.
    void setUnit(log::TemperatureUnit unit);
    log::TemperatureUnit unit() const { return m_unit; }

private:
    bool isCell(const QModelIndex &index) const;

    std::shared_ptr<const log::TemperatureLog> m_log;
    stats::Limits m_limits;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
};

} // namespace orvandel::app
