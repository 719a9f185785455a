#pragma once

#include <QCoreApplication>
#include <QString>

namespace orvandel::about {

// The program's legal notices, in the words both the window's About box and
// orvandel-export --version use: the version, the licence and that there is
// no warranty.
class LegalNotice final
{
    Q_DECLARE_TR_FUNCTIONS(LegalNotice)

public:
    static QString version();
    // "Licence: …", one line.
    static QString licence();
    // That there is no warranty and that the licence allows passing it on.
    static QString noWarranty();
    // The libraries it is built on, with their licences; `withChart` for the
    // window, which also draws with QCustomPlot.
    static QString builtOn(bool withChart);
};

} // namespace orvandel::about
