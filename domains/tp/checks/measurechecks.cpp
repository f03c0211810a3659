/*
 * Judges the measures of a chapter in two ways: whether each holds the required parts with enough
 * text, and whether ecological-goal and climate sections hold enough measures. For the first,
 * measures are found as titled sections and as boxes, their blocks run through measurePartChars,
 * which credits text to the part named last, and judgeMeasure turns the counts into a warning.
 * measurePartOf is the one classifier behind headings, lead labels and first table cells, so a
 * changed pattern affects them all. The second check only counts measures and does not look at
 * their parts.
 */
#include "domains/tp/checks/measurechecks.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/chapters/textmeasures.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tp {

namespace measurechecksimpl {

// The Unicode option makes Cyrillic letters word characters; without it "\\b" after "мярка" would
// find no boundary before a space and the pattern would fail. optimize() compiles at once instead
// of at the first match.
QRegularExpression measurePattern(const QString &pattern)
{
    QRegularExpression p(pattern,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    p.optimize();
    return p;
}

struct MeasurePatterns
{
    // Matches "Мярка 2: прах" but not "Мярката", since the word has to end there.
    QRegularExpression measure = measurePattern(QStringLiteral("^\\s*мярка\\b"));
    // A digit must follow, with nothing but spaces between; the phrase alone is not enough.
    QRegularExpression ecoGoal = measurePattern(QStringLiteral("екологична цел\\s*\\d"));
    // At most 60 characters of the same line may stand between "мерки" and the climate phrase.
    QRegularExpression climate = measurePattern(QStringLiteral(
        "мерки[^\\n]{0,60}(?:климатичн\\w* устойчивост|устойчивост\\w* към климат|изменени\\w* на "
        "климата|адаптаци\\w* към климат)"));
    // Takes off bullets, dashes and a short number or letter: "– а) Същност" loses "– а) ". Every
    // piece is optional, so it can match with length 0.
    QRegularExpression lead
        = measurePattern(QStringLiteral("^[\\s/\\-–•]*(?:[а-я0-9]{1,2}[.)]\\s+)?"));
    // A text with such an ending is taken for a sentence, not for a label.
    QRegularExpression closing = measurePattern(QStringLiteral("[.;!?]$"));
    // Tried in this order: the first that matches names the part.
    QList<QPair<QRegularExpression, int>> parts {
        { measurePattern(QStringLiteral("взаимодейств|взаимовръзк")), 5 },
        { measurePattern(QStringLiteral("контролира|контролиращ|ръководния състав"
                                        "|(?:експерт|лице|ръководител)[^:]{0,40}контрол")),
            4 },
        { measurePattern(QStringLiteral("(?<!\\p{L})ефект|очаквани резултати")), 6 },
        { measurePattern(
              QStringLiteral("^(?:същност|обхват|съдържание и обхват|описание на мярката)")),
            1 },
        { measurePattern(
              QStringLiteral("ангажиран|отговорн|задължени|^лица\\b|служител|персонал")),
            3 },
        { measurePattern(QStringLiteral(
              "^(?:конкретни дейности|дейности|действия|план\\b|план за|систематизиран план"
              "|етапи|стъпки|прилагане|начин на прилагане|мерки за изпълнение"
              "|времево разпределение)")),
            2 },
    };
};

// The static is built at the first call and then shared, so the patterns are compiled once.
const MeasurePatterns &measurePatterns()
{
    static const MeasurePatterns p;
    return p;
}

// Sections refer to their blocks by index. An index out of range gives nullptr, which callers
// skip; a valid pointer leads into chapter.blocks and lasts as long as that list is unchanged.
const Block *measureBlockAt(const Chapter &chapter, int index)
{
    return index >= 0 && index < chapter.blocks.size() ? &chapter.blocks.at(index) : nullptr;
}

// Adds characters to a part, an absent part counting from 0.
void addToPart(MeasurePartCounts &counts, int part, int chars)
{
    // Lifting -1 to 0 first makes an absent part given 40 characters end at 40, not 39. Adding 0
    // turns an absent part into one that is present but empty.
    counts[part] = std::max(counts.at(part), 0) + chars;
}

// The lead label of a paragraph of a measure and the text after it; an
// empty label when the paragraph opens with none.
QString measureLabel(const Block &b, QString *rest)
{
    if (!b.label.isEmpty()) {
        *rest = b.text;
        return b.label;
    }
    const qsizetype colon = b.text.indexOf(QLatin1Char(':'));
    // In "Обхват: изкопи" the colon is at 6, so the label is "Обхват" and the rest " изкопи". A
    // colon at the very start or beyond 120 characters does not make a label.
    if (colon >= 1 && colon <= 120) {
        *rest = b.text.mid(colon + 1);
        return b.text.left(colon);
    }
    // Without a usable colon, a paragraph of up to 250 characters that does not read as a sentence
    // is a label by itself. The asterisks go first, so that "**Обхват.**" is seen to end in a
    // point.
    const QString bare = QString(b.text).remove(QLatin1Char('*')).trimmed();
    if (b.text.size() <= 250 && !bare.contains(QStringLiteral(". "))
        && !measurePatterns().closing.match(bare).hasMatch()) {
        rest->clear();
        return b.text;
    }
    return QString();
}

// When the label names a part, only the text after it counts and that part becomes current;
// otherwise the text goes to the current part. Text before the first named part is dropped.
// `current` belongs to measurePartChars and carries over from block to block.
void countParagraph(const Block &b, MeasurePartCounts &counts, int &current)
{
    QString rest;
    const QString label = measureLabel(b, &rest);
    const int k = label.isEmpty() ? 0 : measurePartOf(label);
    if (k >= 1) {
        addToPart(counts, k, textChars(rest));
        current = k;
    } else if (current >= 1) {
        addToPart(counts, current, textChars(b.text));
    }
}

// A row whose first cell names a part opens it with the remaining cells. Other rows continue the
// current part with all their cells, while a first row such as "Мярка 1" is dropped if no part is
// open yet. The part left open goes on after the table.
void countTable(const Block &b, MeasurePartCounts &counts, int &current)
{
    for (const QStringList &row : b.rows) {
        const int k = row.isEmpty() ? 0 : measurePartOf(row.first());
        if (k >= 1) {
            addToPart(counts, k, textChars(row.mid(1).join(QLatin1Char(' '))));
            current = k;
        } else if (current >= 1) {
            addToPart(counts, current, textChars(row.join(QLatin1Char(' '))));
        }
    }
}

QString shortTitle(const QString &title)
{
    return title.left(90);
}

// The parts text of a measure; empty when every part is there and long
// enough.
QString measurePartsText(const MeasurePartCounts &counts)
{
    QStringList absent;
    QStringList formal;
    for (const MeasurePart &part : measureParts()) {
        // A negative count means absent, and 0 up to one below the minimum means formal; a count
        // equal to the minimum passes.
        const int chars = counts.value(part.number, -1);
        if (chars < 0)
            absent << part.title;
        else if (chars < part.minChars)
            formal << QStringLiteral("%1 — %2").arg(part.title, bgnum::counted(chars, QStringLiteral("знак"), QStringLiteral("знака")));
    }
    QStringList text;
    if (!absent.isEmpty())
        text << QStringLiteral("липсват частите: %1").arg(absent.join(QStringLiteral("; ")));
    if (!formal.isEmpty())
        text << QStringLiteral("формални са: %1").arg(formal.join(QStringLiteral("; ")));
    return text.join(QStringLiteral("; "));
}

// Absent and formal parts share one warning, so a measure gets at most one from here.
void judgeMeasure(const QString &title, int line, const MeasurePartCounts &counts,
    QList<Issue> &out)
{
    const QString parts = measurePartsText(counts);
    if (parts.isEmpty())
        return;
    out << Issue::warning(line, QStringLiteral("measure-blocks"),
        QStringLiteral("„%1“: %2 — по метода (раздел 8.2: подзаглавия под заглавието на мярката, с "
                       "едно ниво по-надолу; или 8.1: редовете на таблицата) с конкретен текст за "
                       "ТОЗИ обект.")
            .arg(shortTitle(title), parts));
}

// The blocks of a measure section in document order: its own, then for each
// subsection its heading followed by its blocks gathered the same way.
void gatherBlocks(const Chapter &chapter, const Section &section, QList<const Block *> &out)
{
    for (const int index : section.blocks) {
        if (const Block *b = measureBlockAt(chapter, index))
            out << b;
    }
    for (const Section &sub : section.children) {
        // The heading must come before its blocks, because measurePartChars opens a part at the
        // heading and credits what follows to it.
        if (const Block *heading = measureBlockAt(chapter, sub.blockIndex))
            out << heading;
        gatherBlocks(chapter, sub, out);
    }
}

// An empty measure often has its parts beside it instead of under it, which is why the parent and
// the index are needed. The run of siblings naming parts stops at the first that names none: after
// "Мярка 1" and "Обхват" comes "Мярка 2", and only "Обхват" is listed.
void reportEmptyMeasure(const Section &parent, qsizetype i, QList<Issue> &out)
{
    const Section &m = parent.children.at(i);
    QStringList named;
    for (qsizetype j = i + 1; j < parent.children.size(); ++j) {
        const Section &sibling = parent.children.at(j);
        if (measurePartOf(sibling.title) < 1)
            break;
        named << QStringLiteral("„%1“ (ред %2)").arg(sibling.title.left(60), QString::number(sibling.line));
    }
    if (!named.isEmpty()) {
        // The advised marks are one more than the level of the measure, at most five: level 3
        // gives "####".
        out << Issue::warning(m.line, QStringLiteral("measure-blocks"),
            QStringLiteral("„%1“ е без съдържание, а частите ѝ — %2 — са заглавия на нейното ниво: "
                           "сложете ги с едно ниво по-надолу (%3 …), за да са вътре в мярката, и "
                           "допишете липсващите части по метода (раздел 8.2).")
                .arg(shortTitle(m.title), named.join(QStringLiteral(", ")),
                    QString(std::min(m.level + 1, 5), QLatin1Char('#'))));
        return;
    }
    QStringList titles;
    for (const MeasurePart &part : measureParts())
        titles << part.title;
    out << Issue::warning(m.line, QStringLiteral("measure-blocks"),
        QStringLiteral("„%1“ е без съдържание — частите ѝ по метода (раздел 8.2) са подзаглавия "
                       "под нея: %2.")
            .arg(shortTitle(m.title), titles.join(QStringLiteral("; "))));
}

void walkMeasureSections(const Chapter &chapter, const Section &section, QList<Issue> &out)
{
    for (qsizetype i = 0; i < section.children.size(); ++i) {
        const Section &m = section.children.at(i);
        if (measurePatterns().measure.match(m.title).hasMatch()) {
            QList<const Block *> blocks;
            gatherBlocks(chapter, m, blocks);
            // True for a list without blocks as well, so a bare heading and a section holding only
            // comments are both reported as empty.
            const bool empty = std::all_of(blocks.cbegin(), blocks.cend(),
                [](const Block *b) { return b->kind == Block::Comment; });
            if (empty)
                reportEmptyMeasure(section, i, out);
            else
                judgeMeasure(m.title, m.line, measurePartChars(blocks), out);
        }
        // Measures are entered too, so one nested in another is judged itself, while its blocks
        // also count for the outer one.
        walkMeasureSections(chapter, m, out);
    }
}

void walkMeasureBoxes(const QList<Block> &blocks, QList<Issue> &out)
{
    for (const Block &b : blocks) {
        if (b.kind == Block::Box && b.label == QStringLiteral("мярка")) {
            QList<const Block *> children;
            for (const Block &child : b.children)
                children << &child;
            judgeMeasure(QStringLiteral("Мярка ") + b.text, b.line, measurePartChars(children), out);
        }
        // Goes into the children of each block, so a box inside another block is found. An empty
        // box is judged like the rest and lacks every part.
        walkMeasureBoxes(b.children, out);
    }
}

// Counts boxes, tables whose first cell begins with "Мярка" and subsections with such a title. A
// titled subsection counts as 1 and is not entered, so a table inside it does not make it 2.
int countMeasures(const Chapter &chapter, const Section &section)
{
    int n = 0;
    for (const int index : section.blocks) {
        const Block *b = measureBlockAt(chapter, index);
        if (!b)
            continue;
        if (b->kind == Block::Box && b->label == QStringLiteral("мярка"))
            ++n;
        else if (b->kind == Block::Table && !b->rows.isEmpty() && !b->rows.first().isEmpty()
            && measurePatterns().measure.match(b->rows.first().first()).hasMatch())
            ++n;
    }
    for (const Section &sub : section.children)
        n += measurePatterns().measure.match(sub.title).hasMatch() ? 1 : countMeasures(chapter, sub);
    return n;
}

void walkEnvSections(const Chapter &chapter, const Section &section, QList<Issue> &out)
{
    for (const Section &c : section.children) {
        // Stays 0 for a section of neither kind. The ecological pattern is tried first, so a title
        // that fits both needs 3 measures, not 5.
        int least = 0;
        if (measurePatterns().ecoGoal.match(c.title).hasMatch())
            least = 3;
        else if (measurePatterns().climate.match(c.title).hasMatch())
            least = 5;
        // Only sections of neither kind are searched further; below a matching section no other
        // one is checked separately.
        if (least == 0) {
            walkEnvSections(chapter, c, out);
            continue;
        }
        const int count = countMeasures(chapter, c);
        if (count < least)
            out << Issue::warning(c.line, QStringLiteral("env-measures"),
                QStringLiteral("„%1“: %2 мерки — по образеца на умението (ТП „МИРТА“) са поне %3, "
                               "всяка като „::: мярка <заглавие>“ с атрибутите (същност и обхват, "
                               "конкретни дейности с № от графика, лица, контролиращ експерт, "
                               "взаимодействие, ефект) за ТОЗИ обект.")
                    .arg(shortTitle(c.title), QString::number(count), QString::number(least)));
    }
}

} // namespace measurechecksimpl

int measurePartOf(const QString &text)
{
    using namespace measurechecksimpl;
    // Case, asterisks and numbering go before matching, since some patterns are anchored at the
    // start: "**1. Обхват**" becomes "обхват" and gives 1. The asterisks must go before the
    // numbering, which they would hide.
    QString key = text.toLower();
    key.remove(QLatin1Char('*'));
    const QRegularExpressionMatch lead = measurePatterns().lead.match(key);
    if (lead.hasMatch())
        key.remove(0, lead.capturedLength());
    key = key.trimmed();
    if (key.isEmpty())
        return 0;
    // The order settles overlaps: "Контролиращ експерт и персонал" fits both part 4 and part 3,
    // and 4 is tried first.
    for (const auto &[pattern, part] : measurePatterns().parts) {
        if (pattern.match(key).hasMatch())
            return part;
    }
    return 0;
}

MeasurePartCounts measurePartChars(const QList<const Block *> &blocks)
{
    using namespace measurechecksimpl;
    // One entry more than there are parts, so that the part number is the index. Each number in
    // the patterns must fit this list, because addToPart does not check it.
    MeasurePartCounts counts(measureParts().size() + 1, -1);
    int current = 0;
    for (const Block *b : blocks) {
        switch (b->kind) {
        case Block::Heading: {
            const int k = measurePartOf(b->text);
            if (k >= 1) {
                // Adding 0 marks the part as present, so a heading without text is reported as
                // formal and not as absent. A heading that names no part leaves the current one
                // open.
                addToPart(counts, k, 0);
                current = k;
            }
            break;
        }
        case Block::Paragraph:
            countParagraph(*b, counts, current);
            break;
        case Block::List:
            // Items are not tested for labels: they add to the open part, or to nothing when there
            // is none.
            for (const ListItem &item : b->items) {
                if (current >= 1)
                    addToPart(counts, current, textChars(item.text));
            }
            break;
        case Block::Table:
            countTable(*b, counts, current);
            break;
        // Other kinds add nothing; the children of a nested box are not looked into.
        default:
            break;
        }
    }
    return counts;
}

QList<Issue> checkMeasureBlocks(const Chapter &chapter)
{
    QList<Issue> out;
    measurechecksimpl::walkMeasureSections(chapter, chapter.root, out);
    measurechecksimpl::walkMeasureBoxes(chapter.blocks, out);
    // Merges the findings of the two walks; on the same line those of sections stay before those
    // of boxes.
    std::stable_sort(out.begin(), out.end(),
        [](const Issue &a, const Issue &b) { return a.line < b.line; });
    return out;
}

QList<Issue> checkEnvMeasures(const Chapter &chapter)
{
    QList<Issue> out;
    measurechecksimpl::walkEnvSections(chapter, chapter.root, out);
    return out;
}

} // namespace tp
