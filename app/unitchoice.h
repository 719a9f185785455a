#pragma once

#include "log/temperatureunit.h"

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QSettings;

namespace orvandel::app {

// View > Units: degrees Celsius or Fahrenheit for everything the window
// shows, exports and reports, one of two checked actions, kept in the
// settings ("TemperatureUnit") for the next start.
class UnitChoice final : public QObject
{
    Q_OBJECT

public:
    // `settings` must outlive this object.
    UnitChoice(QSettings &settings, QObject *parent = nullptr);

    log::TemperatureUnit unit() const { return m_unit; }
    QList<QAction *> actions() const;

signals:
    // The user chose another unit; it is kept already.
    void unitChanged(orvandel::log::TemperatureUnit unit);

private:
    void choose(log::TemperatureUnit unit);

    QSettings &m_settings;
    log::TemperatureUnit m_unit;
    QActionGroup *m_group = nullptr;
};

} // namespace orvandel::app
