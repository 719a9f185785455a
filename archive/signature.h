#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvandel::archive {

// What a signature says of an archived download.
enum class Meaning { Reviewed, Approved, Assessed };

// What became of the product, in an excursion's assessment.
enum class Disposition { Released, Quarantined, Discarded, NotAffected };

// The assessment an "Excursion assessed" signature carries.
struct Assessment final
{
    QString cause;
    QString action;
    Disposition disposition = Disposition::Released;
};

// One signature as the server keeps it: the role, its printed name and the
// time are the server's own.
struct Signature final
{
    qint64 entryId = 0;
    Meaning meaning = Meaning::Reviewed;
    std::optional<Assessment> assessment;
    QString comment;
    QString role;
    QString printedName;
    qint64 signedMsecsSinceEpoch = 0;
    // The entry's digest when it was signed.
    QByteArray signedDigest;
    // The entry is still what was signed: its digest the signed one and,
    // where its samples were read, theirs.
    bool valid = false;
};

// The names the archive and the command line use for these: "reviewed",
// "approved", "assessed"; "released", "quarantined", "discarded",
// "not-affected".
QString meaningName(Meaning meaning);
std::optional<Meaning> meaningNamed(const QString &name);
QString dispositionName(Disposition disposition);
std::optional<Disposition> dispositionNamed(const QString &name);

class SignatureText final
{
    Q_DECLARE_TR_FUNCTIONS(SignatureText)

public:
    // "Reviewed by Alice Meyer (alice) on 14 Dec 2026 10:38:28 +01:00", in
    // local time with its offset then; or what says it no longer holds.
    static QString shown(const Signature &signature);
    // What a valid assessment decided: "Cause: Door left open; action
    // taken: Moved to the cold room; disposition: Released". Empty for
    // any other signature, and for one that no longer holds.
    static QString assessment(const Signature &signature);
    static QString invalid();
    static QString meaning(Meaning meaning);
    static QString disposition(Disposition disposition);
};

} // namespace orvandel::archive
