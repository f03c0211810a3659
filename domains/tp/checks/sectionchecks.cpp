/*
 * Walks the section tree of one chapter and collects warnings about its structure. The three entry
 * points at the end are independent: each starts a recursive walk at the chapter's root, hands one
 * output list down through it and returns that list. The walks look at the children of the section
 * they are given, so the root itself is never judged. Sections refer to their text by index into
 * the chapter's block list, and the helpers resolve those indexes through blockAt and skip a null
 * result. Only the compiled patterns outlive a call.
 */
#include "domains/tp/checks/sectionchecks.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/chapters/textmeasures.h"
#include "domains/tp/documents/verbatim.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tp {

namespace sectionchecksimpl {

struct SectionPatterns
{
    // The Unicode option is needed for the closing \b: without it Cyrillic letters are not word
    // characters, so no boundary would be found after "мярка" and the pattern would not match.
    QRegularExpression measure { QStringLiteral("^\\s*мярка\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption };
    QRegularExpression front { QStringLiteral("организация на фронта"),
        QRegularExpression::CaseInsensitiveOption };
    QRegularExpression position { QStringLiteral("^Позиция\\s+(\\d+)") };
    // Accepts leading asterisks, so "**1) Технология" matches as well as "1) Технология"; white
    // space must follow the bracket.
    QRegularExpression numbered { QStringLiteral("^\\**\\s*[1-7]\\)\\s") };
};

const SectionPatterns &sectionPatterns()
{
    static const SectionPatterns p;
    return p;
}

// A section number as messages show it: "3.2" for the stored "3.2.".
QString shownNumber(const QString &number)
{
    return number.endsWith(QLatin1Char('.')) ? number.chopped(1) : number;
}

// The level marker a summary heading's subheadings take: one "#" more than
// the section's level, at most five.
QString subLevelHashes(int level)
{
    // Level 2 gives "###"; levels 4 and 5 both give "#####".
    return QString(std::min(level + 1, 5), QLatin1Char('#'));
}

// Null for an index outside the block list; the pointer is into the chapter and must not outlive
// it.
const Block *blockAt(const Chapter &chapter, int index)
{
    return index >= 0 && index < chapter.blocks.size() ? &chapter.blocks.at(index) : nullptr;
}

// Also true for a section without blocks, since all_of holds on an empty range; an index that
// resolves to no block counts as no content.
bool onlyComments(const Chapter &chapter, const Section &section)
{
    return std::all_of(section.blocks.cbegin(), section.blocks.cend(), [&](int index) {
        const Block *b = blockAt(chapter, index);
        return !b || b->kind == Block::Comment;
    });
}

// "heading-duplicate" for each subsection whose normalised title an earlier
// sibling already had; a third occurrence names the first as well.
void findDuplicates(const Section &parent, QList<Issue> &out)
{
    QHash<QString, int> seen;
    const QString where = parent.blockIndex < 0
        ? QStringLiteral("главата")
        : QStringLiteral("раздел %1 „%2“").arg(shownNumber(parent.number), parent.title.left(60));
    for (const Section &c : parent.children) {
        const QString key = normalizeForMatch(c.title);
        if (key.isEmpty())
            continue;
        // The stored line is not overwritten on a repeat, so each later heading is compared with
        // the first one. Titles that normalise to nothing were skipped above, otherwise they would
        // all count as equal.
        const auto it = seen.constFind(key);
        if (it == seen.cend()) {
            seen.insert(key, c.line);
            continue;
        }
        // The multi-argument arg() fills all places in one pass, so a "%3" inside a title stays
        // plain text; it takes strings only, hence QString::number for the lines.
        out << Issue::warning(c.line, QStringLiteral("heading-duplicate"),
            QStringLiteral("Заглавието „%1“ се повтаря на едно ниво в %2 (редове %3 и %4) — ако са "
                           "части на различни мерки или раздели, те са под заглавието на своята "
                           "мярка (с едно ниво по-надолу); ако е повторение — махнете го.")
                .arg(c.title.left(80), where, QString::number(it.value()), QString::number(c.line)));
    }
}

void reportEmpty(const Chapter &chapter, const Section &c, QList<Issue> &out)
{
    // The first outline entry below the heading is the next one only while the outline is in line
    // order. The caller passes sections without children, which is why the message can speak of
    // the same or a higher level.
    const auto next = std::find_if(chapter.outline.cbegin(), chapter.outline.cend(),
        [&c](const OutlineEntry &e) { return e.line > c.line; });
    if (next == chapter.outline.cend()) {
        out << Issue::warning(c.line, QStringLiteral("section-empty"),
            QStringLiteral("Раздел %1 „%2“ е празен (в края на главата) — допишете текста или "
                           "махнете заглавието.")
                .arg(shownNumber(c.number), c.title.left(80)));
        return;
    }
    out << Issue::warning(c.line, QStringLiteral("section-empty"),
        QStringLiteral("Раздел %1 „%2“ е празен — веднага след него е „%3“ (на същото или "
                       "по-високо ниво). Ако е обобщаващо заглавие, подзаглавията му са с едно "
                       "ниво по-надолу (%4 …); иначе допишете текста или махнете заглавието.")
            .arg(shownNumber(c.number), c.title.left(80), next->title.left(80),
                subLevelHashes(c.level)));
}

// Parents are handled before their descendants: all repeats among the children are reported first,
// then each child is tested for emptiness and entered. The findings therefore come out of line
// order, and checkSections sorts them.
void walkSections(const Chapter &chapter, const Section &section, QList<Issue> &out)
{
    findDuplicates(section, out);
    for (const Section &c : section.children) {
        // A heading with subsections is not empty even without text of its own, and a title
        // beginning with "мярка" may stand without text.
        const bool empty = c.children.isEmpty() && onlyComments(chapter, c)
            && !sectionPatterns().measure.match(c.title).hasMatch();
        if (empty)
            reportEmpty(chapter, c, out);
        walkSections(chapter, c, out);
    }
}

// Counts the markers in the section's own blocks; those in its subsections are not included.
int ownMarkers(const Chapter &chapter, const Section &section)
{
    int n = 0;
    for (const int index : section.blocks) {
        if (const Block *b = blockAt(chapter, index))
            n += int(b->markers.size());
    }
    return n;
}

// Descends until a title contains the front phrase and stops there, so a matching heading nested
// in another matching one is not judged separately.
void walkFront(const Chapter &chapter, const Section &section, QList<Issue> &out)
{
    for (const Section &c : section.children) {
        if (!sectionPatterns().front.match(c.title).hasMatch()) {
            walkFront(chapter, c, out);
            continue;
        }
        if (ownMarkers(chapter, c) > 0)
            continue;
        const int chars = subtreeChars(chapter, c);
        // The bound is exclusive: 11 999 characters give a warning, 12 000 do not.
        if (chars < 12000)
            out << Issue::warning(c.line, QStringLiteral("front-section"),
                QStringLiteral("„%1“: %2 — по образеца (ТП „МИРТА“: 14–22 хил.) поне 12 000: "
                               "участъците и посоката на работа, захватките и връзките между "
                               "позициите по графика, достъпът, временните депа и пътища, "
                               "отводняването, съгласуванията и прекъсванията на мрежите, "
                               "технологичните прекъсвания и атмосферните ограничения, схемата от "
                               "проекта.")
                    .arg(c.title.left(90), bgnum::counted(chars, QStringLiteral("знак"), QStringLiteral("знака"))));
    }
}

// Characters of each activity part of one position section, by part number;
// absent parts hold no value.
struct ActivityCount
{
    // Indexed directly by part number, so slot 0 stays unused.
    QList<std::optional<int>> parts;
    bool numbered = false; // holds the "1)" to "7)" lines of a position card
};

// Runs once over the section's own blocks, remembering the part opened by the last recognised
// label. Text before the first such label belongs to no part and is not counted; blocks in
// subsections are not read.
ActivityCount countActivityParts(const Chapter &chapter, const Section &c)
{
    ActivityCount count;
    count.parts.resize(activityParts().size() + 1);
    int current = 0;
    for (const int index : c.blocks) {
        const Block *b = blockAt(chapter, index);
        if (!b)
            continue;
        if (!count.numbered && b->kind == Block::Paragraph
            && sectionPatterns().numbered.match(b->text.trimmed()).hasMatch())
            count.numbered = true;
        // The plain "1) Технология на изпълнение:" is read as a list item.
        if (!count.numbered && b->kind == Block::List && !b->items.isEmpty()
            && sectionPatterns().numbered.match(b->items.constFirst().marker + QLatin1Char(' ')
                                                + b->items.constFirst().text).hasMatch())
            count.numbered = true;
        QString rest;
        const QString label = leadLabel(*b, &rest);
        const int k = label.isEmpty() ? 0 : activityPartOf(label);
        // The bounds check keeps an unexpected number out of the list. A label sets a value even
        // when little follows it, so the part counts as short, not absent. A repeated label adds
        // to its earlier sum.
        if (k >= 1 && k < count.parts.size()) {
            count.parts[k] = count.parts.at(k).value_or(0) + textChars(rest);
            // Blocks without a recognised label continue the open part: 40 characters after the
            // label and a following block of 300 make 340.
            current = k;
        } else if (current >= 1) {
            count.parts[current] = count.parts.at(current).value_or(0) + blockChars(*b);
        }
    }
    return count;
}

// The parts text of the second message; empty when every part is there and
// long enough.
QString activityPartsText(const ActivityCount &count)
{
    QStringList absent;
    QStringList shortParts;
    for (const ActivityPart &part : activityParts()) {
        // value() yields an empty optional for a number outside the list, so such a part is
        // reported as absent.
        const std::optional<int> chars = count.parts.value(part.number);
        if (!chars)
            absent << part.title;
        else if (*chars < part.minChars)
            shortParts << QStringLiteral("%1 — %2").arg(part.title, bgnum::counted(*chars, QStringLiteral("знак"), QStringLiteral("знака")));
    }
    QStringList text;
    if (!absent.isEmpty())
        text << QStringLiteral("липсват: %1").arg(absent.join(QLatin1Char(' ')));
    if (!shortParts.isEmpty())
        text << QStringLiteral("кратки: %1").arg(shortParts.join(QStringLiteral("; ")));
    return text.join(QStringLiteral("; "));
}

// Chooses between three cases: a numbered card is accepted unmeasured, a section with no labelled
// part is judged by its total length, and one with at least one labelled part must have them all
// at their minimum length.
void judgeActivity(const Chapter &chapter, const Section &c, QList<Issue> &out)
{
    const ActivityCount count = countActivityParts(chapter, c);
    if (count.numbered)
        return;
    const bool none = std::none_of(count.parts.cbegin(), count.parts.cend(),
        [](const std::optional<int> &p) { return p.has_value(); });
    if (none) {
        int total = 0;
        for (const int index : c.blocks) {
            if (const Block *b = blockAt(chapter, index))
                total += blockChars(*b);
        }
        // Unlabelled prose of 800 characters or more passes without a finding.
        if (total < 800)
            out << Issue::warning(c.line, QStringLiteral("activity-block"),
                QStringLiteral("„%1“: %2 — опишете дейността (съдържание, фактори за срока и "
                               "качеството, функциите на ръководния състав, изпълнителите) за "
                               "ТОЗИ обект.")
                    .arg(c.title.left(90), bgnum::counted(total, QStringLiteral("знак"), QStringLiteral("знака"))));
        return;
    }
    const QString parts = activityPartsText(count);
    if (!parts.isEmpty())
        out << Issue::warning(c.line, QStringLiteral("activity-block"),
            QStringLiteral("„%1“: %2 — блокът на дейността (водещите редове „Съдържание на "
                           "дейността.“, „Фактори за навременно и качествено изпълнение.“, "
                           "„Функции на ръководния състав.“, „Изпълнители.“; fill_position с № на "
                           "дейността).")
                .arg(c.title.left(90), parts));
}

void walkActivities(const Chapter &chapter, const Section &section, QList<Issue> &out)
{
    for (const Section &c : section.children) {
        // The pattern is anchored at the start, so "**Позиция 3**" has to become "Позиция 3"
        // first. The title is changed in a copy, and messages still show the original.
        const QString title = QString(c.title).remove(QLatin1Char('*')).trimmed();
        if (sectionPatterns().position.match(title).hasMatch())
            judgeActivity(chapter, c, out);
        else
            walkActivities(chapter, c, out);
    }
}

} // namespace sectionchecksimpl

QList<Issue> checkSections(const Chapter &chapter)
{
    QList<Issue> out;
    sectionchecksimpl::walkSections(chapter, chapter.root, out);
    // Stability matters when one heading has both findings: the walk adds "heading-duplicate"
    // before "section-empty", and that order is kept.
    std::stable_sort(out.begin(), out.end(),
        [](const Issue &a, const Issue &b) { return a.line < b.line; });
    return out;
}

QList<Issue> checkFrontSections(const Chapter &chapter)
{
    QList<Issue> out;
    sectionchecksimpl::walkFront(chapter, chapter.root, out);
    return out;
}

QList<Issue> checkActivityBlocks(const Chapter &chapter)
{
    QList<Issue> out;
    sectionchecksimpl::walkActivities(chapter, chapter.root, out);
    return out;
}

} // namespace tp
