// The agent's price tools that read: price_library, price_columns, search_prices and match_prices
// (price_by_library, which writes, is in pricebylibrary.cpp).
#include "domains/smetki/pricetools.h"
#include "agent/loop/agentloop.h"
#include "agent/ordertools/ordertools.h"
#include "agent/tools/tooltable.h"
#include "domains/an/loader.h"
#include "domains/an/money.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "domains/kss/billload.h"
#include "domains/smetki/shelf.h"
#include "core/safepath.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace smetki {
namespace {

// Bulgarian has its own form for one: "1 файл", but "0 файла" and "5 файла".
QString filesText(int n)
{
    return n == 1 ? QStringLiteral("1 файл") : QStringLiteral("%1 файла").arg(n);
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
QString bareName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The order here is also the order of the counts in the price_library report. search_prices uses
// the whole list when no kind is named.
const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds{Kind::Smr, Kind::Material, Kind::Machinery, Kind::Labour};
    return kinds;
}

// The state of one price_library job, from runJob to its end.
struct LibraryJob
{
    const PriceLibraryTool *tool = nullptr;
    // Guarded, because the loop can be deleted while the stores are still reading.
    QPointer<AgentLoop> loop;
    QString callId;
    QJsonObject input;
    Shelf *shelf = nullptr;
    QString orderId;
    // A child of the loop that owns the signal connection; deleting it ends the connection.
    QObject *watcher = nullptr;
    // deleteLater() acts only later, so queued signals can still arrive after the end; this flag
    // makes them do nothing.
    bool finished = false;
};

// Runs for each change of the shelf and ends in one of three ways: the job is gone and the watcher
// is removed, reading goes on and progress is passed along, or reading is over and the report
// closes the job.
void onShelfChanged(const std::shared_ptr<LibraryJob> &job)
{
    if (job->finished)
        return;
    // The call id is compared as well, since by now the loop may be running a job of another call.
    if (!job->loop || !job->loop->hasJob() || job->loop->jobToolId() != job->callId) {
        // The turn was stopped or the job ended otherwise; the stores read on.
        job->finished = true;
        job->watcher->deleteLater();
        return;
    }
    if (job->shelf->reading(job->orderId)) {
        int done = 0;
        int total = 0;
        job->shelf->progress(job->orderId, &done, &total);
        // The total stays 0 until the first progress report comes in, and "0 от 0" would tell the
        // user nothing.
        if (total > 0)
            job->loop->jobProgress(job->callId, QVariantMap(),
                                   QStringLiteral("Чете сметките… %1 от %2 файла").arg(done).arg(total));
        return;
    }
    // Set before report() is called, because the fixes applied there can cause further change
    // signals, and the job must be finished just once.
    job->finished = true;
    job->watcher->deleteLater();
    job->loop->finishJob(job->callId, job->tool->report(job->input, job->orderId));
}

} // namespace

QJsonObject priceStringProp(const QString &description)
{
    QJsonObject prop{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        prop.insert(QStringLiteral("description"), description);
    return prop;
}

QJsonObject priceStringListProp(const QString &description)
{
    QJsonObject prop{{QStringLiteral("type"), QStringLiteral("array")},
                     {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}};
    if (!description.isEmpty())
        prop.insert(QStringLiteral("description"), description);
    return prop;
}

// Properties that are not listed are refused by the schema, so a misspelt argument shows up as an
// error and is not quietly ignored. The required list is left out when it is empty.
QJsonObject priceObjectSchema(const QJsonObject &properties, const QJsonArray &required)
{
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("additionalProperties"), false}};
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), required);
    return schema;
}

// Work items are always searched. A unit of machine or labour time adds the matching kind, because
// such a position may be priced by a plain resource line: "чч" gives Smr and Labour, "м2" only
// Smr. The unit is normalised first, so its spelling in the bill does not matter.
QList<Kind> kindsForUnit(const QString &unit)
{
    const QString u = normUnit(unit);
    if (u == QStringLiteral("мсм") || u == QStringLiteral("машч") || u == QStringLiteral("мч"))
        return {Kind::Smr, Kind::Machinery};
    if (u == QStringLiteral("чч") || u == QStringLiteral("чд"))
        return {Kind::Smr, Kind::Labour};
    return {Kind::Smr};
}

// Writes one library line as text for the agent, beginning with the code by which the line is
// referred to later. The parts after the price appear only when they say something, which keeps
// long candidate lists short.
QString candidateLine(const Library &library, const Hit &hit, bool withScore, const QString &targetUnit)
{
    const Entry &e = *hit.entry;
    QString line = e.id;
    if (withScore)
        line += hit.exact ? QStringLiteral(" · =") : QStringLiteral(" · %1").arg(hit.score);
    // A line without a unit shows "?", so the agent does not take its price for one in the wanted
    // unit.
    line += QStringLiteral(" · %1 €/%2 · %3")
                .arg(kc::num(e.priceEur, 2), e.unit.isEmpty() ? QStringLiteral("?") : e.unit, e.name.left(220));
    // Shows the price converted to the position's unit: 1.20 € per "кг" for a target of "т" has
    // factor 1000 and gives 1200 €. Factor 1 needs no conversion and 0 means that there is none.
    // An empty target unit gives 1, so nothing is added for callers that pass none.
    const double f = unitFactor(e.unit, targetUnit);
    if (f != 1 && f != 0)
        line += QStringLiteral(" (= %1 €/%2)").arg(kc::num(an::round2(f * e.priceEur), 2), targetUnit);
    // Work items are the usual case and carry no mark; only resource lines name their kind.
    if (e.kind != Kind::Smr)
        line += QStringLiteral(" [%1]").arg(kindName(e.kind));
    if (!e.label.isEmpty())
        line += QStringLiteral(" [само „%1“]").arg(e.label);
    line += QStringLiteral(" · ") + library.source(e);
    // The group is a path joined by " › "; the innermost part says most about the line, so only
    // that is shown, cut to 60 characters.
    if (!e.group.isEmpty())
        line += QStringLiteral(" · ") + e.group.split(QStringLiteral(" › ")).constLast().left(60);
    if (!e.analysis.isEmpty())
        line += QStringLiteral(" · с анализ");
    if (hit.objects > 1)
        line += QStringLiteral(" · същата цена в %1 обекта").arg(hit.objects);
    return line;
}

// price_library

PriceLibraryTool::PriceLibraryTool(Shelf *shelf)
    : m_shelf(shelf)
{
}

QString PriceLibraryTool::name() const
{
    return QStringLiteral("price_library");
}

QString PriceLibraryTool::description() const
{
    return QStringLiteral(
        "Готовите сметки в папките, закачени от потребителя (само за четене): дочита новите и променените "
        "файлове и показва всеки файл с датата, валутата и броя цени — СМР, материали, механизация, труд. "
        "Цените навсякъде са в € без ДДС; левовете са превърнати по 1,95583. „валутата е допусната“ значи, "
        "че във файла не пише валута и тя е приета по датата. Поправката — fixes (само след отговор на "
        "потребителя): currency EUR/BGN, vat true, ако цените са с ДДС, exclude true — файлът не се ползва, "
        "reset true — както е разпознато. Извикай го първо при остойностяване по сметки.");
}

QJsonObject PriceLibraryTool::schema() const
{
    // Built on the first call and then reused. In a fix only the file is required, so an item can
    // change one property and leave the others.
    static const QJsonObject schema = [] {
        const QJsonObject boolean{{QStringLiteral("type"), QStringLiteral("boolean")}};
        const QJsonObject fix = priceObjectSchema(
            QJsonObject{{QStringLiteral("file"), priceStringProp(QStringLiteral("Пътят на файла, както е в списъка"))},
                        {QStringLiteral("currency"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                     {QStringLiteral("enum"), QJsonArray{QStringLiteral("EUR"), QStringLiteral("BGN")}}}},
                        {QStringLiteral("vat"), boolean},
                        {QStringLiteral("exclude"), boolean},
                        {QStringLiteral("reset"), boolean}},
            QJsonArray{QStringLiteral("file")});
        return priceObjectSchema(
            QJsonObject{{QStringLiteral("fixes"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), fix}}}},
            QJsonArray());
    }();
    return schema;
}

QString PriceLibraryTool::icon() const
{
    return QStringLiteral("folder_open");
}

QString PriceLibraryTool::title(const QJsonObject &) const
{
    return QStringLiteral("Чете готовите сметки от папките");
}

// Only decides whether there is anything to read. One attached folder that exists is enough, and
// the result then carries a job instead of a text; runJob() starts the reading and report() makes
// the final answer. With no such folder the call ends here with the reason.
ToolResult PriceLibraryTool::run(const QJsonObject &, const ToolContext &context)
{
    for (const Shelf::Source &s : m_shelf->sources(context.orderId)) {
        if (!s.path.isEmpty() && QFileInfo(s.path).isDir()) {
            ToolResult result;
            result.detail = QStringLiteral("Чете сметките…");
            result.job = QJsonObject{{QStringLiteral("kind"), QStringLiteral("smetki")}};
            return result;
        }
    }
    return ToolResult::error(libraryProblem(m_shelf, context.orderId));
}

// Returns while the stores are still reading. The state lives in a shared pointer held by the
// connection's lambda, so it lasts as long as the watcher does.
bool PriceLibraryTool::runJob(AgentLoop *loop, const QString &callId, const QJsonObject &input,
                              const ToolContext &context)
{
    auto job = std::make_shared<LibraryJob>();
    job->tool = this;
    job->loop = loop;
    job->callId = callId;
    job->input = input;
    job->shelf = m_shelf;
    job->orderId = context.orderId;
    job->watcher = new QObject(loop);
    // Connected before read() is called, so a change signalled during that call is not missed. The
    // queued connection makes the handler run from the event loop and not inside read(), when this
    // method has not yet returned.
    QObject::connect(m_shelf, &Shelf::changed, job->watcher, [job] { onShelfChanged(job); }, Qt::QueuedConnection);
    m_shelf->read(context.orderId);
    return true;
}

// Applies the requested fixes first and then describes the library that results, so the counts and
// currencies in the text already include them.
ToolResult PriceLibraryTool::report(const QJsonObject &input, const QString &orderId) const
{
    const QString problem = libraryProblem(m_shelf, orderId);
    // A problem stops the report only when the shelf is not ready; otherwise what was read is
    // still worth showing.
    if (!problem.isEmpty() && !m_shelf->ready(orderId))
        return ToolResult::error(problem);

    QStringList fixErrors;
    for (const QJsonValue &value : input.value(QStringLiteral("fixes")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("file")).toString().trimmed();
        Override fix;
        const Parsed *matched = nullptr;
        // Fetched anew for each fix, because the previous setOverride() may have replaced the
        // library. Holding the pointer also keeps the matched file valid until the fix is stored.
        const std::shared_ptr<const Library> current = m_shelf->library(orderId);
        // A full path wins and ends the search. A bare file name is the fallback and takes the
        // first file so named, so "x.xlsx" finds "offers/a/x.xlsx" unless some file's whole path
        // is "x.xlsx".
        for (const Parsed &f : current->files) {
            if (f.path == name) {
                matched = &f;
                break;
            }
            if (!matched && bareName(f.path) == name)
                matched = &f;
        }
        // Starts from the values that the library holds for the file, so an item with only vat
        // does not wipe out a currency set earlier.
        if (matched) {
            fix.currency = matched->currency;
            fix.vat = matched->vat;
            fix.excluded = matched->excluded;
        }
        // An unmatched name is passed on as it is, so that setOverride() supplies the error text
        // for it.
        const QString target = matched ? matched->path : name;
        // Reset comes before the other members, so reset together with vat true leaves a fix that
        // holds only the VAT.
        if (item.value(QStringLiteral("reset")).toBool())
            fix = Override();
        if (item.contains(QStringLiteral("currency")))
            fix.currency = item.value(QStringLiteral("currency")).toString();
        // An explicit false is stored as 0, without VAT, which differs from a missing member: that
        // one keeps the earlier value.
        if (item.contains(QStringLiteral("vat")))
            fix.vat = item.value(QStringLiteral("vat")).toBool() ? 1 : 0;
        if (item.contains(QStringLiteral("exclude")))
            fix.excluded = item.value(QStringLiteral("exclude")).toBool();
        QString error;
        // A failed fix does not stop the ones after it; its message is collected and shown in the
        // report.
        if (!m_shelf->setOverride(orderId, target, fix, &error))
            fixErrors.append(error);
    }

    // Taken again after the loop, since the fixes may have led to a new library.
    const std::shared_ptr<const Library> library = m_shelf->library(orderId);
    // Accepts both the Cyrillic and the Latin letter at the end of "ксс", as the two look the same
    // in names. It serves only to order the unread sheets, not to leave any out.
    static const QRegularExpression priceLike(QStringLiteral("кс[сc]|сметк|оферт|цен|анализ"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::UseUnicodePropertiesOption);
    QStringList excluded;
    QStringList unreadFirst;
    QStringList unreadRest;
    QStringList noPriceLines;
    QStringList fileLines;
    int noPrices = 0;
    int assumed = 0;
    for (const Parsed &f : library->files) {
        // Excluded files leave the loop before anything else is collected, so their unread sheets
        // and missing prices are not reported.
        if (f.excluded) {
            excluded.append(f.path);
            continue;
        }
        for (const QString &sheet : f.unread) {
            // The text is cut at its last slash before the test, so the names of the file and the
            // sheet decide, while a folder called "оферти" alone does not lift all its files to
            // the front.
            const QString text = QStringLiteral("%1 › %2").arg(f.path, sheet);
            (bareName(text).contains(priceLike) ? unreadFirst : unreadRest).append(text);
        }
        int sum = 0;
        for (int c : f.kindCounts)
            sum += c;
        if (sum <= 0) {
            // Counts each file without prices, while only the first 12 are listed; the difference
            // decides whether an ellipsis is added below.
            ++noPrices;
            if (noPriceLines.size() < 12)
                noPriceLines.append(QStringLiteral("%1 — %2").arg(
                    f.path, f.error.isEmpty() ? QStringLiteral("без цени") : f.error));
            continue;
        }
        // The currency counts as assumed when more than half of the prices got it from the date:
        // of 10 prices, 6 are enough and 5 are not.
        const bool currencyAssumed = 2 * f.currencyByDate > sum;
        // Counted before the limit of 120 lines, so the currency warning covers files that are not
        // listed too.
        if (currencyAssumed)
            ++assumed;
        if (fileLines.size() >= 120)
            continue;
        QStringList counts;
        for (Kind k : allKinds()) {
            const int c = f.kindCounts.at(static_cast<int>(k));
            if (c > 0)
                counts.append(QStringLiteral("%1 %2").arg(kindName(k)).arg(c));
        }
        // The user's own choice of currency takes precedence over the mark for an assumed one.
        const QString mark = !f.currency.isEmpty() ? QStringLiteral(" (по потребителя)")
                             : currencyAssumed     ? QStringLiteral(" (допусната по датата)")
                                                   : QString();
        fileLines.append(QStringLiteral("%1 — %2 (датата: %3) · %4%5%6 · %7")
                             .arg(f.path, f.date.isValid() ? f.date.toString(QStringLiteral("MM.yyyy")) : QString(),
                                  f.dateFrom, f.mostlyEur ? QStringLiteral("€") : QStringLiteral("лв."), mark,
                                  f.vat == 1 ? QStringLiteral(" с ДДС") : QString(), counts.join(QStringLiteral(", "))));
    }
    // Each file ended as excluded, without prices or with prices, so the last group is found by
    // subtraction: 10 files with 2 lacking prices and 1 excluded leave 7.
    const int priced = int(library->files.size()) - noPrices - int(excluded.size());
    // Sheets with a name that suggests prices come first, so the cut to 20 below drops the less
    // likely ones.
    const QStringList unread = unreadFirst + unreadRest;

    QStringList names;
    for (const Shelf::Source &s : m_shelf->sources(orderId))
        names.append(QStringLiteral("„%1“").arg(s.name));
    QString text = QStringLiteral("Закачените папки %1: %2 с цени — СМР %3, материали %4, механизация %5, труд %6.\n")
                       .arg(names.join(QStringLiteral(", ")), filesText(priced))
                       .arg(library->count(Kind::Smr))
                       .arg(library->count(Kind::Material))
                       .arg(library->count(Kind::Machinery))
                       .arg(library->count(Kind::Labour));
    if (!fixErrors.isEmpty())
        text += QStringLiteral("Поправките не са записани: ") + fixErrors.join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (!fileLines.isEmpty())
        text += QStringLiteral("\nФайлове с цени:\n- ") + fileLines.join(QStringLiteral("\n- ")) + QLatin1Char('\n');
    // With 130 priced files and 120 listed, this says that 10 more exist, so the agent does not
    // take the list for complete.
    if (fileLines.size() < priced)
        text += QStringLiteral("- … и още %1\n").arg(priced - fileLines.size());
    if (!excluded.isEmpty())
        text += QStringLiteral("\nИзключени от потребителя: ") + excluded.mid(0, 30).join(QStringLiteral("; "))
                + QLatin1Char('\n');
    if (noPrices > 0)
        text += QStringLiteral("\nБез прочетени цени (%1):\n- ").arg(noPrices) + noPriceLines.join(QStringLiteral("\n- "))
                + (noPriceLines.size() < noPrices ? QStringLiteral("\n- …\n") : QStringLiteral("\n"));
    if (!unread.isEmpty())
        text += QStringLiteral("\nЛистове, които приличат на сметки, но колоните им не са разчетени (%1):\n- ")
                    .arg(unread.size())
                + unread.mid(0, 20).join(QStringLiteral("\n- "))
                + QStringLiteral("\nТези, които по името са за задачата — виж ги с price_columns и определи колоните "
                                 "сам.\n");
    if (assumed > 0)
        text += QStringLiteral("\nВАЛУТАТА НЕ Е НАПИСАНА в %1 — приета е по датата (до 2025 г. — лева, от 2026 г. — "
                               "евро). Ако ще ползваш цени оттам, потвърди я с потребителя (ask_user) и запиши "
                               "поправката с fixes.\n")
                    .arg(filesText(assumed));
    // The closing line steers the agent's next step: on to match_prices when there is something to
    // match, otherwise back to the user.
    text += priced > 0 ? QStringLiteral("\nСледва match_prices — кандидатите за позициите на КСС.")
                       : QStringLiteral("\nНяма по какво да се остойности — кажи го на потребителя; не минавай към "
                                        "пазарна оценка без съгласието му.");
    ToolResult result;
    result.text = text;
    result.detail = QStringLiteral("%1 · %2 цени").arg(filesText(priced)).arg(library->entries.size());
    result.lines = fileLines.mid(0, 8);
    return result;
}

// price_columns

PriceColumnsTool::PriceColumnsTool(Shelf *shelf)
    : m_shelf(shelf)
{
}

QString PriceColumnsTool::name() const
{
    return QStringLiteral("price_columns");
}

QString PriceColumnsTool::description() const
{
    return QStringLiteral(
        "Колоните на готова сметка от закачените папки (Excel, CSV). Само с file — първите редове на листовете с "
        "буквите на колоните и прочетените цени. sheets — определяш колоните по смисъла и данните, когато листът "
        "не е разчетен или цените са от грешна колона (price е единичната цена за мярката; ако я няма — qty и "
        "value). reset: true — обратно по заглавията. Важи за всички обекти с тази папка; файлът не се променя.");
}

QJsonObject PriceColumnsTool::schema() const
{
    // The schema asks for sheet, header_row and name. That a price column, or quantity and value
    // together, must be given is a choice between members, which run() checks itself.
    static const QJsonObject schema = [] {
        const QJsonObject sheet = priceObjectSchema(
            tp::columnsSchema(), QJsonArray{QStringLiteral("sheet"), QStringLiteral("header_row"), QStringLiteral("name")});
        return priceObjectSchema(
            QJsonObject{{QStringLiteral("file"), priceStringProp(QStringLiteral("Пътят, както е в price_library"))},
                        {QStringLiteral("sheets"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), sheet}}},
                        {QStringLiteral("only"), priceStringProp(QStringLiteral("Само този лист (при много листове)"))},
                        {QStringLiteral("reset"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}},
            QJsonArray{QStringLiteral("file")});
    }();
    return schema;
}

QString PriceColumnsTool::icon() const
{
    return QStringLiteral("table_chart");
}

QString PriceColumnsTool::title(const QJsonObject &input) const
{
    // A missing member reads as an empty array, so a call with only a file is announced as looking
    // and one with sheets as setting the columns.
    return input.value(QStringLiteral("sheets")).toArray().isEmpty() ? QStringLiteral("Гледа колоните на сметка")
                                                                     : QStringLiteral("Определя колоните на сметка");
}

// Works in three steps: check each given mapping against the real sheet, store them in one go,
// then show the sheets with the prices the library now holds. Without sheets and without reset it
// only shows and stores nothing.
ToolResult PriceColumnsTool::run(const QJsonObject &input, const ToolContext &context)
{
    const QString orderId = context.orderId;
    const QString problem = libraryProblem(m_shelf, orderId);
    if (!problem.isEmpty() && !m_shelf->ready(orderId))
        return ToolResult::error(problem);
    const QString file = input.value(QStringLiteral("file")).toString();
    QString relPath;
    Store *store = m_shelf->storeOf(orderId, file, &relPath);
    // The path comes from the store's own walk; the join still keeps it inside the folder.
    const QString path = store ? safepath::join(store->folder(), relPath) : QString();
    if (path.isEmpty())
        return ToolResult::error(
            QStringLiteral("В закачените папки няма сметка „%1“ — пътят е както в price_library.").arg(file));
    // The table is read anew here, because the store keeps the prices but not the cells that the
    // preview and the trial parse need.
    const DocContent doc = formats::readIsolated(path);
    if (!doc.ok || doc.sheets.isEmpty())
        return ToolResult::error(QStringLiteral("„%1“ не е таблица (Excel или CSV).").arg(file));

    const bool reset = input.value(QStringLiteral("reset")).toBool();
    // Starts from the saved mappings, so sheets not named in this call keep theirs. With reset it
    // starts from none, so reset together with sheets leaves just the new ones.
    QHash<QString, tp::KssColumns> working = reset ? QHash<QString, tp::KssColumns>() : store->columns().value(relPath);
    QStringList errors;
    QStringList written;
    for (const QJsonValue &value : input.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("sheet")).toString().trimmed();
        const DocSheet *sheet = nullptr;
        for (const DocSheet &s : doc.sheets) {
            // Names are compared trimmed and without regard to letter case, but the mapping is
            // stored below under the sheet's own name, which the later lookups use.
            if (s.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                sheet = &s;
        }
        if (!sheet) {
            errors.append(QStringLiteral("няма лист „%1“").arg(name));
            continue;
        }
        tp::KssColumns mapping;
        QString error;
        if (!tp::readColumns(item, &mapping, &error)) {
            errors.append(QStringLiteral("„%1“: %2").arg(name, error));
            continue;
        }
        // A negative column means that it was not given. Quantity and value together can stand in
        // for the price, since the unit price follows from them: a value of 50 for a quantity of 4
        // is 12.50 per unit.
        if (mapping.price < 0 && (mapping.qty < 0 || mapping.value < 0)) {
            errors.append(QStringLiteral("„%1“: трябва price, или qty и value").arg(name));
            continue;
        }
        // A trial run of the mapping on the sheet: columns that give no price at all are refused,
        // and the preview from the header row lets the agent see what it picked wrongly.
        if (parseSheet(*sheet, file, &mapping).isEmpty()) {
            errors.append(QStringLiteral("„%1“: с тези колони не излиза нито една цена:\n%2")
                              .arg(name, tp::sheetPreview(*sheet, mapping.headerRow, 14)));
            continue;
        }
        working.insert(sheet->name, mapping);
        if (!written.contains(sheet->name))
            written.append(sheet->name);
    }
    // One bad sheet refuses the whole call before anything is stored, so the agent can send the
    // corrected set again without knowing which part was applied.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + errors.join(QStringLiteral("\n- ")));

    // Also runs for a reset without sheets: the empty set of mappings then makes setColumns()
    // remove the saved ones.
    if ((reset || !written.isEmpty()) && !store->setColumns(relPath, working))
        return ToolResult::error(
            QStringLiteral("В закачените папки няма сметка „%1“ — пътят е както в price_library.").arg(file));
    QString text = written.isEmpty() ? QStringLiteral("„%1“:\n").arg(file)
                                     : QStringLiteral("Записано за „%1“. Свери цените с листа.\n").arg(file);
    const QString only = input.value(QStringLiteral("only")).toString().trimmed();
    // Taken after setColumns(), which reads the file again and publishes, so the prices shown
    // below come from the new columns.
    const std::shared_ptr<const Library> library = m_shelf->library(orderId);
    int shownSheets = 0;
    int total = 0;
    for (const DocSheet &sheet : doc.sheets) {
        // After a write only the sheets just set are shown, as those are the ones to check.
        if (!written.isEmpty() && !written.contains(sheet.name))
            continue;
        if (!only.isEmpty() && sheet.name.trimmed().compare(only, Qt::CaseInsensitive) != 0)
            continue;
        // Tested after the filters, so ten sheets that match are shown and the note appears only
        // if an eleventh does.
        if (shownSheets == 10) {
            text += QStringLiteral("… и още листове — поискай конкретен с only\n");
            break;
        }
        ++shownSheets;
        const bool mapped = working.contains(sheet.name);
        text += QStringLiteral("\nЛист „%1“%2\n")
                    .arg(sheet.name, mapped ? QStringLiteral(" (колоните са определени от теб)") : QString());
        // The cells are shown only when looking; after a write the resulting prices are what has
        // to be compared. A mapped sheet is shown from its header row, others from the top.
        if (written.isEmpty())
            text += tp::sheetPreview(sheet, mapped ? working.value(sheet.name).headerRow : 0, 14);
        // A line belongs to the sheet when its place is exactly this text or continues with a
        // comma. The closing quote is part of the text, so sheet "1" does not take the lines of
        // sheet "10".
        const QString place = QStringLiteral("лист „%1“").arg(sheet.name);
        int count = 0;
        for (const Entry &e : library->entries) {
            const Parsed &f = library->files.at(e.fileIndex);
            // Two attached folders can hold the same relative path, so the folder is compared as
            // well.
            if (f.relPath != relPath || f.folder != store->folder())
                continue;
            if (e.place != place && !e.place.startsWith(place + QLatin1Char(',')))
                continue;
            // Four lines serve as a sample, while the count covers the whole sheet. Each shows the
            // price as read beside the one in euros without VAT, so a wrong currency or column
            // stands out.
            if (count < 4)
                text += QStringLiteral("  · %1 | %2 | %3 → %4 €\n")
                            .arg(e.name.left(70), e.unit, kc::num(e.price, -1), kc::num(e.priceEur, 2));
            ++count;
        }
        text += QStringLiteral("  прочетени цени: %1\n").arg(count);
        total += count;
    }
    ToolResult result;
    result.text = text;
    result.detail = QStringLiteral("%1 · %2 цени").arg(bareName(file)).arg(total);
    return result;
}

// search_prices

SearchPricesTool::SearchPricesTool(Shelf *shelf)
    : m_shelf(shelf)
{
}

QString SearchPricesTool::name() const
{
    return QStringLiteral("search_prices");
}

QString SearchPricesTool::description() const
{
    return QStringLiteral(
        "Търси в готовите сметки по думи — kind: СМР, материал, механизация или труд (без него — всички); "
        "unit — само с тази мярка. analysis — кодът на ред „с анализ“: показва разходните му норми (ресурсите "
        "за единица), за сглобяване на цена с compose.");
}

QJsonObject SearchPricesTool::schema() const
{
    // Nothing is required here, because either query or analysis is enough; run() refuses a call
    // that has neither.
    static const QJsonObject schema = priceObjectSchema(
        QJsonObject{{QStringLiteral("query"), priceStringProp(QString())},
                    // No enum: a kind in another letter case or with blanks is still read.
                    {QStringLiteral("kind"), priceStringProp(QString())},
                    {QStringLiteral("unit"), priceStringProp(QString())},
                    {QStringLiteral("analysis"), priceStringProp(QStringLiteral("Код на ред „с анализ“"))},
                    {QStringLiteral("limit"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                          {QStringLiteral("minimum"), 1},
                                                          {QStringLiteral("maximum"), 40}}}},
        QJsonArray());
    return schema;
}

QString SearchPricesTool::icon() const
{
    return QStringLiteral("manage_search");
}

QString SearchPricesTool::title(const QJsonObject &input) const
{
    const QString query = input.value(QStringLiteral("query")).toString().simplified();
    return query.isEmpty() ? QStringLiteral("Чете анализ от готовите сметки")
                           : QStringLiteral("Търси в сметките: %1").arg(query.left(60));
}

// Has two modes: with a code in analysis it lists the resources of that line, each with a price
// where one is found, and otherwise it searches by words. If both are given, the code wins and the
// query is not read.
ToolResult SearchPricesTool::run(const QJsonObject &input, const ToolContext &context)
{
    const QString problem = libraryProblem(m_shelf, context.orderId);
    // Stricter than price_library and price_columns, which go on when the shelf is ready: here any
    // problem ends the call.
    if (!problem.isEmpty())
        return ToolResult::error(problem);
    const std::shared_ptr<const Library> library = m_shelf->library(context.orderId);

    const QString code = input.value(QStringLiteral("analysis")).toString();
    if (!code.isEmpty()) {
        const Entry *row = library->entry(code);
        if (!row)
            return ToolResult::error(QStringLiteral("Няма ред с код %1 в сметките.").arg(code));
        if (row->analysis.isEmpty())
            return ToolResult::error(QStringLiteral("Редът %1 няма анализ.").arg(code));
        // The hit is made up by hand so that candidateLine() can be reused for a row that was not
        // searched for. The score of 100 is not printed, and the object count of 1 adds no note.
        QString text = candidateLine(*library, Hit{row, 100, false, 1}, false, QString())
                       + QStringLiteral("\nНорми за 1 %1:\n").arg(row->unit);
        for (const Component &c : row->analysis) {
            // Looks for one price among lines of the resource's own kind, so a material is not
            // priced by a work item of similar wording. Without a hit the norm is still listed,
            // just with no price.
            const QList<Hit> best = library->find(c.name, c.unit, {c.kind}, 1, 90);
            text += QStringLiteral("- %1: %2 — %3 %4%5\n")
                        .arg(kindName(c.kind), c.name, kc::num(c.amount, -1), c.unit,
                             best.isEmpty() ? QString()
                                            : QStringLiteral(" · цена: ")
                                                  + candidateLine(*library, best.first(), true, QString()));
        }
        ToolResult result;
        result.text = text;
        result.detail = row->name.left(80);
        return result;
    }

    const QString query = input.value(QStringLiteral("query")).toString().simplified();
    if (query.isEmpty())
        return ToolResult::error(QStringLiteral("Дай query (думи) или analysis (код)."));
    QList<Kind> kinds = allKinds();
    Kind kind = Kind::Smr;
    // A missing or unknown kind is not an error: kindFromName() gives false and the search covers
    // all the kinds.
    if (kindFromName(input.value(QStringLiteral("kind")).toString(), &kind))
        kinds = {kind};
    const QString unit = input.value(QStringLiteral("unit")).toString();
    const int limit = input.value(QStringLiteral("limit")).toInt(12);
    const QList<Hit> hits = library->find(query, unit, kinds, limit, 15);
    ToolResult result;
    if (hits.isEmpty()) {
        result.text = QStringLiteral("В сметките няма ред по „%1“. Опитай с по-малко или други думи.").arg(query);
        result.detail = QStringLiteral("няма");
        return result;
    }
    for (const Hit &hit : hits)
        result.text += candidateLine(*library, hit, true, QString()) + QLatin1Char('\n');
    result.detail = QStringLiteral("%1 реда").arg(hits.size());
    return result;
}

// match_prices

MatchPricesTool::MatchPricesTool(Shelf *shelf)
    : m_shelf(shelf)
{
}

QString MatchPricesTool::name() const
{
    return QStringLiteral("match_prices");
}

QString MatchPricesTool::description() const
{
    return QStringLiteral(
        "Кандидатите от готовите сметки за позициите на КСС: за всяка — най-близките редове със същата мярка. "
        "Редът е: код · близост (0–100; „=“ — същото наименование и мярка) · цена в € без ДДС · наименование · "
        "файл, място и дата. Близостта е само по думите — ти решаваш дали технологията, материалът, размерите и "
        "обхватът (със или без материал, доставка, извозване) са същите. Без ids — позициите, които още нямат "
        "цена; limit и offset — порции. Цените се записват с price_by_library.");
}

QJsonObject MatchPricesTool::schema() const
{
    static const QJsonObject schema = [] {
        // A maximum of 0 means no upper limit, which offset needs because the number of positions
        // is not known here.
        const auto integer = [](int minimum, int maximum) {
            QJsonObject prop{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), minimum}};
            if (maximum > 0)
                prop.insert(QStringLiteral("maximum"), maximum);
            return prop;
        };
        QJsonObject per = integer(1, 10);
        per.insert(QStringLiteral("description"), QStringLiteral("Кандидати за позиция (4)"));
        return priceObjectSchema(
            QJsonObject{{QStringLiteral("ids"),
                         priceStringListProp(QStringLiteral("Номерата на позициите (без тях — всички без цена)"))},
                        {QStringLiteral("limit"), integer(1, 80)},
                        {QStringLiteral("offset"), integer(0, 0)},
                        {QStringLiteral("per_position"), per}},
            QJsonArray());
    }();
    return schema;
}

QString MatchPricesTool::icon() const
{
    return QStringLiteral("manage_search");
}

QString MatchPricesTool::title(const QJsonObject &) const
{
    return QStringLiteral("Търси позициите в готовите сметки");
}

// Picks the positions to price, takes one portion of them by offset and limit, and lists library
// candidates under each. It writes no prices; the closing lines tell the agent how to go on.
ToolResult MatchPricesTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString problem = libraryProblem(m_shelf, context.orderId);
    if (!problem.isEmpty())
        return ToolResult::error(problem);
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, false);
    if (kss.positions.isEmpty())
        return ToolResult::error(QStringLiteral(
            "Няма прикачена КСС (таблица с наименование, мярка и количество) — помолете потребителя да я прикачи."));
    const an::Sourced analyses = an::loadOrderAnalyses(context.store, context.orderId);
    const kc::Priced previous = kc::loadPriced(context.store, context.orderId);
    // Joins the bill with the order's analyses and with the prices saved earlier. An empty book is
    // passed as a null pointer.
    const kc::Priced bill = kc::fromKss(kss, analyses.book.analyses.isEmpty() ? nullptr : &analyses.book, previous);

    QStringList wanted;
    for (const QJsonValue &v : input.value(QStringLiteral("ids")).toArray())
        wanted.append(v.toString().trimmed());
    // Starts with all the requested numbers and loses each one that is met in the bill; what
    // remains does not exist there. Groups and Event positions are skipped before the removal, so
    // asking for one of them is reported as missing too.
    QStringList missing = wanted;
    // Holds pointers into bill.positions, so the bill must stay alive and unchanged until the
    // listing is done.
    QList<const kc::Position *> selected;
    for (const kc::Position &p : bill.positions) {
        if (p.isGroup || p.source == kc::Source::Event)
            continue;
        missing.removeAll(p.number);
        // Without ids the positions lacking a unit price are taken; with ids the named ones are
        // taken even if they have a price. A number given twice is listed once, because the loop
        // goes over the bill.
        if (wanted.isEmpty() ? !p.hasUnitPrice : wanted.contains(p.number))
            selected.append(&p);
    }
    if (!missing.isEmpty())
        return ToolResult::error(QStringLiteral("Няма такива позиции в КСС: ") + missing.join(QStringLiteral(", ")));

    const int limit = input.value(QStringLiteral("limit")).toInt(40);
    const int offset = input.value(QStringLiteral("offset")).toInt(0);
    const int per = input.value(QStringLiteral("per_position")).toInt(4);
    const std::shared_ptr<const Library> library = m_shelf->library(context.orderId);

    QString listing;
    QString group;
    QStringList noMatch;
    int shown = 0;
    int withCandidates = 0;
    int exactCount = 0;
    // The index starts at the offset while shown counts the portion: with 100 selected, offset 40
    // and limit 40, positions 41 to 80 are listed and the next offset is 80.
    for (int i = offset; i < selected.size() && shown < limit; ++i, ++shown) {
        const kc::Position &p = *selected.at(i);
        // A heading is written when the group changes from the position before, so the groups
        // follow the order of the bill. Positions at the start with no group get no heading.
        if (p.group != group) {
            group = p.group;
            listing += QStringLiteral("\n## %1\n").arg(group);
        }
        listing += QStringLiteral("[%1] %2 — %3%4\n")
                       .arg(p.number, p.name.left(400), p.unit,
                            p.hasQuantity ? QStringLiteral(", ") + kc::num(p.quantity, -1) : QString());
        // The kinds follow from the position's unit, so plain labour or machinery lines compete
        // only where the unit is one of time.
        const QList<Hit> hits = library->find(p.name, p.unit, kindsForUnit(p.unit), per, 25);
        if (hits.isEmpty()) {
            listing += QStringLiteral("   няма сходен ред\n");
            noMatch.append(p.number);
            // The loop still counts this position as shown, so the offset of the next portion
            // stays right.
            continue;
        }
        ++withCandidates;
        // Only the first hit is looked at, so a position adds at most one to the count however
        // many lines match it.
        if (hits.first().exact)
            ++exactCount;
        for (const Hit &hit : hits)
            listing += QStringLiteral("   ") + candidateLine(*library, hit, true, p.unit) + QLatin1Char('\n');
    }
    QString text = QStringLiteral("%1 Позиции за цена: %2; показани %3–%4; с кандидати %5 (точно съвпадение %6).\n")
                       .arg(tp::kssSourceText(kss))
                       .arg(selected.size())
                       .arg(shown ? offset + 1 : 0)
                       .arg(offset + shown)
                       .arg(withCandidates)
                       .arg(exactCount)
                   + listing;
    // The offset counts within the current selection. If 40 of 100 unpriced positions get prices
    // in between, 60 remain and offset 40 would skip the first 40 of those, hence the advice to
    // stay at 0.
    if (offset + shown < selected.size())
        text += QStringLiteral("\nСледващата порция: offset %1 (ако междувременно запишеш цените на тези, остави "
                               "offset 0).\n")
                    .arg(offset + shown);
    if (!noMatch.isEmpty())
        text += QStringLiteral("\nБез сходен ред: %1 — опитай search_prices с други думи; иначе цената може да се "
                               "сглоби от материалите, механизацията и труда в сметките (compose), или остава за "
                               "решение на потребителя.\n")
                    .arg(noMatch.join(QStringLiteral(", ")));
    ToolResult result;
    result.text = text;
    result.detail = QStringLiteral("%1 от %2 позиции имат сходен ред").arg(withCandidates).arg(shown);
    return result;
}

// Each row pairs a number with a function that creates the tool when it is called, so registering
// the rows creates no tools. The tools are all given the one shared Shelf, so a fix or mapping
// stored through one is seen by the others.
void addToolRows(ToolTable &table)
{
    table.add({
        {52, [] { return new PriceLibraryTool(Shelf::instance()); }},
        {53, [] { return new PriceColumnsTool(Shelf::instance()); }},
        {54, [] { return new MatchPricesTool(Shelf::instance()); }},
        {55, [] { return new SearchPricesTool(Shelf::instance()); }},
        {56, [] { return new PriceByLibraryTool(Shelf::instance()); }},
    });
}

} // namespace smetki
