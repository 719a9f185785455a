#include "legalnotice.h"

#include <QtGlobal>

namespace orvandel::about {

QString LegalNotice::version()
{
    return QStringLiteral(ORVANDEL_VERSION);
}

QString LegalNotice::licence()
{
    return tr("Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later).");
}

QString LegalNotice::noWarranty()
{
    return tr("This is free software: you may pass it on and change it under that licence. "
              "There is NO WARRANTY, to the extent permitted by law.");
}

QString LegalNotice::builtOn(bool withChart)
{
    // The Qt it runs with, which may be newer than the one it was built with.
    const QString qt = QString::fromLatin1(qVersion());
    if (withChart)
        return tr("Built on Qt %1 (LGPL-3.0) and QCustomPlot (GPL-3.0-or-later).").arg(qt);
    return tr("Built on Qt %1 (LGPL-3.0).").arg(qt);
}

} // namespace orvandel::about
