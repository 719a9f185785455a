/*
 * Edits alarm and warning limits as text in the user's unit and hands them back in degrees
 * Celsius. A change in a limit field runs check(), which sets the two messages and the OK button
 * from problem() and note(). Those, like limits(), read the fields afresh through numberIn(), so
 * no parsed value is stored that could fall behind the text. m_shown keeps the limits the dialog
 * opened with, for fields nobody has changed.
 */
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

    // A missing limit becomes an empty field, which numberIn() reads back as none.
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
    // Up to 525,600 minutes, which is 365 days. The range has to come before setValue(): a spin
    // box ends at 99 by default and would cut a longer delay down to that.
    m_delay->setRange(0, 60 * 24 * 365);
    m_delay->setSuffix(tr(" min"));
    m_delay->setValue(limits.delayMinutes);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("alarmDelayMode"));
    m_mode->addItem(tr("In one excursion"));
    m_mode->addItem(tr("In all excursions on one side"));
    // Index 1 stands for Total here and again in entered(), so the order of the two items must not
    // change on its own. The warning mode below follows the same rule.
    m_mode->setCurrentIndex(limits.delayMode == stats::DelayMode::Total ? 1 : 0);
    m_warningLower = new QLineEdit(text(limits.warningLower), this);
    m_warningLower->setObjectName(QStringLiteral("warningLowerLimit"));
    m_warningLower->setPlaceholderText(tr("None"));
    m_warningUpper = new QLineEdit(text(limits.warningUpper), this);
    m_warningUpper->setObjectName(QStringLiteral("warningUpperLimit"));
    m_warningUpper->setPlaceholderText(tr("None"));
    m_warningDelay = new QSpinBox(this);
    m_warningDelay->setObjectName(QStringLiteral("warningDelay"));
    m_warningDelay->setRange(m_delay->minimum(), m_delay->maximum());
    m_warningDelay->setSuffix(tr(" min"));
    m_warningDelay->setValue(limits.warningDelayMinutes);
    m_warningMode = new QComboBox(this);
    m_warningMode->setObjectName(QStringLiteral("warningDelayMode"));
    m_warningMode->addItem(tr("In one excursion"));
    m_warningMode->addItem(tr("In all excursions on one side"));
    m_warningMode->setCurrentIndex(limits.warningDelayMode == stats::DelayMode::Total ? 1 : 0);
    const auto message = [this](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        // The problem message repeats what was typed; as plain text, a "<" in it is shown and not
        // read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    };
    m_problem = message(QStringLiteral("limitsProblem"));
    m_note = message(QStringLiteral("limitsNote"));

    auto *form = new QFormLayout(this);
    // addRow() makes each field the buddy of its label, so the letter after & jumps to it. L, U,
    // D, C, W, R, E and O are taken; a new row needs another letter.
    form->addRow(tr("&Lower limit (%1):").arg(log::unitSymbol(m_unit)), m_lower);
    form->addRow(tr("&Upper limit (%1):").arg(log::unitSymbol(m_unit)), m_upper);
    form->addRow(tr("Alarm &delay:"), m_delay);
    form->addRow(tr("Delay &counted:"), m_mode);
    form->addRow(tr("Lower &warning limit (%1):").arg(log::unitSymbol(m_unit)), m_warningLower);
    form->addRow(tr("Upper wa&rning limit (%1):").arg(log::unitSymbol(m_unit)), m_warningUpper);
    form->addRow(tr("Warning d&elay:"), m_warningDelay);
    form->addRow(tr("Warning delay c&ounted:"), m_warningMode);
    form->addRow(m_problem);
    form->addRow(m_note);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the limit fields are watched, since problem() looks at no delay or mode.
    connect(m_lower, &QLineEdit::textChanged, this, &LimitsDialog::check);
    connect(m_upper, &QLineEdit::textChanged, this, &LimitsDialog::check);
    connect(m_warningLower, &QLineEdit::textChanged, this, &LimitsDialog::check);
    connect(m_warningUpper, &QLineEdit::textChanged, this, &LimitsDialog::check);
    // The fields were filled before these connections were made, so the messages and the OK button
    // need this first call.
    check();
}

std::optional<double> LimitsDialog::numberIn(const QLineEdit *edit, bool &ok) const
{
    const QString text = edit->text().trimmed();
    ok = true;
    if (text.isEmpty())
        return std::nullopt;
    // The field is recognised by its pointer, and one that is none of the first three counts as
    // the upper warning limit. Pass only the four limit fields.
    const std::optional<double> &shown = edit == m_lower         ? m_shown.lower
                                         : edit == m_upper        ? m_shown.upper
                                         : edit == m_warningLower ? m_shown.warningLower
                                                                  : m_shown.warningUpper;
    // With one decimal, for example, 2.22 °C would be shown as 36.0 °F, and parsing that would
    // give 2.2222 °C; opening the dialog and pressing OK would then shift the limit.
    if (shown && text == log::temperatureText(*shown, m_locale, m_unit))
        return shown;
    const double celsius = log::celsiusFromUnit(m_locale.toDouble(text, &ok), m_unit);
    // Nothing is colder than -273.15 °C, which itself still passes; -460 °F comes to about -273.33
    // °C and is refused. Positive infinity would pass that comparison, hence isfinite().
    ok = ok && std::isfinite(celsius) && celsius >= -273.15;
    return ok ? std::optional<double>(celsius) : std::nullopt;
}

QString LimitsDialog::problem() const
{
    const struct
    {
        const QLineEdit *lower;
        const QLineEdit *upper;
        QString lowerWrong;
        QString upperWrong;
        QString unordered;
    } bands[] = {
            {m_lower, m_upper, tr("The lower limit is no temperature: %1"),
             tr("The upper limit is no temperature: %1"),
             tr("The lower limit must be below the upper limit.")},
            {m_warningLower, m_warningUpper, tr("The lower warning limit is no temperature: %1"),
             tr("The upper warning limit is no temperature: %1"),
             tr("The lower warning limit must be below the upper warning limit.")},
    };
    // The first fault found is the one reported, the alarm limits before the warning limits. With
    // both pairs wrong, the warning message appears once the alarm limits are mended.
    for (const auto &band : bands) {
        bool lowerOk = false;
        bool upperOk = false;
        const std::optional<double> lower = numberIn(band.lower, lowerOk);
        const std::optional<double> upper = numberIn(band.upper, upperOk);
        if (!lowerOk)
            return band.lowerWrong.arg(band.lower->text());
        if (!upperOk)
            return band.upperWrong.arg(band.upper->text());
        // numberIn() returns none for an unreadable field as well as for an empty one, so the
        // order is tested only after both fields have proved readable.
        if (!stats::isOrdered(lower, upper))
            return band.unordered;
    }
    return QString();
}

QString LimitsDialog::note() const
{
    // The problem is asked for first because entered() would take an unreadable field for a
    // missing limit and could judge the wrong limits.
    if (!problem().isEmpty() || entered().warningInside())
        return QString();
    return tr("The warning limits are not inside the alarm limits.");
}

stats::Limits LimitsDialog::entered() const
{
    // What numberIn() reports here is dropped, so an unreadable field comes out as no limit. A
    // caller that needs to know the difference asks problem() first, as limits() does.
    bool ok = false;
    stats::Limits limits;
    limits.lower = numberIn(m_lower, ok);
    limits.upper = numberIn(m_upper, ok);
    limits.delayMinutes = m_delay->value();
    limits.delayMode = m_mode->currentIndex() == 1 ? stats::DelayMode::Total
                                                   : stats::DelayMode::Consecutive;
    limits.warningLower = numberIn(m_warningLower, ok);
    limits.warningUpper = numberIn(m_warningUpper, ok);
    // This can be asked only after both warning limits are set above. With neither entered, the
    // warning delay and mode keep the defaults of Limits, whatever their boxes show.
    if (limits.anyWarning()) {
        limits.warningDelayMinutes = m_warningDelay->value();
        limits.warningDelayMode = m_warningMode->currentIndex() == 1
                ? stats::DelayMode::Total
                : stats::DelayMode::Consecutive;
    }
    return limits;
}

std::optional<stats::Limits> LimitsDialog::limits() const
{
    if (!problem().isEmpty())
        return std::nullopt;
    return entered();
}

void LimitsDialog::check()
{
    const QString text = problem();
    m_problem->setText(text);
    // A message with nothing to say is hidden rather than left as an empty label in the form.
    m_problem->setVisible(!text.isEmpty());
    const QString noted = note();
    m_note->setText(noted);
    m_note->setVisible(!noted.isEmpty());
    // Only a problem disables OK; the note leaves it enabled.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(text.isEmpty());
}

} // namespace orvandel::app
