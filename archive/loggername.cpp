/*
 * Checks a logger's address by its form alone and words the message for one that fails.
 */
#include "loggername.h"

#include <QRegularExpression>

namespace orvandel::archive {

bool isLoggerAddress(const QString &address)
{
    // \A and \z hold the match to the whole text; $ would let a trailing newline pass.
    static const QRegularExpression kAddress(QStringLiteral("\\A[0-9A-Fa-f]{16}\\z"));
    return kAddress.match(address).hasMatch();
}

QString LoggerNameTexts::notAnAddress(const QString &address)
{
    return tr("Not a logger's address (16 hexadecimal digits): %1").arg(address);
}

} // namespace orvandel::archive
