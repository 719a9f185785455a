// Any bytes as a file given to File > Open File. A file refused is refused
// with a message that names it and a line of it; a file read gives a
// plausible log that the writer writes and the reader reads back as the
// same log.

#include "export/logwriter.h"
#include "export/machinecsvreader.h"
#include "log/plausibility.h"

#include <QBuffer>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using orvandel::exporting::MachineCsvReader;

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

bool sameSample(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A zone with a daylight-saving change, and never the machine's own.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray contents(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("input.csv");
    const MachineCsvReader::Result read = MachineCsvReader::read(contents, name);
    if (!read.log) {
        static const QRegularExpression named(QStringLiteral("^input\\.csv, line ([0-9]+): ."));
        const QRegularExpressionMatch match = named.match(read.error);
        if (!match.hasMatch())
            fault("the error names no file and line", read.error);
        if (match.captured(1).toLongLong() > contents.count('\n') + 1)
            fault("the error names a line beyond the file", read.error);
        return 0;
    }
    if (!read.error.isEmpty())
        fault("a log read with an error", read.error);
    if (read.log->size() > 1 && read.log->intervalSecs() <= 0)
        fault("samples read without an interval", read.error);
    if (const QString wrong = orvandel::log::implausibility(*read.log); !wrong.isEmpty())
        fault("an implausible log read", wrong);

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    if (!orvandel::exporting::LogWriter(orvandel::exporting::Format::MachineCsv).write(*read.log, written))
        fault("the log read cannot be written", QString());
    const MachineCsvReader::Result again = MachineCsvReader::read(written.data(), name);
    if (!again.log)
        fault("what the writer wrote is refused", again.error);
    if (again.log->size() != read.log->size()
        || (read.log->size() > 0
            && again.log->firstSampleSecsSinceEpoch() != read.log->firstSampleSecsSinceEpoch())
        || (read.log->size() > 1 && again.log->intervalSecs() != read.log->intervalSecs()))
        fault("the times do not read back", QString::fromUtf8(written.data().left(200)));
    for (qsizetype i = 0; i < read.log->size(); ++i) {
        if (!sameSample(again.log->celsiusAt(i), read.log->celsiusAt(i)))
            fault("a sample does not read back", QString::number(read.log->celsiusAt(i)));
    }
    return 0;
}
