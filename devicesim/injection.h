#pragma once

#include "operation.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace orvandel::devicesim {

// A failure or an answer that replaces what the simulation would do for the
// calls it selects: every call of the operation, or only the call with a given
// number (counted from 1 over the bus's life) and/or a given argument.
struct Injection final
{
    Operation operation = Operation::OpenAdapter;
    std::optional<qint64> call;
    std::optional<qint64> argument;
    // Set: the call fails with this text. Unset: the call answers `result`.
    std::optional<QString> failure;
    QVariant result;

    bool selects(Operation calledOperation, qint64 callNumber,
                 std::optional<qint64> calledArgument) const
    {
        return calledOperation == operation && (!call || *call == callNumber)
            && (!argument || argument == calledArgument);
    }
};

} // namespace orvandel::devicesim
