// The runs in the status bar, wired alike without the window: Esc while any
// runs, what each says in the status panel, why one failed in a box.

#include "app/statusbarrun.h"
#include "app/statusbarruns.h"
#include "app/statuspanels.h"
#include "app/twips.h"

#include "modalwatcher.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

using test::ModalWatcher;

// A run the test starts, stops and speaks for.
class HandRun final : public StatusBarRun
{
public:
    bool isRunning() const override { return m_running; }
    // Only counts the request and leaves m_running as it is, so the test decides when a run ends.
    void cancel() override { ++cancels; }

    // The state changes before the signal goes out, so a slot that asks isRunning() gets the new
    // answer.
    void setRunning(bool running)
    {
        m_running = running;
        emit runningChanged(running);
    }

    int cancels = 0;

private:
    bool m_running = false;
};

class StatusBarRunsTest : public ::testing::Test
{
protected:
    QString panelText() const { return m_window.findChild<QLabel *>(QStringLiteral("statusPanel"))->text(); }
    QString panelToolTip() const
    {
        return m_window.findChild<QLabel *>(QStringLiteral("statusPanel"))->toolTip();
    }

    // The order of these members matters: the panels are built from the window, and m_runs from
    // both. The two runs come last and are therefore destroyed first, while m_runs still exists.
    QMainWindow m_window;
    StatusPanels m_panels{*m_window.statusBar(), TwipsScale::forFont(QApplication::font()),
                          [] { return QDateTime(QDate(2026, 7, 1), QTime(12, 0)); }};
    StatusBarRuns m_runs{m_window, m_panels};
    HandRun m_first;
    HandRun m_second;
};

TEST_F(StatusBarRunsTest, EscIsThereWhileAnyRunGoesAndStopsThemAll)
{
    m_runs.add(&m_first);
    m_runs.add(&m_second);
    QAction *esc = m_runs.cancelAction();
    EXPECT_EQ(esc->shortcut(), QKeySequence(Qt::Key_Escape));
    // A shortcut works only for an action that a widget holds, here the window itself.
    EXPECT_TRUE(m_window.actions().contains(esc));
    EXPECT_FALSE(esc->isEnabled());

    m_first.setRunning(true);
    EXPECT_TRUE(esc->isEnabled());
    m_second.setRunning(true);
    // One run ends while the other goes on; switching Esc off at any end would be too early here.
    m_first.setRunning(false);
    // The second still runs.
    EXPECT_TRUE(esc->isEnabled());

    // Shortcuts are matched in the active window, so it is shown and activated before the key is
    // sent.
    m_window.show();
    QApplication::setActiveWindow(&m_window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    // Each is asked; one that does not run ignores it itself.
    EXPECT_EQ(m_first.cancels, 1);
    EXPECT_EQ(m_second.cancels, 1);

    m_second.setRunning(false);
    EXPECT_FALSE(esc->isEnabled());
    // A disabled action's shortcut does not fire, so the count stays at 1.
    QTest::keyClick(&m_window, Qt::Key_Escape);
    EXPECT_EQ(m_second.cancels, 1);
}

TEST_F(StatusBarRunsTest, WhatARunSaysShowsInTheStatusPanelWithItsToolTip)
{
    m_runs.add(&m_first);
    // The run has not been started: what it says is shown all the same.
    emit m_first.statusChanged(QStringLiteral("Exporting a.csv…"), QStringLiteral("/tmp/a.csv"));
    EXPECT_EQ(panelText(), QStringLiteral("Exporting a.csv…"));
    EXPECT_EQ(panelToolTip(), QStringLiteral("/tmp/a.csv"));
    auto *panel = m_window.findChild<QLabel *>(QStringLiteral("statusPanel"));
    // Assistive technology is given the panel's text as its name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name),
              QStringLiteral("Exporting a.csv…"));

    // Without a tooltip of its own the panel's tells its whole text.
    emit m_first.statusChanged(QStringLiteral("Export cancelled; nothing was written."), {});
    EXPECT_EQ(panelToolTip(), QStringLiteral("Export cancelled; nothing was written."));
}

TEST_F(StatusBarRunsTest, WhyARunFailedShowsAsPlainTextWithItsRunsIcon)
{
    m_runs.add(&m_first);
    // The icon is chosen for each run when it is added; m_first, added without one, gets Critical.
    m_runs.add(&m_second, QMessageBox::Warning);
    m_window.setWindowTitle(QStringLiteral("Orvandel"));
    // Has to exist before the signals, since both boxes have been noted by the time the second
    // emit returns.
    ModalWatcher watcher;
    emit m_first.failed(QStringLiteral("Cannot write \"<b>a.csv\": File too large"));
    emit m_second.failed(QStringLiteral("Not CSV for programs"));

    ASSERT_EQ(watcher.seen().size(), 2u);
    // As rich text the <b> would vanish into bold type, and the file's name would read wrong.
    EXPECT_EQ(watcher.seen()[0].text, QStringLiteral("Cannot write \"<b>a.csv\": File too large"));
    EXPECT_EQ(watcher.seen()[0].textFormat, Qt::PlainText);
    EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.seen()[0].title, QStringLiteral("Orvandel"));
    EXPECT_EQ(watcher.seen()[1].icon, QMessageBox::Warning);
}

} // namespace
} // namespace orvandel::app
