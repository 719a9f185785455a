#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace orvandel::app {

// Keeps the status bar's date and time texts current: it refreshes them
// whenever a minute begins, so the shown time never lags by more than the
// timer's accuracy.
class StatusClock final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `now` gives the current local time; tests hand in their own.
    explicit StatusClock(Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);

    // The locale's short time format without seconds.
    static QString hoursAndMinutesFormat(const QLocale &locale);

    QString dateText() const { return m_dateText; }
    QString timeText() const { return m_timeText; }
    // How long until the next refresh, as scheduled by the last one.
    int msecsToNextRefresh() const { return m_timer.interval(); }
    bool isRunning() const { return m_timer.isActive(); }

public slots:
    // Formats the texts in the current default locale and schedules the next
    // refresh for the start of the next minute.
    void refresh();

signals:
    void textsChanged(const QString &dateText, const QString &timeText);

private:
    Clock m_now;
    QTimer m_timer;
    QString m_dateText;
    QString m_timeText;
};

} // namespace orvandel::app
