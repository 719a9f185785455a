#pragma once

#include "app/mainwindow.h"
#include "log/temperaturelog.h"

#include "fakedeviceaccess.h"
#include "tests/support/scopedenvironment.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QTableView;

namespace orvandel::app::test {

// The window on a fake bus, with settings and an archive of the test's own,
// and what the tests of its features do with it as a user would.
class WindowFixture : public ::testing::Test
{
public:
    // File > Export… by Ctrl+E, the dialog's filter at `filter` and the file
    // `path` chosen in it; the folder the dialog opened in.
    static QString exportAs(MainWindow &window, int filter, const QString &path);
    // File > Save Report…, the file and the appendix chosen in its dialog.
    static void saveReportAs(MainWindow &window, const QString &path, bool withSamples);

protected:
    // Made, loaded and shown.
    std::unique_ptr<MainWindow> open();

    // A download to its end, kept in the archive before the test goes on.
    static void download(MainWindow &window);

    static QString status(const MainWindow &window);
    static QTableView *grid(const MainWindow &window);
    static const log::TemperatureLog &shownLog(const MainWindow &window);

    // Everything in `folder`, hidden files too.
    static QStringList entries(const QString &folder);

    QTemporaryDir m_dir;
    const QString m_archivePath = m_dir.filePath(QStringLiteral("archive.sqlite"));
    testsupport::ScopedEnvironment m_archive{"ORVANDEL_ARCHIVE", QFile::encodeName(m_archivePath)};
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::shared_ptr<FakeBus> m_bus = std::make_shared<FakeBus>();
};

} // namespace orvandel::app::test
