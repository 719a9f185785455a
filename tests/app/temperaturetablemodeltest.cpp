/*
 * Checks the table that shows a TemperatureLog: column 0 has each sample's local time, column 1
 * its temperature as text in the current unit and default locale. A log goes in through setLog,
 * and a change of log, unit or locale has to come out both in the cell texts and in the signals by
 * which a view knows to repaint. The expected times are Berlin's, so the process has to run in
 * that time zone.
 */
#include "app/temperaturetablemodel.h"

#include "log/displaytexts.h"
#include "tests/support/scopeddefaultlocale.h"
#include "tests/support/qtprinters.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace orvandel::app {
namespace {

using log::TemperatureLog;

// 2026-07-01 10:00:00 UTC, 12:00 in Berlin.
constexpr qint64 julyMorning = 1782900000;

// Taken at 12:00, 12:10 and 12:20 Berlin time. The values cover a fraction, a negative number and
// a whole one, which has to show as 21, without a decimal part.
TemperatureLog threeSamples()
{
    return TemperatureLog(julyMorning, 600, {20.5, -3.25, 21});
}

TEST(TemperatureTableModel, WithoutSamplesHasTheHeaderAndOneEmptyRow)
{
    TemperatureTableModel model;
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Celsius"));
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(model.index(0, column).data().isValid());
        EXPECT_FALSE(model.index(0, column).data(Qt::ToolTipRole).isValid());
    }
}

TEST(TemperatureTableModel, OneRowPerSampleWithItsLocalTimeAndTemperature)
{
    TemperatureTableModel model;
    model.setLog(threeSamples());

    ASSERT_EQ(model.rowCount(), 3);
    const QLocale locale;
    // Written with a decimal point, so the default locale has to be one that uses it; under the
    // German one the first text would be 20,5.
    const char *celsius[] = {"20.5", "-3.25", "21"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QDateTime local(QDate(2026, 7, 1), QTime(12, 10 * row));
        EXPECT_EQ(model.index(row, 0).data().toString(), log::generalDateText(local, locale));
        EXPECT_EQ(model.index(row, 1).data().toString(), QLatin1String(celsius[row]));
    }
}

TEST(TemperatureTableModel, InFahrenheitTheTitleAndEveryTemperatureChangeAtOnce)
{
    const testsupport::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TemperatureTableModel model;
    model.setLog(threeSamples());
    // Attached after setLog, so the spies count the change of unit alone. One signal for each row
    // would make three here.
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);

    model.setUnit(log::TemperatureUnit::Fahrenheit);
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(titles.count(), 1);
    // The title shown begins with a space, which the accessible text has to leave out.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Fahrenheit"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Deg. Fahrenheit"));
    // Celsius times 1.8 plus 32: -3.25 becomes -5.85 + 32 = 26.15.
    const char *fahrenheit[] = {"68.9", "26.15", "69.8"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.index(row, 1).data().toString(), QLatin1String(fahrenheit[row])) << row;

    // The way back has to give exactly -3.25 again, so a change of unit must leave no rounding
    // behind in the samples.
    model.setUnit(log::TemperatureUnit::Celsius);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Celsius"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("-3.25"));
}

TEST(TemperatureTableModel, FollowsQtsModelRules)
{
    TemperatureTableModel model;
    model.setLog(threeSamples());
    // Its index (4, 4) belongs to another model and also lies outside the 3 by 2 table, so data()
    // must not use its row to look up a sample.
    QStandardItemModel other(5, 5);
    const QModelIndex cell = model.index(1, 1);

    // A table is no tree: asked about a cell, the counts have to be 0, or a view would take the
    // cell for a parent of further rows.
    EXPECT_EQ(model.rowCount(cell), 0);
    EXPECT_EQ(model.columnCount(cell), 0);
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.data(other.index(4, 4)).isValid());
    EXPECT_FALSE(model.data(cell, Qt::EditRole).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_TRUE(model.flags(cell).testFlag(Qt::ItemIsSelectable));
    EXPECT_FALSE(model.flags(cell).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(cell, QStringLiteral("99")));
}

TEST(TemperatureTableModel, ANewLogReplacesTheRowsInOneReset)
{
    TemperatureTableModel model;
    model.setLog(threeSamples());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setLog(TemperatureLog(julyMorning, 60, {1.5}));

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("1.5"));
}

TEST(TemperatureTableModel, TextsFollowTheLocaleWhenRefreshed)
{
    TemperatureTableModel model;
    model.setLog(threeSamples());
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Changed only after the log is in. No signal tells a view about a new default locale, so
    // refreshTexts has to announce the whole table, from (0, 0) to (2, 1).
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));

    model.refreshTexts();

    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), model.index(2, 1));
    // Qt reads an empty role list as every role, but that would fail here: DisplayRole has to be
    // named.
    EXPECT_TRUE(changes.at(0).at(2).value<QList<int>>().contains(Qt::DisplayRole));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("20,5"));
    EXPECT_TRUE(model.index(0, 0).data().toString().startsWith(QStringLiteral("01.07.26 12:00:00")));
}

TEST(TemperatureTableModel, TheRepeatedAutumnHourIsToldApartByItsTooltip)
{
    // Berlin's clocks go back at 03:00 CEST on 2026-10-25: 00:30 and 01:30 UTC
    // are both 02:30 local time.
    const qint64 firstAt = QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()).toSecsSinceEpoch();
    TemperatureTableModel model;
    model.setLog(TemperatureLog(firstAt, 3600, {10, 9.5}));

    // The shown times are equal, so only the UTC offset in the tooltip separates the rows: +02:00
    // before the change, +01:00 an hour later.
    EXPECT_EQ(model.index(0, 0).data(), model.index(1, 0).data());
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("2026-10-25T02:30:00+02:00"));
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("2026-10-25T02:30:00+01:00"));
    EXPECT_FALSE(model.index(0, 1).data(Qt::ToolTipRole).isValid());
}

TEST(TemperatureTableModel, AMillionSamplesAreAllThere)
{
    std::vector<double> celsius(1000000, 4.0);
    // The last sample alone differs, so 7.25 in row 999999 shows that the rows reach the very end
    // of the log.
    celsius.back() = 7.25;
    TemperatureTableModel model;
    model.setLog(TemperatureLog(julyMorning, 60, std::move(celsius)));

    EXPECT_EQ(model.rowCount(), 1000000);
    EXPECT_EQ(model.index(999999, 1).data().toString(), QStringLiteral("7.25"));
    const QDateTime last = QDateTime::fromSecsSinceEpoch(julyMorning + 999999 * 60);
    EXPECT_EQ(model.index(999999, 0).data().toString(), log::generalDateText(last, QLocale()));
}

} // namespace
} // namespace orvandel::app
