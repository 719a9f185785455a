// The table's view with a log of a million rows: what a key or Ctrl+A costs
// is counted in the model's calls, never timed.

#include "app/logtableview.h"
#include "app/temperaturetablemodel.h"

#include <QIdentityProxyModel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

// Counts what a view asks of the table's model.
class CountingModel final : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++dataCalls;
        return QIdentityProxyModel::data(index, role);
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        ++indexCalls;
        return QIdentityProxyModel::index(row, column, parent);
    }

    QModelIndex sibling(int row, int column, const QModelIndex &index) const override
    {
        ++indexCalls;
        return QIdentityProxyModel::sibling(row, column, index);
    }

    mutable qint64 dataCalls = 0;
    mutable qint64 indexCalls = 0;
};

class LogTableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.setLog(log::TemperatureLog(0, 60, std::vector<double>(1048576, 21.5)));
        m_counting.setSourceModel(&m_model);
        m_view.setModel(&m_counting);
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.resize(400, 300);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.setCurrentIndex(m_counting.index(10, 0));
        m_counting.dataCalls = 0;
        m_counting.indexCalls = 0;
    }

    TemperatureTableModel m_model;
    CountingModel m_counting;
    LogTableView m_view;
};

// Type-ahead would match the letter against every row's text.
TEST_F(LogTableViewTest, TypingALetterDoesNotWalkTheRows)
{
    QTest::keyClicks(&m_view, QStringLiteral("1x"));
    EXPECT_LT(m_counting.dataCalls, 1000);
    EXPECT_EQ(m_view.currentIndex().row(), 10);
}

// Ctrl+A makes one range, whatever the log's length: what copies it, shades
// it in the chart or tells a screen reader of it works from that range.
TEST_F(LogTableViewTest, SelectingEverythingIsOneRange)
{
    QTest::keyClick(&m_view, Qt::Key_A, Qt::ControlModifier);
    const QItemSelection selection = m_view.selectionModel()->selection();
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.constFirst().height(), m_model.rowCount());
    EXPECT_EQ(selection.constFirst().width(), TemperatureTableModel::ColumnCount);
    EXPECT_LT(m_counting.indexCalls, 1000);
}

} // namespace
} // namespace orvandel::app
