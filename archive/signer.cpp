/*
 * Signs an archive entry by logging in to the PostgreSQL server with the password just given and
 * calling the server's signing function over that connection. An archive that is not on a server
 * is turned away before anything else happens. Otherwise the attempt, whether it succeeded or not,
 * is then passed to the archive's audit trail over a separate connection. One Outcome carries both
 * results: whether it was signed, and why the trail lacks it.
 */
#include "signer.h"

#include "archive.h"
#include "auditevent.h"
#include "serveraddress.h"
#include "store.h"

#include <QJsonObject>

#include <libpq-fe.h>

#include <memory>
#include <utility>
#include <vector>

namespace orvandel::archive {

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// What the server said, without libpq's "ERROR:" and its context lines.
QString serverMessage(PGconn *connection, const PGresult *result)
{
    // There is no result when connecting failed or libpq could not make one; the connection's own
    // message serves then.
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(connection)).trimmed();
    return text.isEmpty() ? Signer::tr("unknown database error") : text;
}

} // namespace

Signer::Signer(QString location)
    : m_location(std::move(location))
{
}

QString Signer::needsServerText()
{
    return tr("Signing needs the shared archive on a PostgreSQL server, where the server confirms "
              "who signs");
}

QString Signer::passwordRefusedText()
{
    return tr("The password was not accepted");
}

Signer::Outcome Signer::sign(const SignatureRequest &request, const QString &password)
{
    Outcome outcome;
    if (!isServerLocation(m_location)) {
        outcome.error = needsServerText();
        return outcome;
    }
    outcome = signOnServer(request, password);
    // This comes after the attempt because the note's kind and reason depend on its outcome. It
    // also covers attempts that ended before connecting, such as a faulty address or an empty
    // password. A failure to record leaves isSigned as it was.
    outcome.notRecorded = noteForAuditTrail(request, outcome);
    return outcome;
}

Signer::Outcome Signer::signOnServer(const SignatureRequest &request, const QString &password)
{
    Outcome outcome;
    const ServerAddress address(m_location);
    if (!address.error().isEmpty()) {
        outcome.error = address.error();
        return outcome;
    }
    // An empty password would let libpq take one from the environment or
    // ~/.pgpass instead: the signer must have given it.
    if (password.isEmpty()) {
        outcome.passwordRefused = true;
        outcome.error = passwordRefusedText();
        return outcome;
    }
    std::vector<std::pair<QByteArray, QByteArray>> parameters = address.libpqParameters();
    // The password must stay the last pair: it is wiped below through parameters.back().
    parameters.emplace_back("password", password.toUtf8());
    std::vector<const char *> keys;
    std::vector<const char *> values;
    // Only pointers are gathered here, so `parameters` must neither grow nor go away until the
    // connection call has returned.
    for (const auto &[key, value] : parameters) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    // libpq finds the end of both arrays by a null key, as it is given no count.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The call waits until the connection stands or has failed. The final 0 keeps libpq from
    // reading a database name as a whole connection string.
    const Connection connection(PQconnectdbParams(keys.data(), values.data(), 0), &PQfinish);
    // The copy of the password goes at once, whatever the connection's fate.
    parameters.back().second.fill('\0');
    // Null means libpq could not allocate its connection object; other failures give an object
    // whose status tells of them.
    if (!connection) {
        outcome.error = tr("libpq could not make a connection");
        return outcome;
    }
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        // Either call is true only if the server asked for a password. A host that cannot be
        // reached asked for none, so that failure shows libpq's message instead.
        if (PQconnectionUsedPassword(connection.get()) || PQconnectionNeedsPassword(connection.get())) {
            outcome.passwordRefused = true;
            outcome.error = passwordRefusedText();
        } else {
            outcome.error = tr("Cannot reach the archive %1: %2")
                                    .arg(address.shown(), serverMessage(connection.get(), nullptr));
        }
        return outcome;
    }
    const QByteArray id = QByteArray::number(request.entryId);
    const QByteArray meaning = meaningName(request.meaning).toUtf8();
    // An empty QByteArray still gives a pointer to "", not null, which is why the array below
    // tests the assessment again for each of its three values.
    const QByteArray cause = request.assessment ? request.assessment->cause.toUtf8() : QByteArray();
    const QByteArray action = request.assessment ? request.assessment->action.toUtf8() : QByteArray();
    const QByteArray disposition =
            request.assessment ? dispositionName(request.assessment->disposition).toUtf8() : QByteArray();
    const QByteArray comment = request.comment.toUtf8();
    // No assessment is SQL's NULL, not an empty text.
    const char *bound[] = {id.constData(),
                           meaning.constData(),
                           request.assessment ? cause.constData() : nullptr,
                           request.assessment ? action.constData() : nullptr,
                           request.assessment ? disposition.constData() : nullptr,
                           comment.constData()};
    // The values travel apart from the SQL text, so quotes in a comment need no escaping. With no
    // transaction opened here, the statement commits by itself when it succeeds.
    const Result result(PQexecParams(connection.get(),
                                     "SELECT orvandel_sign($1::bigint, $2, $3, $4, $5, $6)", 6,
                                     nullptr, bound, nullptr, nullptr, 0),
                        &PQclear);
    // An error raised by the function ends up here, and its primary message becomes the text the
    // signer reads. The value returned by a successful call is not looked at.
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        outcome.error = serverMessage(connection.get(), result.get());
        return outcome;
    }
    outcome.isSigned = true;
    return outcome;
}

QString Signer::noteForAuditTrail(const SignatureRequest &request, const Outcome &outcome)
{
    QJsonObject details{{QStringLiteral("meaning"), meaningName(request.meaning)}};
    if (request.assessment) {
        details.insert(QStringLiteral("cause"), request.assessment->cause);
        details.insert(QStringLiteral("action"), request.assessment->action);
        details.insert(QStringLiteral("disposition"), dispositionName(request.assessment->disposition));
    }
    if (!request.comment.isEmpty())
        details.insert(QStringLiteral("comment"), request.comment);
    // A signed attempt has no "reason"; a refused one carries the text shown to the signer, in the
    // program's language.
    if (!outcome.isSigned)
        details.insert(QStringLiteral("reason"),
                       outcome.passwordRefused ? passwordRefusedText() : outcome.error);
    Archive archive(m_location);
    return archive.record(outcome.isSigned ? eventkind::kSigned : eventkind::kSigningRefused,
                          request.entryId, details);
}

} // namespace orvandel::archive
