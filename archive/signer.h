#pragma once

#include "archive/signature.h"

#include <QCoreApplication>
#include <QString>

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
// rest (serverprotection.h).
class Signer final
{
    Q_DECLARE_TR_FUNCTIONS(Signer)

public:
    struct Outcome final
    {
        bool isSigned = false;
        // The server did not accept the password: nothing was recorded.
        bool passwordRefused = false;
        // Why not signed, for the signer to read.
        QString error;
        // Why the attempt is missing from the archive's audit trail, if it is.
        QString notRecorded;
    };

    // `location` as the archive takes it.
    explicit Signer(QString location);

    Outcome sign(const SignatureRequest &request, const QString &password);

    static QString needsServerText();
    static QString passwordRefusedText();

private:
    Outcome signOnServer(const SignatureRequest &request, const QString &password);
    // Every signature and every refused attempt is recorded in the
    // archive's audit trail, through the archive's own connection (a refused
    // signer has none). Returns why not, if it was not.
    QString noteForAuditTrail(const SignatureRequest &request, const Outcome &outcome);

    QString m_location;
};

} // namespace orvandel::archive
