/*
 * Writes the technology cards as Markdown: a section per position group, opened by the lines of
 * frontBlockLines, then a card per kind of work. cardsText drives the path: items are grouped,
 * items with equal names are merged into cards, the cards are sorted by the schedule, and the part
 * helpers append their lines to one shared list. Facts come from the items, the schedule and the
 * price analyses. The analyses reach the helpers through a slot for the current thread, which a
 * CardAnalysesScope fills and clears, so that scope must be alive while cardsText runs.
 */
#include "domains/tp/schedule/techcards.h"

#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/front.h"
#include "domains/kss/numbers.h"
#include "domains/tp/chapters/methodparts.h"
#include "domains/kss/schedulewording.h"
#include "domains/tp/documents/verbatim.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// The analyses book of the card texts on this thread (see CardAnalysesScope).
struct CardAnalysesSlot
{
    // Not owned: the book must outlive the scope that put it here. The book and the lookup are set
    // and cleared together, and analysesFacts needs both.
    const an::Book *book = nullptr;
    CardTechnologyLookup lookup = nullptr;
    QString label;
};

// Returns a reference so that the scope can change the slot in place. Each thread has its own,
// initially empty, so a scope opened on one thread has no effect on cards written on another.
CardAnalysesSlot &analysesSlot()
{
    thread_local CardAnalysesSlot slot;
    return slot;
}

// This goes into the output as its first line, even when there are no items. It is an instruction
// to whoever replaces the markers, so its wording must agree with the headings and markers written
// below.
const QString &cardsComment()
{
    static const QString text = QStringLiteral(
        "<!-- Технологичните карти на видовете работи: всяка позиция от КСС (еднаквите наименования — "
        "в една карта) е „#### вид работа (поз. N)“ с осемте части. Фактите от КСС и графика са "
        "попълнени; маркерите ⟦…⟧ се заменят с текста от базата (технологиите 05–08, архивите; "
        "search_base) за ТОЗИ вид работа, с числата на обекта — fill_position с номера по КСС; "
        "снимките и схемите от базата — под стъпката, която показват. -->");
    return text;
}

struct CardGroup
{
    QString text;
    QList<int> items; // indexes into the items, in input order
};

struct TechCard
{
    // Indexes into the items, in input order and never empty. The first one gives the card its
    // name, its key and the activity used by most of its parts.
    QList<int> items;
};

// What the analyses of a card's positions say, merged without repeats.
struct CardFacts
{
    QStringList labour;
    QStringList machinery;
    QStringList materials;
};

// Returns a pointer into the schedule's own task list, or null when there is no schedule or the
// item's task is outside it, as with -1. A non-null result therefore also proves that the schedule
// is non-null.
const ScheduleTask *cardActivityOf(const CardItem &item, const Schedule *schedule)
{
    if (!schedule || item.task < 0 || item.task >= schedule->tasks.size())
        return nullptr;
    return &schedule->tasks.at(item.task);
}

// Groups appear in the order of their first item, and items of one group are gathered even when
// they stand apart: groups A, B, A give {0, 2} and {1}. Skipped items are dropped before grouping,
// so a group with nothing left gets no heading. The skip set must hold values of cardKey.
QList<CardGroup> cardGroupsOf(const QList<CardItem> &items, const QSet<QString> &skip)
{
    QList<CardGroup> groups;
    for (int i = 0; i < items.size(); ++i) {
        if (skip.contains(cardKey(items.at(i))))
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const CardGroup &g) { return g.text == items.at(i).group; });
        if (it == groups.end())
            groups.append(CardGroup{items.at(i).group, {i}});
        else
            it->items.append(i);
    }
    return groups;
}

// The group's cards: equal names after normalising make one card; ordered by
// the start day of the first position's activity, then its number, and the
// cards without an activity last.
QList<TechCard> cardsOfGroup(const QList<CardItem> &items, const CardGroup &group, const Schedule *schedule)
{
    QList<TechCard> cards;
    QStringList keys;
    for (const int i : group.items) {
        const QString key = normalizeForMatch(items.at(i).name);
        // The keys and the cards grow in step, so an index found in one is valid in the other.
        // This holds only until the sort below, after which the keys are no longer used.
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            cards.append(TechCard{{i}});
        } else {
            cards[at].items.append(i);
        }
    }
    // Stands in for the start day of a card without an activity and puts it behind the real days.
    // Cards starting on day 12 (№ 9), without activity, on day 5 and on day 12 (№ 7) come out as
    // day 5, № 7, № 9, then the one without activity.
    constexpr int kNoStart = 1073741824;
    std::stable_sort(cards.begin(), cards.end(), [&](const TechCard &a, const TechCard &b) {
        const ScheduleTask *ta = cardActivityOf(items.at(a.items.first()), schedule);
        const ScheduleTask *tb = cardActivityOf(items.at(b.items.first()), schedule);
        const int ka = ta ? ta->firstDay : kNoStart;
        const int kb = tb ? tb->firstDay : kNoStart;
        if (ka != kb)
            return ka < kb;
        // Both pointers are tested because two cards without an activity also reach this line.
        // They compare as equal, and the stable sort keeps them in input order.
        return ta && tb && ta->n < tb->n;
    });
    return cards;
}

// Keeps the order of first appearance. Names are compared exactly, so a difference in case or
// spacing counts as a new name.
void appendNewNames(QStringList &to, const QStringList &names)
{
    for (const QString &name : names) {
        if (!to.contains(name))
            to.append(name);
    }
}

CardFacts analysesFacts(const QList<CardItem> &items, const TechCard &card)
{
    CardFacts facts;
    const CardAnalysesSlot &slot = analysesSlot();
    if (!slot.book || !slot.lookup)
        return facts;
    for (const int i : card.items) {
        // A fresh object for each position, so nothing from the previous lookup is carried over. A
        // position without an analysis is passed over and the others still contribute.
        CardTechnology t;
        if (!slot.lookup(*slot.book, items.at(i).number, &t))
            continue;
        appendNewNames(facts.labour, t.labour);
        appendNewNames(facts.machinery, t.machinery);
        appendNewNames(facts.materials, t.materials);
    }
    return facts;
}

QString groupHeading(const QList<CardItem> &items, const CardGroup &group)
{
    static const QRegularExpression kssNumber(QStringLiteral("(КСС\\s*№\\s*[IVXLC\\d]+)"));
    const QRegularExpressionMatch m = kssNumber.match(group.text);
    QList<QString> numbers;
    for (const int i : group.items)
        numbers.append(cardKey(items.at(i)));
    // The numbers are shown as first to last in input order: keys 3, 5 and 9 read "3–9". Giving
    // all texts to one arg call replaces them in a single pass, so a "%1" inside a group name is
    // not taken for a placeholder.
    return QStringLiteral("### Технология на изпълнение – %1 (%2поз. %3)")
        .arg(kssPartLabel(group.text), m.hasMatch() ? m.captured(1) + QStringLiteral(", ") : QString(),
             numberRange(numbers));
}

QString cardHeading(const QList<CardItem> &items, const TechCard &card)
{
    const CardItem &first = items.at(card.items.first());
    double sum = 0;
    bool allKnown = true;
    QStringList numbers;
    for (const int i : card.items) {
        sum += items.at(i).quantity;
        // One position without a known quantity drops the total from the heading, because a
        // partial sum would read as the whole amount.
        allKnown = allKnown && items.at(i).hasQuantity;
        numbers.append(cardKey(items.at(i)));
    }
    return QStringLiteral("#### %1%2 (поз. %3)")
        .arg(first.name, cardQuantityText(sum, first.unit, allKnown), numbers.join(QStringLiteral(", ")));
}

void cardScopePart(const QList<CardItem> &items, const TechCard &card, const Schedule *schedule, QStringList &lines)
{
    const CardPart &part = cardParts().at(0);
    lines << QString() << QStringLiteral("##### %1").arg(part.title) << QStringLiteral("Отнася се за позиции:");
    QStringList spans;
    for (const int i : card.items) {
        const CardItem &item = items.at(i);
        lines << QStringLiteral("- %1%2").arg(item.name, cardQuantityText(item.quantity, item.unit, item.hasQuantity));
        // Here every position is paired with its own activity, while the later parts use just the
        // activity of the card's first position.
        if (const ScheduleTask *t = cardActivityOf(item, schedule)) {
            spans << QStringLiteral("поз. %1 – дейност № %2, %3")
                         .arg(cardKey(item), QString::number(t->n), taskSpanText(*t));
        }
    }
    // The leading blank line ends the Markdown list above; without it the sentence would run on as
    // part of the last list item.
    if (!spans.isEmpty())
        lines << QString() << QStringLiteral("По линейния календарен график: %1.").arg(spans.join(QStringLiteral("; ")));
    lines << QString() << cardPartMarker(part, cardKey(items.at(card.items.first())));
}

void cardMaterialsPart(const CardFacts &facts, const ScheduleTask *activity, const QString &key, QStringList &lines)
{
    const CardPart &part = cardParts().at(1);
    lines << QString() << QStringLiteral("##### %1").arg(part.title);
    // Materials from the price analyses take precedence, and those of the schedule activity are
    // used when the analyses give none. With neither, the part holds its heading and the marker.
    if (!facts.materials.isEmpty()) {
        lines << QStringLiteral("Материали по анализа на единичната цена (%1): %2. Технологията и материалите в "
                                "картата следват анализа — текстът е от базата, пригоден към анализа (друг "
                                "материал или метод означава друга цена).")
                     .arg(analysesSlot().label, facts.materials.join(QStringLiteral("; ")))
              << QString();
    } else if (activity && !activity->materials.isEmpty()) {
        lines << QStringLiteral("Материали по анализите на единичните цени (дейност № %1): %2.")
                     .arg(QString::number(activity->n), activity->materials.join(QStringLiteral("; ")))
              << QString();
    }
    lines << cardPartMarker(part, key);
}

void cardConditionPart(const Schedule *schedule, const ScheduleTask *activity, const QString &key, QStringList &lines)
{
    const CardPart &part = cardParts().at(2);
    lines << QString() << QStringLiteral("##### %1").arg(part.title);
    // The schedule may be null, but not when there is an activity, so it is used below without a
    // test.
    if (activity && !activity->links.isEmpty()) {
        QStringList clauses;
        for (const ScheduleLink &link : activity->links) {
            QString clause = linkWords(link);
            // A link holds the number of the other task, not its index, so it has to be looked up.
            // When no such task exists, the clause keeps the link words without a name and days.
            const int p = schedule->indexOf(link.n);
            if (p >= 0) {
                const ScheduleTask &pred = schedule->tasks.at(p);
                clause += QStringLiteral(" „%1“ (%2)").arg(pred.name.left(120), dayRange(pred.firstDay, pred.lastDay));
            }
            clauses << clause;
        }
        lines << QStringLiteral("Дейност № %1 %2.").arg(QString::number(activity->n), clauses.join(QStringLiteral("; ")))
              << QString();
    }
    lines << cardPartMarker(part, key);
}

QString cardFullStop(QString text)
{
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void cardTechnologyPart(const CardFacts &facts, const ScheduleTask *activity, const QString &key, QStringList &lines)
{
    const CardPart &part = cardParts().at(3);
    lines << QString() << QStringLiteral("##### %1").arg(part.title);
    if (activity) {
        QStringList crew;
        // The speciality text wins over the bare number of workers, which is used only when that
        // text is empty and the number is above zero.
        if (!activity->speciality.isEmpty())
            crew << activity->speciality;
        else if (activity->workers > 0)
            crew << QStringLiteral("работници – %1").arg(formatNumber(activity->workers));
        const QString machines = machinesText(*activity);
        if (!machines.isEmpty())
            crew << QStringLiteral("механизация: %1").arg(machines);
        if (!activity->experts.isEmpty())
            crew << QStringLiteral("ключови експерти: %1").arg(activity->experts);
        if (!crew.isEmpty()) {
            lines << QStringLiteral("**Изпълнителски състав (дейност № %1):** %2")
                         .arg(QString::number(activity->n), cardFullStop(crew.join(QStringLiteral("; "))))
                  << QString();
        }
    }
    if (!facts.labour.isEmpty() || !facts.machinery.isEmpty()) {
        // The joining "; " belongs to the machinery text and is added only when labour stands
        // before it. Labour A and machinery B give "изпълнители – A; механизация – B."; either one
        // alone gives no stray separator.
        const QString labour = facts.labour.isEmpty()
            ? QString() : QStringLiteral("изпълнители – %1").arg(facts.labour.join(QStringLiteral("; ")));
        QString machinery;
        if (!facts.machinery.isEmpty()) {
            machinery = (labour.isEmpty() ? QString() : QStringLiteral("; "))
                + QStringLiteral("механизация – %1").arg(facts.machinery.join(QStringLiteral("; ")));
        }
        lines << QStringLiteral("**По анализа на единичната цена:** %1%2.").arg(labour, machinery) << QString();
    }
    lines << cardPartMarker(part, key);
}

// The activity, key and facts are found once and shared, so all markers of a card carry the key of
// its first position. The first four parts have helpers of their own and are read by fixed index,
// so cardParts must hold at least four entries, in that order.
void cardLines(const QList<CardItem> &items, const TechCard &card, const Schedule *schedule, QStringList &lines)
{
    const CardItem &first = items.at(card.items.first());
    const ScheduleTask *activity = cardActivityOf(first, schedule);
    const QString key = cardKey(first);
    const CardFacts facts = analysesFacts(items, card);
    lines << QString() << cardHeading(items, card);
    cardScopePart(items, card, schedule, lines);
    cardMaterialsPart(facts, activity, key, lines);
    cardConditionPart(schedule, activity, key, lines);
    cardTechnologyPart(facts, activity, key, lines);
    const QList<CardPart> &parts = cardParts();
    // The remaining parts have no facts to fill in: they get a heading and a marker.
    for (qsizetype k = 4; k < parts.size(); ++k)
        lines << QString() << QStringLiteral("##### %1").arg(parts.at(k).title) << cardPartMarker(parts.at(k), key);
}

} // namespace

QString cardKey(const CardItem &item)
{
    // The same key is used for skipping, for the markers and for the numbers in the headings, so a
    // change here affects all of them together.
    return item.id.isEmpty() ? item.number : item.id;
}

// The result starts with its own dash so that it can follow a name directly, and an unknown
// quantity leaves no trace. A known quantity of zero is still shown.
QString cardQuantityText(double quantity, const QString &unit, bool known)
{
    if (!known)
        return QString();
    return QStringLiteral(" – %1%2").arg(formatNumber(quantity),
                                         unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

QString cardsText(const QList<CardItem> &items, const Schedule *schedule, const QSet<QString> &skipNumbers,
                  QSet<int> *shownFronts)
{
    QSet<int> localFronts;
    // A null argument is replaced by a local set, so the code below always has one. The same set
    // is handed on from group to group, and from call to call when the caller passes its own.
    QSet<int> *fronts = shownFronts ? shownFronts : &localFronts;
    const QList<int> frontList = schedule ? frontGroups(*schedule) : QList<int>();
    QStringList lines{cardsComment()};
    for (const CardGroup &group : cardGroupsOf(items, skipNumbers)) {
        lines << QString() << groupHeading(items, group);
        lines << frontBlockLines(items, group.items, group.text, schedule, frontList, fronts);
        for (const TechCard &card : cardsOfGroup(items, group, schedule))
            cardLines(items, card, schedule, lines);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// "1. Обект › 2.1 КСС № II – Част: ПЪТНА" is cut to the text after "›", loses "2.1", "КСС № II"
// and the dash, and becomes "част „пътна“". An empty group gives an empty label, which partsRow
// replaces with a text of its own.
QString kssPartLabel(const QString &group)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+(?:\\.\\d+)*\\.?\\s+"));
    static const QRegularExpression kssNumber(QStringLiteral("КСС\\s*№\\s*[IVXLC\\d]+"));
    static const QRegularExpression partWord(QStringLiteral("^част\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString separator = QStringLiteral(" › ");
    QString text = group;
    if (const qsizetype at = text.indexOf(separator); at >= 0)
        text = text.mid(at + separator.size());
    // The outline number must go first, since its pattern matches only at the start of the text.
    // Removing the KSS number can expose a dash or colon, which the loop below strips.
    text = text.trimmed().remove(leadingNumber).remove(kssNumber).trimmed();
    while (!text.isEmpty() && QStringLiteral("–-—:,").contains(text.at(0)))
        text = text.mid(1).trimmed();
    bool part = false;
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        part = text.left(colon).trimmed().compare(QStringLiteral("част"), Qt::CaseInsensitive) == 0;
        // The text after the last colon is kept whatever stands before it: "Дейност: Изкоп" gives
        // "Изкоп", without the part wording.
        text = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    }
    // Only the word "част" with a single word after it is unwrapped; a longer phrase stays whole
    // and gets no quotes.
    if (partWord.match(text).hasMatch() && text.split(QLatin1Char(' ')).size() == 2) {
        text = text.mid(text.indexOf(QLatin1Char(' ')) + 1);
        part = true;
    }
    if (text == text.toUpper())
        text = text.toLower();
    return part ? QStringLiteral("част „%1“").arg(text) : text;
}

// Does not sort: the caller's order decides what counts as first and last.
QString numberRange(const QList<QString> &numbers)
{
    if (numbers.isEmpty())
        return QString();
    if (numbers.size() == 1)
        return numbers.first();
    return numbers.first() + QStringLiteral("–") + numbers.last();
}

QString taskSpanText(const ScheduleTask &task)
{
    return QStringLiteral("%1 (%2)").arg(dayRange(task.firstDay, task.lastDay), daysText(task.days));
}

// Without a lookup, or with a missing or empty book, the slot is cleared and the cards fall back
// to the schedule. The slot holds one scope at a time, so scopes on a thread should follow one
// another, not nest.
CardAnalysesScope::CardAnalysesScope(const an::Book *book, const QString &label, CardTechnologyLookup lookup)
{
    CardAnalysesSlot &slot = analysesSlot();
    const bool keep = book && !book->analyses.isEmpty() && lookup;
    slot.book = keep ? book : nullptr;
    slot.lookup = keep ? lookup : nullptr;
    slot.label = label;
}

// Clearing keeps later cards on this thread from using a book that its owner may have destroyed.
// The scope must end on the thread where it began, since the slot belongs to that thread.
CardAnalysesScope::~CardAnalysesScope()
{
    CardAnalysesSlot &slot = analysesSlot();
    slot.book = nullptr;
    slot.lookup = nullptr;
    slot.label.clear();
}

} // namespace tp
