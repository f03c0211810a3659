// lkg_edit: row changes, own rows inserted and removed, parameters and a
// refresh from the analyses, then replanning, the check and one write. A
// call with any problem writes nothing; row numbers are those of the
// schedule as the agent read it.
#include "agent/ordertools/ordertools.h"
#include "core/bgcount.h"
#include "domains/an/book.h"
#include "domains/lkg/build.h"
#include "domains/lkg/document.h"
#include "domains/lkg/toolshared.h"
#include "domains/lkg/tools.h"
#include "domains/lkg/tooltexts.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

// Check errors listed in a refusal, at most.
constexpr int kEditListedErrors = 30;
// Inserted rows are numbered from here until the plan is renumbered.
constexpr int kProvisionalNumbers = 100000;
// Characters of a row's description quoted in the staff note.
constexpr int kQuotedChars = 60;

// The text ends with the first list dash, so joining the errors with a line break and a dash gives
// one bullet per error.
const QString kNothingWritten = QStringLiteral("Нищо не е записано:\n- ");
const QString kKssRow = QStringLiteral("позициите от КСС са 1:1");

// What one run collects: reasons to refuse the call and hints for its answer.
struct Findings
{
    // A single entry here makes edit() refuse the whole call. Notes don't block anything and are
    // added to the answer after the write has succeeded.
    QStringList errors;
    QStringList notes;
};

// Protection covers removal and the name, unit and quantity texts. Workers, norm, resources,
// links, start and days of such a row can still be changed, since applyChange() sets them without
// this test.
bool isProtected(const lkg::Row &row)
{
    return row.framework || !row.kssPosition.isEmpty();
}

// A missing key or a value that is not a string gives an empty text. Line breaks and runs of
// spaces become single spaces, so the result fits on one line.
QString fieldText(const QJsonObject &o, const QString &key)
{
    return o.value(key).toString().simplified();
}

// name, unit and qty: the agent's own rows only.
void applyOwnTexts(Findings &f, lkg::Row &row, const QJsonObject &o, bool own, bool &labourChanged)
{
    // The order matters: the code below reads name, unit and quantity by their index in this
    // array.
    static const QString keys[] = {QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("qty")};
    // The refusal lists each forbidden key that was sent, so a change with both a name and a
    // quantity gives two errors. A row that is being inserted passes because own is true.
    if (isProtected(row) && !own) {
        for (const QString &key : keys)
            if (o.contains(key))
                f.errors << QStringLiteral("№ %1: „%2“ не се променя — %3")
                                .arg(QString::number(row.number), key,
                                     row.framework ? QStringLiteral("рамковите дейности са с точните текстове "
                                                                    "от подложката")
                                                   : kKssRow);
        return;
    }
    if (o.contains(keys[0]))
        row.description = fieldText(o, keys[0]);
    if (o.contains(keys[1]))
        row.unit = fieldText(o, keys[1]);
    if (o.contains(keys[2])) {
        row.quantity = o.value(keys[2]).toDouble();
        row.hasQuantity = true;
        // The quantity is part of the labour, so applyChange() must derive the days again unless
        // the call gives them.
        labourChanged = true;
    }
}

// Workers, norm, resources, staff flag and basis of a change or insert.
void applyFields(lkg::Row &row, const QJsonObject &o, bool &labourChanged)
{
    if (o.contains(QStringLiteral("hora"))) {
        row.workers = o.value(QStringLiteral("hora")).toInt();
        labourChanged = true;
    }
    if (o.contains(QStringLiteral("nvr"))) {
        row.norm = o.value(QStringLiteral("nvr")).toDouble();
        row.hasNorm = true;
        // A norm typed by the agent is no longer the one from the analysis, so the mark goes away
        // along with the old value.
        row.fromAnalysis = false;
        labourChanged = true;
    }
    // The table ties JSON keys to members of the row. Two keys lead to the same specialists
    // member; they are applied in table order, so "spec" wins if a call sends both.
    const std::pair<const char *, QString lkg::Row::*> texts[] = {
        {"meh", &lkg::Row::resources}, {"specialisti", &lkg::Row::specialists}, {"spec", &lkg::Row::specialists},
        {"nkpd", &lkg::Row::nkpd},     {"mat", &lkg::Row::materials},
    };
    for (const auto &[key, field] : texts)
        if (o.contains(QLatin1String(key)))
            row.*field = fieldText(o, QLatin1String(key));
    if (o.contains(QStringLiteral("itr")))
        row.itr = o.value(QStringLiteral("itr")).toBool();
    if (o.contains(QStringLiteral("osnovanie")))
        row.basis = fieldText(o, QStringLiteral("osnovanie"));
}

// Applies one change (own false) or insert object (own true) to a row.
void applyChange(Findings &f, lkg::Row &row, const QJsonObject &o, bool own)
{
    // Set by the field and text steps when workers, norm or quantity were sent, even if the value
    // is the same as before. It decides below whether the days are derived again.
    bool labourChanged = false;
    applyFields(row, o, labourChanged);
    applyOwnTexts(f, row, o, own, labourChanged);
    if (o.contains(QStringLiteral("vrazki"))) {
        QString error;
        if (!lkg::parseLinks(o.value(QStringLiteral("vrazki")).toString(), &row.links, &error))
            f.errors << QStringLiteral("№ %1: %2").arg(QString::number(row.number), error);
    }
    if (o.contains(QStringLiteral("nachalo")))
        row.start = o.value(QStringLiteral("nachalo")).toInt();
    // Runs after the new workers are in and before the days are derived, because it can bring the
    // workers down to 0. The next test detects this by comparing the sent number with what is left
    // in the row.
    lkg::workersOnly(row);
    if (o.value(QStringLiteral("hora")).toInt() > 0 && row.workers == 0)
        f.notes << QStringLiteral("„%1“: само технически персонал — не се брои в хората (признак ИТР, 0 хора).")
                       .arg(row.description.left(kQuotedChars));
    // Days given in the call win over the calculation. Without them an activity gets new days only
    // when its labour changed, so a call that edits just the materials or the basis leaves the
    // duration alone.
    if (o.contains(QStringLiteral("dni")))
        row.days = o.value(QStringLiteral("dni")).toInt();
    else if (row.kind == lkg::RowKind::Activity && labourChanged)
        row.days = lkg::daysFromLabor(row);
    // The end day is inclusive and an activity takes at least one day: start 5 with 3 days ends on
    // day 7, and start 5 with 0 days ends on day 5. Other kinds keep their end here and rely on
    // the later replanning.
    if (row.kind == lkg::RowKind::Activity)
        row.end = row.start + std::max(row.days, 1) - 1;
}

QList<QJsonObject> objects(const QJsonObject &input, const QString &key)
{
    // A missing key or a value that is not an array gives an empty list, so callers need no test
    // of their own. An element that is not an object becomes an empty one.
    QList<QJsonObject> out;
    const QJsonArray array = input.value(key).toArray();
    for (const QJsonValue &v : array)
        out << v.toObject();
    return out;
}

void applyChanges(Findings &f, lkg::Plan &plan, const QJsonObject &input)
{
    for (const QJsonObject &o : objects(input, QStringLiteral("changes"))) {
        const int n = o.value(QStringLiteral("n")).toInt();
        const int index = plan.indexOf(n);
        if (index < 0)
            f.errors << QStringLiteral("няма ред № %1").arg(n);
        else
            applyChange(f, plan.rows[index], o, false);
    }
}

// The indexes of the rows to remove; refusals go to the errors.
QSet<int> markRemovals(Findings &f, const lkg::Plan &plan, const QJsonObject &input)
{
    // Indexes refer to the rows as read. Being a set, it takes a number listed twice as one
    // removal, and a refused row is left out while the loop goes on to collect further errors.
    QSet<int> marked;
    const QJsonArray numbers = input.value(QStringLiteral("remove")).toArray();
    for (const QJsonValue &v : numbers) {
        const int n = v.toInt();
        const int index = plan.indexOf(n);
        if (index < 0) {
            f.errors << QStringLiteral("няма ред № %1").arg(n);
            continue;
        }
        const lkg::Row &row = plan.rows.at(index);
        if (isProtected(row)) {
            f.errors << QStringLiteral("№ %1 не се маха — %2")
                            .arg(QString::number(n), row.framework ? QStringLiteral("рамковите дейности са "
                                                                                    "задължителни")
                                                                   : kKssRow);
            continue;
        }
        if (row.kind == lkg::RowKind::Branch) {
            // A removed branch takes the rows below it along in assemble(), so one protected row
            // among them is enough to refuse the branch.
            const QList<int> subtree = plan.children(index);
            if (std::any_of(subtree.begin(), subtree.end(),
                            [&plan](int i) { return isProtected(plan.rows.at(i)); })) {
                f.errors << QStringLiteral("клон № %1 съдържа рамкова дейност или позиция от КСС — не се "
                                           "маха")
                                .arg(n);
                continue;
            }
        }
        marked.insert(index);
    }
    return marked;
}

struct Pending
{
    // Kept as a position instead of inserting at once, so neither removals nor earlier inserts can
    // shift the place the agent meant.
    int position = 0; // index into the rows as read; the row count is after the last
    lkg::Row row;
};

lkg::RowKind kindOf(const QString &kind)
{
    if (kind == QLatin1String("branch"))
        return lkg::RowKind::Branch;
    if (kind == QLatin1String("milestone"))
        return lkg::RowKind::Milestone;
    // A missing or unknown kind also ends up here and is not reported as an error.
    return lkg::RowKind::Activity;
}

// The new rows in processing order: by "after", descending, the given order
// kept among equals.
QList<Pending> prepareInserts(Findings &f, const lkg::Plan &plan, const QJsonObject &input)
{
    QList<QJsonObject> inserts = objects(input, QStringLiteral("insert"));
    std::stable_sort(inserts.begin(), inserts.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("after")).toInt() > b.value(QStringLiteral("after")).toInt();
    });
    QList<Pending> pending;
    int counter = kProvisionalNumbers;
    for (const QJsonObject &o : std::as_const(inserts)) {
        // Zero, a missing value or one that is not a number means the top of the schedule.
        // Otherwise the position is one past the named row: the row at index 4 gives position 5.
        const int after = o.value(QStringLiteral("after")).toInt(0);
        int position = 0;
        if (after != 0) {
            const int index = plan.indexOf(after);
            if (index < 0) {
                f.errors << QStringLiteral("insert: няма ред № %1").arg(after);
                continue;
            }
            position = index + 1;
        }
        lkg::Row row;
        // Each new row gets its own number, the first one 100001, so it stays clear of the numbers
        // of the read rows. assemble() drops rows by number and would otherwise be able to hit a
        // new row.
        row.number = ++counter;
        row.level = o.value(QStringLiteral("level")).toInt(1);
        row.kind = kindOf(o.value(QStringLiteral("kind")).toString());
        // One day from day 1 is the starting point, so an insert without start, days or labour
        // still has a valid extent. applyChange() then overwrites what the call gives.
        row.days = 1;
        row.start = 1;
        applyChange(f, row, o, true);
        pending << Pending{position, row};
    }
    return pending;
}

// The rows after the removals and insertions, renumbered with their links.
void assemble(lkg::Plan &plan, const QSet<int> &removed, const QList<Pending> &pending)
{
    QList<lkg::Row> rows;
    // Step i stands for the gap before the read row i, and the loop runs one step past the last
    // row to reach the gap at the end. With 5 rows, an insert after the fifth has position 5 and
    // is placed when no read row is left. A row inserted after a removed row still finds its
    // place, because positions count the removed ones too.
    for (int i = 0; i <= plan.rows.size(); ++i) {
        for (qsizetype k = pending.size() - 1; k >= 0; --k)
            if (pending.at(k).position == i)
                rows << pending.at(k).row;
        if (i < plan.rows.size() && !removed.contains(i))
            rows << plan.rows.at(i);
    }
    // Must be collected while plan.rows still holds the read rows, since the removed indexes and
    // children() refer to them. The removed rows themselves were already skipped above.
    QSet<int> gone; // numbers of the rows under removed branches
    for (int index : removed)
        if (plan.rows.at(index).kind == lkg::RowKind::Branch)
            for (int child : plan.children(index))
                gone.insert(plan.rows.at(child).number);
    rows.removeIf([&gone](const lkg::Row &r) { return gone.contains(r.number); });
    plan.rows = rows;
    plan.renumber();
}

// The schedule's parameters; an error text when one is refused.
QString applyParams(lkg::Plan &plan, const QJsonObject &params)
{
    // The term is set before the design period is tested, so a call with both is measured against
    // the new term. A refusal further down leaves the plan partly changed, which is harmless
    // because the caller drops it without writing.
    if (params.contains(QStringLiteral("srok")))
        plan.term = params.value(QStringLiteral("srok")).toInt();
    if (params.contains(QStringLiteral("srok_proektirane"))) {
        if (plan.designDays < 1)
            return QStringLiteral("Графикът няма „Етап Проектиране“ — срок за проектиране има само при "
                                  "инженеринг.");
        const int days = params.value(QStringLiteral("srok_proektirane")).toInt();
        // At least one day of the term must remain after the design: with a term of 90 the allowed
        // range is 1 to 89.
        if (days < 1 || days >= plan.term)
            return QStringLiteral("Срокът за проектиране е от 1 до %1 (част от общия срок).")
                .arg(bgnum::counted(plan.term - 1, QStringLiteral("ден"), QStringLiteral("дни")));
        plan.designDays = days;
    }
    if (params.contains(QStringLiteral("rezhim")))
        plan.workDays = params.value(QStringLiteral("rezhim")).toInt();
    if (params.contains(QStringLiteral("start_date"))) {
        const QDate date = lkgParseDate(params.value(QStringLiteral("start_date")).toString());
        if (!date.isValid())
            return QStringLiteral("Началната дата е дд.мм.гггг.");
        plan.startDate = date;
    }
    return QString();
}

// Norms and resources of the bill's rows from the analyses; an error text
// when the order has none.
QString refreshAnalyses(lkg::Plan &plan, const ToolContext &context)
{
    an::Book book;
    if (!lkgLoadAnalyses(context.store, context.orderId, book))
        return QStringLiteral("По поръчката няма анализи (КСС с анализи).");
    plan.normsFromAnalyses = true;
    const an::BookIndex index(book);
    for (lkg::Row &row : plan.rows) {
        // Rows without a bill position and rows for which no analysis could be applied keep their
        // own norm, days and workers.
        if (row.kssPosition.isEmpty() || !lkg::applyAnalysis(row, index))
            continue;
        row.days = lkg::daysFromLabor(row);
        lkg::workersOnly(row);
    }
    return QString();
}

void replan(lkg::Plan &plan, const QString &how)
{
    // A text other than the two names falls through to the rollup without an error. edit() passes
    // "links" when the call names no mode.
    if (how == QLatin1String("auto"))
        lkg::autoPlan(plan);
    else if (how == QLatin1String("links"))
        lkg::scheduleByLinks(plan);
    else
        lkg::rollup(plan);
}

// Steps 3–10: the edits, parameters, refresh and replanning of the read
// plan; an error text when the call is refused.
QString edit(lkg::Plan &plan, const QJsonObject &input, const ToolContext &context, Findings &f)
{
    // Changes and removals both use the numbers the agent read, and neither moves a row yet, so
    // their errors can be reported together. A row may be both changed and removed; it then simply
    // goes.
    applyChanges(f, plan, input);
    const QSet<int> removed = markRemovals(f, plan, input);
    if (!f.errors.isEmpty())
        return kNothingWritten + f.errors.join(QStringLiteral("\n- "));
    const QList<Pending> pending = prepareInserts(f, plan, input);
    if (!f.errors.isEmpty())
        return kNothingWritten + f.errors.join(QStringLiteral("\n- "));
    // From here on the rows have new numbers and indexes, so the removal set and the pending
    // positions must not be used again.
    assemble(plan, removed, pending);
    QString refused = applyParams(plan, input.value(QStringLiteral("params")).toObject());
    if (refused.isEmpty() && input.value(QStringLiteral("refresh_analyses")).toBool(false))
        refused = refreshAnalyses(plan, context);
    if (!refused.isEmpty())
        return refused;
    // Replanning comes after all edits, parameters and refreshed norms, so it sees the final days
    // and links. The check follows it because the dates are settled only then.
    replan(plan, input.value(QStringLiteral("plan")).toString(QStringLiteral("links")));
    const QStringList errors = lkg::check(plan).errors;
    if (!errors.isEmpty())
        return QStringLiteral("Нищо не е записано — графикът ще е невалиден:\n- ")
               + errors.mid(0, kEditListedErrors).join(QStringLiteral("\n- "))
               + QStringLiteral("\nПоправи (напр. по-малко дни/повече хора, застъпване SS) или препланирай с plan: "
                                "\"auto\".");
    return QString();
}

} // namespace

QString LkgEditTool::name() const
{
    return QStringLiteral("lkg_edit");
}

QString LkgEditTool::sections() const
{
    return QStringLiteral("02");
}

QString LkgEditTool::description() const
{
    return lkg::texts::editDescription();
}

QString LkgEditTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    return lkg::scheduleLockKey(context);
}

QString LkgEditTool::icon() const
{
    return QStringLiteral("tune");
}

QString LkgEditTool::title(const QJsonObject &input) const
{
    // Sizes of the three lists are added as sent, before anything is checked. A call with none of
    // them, such as one with parameters alone, gets the replanning title.
    const qsizetype n = input.value(QStringLiteral("changes")).toArray().size()
                        + input.value(QStringLiteral("insert")).toArray().size()
                        + input.value(QStringLiteral("remove")).toArray().size();
    return n > 0 ? QStringLiteral("Променя %1 в графика").arg(bgnum::counted(n, QStringLiteral("ред"), QStringLiteral("реда"))) : QStringLiteral("Препланира графика");
}

ToolResult LkgEditTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    int version = 0;
    // The plan is a local copy for this call. On a refusal it is thrown away, which is why the
    // edit steps may change it before all problems are known.
    lkg::Plan plan = lkg::loadPlan(context.store, context.orderId, &version);
    if (version < 1)
        return ToolResult::error(QStringLiteral("Още няма график — сглоби го с lkg_build."));
    Findings f;
    const QString refused = edit(plan, input, context, f);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    QString error;
    if (!context.store->write(context.orderId, QStringLiteral("lkg"), lkg::render(plan), context.by, title(input),
                              input.value(QStringLiteral("base_version")).toInt(0), &error))
        return ToolResult::error(error);
    // Filled in by lkgAnswer(); the save actions are offered only when it comes back true.
    bool clean = false;
    ToolResult r;
    r.text = QStringLiteral("Записано. ") + lkgAnswer(plan, context, &clean);
    if (!f.notes.isEmpty())
        r.text += QLatin1Char('\n') + f.notes.join(QLatin1Char('\n'));
    if (clean)
        r.ui.insert(QStringLiteral("actions"), lkgSaveActions());
    const lkg::Stats s = lkg::stats(plan);
    r.detail = QStringLiteral("край ден %1 · R_макс %2 · К1 %3 · К2 %4")
                   .arg(s.finish)
                   .arg(s.peakWorkers)
                   .arg(lkg::coefficientText(s.k1), lkg::coefficientText(s.k2));
    return r;
}
