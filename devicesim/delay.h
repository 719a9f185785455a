#pragma once

#include "operation.h"

#include <QtGlobal>

#include <optional>

namespace orvandel::devicesim {

// Time a call spends before it does its work, as a slow or stuck device
// would take it. Selects calls as an injection does: every call of the
// operation, or only the call with a given number (counted from 1 over the
// bus's life) and/or, for getAt, a given index.
struct Delay final
{
    // Longer delays are refused when read: nothing is learned from a call
    // that takes longer than a day, and the time must stay representable.
    static constexpr qint64 maximumMillis = 24 * 60 * 60 * 1000;

    Operation operation = Operation::OpenAdapter;
    std::optional<qint64> call;
    std::optional<qint64> index;
    double millis = 0;

    bool selects(Operation calledOperation, qint64 callNumber,
                 std::optional<qint64> calledArgument) const
    {
        return calledOperation == operation && (!call || *call == callNumber)
            && (!index || index == calledArgument);
    }
};

} // namespace orvandel::devicesim
