/*
 * Turns the raw progress of a run into one line of text. Readings of elapsed time and samples read
 * go into a sliding window, whose ends give the rate; the caller passes that rate on with the
 * progress, and the text derives the time left from it.
 */
#include "progressline.h"

#include "download/stagetexts.h"

#include <QCoreApplication>

#include <cmath>

namespace orvandel::cli {

namespace {

// The context translators find this file's texts under.
class Text final
{
    Q_DECLARE_TR_FUNCTIONS(ProgressLine)
};

} // namespace

void ReadingRate::record(qint64 elapsedMs, qint64 samplesRead)
{
    m_readings.emplace_back(elapsedMs, samplesRead);
    // Keep one reading older than the window, so the rate spans all of it.
    while (m_readings.size() > 2 && m_readings[1].first <= elapsedMs - windowMs)
        m_readings.pop_front();
}

double ReadingRate::samplesPerSecond() const
{
    if (m_readings.size() < 2)
        return 0;
    const auto &[firstMs, firstRead] = m_readings.front();
    const auto &[lastMs, lastRead] = m_readings.back();
    // Readings within the same millisecond would otherwise divide by zero.
    if (lastMs <= firstMs)
        return 0;
    // From 100 samples at 1000 ms to 160 at 4000 ms, this gives 60 * 1000 / 3000 = 20.
    return double(lastRead - firstRead) * 1000.0 / double(lastMs - firstMs);
}

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return Text::tr("%1 s").arg(seconds);
    if (seconds < 3600)
        return Text::tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Seconds are dropped from an hour on: 7625 gives 2 h 07 min.
    return Text::tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString progressText(const download::RunProgress &progress, double samplesPerSecond,
                     const QLocale &locale)
{
    using download::StageTexts;
    const QString stage = StageTexts::stage(progress.stage);
    if (progress.stage != download::RunStage::ReadingSamples)
        return stage;

    QString text = stage + u' '
            + StageTexts::samplesRead(progress.samplesRead, progress.sampleCount, locale);
    // A negative count leaves the total unknown, so no time left can be worked out.
    if (progress.sampleCount >= 0 && samplesPerSecond > 0) {
        const qint64 left = qMax<qint64>(progress.sampleCount - progress.samplesRead, 0);
        text += Text::tr(", %1 per second, %2 left")
                        .arg(locale.toString(qint64(std::llround(samplesPerSecond))),
                             durationText(qint64(std::ceil(double(left) / samplesPerSecond))));
    }
    return text;
}

} // namespace orvandel::cli
