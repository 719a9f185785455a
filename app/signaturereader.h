#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvandel::app {

class BackgroundSignatures;

// Keeps a list of signatures current for the archived download it is
// given, reading beside the window: one read at a time, and of entries asked
// for meanwhile only the last, so that walking down a list reads no entry
// that has been passed.
class SignatureReader final : public QObject
{
    Q_OBJECT

public:
    explicit SignatureReader(QString location, QObject *parent = nullptr);
    ~SignatureReader() override;

    // Reads entry `id`'s signatures, again if it was read before.
    void read(qint64 id);

    // The list as shown: each signature as it reads, or why none is listed;
    // nothing for a log that is no archived download.
    static QStringList texts(const std::optional<qint64> &id, const QStringList &signatures,
                             const QString &error);

signals:
    // What read() found of entry `id`: each signature's text, oldest first,
    // or why they could not be read.
    void signaturesRead(qint64 id, const QStringList &signatures, const QString &error);

private:
    void start(qint64 id);
    void take();

    const QString m_location;
    std::unique_ptr<BackgroundSignatures> m_reading;
    std::optional<qint64> m_next;
};

} // namespace orvandel::app
