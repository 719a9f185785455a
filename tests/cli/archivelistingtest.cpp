#include "cli/archivelisting.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

archive::ArchiveEntry entry(qint64 id, const char *device)
{
    archive::ArchiveEntry kept;
    kept.id = id;
    kept.deviceAddress = QString::fromLatin1(device);
    kept.firstSampleMsecsSinceEpoch = 1700049900000;
    kept.intervalSecs = 600;
    kept.sampleCount = 3;
    kept.downloadedMsecsSinceEpoch = kept.lastDownloadedMsecsSinceEpoch = 1700053500000;
    kept.workstation = QStringLiteral("desk");
    kept.user = QStringLiteral("lab");
    return kept;
}

// Ids of every width stand right-aligned under the widest, each line's
// columns start where the header's do, and no line ends in padding.
TEST(ArchiveListingTest, TheTableKeepsNarrowIdsAlignedUnderTheWidest)
{
    QByteArray written;
    QBuffer buffer(&written);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeArchiveTable({entry(1234, "A1"), entry(42, "B22"), entry(7, "C333")},
                                  QLocale(QLocale::English, QLocale::UnitedStates), buffer));

    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 7) << written.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("   ID  Device  First sample")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("-----  ------  ")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith("1,234  A1      ")) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).startsWith("   42  B22     ")) << lines.at(3).toStdString();
    EXPECT_TRUE(lines.at(4).startsWith("    7  C333    ")) << lines.at(4).toStdString();
    EXPECT_EQ(lines.at(5), QByteArray("3 downloads"));
    const qsizetype userColumn = lines.at(0).indexOf("User");
    for (qsizetype i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_FALSE(lines.at(i).endsWith(' '));
        if (i >= 2) {
            EXPECT_EQ(lines.at(i).indexOf("lab"), userColumn);
        }
    }
}

} // namespace
} // namespace orvandel::cli
