#include "serverprotection.h"

#include <QLatin1String>

#include <vector>

namespace orvandel::archive {

namespace {

struct MemberGrant
{
    // TABLE, SEQUENCE or FUNCTION, as GRANT names them.
    const char *kind;
    const char *object;
    // Each one the group is given, and the only ones: never UPDATE,
    // DELETE or TRUNCATE on a table, never UPDATE (setval) on a sequence.
    QLatin1String privileges[2];
};

// Every table of the archive has its line here; a table added later adds
// one. The group reads everything and adds entries and their downloads;
// the outbox on a server is only ever read (downloads wait in a local
// archive, never in a server's).
constexpr MemberGrant kMemberGrants[] = {
    {"TABLE", "orvandel_schema_version", {QLatin1String("SELECT")}},
    {"TABLE", "entries", {QLatin1String("SELECT"), QLatin1String("INSERT")}},
    {"SEQUENCE", "entries_id_seq", {QLatin1String("USAGE")}},
    {"TABLE", "downloads", {QLatin1String("SELECT"), QLatin1String("INSERT")}},
    {"TABLE", "outbox", {QLatin1String("SELECT")}},
    // Inserted by members; the trigger fills in what only the server may say.
    {"TABLE", "events", {QLatin1String("SELECT"), QLatin1String("INSERT")}},
    {"FUNCTION", "orvandel_set_digest(bigint, bytea)", {QLatin1String("EXECUTE")}},
    {"FUNCTION", "orvandel_note_download(bigint, bigint)", {QLatin1String("EXECUTE")}},
    {"FUNCTION", "orvandel_delete_entry(bigint, text)", {QLatin1String("EXECUTE")}},
    // Signatures are added through orvandel_sign() alone.
    {"TABLE", "signatures", {QLatin1String("SELECT")}},
    {"FUNCTION", "orvandel_sign(bigint, text, text, text, text, text)", {QLatin1String("EXECUTE")}},
    // Loggers are named and renamed through orvandel_name_logger() alone.
    {"TABLE", "loggers", {QLatin1String("SELECT")}},
    {"FUNCTION", "orvandel_name_logger(text, text, text)", {QLatin1String("EXECUTE")}},
};

QString objectName(const MemberGrant &grant)
{
    return QLatin1String(grant.object);
}

// One of the owner's functions: how GRANT and to_regprocedure() name it,
// its parameters, and its body as the server keeps it (pg_proc.prosrc).
struct ProtectionFunction
{
    const char *signature;
    QString parameters;
    QString body;
};

std::vector<ProtectionFunction> protectionFunctions()
{
    return {
        // An entry is inserted with a placeholder of its digest's length
        // and its digest written before the commit: only that, on a row this
        // very transaction inserted. A kept entry's digest never changes.
        {"orvandel_set_digest(bigint, bytea)", QStringLiteral("wanted_id BIGINT, new_hash BYTEA"),
         QStringLiteral("BEGIN "
                        "IF wanted_id IS NULL OR new_hash IS NULL OR length(new_hash) = 0 THEN "
                        "RAISE EXCEPTION 'a digest needs an entry and its bytes'; END IF; "
                        "UPDATE entries SET hash = new_hash WHERE id = wanted_id "
                        "AND xmin::text::bigint = txid_current() % 4294967296 "
                        "AND hash = decode(repeat('00', length(new_hash)), 'hex'); "
                        "IF NOT FOUND THEN RAISE EXCEPTION "
                        "'entry % is not one this transaction added awaiting its digest', "
                        "wanted_id; END IF; "
                        "END ")},
        // The same recording downloaded again: its last download moves on
        // to one the downloads table holds, never back.
        {"orvandel_note_download(bigint, bigint)", QStringLiteral("wanted_id BIGINT, noted_ms BIGINT"),
         QStringLiteral("BEGIN "
                        "IF NOT EXISTS (SELECT 1 FROM downloads WHERE entry_id = wanted_id "
                        "AND downloaded_ms = noted_ms) THEN RAISE EXCEPTION "
                        "'entry % has no download noted at %', wanted_id, noted_ms; END IF; "
                        "UPDATE entries SET last_downloaded_ms = noted_ms "
                        "WHERE id = wanted_id AND last_downloaded_ms < noted_ms; "
                        "END ")},
        // An unsigned entry with everything noted of it; a signed one stays.
        // Its row is locked first, so no signature is added while it goes.
        // Only with its reason, noted in the entry's "entry deleted" event
        // that this very transaction added to the audit trail.
        {"orvandel_delete_entry(bigint, text)", QStringLiteral("wanted_id BIGINT, wanted_reason TEXT"),
         QStringLiteral("BEGIN "
                        "IF wanted_id IS NULL THEN RAISE EXCEPTION 'no entry was named'; END IF; "
                        "IF btrim(COALESCE(wanted_reason, '')) = '' THEN RAISE EXCEPTION "
                        "'The archived download % cannot be deleted without a reason', wanted_id; "
                        "END IF; "
                        "PERFORM 1 FROM entries WHERE id = wanted_id FOR UPDATE; "
                        "IF NOT FOUND THEN RETURN; END IF; "
                        "IF EXISTS (SELECT 1 FROM signatures WHERE entry_id = wanted_id) THEN "
                        "RAISE EXCEPTION 'The archived download % is signed and cannot be deleted', "
                        "wanted_id; END IF; "
                        "IF NOT EXISTS (SELECT 1 FROM events WHERE entry_id = wanted_id "
                        "AND kind = 'entry deleted' "
                        "AND xmin::text::bigint = txid_current() % 4294967296 "
                        "AND details::jsonb ->> 'reason' = wanted_reason) THEN RAISE EXCEPTION "
                        "'The deletion of the archived download % and its reason are not in the "
                        "audit trail', wanted_id; END IF; "
                        "DELETE FROM outbox WHERE entry_id = wanted_id; "
                        "DELETE FROM downloads WHERE entry_id = wanted_id; "
                        "DELETE FROM entries WHERE id = wanted_id; "
                        "END ")},
        // A signature by the role that logged in (session_user: a SECURITY
        // DEFINER function changes current_user only), with the printed name
        // the administrator gave that role, over the entry's digest as kept
        // now, at the server's time. An approval needs another role's review.
        // The entry's row is shared-locked, so it is not deleted meanwhile.
        // Only after its "signed" event saying what it signs: the newest of
        // the trail and this transaction's, one event for one signature.
        {"orvandel_sign(bigint, text, text, text, text, text)",
         QStringLiteral("wanted_id BIGINT, wanted_meaning TEXT, wanted_cause TEXT, wanted_action TEXT, "
                        "wanted_disposition TEXT, wanted_comment TEXT"),
         QStringLiteral("DECLARE kept_digest BYTEA; printed TEXT; "
                        "BEGIN "
                        "SELECT hash INTO kept_digest FROM entries WHERE id = wanted_id FOR SHARE; "
                        "IF NOT FOUND THEN RAISE EXCEPTION 'There is no archived download %', "
                        "wanted_id; END IF; "
                        "printed := btrim(COALESCE(pg_catalog.shobj_description((SELECT oid FROM "
                        "pg_catalog.pg_roles WHERE rolname = session_user), 'pg_authid'), '')); "
                        "IF printed = '' THEN RAISE EXCEPTION "
                        "'The role % has no printed name to sign with; the administrator gives it "
                        "one: COMMENT ON ROLE % IS ''Full Name''', session_user, "
                        "quote_ident(session_user); END IF; "
                        "IF wanted_meaning = 'approved' AND NOT EXISTS (SELECT 1 FROM signatures "
                        "WHERE entry_id = wanted_id AND meaning = 'reviewed' "
                        "AND role <> session_user) THEN "
                        "RAISE EXCEPTION 'Approval needs a review by someone else first'; END IF; "
                        "IF NOT EXISTS (SELECT 1 FROM (SELECT kind, entry_id, details, xmin FROM events "
                        "ORDER BY seq DESC LIMIT 1) newest WHERE kind = 'signed' "
                        "AND entry_id = wanted_id "
                        "AND xmin::text::bigint = txid_current() % 4294967296 "
                        "AND details::jsonb ->> 'meaning' = wanted_meaning "
                        "AND (details::jsonb ->> 'cause') IS NOT DISTINCT FROM wanted_cause "
                        "AND (details::jsonb ->> 'action') IS NOT DISTINCT FROM wanted_action "
                        "AND (details::jsonb ->> 'disposition') IS NOT DISTINCT FROM wanted_disposition "
                        "AND COALESCE(details::jsonb ->> 'comment', '') = COALESCE(wanted_comment, '')) "
                        "OR EXISTS (SELECT 1 FROM signatures "
                        "WHERE xmin::text::bigint = txid_current() % 4294967296) THEN "
                        "RAISE EXCEPTION 'The signature of the archived download % is not in the audit "
                        "trail', wanted_id; END IF; "
                        "INSERT INTO signatures (entry_id, entry_digest, meaning, cause, action, "
                        "disposition, comment, role, printed_name, signed_at) VALUES (wanted_id, "
                        "kept_digest, wanted_meaning, wanted_cause, wanted_action, "
                        "wanted_disposition, COALESCE(wanted_comment, ''), session_user, printed, "
                        "clock_timestamp()); "
                        "END ")},
        // A logger's name and location, given or changed; its address as
        // the program checks it, so no row names what is no logger. Only
        // with its "logger named" event saying what the change replaced and
        // with what: the newest event of the trail, and this transaction's
        // (the trigger's lock on the trail is held to the commit).
        {"orvandel_name_logger(text, text, text)",
         QStringLiteral("wanted_address TEXT, wanted_name TEXT, wanted_location TEXT"),
         QStringLiteral("DECLARE old_name TEXT; old_location TEXT; "
                        "BEGIN "
                        "IF wanted_address IS NULL OR wanted_address !~ '^[0-9A-F]{16}$' THEN "
                        "RAISE EXCEPTION 'Not a logger''s address: %', wanted_address; END IF; "
                        "SELECT name, location INTO old_name, old_location FROM loggers "
                        "WHERE address = wanted_address FOR UPDATE; "
                        "IF NOT EXISTS (SELECT 1 FROM (SELECT kind, details, xmin FROM events "
                        "ORDER BY seq DESC LIMIT 1) newest WHERE kind = 'logger named' "
                        "AND xmin::text::bigint = txid_current() % 4294967296 "
                        "AND details::jsonb ->> 'address' = wanted_address "
                        "AND details::jsonb ->> 'old_name' = COALESCE(old_name, '') "
                        "AND details::jsonb ->> 'old_location' = COALESCE(old_location, '') "
                        "AND details::jsonb ->> 'name' = COALESCE(wanted_name, '') "
                        "AND details::jsonb ->> 'location' = COALESCE(wanted_location, '')) THEN "
                        "RAISE EXCEPTION 'The naming of the logger % is not in the audit trail', "
                        "wanted_address; END IF; "
                        "INSERT INTO loggers (address, name, location) VALUES (wanted_address, "
                        "COALESCE(wanted_name, ''), COALESCE(wanted_location, '')) "
                        "ON CONFLICT (address) DO UPDATE SET name = excluded.name, "
                        "location = excluded.location; "
                        "END ")},
    };
}

// The trigger that numbers, stamps and chains each event runs as whoever
// inserts the event: its search_path is fixed as well, so that no table of
// the caller's own (a temporary "events") stands in for the trail whose
// last link it reads.
constexpr char kEventTrigger[] = "orvandel_event_chain()";

} // namespace

QStringList protectionFunctionStatements(const QString &quotedSchema)
{
    // SECURITY DEFINER: they run as their owner, the one role that may
    // change the rows; the fixed search_path keeps a caller's own objects
    // from standing in for the archive's.
    const QString header = QStringLiteral(" RETURNS VOID LANGUAGE plpgsql SECURITY DEFINER "
                                          "SET search_path = %1, pg_temp AS $body$")
                                   .arg(quotedSchema);
    QStringList statements{
        // Earlier versions' function, which took no reason, goes, so that no
        // deletion goes without one. Looked for first: DROP … IF EXISTS would
        // tell every new archive's owner that there was none.
        QStringLiteral("DO $do$ BEGIN IF to_regprocedure('orvandel_delete_entry(bigint)') IS NOT NULL "
                       "THEN DROP FUNCTION orvandel_delete_entry(bigint); END IF; END $do$"),
        QStringLiteral("ALTER FUNCTION %1 SET search_path = %2, pg_temp")
                .arg(QLatin1String(kEventTrigger), quotedSchema),
    };
    for (const ProtectionFunction &function : protectionFunctions()) {
        const QString name = QString::fromLatin1(function.signature).section(QLatin1Char('('), 0, 0);
        statements.append(QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2)").arg(name, function.parameters)
                          + header + function.body + QStringLiteral("$body$"));
    }
    // Anyone may call a new function until told otherwise.
    for (const MemberGrant &grant : kMemberGrants) {
        if (qstrcmp(grant.kind, "FUNCTION") == 0)
            statements.append(QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC")
                                      .arg(objectName(grant)));
    }
    return statements;
}

QStringList memberGrantStatements()
{
    QStringList statements;
    for (const MemberGrant &grant : kMemberGrants) {
        QStringList privileges;
        for (const QLatin1String privilege : grant.privileges) {
            if (!privilege.isEmpty())
                privileges.append(privilege);
        }
        statements.append(QStringLiteral("GRANT %1 ON %2 %3 TO %4")
                                  .arg(privileges.join(QStringLiteral(", ")),
                                       QLatin1String(grant.kind), objectName(grant),
                                       QLatin1String(kMemberRole)));
    }
    return statements;
}

QString memberGrantsHeldExpression()
{
    // One privilege at a time: given several, the server says whether any is held.
    QStringList held;
    for (const MemberGrant &grant : kMemberGrants) {
        for (const QLatin1String privilege : grant.privileges) {
            if (privilege.isEmpty())
                continue;
            held.append(QStringLiteral("has_%1_privilege('%2', '%3', '%4')")
                                .arg(QString::fromLatin1(grant.kind).toLower(),
                                     QLatin1String(kMemberRole), objectName(grant), privilege));
        }
    }
    return held.join(QStringLiteral(" AND "));
}

QString protectionFunctionsCurrentExpression()
{
    // One an earlier version made, or one changed since, differs in its
    // body; one that is missing is no row, so false.
    QStringList current;
    for (const ProtectionFunction &function : protectionFunctions()) {
        current.append(QStringLiteral("COALESCE((SELECT prosecdef AND proconfig IS NOT NULL AND prosrc = "
                                      "$current$%1$current$ FROM pg_catalog.pg_proc "
                                      "WHERE oid = to_regprocedure('%2')), false)")
                               .arg(function.body, QLatin1String(function.signature)));
    }
    current.append(QStringLiteral("COALESCE((SELECT proconfig IS NOT NULL FROM pg_catalog.pg_proc "
                                  "WHERE oid = to_regprocedure('%1')), false)")
                           .arg(QLatin1String(kEventTrigger)));
    return current.join(QStringLiteral(" AND "));
}

} // namespace orvandel::archive
