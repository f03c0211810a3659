/*
 * Fits an analyses book to a bill of quantities and reports what is left uncovered. matchToKss
 * rewrites codes and sortByKss orders by those codes, so matching has to come first if an analysis
 * found by name is to take its place in the bill. report leaves both arguments as they are: it
 * prices the analyses, compares codes and targets and collects the findings, which Report::text
 * then prints. The table in that text is computed anew from the book, so a book changed in between
 * would contradict the findings beside it.
 */
#include "domains/an/coverage.h"
#include "core/bgcount.h"

#include "domains/an/money.h"
#include "domains/an/pricing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>

namespace an {

namespace {

// Bounds of the report text.
constexpr int kReportMaxRows = 150;
constexpr int kReportMaxMissing = 60;
constexpr int kReportMaxMessages = 40;

// Lower case comes first so that one replacement covers both "Ё" and "ё"; simplified() then trims
// the ends and folds inner white space, so "  Ёлка   2" and "елка 2" give the same key.
QString matchNameKey(const QString &name)
{
    QString key = name.toLower();
    key.replace(QStringLiteral("ё"), QStringLiteral("е"));
    return key.simplified();
}

QString analysesTable(const Book &book)
{
    QString out = QStringLiteral("\n№ | мярка | ч.ч./ед. | изчислено | цел | остатък\n");
    const qsizetype count = book.analyses.size();
    const BookIndex index(book);
    for (qsizetype i = 0; i < count; ++i) {
        // Reached only when a further row exists: 150 analyses print in full, 151 print 150 rows
        // and "… и още 1".
        if (i == kReportMaxRows) {
            out += QStringLiteral("… и още %1\n").arg(count - kReportMaxRows);
            break;
        }
        const Analysis &a = book.analyses.at(i);
        const Computation c = compute(index, a);
        const QString none = QStringLiteral("—");
        out += QStringLiteral("[%1] | %2 | %3 | %4 | %5 | %6\n")
                   .arg(a.code, a.unit, num(round4(c.manHours), -1), num(c.unitPrice, 2),
                        a.hasTarget ? num(a.target, 2) : none,
                        a.hasTarget ? num(round2(c.unitPrice - a.target), 2) : none);
    }
    return out;
}

QString messageList(const QString &title, const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    // The cut at kReportMaxMessages is silent here, unlike in the table and the list of missing
    // numbers.
    return QStringLiteral("\n") + title + QStringLiteral(":\n- ")
        + items.mid(0, kReportMaxMessages).join(QStringLiteral("\n- ")) + QLatin1Char('\n');
}

} // namespace

// Extra analyses and warnings do not count against completeness; they are only reported.
bool Report::complete() const
{
    return missing.isEmpty() && residuals.isEmpty() && errors.isEmpty();
}

QString Report::text(const Book &book) const
{
    QString out = QStringLiteral("Анализи: %1").arg(book.analyses.size());
    if (kssPositions >= 1)
        out += QStringLiteral(" от %1 в КСС (%2)").arg(bgnum::counted(kssPositions, QStringLiteral("позиция"), QStringLiteral("позиции")), kssSource);
    out += QStringLiteral(" · стойност на КСС: %1 € без ДДС\n").arg(num(total, 2));
    const Params &p = book.params;
    // A rate of 0 is printed as a word, so that it reads as not set and not as a price.
    out += QStringLiteral("Часова ставка: %1 €/ч.ч. · ДР: труд %2 %, материали %3 %, механизация %4 % "
                          "· печалба %5 %\n")
               .arg(p.hourlyRate > 0 ? num(p.hourlyRate, 2) : QStringLiteral("НЯМА"),
                    num(p.labourPercent, -1), num(p.materialsPercent, -1),
                    num(p.machineryPercent, -1), num(p.profitPercent, -1));
    out += analysesTable(book);
    if (!missing.isEmpty()) {
        out += QStringLiteral("\nБЕЗ АНАЛИЗ (%1): %2%3\n")
                   .arg(QString::number(missing.size()),
                        missing.mid(0, kReportMaxMissing).join(QStringLiteral(", ")),
                        missing.size() > kReportMaxMissing ? QStringLiteral("…") : QString());
    }
    if (!extra.isEmpty())
        out += QStringLiteral("\nАнализи без позиция в КСС: %1\n").arg(extra.join(QStringLiteral(", ")));
    if (!residuals.isEmpty()) {
        out += QStringLiteral("\nНЕ СЪВПАДАТ С ЦЕЛТА:\n- ") + residuals.join(QStringLiteral("\n- "))
            + QLatin1Char('\n');
    }
    out += messageList(QStringLiteral("ГРЕШКИ"), errors);
    out += messageList(QStringLiteral("ВНИМАНИЕ"), warnings);
    return out;
}

void sortByKss(Book &book, const tp::Kss &kss)
{
    if (kss.positions.isEmpty())
        return;
    // When two positions share a ref, the later one overwrites the index, so the analysis sorts to
    // the last of them.
    QHash<QString, int> index;
    for (int i = 0; i < kss.positions.size(); ++i)
        index.insert(kss.positions.at(i).ref(), i);
    std::stable_sort(book.analyses.begin(), book.analyses.end(),
                     [&index](const Analysis &a, const Analysis &b) {
                         // Codes the bill does not hold all get INT_MAX and so compare equal; the
                         // stable sort then leaves them at the end in their former order.
                         return index.value(a.code, INT_MAX) < index.value(b.code, INT_MAX);
                     });
}

void matchToKss(Book &book, const tp::Kss &kss)
{
    if (kss.positions.isEmpty())
        return;
    QSet<QString> numbers;
    QHash<QString, QString> byName;
    for (const tp::KssPosition &p : kss.positions) {
        numbers.insert(p.ref());
        // The first position of a name wins; later ones with the same name are never given out by
        // name.
        const QString key = matchNameKey(p.name);
        if (!byName.contains(key))
            byName.insert(key, p.ref());
    }
    for (Analysis &a : book.analyses) {
        // A code that is already a bill number stands, even if the name belongs to another
        // position.
        if (numbers.contains(a.code))
            continue;
        const QString number = byName.value(matchNameKey(a.name));
        if (!number.isEmpty())
            a.code = number;
    }
}

Report report(const Book &book, const tp::Kss &kss)
{
    Report r;
    const Issues issues = check(book);
    r.errors = issues.errors;
    r.warnings = issues.warnings;
    r.kssPositions = int(kss.positions.size());
    r.kssSource = kss.file;
    QSet<QString> numbers;
    QSet<QString> codes;
    for (const Analysis &a : book.analyses)
        codes.insert(a.code);
    for (const tp::KssPosition &p : kss.positions) {
        numbers.insert(p.ref());
        // Book::analysis compares trimmed codes; codes are stored trimmed.
        if (!codes.contains(p.ref().trimmed()))
            r.missing << p.ref();
    }
    // Each amount is rounded before it is added, as on the bill: 12.35 × 3.33 = 41.1255 enters as
    // 41.13.
    CentSum total; // amounts already in cents, summed without drift
    const BookIndex index(book);
    for (const Analysis &a : book.analyses) {
        if (!kss.positions.isEmpty() && !numbers.contains(a.code))
            r.extra << a.code;
        const double price = compute(index, a).unitPrice;
        // Rounding the difference to cents keeps floating-point noise from being reported as a
        // missed target. It is computed for all analyses but means something only with hasTarget,
        // which the next test asks for.
        const double rest = round2(price - a.target);
        if (a.hasTarget && rest != 0) {
            r.residuals << QStringLiteral("[%1] %2 вместо %3 (остатък %4)")
                               .arg(a.code, num(price, 2), num(a.target, 2), num(rest, 2));
        }
        if (a.hasQuantity)
            total.add(round2(price * a.quantity));
    }
    r.total = round2(total.value());
    return r;
}

} // namespace an
