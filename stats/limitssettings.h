#pragma once

#include "stats/limits.h"

#include <QString>

class QSettings;

namespace orvandel::stats {

// The limits per user, in the store's "Settings" group beside the windows'
// placement: the limits as texts with a point, in °C, either may be absent;
// the delay in whole minutes; its mode "Consecutive" or "Total". The warning
// limits the same way under keys of their own, all four absent when there
// are none.
class LimitsSettings final
{
public:
    // `store` must outlive this object.
    explicit LimitsSettings(QSettings &store) : m_store(store) {}

    // A value that cannot be read, or limits that are not in order, read as
    // absent; a corrupt delay or mode as its default. The store keeps what it
    // holds until the next save.
    Limits read() const;

    // False when the store could not be written; errorString() says why.
    bool save(const Limits &limits);
    QString errorString() const { return m_errorString; }

    static const QString lowerKey;
    static const QString upperKey;
    static const QString delayKey;
    static const QString delayModeKey;
    static const QString warningLowerKey;
    static const QString warningUpperKey;
    static const QString warningDelayKey;
    static const QString warningDelayModeKey;

private:
    QSettings &m_store;
    QString m_errorString;
};

// A limit as the store keeps it: the shortest text with a point that reads
// back as the same number.
QString limitText(double celsius);
std::optional<double> limitFromText(const QString &text);

} // namespace orvandel::stats
