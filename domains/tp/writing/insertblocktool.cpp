/*
 * Builds one block from a single kind of input (own text, a source, a generated table, the bill or
 * the schedule) and inserts it into a stored chapter. run checks the shape of the call,
 * readProposal fills the Target, build hands over to the builder for the kind, and the result
 * travels in Built. The block's headings are then fitted, it is placed, checked for foreign
 * content and written once with the chapter. The steps return a refusal text, where empty means
 * success, and the first refusal ends the call before the chapter is written.
 */
#include "domains/tp/writing/blocksources.h"
#include "core/bgcount.h"
#include "domains/tp/writing/blocktools.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/kss/bill.h"
#include "domains/kss/billload.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/organisation/orgtables.h"
#include "domains/tp/chapters/positionskeletons.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulepositions.h"
#include "domains/tp/chapters/sectionops.h"
#include "domains/tp/schedule/techcards.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace tp_insertblock_detail {

// One run's chapter and what the proposal already holds.
struct Target
{
    // Both references point to run's arguments, so a Target lives only as long as that call.
    const ToolContext &context;
    const QJsonObject &input;
    QString chapterId;
    // The stored text before the insertion. It is both the base of the new text and the side that
    // the foreign-content check compares against.
    QString old;
    int n = 1;
    QSet<int> activities;    // "Позиция N" numbers in this chapter
    QSet<QString> kssNumbers; // KSS numbers named in any chapter
};

// The block as built by its kind, with what its source brought.
struct Built
{
    QString block;
    QString label;
    // Stays 0 for own text, tables and cards; only buildFrom sets it.
    int baseChars = 0;
    QList<QString> names;
    int images = 0;
    int proveri = 0;
    int chuzhdo = 0;
    QStringList notes;
    // These two flags decide which guidance notes adds after the write: how to fill a table, or
    // how to fill cards.
    bool table = false;
    bool cards = false;
    // Contract deadlines behind a generated table, kept so that tableNote can quote them in the
    // reply.
    QList<tp::Srok> deadlines;
};

// A missing key and a value that isn't a string both read as empty; use has where the difference
// matters.
QString str(const QJsonObject &input, const char *key)
{
    return input.value(QLatin1String(key)).toString();
}

// Tests presence only: "text": "" counts as given. The blank block is caught later in run.
bool has(const QJsonObject &input, const char *key)
{
    return input.contains(QLatin1String(key));
}

// Counts the kinds of content in the call, with text beside from counted as part of from. {from,
// text} gives 1, {text, kss} gives 2 and an empty call gives 0; shapeRefusal accepts only 1.
int kindCount(const QJsonObject &input)
{
    const bool from = has(input, "from");
    return int(has(input, "text") && !from) + int(from) + int(has(input, "pozicii"))
        + int(has(input, "kss")) + int(has(input, "tablica_tp"));
}

// Must run before build: the builders get these sets so as to know which positions the proposal
// already holds.
void readProposal(Target &t)
{
    const OrderStore *store = t.context.store;
    t.old = store->document(t.context.orderId, t.chapterId);
    // Keeps the number at 1 or more even if the id yields less, since it goes on to the chapter
    // parser.
    t.n = qMax(tpDocNumber(t.chapterId), 1);
    // Takes the number from a heading of any of the six levels: "### Позиция 12" gives 12. The
    // multiline option lets ^ match at each line and not only at the start of the chapter.
    static const QRegularExpression activity(QStringLiteral("^#{1,6}\\s+Позиция\\s+(\\d+)"),
                                             QRegularExpression::MultilineOption);
    for (auto it = activity.globalMatch(t.old); it.hasNext();)
        t.activities.insert(it.next().captured(1).toInt());
    // Bill numbers are gathered over the chapters of the whole order, because a card may already
    // stand in another chapter; the activity numbers above come from this chapter alone.
    for (const QString &id : store->documentIds(t.context.orderId))
        if (TpChapterDocument::isChapterId(id))
            t.kssNumbers.unite(tp::kssIdsInText(store->document(t.context.orderId, id)));
}

QString buildFrom(const Target &t, Built &b)
{
    const OrderStore *store = t.context.store;
    const QJsonObject from = t.input.value(QStringLiteral("from")).toObject();
    // True for a base chapter document or a base variant. Other documents can be read too, but
    // they skip the guard, can't be retold and add nothing to baseChars.
    const bool copied = TpBaseChapterDocument::isBaseId(str(from, "document")) || has(from, "baza");
    const bool retold = has(t.input, "text");
    // Asked before the source is read, so a refused transfer collects no names or counts. A
    // retelling doesn't need it.
    if (copied && !retold) {
        const QString guard = tp::transferGuard(t.context, t.chapterId);
        if (!guard.isEmpty())
            return guard;
    }
    QString error;
    const QString source = tp::readSource(store, t.context.orderId, from, &b.label, &error, &b.names,
                                          &b.proveri, &b.images, &b.chuzhdo, &b.notes,
                                          tp::noteKeyOf(t.context));
    if (!error.isEmpty())
        return error;
    // The copy stands unless an accepted retelling replaces it below.
    b.block = source;
    if (retold) {
        if (!copied)
            return QStringLiteral("from заедно с text е за източник от базата (baza) или основата "
                                  "(tp/osnova-NN).");
        QString accepted;
        // The retelling is compared with the source just read; what goes into the chapter is the
        // text returned in accepted, not the raw input.
        const QString problems = tp::checkRetelling(source, str(t.input, "text"), &accepted);
        if (!problems.isEmpty())
            return QStringLiteral("Блокът не е вмъкнат — преразказът не е приет:\n- %1\nОригиналът: "
                                  "get_variant / read_document.")
                .arg(problems);
        b.block = accepted;
        // The marked rows were counted in the source, which is no longer the block, so the reply
        // must not ask for them.
        b.proveri = 0;
        b.label += QStringLiteral(" — преразказан");
    }
    // Measured on the source even when it was retold, so the figure tells how much material was
    // drawn on and not how long the block is.
    b.baseChars = copied ? tp::parseChapter(tp::bezChuzhdiRedove(source), 1).chars : 0;
    return QString();
}

QString buildTable(const Target &t, Built &b)
{
    const QString kind = str(t.input, "tablica_tp");
    // Loaded once and used twice: the table is generated from these facts, and their deadlines are
    // kept for the reply.
    const tp::TablicaVhod facts = tp::orderTableInput(t.context.store, t.context.orderId);
    QString error;
    b.block = tp::generiraiTablica(kind, facts, &error);
    if (!error.isEmpty())
        return error;
    b.label = QStringLiteral("таблица „%1“").arg(kind);
    b.deadlines = facts.srokove;
    b.table = true;
    return QString();
}

// Needs at least one position, because it takes the first and the last for its example; buildKss
// has already returned when the bill is empty.
QString emptySelection(const tp::Kss &kss, const QString &selection)
{
    // The full id is preferred, and the plain number stands in for it when the id is empty.
    const auto numberOf = [](const tp::KssPosition &p) { return p.id.isEmpty() ? p.number : p.id; };
    const QString first = numberOf(kss.positions.constFirst());
    // Derives a subgroup to suggest: "1.2.1" gives "1.2", and a number without a dot is offered
    // whole.
    const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("В КСС „%1“ няма позиции за „%2“. Групите: %3; номерата: %4–%5 (напр. kss: "
                          "\"%4–%5\" или подгрупа „%6“).")
        .arg(kss.file, selection, kss.groups.join(QStringLiteral("; ")), first,
             numberOf(kss.positions.constLast()), dot < 0 ? first : first.left(dot));
}

// Tells a block that only has general headings from one with real positions. Builders call it
// after the known numbers have been passed to the text functions, so true is reported as "already
// in the proposal". The searched "# Позиция " fits a heading of any level, as its last # is
// followed by a space.
bool namesNoPosition(const QString &block)
{
    return !block.contains(QStringLiteral("# Позиция ")) && tp::kssIdsInText(block).isEmpty();
}

QString buildKss(const Target &t, const tp::CardAnalysesOpener &analyses, Built &b)
{
    const QString selection = str(t.input, "kss");
    const tp::Kss kss = tp::loadKss(t.context.store, t.context.orderId, true);
    if (kss.positions.isEmpty())
        return QStringLiteral("Няма прикачена КСС или ценова таблица (Excel с наименование и мярка) — "
                              "позициите се вмъкват от графика (pozicii).");
    const QList<int> chosen = kss.select(selection);
    if (chosen.isEmpty())
        return emptySelection(kss, selection);
    const tp::Schedule schedule = tp::loadSchedule(t.context.store, t.context.orderId);
    // Starts with the crew tables the proposal already includes and goes by pointer into the card
    // builder, so one set serves the whole block.
    QSet<int> included = tp::includedCrewTables(t.context, schedule);
    {
        // The handle is held only for its lifetime: what analyses opens stays open while the cards
        // are built and is let go at the closing brace. The opener itself may be empty, and then
        // nothing is held.
        const std::shared_ptr<void> open =
            analyses ? analyses(t.context.store, t.context.orderId) : nullptr;
        // With "sedem" the seven-block form is built, which is checked against activity numbers;
        // otherwise cards are built and checked against bill numbers. A null schedule tells the
        // card builder that none was imported.
        b.block = t.input.value(QStringLiteral("sedem")).toBool()
            ? tp::kssPositionsText(kss, chosen, t.activities)
            : tp::techCardsText(kss, chosen, schedule.tasks.isEmpty() ? nullptr : &schedule,
                                t.kssNumbers, &included);
    }
    // Takes the finished block, so it can't move above the build. It runs before the chapter is
    // written and also before the check for an empty result.
    tp::writeMissingCrewTables(t.context, schedule, b.block);
    if (namesNoPosition(b.block))
        return QStringLiteral("Всички позиции за „%1“ вече са в ТП — попълнете частите им с "
                              "fill_position (номера по КСС).")
            .arg(selection);
    b.label = QStringLiteral("технологичните карти от КСС „%1“ (%2)").arg(selection, kss.file);
    b.cards = true;
    return QString();
}

// Differs from the bill version in that the schedule is required and both sets are passed on: a
// group can mix activities that get cards with ones that get a "Позиция N" block.
QString buildPozicii(const Target &t, const tp::CardAnalysesOpener &analyses, Built &b)
{
    const tp::Schedule schedule = tp::loadSchedule(t.context.store, t.context.orderId);
    if (schedule.tasks.isEmpty())
        return QStringLiteral("Графикът не е внесен — import_schedule.");
    const QString key = str(t.input, "pozicii");
    const int group = schedule.find(key);
    // A negative index means the key matched no group; it must be ruled out before tasks.at(group)
    // below.
    if (group < 0)
        return QStringLiteral("В графика няма група „%1“.").arg(key);
    QSet<int> included = tp::includedCrewTables(t.context, schedule);
    {
        const std::shared_ptr<void> open =
            analyses ? analyses(t.context.store, t.context.orderId) : nullptr;
        b.block = tp::positionsText(schedule, group, t.activities, t.kssNumbers,
                                    t.input.value(QStringLiteral("sedem")).toBool(), &included);
    }
    tp::writeMissingCrewTables(t.context, schedule, b.block);
    // Refers into the local schedule, which is fine for the label, since that is built as a new
    // string.
    const tp::ScheduleTask &task = schedule.tasks.at(group);
    if (namesNoPosition(b.block))
        return QStringLiteral("Всички позиции на %1 „%2“ вече са в ТП — попълнете частите им с "
                              "fill_position.")
            .arg(task.wbs, task.name);
    b.label = QStringLiteral("позициите на %1 „%2“").arg(task.wbs, task.name);
    b.cards = true;
    return QString();
}

QString build(const Target &t, const tp::CardAnalysesOpener &analyses, Built &b)
{
    // from is tested first because text may come along with it; tested the other way round, a
    // retelling would go in as plain text without being compared. Plain text is what remains at
    // the end, which relies on shapeRefusal having counted exactly one kind.
    if (has(t.input, "from"))
        return buildFrom(t, b);
    if (has(t.input, "tablica_tp"))
        return buildTable(t, b);
    if (has(t.input, "kss"))
        return buildKss(t, analyses, b);
    if (has(t.input, "pozicii"))
        return buildPozicii(t, analyses, b);
    b.block = str(t.input, "text");
    b.label = QStringLiteral("текст");
    return QString();
}

// The block's headings fitted under the place of insertion.
QString fitLevels(const Target &t, QString &block)
{
    const QString section = str(t.input, "section").trimmed();
    // Zero stands for "not given", as the schema starts at 1. An explicit level wins over the one
    // derived from the section.
    int level = t.input.value(QStringLiteral("nivo")).toInt();
    // After an excerpt and without a level there is nothing to fit to, so the block keeps its
    // headings as they are.
    if (level == 0 && section.isEmpty())
        return QString();
    if (level == 0) {
        const tp::Chapter chapter = tp::parseChapter(t.old, t.n);
        const tp::Section *found = chapter.section(section);
        if (!found)
            return QStringLiteral("В главата няма раздел %1 — вижте разделите с read_document.").arg(section);
        // One level below the section: a block put into a level 2 section gets level 3 for its top
        // heading.
        level = found->level + 1;
    }
    // A block without headings, such as a plain paragraph or list, goes in as it is.
    if (tp::topHeadingLevel(block) <= 0)
        return QString();
    QString error;
    QString fitted = tp::relevel(block, level, &error, false);
    // Blocks that were copied or generated get a second try with the last argument of relevel set
    // to true. When the caller supplied the text, as own block or retelling, the error goes back
    // instead, because the caller can change it.
    if (!error.isEmpty() && !has(t.input, "text")) {
        error.clear();
        fitted = tp::relevel(block, level, &error, true);
    }
    if (!error.isEmpty())
        return error;
    // The block is replaced only on success, so a refusal leaves it as it was built.
    block = fitted;
    return QString();
}

// Exactly one of section and after is filled by now, so a single test picks the way. Only "начало"
// places the block at the start; a missing or different "where" means the end.
QString insert(const Target &t, const QString &block, QString *text)
{
    QString error;
    const QString section = str(t.input, "section").trimmed();
    if (!section.isEmpty()) {
        const tp::InsertWhere where = str(t.input, "where") == QStringLiteral("начало")
            ? tp::InsertWhere::Start
            : tp::InsertWhere::End;
        *text = tp::insertInSection(t.old, t.n, section, where, block, &error);
    } else {
        *text = tp::insertAfterText(t.old, str(t.input, "after"), block, &error);
    }
    return error;
}

QString foreignContent(const Target &t, const QString &text)
{
    // Applies to text the caller supplied, own or retold. Copied sources are let through, and
    // their foreign lines are counted in chuzhdo and reported after the write.
    if (!has(t.input, "text"))
        return QString();
    const QStringList lines = tp::noviChuzhdiRedove(
        t.old, text, tp::obhvatNaPoruchkata(t.context.store, t.context.orderId), 6);
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Блокът не е вмъкнат — чуждо съдържание:\n- ") + lines.join(QStringLiteral("\n- "))
        + QLatin1Char('\n') + tp::chuzhdoPoyasnenie();
}

QString tableNote(const Built &b)
{
    QString out = QStringLiteral("\nПопълнете ⟦ПОПЪЛНИ: …⟧ с числа и документи от поръчката (edit_chapter); "
                                 "обвържете таблицата с текста — той я обяснява, не я преразказва.");
    QStringList lines;
    // Quotes the first 20 deadlines and cuts each sentence at 220 characters to keep the reply
    // short; a deadline without an article is attributed to the contract.
    for (const tp::Srok &s : b.deadlines.mid(0, 20))
        lines << QStringLiteral("%1 — %2: „%3“")
                     .arg(s.chlen.isEmpty() ? QStringLiteral("договорът") : s.chlen, s.srok,
                          s.izrechenie.left(220));
    if (!lines.isEmpty())
        out += QStringLiteral("\nСроковете в договора:\n- ") + lines.join(QStringLiteral("\n- "));
    return out;
}

QString cardsNote(const QString &block)
{
    QString out = QStringLiteral(
        "\nКартите на видовете работи са с осемте части (фактите от КСС и графика са попълнени), "
        "блоковете на дейностите — с водещите редове; маркерите ⟦…⟧ се попълват с fill_position "
        "(poziciya — номерът по КСС на картата или № на дейността; технологията — стъпка по стъпка, "
        "копирана от базата: {\"4\": {\"baza\": N}}, после пригодена с edit_chapter).");
    // Reads title and number from a card heading and drops the quantity: "#### Изкоп – 120 м3
    // (поз. 1.2.1)" gives "Изкоп" and "1.2.1". The quantity is optional, and the number may end in
    // a letter, as in "1.2а".
    static const QRegularExpression card(
        QStringLiteral("^#{1,6}\\s+(.+?)(?:\\s+[–—-]\\s+[\\d\\s]+[,.]?\\d*\\s*\\S+)?\\s+\\(поз\\.\\s*"
                       "([\\d.]+[а-я]?)[^)]*\\)\\s*$"),
        QRegularExpression::MultilineOption);
    QStringList hints;
    // The limit of 40 counts hints and not cards: a card with no match in the base takes up no
    // place. The search gets the full title; only the printed one is cut to 80 characters.
    for (auto it = card.globalMatch(block); it.hasNext() && hints.size() < 40;) {
        const QRegularExpressionMatch m = it.next();
        const QList<QString> found = tp::baseTechnologySearch(m.captured(1));
        if (!found.isEmpty())
            hints << QStringLiteral("- поз. %1 „%2“: %3")
                         .arg(m.captured(2), m.captured(1).left(80), QStringList(found).join(QStringLiteral("; ")));
    }
    if (!hints.isEmpty())
        out += QStringLiteral("\nТехнологии от базата за картите (прочетете с get_variant; копирайте в "
                              "частта с fill_position {\"4\": {\"baza\": N, \"section\": …}}; търсете и "
                              "с search_base — по операциите на вида работа):\n")
            + hints.join(QLatin1Char('\n'));
    return out;
}

// Runs after the write, because it also hands the names found in the source to addForeignNames; a
// refused call leaves them unrecorded.
QString notes(const Target &t, const Built &b)
{
    tp::addForeignNames(t.context.store, t.context.orderId, b.names);
    QString out;
    for (const QString &note : b.notes)
        out += QLatin1Char('\n') + note;
    if (b.images > 0 || b.proveri > 0)
        out += QStringLiteral("\nОт базата: %1; %2 с ⟦ПРОВЕРИ⟧ — фактите на чуждия обект "
                              "(количества, места, дати, фирми): сверете ги с документите на ТАЗИ "
                              "поръчка и пренапишете; заглавията — с думите на Възложителя.")
                   .arg(bgnum::counted(b.images, QStringLiteral("снимка"), QStringLiteral("снимки")), bgnum::counted(b.proveri, QStringLiteral("ред"), QStringLiteral("реда")));
    if (b.chuzhdo > 0)
        out += tp::foreignLinesNote(b.chuzhdo);
    if (b.table)
        out += tableNote(b);
    if (b.cards)
        out += cardsNote(b.block);
    return out;
}

// The checks of the call's shape, before anything is read.
QString shapeRefusal(const ToolContext &context, const QJsonObject &input)
{
    // These checks come before the chapter and the sources are read. The schema doesn't express
    // them, as it requires nothing but the chapter.
    if (kindCount(input) != 1)
        return QStringLiteral("Подайте точно едно от text, from, pozicii, kss или tablica_tp (from заедно "
                              "с text — оригиналът, внесен вече преразказан).");
    if (has(input, "from") && has(input, "text") && !tp::edinenStil(context.store, context.orderId))
        return QStringLiteral("from заедно с text е преразказът на оригинала — при единен стил („Стил на "
                              "ТП“). Тук подайте или from (пренася се, както е), или text.");
    // Equal emptiness means both places were given or neither, and both cases are refused. after
    // isn't trimmed, because it is an exact excerpt in which spaces count.
    if (str(input, "section").trimmed().isEmpty() == str(input, "after").isEmpty())
        return QStringLiteral("Подайте или section (раздел), или after (точен откъс) — едното от двете.");
    return QString();
}

} // namespace tp_insertblock_detail

using namespace tp_insertblock_detail;

// The opener may be empty; the two card builders test it before they call it.
InsertBlockTool::InsertBlockTool(tp::CardAnalysesOpener analyses)
    : m_analyses(std::move(analyses))
{
}

QString InsertBlockTool::name() const
{
    return QStringLiteral("insert_block");
}

QString InsertBlockTool::sections() const
{
    return QStringLiteral("03");
}

// The table names listed here must stay the same as the enum in schema, which is what a call is
// held to.
QString InsertBlockTool::description() const
{
    return QStringLiteral(
        "Вмъква блок в глава на ТП: в раздел (section, напр. 3.2; where: начало — след заглавието, "
        "край — след подразделите му) или след точен откъс (after). Съдържанието е едно от: text — "
        "собствен блок във видимия синтаксис; from — раздел от основата ({document: tp/osnova-NN, "
        "section}) или вариант от базата ({baza: N, section}), копиран цял, без да минава през "
        "отговора, със снимките си и с ⟦ПРОВЕРИ⟧ на фактите на чуждия обект. При единен стил („Стил "
        "на ТП“) намереният текст се преразказва веднага: from заедно с text, където text е същият "
        "раздел, преразказан в стила на ТП, с проверени факти (оригиналът се чете с get_variant / "
        "read_document); програмата го сравнява с оригинала (снимки, таблици, числа, обем, същото "
        "съдържание) и пази произхода. Само с from разделът влиза дословно и следващото действие е "
        "преразказът му (rewrite_section); друг материал не се пренася, докато има непреразказан. "
        "При „както е в източника“ копираният текст се пригодява с edit_chapter. kss — "
        "технологичните карти на видовете работи от КСС („### Технология на изпълнение – "
        "<подгрупа>“, „#### <вид работа> – <к-во> (поз. 1.2.1)“ с осемте части; при внесен график — "
        "с дейността, дните, предшестващите дейности, състава, машините, експертите и материалите). "
        "pozicii — група от графика (WBS, напр. 2.2): дейностите с позиция от КСС получават същите "
        "карти, останалите — „Позиция N“ с водещите редове на дейността. tablica_tp — таблица, "
        "генерирана от договора, ключовите експерти и КСС: cikal (типичният цикъл на възлагателно "
        "писмо: стъпка, срок, отговорен, документ, плюс типичните сценарии, едновременните писма и "
        "аварията), oku (кой отговаря, контролира, участва), komunikacia (повод, инициатор, "
        "получател, средство, срок, документ), kontrol (контрол по видове работи), garancia "
        "(гаранционни срокове по видове работи), resursi (звено, машини, производителност по видове "
        "работи); сроковете и членовете от договора са попълнени, останалото е ⟦ПОПЪЛНИ: …⟧ (от "
        "договора, ТС и базата). Нивата на заглавията се наместват под раздела (под пето ниво — "
        "водещи редове в получер); nivo е изрично ниво за най-горното заглавие.");
}

QJsonObject InsertBlockTool::schema() const
{
    const auto text = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), description}};
    };
    const auto oneOf = [](const QStringList &values) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("enum"), QJsonArray::fromStringList(values)}};
    };
    // Built outside the list below because it needs a description added to what oneOf returns.
    QJsonObject tablica = oneOf({QStringLiteral("cikal"), QStringLiteral("oku"), QStringLiteral("komunikacia"),
                                 QStringLiteral("kontrol"), QStringLiteral("garancia"), QStringLiteral("resursi")});
    tablica.insert(QStringLiteral("description"), QStringLiteral("Генерирана таблица / матрица (виж описанието)"));
    const QJsonObject properties{
        {QStringLiteral("chapter"), tp::chapterArgSchema()},
        {QStringLiteral("section"), text(QStringLiteral("Разделът, в който се вмъква (напр. 3.2)"))},
        {QStringLiteral("where"), oneOf({QStringLiteral("начало"), QStringLiteral("край")})},
        {QStringLiteral("after"), text(QStringLiteral("Вместо section: точен откъс, след чийто ред се вмъква"))},
        {QStringLiteral("text"), text(QStringLiteral("Собствен блок; или, заедно с from — разделът от източника, "
                                                     "преразказан в стила на ТП"))},
        {QStringLiteral("from"), tp::sourceArgSchema()},
        {QStringLiteral("pozicii"), text(QStringLiteral("Група от графика (WBS) — вмъква скелета „Позиция N“"))},
        {QStringLiteral("kss"), text(QStringLiteral("Технологичните карти от КСС / ценовата таблица — подгрупа "
                                                    "„1.2“, номера „1.2.1–1.2.9“, „1-25“, група (сметка) или "
                                                    "„всички“"))},
        {QStringLiteral("tablica_tp"), tablica},
        {QStringLiteral("sedem"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")},
                     {QStringLiteral("description"), QStringLiteral("„Позиция N“ със 7-те блока вместо картите — "
                                                                    "само ако методиката ги изисква за всяка позиция")}}},
        {QStringLiteral("nivo"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                             {QStringLiteral("minimum"), 1},
                                             {QStringLiteral("maximum"), 5}}},
        {QStringLiteral("base_version"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}},
    };
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("chapter")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString InsertBlockTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString InsertBlockTool::icon() const
{
    return QStringLiteral("add_notes");
}

QString InsertBlockTool::title(const QJsonObject &input) const
{
    const QString what = has(input, "from")  ? QStringLiteral("от основата")
        : has(input, "pozicii")              ? QStringLiteral("позициите от графика")
                                             : QStringLiteral("текст");
    const QString section = str(input, "section");
    return QStringLiteral("Вмъква %1 в %2%3")
        .arg(what, tp::chapterArg(input), section.isEmpty() ? QString() : QStringLiteral(" › ") + section);
}

ToolResult InsertBlockTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    // The values follow the field order of Target; the old text and the two sets stay empty until
    // readProposal fills them.
    Target t{context, input, tp::chapterArg(input), {}, 1, {}, {}};
    if (t.chapterId.isEmpty() || context.store->version(context.orderId, t.chapterId) < 1)
        return ToolResult::error(tp::noChapterText(input));
    if (const QString refusal = shapeRefusal(context, input); !refusal.isEmpty())
        return ToolResult::error(refusal);
    readProposal(t);
    Built b;
    if (const QString refusal = build(t, m_analyses, b); !refusal.isEmpty())
        return ToolResult::error(refusal);
    // One check for the different kinds of content: blank own text and a source that came back
    // empty both stop here.
    if (b.block.trimmed().isEmpty())
        return ToolResult::error(QStringLiteral("Празен блок."));
    QString text;
    // A chain in which the first refusal skips the later steps. The order matters: fitLevels
    // changes the block in place, insert puts that version into the text, and foreignContent looks
    // at the resulting chapter.
    QString refusal = fitLevels(t, b.block);
    if (refusal.isEmpty())
        refusal = insert(t, b.block, &text);
    if (refusal.isEmpty())
        refusal = foreignContent(t, text);
    if (!refusal.isEmpty())
        return ToolResult::error(refusal);
    // The old text was read at the start, so the expected version goes along with the new text to
    // the writer.
    ToolResult result = tp::writeChapterChecked(
        context, t.chapterId, text, QStringLiteral("вмъкнат блок: %1").arg(b.label),
        tp::expectedVersion(input, context, t.chapterId), QStringLiteral("Вмъкнато: %1.").arg(b.label),
        b.baseChars, b.label);
    if (result.isError)
        return result;
    // Works on the fitted block, so the card headings it searches are the ones now in the chapter.
    result.text += notes(t, b);
    return result;
}
