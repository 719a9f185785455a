#include "limitssettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include <cmath>

namespace orvandel::stats {

namespace {

// Nothing is colder than absolute zero; a limit below it is no reading of a setting.
constexpr double kAbsoluteZeroCelsius = -273.15;

std::optional<double> storedLimit(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return std::nullopt;
    return limitFromText(value.toString());
}

} // namespace

const QString LimitsSettings::lowerKey = QStringLiteral("Settings/LimitLower");
const QString LimitsSettings::upperKey = QStringLiteral("Settings/LimitUpper");
const QString LimitsSettings::delayKey = QStringLiteral("Settings/AlarmDelayMinutes");
const QString LimitsSettings::delayModeKey = QStringLiteral("Settings/AlarmDelayMode");

QString limitText(double celsius)
{
    return QLocale::c().toString(celsius, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> limitFromText(const QString &text)
{
    bool ok = false;
    const double celsius = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(celsius) || celsius < kAbsoluteZeroCelsius)
        return std::nullopt;
    return celsius;
}

Limits LimitsSettings::read() const
{
    Limits limits;
    limits.lower = storedLimit(m_store, lowerKey);
    limits.upper = storedLimit(m_store, upperKey);
    if (!isOrdered(limits.lower, limits.upper)) {
        // Which of the two is wrong cannot be told; neither is trusted.
        limits.lower.reset();
        limits.upper.reset();
    }
    bool ok = false;
    const int minutes = m_store.value(delayKey).toString().trimmed().toInt(&ok);
    limits.delayMinutes = ok && minutes >= 0 ? minutes : 0;
    const QString mode = m_store.value(delayModeKey).toString();
    limits.delayMode = mode == u"Total" ? DelayMode::Total : DelayMode::Consecutive;
    return limits;
}

bool LimitsSettings::save(const Limits &limits)
{
    m_errorString.clear();
    if (limits.lower)
        m_store.setValue(lowerKey, limitText(*limits.lower));
    else
        m_store.remove(lowerKey);
    if (limits.upper)
        m_store.setValue(upperKey, limitText(*limits.upper));
    else
        m_store.remove(upperKey);
    m_store.setValue(delayKey, QString::number(limits.delayMinutes));
    m_store.setValue(delayModeKey, limits.delayMode == DelayMode::Total
                                           ? QStringLiteral("Total")
                                           : QStringLiteral("Consecutive"));
    m_store.sync();
    switch (m_store.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        m_errorString = QCoreApplication::translate("LimitsSettings", "Cannot write %1.")
                                .arg(m_store.fileName());
        return false;
    case QSettings::FormatError:
        break;
    }
    m_errorString = QCoreApplication::translate("LimitsSettings", "%1 is not a settings file.")
                            .arg(m_store.fileName());
    return false;
}

} // namespace orvandel::stats
