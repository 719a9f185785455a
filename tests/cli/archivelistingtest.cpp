/*
 * Checks how archived downloads are listed, as an aligned table for reading and as CSV. Small
 * helpers make the entries and signatures, a writer puts them into a QBuffer over a byte array,
 * and the test splits those bytes into lines to compare them. Signatures are passed separately
 * from the entries and find their row through the entry's id.
 */
#include "cli/archivelisting.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

// Only the id and device vary between entries. Name and location stay unset, which is why those
// columns come out empty below.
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
    ASSERT_TRUE(writeArchiveTable({entry(1234, "A1"), entry(42, "B22"), entry(7, "C333")}, {},
                                  QLocale(QLocale::English, QLocale::UnitedStates), buffer));

    const QList<QByteArray> lines = written.split('\n');
    // Header, rule, three rows and the count make six lines; the seventh piece is the empty one
    // after the final line break.
    ASSERT_EQ(lines.size(), 7) << written.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("   ID  Device  Name  Location  First sample")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("-----  ------  ")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith("1,234  A1      ")) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).startsWith("   42  B22     ")) << lines.at(3).toStdString();
    EXPECT_TRUE(lines.at(4).startsWith("    7  C333    ")) << lines.at(4).toStdString();
    EXPECT_EQ(lines.at(5), QByteArray("3 downloads"));
    // indexOf counts bytes, so the comparison below relies on the columns before User taking
    // equally many bytes in each line.
    const qsizetype userColumn = lines.at(0).indexOf("User");
    for (qsizetype i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_FALSE(lines.at(i).endsWith(' '));
        if (i >= 2) {
            EXPECT_EQ(lines.at(i).indexOf("lab"), userColumn);
        }
    }
}

// Ties a signature to an entry by id alone, so a test can list signatures in any order among the
// entries.
archive::Signature signature(qint64 entryId, archive::Meaning meaning, const char *role)
{
    archive::Signature signed_;
    signed_.entryId = entryId;
    signed_.meaning = meaning;
    signed_.role = QLatin1String(role);
    return signed_;
}

// Each entry's signatures, oldest first, in the column before the logger's
// name and location; an unsigned entry's is empty.
TEST(ArchiveListingTest, EachEntryListsItsSignaturesAsMeaningAndRole)
{
    // The two for entry 2 are split by one for entry 1, so the writer has to gather them by id and
    // still keep alice before bob.
    const std::vector<archive::Signature> signatures{
        signature(2, archive::Meaning::Reviewed, "alice"), signature(1, archive::Meaning::Assessed, "carol"),
        signature(2, archive::Meaning::Approved, "bob")};
    QByteArray csv;
    QBuffer csvBuffer(&csv);
    ASSERT_TRUE(csvBuffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeArchiveCsv({entry(2, "A1"), entry(1, "B2"), entry(3, "C3")}, signatures, csvBuffer));
    const QList<QByteArray> lines = csv.split('\n');
    // Header, three rows and an empty last piece. Rows end in CR LF, so splitting at the line feed
    // leaves the \r that the checks below expect. The rows follow the order of the entries passed
    // in, 2, 1, 3, not their ids.
    ASSERT_EQ(lines.size(), 5) << csv.toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(",user,signatures,name,location\r")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(",lab,reviewed:alice;approved:bob,,\r")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(",lab,assessed:carol,,\r")) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(",lab,,,\r")) << lines.at(3).toStdString();

    QByteArray table;
    QBuffer tableBuffer(&table);
    ASSERT_TRUE(tableBuffer.open(QIODevice::WriteOnly));
    // Only entry 2 is listed, so carol's signature on entry 1 must not show up.
    ASSERT_TRUE(writeArchiveTable({entry(2, "A1")}, signatures, QLocale::c(), tableBuffer));
    EXPECT_TRUE(table.split('\n').at(0).endsWith("User  Signatures")) << table.toStdString();
    // Here the signatures come last. User is four characters wide, so lab gets one space of
    // padding and then the two between columns.
    EXPECT_TRUE(table.split('\n').at(2).endsWith("lab   reviewed:alice;approved:bob")) << table.toStdString();
}

} // namespace
} // namespace orvandel::cli
