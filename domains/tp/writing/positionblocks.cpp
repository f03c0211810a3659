/*
 * Rebuilds one position's block inside a chapter and composes the hints that follow the edit. find
 * picks the block's heading, its end and its kind, and split sorts the lines between them into a
 * preamble and numbered part slots. setPart then changes those slots and queues sections that
 * belong elsewhere, and moveSections places that queue, so it has to run after the setPart calls.
 * The chapter lines read by find stay untouched, which keeps the stored line indexes valid until
 * blockLines and chapterText assemble the result. positionHints reads the edited slots and the new
 * chapter text to tell what is still open.
 */
#include "domains/tp/writing/positionblocks.h"
#include "core/bgcount.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/cardchecks.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/knowledge/cardcatalogue.h"
#include "domains/tp/chapters/markers.h"
#include "domains/tp/checks/sectionchecks.h"
#include "domains/tp/documents/tpkinds.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace tp_positionblocks_detail {

// The marks must stand at the very start of the line and be followed by whitespace. Callers pass
// untrimmed chapter lines, so an indented "#" is ordinary text. Capture 1 gives the level by its
// length, capture 2 the title.
const QRegularExpression &headingRe()
{
    static const QRegularExpression re(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    return re;
}

// Capture 1 is the bold title without asterisks, capture 2 what follows it on the same line. An
// empty capture 2 means the title stands alone, and several callers branch on that.
const QRegularExpression &boldLeadRe()
{
    static const QRegularExpression re(QStringLiteral("^\\*\\*([^*]{2,160})\\*\\*\\s*(.*)$"));
    return re;
}

// The asterisks and the closing colon are optional, so "**3) Име**" and "3) Име:" both give part
// 3. A number outside 1 to 7 is no title.
const QRegularExpression &oldTitleRe()
{
    static const QRegularExpression re(QStringLiteral("^\\**\\s*([1-7])\\)\\s*(.+?)\\s*\\**\\s*:?$"));
    return re;
}

const QRegularExpression &numberPrefixRe()
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+\\)\\s*"));
    return re;
}

// Works on its own copy and cuts only the two ends; blank lines between paragraphs stay.
QStringList trimBlankLines(QStringList lines)
{
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.constFirst().trimmed().isEmpty())
        lines.removeFirst();
    return lines;
}

// The trimmed line has to open with ⟦ and close with ⟧, so a sentence with a marker in the middle
// of it is text, not a marker line.
bool isMarkerLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QChar(0x27E6)) && t.endsWith(QChar(0x27E7));
}

// Blank lines count as facts, and so does any line that starts with "- ". Both keptFacts and
// moveSections rely on this when they decide what text of a part may be replaced or joined.
bool isFactLine(const QString &line)
{
    static const QRegularExpression fact(QStringLiteral(
        "^(?:Отнася се за позиции:|- |По линейния календарен график:|Материали по анализите|"
        "Дейност № \\d+ (?:започва|завършва)|\\*\\*Изпълнителски състав)"));
    const QString t = line.trimmed();
    return t.isEmpty() || fact.match(t).hasMatch();
}

// Brings two spellings of a title to one form for comparison: "**2) Материали:**" becomes "2)
// материали:", then "материали:", then "материали".
QString normTitle(const QString &text)
{
    QString t = text.toLower().remove(QLatin1Char('*'));
    t.remove(numberPrefixRe());
    t = t.trimmed();
    while (!t.isEmpty() && QStringLiteral(".:;").contains(t.back()))
        t.chop(1);
    return t.trimmed();
}

// The facts at the head of a part's lines: those before its first marker
// line, or the leading fact lines when it has none.
QStringList keptFacts(const QStringList &slotLines)
{
    const QStringList lines = trimBlankLines(slotLines);
    QStringList facts;
    // A marker anywhere in the part changes the rule for the whole part: everything above the
    // marker is kept, even plain prose. Without one, the first line that is not a fact ends the
    // head.
    const bool hasMarker = std::any_of(lines.begin(), lines.end(), isMarkerLine);
    for (const QString &line : lines) {
        if (hasMarker ? isMarkerLine(line) : !isFactLine(line))
            break;
        facts << line;
    }
    return trimBlankLines(facts);
}

// The card reference's numbers when the heading lists the position without a
// range; `listed` tells whether it has such a reference at all.
bool cardListsPosition(const QString &title, const QString &position, bool *reference)
{
    // Capture 1 is the list between the brackets, for example "1.2.1, 1.2.3" from "(поз. 1.2.1,
    // 1.2.3)".
    static const QRegularExpression ref(QStringLiteral("\\(поз\\.\\s*([^)]*)\\)"));
    // Takes a number whole, with its optional letter, so the comparison below is exact: position
    // "1.2" is not found in "1.2.1", nor "1.2.1" in "1.2.10" or "1.2.1а".
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)*[а-я]?"));
    const QRegularExpressionMatch m = ref.match(title);
    *reference = m.hasMatch() && !m.captured(1).contains(QChar(0x2013))
        && !m.captured(1).contains(QChar(0x2014));
    // A range written with an en or em dash counts as no reference at all, so a heading over
    // "1.1–1.9" is not taken for the card of one position.
    if (!*reference)
        return false;
    for (auto it = number.globalMatch(m.captured(1)); it.hasNext();)
        if (it.next().captured() == position)
            return true;
    return false;
}

// The first line of a part's new text, dropped when it repeats the part's
// title, or cut to the text after a bold title naming the part.
void dropRepeatedTitle(QStringList &lines, int part, const tp::PositionEdit &edit)
{
    // The list must not be empty here; setPart ensures that by refusing blank text and removing
    // leading blank lines first.
    const QString first = lines.constFirst().trimmed();
    const QRegularExpressionMatch heading = headingRe().match(lines.constFirst());
    const QRegularExpressionMatch bold = boldLeadRe().match(first);
    if (!heading.hasMatch() && !bold.hasMatch()) {
        // A plain line has no markup to show that it is a title, so it must be short and equal to
        // the part's own title after normalising. A sentence that merely begins with the title is
        // kept.
        if (first.size() <= 60 && normTitle(first) == normTitle(edit.partTitle(part)))
            lines.removeFirst();
    } else if (heading.hasMatch() || bold.captured(2).isEmpty()) {
        // A heading, or a bold title alone on its line, is dropped whole when the scheme maps it
        // to this same part. One that names another part stays, for foreignSections to sort on a
        // card.
        const QString title = heading.hasMatch() ? heading.captured(2).trimmed() : bold.captured(1);
        if (edit.partOf(title) == part)
            lines.removeFirst();
    } else if (edit.partOf(bold.captured(1)) == part) {
        // Here the text shares the line with the title, so only the title and the punctuation
        // joining them go: "**Име** – текст" leaves "текст".
        static const QRegularExpression punctuation(QStringLiteral("^[\\s:.;–—-]+"));
        lines[0] = bold.captured(2).remove(punctuation).trimmed();
    }
}

} // namespace tp_positionblocks_detail

namespace tp {

using namespace tp_positionblocks_detail;

// Card headings take precedence by depth: with the position listed at level 2 and again at level
// 3, the level 3 heading wins, and the first one wins among equals. An activity title is accepted
// only while no card has been found, and it ends the search at once.
bool PositionEdit::find(const QString &chapterText, const QString &position)
{
    m_lines = chapterText.split(QLatin1Char('\n'));
    m_position = position;
    m_start = -1;
    m_level = 0;
    static const QRegularExpression positionTitle(QStringLiteral("^\\**\\s*Позиция\\s+(\\d+)\\b"));
    bool card = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRegularExpressionMatch h = headingRe().match(m_lines.at(i));
        if (!h.hasMatch())
            continue;
        const QString title = h.captured(2).trimmed();
        const int level = int(h.capturedLength(1));
        bool reference = false;
        if (cardListsPosition(title, position, &reference)) {
            // During the scan m_level holds the deepest match so far. It starts at 0, so the first
            // listing heading is accepted at whatever level it has.
            if (level > m_level) {
                m_start = i;
                m_level = level;
                card = true;
            }
            continue;
        }
        // A heading whose reference lists other positions belongs to them, so its title is not
        // tried as an activity title.
        if (reference || card)
            continue;
        const QRegularExpressionMatch p = positionTitle.match(title);
        if (p.hasMatch() && p.captured(1) == position) {
            m_start = i;
            m_level = level;
            break;
        }
    }
    if (m_start < 0)
        return false;
    // The block runs to the next heading of the same or a higher rank, or to the end of the
    // chapter. Deeper headings stay inside as possible parts. m_end is the first line after the
    // block.
    m_end = int(m_lines.size());
    for (int i = m_start + 1; i < m_lines.size(); ++i) {
        const QRegularExpressionMatch h = headingRe().match(m_lines.at(i));
        if (h.hasMatch() && h.capturedLength(1) <= m_level) {
            m_end = i;
            break;
        }
    }
    m_kind = card ? PositionKind::Card : PositionKind::Activity;
    // One line of the form "N) title" is enough to treat a block that is not a card as the older
    // layout. The kind must be settled before split, because partOf chooses its scheme by it.
    for (int i = m_start + 1; !card && i < m_end; ++i)
        if (oldTitleRe().match(m_lines.at(i).trimmed()).hasMatch())
            m_kind = PositionKind::Old;
    split();
    return true;
}

// Assigns each line between the heading and m_end to exactly one place: it opens a slot, joins the
// current part, or goes to the preamble when no part has started yet.
void PositionEdit::split()
{
    m_preamble.clear();
    m_parts.clear();
    int current = 0;
    for (int i = m_start + 1; i < m_end; ++i) {
        const QString &line = m_lines.at(i);
        const QRegularExpressionMatch h = headingRe().match(line);
        int number = 0;
        QString lead;
        // A heading can open a part in each of the three kinds. The older layout otherwise tests
        // the raw line, and the other two look for a bold title and keep the text after it as the
        // lead.
        if (h.hasMatch()) {
            number = partOf(h.captured(2).trimmed());
        } else if (m_kind == PositionKind::Old) {
            number = partOf(line);
        } else if (const QRegularExpressionMatch b = boldLeadRe().match(line.trimmed()); b.hasMatch()) {
            number = partOf(b.captured(1));
            lead = b.captured(2);
        }
        // Only the first title of a part opens its slot. A repeated one is stored as an ordinary
        // line of the current part, so no text is lost and the earlier slot is not overwritten.
        if (number >= 1 && !m_parts.contains(number)) {
            m_parts.insert(number, PartSlot{i, m_kind == PositionKind::Old ? QString() : lead,
                                            h.hasMatch(), {}});
            current = number;
        } else if (current > 0) {
            m_parts[current].lines << line;
        } else {
            m_preamble << line;
        }
    }
}

QString PositionEdit::headingTitle() const
{
    // With m_start at -1, value() yields an empty line, so the title is empty rather than an
    // out-of-range access.
    return headingRe().match(m_lines.value(m_start)).captured(2).trimmed();
}

int PositionEdit::partCount() const
{
    switch (m_kind) {
    case PositionKind::Card:
        return int(cardParts().size());
    case PositionKind::Activity:
        return int(activityParts().size());
    case PositionKind::Old:
        break;
    }
    return int(positionBlocks().size());
}

// The same title can give different parts under different kinds. In the older layout the written
// number decides and the wording is ignored; the other kinds are matched by title.
int PositionEdit::partOf(const QString &title) const
{
    switch (m_kind) {
    case PositionKind::Card:
        return cardPartOf(title);
    case PositionKind::Activity:
        return activityPartOf(title);
    case PositionKind::Old:
        break;
    }
    const QRegularExpressionMatch m = oldTitleRe().match(title.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Parts count from 1 and the tables from 0. A part outside the table yields an empty title through
// value().
QString PositionEdit::partTitle(int part) const
{
    switch (m_kind) {
    case PositionKind::Card:
        return cardParts().value(part - 1).title;
    case PositionKind::Activity:
        return activityParts().value(part - 1).title;
    case PositionKind::Old:
        break;
    }
    return positionBlocks().value(part - 1).title;
}

QString PositionEdit::partMarker(int part) const
{
    // Only the activity and older markers use this number. A card position such as "1.2.1"
    // converts to 0, which is why the card branch passes the string.
    const int number = m_position.toInt();
    switch (m_kind) {
    case PositionKind::Card:
        return cardPartMarker(cardParts().value(part - 1), m_position);
    case PositionKind::Activity:
        return activityPartMarker(activityParts().value(part - 1), number);
    case PositionKind::Old:
        break;
    }
    return positionBlockMarker(positionBlocks().value(part - 1), number);
}

QString PositionEdit::schemeList() const
{
    QStringList parts;
    for (int n = 1; n <= partCount(); ++n)
        parts << QStringLiteral("%1 %2").arg(n).arg(partTitle(n));
    return parts.join(QStringLiteral(", "));
}

QStringList PositionEdit::partLines(int part) const
{
    return m_parts.value(part).lines;
}

// Replaces the part's text but keeps its facts. The steps depend on their order: the repeated
// title is judged while headings are still headings, then headings become bold, and only then can
// foreignSections recognise them as titles.
bool PositionEdit::setPart(int part, const QString &text, const QString &sourceComment)
{
    if (text.trimmed().isEmpty())
        return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    while (lines.constFirst().trimmed().isEmpty())
        lines.removeFirst();
    dropRepeatedTitle(lines, part, *this);
    for (QString &line : lines) {
        const QRegularExpressionMatch h = headingRe().match(line);
        // "### Стъпки" becomes "**Стъпки**". A heading left in the text could end the block early
        // the next time find reads the chapter.
        if (h.hasMatch())
            line = QStringLiteral("**%1**").arg(h.captured(2).trimmed());
    }
    lines = trimBlankLines(lines);
    if (m_kind == PositionKind::Card)
        lines = foreignSections(part, lines, sourceComment);
    QStringList fresh;
    if (!sourceComment.isEmpty())
        fresh << sourceComment;
    // Creates the slot when the chapter had no such part. Its line stays -1, which tells titleLine
    // to compose a title.
    PartSlot &slot = m_parts[part];
    // This part keeps its text on the title line. The first new line replaces the lead and the
    // others go below it, after the source comment; the old lines are dropped without keeping
    // facts.
    if (m_kind == PositionKind::Activity && part == 4 && slot.line >= 0 && !slot.lead.isEmpty()) {
        slot.lead = lines.value(0);
        slot.lines = fresh + lines.mid(1);
        return true;
    }
    fresh += lines;
    // The facts come from the old lines, and what followed them, including the marker, is
    // replaced. A blank line separates them from the new text.
    const QStringList facts = keptFacts(slot.lines);
    slot.lines = facts.isEmpty() ? fresh : facts + QStringList{QString()} + fresh;
    return true;
}

// Cuts the sections of a card part's text that name other parts; the rest
// stays the part's own.
QStringList PositionEdit::foreignSections(int part, const QStringList &lines, const QString &comment)
{
    // Matches a numbered title with or without bold marks and captures it without the number.
    static const QRegularExpression numbered(QStringLiteral("^\\**\\s*\\d\\)\\s*(.+?)\\s*\\**\\s*:?$"));
    static const QRegularExpression experts(
        QStringLiteral("участие\\s+и\\s+отговорност|отговорности\\s+на|ключови\\p{L}*\\s+експерт|"
                       "функции\\s+на\\s+(?:ръководния|експертите)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList own;
    // Says where the following lines go: 0 to this part, a positive number to that part, -1 to no
    // part, in which case only the title is reported.
    int section = 0;
    QString title;
    QStringList held;
    // Closes the section collected so far, so it has to run before section and title are
    // overwritten and once more after the last line. Each moved section carries its own copy of
    // the source comment.
    const auto flush = [&] {
        if (section > 0)
            m_moved.append(Moved{section, comment.isEmpty() ? held : QStringList{comment} + held});
        else if (section < 0)
            m_notCarried << title;
        held.clear();
    };
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        const QRegularExpressionMatch b = boldLeadRe().match(t);
        const QRegularExpressionMatch nm = numbered.match(t);
        QString found;
        // A bold title counts only when it stands alone on its line. A numbered line longer than
        // 90 characters is taken for a list item, not a title.
        if (b.hasMatch() && b.captured(2).isEmpty())
            found = b.captured(1);
        else if (t.size() <= 90 && nm.hasMatch())
            found = nm.captured(1);
        if (found.isNull()) {
            (section != 0 ? held : own) << line;
            continue;
        }
        // A bold title may still carry its number. It is removed so that the wording, not the
        // writer's numbering, decides the part.
        const QString rest = QString(found).remove(numberPrefixRe());
        int m = cardPartOf(rest);
        if (m == 0 && experts.match(rest).hasMatch())
            m = -1;
        flush();
        // A title that names no part or this one brings the text back to the part. In text for
        // part 2, a title naming part 7 sends the lines under it to 7, until a title naming none
        // returns that title and its lines to part 2.
        section = (m != 0 && m != part) ? m : 0;
        title = found.trimmed();
        // The title of a section that leaves is not kept with its lines, because the receiving
        // part is written under its own title.
        if (section == 0)
            own << line;
    }
    flush();
    return own;
}

void PositionEdit::moveSections(const QSet<int> &namedParts, const QSet<int> &written)
{
    QSet<int> filled;
    for (const Moved &moved : m_moved) {
        const QStringList lines = trimBlankLines(moved.lines);
        const int m = moved.part;
        if (lines.isEmpty() || m < 1 || m > partCount())
            continue;
        PartSlot &slot = m_parts[m];
        // True for an empty slot too, so a part the chapter did not have can receive a section.
        const bool onlyFacts = std::all_of(slot.lines.begin(), slot.lines.end(), [](const QString &l) {
            return l.trimmed().isEmpty() || isMarkerLine(l) || isFactLine(l);
        });
        // The filled set is needed beside the text test, since a moved section made only of "- "
        // lines would still look like facts. With two sections for part 7, the first is placed and
        // the second is reported as not carried.
        if (namedParts.contains(m) || !onlyFacts || written.contains(m) || filled.contains(m)) {
            m_notCarried << QStringLiteral("%1 (част %2 вече има текст)").arg(partTitle(m)).arg(m);
            continue;
        }
        QStringList facts;
        // Unlike keptFacts, this drops marker lines wherever they stand and keeps the facts below
        // them as well.
        for (const QString &l : slot.lines)
            if (!isMarkerLine(l))
                facts << l;
        facts = trimBlankLines(facts);
        slot.lines = facts.isEmpty() ? lines : facts + QStringList{QString()} + lines;
        filled.insert(m);
        m_movedInto << QString::number(m);
    }
    // Empties the queue so that a second call does not place the same sections again.
    m_moved.clear();
}

// A card part without a start line gets a heading one level under the card;
// under level 5 it becomes a bold lead line, so that it never closes the card.
QString PositionEdit::titleLine(int part, const PartSlot &slot) const
{
    switch (m_kind) {
    case PositionKind::Card:
        // The card's original start line is reused whole, including its level and any text after a
        // bold title.
        if (slot.line >= 0)
            return m_lines.at(slot.line);
        if (m_level + 1 > 5)
            return QStringLiteral("**%1**").arg(partTitle(part));
        return QString(m_level + 1, QLatin1Char('#')) + QLatin1Char(' ') + partTitle(part);
    case PositionKind::Activity:
        // An activity title is always rewritten from the scheme, with the lead put back after it.
        return slot.lead.isEmpty()
            ? QStringLiteral("**%1**").arg(partTitle(part))
            : QStringLiteral("**%1** %2").arg(partTitle(part), slot.lead.trimmed());
    case PositionKind::Old:
        break;
    }
    // This form is the one oldTitleRe reads, so the part is found again on the next edit.
    return QStringLiteral("**%1) %2**").arg(part).arg(partTitle(part));
}

// Goes through the scheme rather than the stored slots, so parts come out in order and missing
// ones appear with a title and a filler. The slots themselves are not changed.
QStringList PositionEdit::blockLines() const
{
    QStringList out{m_lines.at(m_start)};
    out += trimBlankLines(m_preamble);
    for (int n = 1; n <= partCount(); ++n) {
        const PartSlot slot = m_parts.value(n);
        out << QString() << titleLine(n, slot);
        QStringList content = trimBlankLines(slot.lines);
        // Text on the title line already fills this part. A lone marker below it is therefore
        // removed, and no new one is added.
        const bool ledPerformers = m_kind == PositionKind::Activity && n == 4 && !slot.lead.isEmpty();
        if (ledPerformers && content == QStringList{partMarker(n)})
            content.clear();
        // For this part of the older layout an empty body is a valid answer and gets a sentence.
        // Other empty parts get their marker, so they stay visible as unfilled.
        if (content.isEmpty() && m_kind == PositionKind::Old && n == 3)
            content << QStringLiteral("Не се използва механизация.");
        else if (content.isEmpty() && !ledPerformers)
            content << partMarker(n);
        out += content;
    }
    return out;
}

QString PositionEdit::chapterText() const
{
    QStringList out = m_lines.mid(0, m_start);
    out += blockLines();
    // The trailing blank lines of the last part were trimmed, so one is put back before the next
    // heading.
    if (m_end < m_lines.size()) {
        out << QString();
        out += m_lines.mid(m_end);
    }
    QString text = out.join(QLatin1Char('\n'));
    // A tail copied from a chapter that ended in a newline already ends in one after the join, so
    // none is doubled. A block that closes the chapter needs it added.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

} // namespace tp

namespace tp_positionhints_detail {

struct ShortPartTopic
{
    int part;
    const char16_t *words;
    const char16_t *pattern;
};

// The card parts whose short own text is checked against the library: the
// words added to the card's title and the topic pattern of the search.
constexpr ShortPartTopic kShortPartTopics[] = {
    {2, u"материали изисквания доставка", u"20-materiali|tehnolog|0[5-8]-|21-|2[8-9]-|3[0-3]-"},
    {5, u"прекъсвания атмосферни условия температура", u"22-avarii|tehnolog|0[5-8]-|21-|3[0-3]-"},
    {6, u"допустими отклонения допуски", u"14-kachestvo|tehnolog|0[5-8]-|21-|3[0-3]-"},
    {7, u"контрол приемане изпитвания", u"14-kachestvo|35-planove|tehnolog|0[5-8]-|21-|3[0-3]-"},
    {8, u"безопасност здраве ЗБУТ", u"17-zbut|tehnolog|0[5-8]-|21-|3[0-3]-"},
};

QString withoutReference(const QString &title)
{
    // Anchored to the end of the title: "Изкоп (поз. 1.2)" gives "Изкоп", while a reference in the
    // middle stays.
    static const QRegularExpression ref(QStringLiteral("\\s*\\(поз\\.[^)]*\\)\\s*$"));
    return QString(title).remove(ref);
}

QString remainingHint(const QString &chapterId, const QString &newText, const tp::PositionEdit &edit)
{
    const int number = tpDocNumber(chapterId);
    const tp::Chapter chapter = tp::parseChapter(newText, number < 2 ? 1 : number);
    QList<tp::Issue> findings = tp::checkTechCards(chapter);
    findings += tp::checkActivityBlocks(chapter);
    findings += tp::checkPositionBlocks(chapter);
    // The checks cover the whole chapter, so messages are filtered by heading text, using at most
    // its first 60 characters.
    const QString key = edit.headingTitle().left(60);
    // The closing quote is part of the key, so position 1 does not pick up messages about position
    // 12.
    const QString activity = QStringLiteral("„Позиция %1“").arg(edit.position());
    QStringList entries;
    for (const tp::Issue &issue : findings)
        if (issue.message.contains(key) || issue.message.startsWith(activity))
            entries << issue.message;
    // Counted on the rebuilt block, so markers that blockLines adds for empty parts are included.
    qsizetype markers = 0;
    for (const QString &line : edit.blockLines())
        markers += tp::findMarkers(line).size();
    if (markers > 0)
        entries << QStringLiteral("%1 ⟦…⟧ в частите — попълнете ги").arg(bgnum::counted(markers, QStringLiteral("маркер"), QStringLiteral("маркера")));
    if (entries.isEmpty())
        return QStringLiteral("\nПозицията е попълнена — всички части са с текст.");
    return QStringLiteral("\nОстава в тази позиция:\n- ") + entries.join(QStringLiteral("\n- "));
}

QString shortPartsHint(const tp::PositionEdit &edit)
{
    const QString title = withoutReference(edit.headingTitle());
    QStringList entries;
    for (const ShortPartTopic &row : kShortPartTopics) {
        const QString text = edit.partLines(row.part).join(QLatin1Char('\n'));
        // A part with a library source comment needs no suggestion, and one with markers is
        // already reported by remainingHint.
        if (text.contains(QStringLiteral("<!-- от базата:")) || !tp::findMarkers(text).isEmpty())
            continue;
        // Length is measured by the chapter parser, not by the raw string. Parts of 800 characters
        // or more are not searched for.
        const int size = tp::parseChapter(text, 1).chars;
        if (size > 799)
            continue;
        const QList<QString> hits = tp::basePartSearch(
            title + QLatin1Char(' ') + QString::fromUtf16(row.words), QString::fromUtf16(row.pattern), 3);
        if (!hits.isEmpty())
            entries << QStringLiteral("%1 %2 (%3 зн., без източник) — в базата: %4")
                           .arg(row.part)
                           .arg(edit.partTitle(row.part))
                           .arg(size)
                           .arg(QStringList(hits).join(QStringLiteral("; ")));
    }
    if (entries.isEmpty())
        return QString();
    return QStringLiteral("\nКратки части, писани без източник — вземете раздела от базата за този вид "
                          "работа (fill_position с {\"N\": {\"baza\": …, \"section\": …}}; разделите — "
                          "get_variant) и го пригодете към обекта, вместо резюме:\n- ")
        + entries.join(QStringLiteral("\n- "));
}

// The kind of work the card is about, and the technology group above it.
QString pictureQuery(const tp::PositionEdit &edit)
{
    static const QRegularExpression quantity(QStringLiteral("\\s+[–—-]\\s+[\\d\\s]+[,.]?\\d*\\s*\\S*\\s*$"));
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    static const QRegularExpression group(
        QStringLiteral("^Технология на изпълнение\\s*[–—-]\\s*(.+?)(?:\\s*\\(.*\\))?$"));
    // The reference goes first because the quantity pattern is tied to the end: "Изкоп – 120,5 м3
    // (поз. 1.2)" becomes "Изкоп – 120,5 м3", then "Изкоп".
    QString query = withoutReference(edit.headingTitle()).remove(quantity);
    // Climbs to the nearest heading of a higher rank and stops there, whether or not it names a
    // technology group. Sibling cards and deeper headings on the way are passed over.
    for (int i = edit.start() - 1; i >= 0; --i) {
        const QRegularExpressionMatch h = heading.match(edit.chapterLines().at(i));
        if (!h.hasMatch() || h.capturedLength(1) >= edit.level())
            continue;
        const QRegularExpressionMatch g = group.match(h.captured(2).trimmed());
        if (g.hasMatch())
            query += QStringLiteral(" | ") + g.captured(1);
        break;
    }
    return query;
}

QString picturesHint(const OrderStore *store, const QString &orderId, const tp::PositionEdit &edit)
{
    const QStringList block = edit.blockLines();
    // One image link anywhere in the block is enough to leave out both picture lists.
    if (std::any_of(block.begin(), block.end(),
                    [](const QString &l) { return l.contains(QStringLiteral("![")); }))
        return QString();
    const QString query = pictureQuery(edit);
    QString catalogue;
    const auto pictures =
        tp::katalogSnimki(query, tp::orderKindsFromParams(store, orderId), 6, &catalogue);
    QString out;
    QStringList lines;
    for (const auto &[path, caption] : pictures)
        lines << QStringLiteral("![%1](%2)").arg(caption, path);
    if (!lines.isEmpty())
        out += QStringLiteral("\nСхемите от каталога (%1) — вмъкнете подходящите под стъпката, която "
                              "показват, с надпис за ТОЗИ обект:\n%2")
                   .arg(catalogue, lines.join(QLatin1Char('\n')));
    QStringList images;
    // The library search is asked for more images when the catalogue gave none.
    for (const tp::BaseImageHit &hit : tp::baseImageSearch(query, lines.isEmpty() ? 5 : 3))
        images << QStringLiteral("![%1](%2)").arg(hit.caption, hit.path);
    if (!images.isEmpty())
        out += QStringLiteral("\nСнимки от базата за този вид работа (картата е без снимка) — вмъкнете "
                              "подходящите като отделен ред под стъпката, която показват (edit_chapter "
                              "или със следващото fill_position), с надпис за ТОЗИ обект:\n")
            + images.join(QLatin1Char('\n'));
    return out;
}

} // namespace tp_positionhints_detail

namespace tp {

QString positionHints(const OrderStore *store, const QString &orderId, const QString &chapterId,
                      const QString &newText, const PositionEdit &edit)
{
    using namespace tp_positionhints_detail;
    // The findings are computed from newText, while marker counts, short parts and pictures come
    // from edit, so both must describe the same state of the chapter.
    QString out = remainingHint(chapterId, newText, edit);
    // The short-part topics use the card's part numbers, so the other kinds get only the list of
    // what remains.
    if (edit.kind() != PositionKind::Card)
        return out;
    return out + shortPartsHint(edit) + picturesHint(store, orderId, edit);
}

} // namespace tp
