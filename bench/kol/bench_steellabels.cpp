// Speed of the steel label finder and of the marking of its labels, on the
// built-in catalogue: kol::findSteelLabels over a generated page of 20 000
// words (labels such as "RHS 100x50x4" and "PL 10" split into words, sizes,
// levels, scales and plain words in lines of up to eight, some turned by
// 90°), against sorting the same words by position alone; and
// kol::markSteelLabels of 500 labels against 2 000 markups of the same
// profiles on one sheet, against the bare distance of every label centre to
// every markup point. Prints "name value unit baseline-value ratio" lines
// and comment lines with the labels found.
#include "bench/benchstats.h"
#include "domains/kol/steellabels.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Runs = 5;

// Six of the sixteen phrases contain a space and become two words on the page; the other ten stay
// single. The list is built once, on the first call.
const QStringList &vocabulary()
{
    static const QStringList words = {
        QStringLiteral("RHS 100x50x4"), QStringLiteral("SHS 100x100x5"), QStringLiteral("PL 10"),
        QStringLiteral("FL 20x4"),      QStringLiteral("CHS 60.3x3"),    QStringLiteral("SQ 20"),
        QStringLiteral("200"),          QStringLiteral("1250"),          QStringLiteral("+3,20"),
        QStringLiteral("1:50"),         QStringLiteral("ос"),            QStringLiteral("колона"),
        QStringLiteral("К1"),           QStringLiteral("детайл"),        QStringLiteral("2×300"),
        QStringLiteral("виж"),
    };
    return words;
}

// The fixed seed gives the same page in every run of the program. The count is checked before each
// phrase but not between its parts, so a two-word phrase begun at count - 1 leaves one word more
// than asked; main therefore prints the real size.
QList<kol::Word> page(int count)
{
    QRandomGenerator random(36);
    QList<kol::Word> words;
    words.reserve(count);
    while (words.size() < count) {
        // About one line in ten is turned. The choice holds for the whole line, so its words share
        // one angle and one direction.
        const bool vertical = random.bounded(10) == 0;
        double x = 20 + random.bounded(1100.0);
        double y = 20 + random.bounded(780.0);
        // Four phrases of at most two words give the longest line, eight words.
        const int phrases = 1 + random.bounded(4);
        for (int p = 0; p < phrases && words.size() < count; ++p) {
            const QStringList parts =
                vocabulary().at(random.bounded(int(vocabulary().size()))).split(QLatin1Char(' '));
            // Words of a phrase stand 3 apart and phrases 15, the 3 after the last word plus 12.
            // From x = 100, "PL" covers 100 to 111 and "10" covers 114 to 125, and the next phrase
            // starts at 140.
            for (const QString &part : parts) {
                const double length = 5.5 * part.size();
                kol::Word w;
                w.text = part;
                w.angle = vertical ? 90 : 0;
                // In a turned line y is the lower end of the word: the box reaches up from it and
                // the next word starts higher. "PL" at y = 500 has its top at 489, and the
                // following word ends at 486.
                w.box = vertical ? QRectF(x, y - length, 8, length) : QRectF(x, y, length, 8);
                words << w;
                (vertical ? y : x) += (vertical ? -1 : 1) * (length + 3);
            }
            (vertical ? y : x) += (vertical ? -1 : 1) * 12;
        }
    }
    return words;
}

// The list is taken by value because the sort reorders it; each timed run thus starts from the
// unsorted page. Returning a coordinate gives the caller something to use from the result. The
// list must not be empty, since first() is read.
double sortWords(QList<kol::Word> words)
{
    // Coordinates are compared exactly, without a tolerance, which keeps the ordering consistent
    // as std::sort requires. Words with equal y are ordered by x.
    std::sort(words.begin(), words.end(), [](const kol::Word &a, const kol::Word &b) {
        if (a.box.y() != b.box.y())
            return a.box.y() < b.box.y();
        return a.box.x() < b.box.x();
    });
    return words.first().box.x();
}

// Text and profile are set to the same string, and the five profiles take turns, so 500 labels
// hold 100 of each. The seed differs from the one in book, so labels and markups are placed
// independently.
QList<kol::SteelLabel> labels(int count)
{
    static const QStringList profiles = {QStringLiteral("RHS 100x50x4"), QStringLiteral("PL 10"),
                                         QStringLiteral("FL 20x4"), QStringLiteral("SQ 20"),
                                         QStringLiteral("SHS 100x100x5")};
    QRandomGenerator random(7);
    QList<kol::SteelLabel> out;
    for (int i = 0; i < count; ++i) {
        kol::SteelLabel l;
        l.text = l.profile = profiles.at(i % profiles.size());
        l.box = QRectF(random.bounded(1100.0), random.bounded(780.0), 40, 8);
        out << l;
    }
    return out;
}

// The profile list repeats the one in labels, so that every label has markups of its own profile:
// 2000 markups hold 400 of each. A change to one list must be made in the other.
kol::SteelBook book(int count)
{
    static const QStringList profiles = {QStringLiteral("RHS 100x50x4"), QStringLiteral("PL 10"),
                                         QStringLiteral("FL 20x4"), QStringLiteral("SQ 20"),
                                         QStringLiteral("SHS 100x100x5")};
    QRandomGenerator random(8);
    kol::SteelBook b;
    for (int i = 0; i < count; ++i) {
        kol::SteelItem item;
        item.no = i + 1;
        item.sheet = QStringLiteral("М1");
        item.profile = profiles.at(i % profiles.size());
        const double x = random.bounded(1100.0);
        const double y = random.bounded(780.0);
        // Index 1 of the list is "PL 10", so exactly the plate profile gets a closed outline and
        // the rest get a bent line of three points. Reordering the list would break this pairing.
        if (i % 5 == 1) {
            item.method = kol::SteelMethod::Plate;
            item.points = QPolygonF({{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}});
        } else {
            item.method = kol::SteelMethod::Member;
            item.points = QPolygonF({{x, y}, {x + 60, y + 5}, {x + 120, y}});
        }
        b.items << item;
    }
    return b;
}

// Profiles are ignored here: each label is measured against the points of all markups. For 500
// labels and 2000 markups that is 400 plates of four points and 1600 members of three, 6400 points
// and 3.2 million distances.
double bareDistances(const QList<kol::SteelLabel> &labels, const kol::SteelBook &b)
{
    double sum = 0;
    for (const kol::SteelLabel &l : labels) {
        const QPointF c = l.box.center();
        double best = 1e300;
        for (const kol::SteelItem &item : b.items)
            for (const QPointF &p : item.points)
                best = std::min(best, std::hypot(p.x() - c.x(), p.y() - c.y()));
        sum += best;
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<kol::Word> words = page(20000);
    // Collects the baselines' results over all runs and is printed at the end, so the compiler
    // cannot drop their work as unused.
    double sink = 0;
    const double sortMs = bench::medianMs(Runs, [&] { sink += sortWords(words); });
    qsizetype found = 0;
    const double findMs = bench::medianMs(Runs, [&] {
        found = kol::findSteelLabels(words, QRectF()).size();
    });
    std::printf("# %lld words: %lld labels\n", qlonglong(words.size()), qlonglong(found));
    std::printf("find_steel_labels_20000_ms %.2f ms %.2f %.2f\n", findMs, sortMs, findMs / sortMs);

    const QList<kol::SteelLabel> found500 = labels(500);
    const kol::SteelBook markups = book(2000);
    const double bareMs = bench::medianMs(Runs, [&] { sink += bareDistances(found500, markups); });
    int marked = 0;
    // Marking writes into the list it is given, so each run works on a fresh copy and starts from
    // the same unmarked labels. The copy and the count of marked labels are part of the measured
    // time.
    const double markMs = bench::medianMs(Runs, [&] {
        QList<kol::SteelLabel> copy = found500;
        kol::markSteelLabels(&copy, markups, {QStringLiteral("М1")}, 20);
        marked = int(std::count_if(copy.begin(), copy.end(),
                                   [](const kol::SteelLabel &l) { return l.marked; }));
    });
    std::printf("# 500 labels against 2000 markups: %d marked (%g)\n", marked, sink);
    std::printf("mark_steel_labels_500x2000_ms %.2f ms %.2f %.2f\n", markMs, bareMs, markMs / bareMs);
    return 0;
}
