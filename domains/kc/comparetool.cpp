/*
 * Turns a list of price sources named by the model into a stored comparison table and a Bulgarian
 * text answer about it. run() reads the sources, stops without writing if one of them reported an
 * error, builds the table, stores it as "srv" and only then picks out the deviating rows for the
 * answer. The text helpers work from the finished table, so the answer and the stored document
 * rest on the same data. The first source is the base for the differences. schema() tells the
 * model what run() reads, so field names and the default threshold of 15 have to agree between the
 * two.
 */
#include "domains/kc/comparetool.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/jsonschema.h"
#include "agent/tools/tooltable.h"
#include "domains/an/money.h"
#include "domains/kc/compare.h"
#include "domains/kc/priced.h"
#include "orders/orderstore.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace cmp {

void addToolRows(ToolTable &table)
{
    // The row carries a factory, not an instance, so no tool is constructed here.
    table.add({
        { 57, [] { return new CompareTablesTool; }, ToolThread::Worker },
    });
}

} // namespace cmp

namespace {

using JsonSchema::arrayOf;
using JsonSchema::objectSchema;
using JsonSchema::typed;

// Caps only the rows spelled out in the answer; the heading above them still gives the full count.
constexpr int kListedDeviations = 15;
constexpr int kNameChars = 70;

QString numText(double x)
{
    return an::num(x, -1);
}

// Shared by the number and integer fields. The description key is left out altogether when there
// is no text for it.
QJsonObject minimumZero(const char *type, const QString &description = QString())
{
    QJsonObject o { { QStringLiteral("type"), QLatin1String(type) },
        { QStringLiteral("minimum"), 0 } };
    if (!description.isEmpty())
        o.insert(QStringLiteral("description"), description);
    return o;
}

// Describes one source, named by input or by document. readSources() settles the case where both
// are present: document wins.
QJsonObject sourceSchema()
{
    return objectSchema({
        { QStringLiteral("input"), typed("string") },
        { QStringLiteral("document"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("string") },
                { QStringLiteral("enum"),
                    QJsonArray { QStringLiteral("ksc"), QStringLiteral("ksa") } } } },
        { QStringLiteral("label"), typed("string") },
    });
}

// The sources the model named, read in order; their reading errors in *errors.
QList<cmp::Source> readSources(
    const QJsonArray &given, const ToolContext &context, QStringList *errors)
{
    QList<cmp::Source> sources;
    for (const QJsonValue &v : given) {
        const QJsonObject o = v.toObject();
        // The prefix tells the two kinds apart: {"document": "ksc"} becomes "doc:ksc", {"input":
        // "a.xlsx"} becomes "input:a.xlsx". With neither key the id is just "input:" with nothing
        // after it.
        const QString id = o.contains(QStringLiteral("document"))
            ? QStringLiteral("doc:") + o.value(QStringLiteral("document")).toString()
            : QStringLiteral("input:") + o.value(QStringLiteral("input")).toString();
        // Collapsing whitespace also removes line breaks, so a label given by the model stays on
        // one line.
        const QString label = o.value(QStringLiteral("label")).toString().simplified();
        QString error;
        // A failed source does not end the loop, so one reply can report the errors of several
        // sources. The failed source is still appended below, which is why the caller must check
        // the errors before using the list.
        cmp::Source source = cmp::readSource(*context.store, context.orderId, id, label, &error);
        if (!error.isEmpty())
            *errors << error;
        // The stored comparison names an input by its name, also when the
        // model gave its id.
        if (id.startsWith(QLatin1String("input:"))) {
            // mid(6) drops the "input:" prefix. If the store returns an empty record, the id stays
            // as the model gave it.
            const QJsonObject record = context.store->findInput(context.orderId, id.mid(6));
            if (!record.isEmpty())
                source.id
                    = QStringLiteral("input:") + record.value(QStringLiteral("name")).toString();
        }
        sources << source;
    }
    return sources;
}

// One numbered line for source s (0-based, shown from 1): its total, then the difference from the
// base, the difference from the forecast and the sheets left out, each only where it applies.
QString totalLine(const cmp::Table &t, int s)
{
    const cmp::Source &src = t.sources.at(s);
    const double total = src.total();
    QString line
        = QStringLiteral("%1. %2 — %3 €").arg(QString::number(s + 1), src.label, kc::money(total));
    const double base = t.sources.at(0).total();
    // The base is not compared with itself, and a base total of zero would make the division
    // meaningless.
    if (s > 0 && base != 0) {
        // Only the plus is added by hand, since a negative number brings its own minus. A total of
        // 1150 against a base of 1000 gives 15 with a plus; 900 gives -10.
        line += QStringLiteral(" (%1 %2 % спрямо базата)")
                    .arg(total >= base ? QStringLiteral("+") : QString(),
                        numText(cmp::round1((total - base) / base * 100)));
    }
    // Zero stands for no forecast, as run() passes 0 when the field is absent; the test also keeps
    // the divisor above zero.
    if (t.prognozna > 0) {
        line += QStringLiteral(" · спрямо прогнозната: %1 %")
                    .arg(numText(cmp::round1((total - t.prognozna) / t.prognozna * 100)));
    }
    if (!src.leftOut.isEmpty()) {
        line += (src.leftOut.size() == 1 ? QStringLiteral(" · не е сравнен листът ")
                                         : QStringLiteral(" · не са сравнени листовете "))
            + src.leftOut.join(QStringLiteral(", "));
    }
    return line + QLatin1Char('\n');
}

QString cutName(const QString &name)
{
    // The limit counts UTF-16 units, not visible characters.
    if (name.size() <= kNameChars)
        return name;
    QString cut = name.left(kNameChars);
    // A cut between the two halves of a surrogate pair would leave a lone first half, which is not
    // valid text, so that half goes too and the result has 69 units.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// Expects row indices into t.rows already sorted by deviatingRows(), because it simply takes the
// first ones as the largest. Without deviating rows it returns an empty string, and the section
// disappears from the answer.
QString deviationText(const cmp::Table &t, const QList<int> &deviating)
{
    if (deviating.isEmpty())
        return {};
    QString text = QStringLiteral("\nОтклонение над %1 % (%2), най-големите:\n")
                       .arg(numText(t.threshold), bgnum::counted(deviating.size(), QStringLiteral("позиция"), QStringLiteral("позиции")));
    // The explicit template argument is needed because size() and the int constant have different
    // types, which std::min cannot deduce together.
    for (qsizetype i = 0; i < std::min<qsizetype>(deviating.size(), kListedDeviations); ++i) {
        const cmp::Row &row = t.rows.at(deviating.at(i));
        text += QStringLiteral("- [%1] %2: %3 %\n")
                    .arg(row.number, cutName(row.name),
                        numText(cmp::round1(t.maxPct(deviating.at(i)))));
    }
    return text;
}

// The deviating rows, the largest deviation first.
QList<int> deviatingRows(const cmp::Table &t)
{
    QList<int> rows;
    for (int r = 0; r < t.rows.size(); ++r) {
        if (t.deviates(r))
            rows << r;
    }
    // Sorting by absolute value ranks cheaper and dearer rows together, so -40 % comes before 25
    // %. The sort is stable, so rows with equal deviation keep their table order.
    std::stable_sort(rows.begin(), rows.end(),
        [&t](int a, int b) { return std::abs(t.maxPct(a)) > std::abs(t.maxPct(b)); });
    return rows;
}

// Written for the model, not shown as a finished message: the closing sentence instructs it to
// tell the user about the download button. The version is passed in, so the caller must ask for it
// after the write.
QString answerText(const cmp::Table &t, int version, const QList<int> &deviating)
{
    QString text
        = QStringLiteral("Сравнителна таблица (версия %1), съпоставка по %2, %3.\n")
              .arg(QString::number(version), t.matchedBy, bgnum::counted(t.rows.size(), QStringLiteral("позиция"), QStringLiteral("позиции")));
    for (int s = 0; s < t.sources.size(); ++s)
        text += totalLine(t, s);
    text += deviationText(t, deviating);
    // Counted over the whole table, separately from the deviating rows, so the two sections do not
    // depend on each other.
    int missing = 0;
    for (int r = 0; r < t.rows.size(); ++r)
        missing += t.isMissing(r) ? 1 : 0;
    if (missing > 0)
        text += QStringLiteral(
            "\n%1 %2 в поне един източник (вижте колоната „Отклонение“).\n")
                    .arg(bgnum::counted(missing, QStringLiteral("позиция"), QStringLiteral("позиции")),
                         bgnum::noun(missing, QStringLiteral("липсва"), QStringLiteral("липсват")));
    text += QStringLiteral(
        "\nКажи на потребителя, че може да изтегли таблицата в Excel с бутона под този инструмент "
        "(разликите са с формули, отклоненията — оцветени).");
    return text;
}

} // namespace

QString CompareTablesTool::name() const
{
    return QStringLiteral("compare_tables");
}

QString CompareTablesTool::sections() const
{
    return QStringLiteral("01");
}

QString CompareTablesTool::description() const
{
    return QStringLiteral("Сравнителна таблица (документът srv): няколко оферти, варианти или "
                          "сметки една до друга по еднакви "
                          "позиции и мерни единици — единична цена и стойност по източник, "
                          "разликата спрямо базата (първия "
                          "източник) в € и %, позициите с отклонение над прага и липсващите "
                          "позиции. Източник: input — прикачен "
                          "файл (КСС/оферта в Excel или CSV, сметка .zm7) или document — ksc "
                          "(остойностената КСС на програмата), "
                          "ksa (анализите). Съпоставката е по номер, а ако номерата не съвпадат — "
                          "по наименование и мярка. "
                          "prognozna — прогнозната стойност на поръчката (отклонението на всеки "
                          "източник спрямо нея). Ползва се при "
                          "избор на подизпълнител и доставчик, при съпоставка с прогнозната "
                          "стойност и при разбор на минали "
                          "процедури.");
}

QJsonObject CompareTablesTool::schema() const
{
    QJsonObject sources = arrayOf(sourceSchema());
    // A comparison needs the base and at least one source to set against it.
    sources.insert(QStringLiteral("minItems"), 2);
    return objectSchema(
        {
            { QStringLiteral("sources"), sources },
            { QStringLiteral("threshold"),
                minimumZero("number", QStringLiteral("Праг за отклонение, % (15)")) },
            { QStringLiteral("prognozna"),
                minimumZero("number", QStringLiteral("Прогнозна стойност без ДДС, €")) },
            { QStringLiteral("base_version"), minimumZero("integer") },
        },
        { QStringLiteral("sources"), QStringLiteral("base_version") });
}

// Names the same document that run() writes, the order's "srv"; the two must change together.
QString CompareTablesTool::writesDocument(
    const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QStringLiteral("/srv");
}

QString CompareTablesTool::icon() const
{
    return QStringLiteral("table_view");
}

QString CompareTablesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Съставя сравнителна таблица");
}

ToolResult CompareTablesTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    QStringList errors;
    const QList<cmp::Source> sources
        = readSources(input.value(QStringLiteral("sources")).toArray(), context, &errors);
    // One unreadable source rejects the whole request before the store is touched, so an earlier
    // comparison stays as it was.
    if (!errors.isEmpty())
        return ToolResult::error(
            QStringLiteral("Нищо не е записано:\n- ") + errors.join(QStringLiteral("\n- ")));

    // A missing or non-numeric threshold becomes 15, the default named in the schema, while an
    // explicit 0 is kept as 0.
    const QJsonValue threshold = input.value(QStringLiteral("threshold"));
    const cmp::Table table = cmp::build(sources, threshold.isDouble() ? threshold.toDouble() : 15,
        input.value(QStringLiteral("prognozna")).toDouble(0));
    QString error;
    // An absent base_version is passed as 0. When the write fails, the store's own message goes
    // back to the model and no answer is composed.
    if (!context.store->write(context.orderId, QStringLiteral("srv"), cmp::render(table),
            context.by, QStringLiteral("%1 източника").arg(sources.size()),
            input.value(QStringLiteral("base_version")).toInt(0), &error))
        return ToolResult::error(error);

    const QList<int> deviating = deviatingRows(table);
    ToolResult r;
    // The version is read back after the write, so the answer quotes the stored table and not the
    // one before it.
    r.text = answerText(
        table, context.store->version(context.orderId, QStringLiteral("srv")), deviating);
    r.detail = QStringLiteral("%1 · %2 · %3 с отклонение")
                   .arg(bgnum::counted(sources.size(), QStringLiteral("източник"), QStringLiteral("източника")), bgnum::counted(table.rows.size(), QStringLiteral("позиция"), QStringLiteral("позиции")),
                       QString::number(deviating.size()));
    // The second action belongs to the Excel button that answerText() promises; dropping it would
    // make that sentence untrue.
    r.ui.insert(QStringLiteral("actions"),
        QVariantList { QStringLiteral("open-srv"), QStringLiteral("save-srv-xlsx") });
    return r;
}
