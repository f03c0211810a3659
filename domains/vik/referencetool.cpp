// set_vik_reference: the designer's own bill, entered only to compare it with
// the computed quantities once they are ready; never a source of quantities.
#include "agent/tools/jsonschema.h"
#include "domains/vik/estimate.h"
#include "domains/vik/numbers.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

#include <cmath>

namespace {

class SetVikReferenceTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("set_vik_reference"); }
    QString description() const override
    {
        return QStringLiteral(
            "Количествата от сметката на проектанта (когато комплектът има количествена "
            "сметка) — САМО за сравнение, след като нашата сметка е готова; тя не е източник на "
            "количества. За всеки неин ред: key — ключът на нашия ред (от check_vik), с който се "
            "сравнява, и qty; ред на проектанта, който няма съответствие при нас — без key, с name "
            "и unit. Няколко наши реда срещу един негов („машинен + ръчен изкоп“) — сравни сбора в "
            "бележката на един от тях. Замества предишната сметка; rows: [] — маха сравнението. "
            "Разлика над 5 % излиза като предупреждение: намери причината на чертежа и я запиши в "
            "note.");
    }
    // The schema requires only qty in a row. That a row without key needs a name cannot be read
    // from it; run() checks that itself.
    QJsonObject schema() const override
    {
        using namespace vik;
        const QJsonObject row = JsonSchema::objectSchema(
            {{QStringLiteral("key"), textField("Ключът на нашия ред (от check_vik)")},
             {QStringLiteral("name"), textField("Наименованието при проектанта (задължително без key)")},
             {QStringLiteral("unit"), textField("Мярка")},
             {QStringLiteral("qty"), numberField("Количеството при проектанта")},
             {QStringLiteral("note"), textField("Причината за разликата, ако е намерена")}},
            {QStringLiteral("qty")});
        return JsonSchema::objectSchema({{QStringLiteral("rows"), JsonSchema::arrayOf(row)}},
                                        {QStringLiteral("rows")});
    }
    QString icon() const override { return QStringLiteral("compare_arrows"); }
    QString title(const QJsonObject &input) const override
    {
        return QStringLiteral("Сравнение със сметката на проектанта — %1 реда")
            .arg(vik::arraySize(input, "rows"));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// Checks the rows against the computed bill, stores them as the whole new reference and answers
// with the comparison. The row errors return before the save, so one bad row leaves the stored
// book as it was.
ToolResult SetVikReferenceTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;
    // Scope entries and listed pages alone do not count as a bill. The refusal comes before the
    // rows are read, so it also meets an empty list.
    if (book.sheets.isEmpty() && book.trenches.isEmpty() && book.routes.isEmpty()
        && book.stubs.isEmpty() && book.items.isEmpty())
        return ToolResult::error(
            QStringLiteral("Още няма количества — сравнението е след нашата сметка."));

    // Computed once ahead of the loop, only to look up the keys of the rows.
    const vik::Result before = vik::compute(book);
    QList<vik::ReferenceRow> rows;
    // An absent `rows`, or one that is not an array, reads as an empty list, which clears the
    // comparison just as [] does.
    for (const QJsonValue &v : input.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        vik::ReferenceRow row;
        row.key = o.value(QStringLiteral("key")).toString().simplified();
        row.name = o.value(QStringLiteral("name")).toString().simplified();
        row.unit = o.value(QStringLiteral("unit")).toString().simplified();
        row.note = o.value(QStringLiteral("note")).toString().simplified();
        row.qty = o.value(QStringLiteral("qty")).toDouble();
        if (!row.key.isEmpty()) {
            const vik::Row *ours = before.row(row.key);
            if (!ours)
                return ToolResult::error(
                    QStringLiteral("Няма ред с ключ „%1“ в сметката — ключовете са в check_vik.").arg(row.key));
            // The stored key is the one of the computed row that was found, not the text that came
            // in.
            row.key = ours->key;
        } else if (row.name.isEmpty()) {
            return ToolResult::error(
                QStringLiteral("Ред без key иска name (наименованието при проектанта)."));
        }
        rows << row;
    }
    book.reference = rows;
    const ToolResult saved = saveVikBook(context, book, version,
        QStringLiteral("сравнение с проектанта: %1 реда").arg(rows.size()));
    if (saved.isError)
        return saved;

    // Computed from the book that now holds the new rows; compare() needs both to pair them with
    // our quantities.
    const vik::Result result = vik::compute(book);
    QStringList lines;
    int differences = 0;
    for (const vik::CompareRow &entry : vik::compare(book, result)) {
        // A row that exists only in the designer's bill has nothing to be measured against, so it
        // is listed but not counted as a difference.
        if (!entry.found) {
            lines << QStringLiteral("%1 — само при проектанта: %2 %3")
                         .arg(entry.name, vik::num(entry.theirs, 2), entry.unit);
            continue;
        }
        // The difference is relative to the designer's quantity: 105 here against 100 there is 5
        // %, 95 is -5 %. A designer's quantity of 0 would mean dividing by zero, so it shows 0 and
        // is not counted below.
        const double pct = entry.theirs != 0 ? (entry.ours - entry.theirs) / entry.theirs * 100 : 0;
        // Exactly 5 % counts; the tolerance only absorbs the rounding of the division.
        if (entry.theirs > 0 && std::abs(pct) >= 5 - 1e-9)
            ++differences;
        // Differences under the limit are listed too. The plus sign is added by hand, and only for
        // a positive percentage.
        lines << QStringLiteral("%1 — при нас %2 %3, при проектанта %4 (%5%6 %)")
                     .arg(entry.name, vik::num(entry.ours, 2), entry.unit, vik::num(entry.theirs, 2),
                          pct > 0 ? QStringLiteral("+") : QString(), vik::num(pct, 1));
    }

    ToolResult out;
    // An empty input gets its own sentence, since the list below would otherwise start with a
    // bullet and nothing after it. The counts are turned into strings first because arg() with
    // several values takes only strings.
    out.text = rows.isEmpty()
        ? QStringLiteral("Сравнението е махнато.")
        : QStringLiteral("Сравнение с проектанта (%1 реда, %2 с разлика над 5 %):\n- ")
                  .arg(QString::number(rows.size()), QString::number(differences))
              + lines.join(QStringLiteral("\n- "));
    out.detail = QStringLiteral("%1 реда · %2 с разлика над 5 %")
                     .arg(QString::number(rows.size()), QString::number(differences));
    out.lines = lines;
    return out;
}

} // namespace

namespace vik {

// The class is local to this file, so other code gets the tool through this function. Each call
// allocates a new object, which the caller has to own.
Tool *newSetVikReferenceTool()
{
    return new SetVikReferenceTool;
}

} // namespace vik
