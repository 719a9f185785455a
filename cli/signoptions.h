#pragma once

#include "archive/signer.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QString>

#include <optional>

class QCommandLineParser;

namespace orvandel::cli {

// --sign, --meaning, --cause, --action, --disposition, --comment and
// --password-stdin on a parser, and their reading.
class SignOptions final
{
    Q_DECLARE_TR_FUNCTIONS(SignOptions)

public:
    SignOptions();

    void addTo(QCommandLineParser &parser) const;
    // The signature asked for, none when --sign is not given, or the usage
    // error naming the option and its value.
    std::optional<QString> read(const QCommandLineParser &parser,
                                std::optional<archive::SignatureRequest> &request) const;

private:
    QCommandLineOption m_sign;
    QCommandLineOption m_meaning;
    QCommandLineOption m_cause;
    QCommandLineOption m_action;
    QCommandLineOption m_disposition;
    QCommandLineOption m_comment;
    QCommandLineOption m_passwordStdin;
};

} // namespace orvandel::cli
