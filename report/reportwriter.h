#pragma once

#include "export/writecontrol.h"
#include "log/temperatureunit.h"
#include "stats/logstatistics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace orvandel::report {

// The archived download a report is of, for the Signatures block on its
// first page.
struct SignedRecord final
{
    qint64 entryId = 0;
    // Its digest; the report shows its first 16 hex digits.
    QByteArray digest;
    // The workstation and the account of the first download.
    QString workstation;
    QString user;
    qint64 downloadedMsecsSinceEpoch = 0;
    struct Line final
    {
        // The signature as it reads.
        QString signature;
        // What an assessment decided, as it reads; empty for none.
        QString assessment = {};
    };
    // Oldest first.
    std::vector<Line> signatures;
};

struct ReportSettings final
{
    QString programName;
    QString programVersion;
    QDateTime madeAt;
    QLocale locale;
    // An appendix with every sample, a page at a time.
    bool withSamples = false;
    // The logger's name and location as the archive names it; empty for
    // none, as they are unless given.
    QString loggerName = {};
    QString loggerLocation = {};
    // Of every temperature in the report.
    log::TemperatureUnit unit = log::TemperatureUnit::Celsius;
};

// The PDF/A report of a log against its limits: what made it and when, the
// time zone of its times, the device and the recording, the limits, the
// verdict at its head, the statistics, the longest twenty excursions on a
// page of their own, the longest twenty beyond the warning limits on the
// next when there are any, a vector chart of the whole log, the summary per local
// day and, when asked for, every sample with the mark of a limit it is
// beyond; "Page k of n" on every page. A local time that happens
// twice, in the hour the clocks go back, carries its UTC offset. Needs a
// QGuiApplication for its fonts.
class ReportWriter final
{
    Q_DECLARE_TR_FUNCTIONS(ReportWriter)

public:
    ReportWriter(const stats::LogStatistics &statistics, ReportSettings settings);

    // Writes the report to `path` whole, or leaves the file as it was. Empty
    // on success or when stopped by a cancel request, else what failed, with
    // the path. `control`, when given, counts pages as its rows and is asked
    // for a cancel request after each page, and every few thousand samples
    // while the appendix's columns are measured before the first.
    QString write(const QString &path, exporting::WriteControl *control = nullptr) const;

    // The log is this archived download: its Signatures block goes on the
    // first page. None for a log that was not archived.
    void setSignedRecord(SignedRecord record) { m_signedRecord = std::move(record); }

    // Letter where the user's country uses it, A4 elsewhere.
    static QPageSize::PageSizeId pageSizeFor(const QLocale &locale);

private:
    // The logger and the recording, for the document's metadata.
    QString subject() const;
    // The logger by its name and location, when it has them, and address.
    QString loggerText() const;

    const stats::LogStatistics &m_statistics;
    ReportSettings m_settings;
    std::optional<SignedRecord> m_signedRecord;
};

} // namespace orvandel::report
