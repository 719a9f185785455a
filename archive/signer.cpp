#include "signer.h"

#include "archive.h"
#include "auditevent.h"
#include "downloader.h"
#include "postgresstore.h"
#include "serveraddress.h"
#include "store.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <cerrno>
#include <initializer_list>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>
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

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// What the signature's event says; `refusal` for an attempt refused.
QJsonObject eventDetails(const SignatureRequest &request, const QString &refusal = {})
{
    QJsonObject details{{QStringLiteral("meaning"), meaningName(request.meaning)}};
    if (request.assessment) {
        details.insert(QStringLiteral("cause"), request.assessment->cause);
        details.insert(QStringLiteral("action"), request.assessment->action);
        details.insert(QStringLiteral("disposition"), dispositionName(request.assessment->disposition));
    }
    if (!request.comment.isEmpty())
        details.insert(QStringLiteral("comment"), request.comment);
    if (!refusal.isEmpty())
        details.insert(QStringLiteral("reason"), refusal);
    return details;
}

QByteArray utf8OrEmpty(const QString &text)
{
    return text.isNull() ? QByteArray("") : text.toUtf8();
}

// The statements of one signature on one connection, each sent and its
// answer awaited beside the wake descriptor, so that cancel() stops the
// wait at once rather than once the server answers.
class Exchange final
{
public:
    Exchange(PGconn *connection, int wake, const std::atomic<bool> &cancelled)
        : m_connection(connection), m_wake(wake), m_cancelled(cancelled)
    {
    }

    bool stopped() const { return m_stopped; }

    // `sql` with `values` bound (none: several statements may go as one
    // text); the first failed result, else the last. Null once stopped, or
    // when the connection failed (serverMessage() then says why).
    Result run(const char *sql, std::initializer_list<const char *> values = {})
    {
        Result answer(nullptr, &PQclear);
        if (m_cancelled.load()) {
            m_stopped = true;
            return answer;
        }
        const std::vector<const char *> bound(values);
        const int sent = bound.empty()
                ? PQsendQuery(m_connection, sql)
                : PQsendQueryParams(m_connection, sql, int(bound.size()), nullptr, bound.data(),
                                    nullptr, nullptr, 0);
        if (!sent)
            return answer;
        for (;;) {
            while (PQisBusy(m_connection)) {
                if (!awaitInput())
                    return Result(nullptr, &PQclear);
                if (!PQconsumeInput(m_connection))
                    return Result(nullptr, &PQclear);
            }
            Result next(PQgetResult(m_connection), &PQclear);
            if (!next)
                return answer;
            if (!answer || succeeded(answer.get()))
                answer = std::move(next);
        }
    }

private:
    // Whether the server has sent something; false once cancelled, when
    // the server is asked to drop the statement under way.
    bool awaitInput()
    {
        for (;;) {
            pollfd watched[] = {{PQsocket(m_connection), POLLIN, 0}, {m_wake, POLLIN, 0}};
            const int ready = poll(watched, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || m_cancelled.load()) {
                m_stopped = m_cancelled.load();
                if (m_stopped)
                    askServerToCancel();
                return false;
            }
            if (watched[0].revents != 0)
                return true;
        }
    }

    // So that the server's session lets go of the locks it waits for now
    // rather than when it next reads from the closed connection. What it
    // began it rolls back whole: no commit was asked for, or the commit
    // was, and is the server's to make or not.
    void askServerToCancel()
    {
        PGcancel *cancel = PQgetCancel(m_connection);
        if (!cancel)
            return;
        char why[256];
        PQcancel(cancel, why, int(sizeof why));
        PQfreeCancel(cancel);
    }

    PGconn *m_connection;
    int m_wake;
    const std::atomic<bool> &m_cancelled;
    bool m_stopped = false;
};

} // namespace

Signer::Signer(QString location)
    : m_location(std::move(location))
{
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

Signer::~Signer()
{
    for (const int descriptor : m_wake) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

void Signer::cancel()
{
    m_cancelled.store(true);
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // Full or failed, the flag says it all the same.
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
    }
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

QString Signer::cancelledText()
{
    return tr("The signature was stopped before the server answered");
}

Signer::Outcome Signer::sign(const SignatureRequest &request, const QString &password)
{
    Outcome outcome;
    if (!isServerLocation(m_location)) {
        outcome.error = needsServerText();
        return outcome;
    }
    bool recorded = false;
    outcome = signOnServer(request, password, recorded);
    // A stopped attempt was refused by no one, and whoever stopped it
    // waits for nothing more.
    if (!recorded && !outcome.cancelled)
        outcome.notRecorded = noteForAuditTrail(request, outcome);
    return outcome;
}

Signer::Outcome Signer::signOnServer(const SignatureRequest &request, const QString &password,
                                     bool &recorded)
{
    Outcome outcome;
    recorded = false;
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
    if (m_cancelled.load()) {
        outcome.cancelled = true;
        outcome.error = cancelledText();
        return outcome;
    }
    std::vector<std::pair<QByteArray, QByteArray>> parameters = address.libpqParameters();
    parameters.emplace_back("password", password.toUtf8());
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const auto &[key, value] : parameters) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const Connection connection(PQconnectdbParams(keys.data(), values.data(), 0), &PQfinish);
    // The copy of the password goes at once, whatever the connection's fate.
    parameters.back().second.fill('\0');
    if (!connection) {
        outcome.error = tr("libpq could not make a connection");
        return outcome;
    }
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        if (PQconnectionUsedPassword(connection.get()) || PQconnectionNeedsPassword(connection.get())) {
            outcome.passwordRefused = true;
            outcome.error = passwordRefusedText();
        } else {
            outcome.error = tr("Cannot reach the archive %1: %2")
                                    .arg(address.shown(), serverMessage(connection.get(), nullptr));
        }
        return outcome;
    }
    Exchange exchange(connection.get(), m_wake[0], m_cancelled);
    const auto failed = [&](const Result &result) {
        if (exchange.stopped()) {
            outcome.cancelled = true;
            outcome.error = cancelledText();
        } else {
            const char *code = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
            outcome.error = qstrcmp(code, PostgresStore::kLockNotAvailable) == 0
                    ? tr("Another program held the archive's lock for longer than a signature "
                         "waits (%1)")
                              .arg(serverMessage(connection.get(), result.get()))
                    : serverMessage(connection.get(), result.get());
        }
        // Closing the connection ends the transaction, undone.
        return outcome;
    };
    // The writers' lock first, as every writer of the archive takes it before
    // the rows it changes: a deletion holding it and waiting for the entry's
    // row never waits for this signature's hold on that row. Waited for as
    // long as a save waits. The commit is on the server's disk before it
    // returns, as the archive's are.
    const QByteArray begin = QByteArrayLiteral("BEGIN; SET LOCAL synchronous_commit TO on; ")
            + PostgresStore::lockTimeoutStatement().toUtf8()
            + QByteArrayLiteral("; SELECT pg_advisory_xact_lock(")
            + QByteArray::number(PostgresStore::kWriteLockKey) + QByteArrayLiteral(")");
    if (const Result began = exchange.run(begin.constData()); !succeeded(began.get()))
        return failed(began);

    const QByteArray id = QByteArray::number(request.entryId);
    const QByteArray meaning = meaningName(request.meaning).toUtf8();
    const QByteArray cause = request.assessment ? request.assessment->cause.toUtf8() : QByteArray();
    const QByteArray action = request.assessment ? request.assessment->action.toUtf8() : QByteArray();
    const QByteArray disposition =
            request.assessment ? dispositionName(request.assessment->disposition).toUtf8() : QByteArray();
    const QByteArray comment = request.comment.toUtf8();
    // The event in the same transaction, by the same role, whose membership
    // of the group lets it add events as it lets it sign; the server's
    // trigger fills in the time, the role and the chain. First: the owner's
    // function signs only after its event, so that no signature goes
    // unrecorded, through this program or any other. Only into an archive
    // of this version's format: another's is the archive's to refuse or
    // bring up to date, as before.
    const Result version = exchange.run("SELECT COALESCE(MAX(version), 0) FROM orvandel_schema_version");
    if (!succeeded(version.get()) || PQntuples(version.get()) != 1)
        return failed(version);
    const bool ourFormat = QByteArray(PQgetvalue(version.get(), 0, 0)).toInt() == Archive::kSchemaVersion;
    if (ourFormat) {
        const Downloader who = Downloader::current();
        const QByteArray account = utf8OrEmpty(who.user);
        const QByteArray workstation = utf8OrEmpty(who.workstation);
        const QByteArray kind = QString(eventkind::kSigned).toUtf8();
        const QByteArray details = QJsonDocument(eventDetails(request)).toJson(QJsonDocument::Compact);
        if (const Result event = exchange.run(
                    "INSERT INTO events (account, workstation, kind, entry_id, details) "
                    "VALUES ($1, $2, $3, $4::bigint, $5)",
                    {account.constData(), workstation.constData(), kind.constData(), id.constData(),
                     details.constData()});
            !succeeded(event.get()))
            return failed(event);
    }
    // No assessment is SQL's NULL, not an empty text.
    if (const Result result = exchange.run("SELECT orvandel_sign($1::bigint, $2, $3, $4, $5, $6)",
                                           {id.constData(), meaning.constData(),
                                            request.assessment ? cause.constData() : nullptr,
                                            request.assessment ? action.constData() : nullptr,
                                            request.assessment ? disposition.constData() : nullptr,
                                            comment.constData()});
        !succeeded(result.get()))
        return failed(result);

    // A transaction the server had ended answers COMMIT with ROLLBACK.
    if (const Result committed = exchange.run("COMMIT");
        !succeeded(committed.get()) || qstrcmp(PQcmdStatus(committed.get()), "COMMIT") != 0)
        return failed(committed);
    outcome.isSigned = true;
    recorded = ourFormat;
    return outcome;
}

QString Signer::noteForAuditTrail(const SignatureRequest &request, const Outcome &outcome)
{
    const QString refusal =
            outcome.isSigned ? QString() : outcome.passwordRefused ? passwordRefusedText() : outcome.error;
    Archive archive(m_location);
    return archive.record(outcome.isSigned ? eventkind::kSigned : eventkind::kSigningRefused,
                          request.entryId, eventDetails(request, refusal));
}

} // namespace orvandel::archive
