// Any bytes as the archive file: opened (brought up to date when older, on
// this copy only), listed, and every entry opened. Nothing is taken from a
// length the file claims beyond what it holds, so the run stays within its
// memory limit; an entry opens as the log its row records, or is refused
// with a reason.

#include "archive/archive.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt SQL's drivers are plugins, found through the application.
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using orvandel::archive::Archive;
    using orvandel::archive::ArchiveEntry;

    const QString path = folder->filePath(QStringLiteral("archive.sqlite"));
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fault("cannot write the input to", path);
    }

    Archive archive(path);
    const Archive::Listing listing = archive.list();
    if (!archive.isOpen() && listing.error != archive.error())
        fault("a closed archive lists without its error", listing.error);
    for (const ArchiveEntry &listed : listing.entries) {
        const Archive::Opened opened = archive.read(listed.id);
        if (!opened.log) {
            if (opened.error.isEmpty())
                fault("an entry refused without a reason", QString::number(listed.id));
            continue;
        }
        if (!opened.error.isEmpty() || opened.damaged)
            fault("an entry opened with an error", opened.error);
        // The listing reads an index beside the rows, which damage may make
        // disagree with them; an entry opened is its row, digest checked.
        const ArchiveEntry &entry = opened.entry;
        if (entry.id != listed.id || opened.log->size() != entry.sampleCount)
            fault("an entry opened with another sample count than it records", QString::number(listed.id));
        if (opened.log->deviceAddress() != entry.deviceAddress
            || opened.log->firstSampleSecsSinceEpoch() != entry.firstSampleMsecsSinceEpoch / 1000)
            fault("an entry opened as another recording than it records", QString::number(listed.id));
    }
    return 0;
}
