/*
 * Carries limits between a Limits value and a QSettings store, as text that does not depend on the
 * user's locale. Reading goes key by key through helpers that turn unreadable text into an absent
 * limit or a default, then drops a pair that is out of order, so a damaged store still gives
 * limits that can be used. Saving writes the same keys, removes those of absent limits, and syncs
 * before it asks the store for its status.
 */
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

int storedDelay(const QSettings &store, const QString &key)
{
    // toInt clears ok for empty, fractional or overflowing text, so a missing key, "1.5" and "-5"
    // all give 0.
    bool ok = false;
    const int minutes = store.value(key).toString().trimmed().toInt(&ok);
    return ok && minutes >= 0 ? minutes : 0;
}

DelayMode storedDelayMode(const QSettings &store, const QString &key)
{
    // The match is exact, case included: "total" reads as Consecutive.
    return store.value(key).toString() == u"Total" ? DelayMode::Total : DelayMode::Consecutive;
}

// Which of the two is wrong cannot be told; neither is trusted.
void dropUnordered(std::optional<double> &lower, std::optional<double> &upper)
{
    // A pair with one limit missing counts as ordered, so a single limit survives; 5 and 5 do not,
    // and both go.
    if (isOrdered(lower, upper))
        return;
    lower.reset();
    upper.reset();
}

void storeLimit(QSettings &store, const QString &key, const std::optional<double> &celsius)
{
    // An absent limit must take its key with it, or the next read would bring back the value saved
    // before.
    if (celsius)
        store.setValue(key, limitText(*celsius));
    else
        store.remove(key);
}

QString delayModeText(DelayMode mode)
{
    // These words must stay the ones storedDelayMode compares with.
    return mode == DelayMode::Total ? QStringLiteral("Total") : QStringLiteral("Consecutive");
}

} // namespace

// Stores already written hold these exact keys: after a change here, read() would find nothing
// under the old one and fall back to absent or the default.
const QString LimitsSettings::lowerKey = QStringLiteral("Settings/LimitLower");
const QString LimitsSettings::upperKey = QStringLiteral("Settings/LimitUpper");
const QString LimitsSettings::delayKey = QStringLiteral("Settings/AlarmDelayMinutes");
const QString LimitsSettings::delayModeKey = QStringLiteral("Settings/AlarmDelayMode");
const QString LimitsSettings::warningLowerKey = QStringLiteral("Settings/WarningLimitLower");
const QString LimitsSettings::warningUpperKey = QStringLiteral("Settings/WarningLimitUpper");
const QString LimitsSettings::warningDelayKey = QStringLiteral("Settings/WarningDelayMinutes");
const QString LimitsSettings::warningDelayModeKey = QStringLiteral("Settings/WarningDelayMode");

QString limitText(double celsius)
{
    return QLocale::c().toString(celsius, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> limitFromText(const QString &text)
{
    bool ok = false;
    const double celsius = QLocale::c().toDouble(text.trimmed(), &ok);
    // A NaN compares false with everything, so the test against absolute zero alone would let it
    // through.
    if (!ok || !std::isfinite(celsius) || celsius < kAbsoluteZeroCelsius)
        return std::nullopt;
    return celsius;
}

Limits LimitsSettings::read() const
{
    Limits limits;
    limits.lower = storedLimit(m_store, lowerKey);
    limits.upper = storedLimit(m_store, upperKey);
    dropUnordered(limits.lower, limits.upper);
    limits.delayMinutes = storedDelay(m_store, delayKey);
    limits.delayMode = storedDelayMode(m_store, delayModeKey);
    limits.warningLower = storedLimit(m_store, warningLowerKey);
    limits.warningUpper = storedLimit(m_store, warningUpperKey);
    dropUnordered(limits.warningLower, limits.warningUpper);
    // Asked after the pair is checked: when both warning limits were dropped, the delay and mode
    // keep their defaults, and the result equals limits that never had a warning.
    if (limits.anyWarning()) {
        limits.warningDelayMinutes = storedDelay(m_store, warningDelayKey);
        limits.warningDelayMode = storedDelayMode(m_store, warningDelayModeKey);
    }
    return limits;
}

bool LimitsSettings::save(const Limits &limits)
{
    m_errorString.clear();
    storeLimit(m_store, lowerKey, limits.lower);
    storeLimit(m_store, upperKey, limits.upper);
    m_store.setValue(delayKey, QString::number(limits.delayMinutes));
    m_store.setValue(delayModeKey, delayModeText(limits.delayMode));
    storeLimit(m_store, warningLowerKey, limits.warningLower);
    storeLimit(m_store, warningUpperKey, limits.warningUpper);
    if (limits.anyWarning()) {
        m_store.setValue(warningDelayKey, QString::number(limits.warningDelayMinutes));
        m_store.setValue(warningDelayModeKey, delayModeText(limits.warningDelayMode));
    } else {
        m_store.remove(warningDelayKey);
        m_store.remove(warningDelayModeKey);
    }
    // setValue and remove may only change what QSettings holds in memory; sync writes it out, so
    // the status below covers this save.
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
