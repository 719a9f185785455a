#include "temperaturelog.h"

namespace orvandel::log {

TemperatureLog::TemperatureLog(qint64 firstSampleSecsSinceEpoch, qint64 intervalSecs,
                               std::vector<double> celsius, QString deviceAddress)
    : m_firstSampleSecs(firstSampleSecsSinceEpoch),
      m_intervalSecs(intervalSecs),
      m_celsius(std::move(celsius)),
      m_deviceAddress(std::move(deviceAddress))
{
}

QDateTime TemperatureLog::localTimeAt(qsizetype index) const
{
    // The system's rules for the sample's own instant, so rows on either side
    // of a daylight-saving change each show the time the clock showed then.
    return QDateTime::fromSecsSinceEpoch(secsSinceEpochAt(index), Qt::LocalTime);
}

} // namespace orvandel::log
