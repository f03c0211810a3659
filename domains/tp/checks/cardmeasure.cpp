// A technology card is a section of level 2 or deeper whose parts are named
// by at least three of its subsection titles (the heading form) or by at
// least three lead labels of its own paragraphs (the label form). A section
// that holds a card is no card itself, and neither are position cards and the
// organisation of the work front.
#include "domains/tp/checks/cardmeasure.h"

#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/chapters/textmeasures.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

QRegularExpression cardMeasurePattern(const QString &pattern,
                               QRegularExpression::PatternOptions options = {})
{
    // Compiles the pattern here rather than at its first uses; the set is built once, in
    // cardMeasurePatterns().
    QRegularExpression p(pattern, options);
    p.optimize();
    return p;
}

struct CardMeasurePatterns
{
    QRegularExpression position = cardMeasurePattern(QStringLiteral("^\\**\\s*Позиция\\s+\\d+"));
    // Group 1 runs to the first closing parenthesis: "(поз. 1.2, 3.4)" gives "1.2, 3.4", which
    // dottedNumber then splits.
    QRegularExpression positionsRef = cardMeasurePattern(QStringLiteral("\\(поз\\.\\s*([^)]*)\\)"));
    // Needs at least one dot: in "1.2, 3, 4.5.6" it finds 1.2 and 4.5.6 and passes over the 3.
    QRegularExpression dottedNumber = cardMeasurePattern(QStringLiteral("\\d+(?:\\.\\d+)+"));
    QRegularExpression originNote = cardMeasurePattern(QStringLiteral("^<!--\\s*от базата:"));
    // The class [^.;\n] keeps number and duration within one sentence. "дейност № 4 „Кофраж“ (2,5
    // дни)" captures "2,5".
    QRegularExpression activityDays = cardMeasurePattern(QStringLiteral(
        "дейност\\s*№\\s*\\d+[^.;\\n]*?\\((\\d+(?:,\\d+)?)\\s*(?:ден|дни)\\)"));
    QRegularExpression front = cardMeasurePattern(
        QStringLiteral("организация на фронта|организация, последователност"),
        QRegularExpression::CaseInsensitiveOption);
};

const CardMeasurePatterns &cardMeasurePatterns()
{
    // A local static is initialised once, at the first call, even when threads call together;
    // after that it is only read.
    static const CardMeasurePatterns p;
    return p;
}

using CardPartSet = QSet<int>;

// Card parts named by the titles of the section's subsections.
CardPartSet cardHeadingParts(const Section &section)
{
    // A set, so two subsections that name the same part count once towards the three a card needs.
    CardPartSet parts;
    for (const Section &sub : section.children) {
        if (const int k = cardPartOf(sub.title); k >= 1)
            parts.insert(k);
    }
    return parts;
}

// The section's own blocks, then each subsection's heading and subtree.
void gatherCardSubtree(const Section &section, QList<int> &out)
{
    // Document order, which the part texts built from these indexes rely on. The section's own
    // heading is not added, just as subtreeChars leaves out its title.
    out += section.blocks;
    for (const Section &sub : section.children) {
        if (sub.blockIndex >= 0)
            out.append(sub.blockIndex);
        gatherCardSubtree(sub, out);
    }
}

// Markers of a block, those inside a box included.
int cardBlockMarkers(const Block &b)
{
    int n = int(b.markers.size());
    for (const Block &child : b.children)
        n += cardBlockMarkers(child);
    return n;
}

// Walks the section tree from the bottom up, so the deepest section that qualifies becomes the
// card and its ancestors do not. The cards pile up in one list, so an object serves for a single
// run().
class CardWalk
{
public:
    explicit CardWalk(const Chapter &chapter) : ch(chapter) {}

    QList<MeasuredCard> run()
    {
        visit(ch.root, false);
        std::stable_sort(cards.begin(), cards.end(),
                         [](const MeasuredCard &a, const MeasuredCard &b) { return a.line < b.line; });
        return cards;
    }

private:
    const Chapter &ch;
    QList<MeasuredCard> cards;

    const Block *block(int index) const
    {
        // An index outside the chapter's blocks, such as the -1 of a section without a heading,
        // gives null, and the callers skip it.
        return index >= 0 && index < ch.blocks.size() ? &ch.blocks.at(index) : nullptr;
    }

    bool visit(const Section &s, bool inCard);
    bool measure(const Section &s, const CardPartSet &headingParts);
    void measureHeadingForm(const Section &s, MeasuredCard &card) const;
    CardPartSet measureLabelForm(const Section &s, MeasuredCard &card) const;
    void measureSubtree(const Section &s, MeasuredCard &card) const;
};

// Returns whether this section or one below it was recorded as a card. With `inCard` set, the
// section is a part of its parent and is not measured itself, but its subsections are still
// searched.
bool CardWalk::visit(const Section &s, bool inCard)
{
    const CardPartSet parts = cardHeadingParts(s);
    bool below = false;
    for (const Section &sub : s.children) {
        // Once three different parts are named here, the subsections that name them are parts, not
        // cards of their own. Other subsections stay candidates.
        const bool partOfCard = parts.size() >= 3 && cardPartOf(sub.title) >= 1;
        if (visit(sub, partOfCard))
            below = true;
    }
    const bool isRoot = s.blockIndex < 0;
    // Passes `below` up instead of false, so that a card found deeper also rules out every section
    // above it.
    if (inCard || isRoot || below || s.level < 2)
        return below;
    const CardMeasurePatterns &re = cardMeasurePatterns();
    // Returning false lets the parent still qualify: these sections do not count as cards held by
    // it.
    if (re.position.match(s.title.trimmed()).hasMatch() || re.front.match(s.title).hasMatch())
        return false;
    // Only a section that is really recorded blocks its ancestors; when measure() turns it down,
    // the parent gets its turn.
    return measure(s, parts);
}

bool CardWalk::measure(const Section &s, const CardPartSet &headingParts)
{
    MeasuredCard card;
    card.title = s.title;
    card.line = s.line;
    const int partCount = int(cardParts().size());
    // Indexed by part number, so slot 0 stays unused. -1 means the part is absent, while 0 means
    // it is present without text.
    card.partChars = QList<int>(partCount + 1, -1);
    card.partSteps = QList<int>(partCount + 1, 0);
    card.partTexts = QList<QString>(partCount + 1);
    CardPartSet found;
    // The heading form wins: lead labels are looked at only when the subsection titles name fewer
    // than three parts.
    if (headingParts.size() >= 3) {
        measureHeadingForm(s, card);
        found = headingParts;
    } else {
        // This fills the card before the label count is known; a rejected card is a local that is
        // simply dropped.
        const CardPartSet labelParts = measureLabelForm(s, card);
        if (labelParts.size() < 3)
            return false;
        found = labelParts;
        card.labelParts = int(labelParts.size());
    }
    const QRegularExpressionMatch ref = cardMeasurePatterns().positionsRef.match(s.title);
    // Without a "(поз. …)" in the title, three parts are not enough: one must be 2, 3 or 6. Parts
    // 1, 4 and 5 alone are refused, but accepted when the title has the reference.
    if (!ref.hasMatch() && !found.contains(2) && !found.contains(3) && !found.contains(6))
        return false;
    // Set in both forms; in the label form it is below 3.
    card.headingParts = int(headingParts.size());
    measureSubtree(s, card);
    if (ref.hasMatch()) {
        QRegularExpressionMatchIterator it = cardMeasurePatterns().dottedNumber.globalMatch(ref.captured(1));
        while (it.hasNext())
            card.positions << it.next().captured(0);
    }
    cards.append(std::move(card));
    return true;
}

// Each subsection that names a part adds its characters, steps and text.
void CardWalk::measureHeadingForm(const Section &s, MeasuredCard &card) const
{
    for (const Section &sub : s.children) {
        const int k = cardPartOf(sub.title);
        if (k < 1)
            continue;
        // The max turns the -1 of an absent part into 0 before adding, so two subsections of 120
        // and 80 characters for one part give 200, not 199.
        card.partChars[k] = std::max(card.partChars[k], 0) + subtreeChars(ch, sub);
        // Steps are the direct subsections, the labelled paragraphs and the top-level list items
        // of the part's own blocks: 2 subsections, 1 labelled paragraph and a list of 4 such items
        // make 7.
        int steps = int(sub.children.size());
        for (const int index : sub.blocks) {
            const Block *b = block(index);
            if (!b)
                continue;
            if (b->kind == Block::Paragraph && !leadLabel(*b, nullptr).isEmpty())
                ++steps;
            if (b->kind == Block::List)
                steps += int(std::count_if(b->items.cbegin(), b->items.cend(),
                                           [](const ListItem &i) { return i.level == 0; }));
        }
        card.partSteps[k] += steps;
        QList<int> subtree;
        gatherCardSubtree(sub, subtree);
        for (const int index : subtree) {
            if (const Block *b = block(index))
                card.partTexts[k] += blockText(*b) + QLatin1Char('\n');
        }
    }
}

// Lead labels that name a part open it; the blocks after a label count for
// that part until the next. Returns the parts the labels named.
CardPartSet CardWalk::measureLabelForm(const Section &s, MeasuredCard &card) const
{
    CardPartSet labels;
    // 0 means no part is open yet, so blocks before the first part label count for none.
    int current = 0;
    for (const int index : s.blocks) {
        const Block *b = block(index);
        if (!b)
            continue;
        QString rest;
        const QString label = leadLabel(*b, &rest);
        const int k = label.isEmpty() ? 0 : cardPartOf(label);
        if (k >= 1) {
            labels.insert(k);
            // Only the text after the label counts, so a label with nothing after it leaves the
            // part present with 0 characters. A label repeated later adds to the same part.
            card.partChars[k] = std::max(card.partChars[k], 0) + textChars(rest);
            card.partTexts[k] += rest + QLatin1Char('\n');
            current = k;
        } else if (current >= 1) {
            card.partChars[current] = std::max(card.partChars[current], 0) + blockChars(*b);
            card.partTexts[current] += blockText(*b) + QLatin1Char('\n');
            // A label that names no part does not close the current one; it counts as a step
            // inside it. Nested list items add no step.
            if (!label.isEmpty())
                card.partSteps[current] += 1;
            else if (b->kind == Block::List)
                card.partSteps[current] += int(std::count_if(
                    b->items.cbegin(), b->items.cend(), [](const ListItem &i) { return i.level == 0; }));
        }
    }
    return labels;
}

// Pictures, markers, the origin note and the longest cited activity.
void CardWalk::measureSubtree(const Section &s, MeasuredCard &card) const
{
    const CardMeasurePatterns &re = cardMeasurePatterns();
    QList<int> subtree;
    gatherCardSubtree(s, subtree);
    for (const int index : subtree) {
        const Block *b = block(index);
        if (!b)
            continue;
        if (b->kind == Block::Image)
            ++card.images;
        card.markers += cardBlockMarkers(*b);
        if (b->kind == Block::Comment && re.originNote.match(b->text.trimmed()).hasMatch())
            card.fromBase = true;
        if (b->kind != Block::Paragraph)
            continue;
        const QRegularExpressionMatch m = re.activityDays.match(b->text);
        if (m.hasMatch()) {
            const double days = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            // Part days round up, so 2,5 days count as 3.
            card.maxActivityDays = std::max(card.maxActivityDays, int(std::ceil(days)));
        }
    }
}

} // namespace

QList<MeasuredCard> measureCards(const Chapter &chapter)
{
    return CardWalk(chapter).run();
}

} // namespace tp
