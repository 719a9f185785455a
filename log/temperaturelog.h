#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace orvandel::log {

// The samples of one download. Sample k was taken at the first sample's
// instant plus k intervals; instants are kept in UTC and turned into local
// time only when shown, so each one follows the time-zone rules of its own date.
class TemperatureLog final
{
public:
    TemperatureLog() = default;
    TemperatureLog(qint64 firstSampleSecsSinceEpoch, qint64 intervalSecs,
                   std::vector<double> celsius, QString deviceAddress = {});

    qsizetype size() const { return qsizetype(m_celsius.size()); }
    bool isEmpty() const { return m_celsius.empty(); }

    // Seconds since 1970-01-01 00:00 UTC of sample `index`.
    qint64 secsSinceEpochAt(qsizetype index) const
    {
        return m_firstSampleSecs + m_intervalSecs * index;
    }
    QDateTime localTimeAt(qsizetype index) const;
    double celsiusAt(qsizetype index) const { return m_celsius[size_t(index)]; }
    qint64 firstSampleSecsSinceEpoch() const { return m_firstSampleSecs; }
    qint64 intervalSecs() const { return m_intervalSecs; }
    const std::vector<double> &celsius() const { return m_celsius; }
    // The logger's address as its bus adapter gave it; empty when not known.
    const QString &deviceAddress() const { return m_deviceAddress; }

private:
    qint64 m_firstSampleSecs = 0;
    qint64 m_intervalSecs = 0;
    std::vector<double> m_celsius;
    QString m_deviceAddress;
};

} // namespace orvandel::log
