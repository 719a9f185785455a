#pragma once

#include "app/statusclock.h"

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

namespace orvandel::app {

class ElidingLabel;
class TwipsScale;

// The status bar's panels: what the program says, on the left, and today's
// date and the time of day, kept current, on the right. Whatever else shows
// in the bar (a run's progress) goes between them.
class StatusPanels final : public QObject
{
    Q_OBJECT

public:
    // `now` gives the clock its time.
    StatusPanels(QStatusBar &statusBar, const TwipsScale &twips, StatusClock::Clock now,
                 QObject *parent = nullptr);

    QString text() const;
    // The status panel says `text`; its tooltip is `toolTip`, or the text
    // itself, which a narrow window may show only part of: `shortText` when
    // given, else the start of the text.
    void say(const QString &text, const QString &toolTip = {}, const QString &shortText = {});
    // The date and time again, in the default locale as it is now.
    void refreshClock();

private:
    ElidingLabel *m_status = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    StatusClock *m_clock = nullptr;
};

} // namespace orvandel::app
