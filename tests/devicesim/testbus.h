#pragma once

#include "devicesim/busdescriptionreader.h"
#include "devicesim/simulatedbus.h"
#include "tests/support/scopedenvironment.h"

#include <QByteArray>

#include <memory>

namespace orvandel::devicesim::testsupport {

// A bus from a description written inline in a test.
inline std::shared_ptr<SimulatedBus> busFrom(const char *json)
{
    return std::make_shared<SimulatedBus>(
        BusDescriptionReader::parse(QByteArray(json), QStringLiteral("inline bus")));
}

using orvandel::testsupport::ScopedEnvironment;

} // namespace orvandel::devicesim::testsupport
