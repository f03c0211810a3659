/*
 * Judges the positions and technology cards of a chapter and turns shortfalls into warnings.
 * Positions are checked straight from the chapter's blocks: a matching heading starts a scan that
 * counts characters per numbered block, and the counts are then held against the minimums in
 * positionBlocks(). Cards come from measureCards(), which the card functions each call afresh, and
 * are judged in stages, from missing or formal parts to depth and then figures. cardDepth supplies
 * the required size for both the depth check and the image check. The last two functions report
 * data about the cards without judging them. Apart from the patterns compiled on first use, no
 * state is kept between calls.
 */
#include "domains/tp/checks/cardchecks.h"
#include "core/bgcount.h"

#include "domains/tp/checks/cardmeasure.h"
#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/chapters/textmeasures.h"

#include <QRegularExpression>

#include <array>

namespace tp {

namespace {

QRegularExpression cardCheckPattern(const QString &pattern, bool unicodeCaseless)
{
    // Unicode properties make \b see Cyrillic letters as word characters; without them
    // "\b(?:един|два…)" would find no boundary between a space and a Cyrillic letter.
    QRegularExpression p(pattern, unicodeCaseless ? QRegularExpression::CaseInsensitiveOption
                                                        | QRegularExpression::UseUnicodePropertiesOption
                                                  : QRegularExpression::NoPatternOption);
    p.optimize();
    return p;
}

struct CardCheckPatterns
{
    QRegularExpression positionHeading = cardCheckPattern(QStringLiteral("^Позиция\\s+(\\d+)"), false);
    // At least one character must follow the bracket, so a bare "2)" opens nothing, while "2)
    // Материали:" opens block 2.
    QRegularExpression blockOpening =
        cardCheckPattern(QStringLiteral("^\\**\\s*([1-7])\\)\\s*(.+?)\\s*\\**\\s*:?$"), false);
    // A word for the crew is enough even without a figure; the other professions need a number
    // before them, as in "4 работници".
    QRegularExpression crew = cardCheckPattern(
        QStringLiteral("звено|бригад|\\d+\\s*(?:работник|работници|души|човека|души|специалист"
                       "|машинист|оператор)"),
        true);
    // Accepts a count after a dash ("Валяк – 1 бр."), before a name ("2 бр. валяци"), in brackets
    // ("(3 бр.)") or in words ("два броя").
    QRegularExpression machineCounts = cardCheckPattern(
        QStringLiteral("[–—-]\\s*\\d+\\s*бр\\.?|\\b\\d+\\s*бр\\.\\s*\\p{L}|\\(\\d+\\s*бр\\.?\\)"
                       "|\\b(?:един|една|два|две|три)\\s+(?:бр\\.|броя)"),
        true);
    // Either a rate such as "120 м²/ден" or the bare word for productivity satisfies this.
    QRegularExpression productivity = cardCheckPattern(
        QStringLiteral("\\d+\\s*(?:м2|м²|м3|м³|л\\.?\\s*м|м|бр\\.?|т|кв\\.\\s*м)\\s*(?:/|на|за)\\s*"
                       "(?:ден|смяна|час|ч\\b)|производителност"),
        true);
    QRegularExpression tolerances = cardCheckPattern(
        QStringLiteral("±\\s*\\d|\\d+(?:[.,]\\d+)?\\s*(?:мм|см|%|‰)|не\\s+повече\\s+от\\s+\\d"), true);
    // The first group must start a word, and some stems also exclude certain endings: "разлив"
    // matches but "разливна" does not. The last two stems count only as the first word of the
    // title, after any digits or signs, so "3. Извозване" is minor and "Изкоп и извозване" is not.
    QRegularExpression minorWork = cardCheckPattern(
        QStringLiteral("(?<!\\p{L})(?:лент[аи](?:та|те)?(?!\\p{L})|репер|знак|знаци|маркиров|табел|банкет"
                       "|разлив(?!н)|клем[аи](?!\\p{L}))|^\\P{L}*(?:извозван|почистван)"),
        true);
    QRegularExpression comment = [] {
        // The dot also matches line breaks, so a comment over several lines goes as one; the lazy
        // repeat stops at the first "-->", keeping the text between two comments.
        QRegularExpression p(QStringLiteral("<!--.*?-->"),
                             QRegularExpression::DotMatchesEverythingOption);
        p.optimize();
        return p;
    }();
    QRegularExpression marker = cardCheckPattern(QStringLiteral("⟦[^⟧]*⟧"), false);
};

const CardCheckPatterns &cardCheckPatterns()
{
    static const CardCheckPatterns p;
    return p;
}

// A card's title as messages quote it.
QString cardShortTitle(const QString &title)
{
    return title.left(90);
}

// Characters of a part; negative when the part is absent or out of range.
int cardPartChars(const MeasuredCard &card, int part)
{
    // -1 keeps an absent part apart from a present but empty one, which gives 0; callers that add
    // up or print the value clamp it first.
    return part >= 0 && part < card.partChars.size() ? card.partChars.at(part) : -1;
}

int cardPartSteps(const MeasuredCard &card, int part)
{
    return part >= 0 && part < card.partSteps.size() ? card.partSteps.at(part) : 0;
}

QString cardPartText(const MeasuredCard &card, int part)
{
    return part >= 0 && part < card.partTexts.size() ? card.partTexts.at(part) : QString();
}

// The sum of the characters of the card parts 1 to 8, absent parts counting 0.
int cardTotal(const MeasuredCard &card)
{
    int total = 0;
    for (const CardPart &part : cardParts())
        total += std::max(cardPartChars(card, part.number), 0);
    return total;
}

// The steps of the card parts 1 to 8 plus one for every present part.
int cardPoints(const MeasuredCard &card)
{
    int points = 0;
    // Three present parts with 4 steps between them give 7 points.
    for (const CardPart &part : cardParts())
        points += cardPartSteps(card, part.number) + (cardPartChars(card, part.number) >= 0 ? 1 : 0);
    return points;
}

// The block counts of one position: -1 for a block not seen.
using PositionBlockCounts = std::array<int, 8>;

// Scans the blocks after the position heading at `index` up to the next
// heading of the same level or above.
// The position block (1 to 7) that a paragraph's text opens; 0 for none.
int openedBlock(const QString &text)
{
    // Asterisks are stripped first, so bold and plain openings are matched alike.
    const QRegularExpressionMatch m =
        cardCheckPatterns().blockOpening.match(QString(text).remove(QLatin1Char('*')).trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Walks the blocks once, keeping the number of the block now open in `current` and adding the text
// that follows to its count. The paragraph or list item that opens a block is not counted itself,
// so a block with an opening and no text ends at 0 and not at -1.
PositionBlockCounts countPositionBlocks(const Chapter &chapter, int index)
{
    PositionBlockCounts counts;
    counts.fill(-1);
    const int level = chapter.blocks.at(index).level;
    int current = 0;
    for (int j = index + 1; j < chapter.blocks.size(); ++j) {
        const Block &b = chapter.blocks.at(j);
        // A deeper heading does not end the position; blockChars gives 0 for it and the open block
        // stays open.
        if (b.kind == Block::Heading && b.level <= level)
            break;
        if (b.kind == Block::Paragraph) {
            if (const int opened = openedBlock(b.text); opened > 0) {
                current = opened;
                // Raises -1 to 0 on the first opening but keeps what was counted if the same
                // number opens again: a block at 120 goes on from 120.
                counts[current] = std::max(counts[current], 0);
                continue;
            }
        }
        if (b.kind == Block::List) {
            // The plain "1) Технология на изпълнение:" is read as a list
            // item; it opens its block as the bold form does.
            for (const ListItem &item : b.items) {
                // The marker is put back before the text because the pattern needs the number:
                // "1)" and "Технология:" are tested as "1) Технология:". Items at deeper levels
                // cannot open a block and count as text.
                const int opened = item.level == 0 ? openedBlock(item.marker + QLatin1Char(' ') + item.text) : 0;
                if (opened > 0) {
                    current = opened;
                    counts[current] = std::max(counts[current], 0);
                } else if (current > 0) {
                    // A copy of the list holding this item alone lets blockChars measure it, since
                    // items of one list may belong to different blocks.
                    Block one = b;
                    one.items = {item};
                    counts[current] += blockChars(one);
                }
            }
            continue;
        }
        // Text before the first opening belongs to no block and is left out.
        if (current > 0)
            counts[current] += blockChars(b);
    }
    return counts;
}

// Gathers the missing blocks into one warning but gives each thin block its own, with its count
// and hint. The block's number indexes `counts`, so numbers in positionBlocks() must stay within 0
// to 7.
void judgePosition(const QString &label, int line, const PositionBlockCounts &counts, QList<Issue> &out)
{
    QStringList missing;
    QStringList thin;
    for (const PositionBlock &block : positionBlocks()) {
        const int count = counts[block.number];
        // The sign is tested first: a negative count means the block was not opened, while 0 means
        // it was opened without text and is compared with the minimum.
        if (count < 0)
            missing << QStringLiteral("%1) %2").arg(QString::number(block.number), block.title);
        else if (count < block.minChars)
            thin << QStringLiteral("%1) %2 — %3 (%4)")
                        .arg(QString::number(block.number), block.title, bgnum::counted(count, QStringLiteral("знак"), QStringLiteral("знака")),
                             block.hint);
    }
    if (!missing.isEmpty())
        out << Issue::warning(line, QStringLiteral("position-blocks"),
                              QStringLiteral("%1: липсват блоковете по метода (раздел 5): %2. "
                                             "Попълнете ги с fill_position (позицията и текста на "
                                             "всеки блок).")
                                  .arg(label, missing.join(QStringLiteral("; "))));
    for (const QString &entry : std::as_const(thin))
        out << Issue::warning(line, QStringLiteral("position-thin"),
                              QStringLiteral("%1: блок %2 — допишете с fill_position по метода.")
                                  .arg(label, entry));
}

// The missing and formal parts of a card; empty when there are none.
QString cardPartProblems(const MeasuredCard &card)
{
    const int total = cardTotal(card);
    const int points = cardPoints(card);
    // Both conditions need at least 4000 characters in the card; A also needs 6 points and B needs
    // 4. A card of 4200 characters with five parts and no steps has 5 points, so it meets only B:
    // an absent technology part is accepted, but a present one must still reach its own minimum.
    const bool conditionA = total > 3999 && points > 5;
    const bool conditionB = total > 3999 && points > 3;
    QStringList missing;
    QStringList formal;
    for (const CardPart &part : cardParts()) {
        const int chars = cardPartChars(card, part.number);
        const int steps = cardPartSteps(card, part.number);
        if (chars < 0) {
            // Only an absent part 4 is ever reported as missing; other absent parts are passed
            // over here and merely lower the total and the points.
            if (part.number == 4 && !conditionB)
                missing << part.title;
            continue;
        }
        // Outside condition A the technology part needs both its minimum of characters and 3
        // steps. Within A it is spared this test but still falls under the general one below, so
        // 50 characters are formal even in a large card.
        const bool thinTechnology = part.number == 4 && !conditionA
                                    && !(chars >= part.minChars && steps > 2);
        if (thinTechnology)
            formal << QStringLiteral("%1 — %2, %3 (поне %4 знака и 3 стъпки)")
                          .arg(part.title, bgnum::counted(chars, QStringLiteral("знак"), QStringLiteral("знака")), bgnum::counted(steps, QStringLiteral("стъпка"), QStringLiteral("стъпки")),
                               QString::number(part.minChars));
        else if (chars <= 59)
            formal << QStringLiteral("%1 — %2").arg(part.title, bgnum::counted(chars, QStringLiteral("знак"), QStringLiteral("знака")));
    }
    QStringList problems;
    if (!missing.isEmpty())
        problems << QStringLiteral("липсват частите: ") + missing.join(QStringLiteral("; "));
    if (!formal.isEmpty())
        problems << QStringLiteral("формални са: ") + formal.join(QStringLiteral("; "));
    return problems.join(QStringLiteral("; "));
}

// The shortfalls of a card against its required depth; empty when deep enough.
QString depthShortfalls(const MeasuredCard &card, const CardDepth &depth)
{
    const int total = cardTotal(card);
    const int c = cardPartChars(card, 4);
    const int s = cardPartSteps(card, 4);
    // Depth can be reached in three ways: enough characters and steps, twice the characters in at
    // least 3 steps, or no part 4 at all but enough points over the whole card. With 2000
    // characters and 5 steps required, 4000 characters in 3 steps pass, and so does a card without
    // part 4 that has 7 points.
    const bool deep = (c >= depth.techChars && s >= depth.techSteps)
                      || (c >= 2 * depth.techChars && s > 2)
                      || (c < 0 && cardPoints(card) >= depth.techSteps + 2);
    QStringList shortfalls;
    if (total < depth.cardChars)
        shortfalls << QStringLiteral("%1 знака в картата (сега %2)")
                          .arg(QString::number(depth.cardChars), QString::number(total));
    if (!deep)
        shortfalls << QStringLiteral("технология %1 знака в %2 стъпки (сега %3, %4)")
                          .arg(QString::number(depth.techChars), QString::number(depth.techSteps),
                               bgnum::counted(std::max(c, 0), QStringLiteral("знак"), QStringLiteral("знака")), bgnum::counted(s, QStringLiteral("стъпка"), QStringLiteral("стъпки")));
    return shortfalls.join(QStringLiteral("; "));
}

// What a card lacks of the site's numbers: crew, machine counts,
// productivity and tolerances with figures.
QStringList lackingNumbers(const MeasuredCard &card)
{
    const CardCheckPatterns &re = cardCheckPatterns();
    // Crew and machines may be named in either part 3 or part 4, so both are searched as one text;
    // productivity may also stand in part 1.
    const QString crewText = cardPartText(card, 4) + cardPartText(card, 3);
    QStringList lacking;
    if (!re.crew.match(crewText).hasMatch())
        lacking << QStringLiteral("звеното (брой и специалности)");
    if (!re.machineCounts.match(crewText).hasMatch())
        lacking << QStringLiteral("машините с бройки („Валяк – 1 бр.“)");
    if (!re.productivity.match(crewText + cardPartText(card, 1)).hasMatch())
        lacking << QStringLiteral("производителността на звеното (м²/ден, м/ден, бр./ден)");
    const QString tolerances = cardPartText(card, 6);
    // A missing or blank part 6 adds nothing to this list; only a text without figures does.
    if (!tolerances.trimmed().isEmpty() && !re.tolerances.match(tolerances).hasMatch())
        lacking << QStringLiteral("допуските с числа (±… мм, …%)");
    return lacking;
}

// The stages run from coarse to fine. A card with part problems gets that one warning and nothing
// more; otherwise the depth and number checks are independent and may both warn.
void judgeCard(const MeasuredCard &card, QList<Issue> &out)
{
    const QString title = cardShortTitle(card.title);
    const QString problems = cardPartProblems(card);
    if (!problems.isEmpty()) {
        out << Issue::warning(card.line, QStringLiteral("tech-card"),
                              QStringLiteral("„%1“: %2 — технологичната карта на вида работа (8 части; "
                                             "технологията — стъпка по стъпка, от базата с числата "
                                             "на обекта; fill_position с номера по КСС).")
                                  .arg(title, problems));
        return;
    }
    // A card that still holds markers is not measured for depth or figures; its part problems were
    // already handled above.
    if (card.markers > 0)
        return;
    const CardDepth depth = cardDepth(card.title, int(card.positions.size()));
    const QString shortfalls = depthShortfalls(card, depth);
    if (!shortfalls.isEmpty())
        out << Issue::warning(
            card.line, QStringLiteral("card-depth"),
            QStringLiteral("„%1“ — %2 вид работа: по образеца поне %3. Добавете за ТОЗИ обект: всяка "
                           "стъпка с машините, дебелините, режимите и проверката ѝ; материалите с "
                           "класа и стандарта; конкретните допуски с числа; контрола (какво, с какво, "
                           "кой, документът) и безопасността на операцията; снимките от базата под "
                           "стъпките. Не повтаряйте общи текстове от други карти.")
                .arg(title, depth.minor ? QStringLiteral("дребен") : QStringLiteral("основен"),
                     shortfalls));
    const QStringList lacking = lackingNumbers(card);
    if (!lacking.isEmpty())
        out << Issue::warning(card.line, QStringLiteral("card-numbers"),
                              QStringLiteral("„%1“ — липсват %2. Картата е за ТОЗИ обект: стъпките с "
                                             "ресурса им, звеното и машините с бройки, "
                                             "производителността (при рамков договор тя заменя "
                                             "количествата), допуските от ТС с числа.")
                                  .arg(title, lacking.join(QStringLiteral(", "))));
}

} // namespace

QList<Issue> checkPositionBlocks(const Chapter &chapter)
{
    QList<Issue> out;
    for (int i = 0; i < chapter.blocks.size(); ++i) {
        const Block &b = chapter.blocks.at(i);
        if (b.kind != Block::Heading)
            continue;
        const QString text = QString(b.text).remove(QLatin1Char('*')).trimmed();
        const QRegularExpressionMatch m = cardCheckPatterns().positionHeading.match(text);
        if (!m.hasMatch())
            continue;
        const PositionBlockCounts counts = countPositionBlocks(chapter, i);
        // A position heading under which no block was opened is passed over without a warning.
        // Slot 0 is skipped because blocks are numbered from 1.
        if (std::all_of(counts.cbegin() + 1, counts.cend(), [](int n) { return n < 0; }))
            continue;
        judgePosition(QStringLiteral("„Позиция %1“").arg(m.captured(1)), b.line, counts, out);
    }
    return out;
}

QList<Issue> checkTechCards(const Chapter &chapter)
{
    QList<Issue> out;
    for (const MeasuredCard &card : measureCards(chapter))
        judgeCard(card, out);
    return out;
}

// Gives the size expected of a card from its title and the number of positions it covers. Minor
// work has fixed figures whatever the number of positions; for other work a count below 2 is taken
// as 1.
CardDepth cardDepth(const QString &title, int positions)
{
    if (cardCheckPatterns().minorWork.match(title).hasMatch())
        return CardDepth{true, 3000, 1200, 3};
    const int n = positions < 2 ? 1 : positions;
    CardDepth depth;
    // Grows by 1500 characters per position up to a ceiling: 1 position asks for 4500, 2 for 6000,
    // 5 for 10500, and 6 or more for 12000.
    depth.cardChars = n * 1500 < 9000 ? n * 1500 + 3000 : 12000;
    depth.techChars = n < 2 ? 2000 : (n == 2 ? 2500 : 3000);
    depth.techSteps = 5;
    return depth;
}

QList<Issue> checkCardImages(const Chapter &chapter,
                             const std::function<bool(const QString &)> &hasBaseImages)
{
    QList<Issue> out;
    // Calling an empty std::function would throw, so without a lookup there is nothing to check.
    if (!hasBaseImages)
        return out;
    for (const MeasuredCard &card : measureCards(chapter)) {
        if (card.markers > 0 || card.images > 0)
            continue;
        // The lookup comes last, so it is asked only about main work whose card has neither
        // markers nor images.
        if (cardDepth(card.title, int(card.positions.size())).minor || !hasBaseImages(card.title))
            continue;
        out << Issue::warning(card.line, QStringLiteral("card-image"),
                              QStringLiteral("„%1“ е без снимка, а в базата има за този вид работа — "
                                             "fill_position ги предлага; по образеца (ТП „МИРТА“: 74 "
                                             "снимки в технологията) снимката е под стъпката, която "
                                             "показва.")
                                  .arg(cardShortTitle(card.title)));
    }
    return out;
}

// Lists, for selected parts of each card, whether they hold real text and what they say of their
// source. A part within partTexts gets an entry even when its text is empty.
QList<CardPartSource> cardPartSources(const Chapter &chapter)
{
    const CardCheckPatterns &re = cardCheckPatterns();
    QList<CardPartSource> out;
    for (const MeasuredCard &card : measureCards(chapter)) {
        for (const int part : {2, 5, 6, 7, 8}) {
            if (part >= card.partTexts.size())
                continue;
            const QString &text = card.partTexts.at(part);
            // The removals work on a copy because the source note searched for below is itself
            // inside a comment and would be lost with it.
            QString bare = text;
            bare.remove(re.comment);
            bare.remove(re.marker);
            // A part counts as filled from 40 characters, once comments and markers are gone and
            // white space is simplified.
            out << CardPartSource{card.title,
                                  card.line,
                                  part,
                                  bare.simplified().size() >= 40,
                                  text.contains(QStringLiteral("<!-- от базата")),
                                  text.contains(QStringLiteral("без източник"))};
        }
    }
    return out;
}

QList<TechCardStat> techCardStats(const Chapter &chapter)
{
    QList<TechCardStat> out;
    for (const MeasuredCard &card : measureCards(chapter)) {
        // The four zeros are totals filled in below; the other values are taken from the card as
        // measured.
        TechCardStat stat{card.title, card.line, 0, 0, 0, 0, card.images, card.maxActivityDays,
                          card.fromBase, card.positions};
        // Parts are numbered from 1, so index 0 is left out. An absent part, held as a negative
        // count, adds neither characters nor a part, while an empty one still counts as present.
        for (int k = 1; k < card.partChars.size(); ++k) {
            stat.chars += std::max(card.partChars.at(k), 0);
            stat.parts += card.partChars.at(k) >= 0 ? 1 : 0;
        }
        stat.techChars = std::max(cardPartChars(card, 4), 0);
        stat.techSteps = cardPartSteps(card, 4);
        out << stat;
    }
    return out;
}

} // namespace tp
