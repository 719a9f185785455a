/*
 * Drives the chart window in two ways. Most tests open a main window on a fake bus and a settings
 * store in a temporary folder, trigger the menu item that shows the chart, download a log and then
 * compare chart, table, menu item and store. The others build a plot alone, give it a log made in
 * memory and examine its ranges or painted pixels. Visibility matters to the order of calls: a
 * hidden chart builds nothing for a download and catches up when it is shown. Downloads run in the
 * background, so tests wait for a state before they check it.
 */
#include "app/chartwindow.h"

#include "app/chartimage.h"
#include "app/mainwindow.h"
#include "app/twips.h"
#include "app/windowplacement.h"
#include "chart/charttexts.h"
#include "windowfixture.h"
#include "modalwatcher.h"
#include "tests/support/qtprinters.h"
#include "tests/support/standarderrorcapture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvandel::app {
namespace {

using test::ModalWatcher;

// Adds the chart's own helpers to the window fixture: reaching the menu item, showing the chart,
// and comparing the chart's stored placement with the one expected for given pixel bounds.
class ChartWindowTest : public test::WindowFixture
{
protected:
    static QAction *viewChart(const MainWindow &window)
    {
        return window.findChild<QAction *>(QStringLiteral("mnuViewChart"));
    }

    // A download to its end, which leaves `rows` rows in the table.
    static void download(MainWindow &window, int rows)
    {
        WindowFixture::download(window);
        EXPECT_EQ(grid(window)->model()->rowCount(), rows);
    }

    // Shows the chart the way a user does. The menu item is a toggle, so the chart must be hidden
    // when this is called: with the chart up, the trigger would hide it and the wait for exposure
    // would fail.
    static ChartWindow *showChart(MainWindow &window)
    {
        viewChart(window)->trigger();
        ChartWindow *chart = window.chart();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chart));
        return chart;
    }

    // The four chart values in the store, and what a save writes for a chart
    // whose outer bounds are `outer`.
    QStringList stored() const
    {
        QStringList values;
        for (const char *key : {"ChartLeft", "ChartTop", "ChartWidth", "ChartHeight"})
            values << m_store.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
        return values;
    }
    // Goes from pixels to twips to text with seven significant digits, in the same order as
    // stored(): left, top, width, height. The two lists can therefore be compared directly, and a
    // test that cares about the position alone takes the first two entries of each.
    QStringList storedFor(const QRect &outer) const
    {
        const PlacementTwips twips = WindowPlacement::toTwips(outer, m_twips);
        QStringList values;
        for (const float value : {twips.left, twips.top, twips.width, twips.height})
            values << QString::number(double(value), 'g', 7);
        return values;
    }

    // 2026-07-01 10:01 UTC on, ten minutes apart; a spike at sample 30.
    void samplesOnTheBus(int count)
    {
        // Sixteen raw counts make one degree, as the expected summaries show: 64 reads as 4 °C and
        // the spike of 400 as 25 °C. The other samples run through 64 to 70 and so stay below 4.5
        // °C, which leaves the spike as the one maximum.
        m_bus->raw.assign(size_t(count), 64);
        for (int i = 0; i < count; ++i)
            m_bus->raw[size_t(i)] = 64 + (i % 7);
        // The guard keeps the write inside the vector. A log of 20 samples therefore has no spike.
        if (count > 30)
            m_bus->raw[30] = 400;
    }

    // The chart measures itself by the application's font, as the main window does.
    const TwipsScale m_twips = TwipsScale::forFont(QApplication::font());
};

TEST_F(ChartWindowTest, ViewChartShowsAndHidesTheChartWhichFollowsDownloads)
{
    // The steps build on each other: each download, close and trigger starts from the state the
    // one before left behind, so moving one changes what the later checks mean.
    const auto window = open();
    QAction *item = viewChart(*window);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Chart"));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(window->chart()->isVisible());

    ChartWindow *chart = showChart(*window);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Orvandel – Chart"));
    EXPECT_EQ(chart->summary(), QStringLiteral("No samples"));
    EXPECT_FALSE(chart->plot()->hasSamples());

    samplesOnTheBus(100);
    download(*window, 100);
    EXPECT_EQ(chart->plot()->pyramid().size(), 100);
    EXPECT_TRUE(chart->summary().startsWith(QStringLiteral("100 samples · minimum 4 °C at ")))
        << chart->summary().toStdString();
    // Sample 30 lies 30 × 10 minutes, five hours, after 10:01 UTC, at 15:01 UTC. The expected text
    // shows it as 5:01 PM, so it counts on a local time two hours ahead of UTC.
    EXPECT_TRUE(chart->summary().contains(QStringLiteral("maximum 25 °C at 7/1/2026 5:01:00 PM")))
        << chart->summary().toStdString();

    // A new log replaces it; a log without samples leaves it as the table is left.
    samplesOnTheBus(20);
    download(*window, 20);
    EXPECT_EQ(chart->plot()->pyramid().size(), 20);
    m_bus->raw.clear();
    // The button is clicked directly because the download helper would check the row count of a
    // new log, while here the old 20 samples are to stay.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("GetTemperatureLog")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->plot()->pyramid().size(), 20);

    // Closing the chart by itself unchecks the item; the item hides it too.
    chart->close();
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(chart->isVisible());
    item->trigger();
    EXPECT_FALSE(chart->isVisible());

    // Hidden, it builds nothing for a download; shown, it has the log and
    // the rows selected meanwhile, as if it had followed all along.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isDownloading(); }));
    // The run without samples had to end first: the worker reads the same bus vector that is
    // refilled here, and the button starts nothing while a run is going.
    samplesOnTheBus(100);
    download(*window, 100);
    EXPECT_FALSE(chart->plot()->hasSamples());
    EXPECT_EQ(chart->plot()->pyramid().size(), 0);
    // Selects rows 10 to 19 while the chart is hidden. The chart gets no view of this as it
    // happens and has to read the selection when it is next shown.
    grid(*window)->selectionModel()->select(
            QItemSelection(grid(*window)->model()->index(10, 0), grid(*window)->model()->index(19, 1)),
            QItemSelectionModel::ClearAndSelect);
    item->trigger();
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->plot()->pyramid().size(), 100);
    EXPECT_TRUE(chart->summary().startsWith(QStringLiteral("100 samples · minimum 4 °C at ")))
        << chart->summary().toStdString();
    ASSERT_EQ(chart->plot()->shadeCount(), 1);
    // A shade reaches half an interval beyond its first sample, so that the sample lies inside it.
    // With samples 600 s apart it begins 300 s before sample 10.
    EXPECT_DOUBLE_EQ(chart->plot()->shade(0)->topLeft->key(),
                     chart->plot()->keyOf(10) - (chart->plot()->keyOf(1) - chart->plot()->keyOf(0)) / 2);
}

TEST_F(ChartWindowTest, AClickOnTheChartMakesThatTemperatureCurrentInTheTable)
{
    samplesOnTheBus(200);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 200);
    ChartPlot *plot = chart->plot();
    // The axis rectangle gets its final place during a replot. Without one, the pixel positions
    // worked out below could belong to an older layout.
    plot->replot();

    // The two ends of the log, the spike and one sample in between. The ends are the delicate
    // ones, since rounding to a whole pixel can put them just outside the plot's area.
    for (const qsizetype sample : {qsizetype(0), qsizetype(30), qsizetype(137), qsizetype(199)}) {
        SCOPED_TRACE(sample);
        const int x = int(std::lround(plot->xAxis->coordToPixel(plot->keyOf(sample))));
        const int y = plot->axisRect()->center().y();
        // Within the plot's area; the ends lie on its edges.
        const QPoint at(std::clamp(x, plot->axisRect()->left(), plot->axisRect()->right()), y);
        // The height is the middle of the plot for every sample, not the height of its point on
        // the curve, so the row found depends on the time under the pointer alone.
        QTest::mouseClick(plot, Qt::LeftButton, {}, at);
        const QModelIndex current = grid(*window)->currentIndex();
        EXPECT_EQ(current.row(), sample);
        EXPECT_EQ(current.column(), 1);
    }
}

TEST_F(ChartWindowTest, RowsSelectedInTheTableAreShadedOnTheChart)
{
    samplesOnTheBus(200);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 200);
    QTableView *table = grid(*window);
    auto *model = table->model();
    auto *selection = table->selectionModel();

    selection->select(QItemSelection(model->index(10, 0), model->index(19, 1)),
                      QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(chart->plot()->shadeCount(), 1);
    // Finding the rectangle by its type is unambiguous here because exactly one shade exists, as
    // asserted just before.
    const auto *shade = chart->plot()->findChild<QCPItemRect *>();
    ASSERT_NE(shade, nullptr);
    // Rows 10 to 19 are shaded from half an interval before the first to half an interval after
    // the last: ten whole intervals for ten samples.
    const double interval = chart->plot()->keyOf(1) - chart->plot()->keyOf(0);
    EXPECT_DOUBLE_EQ(shade->topLeft->key(), chart->plot()->keyOf(10) - interval / 2);
    EXPECT_DOUBLE_EQ(shade->bottomRight->key(), chart->plot()->keyOf(19) + interval / 2);

    // Two separate runs, and cells of one row in either column, make two spans.
    selection->select(QItemSelection(model->index(50, 1), model->index(52, 1)),
                      QItemSelectionModel::Select);
    // Rows 50 to 52 in one column and 51 to 53 in the other overlap and merge into 50 to 53. With
    // rows 10 to 19, still selected from before, that makes two shades and not three.
    selection->select(QItemSelection(model->index(51, 0), model->index(53, 0)),
                      QItemSelectionModel::Select);
    EXPECT_EQ(chart->plot()->shadeCount(), 2);

    selection->clearSelection();
    EXPECT_EQ(chart->plot()->shadeCount(), 0);
}

TEST_F(ChartWindowTest, KeysAndDoubleClickZoomAndPan)
{
    samplesOnTheBus(1000);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 1000);
    ChartPlot *plot = chart->plot();
    // The whole range is the measure for all steps below. It spans 999 intervals of 600 s, 599,400
    // s, so the tolerance of 1 used below is a single second.
    const QCPRange whole = plot->xAxis->range();
    EXPECT_DOUBLE_EQ(whole.lower, plot->keyOf(0));
    EXPECT_DOUBLE_EQ(whole.upper, plot->keyOf(999));

    // Plus halves the range about its centre. That leaves 299,700 s, from about sample 249.75 to
    // 749.25, which holds samples 250 to 749: 500 of them. The check also accepts 501, for a view
    // that counts a sample at its edge.
    QTest::keyClick(plot, Qt::Key_Plus);
    EXPECT_NEAR(plot->xAxis->range().size(), whole.size() / 2, 1);
    EXPECT_NEAR(plot->xAxis->range().center(), whole.center(), 1);
    const QString zoomedSummary = chart->summary();
    EXPECT_TRUE(zoomedSummary.startsWith(QStringLiteral("500 samples")) ||
                zoomedSummary.startsWith(QStringLiteral("501 samples")))
        << zoomedSummary.toStdString();

    const double before = plot->xAxis->range().lower;
    QTest::keyClick(plot, Qt::Key_PageDown);
    // A page is an eighth of the view, and the view is half the log, hence a sixteenth of the
    // whole.
    EXPECT_NEAR(plot->xAxis->range().lower, before + whole.size() / 16, 1);
    QTest::keyClick(plot, Qt::Key_PageUp);
    QTest::keyClick(plot, Qt::Key_PageUp);
    // One page down and two up leave the view one page before where it began.
    EXPECT_NEAR(plot->xAxis->range().lower, before - whole.size() / 16, 1);

    // Never beyond the log's ends.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(plot, Qt::Key_PageUp);
    // Three more pages would already reach the start of the log. The rest press against the end,
    // where the view has to stop without moving past it or changing its lower bound.
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, whole.lower);
    QTest::keyClick(plot, Qt::Key_Minus);
    QTest::keyClick(plot, Qt::Key_Minus);
    // Zooming out twice from half the log asks for more than its whole length, so the range must
    // be held to the log exactly.
    EXPECT_EQ(plot->xAxis->range(), whole);

    QTest::keyClick(plot, Qt::Key_Plus);
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_EQ(plot->xAxis->range(), whole);

    QTest::keyClick(plot, Qt::Key_Plus);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, plot->axisRect()->center());
    EXPECT_EQ(plot->xAxis->range(), whole);

    // A rubber band drawn with the right button zooms to what it covers.
    const int top = plot->axisRect()->center().y();
    const QPoint from(plot->axisRect()->left() + 100, top);
    const QPoint to(plot->axisRect()->left() + 300, top);
    // The times under the two points are read before the drag, because the zoom changes which time
    // a pixel stands for.
    const double fromSecs = plot->xAxis->pixelToCoord(from.x());
    const double toSecs = plot->xAxis->pixelToCoord(to.x());
    QTest::mousePress(plot, Qt::RightButton, {}, from);
    // The move event is built by hand so that it carries the right button as held down while
    // naming no button as its cause, which is what a drag looks like to the plot.
    QMouseEvent move(QEvent::MouseMove, to, plot->mapToGlobal(to), Qt::NoButton, Qt::RightButton,
                     {});
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::RightButton, {}, to);
    EXPECT_NEAR(plot->xAxis->range().lower, fromSecs, 1);
    EXPECT_NEAR(plot->xAxis->range().upper, toSecs, 1);
}

TEST_F(ChartWindowTest, PlacementAndVisibilityComeBackAtTheNextStart)
{
    {
        const auto window = open();
        ChartWindow *chart = showChart(*window);
        // resize() sets the size without the frame, while the store and frameGeometry() speak of
        // the outer bounds. Taking the frame's share off first gives a chart that is 600 x 300
        // outside. move() places the outer corner, so it needs no such correction.
        const QSize frame = chart->frameGeometry().size() - chart->geometry().size();
        chart->resize(QSize(600, 300) - frame);
        chart->move(150, 90);
        QCoreApplication::processEvents();
        window->close();
        EXPECT_FALSE(chart->isVisible());
    }
    // Closing the main window hides the chart too, yet the stored value is True: what counts is
    // that the chart was up when the program was closed, not that it is hidden by then.
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/ChartVisible")).toString(),
              QStringLiteral("True"));
    EXPECT_EQ(stored(), storedFor(QRect(150, 90, 600, 300)));

    {
        const auto window = open();
        ChartWindow *chart = window->chart();
        // The chart may come up a little after the main window, so its visibility is waited for
        // and not read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chart->isVisible(); }));
        EXPECT_TRUE(viewChart(*window)->isChecked());
        EXPECT_EQ(chart->frameGeometry(), QRect(150, 90, 600, 300));
        // Moved, then hidden from the menu: the place it was hidden at is kept.
        chart->move(200, 120);
        QCoreApplication::processEvents();
        viewChart(*window)->trigger();
        EXPECT_FALSE(chart->isVisible());
        window->close();
    }
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/ChartVisible")).toString(),
              QStringLiteral("False"));
    // Here the position alone is compared, the first two of the four values, since the move is
    // what this step is about.
    EXPECT_EQ(stored().mid(0, 2), storedFor(QRect(200, 120, 600, 300)).mid(0, 2));
    const auto window = open();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->chart()->isVisible());
}

TEST_F(ChartWindowTest, CorruptValuesGiveTheirDefaults)
{
    const PlacementTwips defaults = WindowPlacement::defaults(WindowPlacement::Window::Chart);
    // The left edge is the one good value among the chart's. The others are no number, a negative
    // width, a height far beyond what a float can hold and a word that is not a truth value. Each
    // bad one falls back by itself and the good one is kept.
    m_store.setValue(QStringLiteral("Settings/ChartLeft"), QStringLiteral("1500"));
    m_store.setValue(QStringLiteral("Settings/ChartTop"), QStringLiteral("x"));
    m_store.setValue(QStringLiteral("Settings/ChartWidth"), QStringLiteral("-30"));
    m_store.setValue(QStringLiteral("Settings/ChartHeight"), QStringLiteral("1e99"));
    m_store.setValue(QStringLiteral("Settings/ChartVisible"), QStringLiteral("yes please"));
    // The main window's keys are not the chart's.
    m_store.setValue(QStringLiteral("Settings/MainWidth"), QStringLiteral("4500"));

    const auto window = open();
    QCoreApplication::processEvents();
    ChartWindow *chart = window->chart();
    EXPECT_FALSE(chart->isVisible());
    // Read back in twips first, where the values compare exactly. The pixel check further down
    // then covers the way from the store to the real window.
    const PlacementTwips restored =
        WindowPlacement(m_store, QLocale(), WindowPlacement::Window::Chart).restore();
    EXPECT_EQ(restored, (PlacementTwips{1500, defaults.top, defaults.width, defaults.height}));
    chart->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(chart));
    EXPECT_EQ(chart->frameGeometry(),
              WindowPlacement::toPixels({1500, defaults.top, defaults.width, defaults.height},
                                        m_twips));
    // The main window takes its own stored width, which shows that the chart's bad values do not
    // spill over to it.
    EXPECT_EQ(window->frameGeometry().width(), m_twips.toPixelsAcross(4500));
}

TEST_F(ChartWindowTest, AChartWhoseTitleBarIsOutOfReachComesBackAtItsOwnFirstPlace)
{
    // The offscreen test screen is 800 x 800 pixels at the origin. Only the
    // corner is compared: a chart narrower than its controls grows to them.
    const QPoint firstPlace = WindowPlacement::toPixels({7700, 1000, 0, 0}, m_twips).topLeft();
    // The narrowest chart in the cases is 100 pixels wide and the screen 800. If the first place
    // lay further right, a chart put there would not fit and the expected corners would no longer
    // hold.
    ASSERT_LE(firstPlace.x() + 100, 800) << "the cases below assume the chart fits there";
    // In the first case the right edge is at 700 + 200 = 900, past the screen, but 100 pixels of
    // the title bar can still be grabbed, so the chart stays. In the second the bottom is at -369
    // + 600 = 231, on the screen, but the title bar cannot be reached. In the third the chart
    // starts at 1000, beyond the right edge.
    const struct
    {
        const char *what;
        QRect left; // where the chart was left
        QPoint expected;
    } cases[] = {
        {"its title bar partly on the screen", {700, 500, 200, 150}, {700, 500}},
        {"its title bar above the screen, its bottom on it", {100, -369, 100, 600}, firstPlace},
        {"right of the screen", {1000, 100, 100, 300}, firstPlace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The values are written in the very form a save gives them, so each case starts as if an
        // earlier session had left the chart there.
        const QStringList left = storedFor(c.left);
        m_store.setValue(QStringLiteral("Settings/ChartLeft"), left.at(0));
        m_store.setValue(QStringLiteral("Settings/ChartTop"), left.at(1));
        m_store.setValue(QStringLiteral("Settings/ChartWidth"), left.at(2));
        m_store.setValue(QStringLiteral("Settings/ChartHeight"), left.at(3));
        m_store.setValue(QStringLiteral("Settings/ChartVisible"), QStringLiteral("True"));
        const auto window = open();
        ChartWindow *chart = window->chart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
        QCoreApplication::processEvents();
        EXPECT_EQ(chart->frameGeometry().topLeft(), c.expected);
        // Not the main window's first place.
        EXPECT_NE(chart->frameGeometry().topLeft(), window->frameGeometry().topLeft());
        // Bringing the chart back to its first place does not itself write to the store: the
        // values from the earlier session are still there.
        EXPECT_EQ(stored(), left);
    }
}

TEST_F(ChartWindowTest, AFailedSaveOfItsPlacementIsSaidOnStandardError)
{
    // A file where the store's folder would be: no user, root included, can write there.
    QFile blocker(m_dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(m_dir.filePath(QStringLiteral("config/Orvandel.conf")), QSettings::IniFormat);
    // The window is built here and not by open(), because it has to use the store that cannot be
    // written instead of the fixture's own.
    MainWindow window(unwritable);
    window.load([this] { return std::make_unique<test::FakeProvider>(m_bus); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ChartWindow *chart = showChart(window);
    const QString chartLine = QStringLiteral("The chart's placement could not be saved to ")
            + unwritable.fileName() + QStringLiteral(": ");
    const QString windowLine = QStringLiteral("The window's placement could not be saved to ")
            + unwritable.fileName() + QStringLiteral(": ");

    {
        // Hidden from the menu: the chart alone saves.
        testsupport::StandardErrorCapture standardError;
        // This capture lives in its own block, so that its line is not counted among those of the
        // close below.
        viewChart(window)->trigger();
        EXPECT_FALSE(chart->isVisible());
        const QString said = standardError.text();
        EXPECT_TRUE(said.startsWith(chartLine)) << said.toStdString();
        // The reason follows the name, on the one line.
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        // The line break comes after the end of the fixed words, so some text for the reason
        // stands between them.
        EXPECT_GT(said.indexOf(u'\n'), chartLine.size()) << said.toStdString();
    }

    // The chart was hidden above and is shown again, so that the close has both windows to save.
    // The main window's line is expected first, then the chart's.
    showChart(window);
    testsupport::StandardErrorCapture standardError;
    // Both windows close all the same, and each says what it could not keep.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(chart->isVisible());
    const QStringList lines = standardError.text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(windowLine)) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(chartLine)) << lines.at(1).toStdString();
}

TEST_F(ChartWindowTest, TheSummaryAndTheWindowSayWhatTheyAreToAssistiveTechnology)
{
    samplesOnTheBus(50);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 50);

    // A frame named by its title, as the main window is.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(chart);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Orvandel – Chart"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Window);
    EXPECT_FALSE(chart->accessibleDescription().isEmpty());
    EXPECT_FALSE(chart->plot()->accessibleName().isEmpty());
    auto *summary = chart->findChild<QLabel *>(QStringLiteral("chartSummary"));
    ASSERT_NE(summary, nullptr);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(summary);
    ASSERT_NE(accessible, nullptr);
    // The label's accessible name is its text, so the summary itself is read out; the description
    // adds to it.
    EXPECT_EQ(accessible->text(QAccessible::Name), chart->summary());
    EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
}

// The chart of a log whose interval is zero or negative must read as the
// table does: each sample where its row stands, the axis saying what it counts.
TEST_F(ChartWindowTest, AnIntervalOfZeroOrLessDrawsTheSamplesInTheTablesOrder)
{
    struct Case
    {
        qint64 interval;
        bool overSampleNumbers;
        const char *note;
    };
    // With an interval above zero the keys are seconds and the axis needs no note. With 0 every
    // sample would fall on one key, and with -600 later rows would stand to the left of earlier
    // ones, so both go over to sample numbers and say so in the label.
    const Case cases[] = {
        {600, false, ""},
        {0, true, "Sample number (every sample of this log has the same time)"},
        {-600, true, "Sample number (this log's time runs backwards, -600 s a sample)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        // 33 hours of samples, as the download accepts them.
        std::vector<double> celsius(200);
        for (size_t i = 0; i < celsius.size(); ++i)
            celsius[i] = double(i % 17);
        // setLog() takes a pointer, so the log is declared before the plot and is destroyed after
        // it. The temperatures are moved into the log, which is why they are made afresh for each
        // case.
        const log::TemperatureLog log(1'782'900'000, c.interval, std::move(celsius));
        ChartPlot plot;
        plot.resize(800, 300);
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        plot.setLog(&log);
        plot.replot();

        EXPECT_EQ(plot.isOverSampleNumbers(), c.overSampleNumbers);
        EXPECT_EQ(plot.xAxis->label().toStdString(), c.note);
        // The axis runs from the first row to the last, each sample apart.
        EXPECT_EQ(plot.xAxis->range(), QCPRange(plot.keyOf(0), plot.keyOf(199)));
        // The pair is half open: the second number is one past the last visible sample, so 200
        // samples give 0 and 200.
        const auto [first, last] = plot.visibleSamples();
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 200);
        for (const qsizetype sample : {qsizetype(0), qsizetype(57), qsizetype(199)}) {
            const double x = plot.xAxis->coordToPixel(plot.keyOf(sample));
            // Going from sample to pixel and back must give the same sample. Were two samples to
            // share a key, as they would with an interval of 0, this could not hold.
            EXPECT_EQ(plot.sampleAt(x), sample);
            if (!c.overSampleNumbers) {
                EXPECT_EQ(plot.keyOf(sample), double(log.secsSinceEpochAt(sample)));
            }
        }
        // Over sample numbers, the ticks are whole rows of the table.
        if (c.overSampleNumbers) {
            const QVector<QString> labels = plot.xAxis->tickVectorLabels();
            ASSERT_FALSE(labels.isEmpty());
            for (const QString &label : labels) {
                bool whole = false;
                const int row = label.toInt(&whole);
                // Rows count from 1 to 200 here, so a tick at 0 or 201 fails. A label with a
                // fraction fails too, because toInt() then reports that it found no whole number.
                EXPECT_TRUE(whole && row >= 1 && row <= 200) << label.toStdString();
            }
        }
    }
}

TEST_F(ChartWindowTest, ALogOfOneSampleDrawsItsPoint)
{
    const log::TemperatureLog log(1'782'900'000, 600, {21.5});
    ChartPlot plot;
    plot.resize(600, 300);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.setLog(&log);
    // The picture has the plot's own size, so pixel positions from the axes can be used in it
    // unchanged. They are worked out after the drawing, when the layout is settled.
    const QImage image = plot.toPixmap().toImage();
    const QColor curve = plot.graph(0)->pen().color();
    const int x = int(std::lround(plot.xAxis->coordToPixel(plot.keyOf(0))));
    const int y = int(std::lround(plot.yAxis->coordToPixel(21.5)));
    int painted = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy)
            painted += QColor(image.pixel(x + dx, y + dy)).rgb() == curve.rgb();
    }
    // One sample gives a curve no line to draw, so it needs a mark of its own. Of the 49 pixels
    // around the point at least 9 must have the pen's exact colour; softened edge pixels do not
    // count.
    EXPECT_GE(painted, 9) << "at " << x << ", " << y;
}

// The keys alone: the plot shows its focus, a cursor picks samples and says
// them, Enter chooses one, the menu lists the keys and Ctrl+W closes.
TEST_F(ChartWindowTest, TheKeyboardPicksSamplesAndClosesTheChart)
{
    samplesOnTheBus(200);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 200);
    // A widget has the keyboard focus only in the active window, so the chart is activated before
    // the plot is given it.
    QApplication::setActiveWindow(chart);
    ASSERT_TRUE(QTest::qWaitForWindowActive(chart));
    ChartPlot *plot = chart->plot();
    plot->setFocus();
    ASSERT_TRUE(plot->hasFocus());
    const QColor highlight = plot->palette().color(QPalette::Highlight);
    const QImage focused = plot->grab().toImage();
    // The focus is a border in the highlight colour. One pixel in the middle of the left edge and
    // one in the middle of the bottom edge stand for it.
    EXPECT_EQ(QColor(focused.pixel(0, focused.height() / 2)).rgb(), highlight.rgb());
    EXPECT_EQ(QColor(focused.pixel(focused.width() / 2, focused.height() - 1)).rgb(),
              highlight.rgb());

    // Zooming in first leaves samples on both sides of the view, which the walk off its edge below
    // depends on.
    QTest::keyClick(plot, Qt::Key_Plus);
    const auto [first, last] = plot->visibleSamples();
    QTest::keyClick(plot, Qt::Key_Right);
    // With no cursor yet, the first press puts it on the first visible sample; the second press is
    // the first to move it.
    EXPECT_EQ(plot->cursorSample(), first);
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_EQ(plot->cursorSample(), first + 1);
    const QString said = chart::sampleToolTip(*plot->pyramid().log(),
                                              first + 1, QLocale());
    EXPECT_EQ(plot->accessibleDescription(), said);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(plot);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), said);
    auto *crosshair = plot->findChild<QCPItemTracer *>();
    ASSERT_NE(crosshair, nullptr);
    EXPECT_TRUE(crosshair->visible());
    EXPECT_DOUBLE_EQ(crosshair->position->key(), plot->keyOf(first + 1));

    // Walking off the view's edge brings the view along.
    for (qsizetype i = first + 1; i < last + 5; ++i)
        QTest::keyClick(plot, Qt::Key_Right);
    // For 200 samples the zoomed view covers about samples 50 to 149. The loop takes the cursor
    // five past the old end, to about 155, which is still inside the log, so the view has to have
    // moved for the cursor to be visible.
    const auto [nowFirst, nowLast] = plot->visibleSamples();
    EXPECT_GE(plot->cursorSample(), last);
    EXPECT_TRUE(plot->cursorSample() >= nowFirst && plot->cursorSample() < nowLast);

    QTest::keyClick(plot, Qt::Key_Return);
    EXPECT_EQ(grid(*window)->currentIndex().row(), plot->cursorSample());

    // Every key of the plot is in the context menu, with what it does.
    auto *menu = chart->findChild<QMenu *>(QStringLiteral("chartMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList keys;
    for (const QAction *action : menu->actions())
        keys << action->shortcut().toString();
    for (const char *key : {"+", "-", "PgUp", "PgDown", "Home", "Left", "Right", "Return",
                            "Ctrl+S", "Ctrl+W"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;

    QTest::keyClick(chart, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(chart->isVisible());
    // Closing by the keys must uncheck the menu item just as closing with the mouse does, or the
    // next trigger would work the wrong way round.
    EXPECT_FALSE(viewChart(*window)->isChecked());
}

TEST_F(ChartWindowTest, ASelectionOutOfViewIsBroughtIntoViewAndShownAtLeast3PixelsWide)
{
    std::vector<double> celsius(100000, 4.0);
    const log::TemperatureLog log(1'782'900'000, 60, std::move(celsius));
    ChartPlot plot;
    plot.resize(800, 300);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.setLog(&log);

    const auto shadePixels = [&] {
        // Measures the shade in pixels as the axis places it now, so it can be called again after
        // the view has changed.
        return plot.xAxis->coordToPixel(plot.shade(0)->bottomRight->key())
                - plot.xAxis->coordToPixel(plot.shade(0)->topLeft->key());
    };
    // The whole log: a sample is an eighth of a pixel wide.
    plot.setShadedRows({{500, 501}});
    ASSERT_EQ(plot.shadeCount(), 1);
    // Two samples out of 100,000 on a plot 800 pixels wide take up far less than one pixel and
    // would vanish, so the shade is widened. The small allowance is for rounding in the
    // arithmetic.
    EXPECT_GE(shadePixels(), 3 - 1e-6);

    // Narrows the view to the first 100 samples, 99 × 60 = 5,940 s. Row 70000 is then far outside,
    // and the view has to go to it without changing its width.
    plot.showSpan(plot.keyOf(0), plot.keyOf(99));
    const double width = plot.xAxis->range().size();
    plot.setShadedRows({{70000, 70001}});
    auto [first, last] = plot.visibleSamples();
    EXPECT_TRUE(first <= 70000 && 70000 < last) << first << ".." << last;
    EXPECT_NEAR(plot.xAxis->range().size(), width, 1e-6);
    EXPECT_GE(shadePixels(), 3 - 1e-6);

    // A selection already in view leaves the view where it is.
    const QCPRange range = plot.xAxis->range();
    // One of the two spans is in view and the other, at row 90000, is not. One in view is enough
    // for the range to stay put.
    plot.setShadedRows({{first + 1, first + 3}, {90000, 90001}});
    EXPECT_EQ(plot.xAxis->range(), range);
}

// A log of 16,777,216 samples at 20 °C but one at 60 °C: the curve must reach
// the spike's height in the spike's pixel column, wherever it falls.
TEST_F(ChartWindowTest, AOneSampleSpikeShowsAt16MillionSamples)
{
    // At 1200 pixels each column stands for about 14,000 samples or more. A curve drawn from every
    // n-th sample would very likely miss the spike; it has to come from the extremes within each
    // column.
    constexpr qsizetype count = qsizetype(1) << 24;
    constexpr qsizetype spike = 9'876'543;
    std::vector<double> celsius(size_t(count), 20.0);
    celsius[size_t(spike)] = 60.0;
    const log::TemperatureLog log(1'782'900'000, 60, std::move(celsius));

    ChartPlot plot;
    plot.resize(1200, 400);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.setLog(&log);
    const QImage image = plot.toPixmap().toImage();
    ASSERT_EQ(image.size(), QSize(1200, 400));

    const QColor curve = plot.graph(0)->pen().color();
    const int column = int(std::lround(plot.xAxis->coordToPixel(plot.keyOf(spike))));
    const int spikeTop = int(std::lround(plot.yAxis->coordToPixel(60.0)));
    const int flat = int(std::lround(plot.yAxis->coordToPixel(20.0)));
    // Keeps the two heights well apart. Otherwise the row halfway between them could touch the
    // flat part of the curve and the last check would mean nothing.
    ASSERT_LT(spikeTop + 20, flat);
    const auto curveAt = [&](int x, int y) {
        return QColor(image.pixel(x, y)).rgb() == curve.rgb();
    };
    // The spike's pixel near its top, in its column or the next.
    bool found = false;
    // Rounding may differ by a pixel between this calculation and the drawing, so the search
    // allows one column to each side and a few rows.
    for (int x = column - 1; x <= column + 1 && !found; ++x) {
        for (int y = spikeTop - 1; y <= spikeTop + 2 && !found; ++y)
            found = curveAt(x, y);
    }
    EXPECT_TRUE(found) << "column " << column << ", row " << spikeTop;
    // Nowhere else does the curve rise halfway.
    const int halfway = (spikeTop + flat) / 2;
    for (int x = plot.axisRect()->left(); x <= plot.axisRect()->right(); ++x) {
        // The columns next to the spike are left out because the line climbs and falls through
        // them.
        if (std::abs(x - column) <= 2)
            continue;
        ASSERT_FALSE(curveAt(x, halfway)) << "column " << x;
    }
}

TEST_F(ChartWindowTest, SaveImageWritesAPngAndAPdf)
{
    samplesOnTheBus(300);
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    download(*window, 300);
    QTemporaryDir folder;

    const QString png = folder.filePath(QStringLiteral("chart.png"));
    EXPECT_TRUE(chart->saveImage(png));
    const QImage image(png);
    EXPECT_EQ(image.size(), chart->plot()->size());

    // The extension in capitals shows that the format is chosen without regard to case.
    const QString pdf = folder.filePath(QStringLiteral("chart.PDF"));
    EXPECT_TRUE(chart->saveImage(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The end mark is written last, so a file cut short would lack it even if it began correctly.
    // Trailing line breaks are trimmed before the comparison.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_GT(bytes.size(), 1000);

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("chart.PDF"), QStringLiteral("chart.png")}));
}

TEST_F(ChartWindowTest, AFailedSaveSaysWhereAndLeavesNothingBehind)
{
    const auto window = open();
    ChartWindow *chart = showChart(*window);
    QTemporaryDir folder;
    // A folder where the file should be: it cannot take the file's name.
    const QString taken = folder.filePath(QStringLiteral("taken.png"));
    ASSERT_TRUE(QDir().mkdir(taken));
    // Two different failures: a folder that does not exist, and a name already held by a folder.
    const QString paths[] = {folder.filePath(QStringLiteral("missing/chart.png")), taken};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        // First the function alone, which reports through its error text, with the path in the
        // platform's own separators. Then the same path through the window, which has to show that
        // failure in a box.
        EXPECT_FALSE(saveChartImage(*chart->plot(), path, error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();

        ModalWatcher watcher;
        EXPECT_FALSE(chart->saveImage(path));
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Critical);
        // As plain text, a path with characters that look like markup is shown exactly as it is.
        EXPECT_EQ(watcher.seen().front().textFormat, Qt::PlainText);
        EXPECT_TRUE(watcher.seen().front().text.contains(path));
    }
    // Hidden entries are listed as well, so a temporary file left over from a failed save would
    // show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("taken.png")});
}

} // namespace
} // namespace orvandel::app
