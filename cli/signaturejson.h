#pragma once

#include "archive/signature.h"

#include <QByteArray>

#include <vector>

namespace orvandel::cli {

// The summary `summaryJson` with a "signatures" array added: for each
// signature, oldest first, {meaning, role, name, time, valid}, and cause,
// action and disposition for an assessment; the time in ISO 8601 with its
// local UTC offset then.
QByteArray summaryWithSignatures(const QByteArray &summaryJson,
                                 const std::vector<archive::Signature> &signatures);

} // namespace orvandel::cli
