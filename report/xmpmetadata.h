#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvandel::report {

// What a PDF/A-1b document says of itself in its XMP metadata: the title,
// the author and the subject, and the entries its information dictionary
// also has (the program that made it, the PDF library, the time it was
// begun), which PDF/A wants the same in both places.
struct XmpMetadata final
{
    QString title;
    QString author;
    QString subject;
    QString creatorTool;
    QString producer;
    QDateTime createdAt;

    QByteArray toXml() const;
};

} // namespace orvandel::report
