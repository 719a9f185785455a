#pragma once

#include "archive/loggername.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QWidget;

namespace orvandel::archive {
class Archive;
}

namespace orvandel::app {

// File > Name…: the name and location the archive keeps for the logger
// whose log the table shows, asked for in a dialog and said with what the
// window says of that log.
class LoggerNaming final : public QObject
{
    Q_OBJECT

public:
    // `window` is the parent of the dialogs; the archive is the one at
    // archive::archiveLocation() when this is made.
    explicit LoggerNaming(QWidget &window);

    QAction *nameAction() const { return m_nameAction; }

    // The table now shows a log of the logger at `address`: its name is read
    // from the archive, where there is one; none is made for it.
    void setAddress(const QString &address);
    const archive::LoggerName &logger() const { return m_logger; }
    // `text` said of the logger's log, after its name and location once it
    // has them; as it is while it has none, as the address is said elsewhere.
    // The last one is said again when the logger is renamed (sayAgain()).
    QString said(const QString &text);

    // Asks in a dialog over `parent` for the name and location of `logger`
    // and keeps them in `archive`: the logger as named, or none when the
    // user cancels or the archive refuses (its reason shown).
    static std::optional<archive::LoggerName> ask(QWidget &parent, archive::Archive &archive,
                                                  const archive::LoggerName &logger);

public slots:
    // A logger was named elsewhere (in Open from Archive): taken up when it
    // is the table's.
    void takeName(const orvandel::archive::LoggerName &logger);

signals:
    void loggerChanged(const orvandel::archive::LoggerName &logger);
    // The logger was renamed: what said() last gave as `before` is `after`
    // now, for whoever still shows it.
    void sayAgain(const QString &before, const QString &after);

private:
    void askForName();
    bool archiveIsThere() const;

    QWidget &m_window;
    const QString m_path;
    archive::LoggerName m_logger;
    // What said() was last given, and what it gave.
    QString m_lastText;
    QString m_lastSaid;
    QAction *m_nameAction = nullptr;
};

} // namespace orvandel::app
