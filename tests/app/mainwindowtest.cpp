/*
 * Drives the main window from outside, through its buttons, menus, keys and close, and checks what
 * a user, the settings store, the clipboard and a screen reader then get. A test first sets up the
 * shared state that the window will read: the stored settings, the fake bus with its raw samples
 * and failures, and the clock. It then opens a window, acts on it, and waits by running the event
 * loop, because downloads, copies and the clock's refresh finish later than the call that started
 * them. Closing the window writes its placement back to the same store, so a second window opened
 * in one test shows what the first one left behind.
 */
#include "app/mainwindow.h"

#include "app/chartplot.h"
#include "app/chartwindow.h"
#include "app/elidinglabel.h"
#include "app/temperaturetablemodel.h"
#include "app/twips.h"
#include "app/windowplacement.h"
#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "fakedeviceaccess.h"
#include "tests/support/scopeddefaultlocale.h"
#include "modalwatcher.h"
#include "tests/support/qtprinters.h"
#include "tests/support/standarderrorcapture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvandel::app {
namespace {

using test::FakeBus;
using test::FakeProvider;
using test::ModalWatcher;
using test::SeenMessage;

// GoogleTest builds a new fixture for each test, so each starts with its own temporary folder, an
// empty store, a fresh bus and the clock at 12:34:56. The windows are local variables of the tests
// and are therefore gone before the members they refer to.
class MainWindowTest : public ::testing::Test
{
protected:
    // A window as the program opens it, on the fake bus and the test's clock.
    std::unique_ptr<MainWindow> open()
    {
        // The clock is a lambda over m_now, not a fixed time: a test that assigns m_now later
        // changes what an already open window reads at its next refresh. The window must not
        // outlive the fixture for the same reason.
        auto window = std::make_unique<MainWindow>(m_store, [this] { return m_now; });
        // The provider shares m_bus with the test, so raw samples, failures and the device's
        // presence can still be changed after the window has opened and take effect at the next
        // download.
        window->load([this] { return std::make_unique<FakeProvider>(m_bus); });
        window->show();
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns one. A failure here is recorded and the window is handed back
        // all the same.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        return window;
    }

    // Finds a widget by type and object name together, so a right name on a widget of another type
    // counts as not found. The failure is recorded, but the null pointer is still returned; tests
    // that go on to use the result at length check it with ASSERT_NE first.
    template<typename Widget>
    static Widget *child(const MainWindow &window, const char *name)
    {
        auto *widget = window.findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QTableView *grid(const MainWindow &window) { return child<QTableView>(window, "grid"); }
    static QPushButton *button(const MainWindow &window)
    {
        return child<QPushButton>(window, "GetTemperatureLog");
    }

    // Presses the button and waits for the download on its own thread to end.
    static void clickAndWait(MainWindow &window)
    {
        // The click is delivered before mouseClick returns, and the wait after it relies on the
        // download already counting as running by then. If the start were put off, isDownloading()
        // would still be false and the wait would end before anything had happened.
        QTest::mouseClick(button(window), Qt::LeftButton);
        waitForTheRunToEnd(window);
    }

    // Runs the event loop while it polls, which lets the window take in the result from the
    // download's thread. It gives up after 10 seconds, and it returns at once if no download is
    // running, so call it only after one has started.
    static void waitForTheRunToEnd(MainWindow &window)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isDownloading(); }, 10000));
    }

    // Sets the outer bounds, frame included, as a user dragging the window would.
    static void place(MainWindow &window, const QRect &outer)
    {
        // resize() takes the size without the frame while move() takes the frame's corner, so the
        // frame's share is taken off the size alone. With a frame adding 4 by 24 pixels, outer
        // bounds of 500 by 400 need resize(496, 376).
        const QSize frame = window.frameGeometry().size() - window.geometry().size();
        window.resize(outer.size() - frame);
        window.move(outer.topLeft());
        QCoreApplication::processEvents();
        // An ASSERT in a helper leaves the helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_EQ(window.frameGeometry(), outer);
    }

    // Takes text, not numbers, so that a test can store what no save would write, such as "abc" or
    // "1234,5". It has to run before the window is loaded, since that is when the placement is
    // read.
    void store(const char *left, const char *top, const char *width, const char *height)
    {
        m_store.setValue(QStringLiteral("Settings/MainLeft"), QLatin1String(left));
        m_store.setValue(QStringLiteral("Settings/MainTop"), QLatin1String(top));
        m_store.setValue(QStringLiteral("Settings/MainWidth"), QLatin1String(width));
        m_store.setValue(QStringLiteral("Settings/MainHeight"), QLatin1String(height));
    }

    // What a save writes for a window whose outer bounds are `outer`.
    QStringList storedFor(const QRect &outer) const
    {
        // The expected text goes through the same conversion and font scale as the window's own,
        // so the comparison holds whatever font the tests run with.
        const PlacementTwips twips = WindowPlacement::toTwips(outer, m_twips);
        QStringList values;
        // Seven significant digits without trailing zeros: 1500 becomes "1500" and 1234.5 becomes
        // "1234.5". QString::number ignores the locale, so the decimal sign is a point even under
        // a German one. The order left, top, width, height must match that of stored().
        for (const float value : {twips.left, twips.top, twips.width, twips.height})
            values << QString::number(double(value), 'g', 7);
        return values;
    }

    // Where a window opens for the stored values, as far as the screen allows.
    QRect pixelsFor(float left, float top, float width, float height) const
    {
        return WindowPlacement::toPixels({left, top, width, height}, m_twips);
    }

    // Reads through the same QSettings object the window was given, so a value shows here without
    // a sync to disk. A key that was never written comes back as an empty string and so fails a
    // comparison with storedFor().
    QStringList stored() const
    {
        QStringList values;
        for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
            values << m_store.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
        return values;
    }

    // Three samples, ten minutes apart from 12:01 Berlin time on 2026-07-01.
    void threeSamplesOnTheBus() { m_bus->raw = {328, 336, -52}; }

    // Formats with the default locale at the moment of the call, so it must run under the same
    // default locale as the table it is compared with.
    QString timeText(int hour, int minute) const
    {
        return log::generalDateText(QDateTime(QDate(2026, 7, 1), QTime(hour, minute)), QLocale());
    }

    // The same time as it leaves the program: with the year in four digits.
    QString copiedTimeText(int hour, int minute) const
    {
        return log::fullYearDateTimeText(QDateTime(QDate(2026, 7, 1), QTime(hour, minute)), QLocale());
    }

    // The folder is declared before the store because the store's path is made from it. Members
    // are destroyed in reverse order, so the store writes its last changes while the folder still
    // exists.
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::shared_ptr<FakeBus> m_bus = std::make_shared<FakeBus>();
    QDateTime m_now{QDate(2026, 7, 1), QTime(12, 34, 56)};
    // The window measures itself by the application's font.
    const TwipsScale m_twips = TwipsScale::forFont(QApplication::font());
};

TEST_F(MainWindowTest, ControlsHaveTheirNamesPlacesAndSizes)
{
    const auto window = open();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvandel"));

    // Places within the client area below the menu bar, designed in twips.
    const struct
    {
        const char *name;
        QRect geometry;
    } controls[] = {
        {"GetTemperatureLog", m_twips.toPixels(360, 0, 1695, 375)},
        {"grid", m_twips.toPixels(120, 360, 3975, 2775)},
    };
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        const QWidget *widget = child<QWidget>(*window, control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), window->centralWidget());
        EXPECT_EQ(widget->geometry(), control.geometry);
    }
    // QRect::bottom() is the last row inside the rectangle, not the one after it, hence the + 1: a
    // menu bar 22 pixels high at the top has its bottom at 21, and the central widget starts at
    // 22.
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(button(*window)->text(), QStringLiteral("&Get Temperature Log"));
    // Its caption fits its designed size, in the window's own font.
    EXPECT_LE(button(*window)->sizeHint().width(), button(*window)->width());
    EXPECT_EQ(button(*window)->font(), window->font());

    const QStatusBar *bar = child<QStatusBar>(*window, "sbStatusBar");
    ASSERT_NE(bar, nullptr);
    // The bar's height is converted with the vertical scale, and the bar is then expected flush
    // with the window's lower edge over its full width.
    const int barHeight = m_twips.toPixelsDown(270);
    EXPECT_EQ(bar->geometry(), QRect(0, window->height() - barHeight, window->width(), barHeight));
}

TEST_F(MainWindowTest, FileMenuHoldsExitWhichClosesAndSaves)
{
    const auto window = open();
    const QMenu *mnuFile = child<QMenu>(*window, "mnuFile");
    ASSERT_NE(mnuFile, nullptr);
    EXPECT_EQ(mnuFile->title(), QStringLiteral("&File"));
    // Export, Open from Archive, Open File, Save Report, Sign, Name, a
    // separator, Exit last.
    ASSERT_EQ(mnuFile->actions().size(), 8);
    EXPECT_EQ(mnuFile->actions().value(4)->objectName(), QStringLiteral("mnuFileSign"));
    QAction *mnuFileExit = mnuFile->actions().constLast();
    EXPECT_EQ(mnuFileExit->objectName(), QStringLiteral("mnuFileExit"));
    EXPECT_EQ(mnuFileExit->text(), QStringLiteral("E&xit"));
    EXPECT_TRUE(mnuFileExit->shortcut().isEmpty());

    // The bounds are taken while the window is still open, so the comparison does not depend on
    // what a hidden window reports. Triggering the action runs the close and its save before
    // trigger() returns, so the store can be read straight afterwards.
    const QRect outer = window->frameGeometry();
    mnuFileExit->trigger();

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), storedFor(outer));
}

TEST_F(MainWindowTest, TheHelpMenuComesAfterViewAndShowsTheLegalNotices)
{
    const auto window = open();
    QStringList titles;
    for (const QAction *menu : window->menuBar()->actions())
        titles << menu->text();
    // Guards the mid() below, which needs at least two titles. Only the last two are compared, so
    // menus may be added before View without touching this test.
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.mid(titles.size() - 2), (QStringList{QStringLiteral("&View"), QStringLiteral("&Help")}));

    const QMenu *mnuHelp = child<QMenu>(*window, "mnuHelp");
    ASSERT_NE(mnuHelp, nullptr);
    ASSERT_EQ(mnuHelp->actions().size(), 2);
    QAction *about = mnuHelp->actions().at(0);
    QAction *aboutQt = mnuHelp->actions().at(1);
    EXPECT_EQ(about->text(), QStringLiteral("&About Orvandel"));
    EXPECT_EQ(aboutQt->text(), QStringLiteral("About &Qt"));

    // The watcher must exist before the first trigger, because it collects the message boxes shown
    // during its lifetime. They are kept in the order shown: front() is the program's notices and
    // back() is Qt's own box.
    ModalWatcher watcher;
    about->trigger();
    aboutQt->trigger();
    ASSERT_EQ(watcher.seen().size(), 2u);
    const SeenMessage &notices = watcher.seen().front();
    EXPECT_EQ(notices.title, QStringLiteral("About Orvandel"));
    EXPECT_EQ(notices.textFormat, Qt::PlainText);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Orvandel \\d+\\.\\d+")).match(notices.text).hasMatch())
            << notices.text.toStdString();
    // qVersion() is the version of the Qt library in use at run time, so the expected notice
    // follows the library the test runs with.
    for (const QString &part : {QStringLiteral("GPL-3.0-or-later"), QStringLiteral("NO WARRANTY"),
                                QStringLiteral("Qt %1 (LGPL-3.0)").arg(QLatin1String(qVersion())),
                                QStringLiteral("QCustomPlot (GPL-3.0-or-later)")})
        EXPECT_TRUE(notices.text.contains(part)) << part.toStdString();
    EXPECT_EQ(watcher.seen().back().title, QStringLiteral("About Qt"));
}

TEST_F(MainWindowTest, StatusBarShowsStatusDateAndTimeInSunkenPanels)
{
    // Set before the window opens, since the panels' texts are formed then, and declared first so
    // that it is undone last, after the window is gone.
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    const auto window = open();
    const struct
    {
        const char *name;
        const char *text;
    } panels[] = {{"statusPanel", "Status"}, {"datePanel", "01.07.26"}, {"timePanel", "12:34"}};
    // Starts one below zero so that a first panel placed at x = 0 still passes the strict
    // comparison; after that, each panel must start to the right of the one before.
    int left = -1;
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.name);
        const QLabel *label = child<QLabel>(*window, panel.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QLatin1String(panel.text));
        EXPECT_EQ(label->frameStyle(), QFrame::Panel | QFrame::Sunken);
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignLeft));
        EXPECT_GE(label->width(), 96);
        EXPECT_GT(label->x(), left); // left to right in this order
        left = label->x();
    }
    // The first panel takes up what the others leave.
    const int statusWidth = child<QLabel>(*window, "statusPanel")->width();
    // Widening the window by 100 pixels must widen the first panel by exactly 100, which leaves
    // nothing for the date and time panels.
    window->resize(window->width() + 100, window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(*window, "statusPanel")->width(), statusWidth + 100);
}

TEST_F(MainWindowTest, TheStatusBarKeepsItsTimeCurrentByItself)
{
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    m_now = QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59, 980));
    const auto window = open();
    const QLabel *date = child<QLabel>(*window, "datePanel");
    const QLabel *time = child<QLabel>(*window, "timePanel");
    EXPECT_EQ(time->text(), QStringLiteral("23:59"));

    // The test's clock stands still until it is assigned, so it must be moved past midnight by
    // hand. A refresh that ran before this line would read 23:59 again.
    m_now = QDateTime(QDate(2026, 7, 2), QTime(0, 0, 0, 5));
    // The refresh is due at the minute, 20 ms after the window opened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->text() == QStringLiteral("00:00"); }, 2000));
    // Checked without a wait of its own: the date has to change no later than the time does, or
    // the bar would show 00:00 beside yesterday's date.
    EXPECT_EQ(date->text(), QStringLiteral("02.07.26"));
}

TEST_F(MainWindowTest, TheTableHoldsTheFocusAndTabMovesToTheButton)
{
    const auto window = open();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // can be judged only after activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), grid(*window));

    // A QTableView by default uses Tab to go from cell to cell. The focus reaches the button only
    // while the grid has that turned off, and without it a keyboard user could not leave the
    // table.
    QTest::keyClick(grid(*window), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(*window));
}

TEST_F(MainWindowTest, AfterStartTheTableShowsItsHeaderAndOneEmptyRow)
{
    const auto window = open();
    const QTableView *table = grid(*window);
    const QAbstractItemModel *model = table->model();

    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
    // The leading blank belongs to the heading as displayed. The copied text and the name read by
    // a screen reader leave it out, as other tests here check.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Celsius"));
    EXPECT_TRUE(model->index(0, 0).data().toString().isEmpty());
    EXPECT_EQ(table->columnWidth(0), m_twips.toPixelsAcross(2100));
    EXPECT_EQ(table->columnWidth(1), m_twips.toPixelsAcross(1100));
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(MainWindowTest, LoadRestoresThePlacementThenCreatesTheProviderThenSetsUpTheTable)
{
    store("1500", "3000", "4500", "6000");
    MainWindow window(m_store, [this] { return m_now; });
    bool asked = false;

    // The lambda runs in the middle of load(), which makes the order visible: the stored placement
    // must already be applied, while the first column must not have its designed width yet. Only
    // after load() returns is that width expected.
    window.load([&] {
        asked = true;
        EXPECT_EQ(window.frameGeometry(), pixelsFor(1500, 3000, 4500, 6000));
        EXPECT_NE(grid(window)->columnWidth(0), m_twips.toPixelsAcross(2100));
        return std::make_unique<FakeProvider>(m_bus);
    });

    // Without this check the expectations inside the lambda would pass unnoticed if load() never
    // called it.
    EXPECT_TRUE(asked);
    EXPECT_NE(window.accessProvider(), nullptr);
    EXPECT_EQ(grid(window)->columnWidth(0), m_twips.toPixelsAcross(2100));
}

TEST_F(MainWindowTest, TheFirstStartOpensAtTheDefaultOuterPlacement)
{
    const auto window = open();
    // 1000, 1000, 6500, 6500 twips, frame included.
    EXPECT_EQ(window->frameGeometry(), pixelsFor(1000, 1000, 6500, 6500));
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    // The larger window leaves the controls as designed.
    EXPECT_EQ(grid(*window)->geometry(), m_twips.toPixels(120, 360, 3975, 2775));
}

TEST_F(MainWindowTest, APlacementComesBackAsItWasLeftAndDoesNotDrift)
{
    const QRect placements[] = {{100, 120, 500, 400}, {300, 50, 250, 300}};
    for (const QRect &outer : placements) {
        SCOPED_TRACE(testing::Message() << outer.x() << ',' << outer.y());
        {
            const auto window = open();
            place(*window, outer);
            window->close();
        }
        EXPECT_EQ(stored(), storedFor(outer));
        // Each round reads the placement, opens with it and saves it again. An error of one pixel
        // in converting to twips and back would show in the first round or add up in the second.
        // The second placement starts from the store the first one left, so it also covers
        // overwriting existing values.
        for (int start = 0; start < 2; ++start) {
            const auto window = open();
            EXPECT_EQ(window->frameGeometry(), outer);
            window->close();
        }
    }
}

TEST_F(MainWindowTest, ClosingMinimizedKeepsTheStoredPlacement)
{
    // The comma makes a rewrite visible: a save formats numbers with a point, so the text "1234,5"
    // can only survive if closing wrote nothing.
    store("1234,5", "300", "4500", "6000");
    const auto window = open();
    window->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());

    window->close();

    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1234,5"), QStringLiteral("300"),
                                     QStringLiteral("4500"), QStringLiteral("6000")}));
}

TEST_F(MainWindowTest, ClosingMaximizedSavesItsBoundsAndTheNextStartIsNormal)
{
    QRect maximized;
    {
        const auto window = open();
        window->showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isMaximized());
        maximized = window->frameGeometry();
        // If the maximized bounds equalled the default placement, the checks below would pass even
        // when nothing had been saved, so the test stops here in that case.
        ASSERT_NE(maximized, pixelsFor(1000, 1000, 6500, 6500));
        window->close();
    }
    EXPECT_EQ(stored(), storedFor(maximized));

    const auto window = open();
    // The maximized state itself does not come back: the next window has the same outer bounds but
    // is a normal window, which the user can move and resize.
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    EXPECT_EQ(window->frameGeometry(), maximized);
}

TEST_F(MainWindowTest, AnUnreadableValueGivesItsDefaultAndIsLeftForTheNextSave)
{
    // Each value falls back by itself: "abc" gives the default left of 1000 and "nan" the default
    // width of 6500, while 300 and 6000 are used as stored. "nan" matters because Qt's number
    // parsing accepts it, so a successful parse is not enough to make a value usable.
    store("abc", "300", "nan", "6000");
    const auto window = open();

    EXPECT_EQ(window->frameGeometry(), pixelsFor(1000, 300, 6500, 6000));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("abc"), QStringLiteral("300"),
                                     QStringLiteral("nan"), QStringLiteral("6000")}));
    const QRect outer = window->frameGeometry();
    window->close();
    EXPECT_EQ(stored(), storedFor(outer));
}

TEST_F(MainWindowTest, AWindowWhoseTitleBarIsOffEveryScreenComesBackOntoThePrimaryOne)
{
    // The offscreen test screen is 800 x 800 pixels at the origin.
    const QRect firstPlace = pixelsFor(1000, 1000, 0, 0);
    // What decides is whether the title bar can be reached, not whether some of the window shows.
    // At 700 and 400 wide, a window runs past the right edge at 800 but keeps its place. At a top
    // of -369 and 600 high, its lower part is still on the screen, yet it is moved. The size is
    // kept unless it exceeds the screen: 1000 by 900 becomes 800 by 800 at the origin.
    const struct
    {
        const char *what;
        QRect left; // where the window was left
        QRect expected;
    } cases[] = {
        {"partly on the screen", {700, 500, 400, 300}, {700, 500, 400, 300}},
        {"right of the screen", {1000, 100, 400, 300}, {firstPlace.topLeft(), QSize(400, 300)}},
        {"below the screen", {100, 1000, 400, 300}, {firstPlace.topLeft(), QSize(400, 300)}},
        {"its title bar above the screen", {100, -369, 400, 600},
         {firstPlace.topLeft(), QSize(400, 600)}},
        {"larger than the screen, off it", {10000, 0, 1000, 900}, {0, 0, 800, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList left = storedFor(c.left);
        m_store.setValue(QStringLiteral("Settings/MainLeft"), left.at(0));
        m_store.setValue(QStringLiteral("Settings/MainTop"), left.at(1));
        m_store.setValue(QStringLiteral("Settings/MainWidth"), left.at(2));
        m_store.setValue(QStringLiteral("Settings/MainHeight"), left.at(3));
        const auto window = open();
        EXPECT_EQ(window->frameGeometry(), c.expected);
        // Bringing the window back onto the screen changes only where it opens. The store keeps
        // the old values until a close saves new ones.
        EXPECT_EQ(stored(), left);
    }
}

TEST_F(MainWindowTest, AClickFillsTheTableAndMakesTheLastTemperatureCurrent)
{
    threeSamplesOnTheBus();
    const auto window = open();

    clickAndWait(*window);

    const QAbstractItemModel *model = grid(*window)->model();
    ASSERT_EQ(model->rowCount(), 3);
    const QString times[] = {timeText(12, 1), timeText(12, 11), timeText(12, 21)};
    // The raw samples are sixteenths of a degree: 328 / 16 = 20.5, 336 / 16 = 21 and -52 / 16 =
    // -3.25. Whole degrees appear without decimals, and the sign is kept.
    const char *celsius[] = {"20.5", "21", "-3.25"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model->index(row, 0).data().toString(), times[row]);
        EXPECT_EQ(model->index(row, 1).data().toString(), QLatin1String(celsius[row]));
    }
    EXPECT_EQ(grid(*window)->currentIndex(), model->index(2, 1));
    // Each run opens an adapter of its own and must give it back. One left open would not show in
    // the table, so the bus counts them.
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);
}

TEST_F(MainWindowTest, AltGPressesTheButton)
{
    threeSamplesOnTheBus();
    const auto window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The key goes to the window, not to the button, so it is the caption's mnemonic that has to
    // find the button.
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);

    // A mnemonic shows the button pressed for a moment before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_bus->adaptersOpened.load() == 1; }, 2000));
    // Safe to wait for the end only now that an adapter has been opened. Right after the key press
    // no download is running yet, and this wait would return at once.
    waitForTheRunToEnd(*window);
    EXPECT_EQ(grid(*window)->model()->rowCount(), 3);
}

TEST_F(MainWindowTest, TheLastRowIsScrolledIntoViewAfterALongDownload)
{
    // Far more rows than the window can show, so the last one is out of sight unless the view
    // scrolls to it.
    m_bus->raw.assign(5000, 320);
    m_bus->raw.back() = 400;
    const auto window = open();

    clickAndWait(*window);
    QCoreApplication::processEvents();

    QTableView *table = grid(*window);
    const QModelIndex last = table->model()->index(4999, 1);
    EXPECT_EQ(table->currentIndex(), last);
    // The cell's whole rectangle must lie inside the viewport; a row cut off at the lower edge
    // does not count as visible.
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(last)));
}

TEST_F(MainWindowTest, NoDeviceIsSaidInAPlainMessageAndTheTableStaysAsItWas)
{
    threeSamplesOnTheBus();
    const auto window = open();
    clickAndWait(*window);
    QTableView *table = grid(*window);
    // Moves the current cell away from the last temperature, where a successful download puts it,
    // so that a refill or a reset of the current cell would be noticed below.
    table->setCurrentIndex(table->model()->index(1, 0));
    const QString firstTime = table->model()->index(0, 0).data().toString();

    m_bus->devicePresent = false;
    ModalWatcher watcher;
    clickAndWait(*window);

    ASSERT_EQ(watcher.seen().size(), 1u);
    const test::SeenMessage &message = watcher.seen().front();
    EXPECT_EQ(message.title, QStringLiteral("Orvandel"));
    EXPECT_EQ(message.text, QStringLiteral("No Quillometer devices found"));
    EXPECT_EQ(message.textFormat, Qt::PlainText);
    // A missing device is not treated as an error: the box has no icon, whereas a failed download
    // shows the critical one.
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    EXPECT_EQ(message.buttons, QMessageBox::Ok);
    EXPECT_NE(message.modality, Qt::NonModal);

    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), firstTime);
    EXPECT_EQ(table->currentIndex(), table->model()->index(1, 0));
    // One adapter for the first download and one for the run that found no device: the early end
    // must give its adapter back too.
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 2);
}

TEST_F(MainWindowTest, ALoggerWithoutSamplesLeavesTheTableAsItWas)
{
    const auto window = open();
    ModalWatcher watcher;

    // The bus has no samples unless a test puts some there. Such a run ends without a message box,
    // and the table keeps its single empty row instead of dropping to none.
    clickAndWait(*window);

    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(grid(*window)->model()->rowCount(), 1);
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);
}

TEST_F(MainWindowTest, AnEmptySecondDownloadSaysTheEarlierOneIsStillShown)
{
    threeSamplesOnTheBus();
    const auto window = open();
    clickAndWait(*window);
    // Changed only between runs, after clickAndWait() has seen the first one end, because a
    // running download reads the samples from its own thread.
    m_bus->raw.clear();

    clickAndWait(*window);

    const auto *panel = child<ElidingLabel>(*window, "statusPanel");
    const QString said = QStringLiteral("The logger held no samples; the earlier download is still shown");
    EXPECT_EQ(panel->text(), said);
    EXPECT_EQ(grid(*window)->model()->rowCount(), 3);
    // Too long for the panel at the first start's size: cut with an
    // ellipsis, and whole where a tooltip or a screen reader reads it.
    EXPECT_TRUE(panel->shownText().endsWith(QStringLiteral("…")));
    // The ellipsis is a single character, so chopping one off leaves the visible beginning, which
    // must match the full sentence letter by letter.
    EXPECT_TRUE(said.startsWith(panel->shownText().chopped(1)));
    EXPECT_EQ(panel->toolTip(), said);
    EXPECT_EQ(panel->accessibleName(), said);
}

TEST_F(MainWindowTest, AFailedDownloadIsReportedAndTheNextOneWorks)
{
    const struct
    {
        const char *operation;
        // With openAdapter failing there is no adapter to give back, hence 0. The other three fail
        // after it was opened, hence 1. The bus lives through all the rounds, so its counter is
        // set back to zero in each.
        int adaptersGivenBack; // after the failed download
    } failures[] = {{"openAdapter", 0}, {"findFirstDevice", 1}, {"getSampleLog", 1}, {"getAt", 1}};
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.operation);
        threeSamplesOnTheBus();
        m_bus->failingOperation = QLatin1String(failure.operation);
        // Only one failure is armed. The operation's name stays set on the bus, yet the second
        // click succeeds, which shows that the window and its provider recover without a restart.
        m_bus->failures = 1;
        m_bus->adaptersGivenBack = 0;
        const auto window = open();
        QTableView *table = grid(*window);

        {
            // The inner block ends this watcher before the next one starts, so the later check for
            // no messages is not confused by the error seen here.
            ModalWatcher watcher;
            clickAndWait(*window);

            ASSERT_EQ(watcher.seen().size(), 1u);
            const test::SeenMessage &message = watcher.seen().front();
            EXPECT_EQ(message.title, QStringLiteral("Orvandel"));
            EXPECT_EQ(message.icon, QMessageBox::Critical);
            EXPECT_TRUE(message.text.contains(QLatin1String(failure.operation)))
                << message.text.toStdString();
            EXPECT_TRUE(message.text.contains(QStringLiteral("the adapter stopped answering")))
                << message.text.toStdString();
        }
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(table->model()->rowCount(), 1);
        EXPECT_TRUE(table->model()->index(0, 0).data().toString().isEmpty());
        EXPECT_EQ(m_bus->adaptersGivenBack.load(), failure.adaptersGivenBack);

        ModalWatcher watcher;
        clickAndWait(*window);
        EXPECT_TRUE(watcher.seen().empty());
        EXPECT_EQ(table->model()->rowCount(), 3);
        EXPECT_EQ(m_bus->adaptersGivenBack.load(), failure.adaptersGivenBack + 1);
    }
}

TEST_F(MainWindowTest, TheDevicesWordsAreShownAsTheySaidThemNeverAsMarkup)
{
    // A failed download and the failed give-back after it: two lines.
    const QString said = QStringLiteral("<b>bus</b> & <i>x</i><br>");
    threeSamplesOnTheBus();
    m_bus->failingOperation = QStringLiteral("getAt");
    m_bus->failures = 1;
    m_bus->failureText = said;
    const auto window = open();
    ModalWatcher watcher;

    clickAndWait(*window);

    ASSERT_EQ(watcher.seen().size(), 1u);
    const test::SeenMessage &message = watcher.seen().front();
    EXPECT_EQ(message.textFormat, Qt::PlainText);
    // The message ends with the device's words unchanged, followed by the call that failed:
    // getAt(0), the reading of the first sample. The tags and the ampersand must arrive as typed,
    // which the plain text format keeps from being rendered.
    EXPECT_TRUE(message.text.endsWith(QStringLiteral(": %1 (getAt(0))").arg(said))) << message.text.toStdString();
}

TEST_F(MainWindowTest, CopyPutsTheSelectedRowsOnTheClipboardAsTabSeparatedText)
{
    threeSamplesOnTheBus();
    const auto window = open();
    clickAndWait(*window);
    QTableView *table = grid(*window);
    const QAbstractItemModel *model = table->model();
    // Only temperature cells are selected, yet the expected text has both columns: copying goes by
    // the rows touched, not by the cells. The second copy below selects only a time cell and
    // expects the same.
    table->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 1)),
                                    QItemSelectionModel::ClearAndSelect);
    // Cleared so that the wait below cannot be satisfied by text left from an earlier copy.
    QGuiApplication::clipboard()->clear();

    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);

    // The text is made beside the window.
    const QString firstTwo = QStringLiteral("Time\tDeg. Celsius\n") + copiedTimeText(12, 1)
                             + QStringLiteral("\t20.5\n") + copiedTimeText(12, 11) + QStringLiteral("\t21\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == firstTwo; }, 5000))
            << QGuiApplication::clipboard()->text().toStdString();

    // The same from the table's context menu.
    EXPECT_EQ(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *copy = table->findChild<QAction *>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(table->actions().contains(copy));
    table->selectionModel()->select(model->index(2, 0), QItemSelectionModel::ClearAndSelect);
    copy->trigger();
    const QString third = QStringLiteral("Time\tDeg. Celsius\n") + copiedTimeText(12, 21) + QStringLiteral("\t-3.25\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == third; }, 5000))
            << QGuiApplication::clipboard()->text().toStdString();
}

// View > Units: two exclusive choices with their own letters; °F shows at
// once in the table, its copy and the chart, and is kept for the next start.
// A stored unit that is none reads as °C.
TEST_F(MainWindowTest, ViewUnitsSwitchesTheTableTheCopyAndTheChartAndIsKept)
{
    // Stored before the window opens, which is when the unit is read. The Celsius action being
    // checked below shows that the unknown word was not taken as a choice.
    m_store.setValue(QStringLiteral("Settings/TemperatureUnit"), QStringLiteral("Kelvin"));
    threeSamplesOnTheBus();
    auto window = open();
    clickAndWait(*window);

    const QMenu *units = child<QMenu>(*window, "mnuViewUnits");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->title(), QStringLiteral("&Units"));
    EXPECT_TRUE(child<QMenu>(*window, "mnuView")->actions().contains(units->menuAction()));
    QAction *celsius = window->findChild<QAction *>(QStringLiteral("mnuViewUnitsCelsius"));
    QAction *fahrenheit = window->findChild<QAction *>(QStringLiteral("mnuViewUnitsFahrenheit"));
    ASSERT_NE(celsius, nullptr);
    ASSERT_NE(fahrenheit, nullptr);
    EXPECT_EQ(units->actions(), (QList<QAction *>{celsius, fahrenheit}));
    EXPECT_EQ(celsius->text(), QStringLiteral("&Celsius"));
    EXPECT_EQ(fahrenheit->text(), QStringLiteral("&Fahrenheit"));
    EXPECT_TRUE(celsius->isCheckable() && fahrenheit->isCheckable());
    EXPECT_TRUE(celsius->isChecked());
    EXPECT_FALSE(fahrenheit->isChecked());

    fahrenheit->trigger();
    EXPECT_FALSE(celsius->isChecked());
    // Written when the choice is made, not at close, so it is checked while the window is still
    // open.
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/TemperatureUnit")).toString(), QStringLiteral("F"));
    QTableView *table = grid(*window);
    const QAbstractItemModel *model = table->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Fahrenheit"));
    // Its longer heading is never cut.
    EXPECT_GE(table->columnWidth(1), table->horizontalHeader()->sectionSizeHint(1));
    // The column may grow to fit the longer heading but must not fall below its designed width,
    // whichever of the two is larger.
    EXPECT_GE(table->columnWidth(1), m_twips.toPixelsAcross(1100));
    // The same three samples, converted without a new download: 20.5 × 9 / 5 + 32 = 68.9, 21 gives
    // 69.8 and -3.25 gives 26.15.
    const char *shown[] = {"68.9", "69.8", "26.15"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->index(row, 1).data().toString(), QLatin1String(shown[row])) << row;
    EXPECT_TRUE(table->accessibleDescription().contains(QStringLiteral("degrees Fahrenheit")));
    EXPECT_EQ(window->chart()->plot()->yAxis->label(), QStringLiteral("°F"));

    table->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(0, 1)),
                                    QItemSelectionModel::ClearAndSelect);
    QGuiApplication::clipboard()->clear();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QStringLiteral("Time\tDeg. Fahrenheit\n") + copiedTimeText(12, 1) + QStringLiteral("\t68.9\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == copied; }, 5000))
            << QGuiApplication::clipboard()->text().toStdString();

    // The first window is closed and destroyed before the next one opens. The new one downloads
    // nothing, so its checked action and heading can come only from the store.
    window->close();
    window.reset();
    window = open();
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("mnuViewUnitsFahrenheit"))->isChecked());
    EXPECT_EQ(grid(*window)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Fahrenheit"));
    EXPECT_GE(grid(*window)->columnWidth(1), grid(*window)->horizontalHeader()->sectionSizeHint(1));
    window->findChild<QAction *>(QStringLiteral("mnuViewUnitsCelsius"))->trigger();
    EXPECT_EQ(grid(*window)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Deg. Celsius"));
    // Back in Celsius the column returns to exactly its designed width instead of staying as wide
    // as Fahrenheit needed.
    EXPECT_EQ(grid(*window)->columnWidth(1), m_twips.toPixelsAcross(1100));
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/TemperatureUnit")).toString(), QStringLiteral("C"));
}

// Every row of a long log: the text is made beside the window, which goes on
// at once, and the clipboard gets every row.
TEST_F(MainWindowTest, CopyOfEveryRowOfALongLogIsMadeBesideTheWindow)
{
    const qsizetype samples = 1048576;
    m_bus->raw = std::vector<qint32>(size_t(samples), 328);
    const auto window = open();
    clickAndWait(*window);
    QTableView *table = grid(*window);
    table->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Read straight after the key press: the clipboard is still empty, so the text was not built
    // inside the key's handling, where a million rows would hold up the window.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 30000));
    const QString text = QGuiApplication::clipboard()->text();
    // One line for each sample and one for the heading, each ending in a line break: 1048576 + 1 =
    // 1048577.
    EXPECT_EQ(text.count(u'\n'), samples + 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Time\tDeg. Celsius\n") + copiedTimeText(12, 1)
                                + QStringLiteral("\t20.5\n")));
}

TEST_F(MainWindowTest, TheTimeCellsTooltipAndAccessibleDescriptionCarryTheUtcOffset)
{
    threeSamplesOnTheBus();
    const auto window = open();
    clickAndWait(*window);
    EXPECT_EQ(grid(*window)->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("2026-07-01T12:01:00+02:00"));
    // A screen reader hears it too, not only the mouse.
    QAccessibleTableInterface *table =
            QAccessible::queryAccessibleInterface(grid(*window))->tableInterface();
    ASSERT_NE(table, nullptr);
    // cellAt() counts rows of data without the header, so row 1 is the second sample, taken at
    // 12:11. The offset of +02:00 is Berlin's summer time in July.
    QAccessibleInterface *cell = table->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Description), QStringLiteral("2026-07-01T12:11:00+02:00"));
}

TEST_F(MainWindowTest, ScreenReadersFindNoNamelessPartAndTheTrimmedColumnTitle)
{
    const auto window = open();
    // Every visible part of the status bar has a role and a name.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(window->statusBar());
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->childCount(); ++i) {
        // Hidden parts are passed over, since a screen reader does not present them. Client is the
        // role Qt reports for a widget that has none of its own, so it is refused below just like
        // no role at all.
        QAccessibleInterface *part = bar->child(i);
        if (part->state().invisible)
            continue;
        SCOPED_TRACE(part->object() ? part->object()->metaObject()->className() : "?");
        EXPECT_NE(part->role(), QAccessible::NoRole);
        EXPECT_NE(part->role(), QAccessible::Client);
        EXPECT_FALSE(part->text(QAccessible::Name).isEmpty());
    }
    // The header's described leading blank is not spoken.
    QStringList headers;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid(*window));
    // The table's accessible children hold header cells and data cells together, so the column
    // titles are picked out by their role.
    for (int i = 0; i < table->childCount(); ++i) {
        if (table->child(i)->role() == QAccessible::ColumnHeader)
            headers << table->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Time"), QStringLiteral("Deg. Celsius")}));
}

TEST_F(MainWindowTest, ALocaleChangeShowsAtOnce)
{
    threeSamplesOnTheBus();
    const auto window = open();
    clickAndWait(*window);

    // The default locale is changed first and the event sent afterwards, because the window reads
    // the default while handling it. sendEvent() returns after the handling, so the new texts can
    // be checked without waiting.
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(window.get(), &change);

    EXPECT_EQ(child<QLabel>(*window, "datePanel")->text(), QStringLiteral("01.07.26"));
    EXPECT_EQ(grid(*window)->model()->index(0, 1).data().toString(), QStringLiteral("20,5"));
}

TEST_F(MainWindowTest, ControlsTellAssistiveTechnologyWhatTheyAre)
{
    const auto window = open();
    const struct
    {
        const char *name;
        const char *accessibleName;
    } controls[] = {{"GetTemperatureLog", "Get Temperature Log"},
                    {"grid", "Temperature log"},
                    {"statusPanel", "Status"}};
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        QWidget *widget = child<QWidget>(*window, control.name);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QLatin1String(control.accessibleName));
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
    }
}

TEST_F(MainWindowTest, TheStatusPanelsSpeakTheirValuesAndFollowThem)
{
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    m_now = QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59, 980));
    const auto window = open();
    QLabel *status = child<QLabel>(*window, "statusPanel");
    QLabel *date = child<QLabel>(*window, "datePanel");
    QLabel *time = child<QLabel>(*window, "timePanel");
    const auto spoken = [](const QLabel *panel) {
        // queryAccessibleInterface() takes a non-const object, hence the cast; the panel's text is
        // only read.
        return QAccessible::queryAccessibleInterface(const_cast<QLabel *>(panel))->text(QAccessible::Name);
    };
    EXPECT_EQ(spoken(status), QStringLiteral("Status"));
    EXPECT_EQ(spoken(date), QStringLiteral("01.07.26"));
    EXPECT_EQ(spoken(time), QStringLiteral("23:59"));

    m_now = QDateTime(QDate(2026, 7, 2), QTime(0, 0, 0, 5));
    // An ASSERT, so that the download starts only after the midnight refresh has been seen; the
    // spoken date and time checked afterwards must be those of the new day.
    ASSERT_TRUE(QTest::qWaitFor([&] { return time->text() == QStringLiteral("00:00"); }, 2000));
    threeSamplesOnTheBus();
    clickAndWait(*window);

    EXPECT_EQ(spoken(date), QStringLiteral("02.07.26"));
    EXPECT_EQ(spoken(time), QStringLiteral("00:00"));
    // The status panel's accessible name has to follow its text; a name set once at the start
    // would still say "Status" here.
    EXPECT_EQ(spoken(status), QStringLiteral("3 samples"));
    // What each value is stays said beside it.
    for (const QLabel *panel : {status, date, time}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(const_cast<QLabel *>(panel))
                         ->text(QAccessible::Description)
                         .isEmpty());
    }
}

TEST_F(MainWindowTest, AFailedSaveOfThePlacementIsSaidAndTheWindowStillCloses)
{
    // A file where the store's folder would be: no user, root included, can write there.
    QFile blocker(m_dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through "config", which is an ordinary file, so the folder needed for the
    // settings cannot be created and the save must fail. The window is built by hand because
    // open() would give it the fixture's store.
    QSettings unwritable(m_dir.filePath(QStringLiteral("config/Orvandel.conf")), QSettings::IniFormat);
    MainWindow window(unwritable, [this] { return m_now; });
    window.load([this] { return std::make_unique<FakeProvider>(m_bus); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Starts just before the close, so that the text compared below is what closing wrote and not
    // output from opening the window.
    testsupport::StandardErrorCapture standardError;

    EXPECT_TRUE(window.close());

    EXPECT_FALSE(window.isVisible());
    // The message must name the store's file and then give a reason. ".conf: " is 7 characters
    // long, so the first line break has to come at least one character after it. With an empty
    // reason it would stand exactly at that position and the check would fail, as it would with no
    // line break at all.
    const QString said = standardError.text();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The window's placement could not be saved to ")
                                + unwritable.fileName() + QStringLiteral(": ")))
        << said.toStdString();
    // The reason follows the name, on the same line.
    EXPECT_GT(said.indexOf(u'\n'), said.indexOf(QStringLiteral(".conf: ")) + 7) << said.toStdString();
}

} // namespace
} // namespace orvandel::app
