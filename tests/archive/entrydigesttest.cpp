/*
 * Pins entry digests to fixed hex values: the rows vary only the algorithm, workstation and user,
 * while the other fields and the samples stay the same. A second test checks that an algorithm
 * name outside the known ones is reported as unknown and yields no digest.
 */
#include "archive/archiveentry.h"
#include "archive/entrydigest.h"
#include "archive/samplebytes.h"

#include <gtest/gtest.h>

namespace {

using namespace orvandel::archive;

struct KnownDigest
{
    QLatin1String digestAlgorithm;
    const char *workstation;
    const char *user;
    // Worked out apart from the program, from the bytes the digest covers.
    const char *hex;
};

// The digests stored entries carry must never change, or every entry kept
// before would open as damaged.
TEST(EntryDigestTest, DigestsAreTheKnownOnes)
{
    // Each algorithm runs with both names empty and with both filled.
    const KnownDigest cases[] = {
            {kBlake2b256Digest, "", "", "6c22df071dd0828db7f6f3511d2d99f9de74da3ee9b2bf1ac4eb3e541805c1c9"},
            {kBlake2b256Digest, "front-desk", "anna",
             "6cb7961075f0795d2f5d25d6aafa91c1d612a17a28765f219a8c81704222e935"},
            {kSha256Digest, "", "", "7b5b525c1344582ab26ff541f0f89c23b2195f4e70cfd3833cd5ef5685d352ed"},
            {kSha256Digest, "front-desk", "anna",
             "3c67e5cb2886fa58fea42c6195319df7b5264f7f765722ff66076e8cfcf5d59f"},
    };
    // -0.0 compares equal to 0.0 but has another sign bit, so losing the sign would change the
    // bytes digested.
    const QByteArray samples = sampleBytes({4.5, -0.0, 8.25});
    for (const KnownDigest &known : cases) {
        ArchiveEntry entry;
        entry.deviceAddress = QStringLiteral("6A00000012345621");
        entry.firstSampleMsecsSinceEpoch = 1'760'000'000'000;
        entry.intervalSecs = 600;
        // Set by hand to match the three samples above.
        entry.sampleCount = 3;
        entry.downloadedMsecsSinceEpoch = 1'765'000'000'000;
        entry.programVersion = QStringLiteral("0.9");
        entry.workstation = QString::fromLatin1(known.workstation);
        entry.user = QString::fromLatin1(known.user);
        entry.digestAlgorithm = known.digestAlgorithm;
        EXPECT_TRUE(isKnownDigest(entry.digestAlgorithm));
        // toHex() writes lower-case digits, so the expected text must too.
        EXPECT_EQ(entryDigest(entry, samples).toHex(), QByteArray(known.hex))
                << known.digestAlgorithm.data() << " " << known.workstation;
    }
}

TEST(EntryDigestTest, AnUnknownDigestGivesNothing)
{
    ArchiveEntry entry;
    entry.deviceAddress = QStringLiteral("6A00000012345621");
    // A null name, another algorithm, and a spelling that must not pass for the known SHA-256
    // name.
    for (const QString &name : {QString(), QStringLiteral("md5"), QStringLiteral("SHA-256")}) {
        entry.digestAlgorithm = name;
        EXPECT_FALSE(isKnownDigest(name)) << name.toStdString();
        // Known digests have 32 bytes (64 hex digits), so empty cannot be mistaken for one.
        EXPECT_TRUE(entryDigest(entry, "bytes").isEmpty()) << name.toStdString();
    }
}

} // namespace
