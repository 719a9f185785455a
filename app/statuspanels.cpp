#include "statuspanels.h"

#include "app/elidinglabel.h"
#include "app/twips.h"

#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>

#include <utility>

namespace orvandel::app {

namespace {

// A panel has no accessible name of its own: its text is its name, so a
// screen reader speaks the value and hears of every change to it. The
// description says what the value is.
template <typename Label>
Label *statusPanel(Label *panel, const QString &objectName, const QString &accessibleDescription,
                   const TwipsScale &twips)
{
    panel->setObjectName(objectName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // What a panel says may hold a file's name: never markup.
    panel->setTextFormat(Qt::PlainText);
    panel->setMinimumWidth(twips.toPixelsAcross(1440));
    panel->setAccessibleDescription(accessibleDescription);
    return panel;
}

} // namespace

StatusPanels::StatusPanels(QStatusBar &statusBar, const TwipsScale &twips, StatusClock::Clock now,
                           QObject *parent)
    : QObject(parent)
{
    statusBar.setObjectName(QStringLiteral("sbStatusBar"));
    statusBar.setFixedHeight(twips.toPixelsDown(270));
    // Without a name, a screen reader finds an unknown thing in the corner.
    if (auto *grip = statusBar.findChild<QSizeGrip *>()) {
        grip->setAccessibleName(tr("Size grip"));
        grip->setAccessibleDescription(tr("Drag it to change the window's size"));
    }
    m_status = statusPanel(new ElidingLabel, QStringLiteral("statusPanel"), tr("The program's status"), twips);
    say(tr("Status"));
    m_date = statusPanel(new QLabel, QStringLiteral("datePanel"), tr("Today's date"), twips);
    m_time = statusPanel(new QLabel, QStringLiteral("timePanel"), tr("The time of day"), twips);
    statusBar.addWidget(m_status, 1);
    statusBar.addPermanentWidget(m_date);
    statusBar.addPermanentWidget(m_time);

    m_clock = new StatusClock(std::move(now), this);
    connect(m_clock, &StatusClock::textsChanged, this, [this](const QString &dateText, const QString &timeText) {
        m_date->setText(dateText);
        m_time->setText(timeText);
    });
    m_clock->refresh();
}

QString StatusPanels::text() const
{
    return m_status->text();
}

void StatusPanels::say(const QString &text, const QString &toolTip, const QString &shortText)
{
    // Screen readers read the panel by its name, which follows its text.
    m_status->setText(text);
    m_status->setShortText(shortText);
    m_status->setAccessibleName(text);
    m_status->setToolTip(toolTip.isEmpty() ? text : toolTip);
}

void StatusPanels::refreshClock()
{
    m_clock->refresh();
}

} // namespace orvandel::app
