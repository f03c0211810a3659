/*
 * Turns the loose words of a page into steel labels, then measures each label against the drawn
 * markups. Words are projected onto their writing direction, sorted, chained into lines, and each
 * line is scanned with a sliding window that the catalogue resolves. The order matters: line
 * building compares a word only with the one before it, so it needs sorted input. Placed words
 * keep the index of their source word, through which text and box are fetched again. Marking is a
 * separate pass that resets its results first, so it can be repeated with other sheets or another
 * radius.
 */
#include "domains/kol/steellabels.h"

#include "domains/kol/geometry.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kol {

namespace {

constexpr double kPi = 3.141592653589793;
// Words whose across positions differ by no more than this stand on one band.
constexpr double kBandTolerance = 0.5;
// Finite on purpose: a markup without points can still be recorded as nearest when there is no
// other, yet lies beyond any realistic radius.
constexpr double kNoPoints = 1e12;

// A word in axes turned to its direction. Along and across locate the box centre, not a corner, so
// the ends of the word are along ± length / 2.
struct PlacedWord
{
    int index = 0; // in the input, the last key of every ordering
    // Direction in steps of 5 degrees, 0 to 35. Opposite directions share a bucket.
    int bucket = 0;
    double along = 0;
    double across = 0;
    double length = 0;
    double thickness = 0;
};

bool finite(double v)
{
    return std::isfinite(v);
}

bool finiteBox(const QRectF &r)
{
    return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height());
}

const QRegularExpression &numberOnly()
{
    // Accepts both the Latin and the Cyrillic x, so "100x10" counts as a bare number in either
    // spelling.
    static const QRegularExpression re(QStringLiteral(u"^[\\d\\s.,/xх×*-]+$"));
    return re;
}

// Levels, scales and sheet stamps, and catalogue readings that a drawing's
// label is not written as.
bool notALabel(const QString &text, const steel::Resolved &r)
{
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QChar(0x00B1))
        || text.contains(QLatin1Char(':')))
        return true;
    if (text.toLower().startsWith(QStringLiteral(u"лист")) && text.contains(QLatin1Char('/')))
        return true;
    if (r.family == QLatin1String("FL")) {
        // Catalogue rows may leave the area out: it follows from the mass
        // a metre (7,85 kg/m per 10 cm² of steel).
        const double area = r.A > 0 ? r.A : r.G / 0.785;
        // A mass of 7.85 kg/m gives an area of 10 cm², and the 0.2 limit corresponds to 0.157
        // kg/m.
        if (r.t < 2 || area < 0.2)
            return true;
    }
    if (r.family == QLatin1String("PL")
        && (text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2013))))
        return true;
    // These two families count only when the text itself spells the prefix; a reading reached
    // through another notation is dropped.
    if (r.family == QLatin1String("RD") || r.family == QLatin1String("SQ")) {
        const QString upper = text.toUpper();
        if (!upper.startsWith(QLatin1String("RD")) && !upper.startsWith(QLatin1String("SQ")))
            return true;
    }
    if (r.kind == steel::ResolvedKind::Plate && (r.t < 1 || r.t > 150))
        return true;
    return false;
}

QList<PlacedWord> placeWords(const QList<Word> &words, const QRectF &region)
{
    // A region with no positive width or height switches the filter off instead of rejecting every
    // word.
    const bool filter = region.width() > 0 && region.height() > 0;
    QList<PlacedWord> placed;
    placed.reserve(words.size());
    for (int i = 0; i < words.size(); ++i) {
        const Word &w = words.at(i);
        if (!finiteBox(w.box) || !finite(w.angle) || w.text.trimmed().isEmpty())
            continue;
        if (filter && !w.box.intersects(region))
            continue;
        // fmod keeps the sign of its argument, hence the second round: -30 becomes 150, and 270
        // becomes 90.
        const double a = std::fmod(std::fmod(w.angle, 180.0) + 180.0, 180.0);
        // The remainder closes the circle: 178 degrees rounds to step 36 and wraps to 0, the same
        // bucket as 2 degrees.
        const int bucket = int(std::round(a / 5)) % 36;
        // The bucket's angle is used, not the word's own, so that all words of a bucket share the
        // same axes and their positions can be compared.
        const double theta = bucket * 5 * kPi / 180;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const double cx = w.box.x() + w.box.width() / 2;
        const double cy = w.box.y() + w.box.height() / 2;
        PlacedWord p;
        p.index = i;
        p.bucket = bucket;
        // At 90 degrees this gives along = -cy and across = cx, so such words are read towards
        // falling y.
        p.along = cx * c - cy * s;
        p.across = cx * s + cy * c;
        // From 45 to 135 degrees the height of the upright box stands for the word's length. The
        // floor of 1 on thickness keeps the joining limits above zero for flat boxes.
        if (std::abs(s) > 0.7) {
            p.length = w.box.height();
            p.thickness = std::max(w.box.width(), 1.0);
        } else {
            p.length = w.box.width();
            p.thickness = std::max(w.box.height(), 1.0);
        }
        // Huge but finite boxes can still overflow here, and the sort needs finite keys.
        if (!finite(p.along) || !finite(p.across))
            continue;
        placed << p;
    }
    return placed;
}

// Reading order: by direction, then by bands of words whose across positions
// follow each other within the tolerance, each band along its direction.
// Every comparison here is a strict weak ordering on finite numbers, with
// the input index as the last key, so every run gives the same order.
void sortReading(QList<PlacedWord> *placed)
{
    // The tolerance cannot go into this comparison: near-equality is not transitive, and std::sort
    // requires a consistent order. Exact sorting comes first, then bands are cut.
    std::sort(placed->begin(), placed->end(), [](const PlacedWord &a, const PlacedWord &b) {
        if (a.bucket != b.bucket)
            return a.bucket < b.bucket;
        if (a.across != b.across)
            return a.across < b.across;
        return a.index < b.index;
    });
    const auto byAlong = [](const PlacedWord &a, const PlacedWord &b) {
        if (a.along != b.along)
            return a.along < b.along;
        return a.index < b.index;
    };
    qsizetype start = 0;
    // The extra step at k == size closes the last band and, being tested first, keeps at(k) in
    // range. Bands chain: 10.0, 10.4 and 10.8 form one although the ends differ by 0.8.
    for (qsizetype k = 1; k <= placed->size(); ++k) {
        const bool cut = k == placed->size() || placed->at(k).bucket != placed->at(k - 1).bucket
                         || placed->at(k).across - placed->at(k - 1).across > kBandTolerance;
        if (!cut)
            continue;
        std::sort(placed->begin() + start, placed->begin() + k, byAlong);
        start = k;
    }
}

QList<QList<PlacedWord>> buildLines(const QList<PlacedWord> &sorted)
{
    QList<QList<PlacedWord>> lines;
    for (const PlacedWord &w : sorted) {
        bool joins = false;
        if (!lines.isEmpty()) {
            const PlacedWord &last = lines.last().last();
            const double h = std::max(last.thickness, w.thickness);
            const double gap = (w.along - w.length / 2) - (last.along + last.length / 2);
            // With a thickness of 10, words join when they are less than 5 apart across and the
            // gap lies between -5 and 12. A word that fails starts a new line, and earlier lines
            // are not resumed.
            joins = w.bucket == last.bucket && std::abs(w.across - last.across) < 0.5 * h
                    && gap < 1.2 * h && gap > -0.5 * h;
        }
        if (joins)
            lines.last() << w;
        else
            lines << QList<PlacedWord>{w};
    }
    return lines;
}

double segmentDistance(const QPointF &c, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double u = len2 > 0 ? QPointF::dotProduct(c - a, ab) / len2 : 0;
    // Clamping keeps the foot of the perpendicular on the segment; a segment of zero length gives
    // the distance to its point.
    u = std::clamp(u, 0.0, 1.0);
    const QPointF d = c - (a + u * ab);
    return std::hypot(d.x(), d.y());
}

double pointDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double markupDistance(const SteelItem &item, const QPointF &c)
{
    const QPolygonF &pts = item.points;
    if (pts.isEmpty())
        return kNoPoints;
    if (pts.size() == 1)
        return pointDistance(c, pts.first());
    double best = std::numeric_limits<double>::infinity();
    // Areas are closed outlines with distance 0 inside, counts are separate points, and members
    // are open polylines handled by the loop after the switch.
    switch (item.method) {
    case SteelMethod::Series:
    case SteelMethod::Plate:
        if (pts.size() >= 3 && polygonContains(pts, c))
            return 0;
        for (qsizetype i = 0; i + 1 < pts.size(); ++i)
            best = std::min(best, segmentDistance(c, pts.at(i), pts.at(i + 1)));
        if (pts.size() > 2)
            best = std::min(best, segmentDistance(c, pts.last(), pts.first()));
        return best;
    case SteelMethod::Count:
        for (const QPointF &p : pts)
            best = std::min(best, pointDistance(c, p));
        return best;
    case SteelMethod::Member:
        break;
    }
    for (qsizetype i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, segmentDistance(c, pts.at(i), pts.at(i + 1)));
    return best;
}

} // namespace

QList<SteelLabel> findSteelLabels(const QList<Word> &words, const QRectF &region)
{
    const steel::Catalog &catalog = steel::Catalog::builtIn();
    QList<PlacedWord> placed = placeWords(words, region);
    sortReading(&placed);
    const QList<QList<PlacedWord>> lines = buildLines(placed);

    QList<SteelLabel> labels;
    for (const QList<PlacedWord> &line : lines) {
        const int n = int(line.size());
        int s = 0;
        while (s < n) {
            int found = -1;
            // The longest window goes first, so a full label wins over a shorter one that also
            // resolves. A rejected window only shrinks from the right.
            for (int e = std::min(n - 1, s + 3); e >= s && found < 0; --e) {
                QStringList parts;
                for (int k = s; k <= e; ++k)
                    parts << words.at(line.at(k).index).text.trimmed();
                const QString text = parts.join(QLatin1Char(' '));
                if (numberOnly().match(text).hasMatch())
                    continue;
                const steel::Resolved r = steel::resolve(text, catalog);
                if (r.kind == steel::ResolvedKind::Unknown || notALabel(text.trimmed(), r))
                    continue;
                SteelLabel label;
                label.text = text;
                label.profile = r.designation;
                label.box = words.at(line.at(s).index).box;
                for (int k = s + 1; k <= e; ++k)
                    label.box = label.box.united(words.at(line.at(k).index).box);
                labels << label;
                found = e;
            }
            // Continuing after the match means a word belongs to one label at most; without a
            // match the window start moves by one word.
            s = found >= 0 ? found + 1 : s + 1;
        }
    }
    return labels;
}

void markSteelLabels(QList<SteelLabel> *labels, const SteelBook &book, const QList<QString> &sheets,
                     double radius)
{
    if (!labels)
        return;
    // Each markup on the sheets resolved once, grouped by its compact
    // designation in book order.
    QHash<QString, QList<const SteelItem *>> byProfile;
    // With no sheets the map stays empty, and the loop below still resets every label.
    if (!sheets.isEmpty()) {
        QList<QString> ids;
        for (const QString &s : sheets)
            ids << s.trimmed().toLower();
        const steel::Catalog &catalog = steel::Catalog::builtIn();
        for (const SteelItem &item : book.items) {
            if (!ids.contains(item.sheet.trimmed().toLower()))
                continue;
            const steel::Resolved r = steel::resolve(item.profile, catalog);
            if (r.kind == steel::ResolvedKind::Unknown)
                continue;
            // The pointers refer to the caller's book, which must stay unchanged while the map is
            // in use.
            byProfile[steel::compact(r.designation)] << &item;
        }
    }
    for (SteelLabel &label : *labels) {
        label.marked = false;
        label.nearest = 0;
        label.distance = -1;
        const auto it = byProfile.constFind(steel::compact(label.profile));
        if (it == byProfile.constEnd())
            continue;
        const QPointF centre = label.box.center();
        for (const SteelItem *item : it.value()) {
            const double d = markupDistance(*item, centre);
            // The strict comparison keeps the earlier markup in book order when two are equally
            // far.
            if (label.distance < 0 || d < label.distance) {
                label.distance = d;
                label.nearest = item->no;
            }
        }
        // The limit is inclusive. Nearest and distance stay filled beyond the radius, so an
        // unmarked label can still name a markup.
        label.marked = label.distance >= 0 && label.distance <= radius;
    }
}

} // namespace kol
