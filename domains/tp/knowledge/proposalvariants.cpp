/*
 * Finds variants in the knowledge files by words from their source line and prints them as a
 * report grouped by the document they came from. The search folds words and source lines alike,
 * collects the hits in file order, groups them and sorts the groups by amount of text. Each group
 * is then written as a header with totals, followed by one line per variant. Nothing is kept
 * between calls.
 */
#include "domains/tp/knowledge/proposalvariants.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QStringList>

#include <algorithm>

namespace tp::varianti {

namespace razrabotkaimpl {

int pictures(const QString &text)
{
    int n = 0;
    auto it = imagePattern().globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Returns the hits in the order of baseFiles and of the variants within each file, an order the
// report keeps inside each group. The words are folded once up front with the same function as the
// source lines, otherwise case and spacing would prevent matches. An empty word list matches every
// variant, because all_of is true for an empty range.
QList<RazrabotkaHit> findHits(const QList<QString> &roots, const QList<QString> &words,
                              const QList<QString> &masks)
{
    QList<QString> folded;
    for (const QString &w : words)
        folded.append(foldForMatch(w));
    QList<RazrabotkaHit> hits;
    for (const BaseFile &file : baseFiles(roots, masks)) {
        for (const Variant &v : parseVariants(file.path, readUtf8File(file.path))) {
            const QString source = foldForMatch(v.source);
            const bool all = std::all_of(folded.cbegin(), folded.cend(),
                                         [&](const QString &w) { return source.contains(w); });
            if (all)
                hits.append(RazrabotkaHit{file, v});
        }
    }
    return hits;
}

// Variants that name the same source file end up together even if the rest of their source lines
// differs. Without a "fail" entry the whole line is the key, so only identical lines are grouped.
QString groupKey(const RazrabotkaHit &hit)
{
    const QString source = meta(hit.variant.source).value(QStringLiteral("fail"));
    return source.isEmpty() ? hit.variant.source : source;
}

QString hitLine(const RazrabotkaHit &hit, const VariantLabel &label)
{
    const QMap<QString, QString> m = meta(hit.variant.source);
    // The label function is optional; without one, or when it returns an empty string, the line
    // simply lacks the id part.
    const QString id = label ? label(hit.file.root, hit.file.relPath, hit.variant.number) : QString();
    // The text columns are cut to fixed maximum lengths, so one long order name or title cannot
    // swamp the line. A missing metadata entry leaves its column empty.
    return QStringLiteral("   ") + hit.file.relPath + QStringLiteral(" #")
           + QString::number(hit.variant.number) + (id.isEmpty() ? QString() : QStringLiteral(" · ") + id)
           + QStringLiteral(" (ред ") + QString::number(hit.variant.line) + QStringLiteral(") | ")
           + m.value(QStringLiteral("poruchka")).left(45) + QStringLiteral(" | ")
           + m.value(QStringLiteral("вид")).left(40) + QStringLiteral(" | ")
           + m.value(QStringLiteral("формат")).left(22) + QStringLiteral(" | ")
           + bgnum::fixed(double(hit.variant.text.size()), 0) + QStringLiteral(" зн. | ")
           + QString::number(pictures(hit.variant.text)) + QStringLiteral(" сн. | ")
           + hit.variant.title.left(70);
}

// Appends one group to the report. The pictures are counted over the whole group first, because
// the total and the hint stand in the header above the lines; one picture in any variant is enough
// to suppress the hint. The character total comes from the caller, which already needed it for
// sorting.
void appendGroup(QStringList *lines, const QString &key, const QList<RazrabotkaHit> &hits,
                 qint64 chars, const VariantLabel &label)
{
    int images = 0;
    for (const RazrabotkaHit &hit : hits)
        images += pictures(hit.variant.text);
    *lines << QString() << QStringLiteral("== ") + key
           << QStringLiteral("   %1, %2 зн., %3 сн.")
                  .arg(bgnum::counted(hits.size(), QStringLiteral("вариант"), QStringLiteral("варианта")), bgnum::fixed(double(chars), 0), QString::number(images))
                  + (images > 0 ? QString()
                                : QStringLiteral("  ← без снимки: вземете ги от оригиналния .docx "
                                                 "(decompose_base) или от каталозите на умението"));
    for (const RazrabotkaHit &hit : hits)
        lines->append(hitLine(hit, label));
}

} // namespace razrabotkaimpl

qint64 sourceChars(const SourceGroups &groups, const QString &key)
{
    qint64 sum = 0;
    for (const RazrabotkaHit &hit : groups.value(key))
        sum += hit.variant.text.size();
    return sum;
}

QString razrabotka(const QList<QString> &roots, const QList<QString> &words,
                   const QList<QString> &masks, const VariantLabel &label)
{
    using namespace razrabotkaimpl;
    const QList<RazrabotkaHit> hits = findHits(roots, words, masks);
    if (hits.isEmpty()) {
        return QStringLiteral("Няма варианти, чийто ред ИЗТОЧНИК съдържа всички думи: %1. (Опитайте "
                              "с по-малко/други думи – име на населено място, възложител, фирма.)")
            .arg(QStringList(words).join(QStringLiteral(", ")));
    }
    SourceGroups groups;
    // QHash has no dependable order, so the order in which the keys first appear is recorded
    // separately.
    QStringList keys;
    for (const RazrabotkaHit &hit : hits) {
        const QString key = groupKey(hit);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(hit);
    }
    // The sizes are added up once per group, so the comparisons in the sort are plain lookups.
    QHash<QString, qint64> volume;
    for (const QString &key : keys)
        volume.insert(key, sourceChars(groups, key));
    // Largest first, and the stable sort keeps groups of equal size in the order found: sizes 500,
    // 900 and 500 come out as the second, the first and the third group.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString &a, const QString &b) { return volume[a] > volume[b]; });
    QStringList lines;
    lines << QStringLiteral("%1 от %2 (по обем; вътре – в реда на темите 02 → 35 "
                            "→ архив).")
                 .arg(bgnum::counted(hits.size(), QStringLiteral("вариант"), QStringLiteral("варианта")), bgnum::counted(keys.size(), QStringLiteral("източник"), QStringLiteral("източника")))
          << QStringLiteral("Гръбнак е само собствена разработка от същия възложител и вид обект, "
                            "потвърдена от потребителя. Оригиналният .docx (със снимките) се търси "
                            "във „ВСИЧКИ РАБОТНИ ПРОГРАМИ“ по името след „== “ и се разлага с "
                            "decompose_base.");
    for (const QString &key : keys)
        appendGroup(&lines, key, groups.value(key), volume.value(key), label);
    return lines.join(QLatin1Char('\n'));
}

} // namespace tp::varianti
