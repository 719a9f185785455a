#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

#include <ostream>

// Readable failure messages for the Qt values the tests compare. They live in
// Qt's namespace (the global one) so GoogleTest finds them by argument lookup.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
         << rect.height() << ')';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    if (!value.isValid()) {
        *out << "QVariant()";
        return;
    }
    *out << "QVariant(" << value.metaType().name() << ", " << value.toString().toStdString() << ')';
}
