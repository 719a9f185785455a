/*
 * Builds two exclusive, checkable menu actions, with the one for the unit read from the settings
 * checked. A click leads to choose(), which updates the unit, stores it and then announces it.
 */
#include "unitchoice.h"

#include "stats/unitsetting.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>

namespace orvandel::app {

UnitChoice::UnitChoice(QSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_unit(stats::readUnit(settings))
{
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    const auto add = [this](const QString &text, const QString &name, log::TemperatureUnit unit) {
        QAction *action = m_group->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(unit == m_unit);
        // triggered comes from a user's click, not from setChecked(), so building the menu neither
        // saves nor signals.
        connect(action, &QAction::triggered, this, [this, unit] { choose(unit); });
    };
    add(tr("&Celsius"), QStringLiteral("mnuViewUnitsCelsius"), log::TemperatureUnit::Celsius);
    add(tr("&Fahrenheit"), QStringLiteral("mnuViewUnitsFahrenheit"), log::TemperatureUnit::Fahrenheit);
}

QList<QAction *> UnitChoice::actions() const
{
    return m_group->actions();
}

void UnitChoice::choose(log::TemperatureUnit unit)
{
    // Clicking the action already checked still triggers it; nothing is saved or announced then.
    if (unit == m_unit)
        return;
    m_unit = unit;
    stats::saveUnit(m_settings, unit);
    emit unitChanged(unit);
}

} // namespace orvandel::app
