/*
 * Turns a calculated Result into text in two forms: resultLines builds a six-column Markdown
 * table, resultText plain indented lines with a cap on the rows written. Both walk the sections in
 * order, writing rows and then totals, and put the messages last. An error text on a row wins over
 * its kind and quantity in both forms. Numbers pass through quantityText, so the two forms write
 * them alike.
 */
#include "domains/kol/ks/results.h"

#include "core/bgnum.h"

namespace kol::ks {

namespace {

constexpr int ResultTextRowLimit = 400;

// A "|" inside a cell would be read as a column border, so "a|b" is written "a/b".
QString tableCell(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('/'));
}

QString tableRowLine(const RowResult &r)
{
    // Stays empty for a row with no error, no ПО ВП and no quantity.
    QString quantity;
    if (!r.error.isEmpty())
        quantity = QStringLiteral("ГРЕШКА");
    else if (r.kind == RowKind::ByBill)
        quantity = QStringLiteral("по ВП");
    else if (r.hasQuantity)
        quantity = quantityText(r.quantity, r.decimals);
    QString caught;
    if (r.kind == RowKind::Manual)
        caught = QStringLiteral("ръчно");
    else if (r.kind == RowKind::Expression)
        caught = QString::number(r.matched.size());
    // The arg() call with several strings fills all markers in one pass, so a "%1" inside a name
    // or a query stays as written.
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
        .arg(tableCell(r.code), tableCell(r.name), tableCell(r.unit), quantity, caught, tableCell(r.query));
}

// Counts every row line and writes it while fewer than the limit were written.
struct RowCounter
{
    int count = 0;
    int limit = ResultTextRowLimit;
};

void resultRowText(RowCounter *counter, QStringList *lines, const RowResult &r, const QString &indent)
{
    // Tested before the count is raised: the 400th line still sees 399 and is written, the 401st
    // is not. Counting goes on past the limit, so that resultText can tell how many lines were
    // left out.
    const bool write = counter->count < counter->limit;
    ++counter->count;
    if (!write)
        return;
    QString value;
    if (!r.error.isEmpty()) {
        value = QStringLiteral("ГРЕШКА: ") + r.error;
    } else if (r.kind == RowKind::ByBill) {
        value = QStringLiteral("по ВП");
    } else if (r.hasQuantity) {
        value = quantityText(r.quantity, r.decimals) + QLatin1Char(' ') + r.unit
                + (r.kind == RowKind::Manual ? QStringLiteral(" (ръчно)")
                                             : QStringLiteral(" (хванати %1)").arg(r.matched.size()));
    } else {
        value = QStringLiteral("няма заявка");
    }
    lines->append(QStringLiteral("%1%2 %3: %4").arg(indent, r.code, r.name, value));
}

} // namespace

int Result::errors() const
{
    int n = 0;
    for (const ResultMessage &m : messages)
        n += m.error ? 1 : 0;
    return n;
}

int Result::warnings() const
{
    return int(messages.size()) - errors();
}

QString quantityText(double value, int decimals)
{
    QString s = bgnum::fixed(value, qMax(0, decimals), true, QChar(0x00A0));
    // Only a leading hyphen is swapped, as that is the one place where the sign stands.
    if (s.startsWith(QLatin1Char('-')))
        s[0] = QChar(0x2212);
    return s;
}

QStringList resultLines(const Result &result)
{
    QStringList lines;
    lines << QStringLiteral("| Код | Наименование | м-ка | Количество | Хванати | Заявка |")
          << QStringLiteral("|---|---|---|---|---|---|");
    for (const SectionResult &s : result.sections) {
        lines << QStringLiteral("| | **%1** | | | | |").arg(tableCell(s.title));
        for (const RowResult &r : s.rows) {
            // An expanded row with an error takes the other branch and shows its own line with
            // ГРЕШКА.
            if (r.grouped && r.error.isEmpty()) {
                for (const RowResult &g : r.groups)
                    lines << tableRowLine(g);
            } else {
                lines << tableRowLine(r);
            }
        }
        for (const UnitTotal &t : s.totals)
            lines << QStringLiteral("| | Общо | %1 | %2 | | |").arg(tableCell(t.unit), quantityText(t.quantity, t.decimals));
    }
    for (const ResultMessage &m : result.messages)
        lines << (m.error ? QStringLiteral("- ГРЕШКА: ") : QStringLiteral("- ВНИМАНИЕ: ")) + m.text;
    return lines;
}

QString resultText(const Result &result)
{
    QStringList lines;
    RowCounter counter;
    for (const SectionResult &s : result.sections) {
        lines << QStringLiteral("[%1]").arg(s.title);
        for (const RowResult &r : s.rows) {
            resultRowText(&counter, &lines, r, QStringLiteral("  "));
            // Unlike in the table, the expanded row keeps its own line above its groups, and each
            // of these lines counts towards the limit.
            for (const RowResult &g : r.groups)
                resultRowText(&counter, &lines, g, QStringLiteral("    "));
        }
        for (const UnitTotal &t : s.totals)
            lines << QStringLiteral("  Общо: %1 %2").arg(quantityText(t.quantity, t.decimals), t.unit);
    }
    // With 430 row lines counted, this reports 30 more. Titles, totals and messages are not
    // counted and are written even past the limit.
    if (counter.count > counter.limit)
        lines << QStringLiteral("… още %1 реда").arg(counter.count - counter.limit);
    for (const ResultMessage &m : result.messages)
        lines << (m.error ? QStringLiteral("ГРЕШКА: ") : QStringLiteral("ВНИМАНИЕ: ")) + m.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol::ks
