// mark_not_invoices and check_invoices: the attached pages that are not
// invoices, and the register's report with its buttons.
#include "domains/fak/checks.h"
#include "domains/fak/documents.h"
#include "domains/fak/invoicetools.h"
#include "domains/fak/registertext.h"
#include "orders/orderstore.h"

#include <QJsonArray>

QString MarkNotInvoicesTool::name() const
{
    return QStringLiteral("mark_not_invoices");
}

// This text has to agree with schema() and run(): the reason it asks for is enforced in run(),
// while the schema leaves it optional.
QString MarkNotInvoicesTool::description() const
{
    return QStringLiteral(
        "Отбелязва прикачени файлове или страници, които НЕ са фактури (договор, оферта, стокова разписка, "
        "проформа, КСС, второ копие на вече набрана фактура) — с причина. Така проверката за пълнота не ги "
        "чака. С remove — маха отбелязването.");
}

// Only `file` is required of an item: empty `pages` stands for the whole file, and `reason` is
// needed only when a mark is added, not when `remove` takes one back. A plain list of required
// fields cannot express that condition, so run() tests it.
QJsonObject MarkNotInvoicesTool::schema() const
{
    const QJsonObject item{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("file"), fak::fakTextProperty(QStringLiteral("Прикаченият файл"))},
             {QStringLiteral("pages"),
              fak::fakTextProperty(QStringLiteral("Страниците („3“, „4-6“); празно — целият файл"))},
             {QStringLiteral("reason"),
              fak::fakTextProperty(QStringLiteral("Какво е: „стокова разписка към Ф4“, „договор“"))},
             {QStringLiteral("remove"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("file")}},
        {QStringLiteral("additionalProperties"), false}};
    // At least one item is asked for, because a call without items would have nothing to record
    // and ends as an error in run().
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("items"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                      {QStringLiteral("minItems"), 1},
                                      {QStringLiteral("items"), item}}}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("items")}},
            {QStringLiteral("additionalProperties"), false}};
}

// The input does not matter: an order has one register, so each call for the same order names the
// same key. run() reads the register, changes it in memory and writes the whole text back, so two
// such calls must not overlap, or the later write would be built on a register without the earlier
// marks.
QString MarkNotInvoicesTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return fak::fakDocumentKey(context, QStringLiteral("fak"));
}

QString MarkNotInvoicesTool::icon() const
{
    return QStringLiteral("hide_image");
}

QString MarkNotInvoicesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Отбелязва файлове, които не са фактури");
}

// Applies the items one after another to a single register in memory and writes it once at the
// end. A bad item only adds a message and the others still go in, so the answer may hold both
// recorded and refused marks. Later items see the changes of earlier ones.
ToolResult MarkNotInvoicesTool::run(const QJsonObject &input, const ToolContext &context)
{
    ToolResult refusal;
    // Has to come first: the store is used below without a test for null.
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    // The version read here goes back to write() below, so that the new text is tied to the
    // version it was made from.
    int version = 0;
    fak::Register reg = fak::load(context.store, context.orderId, &version);
    QStringList recorded, messages;
    for (const QJsonValue &v : input.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        QJsonObject record;
        QString error;
        if (!fak::findInvoiceFile(context, o.value(QStringLiteral("file")).toString(), &record, &error)) {
            messages << error;
            continue;
        }
        // The mark keeps the attached file's own name, not the text of the call, which may be only
        // a part of it. Marks are compared by exact name, so a shortened one would not be found
        // again.
        const QString name = record.value(QStringLiteral("name")).toString();
        const QString pages = o.value(QStringLiteral("pages")).toString().simplified();
        const QString reason = o.value(QStringLiteral("reason")).toString().simplified();
        const bool remove = o.value(QStringLiteral("remove")).toBool(false);
        // Only the form of the list is tested here, and the mark keeps the text. Empty `pages`
        // passes, as it means the whole file.
        if (!fak::parsePages(pages)) {
            messages << QStringLiteral("%1: страниците „%2“ не се четат.").arg(name, pages);
            continue;
        }
        // A removal needs no reason, so this test applies only to new marks.
        if (!remove && reason.isEmpty()) {
            messages << QStringLiteral("%1: без причина (какво е).").arg(name);
            continue;
        }
        const QString label = name + (pages.isEmpty() ? QString() : QStringLiteral(" стр. ") + pages);
        // Marks are matched by file and page text exactly as written.
        const qsizetype gone = reg.skips.removeIf(
            [&](const fak::Skip &s) { return s.file == name && s.pages == pages; });
        // The old mark is already out at this point, for both cases. A removal is therefore
        // finished, and a new mark takes the place of one with the same file and pages: marking
        // „3“ again with another reason leaves one mark with the new reason.
        if (remove) {
            // Removing a mark that is not there changes nothing: say so
            // rather than write a version for it.
            if (gone == 0)
                messages << QStringLiteral("%1: няма такова отбелязване.").arg(label);
            else
                recorded << QStringLiteral("%1 — отбелязването е махнато").arg(label);
            continue;
        }
        reg.skips.append({name, pages, reason});
        recorded << QStringLiteral("%1 — %2").arg(label, reason);
    }
    // When no item changed the register there is no write and so no new version; the call ends as
    // an error listing why each item was refused.
    if (recorded.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + messages.join(QStringLiteral("\n- ")));
    QString error;
    // The whole register is rendered again, not just the marks. The count in the version's note
    // includes removed marks as well as added ones.
    if (!context.store->write(context.orderId, QStringLiteral("fak"), fak::render(reg), context.by,
                              QStringLiteral("не са фактури: %1").arg(recorded.size()), version, &error))
        return ToolResult::error(error);
    // Worked out from the register in memory, which already holds the new marks, so the answer
    // shows what is left after this call.
    const QList<fak::Pending> pend = fak::pendingFor(context.store, context.orderId, reg);
    ToolResult r;
    // The three texts go in with one arg() call, which fills all places in a single pass. With
    // chained calls a "%2" inside a file name or a reason would be taken for a place to fill.
    r.text = QStringLiteral("Отбелязани:\n- %1%2\n%3")
                 .arg(recorded.join(QStringLiteral("\n- ")),
                      messages.isEmpty() ? QString()
                                         : QStringLiteral("\nНе са записани:\n- ") + messages.join(QStringLiteral("\n- ")),
                      pend.isEmpty() ? QStringLiteral("Всички прикачени файлове са набрани или отбелязани.")
                                     : QStringLiteral("Още без фактура: ") + fak::pendingText(pend));
    r.detail = QStringLiteral("%1 отбелязани").arg(recorded.size());
    return r;
}

QString CheckInvoicesTool::name() const
{
    return QStringLiteral("check_invoices");
}

QString CheckInvoicesTool::description() const
{
    return QStringLiteral(
        "Проверява регистъра на фактурите: сборовете в евро и по доставчици, сметките на всяка фактура, ЕИК, "
        "дублираните фактури и пълнотата — кои прикачени файлове и страници още нямат фактура. Под него са "
        "бутоните „Отвори регистъра“ и „Запази в Excel…“.");
}

QJsonObject CheckInvoicesTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject()},
            {QStringLiteral("additionalProperties"), false}};
}

QString CheckInvoicesTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckInvoicesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Проверява регистъра на фактурите");
}

// Only reads, and therefore names no document to lock. The same register goes to check(),
// pendingFor() and reportText(), so the report, the counts and the list of issues describe one
// state of it.
ToolResult CheckInvoicesTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    ToolResult refusal;
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    int version = 0;
    const fak::Register reg = fak::load(context.store, context.orderId, &version);
    // A version below 1 means the register was never written. One that was written but holds no
    // invoices passes and gets its report.
    if (version < 1)
        return ToolResult::error(QStringLiteral("Още няма регистър — наберете фактурите с add_invoices."));
    const fak::Issues issues = fak::check(reg);
    const QList<fak::Pending> pend = fak::pendingFor(context.store, context.orderId, reg);
    ToolResult r;
    r.text = fak::reportText(reg, issues, pend);
    // The total is the euro sum with credit notes taken off: an invoice of 120.00 and a credit
    // note of 20.00 give "100,00". The part about missing invoices appears only when something is
    // pending.
    r.detail = QStringLiteral("%1 документа · %2 € · %3 грешки, %4 предупреждения%5")
                   .arg(reg.invoices.size())
                   .arg(fak::money(reg.totalEur(&fak::Invoice::total)))
                   .arg(issues.errors.size())
                   .arg(issues.warnings.size())
                   .arg(pend.isEmpty() ? QString() : QStringLiteral(" · %1 без фактура").arg(pend.size()));
    // Errors stand before warnings, in the order of the counts in `detail`.
    r.lines = issues.errors + issues.warnings;
    // These actions stand for the two buttons that description() promises under the result.
    r.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-fak"), QStringLiteral("save-fak-xlsx")});
    return r;
}
