#include "app/copytext.h"

#include "tests/support/qtprinters.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

class CopyTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral(" Deg. Celsius")});
        for (int row = 0; row < 6; ++row) {
            m_model.appendRow({new QStandardItem(QStringLiteral("t%1").arg(row)),
                               new QStandardItem(QStringLiteral("%1,5").arg(20 + row))});
        }
    }

    QItemSelection rows(std::initializer_list<std::pair<int, int>> ranges)
    {
        QItemSelection selection;
        for (const auto &[top, bottom] : ranges)
            selection.select(m_model.index(top, 1), m_model.index(bottom, 1));
        return selection;
    }

    QStandardItemModel m_model;
};

TEST_F(CopyTextTest, SelectedRowsWholeInTheModelsOrderUnderATrimmedHeader)
{
    const struct
    {
        const char *what;
        QItemSelection selection;
        const char *text;
    } cases[] = {
        {"nothing", rows({}), "Time\tDeg. Celsius\n"},
        {"one cell", rows({{2, 2}}), "Time\tDeg. Celsius\nt2\t22,5\n"},
        {"out of order", rows({{4, 5}, {0, 0}}),
         "Time\tDeg. Celsius\nt0\t20,5\nt4\t24,5\nt5\t25,5\n"},
        {"overlapping", rows({{1, 3}, {2, 4}, {3, 3}}),
         "Time\tDeg. Celsius\nt1\t21,5\nt2\t22,5\nt3\t23,5\nt4\t24,5\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(copyText(m_model, c.selection), QLatin1String(c.text));
    }
}

TEST_F(CopyTextTest, BothCellsOfARowSelectedGiveTheRowOnce)
{
    QItemSelection selection;
    selection.select(m_model.index(1, 0), m_model.index(1, 0));
    selection.select(m_model.index(1, 1), m_model.index(1, 1));
    EXPECT_EQ(copyText(m_model, selection), QStringLiteral("Time\tDeg. Celsius\nt1\t21,5\n"));
}

TEST_F(CopyTextTest, RangesOfAnotherModelAreIgnored)
{
    QStandardItemModel other(3, 2);
    QItemSelection selection;
    selection.select(other.index(0, 0), other.index(2, 1));
    EXPECT_EQ(copyText(m_model, selection), QStringLiteral("Time\tDeg. Celsius\n"));
}

} // namespace
} // namespace orvandel::app
