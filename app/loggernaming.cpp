/*
 * Follows the logger whose log is shown, looks up its name and location in the archive, and weaves
 * them into the texts the window says. setAddress() starts over for each log and begins a lookup
 * beside the window. Its result, a name given in the dialog and one given elsewhere all go through
 * takeName(), which rewords the last text. said() and stillSays() share a memory of that text's
 * earlier wordings.
 */
#include "loggernaming.h"

#include "app/backgroundloggername.h"
#include "app/loggernamedialog.h"
#include "app/plainmessage.h"
#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "archive/store.h"
#include "stats/statisticstexts.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace orvandel::app {

LoggerNaming::LoggerNaming(QWidget &window)
    : QObject(&window), m_window(window), m_path(archive::archiveLocation())
{
    m_nameAction = new QAction(tr("&Name…"), this);
    m_nameAction->setObjectName(QStringLiteral("mnuFileName"));
    m_nameAction->setEnabled(false);
    connect(m_nameAction, &QAction::triggered, this, &LoggerNaming::askForName);
}

LoggerNaming::~LoggerNaming() = default;

bool LoggerNaming::archiveIsThere() const
{
    // A server location is taken as there without connecting; a file must already exist, or no
    // lookup starts.
    return archive::isServerLocation(m_path) || QFileInfo(m_path).isFile();
}

void LoggerNaming::setAddress(const QString &address)
{
    m_logger = {address, {}, {}};
    m_lastText.clear();
    m_lastSaid.clear();
    m_lastSaidBefore.clear();
    m_nameAction->setEnabled(archive::isLoggerAddress(address));
    // Sent with name and location still empty, so listeners drop the previous logger's name before
    // any lookup ends.
    emit loggerChanged(m_logger);
    if (m_nameAction->isEnabled() && archiveIsThere())
        lookUp(address);
}

void LoggerNaming::lookUp(const QString &address)
{
    if (m_lookup) {
        // One lookup runs at a time and only the latest address waits: with A running, B and then
        // C leave just C to follow.
        m_nextLookup = address;
        return;
    }
    m_lookup = std::make_unique<BackgroundLoggerName>(m_path, address);
    connect(m_lookup.get(), &BackgroundLoggerName::finished, this, &LoggerNaming::takeLookup);
}

void LoggerNaming::takeLookup()
{
    const std::unique_ptr<BackgroundLoggerName> done = std::move(m_lookup);
    // m_lookup was emptied above, or lookUp() would only queue the address again instead of
    // starting on it.
    if (const std::optional<QString> next = std::exchange(m_nextLookup, std::nullopt)) {
        lookUp(*next);
        // Passed by meanwhile: what it found is nobody's any more.
        if (next->compare(done->address(), Qt::CaseInsensitive) != 0)
            return;
    }
    if (const QString error = done->error(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::fflush(stderr);
    }
    takeName(done->logger());
}

QString LoggerNaming::said(const QString &text)
{
    // Only the same text said again keeps its former wordings; a new text starts an empty list.
    if (text == m_lastText)
        m_lastSaidBefore.append(m_lastSaid);
    else
        m_lastSaidBefore.clear();
    m_lastText = text;
    m_lastSaid = text;
    if (!m_logger.name.isEmpty() || !m_logger.location.isEmpty())
        m_lastSaid = tr("%1: %2").arg(stats::StatisticsTexts::loggerText(
                                              m_logger.address, m_logger.name, m_logger.location),
                                      text);
    return m_lastSaid;
}

bool LoggerNaming::stillSays(const QString &current, const QString &earlier) const
{
    // A text kept from before a renaming still counts: after "Done" became "Cellar: Done", a
    // caller holding "Done" matches a panel showing "Cellar: Done".
    return current == earlier || (current == m_lastSaid && m_lastSaidBefore.contains(earlier));
}

void LoggerNaming::takeName(const archive::LoggerName &logger)
{
    // The table may have moved on to another logger during the lookup or the dialog; a name for
    // the old one is dropped here.
    if (logger.address.compare(m_logger.address, Qt::CaseInsensitive) != 0)
        return;
    m_logger = logger;
    emit loggerChanged(m_logger);
    if (m_lastSaid.isEmpty())
        return;
    // Copied first, as said() overwrites m_lastSaid.
    const QString before = m_lastSaid;
    if (const QString after = said(m_lastText); after != before)
        emit sayAgain(before, after);
}

void LoggerNaming::askForName()
{
    // An older archive is the keeper's to bring up to date, beside the window.
    archive::Archive archive(m_path, archive::Downloader::current(), archive::Archive::Upgrade::Never);
    if (!archive.isOpen()) {
        showPlainMessage(&m_window, QMessageBox::Warning, m_window.windowTitle(), archive.error());
        return;
    }
    // Read again: another desk may have named it since the log was shown.
    QString error;
    const archive::LoggerName current = archive.logger(m_logger.address, error);
    // If reading failed, the dialog starts from the name already known here.
    if (const std::optional<archive::LoggerName> named =
                ask(m_window, archive, error.isEmpty() ? current : m_logger))
        takeName(*named);
}

std::optional<archive::LoggerName> LoggerNaming::ask(QWidget &parent, archive::Archive &archive,
                                                     const archive::LoggerName &logger)
{
    LoggerNameDialog dialog(logger, &parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const archive::LoggerName named = dialog.logger();
    if (const QString error = archive.nameLogger(named.address, named.name, named.location);
        !error.isEmpty()) {
        showPlainMessage(&parent, QMessageBox::Warning, parent.windowTitle(), error);
        return std::nullopt;
    }
    return archive::LoggerName{named.address.toUpper(), named.name, named.location};
}

} // namespace orvandel::app
