/*
 * Drafts, stores and checks the bill of quantities for one of four parts of an order: structure,
 * architecture, timber or steel. A LoadedPart hides which book is in use: loadPart fills the slot
 * of the chosen part and builds the tables from it, and its methods switch on the part number.
 * Drafting calculates a proposal and writes nothing; setting parses a template, tests its queries
 * against the tables and saves it into the same book; checking recalculates the stored estimate
 * and offers the export buttons when there are no errors. Amounts are not stored with the tools
 * but calculated again on each run.
 */
#include "domains/kol/estimatetools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/calculate.h"
#include "domains/kol/ks/drafts.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/measuring.h"
#include "domains/kol/steelbook.h"

#include <QJsonArray>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Upper limit for the messages and notes that check_estimate puts in its short list of lines.
constexpr int kCardLines = 8;

// What a part decides: its document, the word messages put for it and the
// buttons its estimate offers.
struct PartInfo
{
    // Names the document that set_estimate writes; writesDocument puts it after the order's id.
    const char *docId;
    // Cyrillic text, so it has to be read as UTF-8, while the other fields are plain ASCII and are
    // read as Latin-1. The form fits after „на“ in the messages.
    const char *word;
    // This and the next two are action ids; check_estimate hands them on in this order when the
    // estimate has no errors.
    const char *open;
    const char *workbook;
    const char *quantities;
};

// The position in the table is the part number used by the switches of LoadedPart and by loadPart,
// so the rows cannot be reordered on their own.
const PartInfo &partInfo(int part)
{
    static const PartInfo parts[] = {
        {"kol", "конструкциите", "open-ks-kol", "save-ks-kol", "save-zmq"},
        {"kola", "архитектурата", "open-ks-arh", "save-ks-arh", "save-zmq-arh"},
        {"kold", "дървените конструкции", "open-ks-wood", "save-ks-wood", "save-zmq-wood"},
        {"kolm", "металните конструкции", "open-ks-metal", "save-ks-metal", "save-zmq-metal"},
    };
    // A number outside 0 to 3 falls back to the structural part, the same choice the default
    // branches below make: both 4 and −1 give the row of „kol“.
    return parts[part >= 0 && part < 4 ? part : 0];
}

QString partWord(int part)
{
    return QString::fromUtf8(partInfo(part).word);
}

// One part's book loaded for one run: only the slot of its part is filled.
struct LoadedPart
{
    int part = 0;
    // Set by the loader along with the book and passed on by save().
    int version = 0;
    kol::Book book;
    kol::ArhBook arh;
    kol::WoodBook wood;
    kol::SteelBook steel;
    QStringList messages; // the reader's, on the stored text
    // Built once from the loaded book; a later setEstimate does not rebuild them.
    kol::ks::Tables tables;

    // For the structural part either elements or reinforcement is enough, so an estimate can be
    // made from rebars alone.
    bool hasQuantities() const
    {
        switch (part) {
        case 1: return !arh.items.isEmpty();
        case 2: return !wood.items.isEmpty();
        case 3: return !steel.items.isEmpty();
        default: return !book.elements.isEmpty() || !book.rebars.isEmpty();
        }
    }
    // Returns a reference into the book held here, so it stays valid only while this object lives
    // and its slot is not replaced.
    const kol::ks::Estimate &estimate() const
    {
        switch (part) {
        case 1: return arh.estimate;
        case 2: return wood.estimate;
        case 3: return steel.estimate;
        default: return book.estimate;
        }
    }
    // Changes the copy in memory only; nothing reaches the store until save() is called.
    void setEstimate(const kol::ks::Estimate &estimate)
    {
        switch (part) {
        case 1: arh.estimate = estimate; break;
        case 2: wood.estimate = estimate; break;
        case 3: steel.estimate = estimate; break;
        default: book.estimate = estimate; break;
        }
    }
    // The type of the book selects the overload of draftFor, so each part gets its own proposal.
    // The stored estimate is not altered.
    kol::ks::Estimate draft() const
    {
        switch (part) {
        case 1: return kol::ks::draftFor(arh);
        case 2: return kol::ks::draftFor(wood);
        case 3: return kol::ks::draftFor(steel);
        default: return kol::ks::draftFor(book);
        }
    }
    // Writes the whole book of the part, not just its estimate, so everything the loader read goes
    // back with it. This is why set_estimate looks at the messages first.
    ToolResult save(const ToolContext &context, const QString &note) const
    {
        switch (part) {
        case 1: return saveArhBook(context, arh, version, note);
        case 2: return saveWoodBook(context, wood, version, note);
        case 3: return saveSteelBook(context, steel, version, note);
        default: return saveKolBook(context, book, version, note);
        }
    }
};

LoadedPart loadPart(const QJsonObject &input, const ToolContext &context)
{
    LoadedPart p;
    // The part is decided from both the input and the context. writesDocument asks the same
    // function, so the document it names is the one that run() loads and saves.
    p.part = kol::quantityPart(input, context);
    switch (p.part) {
    case 1:
        // The tables are made right after the load, from the same book; before it the slot is
        // empty and they would have no rows to offer the queries.
        p.arh = kol::loadArh(context.store, context.orderId, &p.version, &p.messages);
        p.tables = kol::ks::tablesFor(p.arh);
        break;
    case 2:
        p.wood = kol::loadWood(context.store, context.orderId, &p.version, &p.messages);
        p.tables = kol::ks::tablesFor(p.wood);
        break;
    case 3:
        p.steel = kol::loadSteel(context.store, context.orderId, &p.version, &p.messages);
        p.tables = kol::ks::tablesFor(p.steel);
        break;
    default:
        p.book = kol::loadBook(context.store, context.orderId, &p.version, &p.messages);
        p.tables = kol::ks::tablesFor(p.book);
        break;
    }
    return p;
}

QString noQuantitiesMessage(int part)
{
    return QStringLiteral("Още няма количества на %1 — първо ги извади от чертежите.")
        .arg(partWord(part));
}

int sectionCount(const kol::ks::Estimate &estimate)
{
    return int(estimate.sections.size());
}

// Shared by the three schemas, so the tools accept the same four words.
QJsonObject partProperty()
{
    QJsonObject part = JsonSchema::typed(
        "string", "Частта: konstruktivna (конструкции и армировка), arhitektura, darvo (дървени "
                  "конструкции) или metal (метални конструкции)");
    part.insert(QStringLiteral("enum"),
                QJsonArray{QStringLiteral("konstruktivna"), QStringLiteral("arhitektura"),
                           QStringLiteral("darvo"), QStringLiteral("metal")});
    return part;
}

} // namespace

namespace kol {

// Added to the error when a template cannot be read or has no rows, so the caller sees the
// expected form next to the failure. Only the first line takes the module's name; the rest are
// literal lines of a template.
QString estimateTemplateHint()
{
    return QStringList{
        QStringLiteral("Шаблонът се пише както в раздела „Сметка“ на %1:").arg(quantitiesModuleName()),
        QStringLiteral("СМЕТКА „Име“"),
        QStringLiteral("РАЗДЕЛ „КОФРАЖНИ РАБОТИ“"),
        QStringLiteral("РЕД „1.1“; „Кофраж за колони“; „кв.м“; ОБРАМЧВАНЕ ОТ „Колони*“ ПО [Ниво]"),
        QStringLiteral("РЕД „1.2“; „…“; „кв.м“; заявка; БЕЛЕЖКА „…“"),
        QStringLiteral("КРАЙ"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace kol

// draft_estimate

QString DraftEstimateTool::name() const
{
    return QStringLiteral("draft_estimate");
}

QString DraftEstimateTool::description() const
{
    return QStringLiteral(
               "Проект на количествената сметка на частта по намерените в документа видове (без "
               "да се записва): разделите, редовете с наименование, мярка и заявка на ЗМ Скрипт "
               "(както са в раздела „Сметка“ на %1) и сметнатите количества. Това е начало — "
               "прегледай наименованията по българската практика, мерките, класовете и редовете "
               "и запиши с set_estimate.")
        .arg(kol::quantitiesModuleName());
}

QJsonObject DraftEstimateTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject{{QStringLiteral("part"), partProperty()}},
                                    {QStringLiteral("part")});
}

QString DraftEstimateTool::icon() const
{
    return kol::familyIcon(name());
}

QString DraftEstimateTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult DraftEstimateTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const LoadedPart loaded = loadPart(input, context);
    // A draft is derived from what the book contains, so an empty book is refused with advice to
    // extract quantities first. No stored estimate is needed.
    if (!loaded.hasQuantities())
        return ToolResult::error(noQuantitiesMessage(loaded.part));
    const kol::ks::Estimate draft = loaded.draft();
    // Calculated with the same function and tables that set_estimate uses, so the amounts shown
    // are those the template would give if it were stored unchanged.
    const kol::ks::Result result = kol::ks::calculate(draft, loaded.tables);
    ToolResult r;
    // The template stands between fences, apart from the results, so that it can be copied,
    // corrected and sent to set_estimate as it is.
    r.text = QStringList{QStringLiteral("Проект (не е записан):"), QStringLiteral("```"),
                         kol::ks::formatTemplate(draft), QStringLiteral("```"),
                         QStringLiteral("Количествата по него:"), kol::ks::resultText(result),
                         QString(), QStringLiteral("Прегледай, поправи и запиши с set_estimate.")}
                 .join(QLatin1Char('\n'));
    r.detail = QStringLiteral("%1 в %2").arg(bgnum::counted(draft.rowCount(), QStringLiteral("ред"), QStringLiteral("реда")), bgnum::counted(sectionCount(draft), QStringLiteral("раздел"), QStringLiteral("раздела")));
    return r;
}

// set_estimate

QString SetEstimateTool::name() const
{
    return QStringLiteral("set_estimate");
}

QString SetEstimateTool::description() const
{
    return QStringLiteral(
        "Записва количествената сметка на частта — целия шаблон СМЕТКА … КРАЙ (заменя "
        "предишната). Всеки ред: РЕД „код“; „наименование“; „мярка“; заявка [; БЕЛЕЖКА „…“]. "
        "Заявката е над таблиците МАРКИРОВКИ и АРМИРОВКА. Кратко: израз ОТ „Предмет*“ [И "
        "„Предмет*“] [КЪДЕТО …] — сумата по маркировките с този предмет (* и ? — шаблони). "
        "Пълно: СУМА/БРОЙ/СРЕДНО/НАЙ-МАЛКО/НАЙ-МНОГО … ОТ МАРКИРОВКИ|АРМИРОВКА КЪДЕТО …; "
        "НЕТО „Вид“ (без „Вид — отвори“); РЕД код (количеството на друг ред); ПО поле (разгъва "
        "реда по стойностите: ПО [Ниво], ПО ЧЕРТЕЖ; {} в наименованието е стойността); "
        "ЗАКРЪГЛИ n [НАГОРЕ]; РЪЧНО число „бележка“; ПО ВП. Полета на МАРКИРОВКИ: ПРЕДМЕТ, ВИД "
        "(площ, дължина, полилиния, брой, армировка, през стъпка), ЧЕРТЕЖ, СТРАНИЦА, МЯРКА, "
        "КОЛИЧЕСТВО, ДЪЛЖИНА, ПЕРИМЕТЪР, ПЛОЩ, ОБЕМ, ОБРАМЧВАНЕ, БРОЙ, ТЕГЛО, ВИСОЧИНА, "
        "ШИРИНА, НАКЛОН, К_НАКЛОН, МАТЕРИАЛ („дърво“, „стомана“), ПРОФИЛ, СЕМЕЙСТВО, КЛАС, "
        "МАРКА, БРОЙ_МАРКИ, КГ_М, ПОВЪРХНОСТ, ДЕБЕЛИНА, ПЛЪТНОСТ, ЗАПИС, БЕЛЕЖКА и колоните "
        "[Елемент], [Ниво]. Архитектурата има и [Раздел], [Ширина], [Височина] (на един брой), "
        "а предметът на отворите е „Вид — отвори“; дървото — [Раздел] и [Сечение]; металът — "
        "[Раздел] (ВИД „брой“ е крепежът). ТЕГЛО (kg) и ПОВЪРХНОСТ (m²) са по броя на марката; "
        "ДЪЛЖИНА, ПЛОЩ, БРОЙ и КОЛИЧЕСТВО са за една марка — за всички марки умножи по "
        "БРОЙ_МАРКИ. Полета на АРМИРОВКА: ЕЛЕМЕНТ, КЛАС („N“/„ф“), Ø, ЕЛЕМЕНТИ, ПРЪТИ, L, "
        "ДЪЛЖИНА, КГ_М, ТЕГЛО, ФОРМА. Програмата смята като Zamrik (закръглява само крайното "
        "количество по мярката: кв.м, куб.м, м — 2; бр, кг — 0; т — 3) и НЕ записва сметка с "
        "грешна заявка.");
}

QJsonObject SetEstimateTool::schema() const
{
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("part"), partProperty()},
                    {QStringLiteral("template"),
                     JsonSchema::typed("string", "Целият шаблон СМЕТКА … КРАЙ")}},
        {QStringLiteral("part"), QStringLiteral("template")});
}

// For an order with id 7 and the timber part the result is 7/kold.
QString SetEstimateTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return context.orderId + QLatin1Char('/')
           + QString::fromLatin1(partInfo(kol::quantityPart(input, context)).docId);
}

QString SetEstimateTool::icon() const
{
    return kol::familyIcon(name());
}

QString SetEstimateTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult SetEstimateTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    // Not const like in the other two tools, because the parsed estimate is put into it before
    // saving.
    LoadedPart loaded = loadPart(input, context);
    if (!loaded.hasQuantities())
        return ToolResult::error(noQuantitiesMessage(loaded.part));

    kol::ks::Estimate estimate;
    QList<QString> parseErrors;
    // Reading stops the call here with the list of parse errors; the queries are tested only in a
    // template that could be read as a whole.
    if (!kol::ks::parseTemplate(input.value(QStringLiteral("template")).toString(), &estimate,
                                &parseErrors))
        return ToolResult::error(QStringLiteral("Шаблонът не се чете:\n- ")
                                 + QStringList(parseErrors).join(QStringLiteral("\n- "))
                                 + QLatin1Char('\n') + kol::estimateTemplateHint());
    // A template may parse and still bring nothing: no sections, or sections without a single row.
    // Storing it would replace the previous estimate with an empty one.
    if (estimate.sections.isEmpty() || estimate.rowCount() == 0)
        return ToolResult::error(QStringLiteral("Сметката няма редове.\n")
                                 + kol::estimateTemplateHint());

    QStringList lines;
    for (const kol::ks::Section &section : estimate.sections) {
        for (const kol::ks::TemplateRow &row : section.rows) {
            // An empty message means the query is accepted. Otherwise the row is listed with its
            // code, name and query, and the loop goes on, so all rejected queries are reported in
            // one answer.
            const QString message = kol::ks::checkQuery(row.query);
            if (!message.isEmpty())
                lines << QStringLiteral("ред %1 („%2“): %3 — %4")
                             .arg(row.code.trimmed(), row.name.trimmed(), row.query, message);
        }
    }
    // Runs even when some queries were already rejected, so errors that appear only against the
    // tables are reported in the same answer.
    const kol::ks::Result result = kol::ks::calculate(estimate, loaded.tables);
    for (const kol::ks::ResultMessage &m : result.messages) {
        // Warnings do not prevent saving; they are counted in the detail of the answer.
        if (!m.error)
            continue;
        // The space at the end keeps codes apart: the prefix for row 1.1 does not match a line
        // about row 1.10.
        const QString prefix = QStringLiteral("ред %1 ").arg(m.code);
        bool reported = false;
        // A row that already has a line is not listed a second time for its calculation error. A
        // message without a code belongs to no row and is therefore added regardless.
        for (const QString &line : std::as_const(lines))
            reported = reported || (!m.code.isEmpty() && line.startsWith(prefix));
        if (!reported)
            lines << m.text;
    }
    // One faulty query refuses the whole template, and the estimate stored before stays in force.
    if (!lines.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано — грешки в заявките:\n- ")
                                 + lines.join(QStringLiteral("\n- ")));

    // Writing the parsed book back would delete the lines its reader skipped.
    if (!loaded.messages.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано: текстът на %1 има редове, "
                                                "които програмата не разбира, и записът би ги "
                                                "изтрил:\n- ")
                                     .arg(partWord(loaded.part))
                                 + loaded.messages.join(QStringLiteral("\n- ")));

    // Done only after every check has passed. The new estimate replaces the previous one entirely;
    // rows left out of the template are gone.
    loaded.setEstimate(estimate);
    const int rows = estimate.rowCount();
    const ToolResult saved = loaded.save(context, QStringLiteral("сметка: %1 реда").arg(rows));
    if (saved.isError)
        return saved;
    // The answer reuses the result calculated before saving, since neither the tables nor the
    // estimate have changed in between.
    ToolResult r;
    r.text = QStringLiteral("Сметката на %1 е записана (%2 в %3):\n%4")
                 .arg(partWord(loaded.part), bgnum::counted(rows, QStringLiteral("ред"), QStringLiteral("реда")),
                      bgnum::counted(sectionCount(estimate), QStringLiteral("раздел"), QStringLiteral("раздела")), kol::ks::resultText(result));
    const int warnings = result.warnings();
    // The part about warnings appears only when there are some: „12 реда · внимание 2“, otherwise
    // just „12 реда“.
    r.detail = QStringLiteral("%1 реда%2").arg(QString::number(rows),
                                               warnings > 0 ? QStringLiteral(" · внимание %1").arg(warnings)
                                                            : QString());
    return r;
}

// check_estimate

QString CheckEstimateTool::name() const
{
    return QStringLiteral("check_estimate");
}

QString CheckEstimateTool::description() const
{
    return QStringLiteral(
               "Количествената сметка на частта: редовете със сметнатите количества, както ще "
               "излязат в Excel и в раздела „Сметка“ на %1, сборовете по раздели и проверките "
               "(маркировки извън всички редове, мярка срещу заявката, непознат предмет). Когато "
               "няма грешки — бутоните „Запази в Excel…“ и „Запази в Zamrik…“ (.zmq със "
               "сметката).")
        .arg(kol::quantitiesModuleName());
}

QJsonObject CheckEstimateTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject{{QStringLiteral("part"), partProperty()}},
                                    {QStringLiteral("part")});
}

QString CheckEstimateTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckEstimateTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult CheckEstimateTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const LoadedPart loaded = loadPart(input, context);
    // Refers into loaded, which therefore has to stay alive until the end of the function.
    const kol::ks::Estimate &estimate = loaded.estimate();
    // Tests for a stored estimate rather than for quantities, so a book whose items were removed
    // later can still be checked.
    if (estimate.sections.isEmpty())
        return ToolResult::error(
            QStringLiteral("Сметката на %1 още не е записана — draft_estimate и set_estimate.")
                .arg(partWord(loaded.part)));
    const kol::ks::Result result = kol::ks::calculate(estimate, loaded.tables);
    ToolResult r;
    r.text = kol::ks::resultText(result);
    // Only the steel part has these notes. They are appended to the text and to the short list but
    // do not count as errors, so they do not hold back the buttons.
    const QStringList notes = loaded.part == 3 ? kol::steelEstimateIssues(loaded.steel) : QStringList();
    if (!notes.isEmpty())
        r.text += QStringLiteral("\nЗабележките на чертежите:\n- ") + notes.join(QStringLiteral("\n- "));
    const int errors = result.errors();
    // Warnings leave the export open; a single error withdraws both the buttons and the sentence
    // that tells the user about them, so the text never mentions buttons that are not shown.
    if (errors == 0) {
        const PartInfo &info = partInfo(loaded.part);
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли сметката с бутоните "
                                 "под този инструмент: „Запази в Excel…“ (по образеца на КС, с "
                                 "лист „Изчисления“) и „Запази в Zamrik…“ (.zmq — сметката е в "
                                 "раздела „Сметка“ на %1). Ти не записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        // The ids come from the row of the loaded part, so the buttons act on the same part whose
        // estimate was just calculated.
        r.ui = QVariantMap{{QStringLiteral("actions"),
                            QVariantList{QString::fromLatin1(info.open),
                                         QString::fromLatin1(info.workbook),
                                         QString::fromLatin1(info.quantities)}}};
    }
    r.detail = QStringLiteral("%1 реда · грешки %2 · внимание %3")
                   .arg(estimate.rowCount())
                   .arg(errors)
                   .arg(result.warnings());
    // Messages of the calculation come before the notes and the cut is made afterwards: with 6
    // messages and 5 notes, all 6 messages and the first 2 notes are kept. The text above still
    // has all the notes.
    QStringList card;
    for (const kol::ks::ResultMessage &m : result.messages)
        card << m.text;
    card << notes;
    r.lines = card.mid(0, kCardLines);
    return r;
}
