#pragma once

#include <QString>
#include <QtGlobal>

namespace orvandel::download {

// The instant a millisecond text names (decimal milliseconds since
// 1970-01-01 00:00 UTC), as whole seconds since then: the last three
// characters are the milliseconds within the second and are dropped, not
// rounded. Throws DeviceAccessError when the text is no such count or names an
// instant no date can hold; its message begins with the quoted text, so a
// caller can put in front what the text was ("The recording start ...").
qint64 millisTextToSecsSinceEpoch(const QString &text);

} // namespace orvandel::download
