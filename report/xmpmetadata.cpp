/*
 * Turns the fields of an XmpMetadata into an XMP packet, an RDF tree framed by two xpacket
 * instructions. One QXmlStreamWriter writes the tree into a byte array through a QBuffer, and
 * writeDcProperty() adds the Dublin Core texts to that same stream at its current position.
 * Elements must therefore be closed in the reverse of the order they were opened, and the frame,
 * which goes to the buffer directly, must be written before and after the tree.
 */
#include "xmpmetadata.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace orvandel::report {

namespace {

// Readers compare these names character by character, so a final # or slash is part of the name.
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kXmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
const QString kPdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString kPdfaId = QStringLiteral("http://www.aiim.org/pdfa/ns/id/");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// One property of the Dublin Core schema in the container XMP gives it: an
// rdf:Alt of one default language for texts, an rdf:Seq for the authors.
void writeDcProperty(QXmlStreamWriter &w, const QString &name, const QString &container,
                     const QString &value)
{
    w.writeStartElement(kDc, name);
    w.writeStartElement(kRdf, container);
    w.writeStartElement(kRdf, QStringLiteral("li"));
    if (container == u"Alt")
        w.writeAttribute(kXml, QStringLiteral("lang"), QStringLiteral("x-default"));
    // Escapes as it writes, so a title such as A & B leaves the XML well formed.
    w.writeCharacters(value);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

} // namespace

QByteArray XmpMetadata::toXml() const
{
    QByteArray xml;
    QBuffer output(&xml);
    output.open(QIODevice::WriteOnly);
    output.write("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n");
    QXmlStreamWriter w(&output);
    w.setAutoFormatting(true);
    // Declared ahead of the first element, the namespaces land on xmpmeta and their prefixes hold
    // for everything inside it.
    w.writeNamespace(QStringLiteral("adobe:ns:meta/"), QStringLiteral("x"));
    w.writeNamespace(kRdf, QStringLiteral("rdf"));
    w.writeNamespace(kDc, QStringLiteral("dc"));
    w.writeNamespace(kXmp, QStringLiteral("xmp"));
    w.writeNamespace(kPdf, QStringLiteral("pdf"));
    w.writeNamespace(kPdfaId, QStringLiteral("pdfaid"));
    w.writeStartElement(QStringLiteral("adobe:ns:meta/"), QStringLiteral("xmpmeta"));
    w.writeStartElement(kRdf, QStringLiteral("RDF"));

    // One description per schema.
    w.writeStartElement(kRdf, QStringLiteral("Description"));
    w.writeAttribute(kRdf, QStringLiteral("about"), QString());
    writeDcProperty(w, QStringLiteral("title"), QStringLiteral("Alt"), title);
    writeDcProperty(w, QStringLiteral("creator"), QStringLiteral("Seq"), author);
    writeDcProperty(w, QStringLiteral("description"), QStringLiteral("Alt"), subject);
    w.writeEndElement();

    // The time with its offset, to the second, as the information dictionary has it.
    const QString created = createdAt.toOffsetFromUtc(createdAt.offsetFromUtc()).toString(Qt::ISODate);
    w.writeStartElement(kRdf, QStringLiteral("Description"));
    w.writeAttribute(kRdf, QStringLiteral("about"), QString());
    w.writeAttribute(kXmp, QStringLiteral("CreatorTool"), creatorTool);
    // Qt::ISODate leaves the offset out of a local time, hence the conversion above: two hours
    // ahead of UTC, the text ends in +02:00.
    w.writeAttribute(kXmp, QStringLiteral("CreateDate"), created);
    w.writeAttribute(kXmp, QStringLiteral("ModifyDate"), created);
    w.writeEndElement();

    w.writeStartElement(kRdf, QStringLiteral("Description"));
    w.writeAttribute(kRdf, QStringLiteral("about"), QString());
    w.writeAttribute(kPdf, QStringLiteral("Producer"), producer);
    w.writeEndElement();

    w.writeStartElement(kRdf, QStringLiteral("Description"));
    w.writeAttribute(kRdf, QStringLiteral("about"), QString());
    // A fixed claim of PDF/A-1b, whatever the fields hold; the PDF that carries it has to conform.
    w.writeAttribute(kPdfaId, QStringLiteral("part"), QStringLiteral("1"));
    w.writeAttribute(kPdfaId, QStringLiteral("conformance"), QStringLiteral("B"));
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    output.write("\n<?xpacket end='w'?>");
    // QBuffer writes straight into the array, so it is complete although the buffer is still open.
    return xml;
}

} // namespace orvandel::report
