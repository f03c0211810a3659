/*
 * Compares an old text with its retelling by features that can be counted, without judging the
 * meaning. One function collects an error for each kind of loss: headings, pictures, lines that
 * must stay as they are, and table rows. The other gives the share of the old text's word stems
 * that the new text still has. Both work on the two strings alone and keep no state apart from
 * compiled patterns.
 */
#include "domains/tp/rewritecheck.h"

#include <QRegularExpression>
#include <QSet>

// Stand-in for the rewrite check while its own file is on its way: headings,
// pictures, retained lines and table rows, and the share of word stems.
namespace tp_zz_standins_blocks_detail {

QStringList trimmedLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << line.trimmed();
    return out;
}

// Recognises by its beginning a line that has to survive unchanged; callers pass trimmed lines, so
// indentation does not hide one.
bool retained(const QString &line)
{
    for (const char *p : {"{{", ":::", "<!-- от базата", "<!-- без източник", "<!-- неприложимо"})
        if (line.startsWith(QString::fromUtf8(p)))
            return true;
    return false;
}

QSet<QString> stems(const QString &text)
{
    // Only words of six or more letters count, which leaves out most function words. Cutting them
    // to five letters lets inflected forms meet: "изпълнение" and "изпълним" both give "изпъл".
    static const QRegularExpression word(QStringLiteral("\\p{L}{6,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> out;
    for (const QString &line : trimmedLines(text)) {
        if (line.startsWith(QStringLiteral("<!--")) || line.startsWith(QStringLiteral("!["))
            || line.startsWith(QStringLiteral("{{")))
            continue;
        for (auto it = word.globalMatch(line); it.hasNext();)
            out.insert(it.next().captured().toLower().left(5));
    }
    return out;
}

} // namespace tp_zz_standins_blocks_detail

namespace tp {

using namespace tp_zz_standins_blocks_detail;

RewriteFindings proveriPrenapisvane(const QString &oldText, const QString &newText, bool, int level)
{
    RewriteFindings f;
    const QStringList oldLines = trimmedLines(oldText);
    const QStringList newLines = trimmedLines(newText);
    QStringList oldHeads, newHeads, lost, added, pictures, kept;
    for (const QString &l : oldLines)
        if (l.startsWith(QLatin1Char('#')))
            oldHeads << l;
    for (const QString &l : newLines)
        if (l.startsWith(QLatin1Char('#')))
            newHeads << l;
    // Headings are compared whole, number signs included, so a changed level counts as a lost
    // heading.
    for (const QString &h : oldHeads)
        if (!newHeads.contains(h))
            lost << h.left(70);
    if (!lost.isEmpty())
        f.errors << QStringLiteral("липсват заглавия (остават дума по дума): %1").arg(lost.mid(0, 6).join(QStringLiteral("; ")));
    for (const QString &h : newHeads)
        if (!oldHeads.contains(h) && !(level >= 1 && h.indexOf(QRegularExpression(QStringLiteral("[^#]"))) > level))
            added << h.left(60);
    if (!added.isEmpty() && level <= 0)
        f.errors << QStringLiteral("в текста има нови заглавия (%1) — подай номера на раздела, за да се знае нивото му").arg(added.first());
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)"));
    // Only the path has to survive, anywhere in the new text. The caption may change, and a
    // "неприложимо" comment that names the path also satisfies the check.
    for (auto it = picture.globalMatch(oldText); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (!newText.contains(path) && !pictures.contains(path))
            pictures << path;
    }
    if (!pictures.isEmpty())
        f.errors << QStringLiteral("липсват %1 снимки/схеми: %2 — редът „![надпис](път)“ остава под стъпката, която показва (отпада само с „<!-- неприложимо: снимка <път> — причина -->“)")
                        .arg(pictures.size()).arg(pictures.mid(0, 6).join(QStringLiteral(", ")));
    QStringList pool;
    for (const QString &l : newLines)
        if (retained(l))
            pool << l;
    for (const QString &l : oldLines)
        if (retained(l) && !pool.removeOne(l))
            kept << l.left(80);
    if (!kept.isEmpty())
        f.errors << QStringLiteral("липсват редове, които остават както са (генерирани таблици „{{…}}“, блокове „:::“, произход „<!-- от базата… -->“, „<!-- неприложимо… -->“): %1").arg(kept.mid(0, 6).join(QStringLiteral(" | ")));
    const auto rows = [](const QStringList &lines) {
        return std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(QLatin1Char('|')); });
    };
    const auto oldRows = rows(oldLines);
    const auto newRows = rows(newLines);
    // Tolerates a loss of up to a tenth, in whole numbers to avoid rounding: of 20 rows, 18 pass
    // (180 against 180) and 17 do not.
    if (oldRows >= 1 && 10 * newRows < 9 * oldRows)
        f.errors << QStringLiteral("таблиците са съкратени: %1 реда вместо %2 — таблиците остават с всичките си редове").arg(newRows).arg(oldRows);
    return f;
}

int obshtiDumi(const QString &oldText, const QString &newText)
{
    const QSet<QString> a = stems(oldText);
    // With fewer than eight stems a share would say little, so the text counts as fully kept; this
    // also keeps the division below away from zero.
    if (a.size() < 8)
        return 100;
    const QSet<QString> b = stems(newText);
    int found = 0;
    for (const QString &s : a)
        found += b.contains(s) ? 1 : 0;
    // The share is of the old stems, so added words do not lower it; it is rounded down, and 5 of
    // 8 gives 62.
    return int(100 * found / a.size());
}

} // namespace tp
