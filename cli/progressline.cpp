#include "progressline.h"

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
    if (lastMs <= firstMs)
        return 0;
    return double(lastRead - firstRead) * 1000.0 / double(lastMs - firstMs);
}

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return Text::tr("%1 s").arg(seconds);
    if (seconds < 3600)
        return Text::tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return Text::tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString progressText(const download::RunProgress &progress, double samplesPerSecond,
                     const QLocale &locale)
{
    using download::RunStage;
    switch (progress.stage) {
    case RunStage::Starting:
    case RunStage::SearchingBus:
        return Text::tr("Searching the bus for a logger…");
    case RunStage::ReadingRecording:
        return Text::tr("Reading the logger's recording…");
    case RunStage::ReadingSamples:
        break;
    case RunStage::GivingBack:
    case RunStage::Finished:
        return Text::tr("Giving the adapter back…");
    }

    const QString read = locale.toString(progress.samplesRead);
    if (progress.sampleCount < 0)
        return Text::tr("Read %1 samples").arg(read);
    QString text = Text::tr("Read %1 of %2 samples").arg(read, locale.toString(progress.sampleCount));
    if (samplesPerSecond > 0) {
        const qint64 left = qMax<qint64>(progress.sampleCount - progress.samplesRead, 0);
        text += Text::tr(", %1 per second, %2 left")
                        .arg(locale.toString(qint64(std::llround(samplesPerSecond))),
                             durationText(qint64(std::ceil(double(left) / samplesPerSecond))));
    }
    return text;
}

} // namespace orvandel::cli
