/*
 * Declares the signing options, registers them on a parser and turns the parsed values into one
 * signature request. The caller adds them first, lets the parser process the command line, then
 * reads. Reading stops at the first usage error and returns its text; no text means success, with
 * or without a request. The password itself is not read here, only the presence of its option is
 * checked.
 */
#include "signoptions.h"

#include <QCommandLineParser>

namespace orvandel::cli {

// Options with a value name expect a value; the password option has none and is a plain flag.
SignOptions::SignOptions()
    : m_sign(QStringLiteral("sign"),
             tr("Sign the archived download <id> in the shared archive on a PostgreSQL server, as the "
                "archive's role, instead of downloading; needs --meaning and --password-stdin. Exit "
                "code 0 signed, 1 refused (the reason on standard error)."),
             tr("id")),
      m_meaning(QStringLiteral("meaning"),
                tr("What the signature says: reviewed, approved (after someone else's review) or "
                   "assessed (an excursion, with --cause, --action and --disposition)."),
                tr("meaning")),
      m_cause(QStringLiteral("cause"), tr("With --meaning assessed: the excursion's cause."), tr("text")),
      m_action(QStringLiteral("action"), tr("With --meaning assessed: the action taken."), tr("text")),
      m_disposition(QStringLiteral("disposition"),
                    tr("With --meaning assessed: what became of the product: released, quarantined, "
                       "discarded or not-affected."),
                    tr("disposition")),
      m_comment(QStringLiteral("comment"), tr("With --sign: a comment kept with the signature."), tr("text")),
      m_passwordStdin(QStringLiteral("password-stdin"),
                      tr("With --sign: read the signer's password as one line from standard input. It "
                         "is used for this signature alone and kept nowhere."))
{
}

void SignOptions::addTo(QCommandLineParser &parser) const
{
    for (const QCommandLineOption &option :
         {m_sign, m_meaning, m_cause, m_action, m_disposition, m_comment, m_passwordStdin})
        parser.addOption(option);
}

std::optional<QString> SignOptions::read(const QCommandLineParser &parser,
                                         std::optional<archive::SignatureRequest> &request) const
{
    // Without --sign the other options have nothing to act on, so the first one given is reported.
    // When none is given, the request is left as the caller passed it.
    if (!parser.isSet(m_sign)) {
        for (const QCommandLineOption &option :
             {m_meaning, m_cause, m_action, m_disposition, m_comment, m_passwordStdin}) {
            if (parser.isSet(option))
                return tr("--%1 is given only with --sign.").arg(option.names().constFirst());
        }
        return std::nullopt;
    }
    archive::SignatureRequest wanted;
    bool isNumber = false;
    // Text such as "12a" clears isNumber, and zero and negative numbers are refused with the same
    // message.
    wanted.entryId = parser.value(m_sign).toLongLong(&isNumber);
    if (!isNumber || wanted.entryId <= 0)
        return tr("Not the number of an archived download: %1").arg(parser.value(m_sign));
    if (!parser.isSet(m_meaning))
        return tr("--sign needs --meaning reviewed, approved or assessed.");
    const std::optional<archive::Meaning> meaning = archive::meaningNamed(parser.value(m_meaning));
    if (!meaning)
        return tr("Unknown meaning: %1 (reviewed, approved or assessed)").arg(parser.value(m_meaning));
    wanted.meaning = *meaning;
    const bool assessed = *meaning == archive::Meaning::Assessed;
    // One loop keeps both sides of the rule: an assessment needs all three parts, and another
    // meaning allows none of them. A part holding only spaces counts as missing, though an
    // accepted text is stored untrimmed.
    for (const QCommandLineOption &part : {m_cause, m_action, m_disposition}) {
        if (assessed && parser.value(part).trimmed().isEmpty())
            return tr("--meaning assessed needs --cause, --action and --disposition.");
        if (!assessed && parser.isSet(part))
            return tr("--%1 is given only with --meaning assessed.").arg(part.names().constFirst());
    }
    if (assessed) {
        const std::optional<archive::Disposition> disposition =
                archive::dispositionNamed(parser.value(m_disposition));
        if (!disposition)
            return tr("Unknown disposition: %1 (released, quarantined, discarded or not-affected)")
                    .arg(parser.value(m_disposition));
        wanted.assessment = archive::Assessment{parser.value(m_cause), parser.value(m_action), *disposition};
    }
    // Without --comment this is an empty string, not an error.
    wanted.comment = parser.value(m_comment);
    // A password on the command line would be seen by anyone listing processes.
    if (!parser.isSet(m_passwordStdin))
        return tr("--sign needs --password-stdin: the password as one line on standard input.");
    // Assigned only after every check has passed, so a usage error never leaves a half-filled
    // request with the caller.
    request = std::move(wanted);
    return std::nullopt;
}

} // namespace orvandel::cli
