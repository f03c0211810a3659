/*
 * Turns the register into a Markdown text of up to three tables and reads such a text back. Both
 * directions share the section titles, and the reader passes its numbers through the writer's own
 * formats, so that a value does not shift when the text is saved again. Reading goes through to
 * the last line whatever it meets: a fault becomes a message with its line number. Document lines
 * stand in a table of their own and are joined to their invoices by key once the whole text is
 * read.
 */
#include "domains/fak/registertext.h"

#include "domains/fak/tablerow.h"
#include "domains/kol/markdown.h"
#include "domains/kol/num.h"

namespace fak {

namespace {

// Written by render() and compared letter for letter by parse(). If a title changes, registers
// already stored under the old one lose that section when read.
const QString kInvoices = QStringLiteral("Фактури");
const QString kLines = QStringLiteral("Редове");
const QString kSkips = QStringLiteral("Не са фактури");

// render() fills the cells by position, so a column moved here must move there too; the reader
// asks for columns by title.
QStringList invoiceHeader()
{
    return {QStringLiteral("Ф"),       QStringLiteral("Вид"),       QStringLiteral("Номер"),
            QStringLiteral("Дата"),    QStringLiteral("Доставчик"), QStringLiteral("ЕИК"),
            QStringLiteral("Получател"), QStringLiteral("Валута"),  QStringLiteral("Курс"),
            QStringLiteral("Основа"),  QStringLiteral("ДДС"),       QStringLiteral("Общо"),
            QStringLiteral("Файл"),    QStringLiteral("Стр."),      QStringLiteral("Бележка")};
}

// The first column repeats the invoice's key, the only link between a line and its document.
QStringList lineHeader()
{
    return {QStringLiteral("Ф"),        QStringLiteral("№"),        QStringLiteral("Наименование"),
            QStringLiteral("Мярка"),    QStringLiteral("К-во"),     QStringLiteral("Ед. цена"),
            QStringLiteral("Отст., %"), QStringLiteral("Стойност"), QStringLiteral("ДДС, %"),
            QStringLiteral("Бележка")};
}

QStringList skipHeader()
{
    return {QStringLiteral("Файл"), QStringLiteral("Стр."), QStringLiteral("Причина")};
}

// parse() relies on this pair: the first table row under a section title is the header, and one
// separator may follow it.
void table(QStringList &out, const QStringList &header)
{
    out << kol::md::row(header) << kol::md::separator(int(header.size()));
}

using Row = fak::TableRow;

// A number taken as the writer writes it (`written` is its text), so that the
// value read is the value that reads back.
double asWritten(const QString &written)
{
    // An amount typed as 10.129 is written "10,13" and so is kept as 10.13. A text that does not
    // parse gives 0.
    double out = 0;
    return kol::parseNum(written, &out) ? out : 0;
}

// Compares exact codes, so the currency must have been through normalizeCurrency() first.
bool foreignCurrency(const QString &currency)
{
    return currency != QLatin1String("EUR") && currency != QLatin1String("BGN");
}

// Returns an invoice even when some cells are unreadable, with a message for each such kind, date
// or page list. An unknown kind leaves the default „фактура“ in place, so it is the message that
// shows something was wrong.
Invoice readInvoice(const Row &row)
{
    Invoice inv;
    inv.id = row.text(QStringLiteral("Ф"));
    const QString kindText = row.text(QStringLiteral("Вид"));
    const QString kind = normalizeKind(kindText);
    if (kind.isEmpty())
        row.message(QStringLiteral("непознат вид „%1“ (%2).").arg(kindText, kinds().join(QStringLiteral(", "))));
    else
        inv.kind = kind;
    inv.number = row.text(QStringLiteral("Номер"));
    const QString dateText = row.text(QStringLiteral("Дата"));
    // An empty date is no fault of reading: it gives a null date without a message, and render()
    // writes such a date as an empty cell.
    if (!dateText.isEmpty()) {
        inv.date = parseDate(dateText);
        if (!inv.date.isValid())
            row.message(QStringLiteral("датата „%1“ не се чете (дд.мм.гггг).").arg(dateText));
    }
    inv.supplier = row.text(QStringLiteral("Доставчик"));
    inv.eik = row.text(QStringLiteral("ЕИК"));
    inv.recipient = row.text(QStringLiteral("Получател"));
    inv.currency = normalizeCurrency(row.text(QStringLiteral("Валута")));
    (void)row.number(QStringLiteral("Курс"), &inv.rate);
    (void)row.number(QStringLiteral("Основа"), &inv.base);
    (void)row.number(QStringLiteral("ДДС"), &inv.vat);
    (void)row.number(QStringLiteral("Общо"), &inv.total);
    // The rate is written only for another currency; for euro and lev it is
    // kept in memory as read.
    if (foreignCurrency(inv.currency) && inv.rate > 0)
        inv.rate = asWritten(kol::num(inv.rate, 5));
    // Amounts are cut to cents as render() will write them; otherwise a register just read would
    // differ from the same one saved and read again.
    inv.base = asWritten(amount(inv.base));
    inv.vat = asWritten(amount(inv.vat));
    inv.total = asWritten(amount(inv.total));
    inv.file = row.text(QStringLiteral("Файл"));
    inv.pages = row.text(QStringLiteral("Стр"));
    // The page text is kept as typed even when it does not read, so that it can still be seen and
    // corrected.
    if (!parsePages(inv.pages))
        row.message(QStringLiteral("страниците „%1“ не се четат („1“, „2-3“).").arg(inv.pages));
    inv.note = row.text(QStringLiteral("Бележка"));
    return inv;
}

// A line number that does not read becomes 0 without a message. The decimals used here must match
// those in render(): five for quantity, price and discount, two for the VAT rate, and cents for
// the value.
Line readLine(const Row &row)
{
    Line l;
    bool ok = false;
    const int no = row.text(QStringLiteral("№")).toInt(&ok);
    l.no = ok ? no : 0;
    l.name = row.text(QStringLiteral("Наименование"));
    l.unit = row.text(QStringLiteral("Мярка"));
    // The flags tell an empty cell from a written zero, and render() leaves the cell empty again
    // when the flag is off.
    l.hasQty = row.number(QStringLiteral("К-во"), &l.qty);
    l.hasPrice = row.number(QStringLiteral("Ед. цена"), &l.price);
    (void)row.number(QStringLiteral("Отст"), &l.discount);
    (void)row.number(QStringLiteral("Стойност"), &l.value);
    (void)row.number(QStringLiteral("ДДС"), &l.vatRate);
    if (l.hasQty)
        l.qty = asWritten(kol::num(l.qty, 5));
    if (l.hasPrice)
        l.price = asWritten(kol::num(l.price, 5));
    l.discount = asWritten(kol::num(l.discount, 5));
    l.value = asWritten(amount(l.value));
    l.vatRate = asWritten(kol::num(l.vatRate, 2));
    l.note = row.text(QStringLiteral("Бележка"));
    return l;
}

// A mark without a file or with unreadable pages is still returned; the message is what reports
// it. An empty reason passes here without one.
Skip readSkip(const Row &row)
{
    Skip s;
    s.file = row.text(QStringLiteral("Файл"));
    s.pages = row.text(QStringLiteral("Стр"));
    s.reason = row.text(QStringLiteral("Причина"));
    if (s.file.isEmpty())
        row.message(QStringLiteral("без файл."));
    if (!parsePages(s.pages))
        row.message(QStringLiteral("страниците „%1“ не се четат.").arg(s.pages));
    return s;
}

// A line read before all invoices are known.
struct LooseLine
{
    QString key;
    // Kept for the message about an unknown invoice, which is made after the reading loop has
    // ended.
    int lineNo = 0;
    Line line;
};

} // namespace

// The invoice and line tables are written even when they have no rows; the section of marks
// appears only when there are some. The cells of each row must follow the order of the header
// functions.
QString render(const Register &reg)
{
    using kol::md::clean;
    QStringList out;
    out << QStringLiteral("# Регистър на фактурите") << QString() << QStringLiteral("## ") + kInvoices;
    table(out, invoiceHeader());
    for (const Invoice &inv : reg.invoices) {
        // The rate is written only where it is used: for euro and leva, or when it is not set, the
        // cell stays empty.
        const bool foreign = foreignCurrency(inv.currency);
        out << kol::md::row({inv.id, inv.kind, clean(inv.number),
                             inv.date.isValid() ? inv.date.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                             clean(inv.supplier), clean(inv.eik), clean(inv.recipient), inv.currency,
                             foreign && inv.rate > 0 ? kol::num(inv.rate, 5) : QString(), amount(inv.base),
                             amount(inv.vat), amount(inv.total), clean(inv.file), clean(inv.pages),
                             clean(inv.note)});
    }
    out << QString() << QStringLiteral("## ") + kLines;
    table(out, lineHeader());
    for (const Invoice &inv : reg.invoices) {
        for (const Line &l : inv.lines) {
            // A missing quantity or price gives an empty cell. The discount has no flag of its
            // own, so 0 and none are the same and both are left empty.
            out << kol::md::row({inv.id, QString::number(l.no), clean(l.name), clean(l.unit),
                                 l.hasQty ? kol::num(l.qty, 5) : QString(),
                                 l.hasPrice ? kol::num(l.price, 5) : QString(),
                                 l.discount != 0 ? kol::num(l.discount, 5) : QString(), amount(l.value),
                                 kol::num(l.vatRate, 2), clean(l.note)});
        }
    }
    if (!reg.skips.isEmpty()) {
        out << QString() << QStringLiteral("## ") + kSkips;
        table(out, skipHeader());
        for (const Skip &s : reg.skips)
            out << kol::md::row({clean(s.file), clean(s.pages), clean(s.reason)});
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Keeps three things from line to line: the section, its header and whether the separator is still
// due. With `messages` null the same rows are read and the faults pass in silence.
Register parse(const QString &text, QStringList *messages)
{
    Register reg;
    QList<LooseLine> loose;
    QString section;
    bool inSection = false;
    QStringList header;
    bool separatorDue = false; // the header was read, its separator not yet
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i).trimmed();
        const auto message = [&](const QString &m) {
            if (messages)
                messages->append(QStringLiteral("Ред %1: ").arg(lineNo) + m);
        };
        // Blank lines do not end a table. Only a new section title clears the header, so a second
        // table under the same title would have its header read as values.
        if (line.isEmpty() || line.startsWith(QLatin1String("# ")))
            continue;
        if (line.startsWith(QLatin1String("## "))) {
            section = line.mid(3).trimmed();
            inSection = true;
            header.clear();
            // The section is entered all the same, and each row of values in it is then reported
            // as standing outside a section.
            if (section != kInvoices && section != kLines && section != kSkips)
                message(QStringLiteral("непознат раздел „%1“ (Фактури, Редове, Не са фактури).").arg(section));
            continue;
        }
        if (!line.startsWith(QLatin1Char('|'))) {
            message(QStringLiteral("очаква се ред от таблица."));
            continue;
        }
        // One separator stands under the header; after it a row of dashes is a
        // row of values, as the writer wrote it.
        const bool separator = kol::md::isSeparator(line) && (header.isEmpty() || separatorDue);
        // Cleared by the first table row after the header, whatever it is. A table without a
        // separator therefore reads too, and dashes further down count as values.
        separatorDue = false;
        if (separator)
            continue;
        const QStringList cells = kol::md::cells(line);
        if (header.isEmpty()) {
            header = cells;
            separatorDue = true;
            continue;
        }
        const Row row{header, cells, lineNo, messages};
        if (inSection && section == kInvoices) {
            reg.invoices.append(readInvoice(row));
        } else if (inSection && section == kLines) {
            // Set aside with its key, because the invoice may come later in the text than its
            // lines.
            loose.append({row.text(QStringLiteral("Ф")), lineNo, readLine(row)});
        } else if (inSection && section == kSkips) {
            reg.skips.append(readSkip(row));
        } else {
            message(QStringLiteral("таблица извън раздел."));
        }
    }
    // Lines go to their invoice wherever the line table stands.
    for (const LooseLine &l : loose) {
        // Lines are added in the order of the text, and with a repeated key all go to the first
        // invoice that has it. A line whose key is not found is left out of the register.
        const int at = reg.indexOf(l.key);
        if (at >= 0) {
            reg.invoices[at].lines.append(l.line);
        } else if (messages) {
            messages->append(QStringLiteral("Ред %1: няма фактура „%2“ в раздел „Фактури“.").arg(l.lineNo).arg(l.key));
        }
    }
    return reg;
}

} // namespace fak
