/*
 * Turns one .docx, attached to the order or kept in the library folder, into the order's base
 * chapters and answers with their list. run() resolves the one given argument to a Source, checks
 * the file, decomposes it, stores the chapters and composes the answer. A failure before the
 * storing step ends the call with an error text, while an incomplete store may end only in a
 * warning. The helpers keep no state, and the tool holds just the callback that gives the library
 * root, which is asked anew at each use.
 */
#include "domains/tp/knowledge/decomposetool.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "core/safepath.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/knowledge/basechapterstore.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace decomposetool_detail {

// The Word file to decompose and where it came from; `error` set when the
// arguments name none.
struct Source
{
    QString file;
    QString label;
    QString error;
};

// The path on disk comes from the order's record, not from the model's argument, which serves only
// to find that record. The two failures differ: an empty record means there is no such document,
// an empty joined path means that the recorded file can't be resolved under the order's folder.
Source fromInput(const OrderStore *store, const QString &orderId, const QString &input)
{
    const QJsonObject record = store->findInput(orderId, input);
    if (record.isEmpty())
        return {{}, {}, QStringLiteral("Няма входящ документ „%1“. Вижте списъка с get_order.").arg(input)};
    const QString rel = record.value(QStringLiteral("file")).toString();
    const QString file = safepath::join(store->orderDir(orderId), rel);
    if (file.isEmpty())
        return {{}, {}, QStringLiteral("Файлът не е намерен: %1").arg(QFileInfo(rel).fileName())};
    return {file, QStringLiteral("входящ документ „%1“").arg(record.value(QStringLiteral("name")).toString()), {}};
}

// Here the path comes straight from the tool's arguments, so it has to pass two checks, and both
// refusals give the same text. The root is tested first because without a chosen folder there is
// nothing to join the path to.
Source fromLibrary(const QString &root, const QString &path)
{
    if (root.isEmpty())
        return {{}, {}, QStringLiteral("Базата с технически не е избрана в настройките.")};
    const QString unsafe = QStringLiteral("Пътят трябва да е относителен спрямо папката на базата — без „..“.");
    if (!tp::isSafeRelativePath(path))
        return {{}, {}, unsafe};
    // The checked join also refuses hidden parts and links out of the root.
    const QString file = safepath::join(root, path);
    if (file.isEmpty())
        return {{}, {}, unsafe};
    return {file, QStringLiteral("базата: %1").arg(path), {}};
}

// The file's own failures: missing, a folder, not a Word 2007+ document.
QString fileError(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("Файлът не е намерен: %1").arg(info.fileName());
    // Lower case lets "Plan.DOCX" pass. suffix() takes only what follows the last dot, so
    // "plan.docx.pdf" gives "pdf" and is refused. Only the name is judged here; unreadable content
    // shows up later in the ok flag of decomposeDocx.
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("docx") && suffix != QLatin1String("docm"))
        return QStringLiteral("Основата се разлага от .docx (Word). Помолете потребителя да запише „%1“ като .docx.")
            .arg(info.fileName());
    return {};
}

ToolResult answer(const tp::Decomposition &d, bool stored, const QString &storeError)
{
    ToolResult r;
    int checks = 0;
    for (const tp::DecomposedChapter &c : d.chapters) {
        r.lines << QStringLiteral("%1 — %2").arg(TpBaseChapterDocument::baseId(c.number), c.title);
        // The per-chapter counts are summed for the detail text: chapters with 2, 0 and 3 give 5.
        checks += c.checks;
    }
    r.text = d.composition
        + QStringLiteral("\nГлавите са документи tp/osnova-NN — четат се с read_document (със section — "
                         "само раздел). Снимките са в snimki/osnova/. ⟦ПРОВЕРИ⟧ отбелязва фактите на "
                         "стария обект — сверяват се с документите на тази поръчка.");
    // An incomplete store still yields a normal result, because run() gets here only if at least
    // one chapter passes. The warning keeps the reader from taking the whole base as saved.
    if (!stored)
        r.text += QStringLiteral("\n\nВНИМАНИЕ: ") + storeError;
    // The arg() call with two strings fills %1 and %2 in one pass, which leaves %3 as the lowest
    // marker for the number that follows.
    r.detail = QStringLiteral("%1 · %2 · %3 за проверка")
                   .arg(bgnum::counted(d.chapters.size(), QStringLiteral("глава"), QStringLiteral("глави")), bgnum::counted(d.images.size(), QStringLiteral("снимка"), QStringLiteral("снимки")))
                   .arg(checks);
    return r;
}

} // namespace decomposetool_detail

DecomposeBaseTool::DecomposeBaseTool(RootSource root)
    : m_root(std::move(root))
{
}

// Calling an empty std::function would throw, so a missing callback counts as an empty root. That
// blocks only the path argument; an attached file is still decomposed.
QString DecomposeBaseTool::root() const
{
    return m_root ? m_root() : QString();
}

QString DecomposeBaseTool::name() const
{
    return QStringLiteral("decompose_base");
}

QString DecomposeBaseTool::sections() const
{
    return QStringLiteral("03");
}

QString DecomposeBaseTool::description() const
{
    return QStringLiteral(
        "Разлага собствена разработка .docx (по правилата на умението за ТП): "
        "главите по Заглавие 1 / „ЧАСТ …“ или по удебелените заглавия с ГЛАВНИ букви, заглавия "
        "от удебелен текст, таблиците (каре, мярка, заместител {{tablica: ⟦ГРАФИК…⟧}} на стария "
        "график, механизацията), всички снимки (и в таблиците) с ⟦НАДПИС⟧ и коментар „в базата: "
        "<път>“ за вече известните, ⟦ПРОВЕРИ⟧ на фактите на стария обект и имената му (адреси, "
        "УПИ, кадастър, фирми). По умението v5 цяла разработка е гръбнак само ако е от същия "
        "възложител и вид обект и потребителят я потвърди; иначе главите ѝ са кандидати до "
        "вариантите от select_variants. Подай input — прикачен файл, или path — спрямо корена на "
        "базата (оригиналите са в „ВСИЧКИ РАБОТНИ ПРОГРАМИ/…“, името — от own_development или "
        "реда ИЗТОЧНИК). Главите стават документи tp/osnova-NN (read_document); копието на "
        "стария текст — stari/osnova.md; новото разлагане замества старата основа.");
}

// No required list is passed, since the rule is one property or the other; run() enforces it.
QJsonObject DecomposeBaseTool::schema() const
{
    QJsonObject input = JsonSchema::typed("string");
    input.insert(QStringLiteral("description"), QStringLiteral("Прикачен .docx (името или част от него)"));
    QJsonObject path = JsonSchema::typed("string");
    path.insert(QStringLiteral("description"), QStringLiteral("Файл .docx в базата с технически, относителен път"));
    return JsonSchema::objectSchema({{QStringLiteral("input"), input}, {QStringLiteral("path"), path}});
}

// The key depends on the order alone, whatever the input, because each decomposition replaces the
// same base. Two calls with different files therefore name the same document.
QString DecomposeBaseTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QStringLiteral("/tp/osnova");
}

QString DecomposeBaseTool::icon() const
{
    return QStringLiteral("inventory_2");
}

QString DecomposeBaseTool::title(const QJsonObject &input) const
{
    const QString given = input.value(QStringLiteral("input")).toString();
    // A path is cut to its last part at either kind of slash, so "A/B/plan.docx" shows as
    // "plan.docx".
    const QString shown = !given.isEmpty()
        ? given
        : input.value(QStringLiteral("path")).toString().section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    return QStringLiteral("Разлага основата „%1“").arg(shown);
}

ToolResult DecomposeBaseTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = decomposetool_detail;
    OrderStore *store = context.store;
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString given = input.value(QStringLiteral("input")).toString().trimmed();
    const QString path = input.value(QStringLiteral("path")).toString().trimmed();
    // Equal emptiness means both or neither, and both cases are refused. From here on exactly one
    // argument is non-empty, so the choice below tests only the first. Trimming beforehand makes
    // an argument of spaces count as missing.
    if (given.isEmpty() == path.isEmpty())
        return ToolResult::error(
            QStringLiteral("Подай или input (прикачен .docx), или path (файл в базата) — едното от двете."));
    const d::Source source =
        !given.isEmpty() ? d::fromInput(store, context.orderId, given) : d::fromLibrary(root(), path);
    if (!source.error.isEmpty())
        return ToolResult::error(source.error);
    if (const QString error = d::fileError(source.file); !error.isEmpty())
        return ToolResult::error(error);
    const tp::Decomposition decomposition = tp::decomposeDocx(source.file, tp::decomposeOptions(root()));
    if (!decomposition.ok)
        return ToolResult::error(decomposition.error);
    // Asked before storeBase, so the answer describes the order as it was before this call wrote
    // to it.
    const bool writable = tp::anyBaseChapterPasses(store, decomposition);
    QString error;
    const bool stored = tp::storeBase(store, context.orderId, decomposition, source.label, context.by, &error);
    // storeBase runs even if no chapter passes, because it supplies the error text returned here.
    // With a passing chapter, a failed store becomes a warning inside the answer instead.
    if (!writable)
        return ToolResult::error(error);
    return d::answer(decomposition, stored, error);
}
