/*
 * Fills numbered parts of one position in a stored chapter, either the card of a kind of work or a
 * "Позиция N" block. run locates the position with PositionEdit, then fillParts takes the parts in
 * key order, from the caller's own text or from a source object, and gathers counts, names and
 * notes in one Fill. The first refusal ends the call, and since the edit lives in memory, nothing
 * has been written by then. After the parts are set, sections are moved, the chapter text is put
 * together and checked, and a single write follows; the report comes last.
 */
#include "domains/tp/knowledge/baseaccess.h"
#include "core/bgcount.h"
#include "domains/tp/writing/blocksources.h"
#include "domains/tp/writing/blocktools.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/writing/positionblocks.h"
#include "domains/tp/documents/proposalmodes.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tp_fillposition_detail {

// Limit for the source text of one part, applied only where the base is mandatory. It is measured
// on the text as read, so a short retelling doesn't lift it; exactly 20000 still passes.
constexpr int kMostVariantChars = 20000;

// What one call gathers over its parts.
struct Fill
{
    // Held by reference, so a Fill must not outlive the run call that made it.
    const ToolContext &context;
    tp::PositionEdit edit;
    // Parts for which setPart returned true, as strings for the messages. A part can be named in
    // the call and still be absent here.
    QStringList written;
    // True once a part takes source text from the base or a document without a retelling; run then
    // asks transferGuard before writing.
    bool verbatim = false;
    QHash<QString, int> variants; // "baza|section" → part (mandatory base only)
    int images = 0;
    int proveri = 0;
    int chuzhdo = 0;
    // Length of the base material behind the parts. It is taken from the source text, also when a
    // retelling is what goes into the chapter.
    int baseChars = 0;
    QStringList labels;
    // Collected by readSource while the parts are read, and handed over in report, after the write
    // has succeeded.
    QList<QString> names;
    QStringList notes;
};

// One part's value once read.
struct PartText
{
    QString text;
    // Note of origin for the part, filled only for base sources; own text leaves it empty.
    QString comment;
};

// The schema allows a number or a string, so both end as the same text: 7 gives "7" and " 1.2.1 "
// gives "1.2.1".
QString positionArg(const QJsonObject &input)
{
    const QJsonValue v = input.value(QStringLiteral("poziciya"));
    return v.isDouble() ? QString::number(v.toInteger()) : v.toString().trimmed();
}

QString sectionNote(const QString &section)
{
    return section.isEmpty() ? QString() : QStringLiteral(", раздел ") + section;
}

// The checks of a mandatory base: one section of a variant per part, not too long.
QString mandatoryBaseRefusal(Fill &f, int part, const QJsonObject &source, const QString &text)
{
    // Goes through a variant because the id may arrive as a number or a string; 12 and "12" must
    // give the same key below.
    const QString baza = source.value(QStringLiteral("baza")).toVariant().toString();
    const QString section = source.value(QStringLiteral("section")).toString().trimmed();
    if (text.size() > kMostVariantChars)
        return QStringLiteral("Част %1 не е записана: вариант %2%3 е %4 знака — за една част на картата това "
                              "е твърде много (до %5). Вземи само раздела му, който описва тази част за "
                              "този вид работа (section; разделите на варианта — get_variant), не целия "
                              "вариант — най-добре вече преразказан ({baza, section, text}).")
            .arg(part)
            .arg(baza, sectionNote(section))
            .arg(text.size())
            .arg(kMostVariantChars);
    // The pair of variant and section is what may be used once per call. "12|допуски" and
    // "12|контрол" can serve two parts, while a second "12|допуски" is refused with the number of
    // the part that took it first. An empty section gives "12|", which stands for the variant
    // without a section.
    const QString key = baza + QLatin1Char('|') + section;
    if (f.variants.contains(key))
        return QStringLiteral("Част %1 не е записана: вариант %2%3 вече е подаден за част %4 в същото "
                              "извикване — един и същ текст не се копира в няколко части. За всяка част — "
                              "нейният раздел от варианта (материали, прекъсвания, допуски, контрол, "
                              "безопасност).")
            .arg(part)
            .arg(baza, sectionNote(section))
            .arg(f.variants.value(key));
    f.variants.insert(key, part);
    return QString();
}

// A source object: copied whole, or its retelling checked against it.
QString sourcePart(Fill &f, int part, const QJsonObject &source, PartText &out)
{
    const ToolContext &c = f.context;
    QString label;
    QString error;
    // Kept local until the part is accepted, because a retelling sets the count of marked rows
    // back to zero before it is added to the total.
    int proveri = 0;
    int images = 0;
    const QString text = tp::readSource(c.store, c.orderId, source, &label, &error, &f.names, &proveri,
                                        &images, &f.chuzhdo, &f.notes, tp::noteKeyOf(c));
    if (!error.isEmpty())
        return QStringLiteral("Част %1: %2").arg(part).arg(error);
    // Two flags, because the rules differ: a base source gets the mandatory checks, the origin
    // comment and the length count, while a document only shares the right to be retold.
    const bool baza = source.contains(QStringLiteral("baza"));
    const bool fromSource = baza || source.contains(QStringLiteral("document"));
    // These checks come before the retelling is looked at, so they hold for copied and retold
    // parts alike.
    if (baza && tp::zadalzhitelnaBaza(c.store, c.orderId)) {
        const QString refusal = mandatoryBaseRefusal(f, part, source, text);
        if (!refusal.isEmpty())
            return refusal;
    }
    // The copied text is the default; checkRetelling replaces it through the pointer when a
    // retelling is given.
    out.text = text;
    if (!source.contains(QStringLiteral("text"))) {
        // Accumulates over the parts: one verbatim part is enough to bring in the guard, and a
        // later retold part must not clear it.
        f.verbatim = f.verbatim || fromSource;
    } else {
        // A retelling needs both a source from the base or a document and the single-style mode;
        // otherwise the "text" beside the source is refused rather than ignored.
        if (!fromSource || !tp::edinenStil(c.store, c.orderId))
            return QStringLiteral("Част %1: text към източник е преразказът на оригинала — при единен стил "
                                  "(„Стил на ТП“) и с източник от базата (baza) или основата (document).")
                .arg(part);
        const QString problems =
            tp::checkRetelling(text, source.value(QStringLiteral("text")).toString(), &out.text);
        if (!problems.isEmpty())
            return QStringLiteral("Част %1 не е записана — преразказът не е приет:\n- %2\nОригиналът: "
                                  "get_variant.")
                .arg(part)
                .arg(problems);
        // The count belongs to the copied source, which the retelling has just replaced, so
        // reporting it would send the reader after rows that aren't there. The image count stays.
        proveri = 0;
    }
    f.proveri += proveri;
    f.images += images;
    if (baza) {
        f.baseChars += tp::parseChapter(tp::bezChuzhdiRedove(text), 1).chars;
        f.labels << label;
        // The id comes from the call and lands inside an HTML comment, hence commentSafe.
        out.comment = QStringLiteral("<!-- от базата: %1 -->")
                          .arg(tp::commentSafe(source.value(QStringLiteral("baza")).toVariant().toString()));
    }
    return QString();
}

// The library's hits for the part must be used unless none fits the kind of work.
QString ownTextRefusal(const Fill &f, int part, const QString &text)
{
    // The card parts for which own text can be refused: materials, interruptions, tolerances,
    // control and safety. Parts 1, 3 and 4 pass without a search, and so do the blocks that aren't
    // cards.
    static const QList<int> checked{2, 5, 6, 7, 8};
    if (f.edit.kind() != tp::PositionKind::Card || !checked.contains(part) || !tp::haveBaseVariantText())
        return QString();
    // The phrase counts wherever it stands in the text, not only inside a comment at its start.
    const bool declared = text.contains(QStringLiteral("без източник"));
    const bool mandatory = tp::zadalzhitelnaBaza(f.context.store, f.context.orderId);
    // Two cases pass without a search: a declaration where the base isn't mandatory, and blank
    // text, which is left to setPart. A declaration under a mandatory base goes on, because it
    // must also show which variants were looked at.
    if ((declared && !mandatory) || (!declared && text.trimmed().isEmpty()))
        return QString();
    const QList<QString> hits = tp::cardPartBaseSearch(f.edit.headingTitle(), part, 3);
    // No hits means there is nothing the part could have been taken from, so own text is accepted
    // even without a declaration.
    if (hits.isEmpty())
        return QString();
    const QString title = f.edit.partTitle(part);
    const QString list = QStringList(hits).join(QStringLiteral("; "));
    if (!declared)
        return QStringLiteral("Част %1 „%2“ не е записана: в базата има материал за този вид работа — %3. "
                              "Вземете го в частта ({\"%1\": {\"baza\": N, \"section\": …}} — при единен стил "
                              "заедно с \"text\": разделът, преразказан в стила на ТП; разделите — "
                              "get_variant) и го пригодете към ТС и числата на обекта. Собствен текст — само "
                              "ако нито един вариант не е за този вид работа, с „<!-- без източник: <вид "
                              "работа> — защо -->“ в началото на частта.")
            .arg(part)
            .arg(title, list);
    // Only a declaration under a mandatory base gets this far. The numbers are looked for before
    // the first "-->", so figures in the body of the part can't pass for variants; without a
    // closing mark the entire text is searched.
    const qsizetype end = text.indexOf(QStringLiteral("-->"));
    const QString comment = end < 0 ? text : text.left(end);
    static const QRegularExpression variant(QStringLiteral("база:\\s*(\\d+)"));
    // One named hit is enough. If a hit reads "база: 12" and the comment says "прегледани база:
    // 12, 15", the part is accepted; a declaration that names none of the hits falls through to
    // the refusal.
    for (const QString &hit : hits)
        if (const QRegularExpressionMatch m = variant.match(hit); m.hasMatch() && comment.contains(m.captured(1)))
            return QString();
    return QStringLiteral("Част %1 „%2“ не е записана: в базата има материал за този вид работа — %3. Частта "
                          "се взема от него: fill_position с {\"%1\": {\"baza\": N, \"section\": …, \"text\": "
                          "\"<разделът, пренаписан в стила на ТП>\"}} (разделите — get_variant). „Без "
                          "източник“ се приема само ако си прегледал тези варианти и никой не е за този вид "
                          "работа — тогава ги назови в коментара: „<!-- без източник: <вид работа> — "
                          "прегледани база: N, M: защо не стават -->“.")
        .arg(part)
        .arg(title, list);
}

// A key is a part's number or its name: "4" is taken as 4, other text is looked up by partOf. The
// range is not checked here; fillParts does that.
int partNumber(const tp::PositionEdit &edit, const QString &key)
{
    bool ok = false;
    const int number = key.toInt(&ok, 10);
    return ok ? number : edit.partOf(key);
}

QString fillParts(Fill &f, const QJsonObject &blokove)
{
    QStringList keys = blokove.keys();
    // A fixed order decides which part counts as the first user of a variant in
    // mandatoryBaseRefusal. Sorting as text is enough for the one-digit keys.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : keys) {
        const int part = partNumber(f.edit, key);
        // Must stand before setPart and partTitle, which get the number as it is; 0 and 9 are both
        // refused on a card of eight parts.
        if (part < 1 || part > f.edit.partCount())
            return QStringLiteral("Непозната част „%1“ — частите са \"1\"…\"%2\" (%3).")
                .arg(key)
                .arg(f.edit.partCount())
                .arg(f.edit.schemeList());
        const QJsonValue value = blokove.value(key);
        PartText t;
        // An object is read as a source and anything else as own text. A value that is neither
        // object nor string becomes an empty string.
        const QString refusal = value.isObject() ? sourcePart(f, part, value.toObject(), t)
                                                 : ownTextRefusal(f, part, value.toString());
        // Earlier parts may already be set in f.edit, but that is only the copy in memory; leaving
        // here drops them together with this one.
        if (!refusal.isEmpty())
            return refusal;
        if (!value.isObject())
            t.text = value.toString();
        if (f.edit.setPart(part, t.text, t.comment))
            f.written << QString::number(part);
    }
    return QString();
}

// The parts the call mentions, with or without a text that was taken. run passes them to
// moveSections next to the written ones, and calls this only after fillParts has accepted the
// keys.
QSet<int> namedParts(const tp::PositionEdit &edit, const QJsonObject &blokove)
{
    QSet<int> named;
    for (const QString &key : blokove.keys())
        named.insert(partNumber(edit, key));
    return named;
}

// Called only after a successful write, since besides building the text it hands the collected
// names to addForeignNames.
QString report(const Fill &f)
{
    tp::addForeignNames(f.context.store, f.context.orderId, f.names);
    QString out;
    for (const QString &note : f.notes)
        out += QLatin1Char('\n') + note;
    if (f.images > 0 || f.proveri > 0)
        out += QStringLiteral("\nОт базата: %1; %2 с ⟦ПРОВЕРИ⟧ — фактите на чуждия обект: сверете "
                              "ги с документите на ТАЗИ поръчка и пренапишете с edit_chapter.")
                   .arg(bgnum::counted(f.images, QStringLiteral("снимка"), QStringLiteral("снимки")), bgnum::counted(f.proveri, QStringLiteral("ред"), QStringLiteral("реда")));
    if (f.chuzhdo > 0)
        out += tp::foreignLinesNote(f.chuzhdo);
    if (!f.edit.movedInto().isEmpty())
        out += QStringLiteral("\nРазделите на варианта за други части на картата са преместени в тях (части "
                              "%1) — картата има една схема от осем части.")
                   .arg(f.edit.movedInto().join(QStringLiteral(", ")));
    if (!f.edit.notCarried().isEmpty())
        out += QStringLiteral("\nНе са пренесени (вариантът ги има като свои раздели): %1 — ролите на експертите "
                              "са в организацията; ако разделът е по-добър от частта в картата, сменете "
                              "частта с него (get_variant → fill_position).")
                   .arg(f.edit.notCarried().join(QStringLiteral("; ")));
    return out;
}

// The dot tells the two kinds of position apart: "1.2.1" is a number from the bill and points to a
// card, "7" is an activity of the schedule. title uses the same test.
QString missingBlock(const QString &chapterId, const QString &position)
{
    if (position.contains(QLatin1Char('.')))
        return QStringLiteral("В „%1“ няма карта „(поз. %2)“ — вмъкнете картите с insert_block (kss или "
                              "pozicii) или проверете номера по КСС.")
            .arg(chapterId, position);
    return QStringLiteral("В „%1“ няма „Позиция %2“ — вмъкнете я с insert_block (pozicii) или проверете "
                          "номера.")
        .arg(chapterId, position);
}

} // namespace tp_fillposition_detail

using namespace tp_fillposition_detail;

QString FillPositionTool::name() const
{
    return QStringLiteral("fill_position");
}

QString FillPositionTool::sections() const
{
    return QStringLiteral("03");
}

// Some figures here repeat rules in the code and must change with them: the 20 thousand characters
// are kMostVariantChars, and the parts for which own text is refused are the list in
// ownTextRefusal.
QString FillPositionTool::description() const
{
    return QStringLiteral(
        "Попълва частите на позиция в глава на ТП: (а) технологичната карта на вид работа — poziciya е "
        "номерът по КСС („1.2.1“; картата „#### … (поз. 1.2.1)“ от insert_block с kss или pozicii), "
        "blokove — \"1\"…\"8\": 1 Обхват, 2 Материали и изисквания към тях, 3 Условие за започване, "
        "4 Технология на изпълнение (стъпка по стъпка — **Стъпка 1 – …**), 5 Технологични прекъсвания и "
        "атмосферни условия, 6 Допустими отклонения, 7 Контрол и приемане, 8 Безопасност; (б) блокът "
        "„Позиция N“ на дейност (N — № в графика), blokove — \"1\"…\"4\": Съдържание на дейността, "
        "Фактори за навременно и качествено изпълнение, Функции на ръководния състав, Изпълнители; "
        "(в) старите 7 блока „Позиция N“ — \"1\"…\"7\". Стойността е текстът на частта без заглавието "
        "(абзаци, списъци, водещи редове в получер; заглавията „#“ стават водещи редове) или източник "
        "{baza: N, section}: технологията от базата се копира цяла в частта, със снимките си и с "
        "⟦ПРОВЕРИ⟧ на чуждите факти, без да минава през отговора; после се пригодява с edit_chapter. "
        "Фактите от КСС и графика в началото на частта (позиции, дейност, материали, състав) остават. "
        "Записват се подадените части; другите остават, както са. Всяка част, за която базата има "
        "материал за вида работа (материали: тема 20 и технологиите; прекъсвания: 22; допуски и "
        "контрол: 14 и технологиите; безопасност: 17), се взема оттам с {baza, section} и се "
        "пригодява, а не се резюмира в две-три изречения; собствен текст за материали, прекъсвания, "
        "допуски, контрол и безопасност се отказва, когато базата има вариант за вида работа, освен "
        "ако носи „<!-- без източник: … -->“, защото никой не пасва. Снимките на материала остават под "
        "стъпката си; карта без снимка получава подходящи от базата. Дълбочина на картата: основен вид "
        "работа — поне 4 500 знака за една позиция (+1 500 за всяка следваща), технологията — поне "
        "2 000 знака в 5 или повече стъпки; второстепенен вид (ивици, репери, знаци, маркировка) — "
        "3 000. Отговорът казва какво остава, кои кратки части имат вариант в базата и кои снимки от "
        "базата са за карта без снимка. При единен стил („Стил на ТП“) стойността е {\"baza\": N, "
        "\"section\": …, \"text\": \"<разделът, преразказан в стила на ТП>\"}: източникът влиза вече "
        "преразказан, с едно извикване; без text частта влиза дословно и следващото действие е "
        "преразказът ѝ (rewrite_section), а друг материал не се пренася, докато има непреразказан. "
        "При вариант Б една част взема своя раздел от варианта (до 20 хил. знака), не цял вариант.");
}

QJsonObject FillPositionTool::schema() const
{
    QJsonObject source = tp::sourceArgSchema();
    // toObject gives a copy, so the extended properties have to be put back into source
    // afterwards. The "text" field is added here and not in the shared schema, because in this
    // tool it sits inside the source object.
    QJsonObject sourceProperties = source.value(QStringLiteral("properties")).toObject();
    sourceProperties.insert(QStringLiteral("text"),
                            QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                        {QStringLiteral("description"),
                                         QStringLiteral("При единен стил: разделът от варианта, преразказан в "
                                                        "стила на ТП")}});
    source.insert(QStringLiteral("properties"), sourceProperties);
    const QJsonObject value{
        {QStringLiteral("anyOf"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}, source}}};
    // The keys of blokove are left open, as they may be numbers or names; the schema constrains
    // only the values, and fillParts checks the keys.
    const QJsonObject properties{
        {QStringLiteral("chapter"), tp::chapterArgSchema()},
        {QStringLiteral("poziciya"),
         QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("string"), QStringLiteral("integer")}},
                     {QStringLiteral("description"), QStringLiteral("Номерът по КСС на картата („1.2.1“) или № на "
                                                                    "дейността в графика („Позиция N“)")}}},
        {QStringLiteral("blokove"), QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                                {QStringLiteral("minProperties"), 1},
                                                {QStringLiteral("additionalProperties"), value}}},
        {QStringLiteral("base_version"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}},
    };
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"),
             QJsonArray{QStringLiteral("chapter"), QStringLiteral("poziciya"), QStringLiteral("blokove")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString FillPositionTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString FillPositionTool::icon() const
{
    return QStringLiteral("edit");
}

QString FillPositionTool::title(const QJsonObject &input) const
{
    const QString position = positionArg(input);
    QStringList keys = input.value(QStringLiteral("blokove")).toObject().keys();
    std::sort(keys.begin(), keys.end());
    return QStringLiteral("Попълва %1 в %2 (части %3)")
        .arg(position.contains(QLatin1Char('.')) ? QStringLiteral("картата „поз. %1“").arg(position)
                                                 : QStringLiteral("„Позиция %1“").arg(position),
             tp::chapterArg(input), keys.join(QStringLiteral(", ")));
}

ToolResult FillPositionTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    const QString chapterId = tp::chapterArg(input);
    if (chapterId.isEmpty() || context.store->version(context.orderId, chapterId) < 1)
        return ToolResult::error(tp::noChapterText(input));
    const QString position = positionArg(input);
    // Kept unchanged to the end: the foreign-content check compares it with the assembled chapter.
    const QString old = context.store->document(context.orderId, chapterId);
    // The values follow the order of the fields in Fill; a new field in the middle needs its value
    // at the same place here.
    Fill f{context, {}, {}, false, {}, 0, 0, 0, 0, {}, {}, {}};
    // Loads the position into f.edit. The number of parts, their names and the kind are asked of
    // it from here on, so it has to succeed before fillParts.
    if (!f.edit.find(old, position))
        return ToolResult::error(missingBlock(chapterId, position));
    const QJsonObject blokove = input.value(QStringLiteral("blokove")).toObject();
    if (const QString refusal = fillParts(f, blokove); !refusal.isEmpty())
        return ToolResult::error(refusal);
    // Reached when the keys were valid but setPart took none of the values, for example blank
    // ones; the chapter isn't written again for nothing.
    if (f.written.isEmpty())
        return ToolResult::error(QStringLiteral("Няма текст за нито една част — blokove: {\"4\": \"…\"} или "
                                                "{\"4\": {\"baza\": N}}."));
    QSet<int> written;
    for (const QString &part : f.written)
        written.insert(part.toInt());
    // Gets both sets, the parts named and the parts really written, and must come before
    // chapterText so that moved sections are in the text that is checked and stored.
    f.edit.moveSections(namedParts(f.edit, blokove), written);
    const QString text = f.edit.chapterText();
    const QString label = f.edit.kind() == tp::PositionKind::Card
        ? QStringLiteral("Картата „поз. %1“").arg(position)
        : QStringLiteral("„Позиция %1“").arg(position);
    // Runs on the assembled chapter and not on single parts, so it also covers what moveSections
    // has shifted. One finding refuses the entire call.
    const QStringList foreign =
        tp::noviChuzhdiRedove(old, text, tp::obhvatNaPoruchkata(context.store, context.orderId), 6);
    if (!foreign.isEmpty())
        return ToolResult::error(QStringLiteral("%1 не е записана — чуждо съдържание в текста на частите:\n- %2\n%3")
                                     .arg(label, foreign.join(QStringLiteral("\n- ")), tp::chuzhdoPoyasnenie()));
    // Own text and retellings skip the guard; only material copied as it stands is subject to it.
    // A non-empty answer is the reason for refusal.
    if (f.verbatim)
        if (const QString guard = tp::transferGuard(context, chapterId); !guard.isEmpty())
            return ToolResult::error(guard);
    const QString parts = f.written.join(QStringLiteral(", "));
    ToolResult result = tp::writeChapterChecked(
        context, chapterId, text, QStringLiteral("%1: части %2").arg(label, parts),
        tp::expectedVersion(input, context, chapterId), QStringLiteral("%1: записани части %2.").arg(label, parts),
        f.baseChars, f.labels.join(QStringLiteral(", ")));
    if (result.isError)
        return result;
    // The hints are worked out from the new text and the same PositionEdit, so they describe the
    // position after this fill.
    result.text += report(f) + tp::positionHints(context.store, context.orderId, chapterId, text, f.edit);
    return result;
}
