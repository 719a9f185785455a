/*
 * Turns signature meanings and dispositions into fixed names and back, and words a signature for
 * people to read. One table per enum serves both directions, so a name and its parsing can't drift
 * apart. The display texts go through tr() and may change with the language, while the table names
 * never do. Nothing here keeps state, so calls may come in any order.
 */
#include "signature.h"

#include <QDateTime>
#include <QLocale>

#include <cstdlib>

namespace orvandel::archive {

namespace {

struct Named
{
    const char *name;
    int value;
};

// Signer sends these names to the server and writes them into audit events, so renaming one
// changes what is recorded, not just what is shown.
constexpr Named kMeanings[] = {
    {"reviewed", int(Meaning::Reviewed)},
    {"approved", int(Meaning::Approved)},
    {"assessed", int(Meaning::Assessed)},
};

constexpr Named kDispositions[] = {
    {"released", int(Disposition::Released)},
    {"quarantined", int(Disposition::Quarantined)},
    {"discarded", int(Disposition::Discarded)},
    {"not-affected", int(Disposition::NotAffected)},
};

template<size_t N>
QString nameOf(const Named (&names)[N], int value)
{
    for (const Named &named : names) {
        if (named.value == value)
            return QLatin1String(named.name);
    }
    return {};
}

// The match is exact and case-sensitive: "approved" gives a value, "Approved" gives nullopt.
template<size_t N>
std::optional<int> valueNamed(const Named (&names)[N], const QString &name)
{
    for (const Named &named : names) {
        if (name == QLatin1String(named.name))
            return named.value;
    }
    return std::nullopt;
}

} // namespace

QString meaningName(Meaning meaning)
{
    return nameOf(kMeanings, int(meaning));
}

std::optional<Meaning> meaningNamed(const QString &name)
{
    const std::optional<int> value = valueNamed(kMeanings, name);
    // The cast can't yield an unlisted enumerator, since each value in the table was itself made
    // from one.
    return value ? std::optional<Meaning>(Meaning(*value)) : std::nullopt;
}

QString dispositionName(Disposition disposition)
{
    return nameOf(kDispositions, int(disposition));
}

std::optional<Disposition> dispositionNamed(const QString &name)
{
    const std::optional<int> value = valueNamed(kDispositions, name);
    return value ? std::optional<Disposition>(Disposition(*value)) : std::nullopt;
}

QString SignatureText::meaning(Meaning meaning)
{
    switch (meaning) {
    case Meaning::Reviewed:
        return tr("Reviewed");
    case Meaning::Approved:
        return tr("Approved");
    case Meaning::Assessed:
        return tr("Excursion assessed");
    }
    return {};
}

QString SignatureText::disposition(Disposition disposition)
{
    switch (disposition) {
    case Disposition::Released:
        return tr("Released");
    case Disposition::Quarantined:
        return tr("Quarantined");
    case Disposition::Discarded:
        return tr("Discarded");
    case Disposition::NotAffected:
        return tr("Not affected");
    }
    return {};
}

QString SignatureText::invalid()
{
    return tr("Invalid: the record changed after it was signed");
}

QString SignatureText::shown(const Signature &signature)
{
    // A signature that no longer holds shows neither signer nor time.
    if (!signature.valid)
        return invalid();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(signature.signedMsecsSinceEpoch, Qt::LocalTime);
    // The offset as ±hh:mm, whatever the locale calls the zone.
    const int offset = local.offsetFromUtc();
    // The sign is written separately because division would lose it for offsets under an hour:
    // -1800 / 3600 is 0. For -12600 seconds the parts are 3 and 30, giving "-03:30".
    const int magnitude = std::abs(offset);
    const QString when = QLocale::c().toString(local, QStringLiteral("d MMM yyyy HH:mm:ss")) + u' '
            + (offset < 0 ? u'-' : u'+')
            + QStringLiteral("%1:%2")
                      .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                      .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    // One arg() call fills all four places in a single pass, so a "%1" inside a printed name stays
    // as it is.
    return tr("%1 by %2 (%3) on %4")
            .arg(meaning(signature.meaning), signature.printedName, signature.role, when);
}

QString SignatureText::assessment(const Signature &signature)
{
    if (!signature.valid || !signature.assessment)
        return {};
    const Assessment &assessed = *signature.assessment;
    return tr("Cause: %1; action taken: %2; disposition: %3")
            .arg(assessed.cause, assessed.action, disposition(assessed.disposition));
}

} // namespace orvandel::archive
