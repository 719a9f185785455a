#pragma once

#include "log/temperatureunit.h"
#include "stats/limits.h"

#include <QDialog>
#include <QLocale>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace orvandel::app {

// Limits…: the lower and upper limit in the user's locale and unit, either
// left empty for none, and the alarm delay with its mode; the warning limits
// the same way beneath. OK is offered only for limits that can stand, each
// lower below its upper; what is wrong is said beneath. Warning limits
// outside the alarm limits are allowed, with a note that says so.
class LimitsDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit LimitsDialog(const stats::Limits &limits, QWidget *parent = nullptr,
                          const QLocale &locale = QLocale(),
                          log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

    // The limits as entered, or none while they cannot stand; problem() says why.
    std::optional<stats::Limits> limits() const;
    QString problem() const;
    // That the warning limits are not inside the alarm limits, or empty.
    QString note() const;

    QLineEdit *lowerEdit() const { return m_lower; }
    QLineEdit *upperEdit() const { return m_upper; }
    QSpinBox *delayBox() const { return m_delay; }
    QComboBox *modeBox() const { return m_mode; }
    QLineEdit *warningLowerEdit() const { return m_warningLower; }
    QLineEdit *warningUpperEdit() const { return m_warningUpper; }
    QSpinBox *warningDelayBox() const { return m_warningDelay; }
    QComboBox *warningModeBox() const { return m_warningMode; }

private:
    // The number in a field in degrees Celsius: none when empty, or false in
    // `ok` when no number. A field left as it was shown gives back the limit
    // it showed, which its rounded text in another unit might not quite be.
    std::optional<double> numberIn(const QLineEdit *edit, bool &ok) const;
    // The limits as entered, whether or not they can stand.
    stats::Limits entered() const;
    void check();

    QLocale m_locale;
    log::TemperatureUnit m_unit;
    stats::Limits m_shown;
    QLineEdit *m_lower = nullptr;
    QLineEdit *m_upper = nullptr;
    QSpinBox *m_delay = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_warningLower = nullptr;
    QLineEdit *m_warningUpper = nullptr;
    QSpinBox *m_warningDelay = nullptr;
    QComboBox *m_warningMode = nullptr;
    QLabel *m_problem = nullptr;
    QLabel *m_note = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace orvandel::app
