#pragma once

#include "app/chartplot.h"
#include "app/twips.h"
#include "log/temperatureunit.h"

#include <QObject>

class QModelIndex;
class QTableView;
class QWidget;

namespace orvandel::app {

class TemperatureTableModel;

// The window's table of the log: its model and its view, set up for logs of
// millions of rows, the columns in their designed widths, and what the
// display unit changes in them. The view is made in `client` at once, so it
// comes before whatever is made there after it in the tab order.
class LogTable final : public QObject
{
    Q_OBJECT

public:
    LogTable(QWidget &client, const TwipsScale &twips, QObject *parent = nullptr);

    TemperatureTableModel &model() const { return *m_model; }
    QTableView &view() const { return *m_view; }

    // Both columns at their designed widths, the temperature's wide enough
    // for the unit's heading.
    void sizeColumns();
    // The temperatures, their heading and the table's description in `unit`.
    void setUnit(log::TemperatureUnit unit);

    // The last row's temperature current and in view, as after a download.
    void showLastSample();
    // Sample `index`'s temperature current and in view; nothing for one the
    // log does not hold.
    void showSample(qsizetype index);
    // Selects the samples [first, last) in place of what was selected.
    void selectSamples(qsizetype first, qsizetype last);

signals:
    // The selected rows as spans [first, last), after every change of the selection.
    void selectedRowsChanged(const orvandel::app::ChartPlot::RowSpans &rows);

private:
    void showCell(const QModelIndex &cell);
    void sizeTemperatureColumn();
    void tellSelectedRows();

    const TwipsScale m_twips;
    TemperatureTableModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
};

} // namespace orvandel::app
