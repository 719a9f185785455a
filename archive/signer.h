#pragma once

#include "archive/signature.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <optional>

namespace orvandel::archive {

struct SignatureRequest final
{
    qint64 entryId = 0;
    Meaning meaning = Meaning::Reviewed;
    // Given exactly for Meaning::Assessed.
    std::optional<Assessment> assessment;
    QString comment;
};

// Signs archived downloads of a server archive. Each signature goes through
// a connection of its own, opened as the address's role with the password
// the signer has just given, used once and never kept: the server's own
// authentication says who signs, and the server's function fills in the
// rest (serverprotection.h). The signature and its event in the audit trail
// go in one transaction on that connection: both are kept, or neither.
class Signer final
{
    Q_DECLARE_TR_FUNCTIONS(Signer)

public:
    struct Outcome final
    {
        bool isSigned = false;
        // The server did not accept the password: nothing was recorded.
        bool passwordRefused = false;
        // Stopped by cancel() before the server answered: not signed, or,
        // had the commit already reached the server, signed with its event.
        bool cancelled = false;
        // Why not signed, for the signer to read.
        QString error;
        // Why the attempt is missing from the archive's audit trail, if it is.
        QString notRecorded;
    };

    // `location` as the archive takes it.
    explicit Signer(QString location);
    ~Signer();
    Signer(const Signer &) = delete;
    Signer &operator=(const Signer &) = delete;

    Outcome sign(const SignatureRequest &request, const QString &password);

    // From any thread: the signature under way stops waiting for the server
    // at once and the server is asked to drop it; a later one does not start.
    void cancel();

    static QString needsServerText();
    static QString passwordRefusedText();
    static QString cancelledText();

private:
    // `recorded` comes back true when the signature's event went with it.
    Outcome signOnServer(const SignatureRequest &request, const QString &password, bool &recorded);
    // Every signature and every refused attempt is recorded in the
    // archive's audit trail: a signature with itself, a refused attempt
    // through the archive's own connection (a refused signer has none).
    // Returns why not, if it was not.
    QString noteForAuditTrail(const SignatureRequest &request, const Outcome &outcome);

    QString m_location;
    std::atomic<bool> m_cancelled{false};
    // Written to by cancel(), to wake a worker waiting for the server; -1
    // where none could be made (the worker then stops between statements).
    int m_wake[2] = {-1, -1};
};

} // namespace orvandel::archive
