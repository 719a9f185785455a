/*
 * Drives the real main window for the tests, finding its button and grid by object name.
 * Construction loads the component before showing the window; getTemperatureLog() keeps the event
 * loop running until the download has ended.
 */
#include "programwindow.h"

#include "platform/devicecomponentloader.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace orvandel::hardening {

void PrintTo(const TableSnapshot &table, std::ostream *out)
{
    *out << table.times.size() << " rows, current (" << table.currentRow << ", "
         << table.currentColumn << "):";
    // Twelve rows at most; the first line still gives the full count.
    for (qsizetype row = 0; row < table.times.size() && row < 12; ++row)
        *out << "\n  " << table.times[row].toStdString() << " | " << table.celsius[row].toStdString();
}

ProgramWindow::ProgramWindow(QSettings &store)
    : m_window(std::make_unique<app::MainWindow>(store))
{
    m_window->load([] { return platform::DeviceComponentLoader().createProvider(); });
    m_window->show();
    // A fatal assertion can't be used in a constructor, so a window that never appears is recorded
    // and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

ProgramWindow::~ProgramWindow() = default;

void ProgramWindow::getTemperatureLog()
{
    auto *button = m_window->findChild<QPushButton *>(QStringLiteral("GetTemperatureLog"));
    // Leaves only this function; the caller continues unless it checks for the failure.
    ASSERT_NE(button, nullptr);
    button->click();
    // The download runs on a thread of its own; a message it shows is
    // answered meanwhile by whoever the test set up to answer it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isDownloading(); }, 60000))
        << "the download did not end";
}

QTableView *ProgramWindow::grid() const
{
    auto *grid = m_window->findChild<QTableView *>(QStringLiteral("grid"));
    EXPECT_NE(grid, nullptr);
    return grid;
}

TableSnapshot ProgramWindow::table() const
{
    TableSnapshot snapshot;
    const QTableView *view = grid();
    // grid() has already recorded the failure; the caller gets no rows and a current cell of (-1,
    // -1).
    if (!view)
        return snapshot;
    const QAbstractItemModel *model = view->model();
    // Both lists grow together, which PrintTo relies on when it indexes them by one row number.
    for (int row = 0; row < model->rowCount(); ++row) {
        snapshot.times << model->index(row, 0).data().toString();
        snapshot.celsius << model->index(row, 1).data().toString();
    }
    snapshot.currentRow = view->currentIndex().row();
    snapshot.currentColumn = view->currentIndex().column();
    return snapshot;
}

} // namespace orvandel::hardening
