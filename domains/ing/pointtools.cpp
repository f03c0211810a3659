// engineering_spec and classify_spec_points: the assignment split into
// points, listed page by page, and classified all or nothing.
#include "domains/ing/tools.h"

#include "agent/ordertools/ordertools.h"
#include "domains/ing/arrange.h"
#include "domains/ing/plan.h"
#include "domains/ing/points.h"
#include "domains/kc/document.h"
#include "domains/kc/priced.h"
#include "formats/docreader.h"
#include "orders/orderstore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Both tools here store the plan under this id and build the lock key from it.
// set_engineering_scope writes the same document but spells the id out as a literal, so a change
// here must be made there too.
const QString kDocId = QStringLiteral("ing");

// For the order "A7" the key is "A7/ing". SetEngineeringScopeTool::writesDocument returns the same
// string, so the three tools name one and the same document when they write the plan.
QString lockKey(const ToolContext &context)
{
    return context.orderId + QLatin1Char('/') + kDocId;
}

// Callers return this before they reach the store. Their edits so far sit in a local copy of the
// plan, which is dropped on return, and that is what makes the message true.
ToolResult nothingWritten(const QStringList &messages)
{
    return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + messages.join(QStringLiteral("\n- ")));
}

// The text to split: Word's own list numbers for a DOCX (read from the file,
// whose recorded path must stay inside the order's folder), else the
// extracted text.
QString assignmentText(const ToolContext &context, const QJsonObject &input, const QString &suffix,
                       const QString &extracted)
{
    // The caller passes the suffix in lower case, so "Spec.DOCX" takes the numbered reading too.
    if (suffix != QLatin1String("docx"))
        return extracted;
    const QString path = ordertools::inputPath(context, input.value(QStringLiteral("file")).toString());
    // Without a usable path the points can still be made, from the extracted text and its own
    // numbering.
    if (path.isEmpty())
        return extracted;
    QString error;
    // A failed reading is not reported: an empty result, whatever the cause, falls back to the
    // extracted text, and run judges whether that has anything in it.
    const QString numbered = DocReader::docxNumberedText(path, &error);
    return numbered.isEmpty() ? extracted : numbered;
}

// One listed point: "Т7 · т. 4 · [работа → 2.1, 2.3] текст".
QString pointLine(const ing::Point &p, const QHash<QString, QStringList> &cited)
{
    // An empty kind means that nobody has classified the point yet; it is stored empty and gets a
    // word only in the listing.
    QString state = p.kind.isEmpty() ? QStringLiteral("неразгледана") : p.kind;
    const auto it = cited.constFind(p.id);
    // Citing positions win over the note. A work point cited by 2.1 and 2.3 shows "работа → 2.1,
    // 2.3", and its note appears only when no position cites it.
    if (it != cited.cend())
        state += QStringLiteral(" → ") + it->join(QStringLiteral(", "));
    else if (!p.note.isEmpty())
        state += QStringLiteral(" (%1)").arg(p.note);
    // The four strings go in with one arg call, which replaces the markers in a single pass.
    // Chained calls would also replace a "%2" that happens to stand in the point's own text.
    return QStringLiteral("%1 · %2 · [%3] %4").arg(p.id, p.place, state, p.text);
}

} // namespace

QString EngineeringSpecTool::name() const
{
    return QStringLiteral("engineering_spec");
}

QString EngineeringSpecTool::description() const
{
    return QStringLiteral(
        "Заданието точка по точка. file — прикаченият файл на заданието (техническа спецификация, "
        "изисквания за ЛКГ): програмата го разделя на точки Т1, Т2… — всеки абзац, булет, ред от "
        "таблица и заглавие — с номерата от Word и как се цитира всяка; повторно четене пази вида "
        "на непроменените точки. Отчетът дава и препратките към раздели и приложения, които ги "
        "няма в документите. Без file — показва вече разделените: only „неразгледани“, „работа“, "
        "„без позиция“ или всички; from и limit — на порции.");
}

QJsonObject EngineeringSpecTool::schema() const
{
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "file": {"type": "string", "description": "Прикаченият файл на заданието"},
    "only": {"type": "string", "enum": ["всички", "неразгледани", "работа", "без позиция"]},
    "from": {"type": "integer", "minimum": 1},
    "limit": {"type": "integer", "minimum": 1}
  },
  "additionalProperties": false
})json").object();
    return kSchema;
}

// The test is for the key and not its value, so a call with a blank file also names the document,
// although run then goes straight to the listing.
QString EngineeringSpecTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // Only a reading writes; a listing needs no lock.
    return input.contains(QStringLiteral("file")) ? lockKey(context) : QString();
}

QString EngineeringSpecTool::icon() const
{
    return QStringLiteral("list");
}

QString EngineeringSpecTool::title(const QJsonObject &input) const
{
    const QString file = input.value(QStringLiteral("file")).toString();
    return file.isEmpty() ? QStringLiteral("Преглежда точките на заданието")
                          : QStringLiteral("Разделя на точки: %1").arg(file);
}

// Works in two stages. With a file it splits, merges and stores the points; then, in either case,
// it lists plan.points from memory, so the answer to a reading shows the points just merged
// without a second load. An error in the first stage returns before the listing.
ToolResult EngineeringSpecTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    OrderStore *store = context.store;
    int version = 0;
    // The version that comes with the plan is handed back to write below, so the new text is tied
    // to the state it was made from.
    ing::Plan plan = ing::load(store, context.orderId, &version);
    QStringList notes;

    const QString file = input.value(QStringLiteral("file")).toString().trimmed();
    if (!file.isEmpty()) {
        const QJsonObject record = store->findInput(context.orderId, file);
        if (record.isEmpty())
            return ToolResult::error(QStringLiteral("Няма прикачен файл „%1“ (виж get_order).").arg(file));
        // From here on the recorded name stands for the file, not the name as typed. The points
        // are stored under it, and mergePoints finds the file's earlier points by it at the next
        // reading.
        const QString name = record.value(QStringLiteral("name")).toString();
        QString status;
        const QString extracted =
            store->inputText(context.orderId, record.value(QStringLiteral("id")).toString(), &status);
        // This has to come before the test for empty text, or a file whose extraction is still
        // running would be reported as a scan.
        if (status == QLatin1String("extracting"))
            return ToolResult::error(
                QStringLiteral("Текстът на „%1“ още се извлича — опитайте след малко.").arg(name));
        // The suffix decides two things: a DOCX is read again for Word's numbers, and a PDF has
        // its hard-wrapped lines joined by splitPoints.
        const QString suffix = QFileInfo(name).suffix().toLower();
        const QString text = assignmentText(context, record, suffix, extracted);
        if (text.trimmed().isEmpty())
            return ToolResult::error(QStringLiteral("„%1“ няма текст (вероятно е сканиран) — поискай от "
                                                    "потребителя версия с текст; заданието не се преписва "
                                                    "по догадка.")
                                         .arg(name));
        const QList<ing::Point> points = ing::splitPoints(text, suffix == QLatin1String("pdf"), name);
        if (points.isEmpty())
            return ToolResult::error(QStringLiteral("В „%1“ не са намерени точки.").arg(name));
        // The list is passed by value, so the ids are given to the copies in the plan, while
        // points.size() below still counts this reading alone. The merge must come before render
        // and before the search for references, which both work on the merged plan.
        const int vanished = ing::mergePoints(plan, points, name);

        QString error;
        // A refused write ends the call with the store's message, so no listing shows points that
        // were not stored.
        if (!store->write(context.orderId, kDocId, ing::render(plan), context.by,
                          QStringLiteral("%1: %2 точки").arg(name, QString::number(points.size())), version, &error))
            return ToolResult::error(error);
        notes << QStringLiteral("„%1“: %2 точки%3.")
                     .arg(name)
                     .arg(points.size())
                     .arg(vanished >= 1 ? QStringLiteral(" (%1 от предишното четене ги няма вече)").arg(vanished)
                                        : QString());

        QStringList names;
        for (const QJsonValue &v : store->inputs(context.orderId))
            names << v.toObject().value(QStringLiteral("name")).toString();
        // The whole plan is searched, not just this file, so a section headed in another file of
        // the assignment does not count as missing. The result is only reported; plan.missingRefs
        // stays as it is until set_engineering_scope fills it.
        const QList<ing::MissingRef> refs = ing::referenceCandidates(plan.points, names);
        if (!refs.isEmpty()) {
            QStringList lines;
            for (const ing::MissingRef &r : refs)
                lines << QStringLiteral("„%1“ — %2").arg(r.ref, r.where);
            notes << QStringLiteral("Препратки, които не намирам в документите — прегледай ги; истински "
                                    "липсващите запиши с set_engineering_scope, missing_refs:\n- ")
                         + lines.join(QStringLiteral("\n- "));
        }
    }

    // Built after the merge, so it matches the ids now in the plan. Both the filter and pointLine
    // use it.
    const QHash<QString, QStringList> cited = ing::itemsByPoint(plan);
    const QString only = input.value(QStringLiteral("only")).toString();
    // These pointers lead into plan.points, so the list must not be changed or copied on write
    // until the listing is done. std::as_const in the loop below keeps the iteration from
    // detaching it.
    QList<const ing::Point *> selected;
    for (const ing::Point &p : std::as_const(plan.points)) {
        // A missing value, "всички" or an unknown one selects every point. "без позиция" means a
        // work point that no position cites, whether or not its note says why.
        const bool take = only == u"неразгледани" ? p.kind.isEmpty()
                          : only == ing::kPointWork     ? p.kind == ing::kPointWork
                          : only == u"без позиция"
                              ? p.kind == ing::kPointWork && !cited.contains(p.id)
                              : true;
        if (take)
            selected << &p;
    }
    const qint64 from = input.value(QStringLiteral("from")).toInteger(1);
    const qint64 limit = input.value(QStringLiteral("limit")).toInteger(150);
    // With 320 points selected, from 151 and limit 150, end is min(320, 300) = 300: the loop shows
    // indexes 150 to 299 and the last line offers the other 20 from 301. A from beyond the last
    // point leaves the loop without a step.
    const qint64 end = std::min<qint64>(selected.size(), from - 1 + limit); // one past the last shown
    QStringList lines;
    for (qint64 i = from - 1; i < end; ++i)
        lines << pointLine(*selected.at(i), cited);

    ToolResult r;
    if (!notes.isEmpty())
        r.text = notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    // The summary gets an empty priced bill here, while the two tools that classify points and set
    // the scope load the order's bill for it.
    r.text += engineeringSummary(plan, kc::Priced()) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    if (end < selected.size() && end >= from - 1)
        r.text += QStringLiteral("\n[Още %1 — from %2.]").arg(selected.size() - end).arg(from + limit);
    // Counts the whole plan, not the points that passed the filter or were shown.
    r.detail = QStringLiteral("%1 точки").arg(plan.points.size());
    return r;
}

QString ClassifySpecPointsTool::name() const
{
    return QStringLiteral("classify_spec_points");
}

QString ClassifySpecPointsTool::description() const
{
    return QStringLiteral(
        "Записва вида на точките от заданието: points — ids („Т1-Т25, Т30“), kind: „работа“ "
        "(изпълнима работа: проектиране, СМР, документ, изпитване, поддръжка — иска позиция или "
        "причина защо няма) или „без работа“ (описание, цел, условие, нормативна препратка); ref — "
        "по-точно цитиране, ако това на програмата не е вярно; note — при „работа“: защо няма "
        "позиция, при „без работа“: защо, ако звучи като задължение.");
}

QJsonObject ClassifySpecPointsTool::schema() const
{
    // Only ids is required of an element, so one can correct a citation or a note and leave the
    // kind alone.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "points": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "ids": {"type": "string", "description": "Т12 или Т1-Т25, Т30"},
          "kind": {"type": "string", "enum": ["работа", "без работа"]},
          "ref": {"type": "string", "description": "Как се цитира: „т. 5.2, булет 3“"},
          "note": {"type": "string"}
        },
        "required": ["ids"],
        "additionalProperties": false
      }
    }
  },
  "required": ["points"],
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString ClassifySpecPointsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return lockKey(context);
}

QString ClassifySpecPointsTool::icon() const
{
    return QStringLiteral("checklist");
}

QString ClassifySpecPointsTool::title(const QJsonObject &input) const
{
    const QJsonArray points = input.value(QStringLiteral("points")).toArray();
    if (points.size() == 1)
        return QStringLiteral("Разглежда %1").arg(points.first().toObject().value(QStringLiteral("ids")).toString());
    return QStringLiteral("Разглежда точките на заданието");
}

// Changes a local copy of the plan and stores it once, after two checks: every id list must read,
// and no direct position may lose its ground. A failure at either one leaves the stored plan as it
// was.
ToolResult ClassifySpecPointsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    int version = 0;
    ing::Plan plan = ing::load(context.store, context.orderId, &version);
    if (plan.points.isEmpty())
        return ToolResult::error(
            QStringLiteral("Заданието още не е разделено на точки — първо engineering_spec с файла."));

    QHash<QString, qsizetype> indexOf; // id → its first point
    // Walked from the end because insert replaces an earlier entry. If an id stands at indexes 3
    // and 9, 9 goes in first and 3 replaces it, so the first point wins.
    for (qsizetype i = plan.points.size() - 1; i >= 0; --i)
        indexOf.insert(plan.points.at(i).id, i);

    QStringList messages;
    int count = 0;
    // Elements are applied in order, so when two name the same point, the later one wins for the
    // fields it gives.
    for (const QJsonValue &v : input.value(QStringLiteral("points")).toArray()) {
        const QJsonObject element = v.toObject();
        QStringList ids;
        QString message;
        // A bad list skips its element but not the rest, so the caller gets the messages for all
        // bad elements in one answer.
        if (!ing::expandPoints(element.value(QStringLiteral("ids")).toString(), plan, &ids, &message)) {
            messages << message;
            continue;
        }
        for (const QString &id : std::as_const(ids)) {
            // expandPoints gives only ids that the plan holds, and indexOf covers every point, so
            // the lookup finds its entry. For an unknown id, value would return 0 and the edit
            // would land on the first point.
            ing::Point &p = plan.points[indexOf.value(id)];
            // Each field is tested by its key: an absent one keeps what the point has, while an
            // empty note that is given clears the old one.
            if (element.contains(QStringLiteral("kind")))
                p.kind = element.value(QStringLiteral("kind")).toString();
            if (element.contains(QStringLiteral("ref")))
                p.place = element.value(QStringLiteral("ref")).toString().simplified();
            if (element.contains(QStringLiteral("note")))
                p.note = element.value(QStringLiteral("note")).toString().simplified();
            // Counts edits rather than distinct points: "Т1-Т3" in one element and "Т2" in another
            // make 4.
            ++count;
        }
    }
    // Stops before the check of the positions, which would otherwise judge a plan with some of the
    // edits left out.
    if (!messages.isEmpty())
        return nothingWritten(messages);

    // A direct position must keep its ground, over the whole plan.
    for (const ing::Item &item : std::as_const(plan.items)) {
        // Positions of another nature may rest on a point without work; that is why the message
        // offers turning the position into an interpretation as a way out.
        if (item.nature != ing::kDirect)
            continue;
        for (const QString &id : item.basis) {
            const auto it = indexOf.constFind(id);
            // Checked after all edits, so only the final kind counts: a point set to "без работа"
            // and back to "работа" in the same call passes. A basis id that the plan lacks is
            // passed over here.
            if (it != indexOf.cend() && plan.points.at(*it).kind == ing::kPointNoWork)
                messages << QStringLiteral("%1 е основание на [%2] — не може да е „без работа“, освен ако "
                                           "позицията стане тълкуване или се махне.")
                                .arg(id, item.id);
        }
    }
    if (!messages.isEmpty())
        return nothingWritten(messages);

    QString error;
    if (!context.store->write(context.orderId, kDocId, ing::render(plan), context.by,
                              QStringLiteral("вид на %1 точки").arg(count), version, &error))
        return ToolResult::error(error);
    ToolResult r;
    r.text = QStringLiteral("Записани %1 точки. ").arg(count)
             + engineeringSummary(plan, kc::loadPriced(context.store, context.orderId));
    r.detail = QStringLiteral("%1 точки").arg(count);
    return r;
}
