#include "limitsdialog.h"

#include "log/displaytexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace orvandel::app {

LimitsDialog::LimitsDialog(const stats::Limits &limits, QWidget *parent, const QLocale &locale,
                           log::TemperatureUnit unit)
    : QDialog(parent), m_locale(locale), m_unit(unit), m_shown(limits)
{
    setObjectName(QStringLiteral("limitsDialog"));
    setWindowTitle(tr("Limits"));

    const auto text = [&](const std::optional<double> &celsius) {
        return celsius ? log::temperatureText(*celsius, m_locale, m_unit) : QString();
    };
    m_lower = new QLineEdit(text(limits.lower), this);
    m_lower->setObjectName(QStringLiteral("lowerLimit"));
    m_lower->setPlaceholderText(tr("None"));
    m_upper = new QLineEdit(text(limits.upper), this);
    m_upper->setObjectName(QStringLiteral("upperLimit"));
    m_upper->setPlaceholderText(tr("None"));
    m_delay = new QSpinBox(this);
    m_delay->setObjectName(QStringLiteral("alarmDelay"));
    m_delay->setRange(0, 60 * 24 * 365);
    m_delay->setSuffix(tr(" min"));
    m_delay->setValue(limits.delayMinutes);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("alarmDelayMode"));
    m_mode->addItem(tr("In one excursion"));
    m_mode->addItem(tr("In all excursions on one side"));
    m_mode->setCurrentIndex(limits.delayMode == stats::DelayMode::Total ? 1 : 0);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("limitsProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);

    auto *form = new QFormLayout(this);
    form->addRow(tr("&Lower limit (%1):").arg(log::unitSymbol(m_unit)), m_lower);
    form->addRow(tr("&Upper limit (%1):").arg(log::unitSymbol(m_unit)), m_upper);
    form->addRow(tr("Alarm &delay:"), m_delay);
    form->addRow(tr("Delay &counted:"), m_mode);
    form->addRow(m_problem);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_lower, &QLineEdit::textChanged, this, &LimitsDialog::check);
    connect(m_upper, &QLineEdit::textChanged, this, &LimitsDialog::check);
    check();
}

std::optional<double> LimitsDialog::numberIn(const QLineEdit *edit, bool &ok) const
{
    const QString text = edit->text().trimmed();
    ok = true;
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> &shown = edit == m_lower ? m_shown.lower : m_shown.upper;
    if (shown && text == log::temperatureText(*shown, m_locale, m_unit))
        return shown;
    const double celsius = log::celsiusFromUnit(m_locale.toDouble(text, &ok), m_unit);
    ok = ok && std::isfinite(celsius) && celsius >= -273.15;
    return ok ? std::optional<double>(celsius) : std::nullopt;
}

QString LimitsDialog::problem() const
{
    bool lowerOk = false;
    bool upperOk = false;
    const std::optional<double> lower = numberIn(m_lower, lowerOk);
    const std::optional<double> upper = numberIn(m_upper, upperOk);
    if (!lowerOk)
        return tr("The lower limit is no temperature: %1").arg(m_lower->text());
    if (!upperOk)
        return tr("The upper limit is no temperature: %1").arg(m_upper->text());
    if (!stats::isOrdered(lower, upper))
        return tr("The lower limit must be below the upper limit.");
    return QString();
}

std::optional<stats::Limits> LimitsDialog::limits() const
{
    if (!problem().isEmpty())
        return std::nullopt;
    bool ok = false;
    stats::Limits limits;
    limits.lower = numberIn(m_lower, ok);
    limits.upper = numberIn(m_upper, ok);
    limits.delayMinutes = m_delay->value();
    limits.delayMode = m_mode->currentIndex() == 1 ? stats::DelayMode::Total
                                                   : stats::DelayMode::Consecutive;
    return limits;
}

void LimitsDialog::check()
{
    const QString text = problem();
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(text.isEmpty());
}

} // namespace orvandel::app
