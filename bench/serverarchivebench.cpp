// The archive on a PostgreSQL server against the local one, in one run:
// saving a long log to each, listing many entries from the server, and a
// signature with its own connection. The
// server is the one ORVANDEL_BENCH_SERVER names (a postgresql:// URI); see
// README.md for running it under pg_virtualenv.

#include "archive/archive.h"
#include "archive/signer.h"
#include "archivesetup.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

#include <benchmark/benchmark.h>

namespace {

using namespace orvandel;

constexpr qint64 kLongLog = 1'048'576;
constexpr int kListed = 10'000;

QString server()
{
    return qEnvironmentVariable("ORVANDEL_BENCH_SERVER");
}

// One entry of a long log a save, a new recording each time.
void saveInto(benchmark::State &state, const QString &location)
{
    if (location.isEmpty()) {
        state.SkipWithError("ORVANDEL_BENCH_SERVER is not set");
        return;
    }
    archive::Archive archive(location);
    const log::TemperatureLog base = bench::archiveBenchLog(kLongLog);
    // Counted across the library's runs of this case, which share the
    // archive: a recording saved in an earlier run would be found already
    // kept, and read back, rather than saved.
    static qint64 k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const log::TemperatureLog log(base.firstSampleSecsSinceEpoch() + 60 * ++k, 60, base.celsius(),
                                      base.deviceAddress());
        state.ResumeTiming();
        const archive::Archive::Saved saved = archive.save(log, QStringLiteral("bench"), k);
        if (!saved.error.isEmpty())
            state.SkipWithError(qPrintable(saved.error));
    }
}

void BM_SaveLocal(benchmark::State &state)
{
    saveInto(state, bench::scratchFolder().filePath(QStringLiteral("save.sqlite")));
}
BENCHMARK(BM_SaveLocal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveServer(benchmark::State &state)
{
    saveInto(state, server());
}
BENCHMARK(BM_SaveServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same long recording downloaded again, as a logger that was not
// cleared gives it: found already kept by comparing its samples, and noted.
void saveAgainInto(benchmark::State &state, const QString &location)
{
    if (location.isEmpty()) {
        state.SkipWithError("ORVANDEL_BENCH_SERVER is not set");
        return;
    }
    archive::Archive archive(location);
    const log::TemperatureLog log = bench::archiveBenchLog(kLongLog, 1767225600 - 2 * 86400);
    qint64 downloaded = 0;
    archive.save(log, QStringLiteral("bench"), ++downloaded);
    for (auto _ : state) {
        const archive::Archive::Saved saved = archive.save(log, QStringLiteral("bench"), ++downloaded);
        if (!saved.error.isEmpty() || !saved.alreadyKept)
            state.SkipWithError(saved.error.isEmpty() ? "the recording was kept twice"
                                                      : qPrintable(saved.error));
    }
}

void BM_SaveAgainLocal(benchmark::State &state)
{
    saveAgainInto(state, bench::scratchFolder().filePath(QStringLiteral("again.sqlite")));
}
BENCHMARK(BM_SaveAgainLocal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAgainServer(benchmark::State &state)
{
    saveAgainInto(state, server());
}
BENCHMARK(BM_SaveAgainServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// One entry of a long log opened: read, its digest checked, its samples made.
void openFrom(benchmark::State &state, const QString &location)
{
    if (location.isEmpty()) {
        state.SkipWithError("ORVANDEL_BENCH_SERVER is not set");
        return;
    }
    archive::Archive archive(location);
    const archive::Archive::Saved saved =
            archive.save(bench::archiveBenchLog(kLongLog, 1767225600 - 86400), QStringLiteral("bench"), 0);
    if (!saved.error.isEmpty()) {
        state.SkipWithError(qPrintable(saved.error));
        return;
    }
    for (auto _ : state) {
        const archive::Archive::Opened opened = archive.read(saved.id);
        if (!opened.log || opened.log->size() != kLongLog)
            state.SkipWithError(qPrintable(opened.error));
    }
}

void BM_OpenLocal(benchmark::State &state)
{
    openFrom(state, bench::scratchFolder().filePath(QStringLiteral("open.sqlite")));
}
BENCHMARK(BM_OpenLocal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenServer(benchmark::State &state)
{
    openFrom(state, server());
}
BENCHMARK(BM_OpenServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten thousand short entries made on the server in one statement (the
// listing reads neither samples nor digests), then listed as the dialog does.
void BM_ListServer(benchmark::State &state)
{
    if (server().isEmpty()) {
        state.SkipWithError("ORVANDEL_BENCH_SERVER is not set");
        return;
    }
    { archive::Archive made(server()); }
    {
        const QUrl url(server());
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fill"));
        database.setHostName(url.host());
        database.setPort(url.port(5432));
        database.setUserName(url.userName());
        database.setDatabaseName(url.path().mid(1));
        QSqlQuery query(database.open() ? database : QSqlDatabase());
        const bool filled =
                query.exec(QStringLiteral("DELETE FROM downloads"))
                && query.exec(QStringLiteral("DELETE FROM outbox"))
                && query.exec(QStringLiteral("DELETE FROM entries"))
                && query.exec(QStringLiteral(
                        "INSERT INTO entries (device, first_sample_ms, interval_secs, sample_count, "
                        "samples, downloaded_ms, last_downloaded_ms, program_version, workstation, "
                        "user_name, hash) SELECT '6A00000012345621', 1767225600000 + k * 60000, 60, "
                        "1000, '\\x00', k, k, 'bench', 'desk', 'user', '\\x00' "
                        "FROM generate_series(1, %1) AS k").arg(kListed));
        query = QSqlQuery();
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        if (!filled) {
            state.SkipWithError("the server could not be filled");
            return;
        }
    }
    for (auto _ : state) {
        archive::Archive archive(server());
        const archive::Archive::Listing listing = archive.list();
        if (listing.entries.size() != size_t(kListed))
            state.SkipWithError("the listing is short");
    }
}
BENCHMARK(BM_ListServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The signer and the archive's owner, roles of the benchmark's own with
// passwords of its own, in a database of its own.
constexpr char kSigner[] = "bench_signer";
constexpr char kSignerPassword[] = "signer-pw-5d1e";
constexpr char kOwner[] = "bench_owner";
constexpr char kOwnerPassword[] = "owner-pw-93a0";
const QString kSigningDatabase = QStringLiteral("orvandel_bench_signing");

// `statements` run in turn as the server's address says (its administrator
// under pg_virtualenv): false at the first that fails.
bool runAsAdministrator(std::initializer_list<QString> statements)
{
    const QUrl url(server());
    bool done = true;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        database.setHostName(url.host());
        database.setPort(url.port(5432));
        database.setUserName(url.userName());
        database.setDatabaseName(url.path().mid(1));
        done = database.open();
        QSqlQuery query(database);
        for (const QString &statement : statements)
            done = done && query.exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return done;
}

QString signingLocation(const char *role)
{
    QUrl url(server());
    url.setUserName(QLatin1String(role));
    url.setPassword({});
    url.setPath(QLatin1Char('/') + kSigningDatabase);
    return url.toString();
}

// One signature, as `orvandel-export --sign` makes it: a connection of its
// own as the signer with the password given, and in one transaction on it
// the writers' lock, the server's function and the event in the audit
// trail. A review of the same entry each time, which the server takes again
// and again.
void BM_SignServer(benchmark::State &state)
{
    if (server().isEmpty()) {
        state.SkipWithError("ORVANDEL_BENCH_SERVER is not set: no server to sign on");
        return;
    }
    const auto role = [](const char *name, const char *password) {
        return QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                              "THEN CREATE ROLE %1 LOGIN; END IF; END $$; ALTER ROLE %1 PASSWORD '%2'")
                .arg(QLatin1String(name), QLatin1String(password));
    };
    if (!runAsAdministrator({QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                            "'orvandel_user') THEN CREATE ROLE orvandel_user NOLOGIN; END IF; END $$"),
                             role(kOwner, kOwnerPassword), role(kSigner, kSignerPassword),
                             QStringLiteral("COMMENT ON ROLE %1 IS 'Sam Signer'").arg(QLatin1String(kSigner)),
                             QStringLiteral("GRANT orvandel_user TO %1").arg(QLatin1String(kSigner)),
                             QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kSigningDatabase),
                             QStringLiteral("CREATE DATABASE %1 OWNER %2")
                                     .arg(kSigningDatabase, QLatin1String(kOwner))})) {
        state.SkipWithError("the server's roles and database could not be made");
        return;
    }
    const QByteArray administratorPassword = qgetenv("PGPASSWORD");
    qputenv("PGPASSWORD", kOwnerPassword);
    { archive::Archive made(signingLocation(kOwner)); }
    qputenv("PGPASSWORD", kSignerPassword);
    archive::SignatureRequest request;
    request.entryId = archive::Archive(signingLocation(kSigner))
                              .save(bench::archiveBenchLog(1440), QStringLiteral("bench"), 1)
                              .id;
    if (request.entryId == 0)
        state.SkipWithError("the entry to sign could not be saved");
    // Nothing but the signer's own password: an event owed through the
    // archive's connection would fail and say so.
    qunsetenv("PGPASSWORD");
    for (auto _ : state) {
        if (request.entryId == 0)
            break;
        const archive::Signer::Outcome outcome =
                archive::Signer(signingLocation(kSigner)).sign(request, QLatin1String(kSignerPassword));
        if (!outcome.isSigned || !outcome.notRecorded.isEmpty()) {
            state.SkipWithError(qPrintable(outcome.error + outcome.notRecorded));
            break;
        }
    }
    qputenv("PGPASSWORD", administratorPassword);
    runAsAdministrator({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kSigningDatabase)});
}
BENCHMARK(BM_SignServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
