#include "fittingtableview.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QSet>

#include <algorithm>
#include <vector>

namespace orvandel::app {

namespace {

// The widths of single characters in the view's font, each looked up once.
class CharacterWidths final
{
public:
    explicit CharacterWidths(const QFont &font) : m_metrics(font) {}

    qreal of(QChar c)
    {
        if (c.unicode() < kFlat) {
            qreal &known = m_flat[c.unicode()];
            if (known < 0)
                known = m_metrics.horizontalAdvance(c);
            return known;
        }
        auto known = m_other.constFind(c.unicode());
        if (known == m_other.constEnd())
            known = m_other.insert(c.unicode(), m_metrics.horizontalAdvance(c));
        return *known;
    }
    qreal of(const QString &text)
    {
        qreal sum = 0;
        for (const QChar c : text)
            sum += of(c);
        return sum;
    }
    // Whether the ten digits are as wide as each other, as most fonts' are.
    bool tabularDigits()
    {
        const qreal zero = of(QChar(u'0'));
        for (char16_t d = u'1'; d <= u'9'; ++d) {
            if (of(QChar(d)) != zero)
                return false;
        }
        return true;
    }
    qreal averageWidth() const { return m_metrics.averageCharWidth(); }

private:
    static constexpr char16_t kFlat = 0x2100;
    QFontMetricsF m_metrics;
    std::vector<qreal> m_flat = std::vector<qreal>(kFlat, -1);
    QHash<char16_t, qreal> m_other;
};

// With digits all as wide, texts alike but for their digits are as wide:
// one of them is measured for all.
QString shapeOf(QString text)
{
    for (QChar &c : text) {
        if (c >= u'0' && c <= u'9')
            c = u'0';
    }
    return text;
}

} // namespace

std::pair<int, int> rowsFittedBy(const QTableView &view)
{
    // As QTableView::sizeHintForColumn() walks them, the rows neither
    // hidden nor moved: those from the top one in sight to the bottom one,
    // then one above and one below in turn.
    const QAbstractItemModel *model = view.model();
    const int rows = model ? model->rowCount(view.rootIndex()) : 0;
    if (rows == 0)
        return {0, -1};
    const QHeaderView *header = view.verticalHeader();
    const int precision = header->resizeContentsPrecision();
    const int top = std::max(0, header->visualIndexAt(0));
    int bottom = header->visualIndexAt(view.viewport()->height());
    if (!view.isVisible() || bottom == -1)
        bottom = rows - 1;
    int processed = 0;
    int last = top - 1;
    for (int row = top; row <= bottom; ++row) {
        last = row;
        if (++processed == precision)
            return {top, last};
    }
    if (precision == 0)
        return {top, last};
    int first = top;
    last = bottom;
    while (processed != precision && (first > 0 || last < rows - 1)) {
        if ((processed % 2 != 0 && first > 0) || last == rows - 1)
            --first;
        else
            ++last;
        ++processed;
    }
    return {first, last};
}

FittingTableView::FittingTableView(QWidget *parent) : QTableView(parent) {}

int FittingTableView::sizeHintForColumn(int column) const
{
    if (!m_texts || !model())
        return QTableView::sizeHintForColumn(column);
    ensurePolished();
    const auto [first, last] = rowsFittedBy(*this);
    const QStringList texts = m_texts(column, first, last);
    CharacterWidths widths(font());
    std::vector<qreal> estimates;
    estimates.reserve(size_t(texts.size()));
    qreal widest = 0;
    for (const QString &text : texts) {
        estimates.push_back(widths.of(text));
        widest = std::max(widest, estimates.back());
    }
    // Summed widths leave out kerning and shaping, which move a text by far
    // less than a character: what lies that close to the widest is measured.
    const qreal near = widest - widths.averageWidth();
    const bool byShape = widths.tabularDigits();
    QSet<QString> measured;
    int hint = 0;
    for (int k = 0; k < int(texts.size()); ++k) {
        if (estimates[size_t(k)] < near)
            continue;
        const QString key = byShape ? shapeOf(texts[k]) : texts[k];
        if (measured.contains(key))
            continue;
        measured.insert(key);
        hint = std::max(hint, sizeHintForIndex(model()->index(first + k, column, rootIndex())).width());
    }
    return showGrid() ? hint + 1 : hint;
}

} // namespace orvandel::app
