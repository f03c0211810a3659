// add_invoices: every requisite and line of supplier documents as printed,
// checked invoice by invoice, the good ones written in one version.
#include "domains/fak/checks.h"
#include "domains/fak/documents.h"
#include "domains/fak/invoicetools.h"
#include "domains/fak/registertext.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QSet>

namespace {

// A missing value or one that is not a string reads as empty, so an invoice number sent as a JSON
// number is refused as missing. Runs of white space shrink to one space.
QString simplified(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().simplified();
}

// One element of "lines" into a line; its messages go to `errors`.
fak::Line readLine(const QJsonObject &o, int previousNo, QSet<int> &seen, QStringList &errors)
{
    fak::Line line;
    const QJsonValue no = o.value(QStringLiteral("no"));
    line.no = no.isUndefined() ? previousNo + 1 : no.toInt();
    if (seen.contains(line.no))
        errors << QStringLiteral("ред %1 е два пъти").arg(line.no);
    seen.insert(line.no);
    line.name = simplified(o, "name");
    if (line.name.isEmpty())
        errors << QStringLiteral("ред %1 без наименование").arg(line.no);
    line.unit = simplified(o, "unit");
    // A quantity, price or discount that does not read is left out quietly:
    // invoices print such cells as words ("по договор").
    line.hasQty = fak::jsonNumber(o.value(QStringLiteral("qty")), &line.qty);
    // `hasQty` and `hasPrice` record whether the cell held a number, which tells a missing
    // quantity from a written 0.
    line.hasPrice = fak::jsonNumber(o.value(QStringLiteral("price")), &line.price);
    if (!fak::jsonNumber(o.value(QStringLiteral("discount")), &line.discount))
        line.discount = 0;
    // The value is the one figure a line cannot do without. Its limits are tested in the second
    // branch, once the number has been read, so a line gets one message about its value and not
    // two.
    if (!fak::jsonNumber(o.value(QStringLiteral("value")), &line.value))
        errors << QStringLiteral("ред %1: стойността не е число").arg(line.no);
    else if (const QString bound = fak::lineValueProblem(line.value); !bound.isEmpty())
        errors << QStringLiteral("ред %1: ").arg(line.no) + bound;
    const QJsonValue rate = o.value(QStringLiteral("vat_rate"));
    // A missing rate is fine and leaves the one a new `Line` starts with. A rate that is present
    // but unreadable is an error, unlike a discount, which falls back to 0.
    if (!rate.isUndefined() && !fak::jsonNumber(rate, &line.vatRate))
        errors << QStringLiteral("ред %1: ДДС % не е число").arg(line.no);
    line.note = simplified(o, "note");
    return line;
}

// Checks one element of "invoices" against the register: the invoice as
// read, the place of the invoice it replaces (-1 for a new one), and every
// message that refuses it.
struct Checked
{
    // The invoice may go into the register only while `errors` is empty. `replaces` is a position
    // in the `invoices` list of the register that was passed in, so it holds as long as that list
    // is not reordered.
    fak::Invoice invoice;
    int replaces = -1;
    QStringList errors;
};

// Collects the problems of the whole invoice before giving up, so the agent can correct them in
// one go. The register itself stays unchanged; `run` puts the accepted invoice in.
Checked readInvoice(const QJsonObject &o, const fak::Register &reg, const ToolContext &context)
{
    Checked c;
    fak::Invoice &inv = c.invoice;
    QStringList &errors = c.errors;

    const QString id = o.value(QStringLiteral("id")).toString().trimmed();
    // An empty id means a new invoice. An id that is not in the register is refused and does not
    // become a new entry.
    if (!id.isEmpty()) {
        c.replaces = reg.indexOf(id);
        if (c.replaces < 0)
            errors << QStringLiteral("няма %1 в регистъра").arg(id);
    }
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    // Without a kind the invoice keeps the one a new `Invoice` starts with. A given kind has to be
    // known to `normalizeKind`, which answers an unknown one with an empty string.
    if (!kind.isUndefined()) {
        inv.kind = fak::normalizeKind(kind.toString());
        if (inv.kind.isEmpty())
            errors << QStringLiteral("непознат вид „%1“").arg(kind.toString());
    }
    inv.number = simplified(o, "number");
    if (inv.number.isEmpty())
        errors << QStringLiteral("без номер");
    const QString date = o.value(QStringLiteral("date")).toString();
    inv.date = fak::parseDate(date);
    // The message repeats the date as it was sent, because the parsed value is of no use once it
    // is invalid.
    if (!inv.date.isValid())
        errors << QStringLiteral("датата „%1“ не се чете (дд.мм.гггг)").arg(date);
    inv.supplier = simplified(o, "supplier");
    if (inv.supplier.isEmpty())
        errors << QStringLiteral("без доставчик");
    inv.eik = simplified(o, "eik");
    inv.recipient = simplified(o, "recipient");
    inv.currency = fak::normalizeCurrency(o.value(QStringLiteral("currency")).toString());
    const QJsonValue rate = o.value(QStringLiteral("rate"));
    if (!rate.isUndefined() && !fak::jsonNumber(rate, &inv.rate))
        errors << QStringLiteral("курсът не е число");
    // EUR and BGN need no rate. For another currency the rate must be above 0, since it is what
    // turns the sums into euro: at 0.9 a total of 100 counts as 90. The negated test also catches
    // NaN.
    if (inv.currency != QLatin1String("EUR") && inv.currency != QLatin1String("BGN") && !(inv.rate > 0))
        errors << QStringLiteral("валута %1 без курс (rate — евро за 1 %1)").arg(inv.currency);
    // Pairs each JSON key with the member it fills, so the three sums share one loop for reading
    // and checking. A further sum needs just another pair here, plus its place in the schema.
    const struct
    {
        const char *key;
        double fak::Invoice::*field;
    } amounts[] = {{"base", &fak::Invoice::base}, {"vat", &fak::Invoice::vat}, {"total", &fak::Invoice::total}};
    for (const auto &a : amounts) {
        // The limits are checked only for a number that was read, with the key passed along so
        // that the message can name the sum.
        if (!fak::jsonNumber(o.value(QLatin1String(a.key)), &(inv.*a.field)))
            errors << QStringLiteral("%1 не е число").arg(QLatin1String(a.key));
        else if (const QString bound = fak::amountProblem(QLatin1String(a.key), inv.*a.field); !bound.isEmpty())
            errors << bound;
    }
    QJsonObject input;
    QString fileError;
    // A file that is not found does not end the reading. `found` merely switches off the page
    // check below, which needs the data of the file.
    const bool found = fak::findInvoiceFile(context, o.value(QStringLiteral("file")).toString(), &input, &fileError);
    if (found)
        inv.file = input.value(QStringLiteral("name")).toString();
    else
        errors << fileError;
    inv.pages = simplified(o, "pages");
    QSet<int> pages;
    if (!fak::parsePages(inv.pages, &pages)) {
        errors << QStringLiteral("страниците „%1“ не се четат („1“, „2-3“)").arg(inv.pages);
    } else if (found) {
        const int count = input.value(QStringLiteral("pages")).toInt();
        for (int p : std::as_const(pages)) {
            // Asking for pages 2-5 of a file with 3 pages is an error. A count of 0 means the
            // number of pages is not known, and the check is passed over. The first page out of
            // range ends the loop, so one message is given however many pages are wrong.
            if (count > 0 && p > count) {
                errors << QStringLiteral("„%1“ има %2 стр.").arg(inv.file, QString::number(count));
                break;
            }
        }
    }
    inv.note = simplified(o, "note");
    // Line numbers have to be unique within one invoice, so the set and the running number start
    // again for each.
    QSet<int> seen;
    int previousNo = 0;
    for (const QJsonValue &v : o.value(QStringLiteral("lines")).toArray()) {
        inv.lines << readLine(v.toObject(), previousNo, seen, errors);
        previousNo = inv.lines.last().no;
    }
    // The checks below compare this invoice with the rest of the register and need one that was
    // read completely.
    if (!errors.isEmpty())
        return c;

    // The register-wide rules (the same invoice twice, line numbers) on a
    // copy that already holds it; only the errors that name it count.
    fak::Register trial = reg;
    // A replacement takes the old invoice's place in the copy. Appended instead, it would stand
    // beside the old one and could be reported as the same invoice entered twice.
    if (c.replaces >= 0) {
        inv.id = reg.invoices.at(c.replaces).id;
        trial.invoices[c.replaces] = inv;
    } else {
        // The id comes from a register that already holds the invoices accepted earlier in the
        // same call, because `run` adds each one before reading the next.
        inv.id = reg.nextId();
        trial.invoices << inv;
    }
    // The space or colon after the id keeps Ф1 from matching a message about Ф12. Errors that do
    // not name this invoice are left out, so an old problem elsewhere in the register does not
    // block a new entry.
    const QString named = inv.id + QLatin1Char(' ');
    const QString prefix = inv.id + QLatin1Char(':');
    for (const QString &e : fak::check(trial).errors) {
        if (e.contains(named) || e.contains(prefix))
            errors << e;
    }
    return c;
}

} // namespace

QString AddInvoicesTool::name() const
{
    return QStringLiteral("add_invoices");
}

QString AddInvoicesTool::description() const
{
    // Tells the agent to copy the figures as printed, even where they do not add up. This agrees
    // with `run`, which stores such invoices and marks them with a warning.
    return QStringLiteral(
        "Набира фактури в регистъра (документа fak): реквизитите и ВСИЧКИ редове, както са във фактурата — "
        "без преизчисляване и без поправки. Нова фактура получава Ф (Ф1, Ф2…); с id — заменя съществуващата "
        "изцяло. Сумите са без знак и във валутата на документа (кредитното известие програмата вади сама); "
        "валутата — EUR или BGN (друга — с rate: евро за 1 единица). Редът: name дословно, unit, qty, price "
        "(без ДДС), discount (%, ако има), value — стойността без ДДС от фактурата, vat_rate (20 по "
        "подразбиране). file — прикаченият файл, pages — страниците на фактурата в него („1“, „2-3“). "
        "Програмата проверява к-во × цена = стойност, сбора на редовете = основата, ДДС и общото, ЕИК и дали "
        "фактурата вече е набрана; несъответствията сверете с фактурата — ако там е така, оставете ги "
        "(бележка в note). Подавайте по 5–10 фактури наведнъж.");
}

QJsonObject AddInvoicesTool::schema() const
{
    using fak::fakNumberProperty;
    using fak::fakTextProperty;
    const QJsonObject plain{{QStringLiteral("type"), QStringLiteral("string")}};
    // Name and value are required, as `readLine` refuses a line without them. Quantity, price and
    // discount may be missing, because not every printed line has them.
    const QJsonObject line{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("no"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                          {QStringLiteral("minimum"), 1},
                          {QStringLiteral("description"), QStringLiteral("Номерът на реда (по подразбиране поредният)")}}},
             {QStringLiteral("name"), fakTextProperty(QStringLiteral("Наименованието дословно"))},
             {QStringLiteral("unit"), plain},
             {QStringLiteral("qty"), fakNumberProperty(QStringLiteral("Количеството"))},
             {QStringLiteral("price"), fakNumberProperty(QStringLiteral("Единичната цена без ДДС"))},
             {QStringLiteral("discount"), fakNumberProperty(QStringLiteral("Отстъпка, %"))},
             {QStringLiteral("value"), fakNumberProperty(QStringLiteral("Стойността без ДДС от фактурата"))},
             {QStringLiteral("vat_rate"), fakNumberProperty(QStringLiteral("ДДС, % (20, 9, 0)"))},
             {QStringLiteral("note"), plain},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("name"), QStringLiteral("value")}},
        {QStringLiteral("additionalProperties"), false}};
    // The required fields are those `readInvoice` cannot do without, plus the list of lines. Id,
    // kind, currency and pages may be left out and then mean a new invoice, the default kind, EUR
    // and the whole file.
    const QJsonObject invoice{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("id"), fakTextProperty(QStringLiteral("Ф на съществуваща фактура — за замяна"))},
             {QStringLiteral("kind"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("enum"), QJsonArray::fromStringList(fak::kinds())}}},
             {QStringLiteral("number"), fakTextProperty(QStringLiteral("Номерът на документа"))},
             {QStringLiteral("date"), fakTextProperty(QStringLiteral("Датата на издаване, дд.мм.гггг"))},
             {QStringLiteral("supplier"), fakTextProperty(QStringLiteral("Доставчикът (името, както е във фактурата)"))},
             {QStringLiteral("eik"), fakTextProperty(QStringLiteral("ЕИК или ДДС номерът на доставчика"))},
             {QStringLiteral("recipient"), fakTextProperty(QStringLiteral("Получателят"))},
             {QStringLiteral("currency"), fakTextProperty(QStringLiteral("EUR (по подразбиране), BGN или друга"))},
             {QStringLiteral("rate"), fakNumberProperty(QStringLiteral("Курс: евро за 1 единица (само за друга валута)"))},
             {QStringLiteral("base"), fakNumberProperty(QStringLiteral("Данъчната основа"))},
             {QStringLiteral("vat"), fakNumberProperty(QStringLiteral("ДДС"))},
             {QStringLiteral("total"), fakNumberProperty(QStringLiteral("Сумата за плащане"))},
             {QStringLiteral("file"), fakTextProperty(QStringLiteral("Прикаченият файл"))},
             {QStringLiteral("pages"),
              fakTextProperty(QStringLiteral("Страниците на фактурата във файла: „1“, „2-3“ (празно — целият файл)"))},
             {QStringLiteral("note"), plain},
             {QStringLiteral("lines"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), line}}},
         }},
        {QStringLiteral("required"),
         QJsonArray{QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("supplier"),
                    QStringLiteral("base"), QStringLiteral("vat"), QStringLiteral("total"),
                    QStringLiteral("file"), QStringLiteral("lines")}},
        {QStringLiteral("additionalProperties"), false}};
    // At least one invoice is required, since a call that stores nothing is answered as an error.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("invoices"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                      {QStringLiteral("minItems"), 1},
                                      {QStringLiteral("items"), invoice}}}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("invoices")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString AddInvoicesTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The input makes no difference: unlike a tool that can merely report, this one is called in
    // order to write the register.
    Q_UNUSED(input);
    return fak::fakDocumentKey(context, QStringLiteral("fak"));
}

QString AddInvoicesTool::icon() const
{
    return QStringLiteral("receipt");
}

QString AddInvoicesTool::title(const QJsonObject &input) const
{
    const qsizetype n = input.value(QStringLiteral("invoices")).toArray().size();
    return n == 1 ? QStringLiteral("Набира фактура") : QStringLiteral("Набира %1 фактури").arg(n);
}

ToolResult AddInvoicesTool::run(const QJsonObject &input, const ToolContext &context)
{
    ToolResult refusal;
    // The guard fills `refusal` when it returns false, so the answer is ready to hand back before
    // the store is touched.
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    // The version the register was read at goes back to `write`, which thereby learns what the
    // change was based on.
    int version = 0;
    fak::Register reg = fak::load(context.store, context.orderId, &version);

    QStringList written, cardLines, refused;
    int added = 0, replaced = 0;
    // Invoices are handled one after the other against the growing register, so the second of two
    // equal invoices in one call is checked with the first already in it.
    for (const QJsonValue &v : input.value(QStringLiteral("invoices")).toArray()) {
        Checked c = readInvoice(v.toObject(), reg, context);
        const fak::Invoice &inv = c.invoice;
        // A refused invoice is named by number and supplier, as it may not have an id yet, and the
        // loop goes on: one bad invoice does not hold back the good ones.
        if (!c.errors.isEmpty()) {
            refused << QStringLiteral("№ %1 (%2): %3")
                           .arg(inv.number, inv.supplier, c.errors.join(QStringLiteral("; ")));
            continue;
        }
        if (c.replaces >= 0) {
            // The position is still right here, because the loop only overwrites entries or
            // appends at the end.
            reg.invoices[c.replaces] = inv;
            ++replaced;
        } else {
            reg.invoices << inv;
            ++added;
        }
        // These findings are warnings and come after the invoice was accepted. A sum that does not
        // match is stored as printed and shown with ⚠ for the agent to compare with the document.
        const QStringList findings = fak::checkInvoice(inv);
        written << QStringLiteral("%1 — %2, основа %3 %4, ДДС %5, общо %6")
                           .arg(inv.title(), fak::rows(int(inv.lines.size())), fak::money(inv.base),
                                inv.currency, fak::money(inv.vat), fak::money(inv.total))
                       + (findings.isEmpty() ? QStringLiteral(" ✓")
                                             : QStringLiteral(" ⚠ ") + findings.join(QStringLiteral("; ")));
        // The card shows the total converted to euro, whereas the text for the agent gives the
        // sums in the currency of the invoice.
        cardLines << QStringLiteral("%1 № %2 · %3 · %4 € · %5")
                         .arg(inv.id, inv.number, inv.supplier, fak::money(inv.toEur(inv.total)),
                              fak::rows(int(inv.lines.size())));
    }

    // The whole call makes one write and so one version of the register. If nothing was accepted
    // the stored document stays as it is, and if the write fails the tool returns that error
    // without claiming that invoices were saved.
    if (added + replaced > 0) {
        QString error;
        if (!context.store->write(context.orderId, QStringLiteral("fak"), fak::render(reg), context.by,
                                  QStringLiteral("%1 нови, %2 заменени фактури").arg(added).arg(replaced),
                                  version, &error))
            return ToolResult::error(error);
    }

    QStringList text;
    if (!written.isEmpty())
        text << QStringLiteral("Записани (%1 нови, %2 заменени):").arg(added).arg(replaced) << written;
    // Refused invoices get a heading of their own with their number, so the agent sees exactly
    // which ones to send again.
    if (!refused.isEmpty())
        text << QStringLiteral("НЕ СА ЗАПИСАНИ (%1):").arg(refused.size()) << refused;
    // The total covers the whole register in euro, including what this call added, since `reg` was
    // updated in the loop.
    text << QStringLiteral("Регистърът: %1 документа, общо %2 €.")
                .arg(reg.invoices.size())
                .arg(fak::money(reg.totalEur(&fak::Invoice::total)));
    // Asked with the updated register, so files that this call has just covered no longer count as
    // waiting.
    const QList<fak::Pending> pend = fak::pendingFor(context.store, context.orderId, reg);
    // Up to six waiting files are described by `pendingText`; from seven on just their number is
    // given, and the agent is pointed to check_invoices for the list.
    if (pend.isEmpty())
        text << QStringLiteral("Всички прикачени файлове са набрани или отбелязани.");
    else
        text << QStringLiteral("Още без фактура: %1 (check_invoices дава списъка).")
                    .arg(pend.size() >= 7 ? QStringLiteral("%1 файла").arg(pend.size()) : fak::pendingText(pend));

    ToolResult r;
    r.text = text.join(QLatin1Char('\n'));
    // One stored invoice is enough for the call to count as a success, even if others were
    // refused. It is an error when none was stored, which includes an empty list.
    r.isError = written.isEmpty();
    r.detail = QStringLiteral("%1 записани").arg(written.size())
        + (refused.isEmpty() ? QString() : QStringLiteral(" · %1 отказани").arg(refused.size()));
    // The refusals follow the stored invoices on the card, so the user sees them as well and not
    // just the agent.
    r.lines = cardLines + refused;
    return r;
}
