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
// left empty for none, and the alarm delay with its mode. OK is offered only for limits
// that can stand, the lower below the upper; what is wrong is said beneath.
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

    QLineEdit *lowerEdit() const { return m_lower; }
    QLineEdit *upperEdit() const { return m_upper; }
    QSpinBox *delayBox() const { return m_delay; }
    QComboBox *modeBox() const { return m_mode; }

private:
    // The number in a field in degrees Celsius: none when empty, or false in
    // `ok` when no number. A field left as it was shown gives back the limit
    // it showed, which its rounded text in another unit might not quite be.
    std::optional<double> numberIn(const QLineEdit *edit, bool &ok) const;
    void check();

    QLocale m_locale;
    log::TemperatureUnit m_unit;
    stats::Limits m_shown;
    QLineEdit *m_lower = nullptr;
    QLineEdit *m_upper = nullptr;
    QSpinBox *m_delay = nullptr;
    QComboBox *m_mode = nullptr;
    QLabel *m_problem = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace orvandel::app
