/*
 * Walks a montage from the sheets down to the marks and gathers a sentence for each broken rule,
 * so one pass can show the user many problems at once. Each level extends the label it was given,
 * which yields texts such as "Лист 1, изрезка 2, маркировка 3". The walk is cut short in few
 * places: a montage without sheets, a mark of unknown kind, and the points of a mark after the
 * first one outside. An empty list means that no rule was broken.
 */
#include "domains/sgl/check.h"

namespace sgl {

namespace {
constexpr int kMaxSheets = 30;
constexpr int kMaxClips = 4;
constexpr double kMinRegion = 20;
constexpr int kMaxMarks = 40;
constexpr int kMaxLabel = 160;
// Slack in points on each side of the region: with x 100 and width 50, a mark's x may run from 98
// to 152.
constexpr double kTolerance = 2;

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

void checkMark(const QString &label, const Mark &mark, const QRectF &region, QStringList &out)
{
    // The point count and text rules below read *kind, so an unknown kind ends the check of this
    // mark here, and its colour and points go unreported.
    const Kind *kind = findKind(mark.kind);
    if (!kind) {
        out << QStringLiteral("%1: непознат вид „%2“.").arg(label, mark.kind);
        return;
    }
    if (!findColor(mark.color))
        out << QStringLiteral("%1: непознат цвят „%2“.").arg(label, mark.color);
    const int n = int(mark.points.size());
    // A maxPoints below 1 means no upper limit: with minPoints 2 and maxPoints 0, two points or
    // more pass.
    if (n < kind->minPoints || (kind->maxPoints >= 1 && n > kind->maxPoints)) {
        // A kind with an upper limit is worded from minPoints alone: 1 gives "една точка", other
        // values "две точки". A kind with different limits would need its own wording here.
        const QString wants = kind->maxPoints == 0 ? QStringLiteral("поне %1 точки").arg(kind->minPoints)
                              : kind->minPoints == 1 ? QStringLiteral("една точка")
                                                     : QStringLiteral("две точки");
        out << QStringLiteral("%1: „%2“ иска %3.").arg(label, kind->name, wants);
    }
    if (kind->id == QLatin1String("text") && blank(mark.label))
        out << QStringLiteral("%1: надписът няма текст.").arg(label);
    // The message spells the limit out, so it must be changed together with kMaxLabel. The same
    // holds for 20 × 20 and kMinRegion in checkClip().
    if (mark.label.size() > kMaxLabel)
        out << QStringLiteral("%1: надписът е до 160 знака.").arg(label);
    const QRectF r = region;
    for (const QPointF &p : mark.points) {
        const bool inside = r.x() - kTolerance <= p.x() && p.x() <= r.x() + r.width() + kTolerance
                            && r.y() - kTolerance <= p.y() && p.y() <= r.y() + r.height() + kTolerance;
        if (inside)
            continue;
        out << QStringLiteral("%1: точка %2; %3 е извън участъка на изрезката (x %4…%5, y %6…%7) — маркировката "
                              "е в координатите на страницата, както ги показват линийките на view_drawing.")
                   .arg(label, num(p.x(), 1), num(p.y(), 1), num(r.x(), 1), num(r.x() + r.width(), 1),
                        num(r.y(), 1), num(r.y() + r.height(), 1));
        // One point outside is enough to report the mark; a mark drawn in the wrong coordinates
        // would otherwise repeat the sentence for each of its points.
        break;
    }
}

void checkClip(const QString &label, const Clip &clip, QStringList &out)
{
    if (blank(clip.title))
        out << QStringLiteral("%1: няма заглавие (какво показва).").arg(label);
    if (blank(clip.file))
        out << QStringLiteral("%1: няма чертеж.").arg(label);
    if (clip.page < 1)
        out << QStringLiteral("%1: страницата е от 1.").arg(label);
    if (clip.region.width() < kMinRegion || clip.region.height() < kMinRegion)
        out << QStringLiteral("%1: участъкът е поне 20 × 20 pt (x, y, ширина, височина).").arg(label);
    // pageToSheet() in the layout has a case for each of these turns and treats other values as 0.
    if (clip.rotate != 0 && clip.rotate != 90 && clip.rotate != 180 && clip.rotate != 270)
        out << QStringLiteral("%1: завъртането е 0, 90, 180 или 270.").arg(label);
    // Too many marks is reported, yet they are all still checked below; sheets and clips over
    // their limits are handled the same way.
    if (clip.marks.size() > kMaxMarks)
        out << QStringLiteral("%1: маркировките са най-много %2.").arg(label, QString::number(kMaxMarks));
    for (qsizetype i = 0; i < clip.marks.size(); ++i)
        checkMark(QStringLiteral("%1, маркировка %2").arg(label, QString::number(i + 1)), clip.marks.at(i), clip.region, out);
}
} // namespace

QStringList check(const Montage &m)
{
    QStringList out;
    if (blank(m.title))
        out << QStringLiteral("Сглобката няма заглавие.");
    if (m.format != QLatin1String("A4") && m.format != QLatin1String("A3"))
        out << QStringLiteral("Листът е A4 или A3.");
    // The messages about title and format found so far are returned along with this one.
    if (m.sheets.isEmpty()) {
        out << QStringLiteral("Сглобката няма листове.");
        return out;
    }
    if (m.sheets.size() > kMaxSheets)
        out << QStringLiteral("Листовете са най-много %1.").arg(kMaxSheets);
    for (qsizetype si = 0; si < m.sheets.size(); ++si) {
        const Sheet &sheet = m.sheets.at(si);
        const QString label = QStringLiteral("Лист %1").arg(si + 1);
        if (blank(sheet.title))
            out << QStringLiteral("%1: няма заглавие.").arg(label);
        if (sheet.clips.isEmpty())
            out << QStringLiteral("%1: няма изрезки.").arg(label);
        if (sheet.clips.size() > kMaxClips)
            out << QStringLiteral("%1: изрезките на един лист са най-много %2 — раздели ги на два листа.")
                       .arg(label)
                       .arg(kMaxClips);
        for (qsizetype ci = 0; ci < sheet.clips.size(); ++ci)
            checkClip(QStringLiteral("%1, изрезка %2").arg(label, QString::number(ci + 1)), sheet.clips.at(ci), out);
    }
    return out;
}

} // namespace sgl
