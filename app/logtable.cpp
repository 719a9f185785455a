/*
 * Builds the table of samples and keeps its columns, unit and selection in order for the rest of
 * the window. Samples are addressed by row number, and the jumps from outside end in showCell(),
 * which moves the current cell and scrolls to it. Changes of selection, by the user or by code,
 * come back out through tellSelectedRows() as spans of rows. The view belongs to the client
 * widget, the model to this object.
 */
#include "logtable.h"

#include "app/celsiuscelldelegate.h"
#include "app/logtableview.h"
#include "app/selectedrows.h"
#include "app/spanselection.h"
#include "app/tablecopy.h"
#include "app/temperaturetablemodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWidget>

#include <algorithm>

namespace orvandel::app {

LogTable::LogTable(QWidget &client, const TwipsScale &twips, QObject *parent)
    : QObject(parent), m_twips(twips)
{
    setObjectName(QStringLiteral("logTable"));
    m_model = new TemperatureTableModel(this);
    m_view = new LogTableView(&client);
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setGeometry(m_twips.toPixels(120, 360, 3975, 2775));
    m_view->setModel(m_model);
    m_view->setItemDelegateForColumn(TemperatureTableModel::CelsiusColumn, new CelsiusCellDelegate(m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setWordWrap(false);
    // Tab leaves the table for what follows rather than walking its cells.
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->hide();
    // Rows of one fixed height: the view then never measures rows, which is
    // what keeps a log of millions of samples as quick as a short one.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lifts the header's own minimum, so that the font alone decides the row height set next.
    m_view->verticalHeader()->setMinimumSectionSize(0);
    // Six pixels more than the text: a font 16 pixels high gives rows of 22.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setAccessibleName(tr("Temperature log"));
    new TableCopy(*m_view, *m_model);
    // Connected after setModel(), which gives the view a new selection model; an earlier
    // connection would stay with the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogTable::tellSelectedRows);
}

void LogTable::sizeColumns()
{
    m_view->setColumnWidth(TemperatureTableModel::TimeColumn, m_twips.toPixelsAcross(2100));
    sizeTemperatureColumn();
}

void LogTable::sizeTemperatureColumn()
{
    // Always starts from the designed width, so going back to Celsius also takes back what
    // Fahrenheit had widened.
    int width = m_twips.toPixelsAcross(1100);
    // The Fahrenheit heading is longer than what that width was made for.
    if (m_unit == log::TemperatureUnit::Fahrenheit)
        width = std::max(width, m_view->horizontalHeader()->sectionSizeHint(TemperatureTableModel::CelsiusColumn));
    m_view->setColumnWidth(TemperatureTableModel::CelsiusColumn, width);
}

void LogTable::setUnit(log::TemperatureUnit unit)
{
    m_unit = unit;
    // The model must have the new unit before the column is sized, because the size hint measures
    // the heading the model gives.
    m_model->setUnit(unit);
    sizeTemperatureColumn();
    m_view->setAccessibleDescription(
            unit == log::TemperatureUnit::Fahrenheit
                    ? tr("One row per sample: its local date and time and its temperature in degrees Fahrenheit")
                    : tr("One row per sample: its local date and time and its temperature in degrees Celsius"));
}

void LogTable::showLastSample()
{
    // An empty log asks for row -1, which is an invalid index: no cell becomes current and nothing
    // scrolls.
    showCell(m_model->index(m_model->rowCount() - 1, TemperatureTableModel::CelsiusColumn));
}

void LogTable::showSample(qsizetype index)
{
    // Compared before it is narrowed to the view's int: sample 2^32 is not row 0.
    if (index >= 0 && index < m_model->rowCount())
        showCell(m_model->index(int(index), TemperatureTableModel::CelsiusColumn));
}

void LogTable::showCell(const QModelIndex &cell)
{
    // Making a cell current also selects it in this selection mode, so a jump to a sample reaches
    // selectedRowsChanged too.
    m_view->setCurrentIndex(cell);
    m_view->scrollTo(cell);
}

void LogTable::selectSamples(qsizetype first, qsizetype last)
{
    selectSpan(*m_view, first, last);
}

void LogTable::tellSelectedRows()
{
    ChartPlot::RowSpans spans;
    // The ranges include their last row while the spans end one past it: rows 3 to 5 become [3,
    // 6). With nothing selected an empty list is still sent, which lets listeners clear their
    // marks.
    for (const exporting::RowRange &rows : selectedRows(m_view->selectionModel()->selection(), *m_model))
        spans.emplace_back(rows.first, rows.last + 1);
    emit selectedRowsChanged(spans);
}

} // namespace orvandel::app
