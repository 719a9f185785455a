#pragma once

#include "tests/support/scopedenvironment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace orvandel::hardening {

// A bus description for the simulated device component, written to a file
// of its own and named in DEVICESIM_BUS while this object lives; the
// variable's previous state comes back after. The component reads the file
// when a provider first opens an adapter.
class BusFile final
{
public:
    explicit BusFile(const QByteArray &json);
    BusFile(const BusFile &) = delete;
    BusFile &operator=(const BusFile &) = delete;

    const QString &path() const { return m_path; }
    // Replaces what the file says.
    void rewrite(const QByteArray &json) const;

    // A bus with one logger of three samples, 21.5, -3 and 0.5 degrees, ten
    // minutes apart from 12:05 UTC on 2023-11-15, and the given injections
    // (the text of a JSON array's elements).
    static QByteArray threeSamples(const QString &injections = QString());

private:
    QTemporaryDir m_dir;
    QString m_path;
    testsupport::ScopedEnvironment m_variable;
};

} // namespace orvandel::hardening
