/*
 * Brings a finished proposal, written outside the program, into an order in two calls. The first
 * reads the attached file, stores its parts and answers with the parts and the numbered
 * requirements. The second assigns parts to requirements and has the chapters written from the
 * stored parts. The import record in the order store links the two calls, so the second applies
 * only when that record belongs to the same file. Requirements must exist before either call.
 */
#include "domains/tp/importtptool.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "core/safepath.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulestore.h"
#include "domains/tp/assembly/tpimport.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace importtptool_detail {

// One line per part for the agent to judge its content by: number, title, characters,
// images/tables and the beginning of the text. For example "3 · Организация · 5400 зн. · 2/1 ·
// ..." has 2 images and 1 table. Title and beginning are cut to 120 and 220 characters to keep the
// answer short.
QString partLines(const tp::ImportedTp &imported)
{
    // Without the multiline option ^ matches only at the very start, so only the leading heading
    // goes, which the title already shows. Headings further down the part stay.
    static const QRegularExpression headLine(QStringLiteral("^#+[^\\n]*\\n"));
    QString out;
    for (const tp::ImportedPart &p : imported.parts) {
        QString start = p.text;
        start.remove(headLine);
        out += QStringLiteral("%1 · %2 · %3 зн. · %4/%5 · %6\n")
                   .arg(QString::number(p.no), p.title.left(120), QString::number(p.chars),
                        QString::number(p.images), QString::number(p.tables),
                        start.simplified().left(220));
    }
    return out;
}

// Numbers the requirements from 1, in their stored order, for use in assign; 0 stays free for the
// cover and introduction.
QString requirementLines(const tp::Requirements &requirements)
{
    QString out;
    int n = 0;
    for (const tp::Requirement &r : requirements.items) {
        // Sub-points are shown in brackets as a help for the choice and get no number of their
        // own, so a part is assigned to the whole requirement: "2. Срок [подточки: етапи;
        // ресурси]".
        QString sub;
        if (!r.subpoints.isEmpty()) {
            QStringList texts;
            for (const tp::Requirement &s : r.subpoints)
                texts << s.title.left(80);
            sub = QStringLiteral(" [подточки: %1]").arg(texts.join(QStringLiteral("; ")));
        }
        out += QStringLiteral("%1. %2%3\n").arg(QString::number(++n), r.title.left(200), sub);
    }
    return out;
}

// A schedule to compare the text with, when the proposal has none: the first
// attached schedule file that reads with tasks.
QString scheduleNote(OrderStore *store, const QString &orderId, const QString &ownFile, const QString &by)
{
    // A schedule with tasks is already there: it is kept, and the empty result adds nothing to the
    // answer.
    if (!tp::loadSchedule(store, orderId).tasks.isEmpty())
        return QString();
    const QString dir = store->orderDir(orderId);
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString file = input.value(QStringLiteral("file")).toString();
        // The proposal being imported is itself an input of the order and must not be taken for
        // its schedule.
        if (file == ownFile)
            continue;
        const QString path = safepath::join(dir, file);
        // An input whose path does not resolve, or that is no schedule file, is passed over
        // without a word.
        if (path.isEmpty() || !tp::isScheduleFile(path))
            continue;
        QString error;
        QString kind;
        // The error text is not reported: a file that gives no tasks only means that the next
        // input is tried.
        const tp::Schedule schedule = tp::readScheduleFile(path, &error, &kind);
        if (schedule.tasks.isEmpty())
            continue;
        const QString name = input.value(QStringLiteral("name")).toString();
        // A schedule that cannot be stored does not fail the import either; the search moves on to
        // the next input.
        if (!tp::storeSchedule(store, orderId, schedule, name,
                               QStringLiteral("входящ документ „%1“").arg(name), by, &error, path))
            continue;
        return QStringLiteral("Графикът „%1“ (%2) е внесен за сверката с текста.\n").arg(name, kind);
    }
    // Reached only when no input gave a schedule. If this document has at least one version, the
    // agent is told to import the schedule from it before the check; otherwise the answer says
    // that the text is not compared with a schedule.
    if (store->version(orderId, QStringLiteral("lkg")) >= 1)
        return QStringLiteral("Няма внесен график — преди run_check внеси графика на програмата: "
                              "import_schedule с from_lkg: true.\n");
    return QStringLiteral("По поръчката няма график — текстът не се сверява с график.\n");
}

} // namespace importtptool_detail

QString ImportTpTool::name() const
{
    return QStringLiteral("import_tp");
}

QString ImportTpTool::sections() const
{
    return QStringLiteral("03");
}

// This text tells the agent the protocol that run() follows: requirements first, then input alone,
// then input with assign, and replace only with the user's consent. A change to these rules in
// run() has to be made here as well.
QString ImportTpTool::description() const
{
    return QStringLiteral(
        "Внася ГОТОВО техническо предложение (прикачено .docx или .pdf — писано извън програмата или "
        "поправяно в Word) за проверка: програмата го дели на части по заглавията му; ти разпределяш "
        "частите по изискванията от методиката (assign: част → изискване; 0 — корица/увод; изискване "
        "може да има няколко части; част, която не отговаря на нищо — не я подавай) и програмата "
        "записва главите на ТП (заглавието — изискването дословно, частите — отдолу) — все едно ги е "
        "писала. После run_check — същата проверка като при писането (методиката, графикът, КСС, ТС, "
        "договорът, образецът, остатъци от други обекти, целият документ). Без изисквания от "
        "методиката първо write_requirements. Първо извикване — само input (виждаш частите и "
        "изискванията); второ — input и assign. Ако по поръчката вече има глави, писани в програмата "
        "— replace: true само след съгласие на потребителя.");
}

// One schema serves both calls, so only input is required; run() tells the calls apart by the
// presence of assign. The minimum of 0 for a requirement admits the number for cover and
// introduction.
QJsonObject ImportTpTool::schema() const
{
    QJsonObject input = JsonSchema::typed("string");
    input.insert(QStringLiteral("description"), QStringLiteral("Прикаченото готово ТП (.docx или .pdf)"));
    QJsonObject part = JsonSchema::typed("integer");
    part.insert(QStringLiteral("minimum"), 0);
    QJsonObject requirement = JsonSchema::typed("integer");
    requirement.insert(QStringLiteral("minimum"), 0);
    requirement.insert(QStringLiteral("description"), QStringLiteral("№ на изискването; 0 — корица/увод"));
    const QJsonObject pair = JsonSchema::objectSchema(
        {{QStringLiteral("part"), part}, {QStringLiteral("requirement"), requirement}},
        {QStringLiteral("part"), QStringLiteral("requirement")});
    QJsonObject replace = JsonSchema::typed("boolean");
    replace.insert(QStringLiteral("description"), QStringLiteral("Замества главите, писани в програмата"));
    return JsonSchema::objectSchema({{QStringLiteral("input"), input},
                                     {QStringLiteral("assign"), JsonSchema::arrayOf(pair)},
                                     {QStringLiteral("replace"), replace}},
                                    {QStringLiteral("input")});
}

QString ImportTpTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The call without assign is meant to list parts, so no chapter is named for it.
    if (!input.contains(QStringLiteral("assign")))
        return QString();
    // An assignment can write several chapters, but one id has to be returned, so the first
    // chapter stands for them. For an order "A7" the result is "A7/tp/glava-01".
    return context.orderId + QStringLiteral("/tp/glava-01");
}

QString ImportTpTool::icon() const
{
    return QStringLiteral("upload_file");
}

QString ImportTpTool::title(const QJsonObject &input) const
{
    // The same test as in run(): the presence of assign tells the second call from the first.
    if (input.contains(QStringLiteral("assign")))
        return QStringLiteral("Нагласява внесеното ТП по изискванията");
    return QStringLiteral("Внася готово ТП „%1“").arg(input.value(QStringLiteral("input")).toString());
}

// Checks the order, the requirements, the input and the consent to replace, in this order, and
// returns at the first that fails, before anything is written. Then it either applies the
// assignment to the stored import or reads the file and stores its parts.
ToolResult ImportTpTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = importtptool_detail;
    OrderStore *store = context.store;
    const QString orderId = context.orderId;
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const tp::Requirements requirements =
        tp::parseRequirements(store->document(orderId, QStringLiteral("tp/iziskvania")));
    // The requirements are needed by both calls: their titles go to the reader, and their numbers
    // are the targets of the assignment.
    if (requirements.items.isEmpty())
        return ToolResult::error(QStringLiteral(
            "Няма изисквания от методиката за оценка — първо ги извлечи дословно с write_requirements "
            "(read_order_file на методиката), после import_tp."));
    const QString given = input.value(QStringLiteral("input")).toString().trimmed();
    // The text given by the agent serves only for the lookup. From here on the file and name of
    // the record found are used.
    const QJsonObject record = store->findInput(orderId, given);
    if (record.isEmpty())
        return ToolResult::error(QStringLiteral("Няма входящ документ „%1“. Вижте списъка с get_order.").arg(given));
    const QString file = record.value(QStringLiteral("file")).toString();
    const QString name = record.value(QStringLiteral("name")).toString();
    // The record's path stays inside the order folder; an unsafe one reads
    // as a file that does not open.
    const QString path = safepath::join(store->orderDir(orderId), file);
    const QJsonObject info = tp::importInfo(store, orderId);
    // True only when the stored import came from this very file. After an import of another
    // document, the part numbers would refer to the wrong text.
    const bool stored = !info.isEmpty() && info.value(QStringLiteral("file")).toString() == file;
    // Tests for the key, not its content: an empty list also counts as an assignment.
    const bool hasAssign = input.contains(QStringLiteral("assign"));
    // The user's consent given with the first call holds for the second.
    const bool replace = input.value(QStringLiteral("replace")).toBool()
                         || (stored && info.value(QStringLiteral("replace")).toBool());

    int written = 0;
    // Counts only chapter ids with at least one version; base chapters and other documents do not
    // stand in the way of an import.
    for (const QString &id : store->documentIds(orderId))
        if (TpChapterDocument::isChapterId(id) && store->version(orderId, id) >= 1)
            ++written;
    // Asks for consent only while the chapters do not come from an import. With 4 chapters, no
    // earlier import and no replace, the call ends here; once isImported holds, the import can be
    // repeated without asking.
    if (written > 0 && !tp::isImported(store, orderId) && !replace)
        return ToolResult::error(
            QStringLiteral("По поръчката има %1, писани в програмата — вносът ще ги замести (историята "
                           "им остава). Попитай потребителя и повтори с replace: true.")
                .arg(bgnum::counted(written, QStringLiteral("глава"), QStringLiteral("глави"))));

    // Both conditions are needed: the part numbers have meaning only against the stored parts of
    // this file. Otherwise the file is read below.
    if (hasAssign && stored) {
        QList<QPair<int, int>> pairs;
        for (const QJsonValue &v : input.value(QStringLiteral("assign")).toArray()) {
            // A missing or non-numeric value becomes 0 through toInt. The pairs are passed on in
            // the given order, repeated ones included; applyImport decides whether they are
            // accepted.
            const QJsonObject o = v.toObject();
            pairs.append({o.value(QStringLiteral("part")).toInt(), o.value(QStringLiteral("requirement")).toInt()});
        }
        QStringList notes;
        QString error;
        if (!tp::applyImport(store, orderId, pairs, context.by, &notes, &error))
            return ToolResult::error(error);
        ToolResult r;
        // scheduleNote does more than word the answer: it may store a schedule from the order's
        // inputs. It is called only after the chapters were applied, so a refused assignment
        // leaves the schedule alone.
        r.text = QStringLiteral("Внесеното ТП „%1“ е нагласено по изискванията — главите са записани.\n")
                     .arg(info.value(QStringLiteral("source")).toString())
                 + d::scheduleNote(store, orderId, file, context.by);
        // Remarks from applyImport do not fail the call; they are shown to the agent one per line.
        if (!notes.isEmpty())
            r.text += notes.join(QLatin1Char('\n')) + QLatin1Char('\n');
        r.text += QStringLiteral("Сега run_check — проверката е същата като при писането; поправки в главите не "
                                 "правиш (ТП е готово): докладвай на потребителя какво да промени в "
                                 "оригиналния документ.");
        // Counts the pairs, not the chapters: 5 pairs give "5 части" even when two of them go to
        // the same requirement or one to the cover.
        r.detail = QStringLiteral("%1 по изискванията").arg(bgnum::counted(pairs.size(), QStringLiteral("част"), QStringLiteral("части")));
        return r;
    }

    // Only the titles of the requirements themselves are collected; sub-points are left out.
    QStringList headings;
    for (const tp::Requirement &r : requirements.items)
        headings << r.title;
    tp::ImportedTp imported = tp::readFinishedTp(path, name, headings);
    if (!imported.ok)
    {
        // A reason that names the document already is not prefixed again.
        const QString named = QStringLiteral("„%1“").arg(name);
        return ToolResult::error(imported.error.startsWith(named) ? imported.error
                                                                  : named + QStringLiteral(": ") + imported.error);
    }
    // Has to be set before storing: the next call compares the file in the import record with that
    // of the input to recognise this import.
    imported.file = file;
    QString error;
    // Passes the flag of this call alone, not the combined value above, which may come from an
    // earlier record.
    if (!tp::storeImport(store, orderId, imported, context.by, &error,
                         input.value(QStringLiteral("replace")).toBool()))
        return ToolResult::error(error);
    // The agent sent an assignment, but no import of this file was stored, so its numbers may not
    // fit the parts just read. The new import stays stored although an error is returned, and the
    // same call with fresh numbers then finds it. The parts are listed again for that purpose.
    if (hasAssign)
        return ToolResult::error(
            QStringLiteral("Документът е внесен наново — виж частите по-долу и подай assign отново.\n")
            + d::partLines(imported));
    ToolResult r;
    // Gives the agent both lists it needs for the second call, the parts and the numbered
    // requirements. For a PDF it adds that only the text was taken.
    r.text = QStringLiteral("Внесено „%1“ (%2): %3.%4\n\nЧАСТИ (№ · заглавие · знаци · снимки/таблици · "
                            "начало):\n")
                 .arg(imported.source, imported.format, bgnum::counted(imported.parts.size(), QStringLiteral("част"), QStringLiteral("части")),
                      imported.format == QLatin1String("pdf")
                          ? QStringLiteral(" От PDF — само текстът (без форматирането, снимките и колонтитулите).")
                          : QString())
             + d::partLines(imported) + QStringLiteral("\nИЗИСКВАНИЯ ОТ МЕТОДИКАТА:\n")
             + d::requirementLines(requirements)
             + QStringLiteral("\nРазпредели частите по изискванията по съдържание (не по реда): import_tp с "
                              "input и assign. Изискване, на което ТП не отговаря — без част (проверката ще "
                              "го отчете).");
    r.detail = bgnum::counted(imported.parts.size(), QStringLiteral("част"), QStringLiteral("части"));
    return r;
}
