#include "app/logjudgement.h"

#include "about/legalnotice.h"
#include "app/chartplot.h"
#include "app/chartwindow.h"
#include "app/excursiontablemodel.h"
#include "app/limitsdialog.h"
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "app/temperaturetablemodel.h"
#include "fakedeviceaccess.h"
#include "log/fullyeardates.h"
#include "stats/limitssettings.h"
#include "stats/logstatistics.h"
#include "tests/support/scopedtimezone.h"
#include "whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orvandel::app {
namespace {

using stats::DelayMode;
using stats::Limits;

// The locale is handed to the dialog and not set as the default, so the cases can change it
// freely. Limits that touch, 5 and 5, are refused like limits the wrong way round, while two empty
// fields are valid and mean no limits.
TEST(LimitsDialog, TakesNumbersInTheUsersLocaleAndRefusesLimitsOutOfOrder)
{
    struct Case
    {
        QLocale locale;
        const char *lower;
        const char *upper;
        // Empty when the dialog must refuse the input; `problem` then holds the sentence that says
        // why.
        std::optional<Limits> expected;
        const char *problem;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // In German the point groups thousands. "2.5" is therefore refused as no temperature, not read
    // as 25 or quietly taken for 2,5.
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
            {english, "2", "8", Limits{2.0, 8.0, 0, DelayMode::Consecutive}, ""},
            {english, "-18.5", "", Limits{-18.5, std::nullopt, 0, DelayMode::Consecutive}, ""},
            {german, "2,5", "8", Limits{2.5, 8.0, 0, DelayMode::Consecutive}, ""},
            {german, "2.5", "8", std::nullopt, "The lower limit is no temperature: 2.5"},
            {english, "", "cold", std::nullopt, "The upper limit is no temperature: cold"},
            {english, "8", "2", std::nullopt, "The lower limit must be below the upper limit."},
            {english, "5", "5", std::nullopt, "The lower limit must be below the upper limit."},
            {english, "", "", Limits{}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.lower + " " + c.upper);
        LimitsDialog dialog(Limits{}, nullptr, c.locale);
        dialog.lowerEdit()->setText(QString::fromUtf8(c.lower));
        dialog.upperEdit()->setText(QString::fromUtf8(c.upper));
        EXPECT_EQ(c.expected, dialog.limits());
        EXPECT_EQ(QString::fromUtf8(c.problem), dialog.problem());
        const auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // OK can be pressed exactly when limits() has a value, so a dialog that was accepted has
        // limits to give.
        EXPECT_EQ(c.expected.has_value(), ok->isEnabled());
    }
}

TEST(LimitsDialog, ShowsTheLimitsItIsGivenInTheUsersLocale)
{
    // The values are lower, upper, delay in minutes and the way the delay is counted.
    const LimitsDialog dialog(Limits{-2.5, 8.0, 45, DelayMode::Total}, nullptr,
                              QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QStringLiteral("-2,5"), dialog.lowerEdit()->text());
    // A whole number shows no decimals: 8.0 becomes "8", while -2.5 gets the comma of the locale.
    EXPECT_EQ(QStringLiteral("8"), dialog.upperEdit()->text());
    EXPECT_EQ(45, dialog.delayBox()->value());
    EXPECT_EQ((Limits{-2.5, 8.0, 45, DelayMode::Total}), dialog.limits());
}

// Limits entered in °F are their exact Celsius equivalents, and those kept
// in °C show in °F; a field left as shown gives back the very limit.
TEST(LimitsDialog, InFahrenheitTakesAndShowsTheLimitsInIt)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    constexpr auto F = log::TemperatureUnit::Fahrenheit;
    // The Celsius values come from (F - 32) * 5 / 9: 35.6 gives 2 and 46.4 gives 8. -459.67 is
    // absolute zero, -273.15 °C, and still allowed; -460 lies below it and is no temperature.
    const struct
    {
        const char *lower;
        const char *upper;
        std::optional<Limits> expected;
        const char *problem;
    } cases[] = {
            {"35.6", "46.4", Limits{2.0, 8.0, 0, DelayMode::Consecutive}, ""},
            {"-40", "212", Limits{-40.0, 100.0, 0, DelayMode::Consecutive}, ""},
            {"-459.67", "", Limits{-273.15, std::nullopt, 0, DelayMode::Consecutive}, ""},
            {"-460", "", std::nullopt, "The lower limit is no temperature: -460"},
            {"46.4", "35.6", std::nullopt, "The lower limit must be below the upper limit."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper);
        LimitsDialog dialog(Limits{}, nullptr, english, F);
        dialog.lowerEdit()->setText(QString::fromUtf8(c.lower));
        dialog.upperEdit()->setText(QString::fromUtf8(c.upper));
        EXPECT_EQ(c.expected, dialog.limits());
        EXPECT_EQ(QString::fromUtf8(c.problem), dialog.problem());
    }

    // The upper limit has more digits than the field can show. In °F it is about
    // 46.62222222022222, shown with 15 digits, and turning that text back into Celsius could miss
    // the stored value in its last places. An untouched field must therefore give back the stored
    // number itself.
    const Limits kept{2.0, 8.123456789012345, 15, DelayMode::Total};
    const LimitsDialog shown(kept, nullptr, english, F);
    EXPECT_EQ(QStringLiteral("35.6"), shown.lowerEdit()->text());
    EXPECT_EQ(QStringLiteral("46.6222222202222"), shown.upperEdit()->text());
    EXPECT_EQ(kept, shown.limits());
    // labelForField returns a plain QWidget, so the cast fails softly to null, which the next line
    // checks.
    const auto *label = qobject_cast<QLabel *>(
            shown.findChild<QFormLayout *>()->labelForField(shown.lowerEdit()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(QStringLiteral("&Lower limit (°F):"), label->text());

    // The warning limits alike.
    LimitsDialog warning(Limits{}, nullptr, english, F);
    // 37.4 °F is 3 °C and 44.6 °F is 7 °C. No alarm limits are set here, so warning limits have to
    // be valid by themselves.
    warning.findChild<QLineEdit *>(QStringLiteral("warningLowerLimit"))->setText(QStringLiteral("37.4"));
    warning.findChild<QLineEdit *>(QStringLiteral("warningUpperLimit"))->setText(QStringLiteral("44.6"));
    ASSERT_TRUE(warning.limits().has_value()) << warning.problem().toStdString();
    EXPECT_EQ(std::optional<double>(3.0), warning.limits()->warningLower);
    EXPECT_EQ(std::optional<double>(7.0), warning.limits()->warningUpper);
}

// The warning limits beside the alarm limits: checked as they are, and
// outside them allowed with a note that says so.
TEST(LimitsDialog, EditsTheWarningLimitsBesideTheAlarmLimits)
{
    const QString notInside = QStringLiteral("The warning limits are not inside the alarm limits.");
    // A problem refuses the input; a note only informs, and the limits still count. A lower
    // warning limit of 1.5 lies outside an alarm limit of 2, and an upper one of 9 outside 8, so
    // both get the note. "7,5" is refused in English, where the comma groups thousands.
    const struct
    {
        const char *lower;
        const char *upper;
        const char *warningLower;
        const char *warningUpper;
        std::optional<Limits> expected;
        QString problem;
        QString note;
    } cases[] = {
            {"2", "8", "3", "7", Limits{2.0, 8.0, 0, DelayMode::Consecutive, 3.0, 7.0}, {}, {}},
            {"2", "8", "", "7.5", Limits{2.0, 8.0, 0, DelayMode::Consecutive, std::nullopt, 7.5}, {}, {}},
            {"", "", "-20", "40", Limits{std::nullopt, std::nullopt, 0, DelayMode::Consecutive, -20.0, 40.0},
             {}, {}},
            {"2", "8", "1.5", "7", Limits{2.0, 8.0, 0, DelayMode::Consecutive, 1.5, 7.0}, {}, notInside},
            {"2", "8", "3", "9", Limits{2.0, 8.0, 0, DelayMode::Consecutive, 3.0, 9.0}, {}, notInside},
            {"2", "8", "7", "3", std::nullopt,
             QStringLiteral("The lower warning limit must be below the upper warning limit."), {}},
            {"2", "8", "warm", "", std::nullopt,
             QStringLiteral("The lower warning limit is no temperature: warm"), {}},
            {"2", "8", "3", "7,5", std::nullopt,
             QStringLiteral("The upper warning limit is no temperature: 7,5"), {}},
            {"8", "2", "3", "7", std::nullopt,
             QStringLiteral("The lower limit must be below the upper limit."), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper + " " + c.warningLower + " " + c.warningUpper);
        LimitsDialog dialog(Limits{}, nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
        dialog.lowerEdit()->setText(QString::fromUtf8(c.lower));
        dialog.upperEdit()->setText(QString::fromUtf8(c.upper));
        dialog.warningLowerEdit()->setText(QString::fromUtf8(c.warningLower));
        dialog.warningUpperEdit()->setText(QString::fromUtf8(c.warningUpper));
        EXPECT_EQ(c.expected, dialog.limits());
        EXPECT_EQ(c.problem, dialog.problem());
        // In the cases with a problem the note must be empty, so the user reads one message at a
        // time.
        EXPECT_EQ(c.note, dialog.findChild<QLabel *>(QStringLiteral("limitsNote"))->text());
        const auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(c.expected.has_value(), ok->isEnabled());
    }
}

// Both pairs shown as given and handed back the same; every field reached
// from the keyboard in the order it is read.
TEST(LimitsDialog, ShowsTheWarningLimitsAndReachesEveryFieldFromTheKeyboard)
{
    // The first four values are the alarm's limits, delay and mode, the last four the warning's in
    // the same order.
    const Limits limits{-2.5, 8.0, 45, DelayMode::Total, -1.0, 6.5, 20, DelayMode::Total};
    LimitsDialog dialog(limits, nullptr, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QStringLiteral("-1"), dialog.warningLowerEdit()->text());
    EXPECT_EQ(QStringLiteral("6,5"), dialog.warningUpperEdit()->text());
    EXPECT_EQ(20, dialog.warningDelayBox()->value());
    // The index in the box stands for the mode: 1 is Total and, as the check after the change
    // shows, 0 is Consecutive.
    EXPECT_EQ(1, dialog.warningModeBox()->currentIndex());
    EXPECT_EQ(limits, dialog.limits());
    dialog.warningModeBox()->setCurrentIndex(0);
    dialog.warningDelayBox()->setValue(5);
    EXPECT_EQ((Limits{-2.5, 8.0, 45, DelayMode::Total, -1.0, 6.5, 5, DelayMode::Consecutive}),
              dialog.limits());
    // No warning limits: no warning delay either.
    dialog.warningLowerEdit()->clear();
    // The delay box was last set to 5, yet with both warning fields empty the result equals limits
    // made without warning values. Otherwise a delay that belongs to nothing would make two equal
    // sets of limits differ.
    dialog.warningUpperEdit()->clear();
    EXPECT_EQ((Limits{-2.5, 8.0, 45, DelayMode::Total}), dialog.limits());

    dialog.show();
    // Keyboard focus needs an active window; without this wait focusWidget() could be null in the
    // loop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.lowerEdit()->setFocus();
    const QWidget *order[] = {dialog.upperEdit(),        dialog.delayBox(),
                              dialog.modeBox(),          dialog.warningLowerEdit(),
                              dialog.warningUpperEdit(), dialog.warningDelayBox(),
                              dialog.warningModeBox()};
    for (const QWidget *next : order) {
        // The key goes to whichever widget has the focus, so each step starts where the one before
        // ended. One wrong stop therefore tends to make the following ones fail as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(next, QApplication::focusWidget()) << next->objectName().toStdString();
    }
    // The focus is on the last warning field at this point, so Alt+W has to move it back to the
    // first one.
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(dialog.warningLowerEdit(), QApplication::focusWidget());
}

// Beyond an alarm limit the alarm's colours and words; beyond only a
// warning limit a colour of its own and words that say so.
TEST(TemperatureTableMarks, WarningsAreMarkedApartFromAlarms)
{
    TemperatureTableModel model;
    model.setLog(log::TemperatureLog(1'700'000'000, 600, {1.9, 2.5, 5.0, 7.0, 7.5, 8.1}));
    // Alarm limits of 2 and 8 with warning limits of 3 and 7 inside them. The sample at 7.0 lies
    // on a limit and stays unmarked; a limit itself still counts as within.
    model.setLimits({2.0, 8.0, 0, DelayMode::Consecutive, 3.0, 7.0, 30, DelayMode::Total});
    const char *expected[] = {"below the lower limit", "below the lower warning limit", "", "",
                              "above the upper warning limit", "above the upper limit"};
    const auto colour = [&](int row) {
        return model.data(model.index(row, TemperatureTableModel::CelsiusColumn), Qt::ForegroundRole);
    };
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex cell = model.index(row, TemperatureTableModel::CelsiusColumn);
        EXPECT_EQ(QString::fromUtf8(expected[row]),
                  model.data(cell, Qt::AccessibleDescriptionRole).toString());
        // The first character is 0 just for the empty texts, so this asks for a colour exactly
        // where there are words.
        EXPECT_EQ(*expected[row] != 0, colour(row).isValid());
    }
    // Both warning sides share one colour, and it differs from the alarm's on either side. The
    // words alone tell below from above.
    EXPECT_EQ(colour(1), colour(4));
    EXPECT_NE(colour(4), colour(5));
    EXPECT_NE(colour(1), colour(0));
}

// 8.0 is within 2 to 8; beyond either limit a colour and words for a screen reader.
TEST(TemperatureTableMarks, ViolatingTemperaturesAreMarkedNeverByColourAlone)
{
    TemperatureTableModel model;
    // The two middle samples lie exactly on the limits and the outer two a tenth beyond them, so a
    // comparison that took the limit itself for a violation would show here.
    model.setLog(log::TemperatureLog(1'700'000'000, 600, {1.9, 2.0, 8.0, 8.1}));
    model.setLimits({2.0, 8.0, 0, DelayMode::Consecutive});
    const char *expected[] = {"below the lower limit", "", "", "above the upper limit"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex cell = model.index(row, TemperatureTableModel::CelsiusColumn);
        EXPECT_EQ(QString::fromUtf8(expected[row]),
                  model.data(cell, Qt::AccessibleDescriptionRole).toString());
        EXPECT_EQ(*expected[row] != 0, model.data(cell, Qt::ForegroundRole).isValid());
        // The time cell keeps its own description: the time with its offset.
        EXPECT_FALSE(model.data(model.index(row, TemperatureTableModel::TimeColumn),
                                Qt::AccessibleDescriptionRole)
                             .toString()
                             .contains(QStringLiteral("limit")));
    }
    // Taking the limits away has to clear the marks without the log being set again. Row 3 is the
    // 8.1 that was marked a moment ago.
    model.setLimits({});
    EXPECT_FALSE(model.data(model.index(3, 1), Qt::ForegroundRole).isValid());
}

// Gives each test a settings file, a bus and a window of its own. A test that wants stored limits
// saves them before openAndDownload, so that the window finds them when it is made.
class LogJudgementTest : public ::testing::Test
{
protected:
    // Needs at least 31 samples, because sample 30 is written without a check. The window's
    // provider reads m_bus through `this`, so the window must not outlive the fixture.
    std::unique_ptr<MainWindow> openAndDownload(int samples)
    {
        auto window = std::make_unique<MainWindow>(m_store);
        window->load([this] { return std::make_unique<test::FakeProvider>(m_bus); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // 4 °C and a little more, with one sample at 25 °C.
        m_bus->raw.assign(size_t(samples), 64);
        // The remainder adds 0 to 6 sixteenths to 64 / 16, so the values run from 4 to 4.375 °C
        // and start over after seven samples.
        for (int i = 0; i < samples; ++i)
            m_bus->raw[size_t(i)] = 64 + (i % 7);
        // 400 / 16 is 25 °C, the one sample that stands out, at an index many of the tests rely
        // on.
        m_bus->raw[30] = 400;
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("GetTemperatureLog")),
                          Qt::LeftButton);
        auto *grid = window->findChild<QTableView *>(QStringLiteral("grid"));
        // EXPECT and not ASSERT, as ASSERT returns without a value and this function has to return
        // the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == samples; }));
        return window;
    }

    static LogJudgement *judgement(const MainWindow &window)
    {
        return window.findChild<LogJudgement *>();
    }

    static void showChart(const MainWindow &window)
    {
        window.findChild<QAction *>(QStringLiteral("mnuViewChart"))->trigger();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.chart()));
    }

    QTemporaryDir m_dir;
    // Built from m_dir's path, so it has to stay declared after it. Being destroyed first, it also
    // writes its last changes while the folder still exists.
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::shared_ptr<test::FakeBus> m_bus = std::make_shared<test::FakeBus>();
};

TEST_F(LogJudgementTest, TheStoredLimitsJudgeTheTableTheChartAndTheStatistics)
{
    stats::LimitsSettings(m_store).save({2.0, 8.0, 0, DelayMode::Consecutive});
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    ASSERT_NE(nullptr, judge);
    EXPECT_EQ((Limits{2.0, 8.0, 0, DelayMode::Consecutive}), judge->limits());

    const QAbstractItemModel *table = window->findChild<QTableView *>(QStringLiteral("grid"))->model();
    EXPECT_EQ(QStringLiteral("above the upper limit"),
              table->data(table->index(30, 1), Qt::AccessibleDescriptionRole).toString());

    // The chart's summary says the statistics once they are made, beside the window.
    showChart(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return judge->statistics() != nullptr; }));
    const QString summary = window->chart()->summary();
    EXPECT_TRUE(summary.contains(QStringLiteral(" · MKT "))) << summary.toStdString();
    const QString alarm = QStringLiteral(
            "Alarm: the upper limit was exceeded for 10 min in all, in one excursion (7/1/2026 "
            "5:01:00 PM to 5:11:00 PM); the alarm delay of 0 min (one excursion) was met at 7/1/2026 "
            "5:01:00 PM");
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" · ") + alarm)) << summary.toStdString();

    // A dashed line at each limit.
    int lines = 0;
    for (const QCPItemStraightLine *line : window->chart()->plot()->findChildren<QCPItemStraightLine *>())
        lines += line->visible() ? 1 : 0;
    EXPECT_EQ(2, lines);

    // A change of limits reaches the table and the chart at once.
    judge->setLimits({2.0, 30.0, 0, DelayMode::Consecutive});
    EXPECT_FALSE(table->data(table->index(30, 1), Qt::AccessibleDescriptionRole).isValid());
    EXPECT_TRUE(window->chart()->summary().endsWith(QStringLiteral(" · Within limits")))
            << window->chart()->summary().toStdString();

    judge->statisticsAction()->trigger();
    StatisticsWindow *statistics = judge->statisticsWindow();
    ASSERT_NE(nullptr, statistics);
    EXPECT_TRUE(statistics->isVisible());
    const QTableWidget *figures = statistics->figures();
    QStringList texts;
    for (int row = 0; row < figures->rowCount(); ++row)
        texts << figures->item(row, 0)->text() + u'=' + figures->item(row, 1)->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Samples=100"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Verdict=Within limits"))) << texts.join(u'|').toStdString();
    // The statistics view says the same sentence as the chart.
    judge->setLimits({2.0, 8.0, 0, DelayMode::Consecutive});
    const QList<QTableWidgetItem *> verdict = figures->findItems(QStringLiteral("Verdict"), Qt::MatchExactly);
    ASSERT_EQ(1, verdict.size());
    EXPECT_EQ(alarm, figures->item(verdict[0]->row(), 1)->text());
    judge->setLimits({2.0, 30.0, 0, DelayMode::Consecutive});
    EXPECT_TRUE(texts.filter(QStringLiteral("Device address=")).size() == 1);
    const QAbstractItemModel *days = statistics->days()->model();
    EXPECT_EQ(2, days->rowCount());
    // Each day with its year in full.
    const QString firstDate = days->index(0, 0).data().toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b20\\d\\d\\b")).match(firstDate).hasMatch())
            << firstDate.toStdString();

    // Beside the whole log, the chart's view: a zoom shows fewer samples there.
    const auto viewSamples = [&] {
        for (int row = figures->rowCount() - 1; row >= 0; --row) {
            if (figures->item(row, 0)->text() == u"Samples")
                return figures->item(row, 2) ? figures->item(row, 2)->text() : QString();
        }
        return QString();
    };
    EXPECT_EQ(QStringLiteral("100"), viewSamples());
    ChartPlot *plot = window->chart()->plot();
    plot->showSpan(plot->keyOf(10), plot->keyOf(19));
    EXPECT_EQ(QStringLiteral("10"), viewSamples());
    statistics->close();
}

// Stored warning limits judge the table and the chart; those chosen in the
// Limits dialog are kept beside the alarm limits.
TEST_F(LogJudgementTest, TheWarningLimitsAreKeptAndJudgeTheTableAndTheChart)
{
    // The 25 °C of sample 30 lies above the warning limit of 20 and below the alarm limit of 30,
    // so it may raise a warning but no alarm.
    stats::LimitsSettings(m_store).save({2.0, 30.0, 0, DelayMode::Consecutive, 3.0, 20.0, 0,
                                         DelayMode::Consecutive});
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    ASSERT_NE(nullptr, judge);
    EXPECT_EQ(20.0, judge->limits().warningUpper);
    const QAbstractItemModel *table = window->findChild<QTableView *>(QStringLiteral("grid"))->model();
    EXPECT_EQ(QStringLiteral("above the upper warning limit"),
              table->data(table->index(30, 1), Qt::AccessibleDescriptionRole).toString());

    showChart(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return judge->statistics() != nullptr; }));
    const QString summary = window->chart()->summary();
    EXPECT_TRUE(summary.contains(QStringLiteral(
            " · Warning: the upper warning limit was exceeded for 10 min in all, in one excursion")))
            << summary.toStdString();
    // A dashed line at each of the four limits.
    int lines = 0;
    for (const QCPItemStraightLine *line : window->chart()->plot()->findChildren<QCPItemStraightLine *>())
        lines += line->visible() ? 1 : 0;
    EXPECT_EQ(4, lines);

    test::WhenModal<LimitsDialog> change([](LimitsDialog &dialog) {
        // 26 is above the warmest sample, so after accepting, the warning has to vanish from the
        // table and from the chart's summary.
        dialog.warningUpperEdit()->setText(QStringLiteral("26"));
        dialog.warningDelayBox()->setValue(15);
        dialog.accept();
    });
    // Runs the modal dialog and returns when the callback above has accepted it.
    judge->limitsAction()->trigger();
    EXPECT_TRUE(change.seen());
    const Limits chosen{2.0, 30.0, 0, DelayMode::Consecutive, 3.0, 26.0, 15, DelayMode::Consecutive};
    EXPECT_EQ(chosen, judge->limits());
    // Read through a new LimitsSettings, which shows that the choice went into the store and not
    // just into the window.
    EXPECT_EQ(chosen, stats::LimitsSettings(m_store).read());
    EXPECT_FALSE(table->data(table->index(30, 1), Qt::AccessibleDescriptionRole).isValid());
    EXPECT_TRUE(window->chart()->summary().endsWith(QStringLiteral(" · Within limits")))
            << window->chart()->summary().toStdString();

    // Warning limits alone: the axis reaches them, and beyond them the chart
    // is tinted amber, not in the alarm's red.
    judge->setLimits({std::nullopt, std::nullopt, 0, DelayMode::Consecutive, -20.0, 5.0, 0,
                      DelayMode::Consecutive});
    ChartPlot *plot = window->chart()->plot();
    // No sample lies below 4 °C, so it is the limit alone that pulls the axis down to -20.
    EXPECT_LE(plot->yAxis->range().lower, -20.0);
    const QImage image = plot->toPixmap(400, 300).toImage();
    const QRect area = plot->axisRect()->rect();
    int red = 0;
    int amber = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when its red is more than 20 above its green. Amber needs the
            // two closer together and green more than 15 above blue, so no pixel is counted twice:
            // 255, 240, 200 is amber, 255, 200, 200 is red.
            red += c.red() > c.green() + 20 ? 1 : 0;
            amber += c.red() <= c.green() + 20 && c.green() > c.blue() + 15 ? 1 : 0;
        }
    }
    const double pixels = double(area.width() * area.height());
    // The small share leaves room for lines and marks in reddish colours. Amber has to fill a real
    // part: between -20 and 25, the range above 5 is about 20 of 45 degrees.
    EXPECT_LT(red / pixels, 0.03);
    EXPECT_GT(amber / pixels, 0.3);
}

// The days are kept while the view is closed, for the zone they were
// counted in: reopened in another zone, they are that zone's local days.
TEST_F(LogJudgementTest, ReopenedStatisticsCountTheDaysOfTheZoneOfTheMoment)
{
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    const auto firstDay = [&](const char *zoneId) {
        const testsupport::ScopedTimeZone zone(zoneId);
        judge->statisticsAction()->setChecked(true);
        StatisticsWindow *statistics = judge->statisticsWindow();
        const QAbstractItemModel *days = statistics->days()->model();
        EXPECT_TRUE(QTest::qWaitFor([&] { return days->rowCount() > 0; }));
        const QString shown = days->rowCount() > 0 ? days->index(0, 0).data().toString() : QString();
        const QString expected = log::fullYearDateText(window->findChild<TemperatureTableModel *>()
                                                               ->log()
                                                               .localTimeAt(0)
                                                               .date(),
                                                       QLocale());
        judge->statisticsAction()->setChecked(false);
        return std::pair(shown, expected);
    };
    // A day and an hour apart: the first sample's local date differs.
    const auto east = firstDay("Pacific/Kiritimati");
    const auto west = firstDay("Pacific/Pago_Pago");
    EXPECT_EQ(east.second, east.first);
    EXPECT_EQ(west.second, west.first);
    EXPECT_NE(east.first, west.first);
}

// The Statistics view lists every excursion; choosing one selects its
// samples in the table, and a change of limits lists the excursions anew.
TEST_F(LogJudgementTest, ChoosingAnExcursionSelectsItsSpanInTheTable)
{
    // 4 to 4.375 °C in steps of 1/16, a week's 7 samples round: above 4.2 °C
    // the last three of each seven, and sample 30 at 25 °C alone.
    stats::LimitsSettings(m_store).save({2.0, 4.2, 0, DelayMode::Consecutive});
    // 4.2 °C lies between 67 and 68 sixteenths, so samples whose index leaves 4, 5 or 6 when
    // divided by 7 are above it. The runs from 4 to 95 make 14, and sample 30, with a remainder of
    // 2, stands alone as the fifteenth.
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    judge->statisticsAction()->trigger();
    StatisticsWindow *statistics = judge->statisticsWindow();
    ASSERT_NE(nullptr, statistics);
    // The figures are made beside the window and fill the view on arrival.
    ASSERT_TRUE(QTest::qWaitFor([&] { return judge->statistics() != nullptr; }));
    QTableView *excursions = statistics->excursions();
    const QAbstractItemModel *list = excursions->model();
    // Runs from 4, 11, …, 95, and 30.
    ASSERT_EQ(15, list->rowCount());
    // Reads the model at each call, so after the change of limits below it gives the new list.
    const auto text = [&](int row, int column) { return list->index(row, column).data().toString(); };
    int lone = -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (text(row, ExcursionTableModel::Peak) == u"25 °C")
            lone = row;
    }
    // In order of time the runs from 4, 11, 18 and 25 come first, which puts the lone sample at
    // row 4.
    ASSERT_EQ(4, lone);
    EXPECT_EQ(QStringLiteral("Above"), text(lone, ExcursionTableModel::Side));
    // A single sample counts for one interval of 10 minutes. Since the delay is 0, that is enough
    // for an alarm, and its only sample is also its peak, so start and peak time agree.
    EXPECT_EQ(QStringLiteral("10 min"), text(lone, ExcursionTableModel::Duration));
    EXPECT_EQ(QStringLiteral("Yes"), text(lone, ExcursionTableModel::Alarm));
    EXPECT_EQ(text(lone, ExcursionTableModel::Start), text(lone, ExcursionTableModel::PeakTime));
    EXPECT_EQ(QStringLiteral("Peak at"),
              list->headerData(ExcursionTableModel::PeakTime, Qt::Horizontal).toString());

    const QTableView *grid = window->findChild<QTableView *>(QStringLiteral("grid"));
    const auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex &index : grid->selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows() promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // The row before the lone one is the run that starts at sample 25. Its first sample also
    // becomes the current row, which takes the user to the place in the table.
    excursions->setCurrentIndex(list->index(lone - 1, ExcursionTableModel::Start));
    EXPECT_EQ((QList<int>{25, 26, 27}), selected());
    EXPECT_EQ(25, grid->currentIndex().row());
    // A different column this time: the whole row stands for the excursion, not just the cell with
    // its start.
    excursions->setCurrentIndex(list->index(lone, ExcursionTableModel::Peak));
    EXPECT_EQ((QList<int>{30}), selected());

    judge->setLimits({2.0, 8.0, 0, DelayMode::Consecutive});
    // With the upper limit at 8, the runs near 4.3 °C are within limits and only the sample at 25
    // °C is left. The same model object has to show the new list.
    ASSERT_EQ(1, list->rowCount());
    EXPECT_EQ(QStringLiteral("25 °C"), text(0, ExcursionTableModel::Peak));
    statistics->close();
}

// Above the upper warning limit of 4.1 °C the last five of each seven, 30 at
// 25 °C among them; the warning delay of an hour in all is met in the second
// run. The warning list stands under the alarm's, is reached from it by the
// keyboard and chooses its span in the table as the alarm's does.
TEST_F(LogJudgementTest, ChoosingAWarningExcursionSelectsItsSpanInTheTable)
{
    stats::LimitsSettings(m_store).save({2.0, 8.0, 0, DelayMode::Consecutive, 3.0, 4.1, 60,
                                         DelayMode::Total});
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    judge->statisticsAction()->trigger();
    StatisticsWindow *statistics = judge->statisticsWindow();
    ASSERT_NE(nullptr, statistics);
    ASSERT_TRUE(QTest::qWaitFor([&] { return judge->statistics() != nullptr; }));
    QTableView *alarms = statistics->excursions();
    QTableView *warnings = statistics->warningExcursions();
    ASSERT_TRUE(warnings->isVisible());
    EXPECT_EQ(QStringLiteral("Warning excursions"), warnings->accessibleName());
    const QLabel *title = nullptr;
    for (const QLabel *label : statistics->findChildren<QLabel *>()) {
        if (label->buddy() == warnings)
            title = label;
    }
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(QStringLiteral("&Warning excursions"), title->text());
    EXPECT_TRUE(title->isVisible());
    // The alarm's list is the lone sample at 25 °C, headed as ever.
    ASSERT_EQ(1, alarms->model()->rowCount());
    EXPECT_EQ(QStringLiteral("Alarm"),
              alarms->model()->headerData(ExcursionTableModel::Alarm, Qt::Horizontal).toString());

    const QAbstractItemModel *list = warnings->model();
    // Runs from 2, 9, …, 93, five samples each.
    ASSERT_EQ(14, list->rowCount());
    const auto text = [&](int row, int column) { return list->index(row, column).data().toString(); };
    EXPECT_EQ(QStringLiteral("Warning"),
              list->headerData(ExcursionTableModel::Alarm, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("Peak at"),
              list->headerData(ExcursionTableModel::PeakTime, Qt::Horizontal).toString());
    for (int row = 0; row < list->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(QStringLiteral("Above"), text(row, ExcursionTableModel::Side));
        EXPECT_EQ(QStringLiteral("50 min"), text(row, ExcursionTableModel::Duration));
        EXPECT_EQ(row == 1 ? QStringLiteral("Yes") : QStringLiteral("No"),
                  text(row, ExcursionTableModel::Alarm));
    }
    EXPECT_EQ(QStringLiteral("25 °C"), text(4, ExcursionTableModel::Peak));

    const QTableView *grid = window->findChild<QTableView *>(QStringLiteral("grid"));
    const auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex &index : grid->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    warnings->setCurrentIndex(list->index(4, ExcursionTableModel::Start));
    EXPECT_EQ((QList<int>{30, 31, 32, 33, 34}), selected());
    EXPECT_EQ(30, grid->currentIndex().row());

    // From the alarm's list, Alt+W reaches the warnings' and the arrows choose there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(statistics));
    alarms->setFocus();
    alarms->setCurrentIndex(alarms->model()->index(0, 0));
    EXPECT_EQ((QList<int>{30}), selected());
    QTest::keyClick(alarms, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(warnings->hasFocus());
    QTest::keyClick(warnings, Qt::Key_Down);
    EXPECT_EQ(5, warnings->currentIndex().row());
    EXPECT_EQ((QList<int>{37, 38, 39, 40, 41}), selected());

    // Without warning limits the list and its title are gone; the alarm's stays.
    judge->setLimits({2.0, 8.0, 0, DelayMode::Consecutive});
    EXPECT_FALSE(warnings->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(0, list->rowCount());
    EXPECT_EQ(1, alarms->model()->rowCount());
    statistics->close();
}

TEST_F(LogJudgementTest, TheChartsAxisReachesTheLimitsAndAnEmptyChartIsNotTinted)
{
    // Declared first: it outlives the window whose chart shows it.
    const log::TemperatureLog empty;
    // Both limits lie beyond the samples, so an axis fitted to the data alone would leave them
    // out.
    stats::LimitsSettings(m_store).save({-10.0, 40.0, 0, DelayMode::Consecutive});
    const auto window = openAndDownload(100);
    showChart(*window);
    ChartPlot *plot = window->chart()->plot();
    // The samples lie from 4 to 25 °C.
    EXPECT_LE(plot->yAxis->range().lower, -10.0);
    EXPECT_GE(plot->yAxis->range().upper, 40.0);
    judgement(*window)->setLimits({2.0, 60.0, 0, DelayMode::Consecutive});
    EXPECT_LE(plot->yAxis->range().lower, 2.0);
    EXPECT_GE(plot->yAxis->range().upper, 60.0);
    // The axis has to reach 60 but not run far past it, which would press the curve flat.
    EXPECT_LT(plot->yAxis->range().upper, 70.0);
    judgement(*window)->setLimits({std::nullopt, 5.0, 0, DelayMode::Consecutive});
    // With no lower limit and the upper one in the midst of the data, the samples set the range
    // again: the lowest is 4 °C and the highest 25.
    EXPECT_LE(plot->yAxis->range().lower, 4.0);
    EXPECT_GE(plot->yAxis->range().upper, 25.0);

    // The share of the plot's area in the alarm tint.
    const auto tinted = [&] {
        const QImage image = plot->toPixmap(400, 300).toImage();
        const QRect area = plot->axisRect()->rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > c.green() + 20 ? 1 : 0;
            }
        }
        return double(count) / double(area.width() * area.height());
    };
    // Most of this log lies above 5 °C: tinted.
    EXPECT_GT(tinted(), 0.3);
    window->chart()->setLog(&empty);
    // The limit of 5 °C still stands, but there is no sample that could be beyond it.
    EXPECT_LT(tinted(), 0.03);
    // The limit is still drawn, on a scale that reaches it.
    EXPECT_GE(plot->yAxis->range().upper, 5.0);
    // Now the limits change while the chart is already empty: they alone must set the axis, and
    // still without a tint.
    judgement(*window)->setLimits({20.0, 30.0, 0, DelayMode::Consecutive});
    EXPECT_LT(tinted(), 0.03);
    EXPECT_LE(plot->yAxis->range().lower, 20.0);
    EXPECT_GE(plot->yAxis->range().upper, 30.0);
}

// The table never waits for the statistics: they are made beside the window
// once something shows them, and a log that replaces another while its
// statistics are made is the one whose figures are said, alone.
TEST_F(LogJudgementTest, TheStatisticsAreMadeBesideTheWindowForTheTablesLogAlone)
{
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    QSignalSpy made(judge, &LogJudgement::statisticsMade);
    // Gives a calculation started too early the chance to show itself. Nothing that needs the
    // statistics is open yet, so none may have been made.
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, judge->statistics());
    EXPECT_EQ(0, made.count());

    judge->statisticsAction()->trigger();
    StatisticsWindow *statistics = judge->statisticsWindow();
    ASSERT_NE(nullptr, statistics);
    ASSERT_TRUE(made.wait(30000));
    ASSERT_NE(nullptr, judge->statistics());
    // Looks the row up at each call, as the figures are emptied and filled again below.
    const auto samplesSaid = [&] {
        const QList<QTableWidgetItem *> found =
                statistics->figures()->findItems(QStringLiteral("Samples"), Qt::MatchExactly);
        return found.isEmpty() ? QString() : statistics->figures()->item(found[0]->row(), 1)->text();
    };
    EXPECT_EQ(QStringLiteral("100"), samplesSaid());

    // Two logs in turn, as the window shows them, before either's statistics can come.
    auto *model = qobject_cast<TemperatureTableModel *>(
            window->findChild<QTableView *>(QStringLiteral("grid"))->model());
    ASSERT_NE(nullptr, model);
    // Enough samples that the figures take a while. No events are handled from here to the wait,
    // so the result for this log cannot be delivered before the next log replaces it.
    model->setLog(log::TemperatureLog(1'782'900'000, 60, std::vector<double>(200'000, 5.0)));
    window->chart()->setLog(&model->log());
    // The old statistics refer to a log that is no longer in the model, so they have to be gone at
    // once, not when the new ones arrive.
    EXPECT_EQ(nullptr, judge->statistics());
    EXPECT_EQ(0, statistics->figures()->rowCount()) << "the figures of the log before stay";
    model->setLog(log::TemperatureLog(1'782'900'000, 60, std::vector<double>(3, 7.0)));
    window->chart()->setLog(&model->log());

    ASSERT_TRUE(made.wait(30000));
    ASSERT_NE(nullptr, judge->statistics());
    // Compares addresses: the statistics must be about the very log the model holds, not an equal
    // copy.
    EXPECT_EQ(&model->log(), &judge->statistics()->log());
    EXPECT_EQ(3, judge->statistics()->whole().count);
    EXPECT_EQ(QStringLiteral("3"), samplesSaid());
    // The replaced log's statistics came first, one at a time, and were dropped unsaid.
    EXPECT_EQ(2, made.count());
    statistics->close();
}

TEST_F(LogJudgementTest, TheStatisticsAreAToggleThatClosesFromTheKeyboardAndFitsTheScreen)
{
    const auto window = openAndDownload(100);
    QAction *toggle = judgement(*window)->statisticsAction();
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_FALSE(toggle->isChecked());

    // Two ways out by keyboard and one by the action. The empty key combination stands for the
    // last and is what the loop tests for.
    const struct
    {
        const char *what;
        QKeyCombination key;
    } closers[] = {{"Esc", Qt::Key_Escape}, {"Ctrl+W", Qt::CTRL | Qt::Key_W}, {"the toggle", {}}};
    for (const auto &c : closers) {
        SCOPED_TRACE(c.what);
        // Opens the view again in each round, which works because the round before has to leave it
        // hidden and the action unchecked.
        toggle->trigger();
        StatisticsWindow *statistics = judgement(*window)->statisticsWindow();
        ASSERT_NE(nullptr, statistics);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(statistics));
        EXPECT_TRUE(toggle->isChecked());
        if (c.key == QKeyCombination()) {
            toggle->trigger();
        } else {
            QApplication::setActiveWindow(statistics);
            ASSERT_TRUE(QTest::qWaitForWindowActive(statistics));
            // The key goes to the figures table, where a user's focus would be, so the table must
            // not swallow it.
            QTest::keyClick(statistics->figures(), c.key.key(), c.key.keyboardModifiers());
        }
        EXPECT_FALSE(statistics->isVisible());
        // Closing by key has to uncheck the action as well. Otherwise the next trigger would only
        // uncheck it and open nothing.
        EXPECT_FALSE(toggle->isChecked());
    }

    // Wholly on the screen, whatever the font's size (run again at 144 dpi).
    toggle->trigger();
    StatisticsWindow *statistics = judgement(*window)->statisticsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(statistics));
    // The available area leaves out panels and task bars, and frameGeometry includes the window's
    // own frame.
    const QRect area = statistics->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(statistics->frameGeometry()))
            << statistics->frameGeometry().width() << "x" << statistics->frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
    // A layout with a larger minimum than the screen would grow the window past it again, so the
    // minimum is held to the area too.
    EXPECT_LE(statistics->minimumSizeHint().width(), area.width());
    EXPECT_LE(statistics->minimumSizeHint().height(), area.height());
    statistics->close();
}

TEST_F(LogJudgementTest, SaveReportWritesThePdfOfTheTablesLog)
{
    stats::LimitsSettings(m_store).save({2.0, 8.0, 0, DelayMode::Consecutive});
    const auto window = openAndDownload(100);
    LogJudgement *judge = judgement(*window);
    EXPECT_TRUE(judge->saveReportAction()->isEnabled());
    const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
    // Made before any statistics exist: a report does not need the Statistics view. Further down
    // the request's log turns out to be the very object the statistics use, so the log is shared
    // and not copied.
    const ReportRun::Request request = judge->reportRequest(path, true);
    judge->statisticsAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return judge->statistics() != nullptr; }));
    EXPECT_EQ(request.log.get(), &judge->statistics()->log());
    EXPECT_EQ((Limits{2.0, 8.0, 0, DelayMode::Consecutive}), request.limits);
    EXPECT_EQ(path, request.path);
    const stats::LogStatistics statistics(*request.log, request.limits);
    // write returns the error as text, so an empty string means that the PDF was written.
    EXPECT_EQ(QString(), report::ReportWriter(statistics, request.settings).write(path));
    QProcess text;
    // pdftotext has to be installed where the test runs. The "-" sends the text to standard
    // output, from where it is read.
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // simplified() turns line breaks and runs of spaces into single spaces, so a sentence the page
    // breaks over lines can still be found whole.
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(read.contains(QStringLiteral(
            "Alarm: the upper limit was exceeded for 10 min in all, in one excursion (7/1/2026 5:01:00 "
            "PM to 5:11:00 PM); the alarm delay of 0 min (one excursion) was met at 7/1/2026 5:01:00 PM")))
            << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("Every sample")));
    // The window's report names the program and its version, as orvandel-export's does.
    EXPECT_TRUE(read.contains(QStringLiteral("Made by %1 %2 on ")
                                      .arg(QCoreApplication::applicationName(), about::LegalNotice::version())))
            << read.toStdString();
}

// A log the device gave a negative interval is shown, not judged: no verdict
// and no duration below zero; a long log adds its highest mean kinetic
// temperatures over a day and over 30 days.
TEST(StatisticsWindow, ShowsANotJudgedLogAndTheHighestMktWindows)
{
    const auto rowsOf = [](const StatisticsWindow &window) {
        QStringList texts;
        const QTableWidget *figures = window.figures();
        for (int row = 0; row < figures->rowCount(); ++row)
            texts << figures->item(row, 0)->text() + u'=' + figures->item(row, 1)->text();
        const QAbstractItemModel *days = window.days()->model();
        for (int row = 0; row < days->rowCount(); ++row)
            texts << days->index(row, 5).data().toString();
        return texts;
    };
    const log::TemperatureLog backwards(1'782'900'000, -600, {4.0, 9.0, 9.0, 1.0});
    StatisticsWindow window;
    window.setFigures(stats::LogStatistics(backwards, {2.0, 8.0, 0, DelayMode::Consecutive}), 0, 4);
    QStringList texts = rowsOf(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("Verdict=Not judged: the interval is \u221210 min")))
            << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Time above")).isEmpty());
    // The interval itself is shown as the device gave it; no duration below zero.
    for (const QString &text : texts.filter(QChar(u'\u2212'))) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Interval=")) || text.startsWith(QStringLiteral("Verdict=")))
                << text.toStdString();
    }

    // 31 days, an hour a sample; hot on the tenth day.
    std::vector<double> celsius(31 * 24, 5.0);
    for (size_t i = 9 * 24; i < 10 * 24; ++i)
        celsius[i] = 20.0;
    const log::TemperatureLog month(1'782'864'000, 3600, celsius);
    const stats::LogStatistics statistics(month, {2.0, 30.0, 0, DelayMode::Consecutive});
    window.setFigures(statistics, 0, 24);
    texts = rowsOf(window);
    const QStringList day = texts.filter(QStringLiteral("Highest MKT over 24 hours="));
    ASSERT_EQ(1, day.size()) << texts.join(u'|').toStdString();
    EXPECT_TRUE(day[0].startsWith(QStringLiteral("Highest MKT over 24 hours=20.00 °C, ")))
            << day[0].toStdString();
    EXPECT_EQ(1, texts.filter(QStringLiteral("Highest MKT over 30 days=")).size());
    EXPECT_EQ(9 * 24, statistics.highestMkt().day->first);
}

// The table's log may be replaced while the Statistics view is hidden: the
// list it showed stays readable without it.
TEST(ExcursionTableModel, IsReadableAfterItsLogIsGone)
{
    ExcursionTableModel model;
    {
        // The inner block ends the log's life before the model is read, so the model must have
        // copied what it needs.
        const log::TemperatureLog log(1'782'900'000, 600, {4.0, 9.0, 9.5, 4.0, 1.0});
        model.setExcursions(stats::LogStatistics(log, {2.0, 8.0, 15, DelayMode::Total}));
    }
    ASSERT_EQ(2, model.rowCount());
    const auto text = [&](int row, int column) { return model.index(row, column).data().toString(); };
    // 9.0 and 9.5 are two samples above 8, so 20 minutes, beyond the delay of 15 and an alarm. The
    // 1.0 lasts 10 minutes and stays below the delay, so it is listed without one.
    EXPECT_EQ(QStringLiteral("20 min"), text(0, ExcursionTableModel::Duration));
    EXPECT_EQ(QStringLiteral("9.5 °C"), text(0, ExcursionTableModel::Peak));
    EXPECT_EQ(QStringLiteral("Yes"), text(0, ExcursionTableModel::Alarm));
    EXPECT_EQ(QStringLiteral("Below"), text(1, ExcursionTableModel::Side));
    EXPECT_EQ(QStringLiteral("No"), text(1, ExcursionTableModel::Alarm));
    EXPECT_EQ(text(1, ExcursionTableModel::Start), text(1, ExcursionTableModel::PeakTime));
    EXPECT_TRUE(text(1, ExcursionTableModel::Start).contains(QStringLiteral("2026")));
    // The excursion ends with the log, yet its end is not its start: the last sample counts for a
    // full interval too.
    EXPECT_NE(text(1, ExcursionTableModel::Start), text(1, ExcursionTableModel::End));
    // The second number is one past the last sample: 4 and 5 mean sample 4 alone.
    EXPECT_EQ((std::pair<qsizetype, qsizetype>(4, 5)), model.samplesOf(1));
}

} // namespace
} // namespace orvandel::app
