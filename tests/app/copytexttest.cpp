/*
 * Compares the text copyText makes from a selection with the exact text expected: a header line,
 * then one line for each selected row, time and value parted by a tab. The fixture fills a table
 * model with a short log under a German default locale, which gives the decimal commas and the
 * dotted dates. A test selects ranges on that model, or first sets another log and then selects,
 * since indexes are taken from the model as it stands.
 */
#include "app/copytext.h"

#include "app/temperaturetablemodel.h"
#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

class CopyTextTest : public ::testing::Test
{
protected:
    // Six samples a minute apart from 1970-01-01 00:00 UTC, 01:00 in Berlin.
    void SetUp() override { m_model.setLog(log::TemperatureLog(0, 60, {20.5, 21.5, 22.5, 23.5, 24.5, 25.5})); }

    // Each pair is a first and a last row, both included. Only column 1 is selected, so a time in
    // the copied text shows that a row is copied whole even when just its value is selected.
    QItemSelection rows(std::initializer_list<std::pair<int, int>> ranges)
    {
        QItemSelection selection;
        // select() appends a range without merging it, so overlaps and the given order reach
        // copyText unchanged.
        for (const auto &[top, bottom] : ranges)
            selection.select(m_model.index(top, 1), m_model.index(bottom, 1));
        return selection;
    }

    // Declared before the model so that the locale is in force while the model is built and until
    // it is gone.
    const testsupport::ScopedDefaultLocale m_german{QLocale(QLocale::German, QLocale::Germany)};
    TemperatureTableModel m_model;
};

TEST_F(CopyTextTest, SelectedRowsWholeInTheLogsOrderUnderATrimmedHeader)
{
    // The overlapping ranges cover rows 1 to 4, with row 3 in all three of them, yet each row is
    // expected once. Rows 4, 5 and 0 come out as 0, 4, 5.
    const struct
    {
        const char *what;
        QItemSelection selection;
        const char *text;
    } cases[] = {
        {"nothing", rows({}), "Time\tDeg. Celsius\n"},
        {"one cell", rows({{2, 2}}), "Time\tDeg. Celsius\n01.01.1970 01:02:00\t22,5\n"},
        {"out of order", rows({{4, 5}, {0, 0}}),
         "Time\tDeg. Celsius\n01.01.1970 01:00:00\t20,5\n01.01.1970 01:04:00\t24,5\n01.01.1970 01:05:00\t25,5\n"},
        {"overlapping", rows({{1, 3}, {2, 4}, {3, 3}}),
         "Time\tDeg. Celsius\n01.01.1970 01:01:00\t21,5\n01.01.1970 01:02:00\t22,5\n"
         "01.01.1970 01:03:00\t23,5\n01.01.1970 01:04:00\t24,5\n"},
        {"adjacent", rows({{0, 0}, {1, 1}}),
         "Time\tDeg. Celsius\n01.01.1970 01:00:00\t20,5\n01.01.1970 01:01:00\t21,5\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(copyText(m_model, c.selection), QString::fromUtf8(c.text));
    }
}

TEST_F(CopyTextTest, BothCellsOfARowSelectedGiveTheRowOnce)
{
    QItemSelection selection;
    selection.select(m_model.index(1, 0), m_model.index(1, 0));
    selection.select(m_model.index(1, 1), m_model.index(1, 1));
    EXPECT_EQ(copyText(m_model, selection), QStringLiteral("Time\tDeg. Celsius\n01.01.1970 01:01:00\t21,5\n"));
}

// A spreadsheet pasting a two-digit year would take 2031 for 1931.
TEST_F(CopyTextTest, YearsAreCopiedInFourDigits)
{
    const QDateTime first(QDate(2031, 8, 23), QTime(14, 5), Qt::UTC);
    m_model.setLog(log::TemperatureLog(first.toSecsSinceEpoch(), 60, {21.5}));
    // The expected time of day follows the machine's zone: 14:05 UTC reads 16:05:00 in Berlin,
    // where summer time holds.
    const QDateTime local = first.toLocalTime();
    EXPECT_EQ(copyText(m_model, rows({{0, 0}})),
              QStringLiteral("Time\tDeg. Celsius\n23.08.2031 %1\t21,5\n")
                      .arg(local.time().toString(QStringLiteral("HH:mm:ss"))));
}

// Ctrl+A selects one range however long the log; the copy holds every row.
TEST_F(CopyTextTest, AllRowsOfALongLog)
{
    const qsizetype samples = 1048576;
    m_model.setLog(log::TemperatureLog(0, 60, std::vector<double>(size_t(samples), 21.5)));
    QItemSelection all;
    all.select(m_model.index(0, 0), m_model.index(m_model.rowCount() - 1, 1));
    const QString text = copyText(m_model, all);
    // The header ends in a newline too, hence one more than the rows.
    EXPECT_EQ(text.count(u'\n'), samples + 1);
    const QDateTime last = QDateTime::fromSecsSinceEpoch((samples - 1) * 60, Qt::LocalTime);
    // The leading newline makes the match start at a line's beginning, so the last line is
    // compared whole.
    EXPECT_TRUE(text.endsWith(u'\n' + log::fullYearDateTimeText(last, QLocale()) + QStringLiteral("\t21,5\n")));
}

TEST_F(CopyTextTest, RangesOfAnotherModelAreIgnored)
{
    // Its rows and columns exist in m_model as well, so only the model an index belongs to can
    // tell the ranges apart.
    QStandardItemModel other(3, 2);
    QItemSelection selection;
    selection.select(other.index(0, 0), other.index(2, 1));
    EXPECT_EQ(copyText(m_model, selection), QStringLiteral("Time\tDeg. Celsius\n"));
}

} // namespace
} // namespace orvandel::app
