// The window's table on its own: what a sample chosen elsewhere does to it,
// and the selection as the chart is told it.

#include "app/logtable.h"
#include "app/temperaturetablemodel.h"

#include <QFont>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace orvandel::app {
namespace {

class LogTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&m_table, &LogTable::selectedRowsChanged,
                         [this](const ChartPlot::RowSpans &rows) { m_told.push_back(rows); });
        m_table.model().setLog(log::TemperatureLog(0, 60, std::vector<double>(100, 4.5)));
        m_table.showLastSample();
    }

    QModelIndex cell(int row, int column) const { return m_table.model().index(row, column); }

    QWidget m_client;
    LogTable m_table{m_client, TwipsScale::forFont(QFont())};
    std::vector<ChartPlot::RowSpans> m_told;
};

// A sample the chart or a list names beyond the log (one of an earlier,
// longer log) moves nothing.
TEST_F(LogTableTest, ASampleOutsideTheLogLeavesTheCurrentCellWhereItIs)
{
    m_table.showSample(37);
    ASSERT_EQ(m_table.view().currentIndex(), cell(37, TemperatureTableModel::CelsiusColumn));
    m_told.clear();
    for (const qsizetype outside : {qsizetype(-1), qsizetype(100), qsizetype(1) << 32,
                                    std::numeric_limits<qsizetype>::max()}) {
        SCOPED_TRACE(outside);
        m_table.showSample(outside);
        EXPECT_EQ(m_table.view().currentIndex(), cell(37, TemperatureTableModel::CelsiusColumn));
    }
    EXPECT_TRUE(m_told.empty());
}

// Cells of either column count for their row; rows next to each other make
// one span, [first, last + 1).
TEST_F(LogTableTest, TheSelectionIsToldAsSpansOfWholeRows)
{
    EXPECT_EQ(m_table.view().currentIndex(), cell(99, TemperatureTableModel::CelsiusColumn));
    QItemSelectionModel &selection = *m_table.view().selectionModel();
    selection.select(QItemSelection(cell(10, 0), cell(12, 0)), QItemSelectionModel::ClearAndSelect);
    selection.select(QItemSelection(cell(13, 1), cell(14, 1)), QItemSelectionModel::Select);
    selection.select(QItemSelection(cell(40, 1), cell(40, 1)), QItemSelectionModel::Select);
    ASSERT_FALSE(m_told.empty());
    EXPECT_EQ(m_told.back(), (ChartPlot::RowSpans{{10, 15}, {40, 41}}));

    m_table.selectSamples(20, 30);
    EXPECT_EQ(m_told.back(), (ChartPlot::RowSpans{{20, 30}}));

    selection.clearSelection();
    EXPECT_TRUE(m_told.back().empty());
}

} // namespace
} // namespace orvandel::app
