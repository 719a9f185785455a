/*
 * Lays out a text table in two passes: the first measures the titles and cells to find the column
 * widths, the second pads each row and hands it to a chunked output, whose flush gives the result.
 * The titles fix the number of columns: cells beyond them are dropped, and a shorter row simply
 * ends early.
 */
#include "alignedtable.h"

#include "export/chunkedoutput.h"

namespace orvandel::cli {

namespace {

// Only the padding after the last column goes: the padding before a
// right-aligned number is what lines it up under the others.
QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace

bool writeAlignedTable(const QStringList &titles, const std::vector<bool> &rightAligned,
                       const std::vector<QStringList> &rows, const QString &footer,
                       QIODevice &device)
{
    std::vector<qsizetype> widths;
    for (const QString &title : titles)
        widths.push_back(title.size());
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size() && size_t(c) < widths.size(); ++c)
            widths[size_t(c)] = qMax(widths[size_t(c)], row.at(c).size());

    const auto line = [&](const QStringList &cells) {
        QStringList padded;
        for (qsizetype c = 0; c < cells.size() && size_t(c) < widths.size(); ++c) {
            const qsizetype width = widths[size_t(c)];
            // A column for which rightAligned has no entry is left-aligned.
            const bool right = size_t(c) < rightAligned.size() && rightAligned[size_t(c)];
            padded << (right ? cells.at(c).rightJustified(width) : cells.at(c).leftJustified(width));
        }
        // Trimming the joined line also removes empty last cells together with the gaps before
        // them.
        return withoutTrailingSpace(padded.join(QStringLiteral("  "))) + u'\n';
    };
    exporting::ChunkedOutput output(device);
    output.append(line(titles));
    QStringList rules;
    for (const qsizetype width : widths)
        rules << QString(width, u'-');
    // Each dash run already fills its column's width, so the rule needs neither padding nor
    // trimming.
    output.append(rules.join(QStringLiteral("  ")) + u'\n');
    for (const QStringList &row : rows)
        output.append(line(row));
    output.append(footer + u'\n');
    return output.flush();
}

} // namespace orvandel::cli
