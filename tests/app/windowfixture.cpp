/*
 * Works the main window through widgets and actions found by their object names, so a name changed
 * in the application has to change here too. A dialog is handled by a WhenModal set up before the
 * step that opens it, since its timer has to fire while that step is still waiting in the dialog.
 * Waits run the event loop, and one that times out records a failure without ending the test.
 */
#include "windowfixture.h"

#include "app/archiveshelf.h"
#include "app/temperaturetablemodel.h"

#include "whenmodal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace orvandel::app::test {

std::unique_ptr<MainWindow> WindowFixture::open()
{
    auto window = std::make_unique<MainWindow>(m_store);
    // Each provider made here shares m_bus, so a test sets what the device holds through the
    // fixture, as with m_bus->raw.
    window->load([this] { return std::make_unique<FakeProvider>(m_bus); });
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

void WindowFixture::download(MainWindow &window)
{
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("GetTemperatureLog")), Qt::LeftButton);
    // The run goes on a thread of its own, and so does the keeping.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isDownloading(); }, 10000));
    auto *shelf = window.findChild<ArchiveShelf *>();
    // Asked only after the download has ended, as the archive gets the log from it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shelf->isKeeping(); }, 10000));
}

QString WindowFixture::status(const MainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("statusPanel"))->text();
}

QTableView *WindowFixture::grid(const MainWindow &window)
{
    return window.findChild<QTableView *>(QStringLiteral("grid"));
}

const log::TemperatureLog &WindowFixture::shownLog(const MainWindow &window)
{
    // The cast is unchecked: a proxy model put between grid and table would break it.
    return static_cast<TemperatureTableModel *>(grid(window)->model())->log();
}

QString WindowFixture::exportAs(MainWindow &window, int filter, const QString &path)
{
    QString openedIn;
    WhenModal<QFileDialog> driver([&](QFileDialog &dialog) {
        // Read first, because setDirectory below replaces the folder the dialog opened in.
        openedIn = dialog.directory().absolutePath();
        dialog.selectNameFilter(dialog.nameFilters().value(filter));
        // Qt emits this signal when a user picks a filter, not on selectNameFilter, so it is sent
        // by hand.
        emit dialog.filterSelected(dialog.nameFilters().value(filter));
        // As a user would: to the folder, then the name typed in.
        const QFileInfo file(path);
        dialog.setDirectory(file.absolutePath());
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file.fileName());
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // QFileDialog's version.
        static_cast<QDialog &>(dialog).accept();
    });
    // Ctrl+E reaches the window only while it is the active one.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(driver.seen());
    return openedIn;
}

void WindowFixture::saveReportAs(MainWindow &window, const QString &path, bool withSamples)
{
    WhenModal<QFileDialog> driver([&](QFileDialog &dialog) {
        const QFileInfo file(path);
        dialog.setDirectory(file.absolutePath());
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file.fileName());
        dialog.findChild<QCheckBox *>(QStringLiteral("reportWithSamples"))->setChecked(withSamples);
        static_cast<QDialog &>(dialog).accept();
    });
    // Returns once the dialog is closed; the report itself may still be being written.
    window.findChild<QAction *>(QStringLiteral("mnuFileSaveReport"))->trigger();
    EXPECT_TRUE(driver.seen());
}

QStringList WindowFixture::entries(const QString &folder)
{
    // Without "." and "..", an empty folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace orvandel::app::test
