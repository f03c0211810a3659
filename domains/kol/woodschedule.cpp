// Pieces are grouped through a hash of (kind, b, h, piece length), so that
// fields with many different lengths stay linear; rows keep the order in
// which they were created until the final stable sort.
#include "domains/kol/woodschedule.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/layers.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodseries.h"

#include <QCollator>
#include <QHash>
#include <QLineF>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {
namespace woodrows {

// Halves go to the even neighbour, as the default rounding mode does.
double roundTo(double value, double scale)
{
    // With scale 100, 0.125 becomes 12.5, then 12, and returns as 0.12.
    return std::nearbyint(value * scale) / scale;
}

// Rounds to a tenth of a millimetre, so 0.14004 becomes 0.14. Zero and negative sides become 0,
// which puts all items lacking that side under one key.
double sectionSide(double side)
{
    return side > 0 ? roundTo(side, 10000) : 0.0;
}

// Holds values that are already rounded. Raw measurements would differ in their last bits and
// split equal pieces into separate rows.
struct RowKey
{
    QString kind;
    double b = 0;
    double h = 0;
    double length = 0;

    bool operator==(const RowKey &o) const
    {
        // Exact comparison of doubles works here because equal rounded values come from the same
        // whole number divided by the same scale.
        return kind == o.kind && b == o.b && h == o.h && length == o.length;
    }
};

// Must cover the same fields as operator==, and stays in the namespace of RowKey so that QHash
// finds it by argument lookup.
size_t qHash(const RowKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.b, k.h, k.length);
}

struct Row
{
    RowKey key;
    QString subject;
    int count = 0;
    double area = 0;
    QList<int> pages;
    QStringList keys;

    void add(int page, const QString &markup)
    {
        // Checking only the last page suffices to stop runs of repeats; pagesText() removes
        // whatever duplicates remain.
        if (pages.isEmpty() || pages.last() != page)
            pages << page;
        // The last key is tested first because the pieces of one markup arrive in a row, which
        // avoids searching the list for each of them.
        if (keys.isEmpty() || (keys.last() != markup && !keys.contains(markup)))
            keys << markup;
    }
};

class Rows
{
public:
    // Finds or creates the row of a key; the subject is used only on creation, so the first
    // spelling stays. The reference is valid until the next new row, since appending may move the
    // list.
    Row &at(const RowKey &key, const QString &subject)
    {
        auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return m_rows[found.value()];
        m_index.insert(key, int(m_rows.size()));
        Row row;
        row.key = key;
        row.subject = subject;
        m_rows << row;
        return m_rows.last();
    }
    // Sorting through this reference leaves m_index pointing at old positions, so at() must not be
    // called afterwards.
    QList<Row> &rows() { return m_rows; }

private:
    QList<Row> m_rows;
    QHash<RowKey, int> m_index;
};

// Takes the list by value, so sorting leaves the row untouched: 3, 1, 3 becomes "1, 3".
QString pagesText(QList<int> pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    QStringList out;
    for (int p : pages)
        out << QString::number(p);
    return out.join(QStringLiteral(", "));
}

// The rows in order by kind under the Bulgarian collation, ties broken by
// `before`; equal rows keep their order of creation.
template<typename Before>
void sortRows(QList<Row> &rows, Before before)
{
    QCollator collator{QLocale(QLocale::Bulgarian, QLocale::Bulgaria)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Collation keys are built once per row, which is cheaper than collating the strings in each
    // comparison.
    QList<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const Row &r : std::as_const(rows))
        keys << collator.sortKey(r.key.kind);
    // Indices are sorted instead of rows, so that each row stays matched with its collation key.
    QList<int> order(rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys.at(a).compare(keys.at(b));
        if (c != 0)
            return c < 0;
        return before(rows.at(a), rows.at(b));
    });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (int i : std::as_const(order))
        sorted << rows.at(i);
    rows = sorted;
}

TimberSchedule schedule(const WoodBook &book)
{
    Rows members;
    Rows boards;
    const QList<LayerPage> pages = woodPages(book);
    const QHash<int, QString> layers = woodLayers(book);
    for (int p = 0; p < pages.size(); ++p) {
        const LayerPage &page = pages.at(p);
        const int pageNo = p + 1;
        for (const WoodItem &item : book.items) {
            // An item counts only on the page with both its sheet and its layer; one that matches
            // no page is absent from the schedule.
            if (!sameSheetId(item.sheet, page.sheet) || layers.value(item.no) != page.layer)
                continue;
            const double mpp = book.mpp(item.sheet);
            // Written as a negation so that a NaN scale is skipped as well.
            if (!(mpp > 0))
                continue;
            const QString markup = QStringLiteral("W|%1").arg(item.no);
            const QString subject = item.kind.trimmed();
            // Upper case joins names that differ only in case, while the subject keeps the
            // spelling for display.
            const QString kind = subject.toUpper();
            // Records one physical piece. Its length is rounded to 1 cm, so 3.456 m and 3.461 m
            // both land in the 3.46 m row.
            auto piece = [&](double length) {
                const RowKey key{kind, sectionSide(item.b), sectionSide(item.h),
                                 roundTo(length, 100)};
                Row &row = members.at(key, subject);
                ++row.count;
                row.add(pageNo, markup);
            };
            if (item.method == WoodMethod::Board) {
                const double area = compute(item, mpp).area;
                if (!(area > 0))
                    continue;
                // Width and length are zero in the key, so boards of one kind are separated by
                // thickness alone.
                Row &row = boards.at(RowKey{kind, 0, sectionSide(item.h), 0}, subject);
                row.area += area;
                row.add(pageNo, markup);
            } else if (item.method == WoodMethod::Series) {
                for (const SeriesMember &m : seriesMembers(item, mpp))
                    piece(m.length);
            } else if (item.labelLength > 0) {
                // A labelled member gives one piece of the written length per copy, without slope,
                // just as compute() counts it.
                for (int i = 0; i < std::max(item.count, 1); ++i)
                    piece(item.labelLength);
            } else if (item.points.size() >= 2) {
                const double f = slopeFactor(item);
                for (int i = 0; i < std::max(item.count, 1); ++i) {
                    // Each segment is its own piece. Three copies of a polyline with 2 m and 3.5 m
                    // segments add three pieces to each of two rows. The length threshold matches
                    // the one in member().
                    for (int k = 1; k < item.points.size(); ++k) {
                        const double length =
                            QLineF(item.points.at(k - 1), item.points.at(k)).length() * mpp * f;
                        if (length > 1e-6)
                            piece(length);
                    }
                }
            }
        }
    }

    QList<Row> &memberRows = members.rows();
    sortRows(memberRows, [](const Row &a, const Row &b) {
        const double sa = a.key.b * a.key.h;
        const double sb = b.key.b * b.key.h;
        if (sa != sb)
            return sa > sb;
        return a.key.length > b.key.length;
    });
    QList<Row> &boardRows = boards.rows();
    // Nothing ranks boards within a kind, so the stable sort keeps them in order of creation.
    sortRows(boardRows, [](const Row &, const Row &) { return false; });

    TimberSchedule out;
    for (const Row &r : std::as_const(memberRows)) {
        TimberScheduleRow row;
        row.number = int(out.rows.size()) + 1;
        row.subject = r.subject;
        row.pages = pagesText(r.pages);
        row.b = r.key.b;
        row.h = r.key.h;
        row.section = describeSection(row.b, row.h);
        row.pieceLength = r.key.length;
        row.count = r.count;
        row.totalLength = row.pieceLength * row.count;
        // Uses the rounded figures, so the printed row can be recalculated by hand: 10 pieces of
        // 3.46 m at 0.08 × 0.14 give 34.6 m and 0.38752 m³.
        row.volume = row.pieceLength * row.count * row.b * row.h;
        row.keys = r.keys;
        out.rows << row;
    }
    for (const Row &r : std::as_const(boardRows)) {
        TimberScheduleRow row;
        row.number = int(out.rows.size()) + 1;
        row.board = true;
        row.subject = r.subject;
        row.pages = pagesText(r.pages);
        row.h = r.key.h;
        row.section = describeThickness(row.h);
        // Keys hold no duplicates, so their number is the number of markups.
        row.count = int(r.keys.size());
        row.area = r.area;
        row.volume = r.area * row.h;
        row.keys = r.keys;
        out.rows << row;
    }

    for (const TimberScheduleRow &row : std::as_const(out.rows)) {
        // Sections are matched by their printed text, across kinds and lengths. The board flag
        // keeps the two sorts apart even if the texts were equal.
        auto total = std::find_if(out.totals.begin(), out.totals.end(),
                                  [&row](const TimberSectionTotal &t) {
                                      return t.board == row.board && t.section == row.section;
                                  });
        if (total == out.totals.end()) {
            TimberSectionTotal t;
            t.board = row.board;
            t.section = row.section;
            out.totals << t;
            // Fetched again because appending may have invalidated the earlier iterator.
            total = out.totals.end() - 1;
        }
        total->count += row.count;
        total->totalLength += row.totalLength;
        total->area += row.area;
        total->volume += row.volume;
    }
    // Totals of equal volume keep the order in which the rows brought them up.
    std::stable_sort(out.totals.begin(), out.totals.end(),
                     [](const TimberSectionTotal &a, const TimberSectionTotal &b) {
                         if (a.board != b.board)
                             return !a.board;
                         return a.volume > b.volume;
                     });
    return out;
}

} // namespace woodrows
} // namespace

double TimberSchedule::totalVolume() const
{
    double sum = 0;
    for (const TimberScheduleRow &r : rows)
        sum += r.volume;
    return sum;
}

TimberSchedule timberSchedule(const WoodBook &book)
{
    return woodrows::schedule(book);
}

} // namespace kol
