#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QWidget;

namespace orvandel::log {
class TemperatureLog;
}

namespace orvandel::app {

class BackgroundSign;
class SignatureReader;
class TemperatureTableModel;

// File > Sign…: signs the archived download the window shows, beside the
// window, and keeps that download's signatures read for whoever lists them.
// Offered while the window shows an archived download and no signature is
// under way.
class Signing final : public QObject
{
    Q_OBJECT

public:
    // `location` is the archive's; `model` holds the log the window shows
    // and must outlive this object; `window` is the parent of the dialogs.
    Signing(const QString &location, const TemperatureTableModel &model, QWidget &window);
    ~Signing() override;

    QAction *signAction() const { return m_signAction; }
    bool isSigning() const { return bool(m_signing); }

public slots:
    // The window shows archived download `id`, just opened from the archive.
    void showEntry(qint64 id);
    // Download `log` was kept as entry `id`: the one the window shows, if
    // the window still shows that log.
    void takeKept(const std::shared_ptr<const orvandel::log::TemperatureLog> &log, qint64 id);

signals:
    // A signature was made: what the status panel says of it.
    void said(const QString &text);
    // The shown download's signatures as listed (SignatureReader::texts()).
    void signaturesChanged(const QStringList &texts);
    // The window shows archived download `id`; 0 when what it shows is none.
    void entryShown(qint64 id);

private:
    void ask();
    void take();
    void takeSignatures(qint64 id, const QStringList &signatures, const QString &error);
    void enable();
    void setEntry(std::optional<qint64> id);

    const QString m_location;
    const TemperatureTableModel &m_model;
    QWidget &m_window;
    QAction *m_signAction = nullptr;
    SignatureReader *m_reader = nullptr;
    std::optional<qint64> m_entry;
    std::unique_ptr<BackgroundSign> m_signing;
};

} // namespace orvandel::app
