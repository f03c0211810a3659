/*
 * Checks invoices one by one and as a register, finds attached files and pages not yet accounted
 * for, sums amounts by supplier and turns the results into Bulgarian text. check() runs
 * checkInvoice() on the invoices it walks and files those findings as warnings. supplierKey()
 * decides both what counts as a duplicate and how bySupplier() groups, so a change to it moves
 * both results. pending() yields the records that pendingText() prints; reportText() expects the
 * issues and the pending list ready made, and works out the supplier totals itself.
 */
#include "domains/fak/checks.h"

#include "core/clock.h"
#include "domains/kol/num.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace fak {

namespace {

// Differences of amounts that are whole cents carry binary noise; a
// difference passes when it is at most the tolerance up to that noise.
bool within(double a, double b, double tolerance)
{
    // 1.02 - 1.00 comes out slightly above 0.02 in binary, so without the 1e-9 a difference of
    // exactly two cents would fail a tolerance of 0.02.
    return std::fabs(a - b) <= tolerance + 1e-9;
}

QString shortNum(double x)
{
    return kol::num(x, 5);
}

QString label(const Invoice &inv)
{
    return inv.id.isEmpty() ? QStringLiteral("Фактура без Ф") : inv.id;
}

constexpr int kListed = 40;
constexpr int kSuppliersListed = 8;

} // namespace

// Differences are collected rather than stopping at the first one, so one wrong amount can produce
// several messages. The order is lines, sum of lines, VAT, total.
QStringList checkInvoice(const Invoice &inv)
{
    QStringList out;
    double lineTotal = 0;
    QMap<qint64, double> groups; // VAT rate in hundredths of a per cent → sum of values
    for (const Line &l : inv.lines) {
        lineTotal += l.value;
        // The rate becomes an integer key, 20 % giving 2000, so that rates differing by binary
        // noise still land in the same group.
        groups[qint64(std::llround(l.vatRate * 100))] += l.value;
        // A line lacking quantity or price skips this product test, but its value has already
        // entered the sums above.
        if (l.hasQty && l.hasPrice) {
            const double expected = cents(l.qty * l.price * (1 - l.discount / 100));
            // A unit price rounded to cents may be off by 0.005 for one unit, so the allowance
            // grows with the quantity: 100 units allow 0.505. Up to 3 units the floor of 0.02
            // applies. fabs keeps a negative quantity from shrinking the allowance.
            const double tolerance = std::max(0.005 * std::fabs(l.qty) + 0.005, 0.02);
            if (!within(expected, l.value, tolerance)) {
                const QString disc = l.discount != 0 ? QStringLiteral(" − %1 %").arg(shortNum(l.discount)) : QString();
                out << QStringLiteral("ред %1: %2 × %3%4 = %5, а стойността е %6")
                           .arg(l.no)
                           .arg(shortNum(l.qty), shortNum(l.price), disc, amount(expected), amount(l.value));
            }
        }
    }
    // Without lines there are no rates to add up, so the else branch accepts VAT that fits 20 %, 9
    // % or 0 % of the base; for a base of 100 that is 20, 9 or 0, give or take 0.02.
    if (!inv.lines.isEmpty()) {
        const double lines = cents(lineTotal);
        if (!within(lines, inv.base, 0.02)) {
            out << QStringLiteral("редовете дават %1, а основата е %2 (разлика %3)")
                       .arg(amount(lines), amount(inv.base), amount(inv.base - lines));
        }
        double vatByLines = 0;
        // VAT is brought to cents once for a whole rate group, not line by line, which would add
        // up more rounding. Key 2000 turns back into 20, so a group of 150 gives 30.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            vatByLines += cents(it.value() * (double(it.key()) / 100) / 100);
        vatByLines = cents(vatByLines);
        // With a single rate, VAT reckoned from the stated base is accepted too. Lines of 100.00
        // at 20 % against a base of 100.20 give 20.00 and 20.04, and either may match. With
        // several rates this repeats vatByLines.
        const double second =
            groups.size() == 1 ? cents(inv.base * (double(groups.firstKey()) / 100) / 100) : vatByLines;
        if (!within(vatByLines, inv.vat, 0.02) && !within(second, inv.vat, 0.02))
            out << QStringLiteral("ДДС по редовете е %1, а във фактурата — %2").arg(amount(vatByLines), amount(inv.vat));
    } else if (!within(inv.vat, cents(inv.base * 20 / 100), 0.02) && !within(inv.vat, cents(inv.base * 9 / 100), 0.02)
               && !within(inv.vat, 0, 0.02)) {
        out << QStringLiteral("ДДС %1 не е 20 %, 9 % или 0 % от основата %2").arg(amount(inv.vat), amount(inv.base));
    }
    // Applies with or without lines, and with a tighter tolerance than the tests above: 0.01.
    const double sum = cents(inv.base + inv.vat);
    if (!within(sum, inv.total, 0.01))
        out << QStringLiteral("основа + ДДС = %1, а общото е %2").arg(amount(sum), amount(inv.total));
    return out;
}

// An invoice with an EIK and another of the same supplier without one get different keys, so they
// are neither compared as duplicates nor totalled together.
QString supplierKey(const Invoice &inv)
{
    static const QRegularExpression noise(QStringLiteral("[\\s.\\-]"));
    QString k = inv.eik;
    k.remove(noise);
    // The prefix is tested after the noise is gone, so "bg 123.456" first becomes "bg123456" and
    // then "123456". An EIK holding just "BG" ends up empty and falls through to the name.
    if (k.startsWith(QLatin1String("BG"), Qt::CaseInsensitive))
        k = k.mid(2);
    if (!k.isEmpty())
        return k;
    return inv.supplier.simplified().toLower();
}

// Errors make the register invalid, warnings do not; arithmetic differences from checkInvoice()
// therefore never block a register.
Issues check(const Register &reg)
{
    // Refuses Ф0 and Ф01: the number starts at 1 and has no leading zeros.
    static const QRegularExpression keyPattern(QStringLiteral("^Ф[1-9]\\d*$"));
    static const QRegularExpression numberNoise(QStringLiteral("[\\s№#\\-]"));
    // The lookahead leaves at least one digit, so "0012" becomes "12" and "000" becomes "0".
    static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=\\d)"));
    Issues is;
    const QDate today = zclock::now().date();
    QSet<QString> keys;
    QHash<QString, QString> firstOfNumber; // duplicate key → label of its first document
    for (const Invoice &inv : reg.invoices) {
        const QString name = label(inv);
        // A malformed key is not remembered, so repeating it gives the format error again instead
        // of the duplicate one.
        if (!keyPattern.match(inv.id).hasMatch())
            is.errors << QStringLiteral("%1: ключът е Ф1, Ф2…").arg(name);
        else if (keys.contains(inv.id))
            is.errors << QStringLiteral("%1 е записан два пъти.").arg(inv.id);
        else
            keys.insert(inv.id);
        const QString number = inv.number.trimmed();
        if (number.isEmpty())
            is.errors << QStringLiteral("%1: без номер.").arg(name);
        if (!inv.date.isValid())
            is.errors << QStringLiteral("%1: без дата.").arg(name);
        else if (inv.date > today)
            is.warnings << QStringLiteral("%1: датата %2 е в бъдещето — проверете.")
                               .arg(name, inv.date.toString(QStringLiteral("dd.MM.yyyy")));
        if (inv.supplier.trimmed().isEmpty())
            is.errors << QStringLiteral("%1: без доставчик.").arg(name);
        // The rate is euro for one unit of the currency. EUR and BGN need none on the invoice; the
        // comparison is case-sensitive.
        if (inv.currency != QLatin1String("EUR") && inv.currency != QLatin1String("BGN") && inv.rate <= 0)
            is.errors << QStringLiteral("%1: валута %2 без курс (евро за 1 %2).").arg(name, inv.currency);
        // A result of 0 is what warns; other results pass without a message.
        if (checkEik(inv.eik) == 0)
            is.warnings << QStringLiteral("%1: ЕИК „%2“ не минава контролната цифра — сверете го с фактурата.")
                               .arg(name, inv.eik);
        // Duplicates are matched by supplier and cleaned number: EIK 123456 with "№ 0012" gives
        // "123456|12". Kind, date and amounts play no part.
        if (!number.isEmpty()) {
            QString n = inv.number;
            n.remove(numberNoise);
            n.remove(leadingZeros);
            const QString dup = supplierKey(inv) + QLatin1Char('|') + n.toLower();
            // The first document stays in the hash, so a third copy is also reported against the
            // first, not the second.
            const auto first = firstOfNumber.constFind(dup);
            if (first != firstOfNumber.cend())
                is.errors << QStringLiteral("%1 и %2 са една и съща фактура (№ %3 на %4).")
                                 .arg(first.value(), name, inv.number, inv.supplier);
            else
                firstOfNumber.insert(dup, name);
        }
        // Line numbers must be positive and unique within their invoice; gaps and any order are
        // accepted.
        QSet<int> used;
        for (const Line &l : inv.lines) {
            if (l.no <= 0 || used.contains(l.no))
                is.errors << QStringLiteral("%1: номерът на реда (%2) трябва да е единствен и над 0.").arg(name, QString::number(l.no));
            used.insert(l.no);
            if (l.name.trimmed().isEmpty())
                is.errors << QStringLiteral("%1.%2: без наименование.").arg(name, QString::number(l.no));
        }
        if (inv.lines.isEmpty())
            is.warnings << QStringLiteral("%1: без редове — наберете съдържанието на фактурата.").arg(name);
        for (const QString &m : checkInvoice(inv))
            is.warnings << QStringLiteral("%1: %2.").arg(name, m);
    }
    return is;
}

QList<Pending> pending(const Register &reg, const QJsonArray &inputs, const QStringList &excluded)
{
    QList<Pending> out;
    for (const QJsonValue &v : inputs) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        if (name.isEmpty() || excluded.contains(name, Qt::CaseInsensitive))
            continue;
        // Other formats count as 0 pages, so they are tracked as whole files.
        const int pageCount = o.value(QLatin1String("format")).toString().toLower() == QLatin1String("pdf")
                                  ? o.value(QLatin1String("pages")).toInt()
                                  : 0;
        bool named = false, whole = false;
        QSet<int> covered;
        // Marks what one invoice or skip accounts for. A blank page list, or one that parsePages()
        // rejects, stands for the whole file.
        const auto cover = [&](const QString &file, const QString &pages) {
            if (file.compare(name, Qt::CaseInsensitive) != 0)
                return;
            named = true;
            QSet<int> p;
            if (pages.trimmed().isEmpty() || !parsePages(pages, &p))
                whole = true;
            else
                covered.unite(p);
        };
        for (const Invoice &inv : reg.invoices)
            cover(inv.file, inv.pages);
        for (const Skip &s : reg.skips)
            cover(s.file, s.pages);
        if (whole)
            continue;
        // Page by page tracking needs a PDF of at least two pages; for the rest, one mention of
        // the file is enough. Covered pages beyond pageCount have no effect.
        if (pageCount > 1) {
            QList<int> missing;
            for (int p = 1; p <= pageCount; ++p) {
                if (!covered.contains(p))
                    missing << p;
            }
            // If no page is covered the list is left empty, which means the whole file. Of 3 pages
            // with the first covered, {2, 3} remains.
            if (!missing.isEmpty())
                out.append({name, missing.size() == pageCount ? QList<int>() : missing, pageCount});
        } else if (!named) {
            out.append({name, {}, pageCount});
        }
    }
    return out;
}

QString pendingText(const QList<Pending> &list)
{
    QStringList items;
    for (const Pending &p : list) {
        if (p.pages.isEmpty()) {
            items << (p.pageCount < 2 ? p.file : QStringLiteral("%1 (всичките %2 стр.)").arg(p.file, QString::number(p.pageCount)));
            continue;
        }
        QStringList runs;
        // Joins consecutive pages into runs: {2, 3, 4, 7} prints as "2–4, 7". This relies on the
        // ascending order pending() produces; i moves on by whole runs.
        for (int i = 0; i < p.pages.size();) {
            int j = i;
            while (j + 1 < p.pages.size() && p.pages.at(j + 1) == p.pages.at(j) + 1)
                ++j;
            runs << (j == i ? QString::number(p.pages.at(i))
                            : QStringLiteral("%1–%2").arg(p.pages.at(i)).arg(p.pages.at(j)));
            i = j + 1;
        }
        items << QStringLiteral("%1 — стр. %2 от %3").arg(p.file, runs.join(QStringLiteral(", ")), QString::number(p.pageCount));
    }
    return items.join(QStringLiteral("; "));
}

QList<SupplierTotal> bySupplier(const Register &reg)
{
    QList<SupplierTotal> groups;
    // Holds positions in groups rather than pointers, because append may move the elements.
    QHash<QString, qsizetype> at;
    for (const Invoice &inv : reg.invoices) {
        const QString key = supplierKey(inv);
        auto it = at.constFind(key);
        if (it == at.cend()) {
            // The size before the append is the position the new element will get, so the insert
            // must come first.
            it = at.insert(key, groups.size());
            groups.append({inv.supplier, inv.eik});
        }
        SupplierTotal &g = groups[it.value()];
        ++g.count;
        // Amounts are converted to euro invoice by invoice, and cents() after each addition keeps
        // binary noise from building up.
        g.base = cents(g.base + inv.toEur(inv.base));
        g.vat = cents(g.vat + inv.toEur(inv.vat));
        g.total = cents(g.total + inv.toEur(inv.total));
    }
    // Equal totals keep the order of first appearance. Sorting makes the positions in the hash
    // stale, so it must come after the loop.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SupplierTotal &a, const SupplierTotal &b) { return a.total > b.total; });
    return groups;
}

namespace {

// The heading shows the full count even when the list is cut: 45 messages print 40 and then "и още
// 5".
void listBlock(QStringList &out, const QString &title, const QStringList &messages)
{
    if (messages.isEmpty())
        return;
    out << QStringLiteral("%1 (%2):").arg(title, QString::number(messages.size()));
    for (int i = 0; i < messages.size() && i < kListed; ++i)
        out << QStringLiteral("- ") + messages.at(i);
    if (messages.size() > kListed)
        out << QStringLiteral("- … и още %1").arg(messages.size() - kListed);
}

} // namespace

QString reportText(const Register &reg, const Issues &issues, const QList<Pending> &pend)
{
    int credits = 0, lines = 0;
    QStringList currencies;
    for (const Invoice &inv : reg.invoices) {
        if (inv.kind == QStringLiteral("кредитно известие"))
            ++credits;
        lines += int(inv.lines.size());
        if (inv.currency != QLatin1String("EUR") && !currencies.contains(inv.currency))
            currencies << inv.currency;
    }
    const QList<SupplierTotal> suppliers = bySupplier(reg);
    QStringList out;
    // Successive arg calls fill the lowest-numbered marker left, so their order must follow %1 to
    // %7.
    out << QStringLiteral("Регистър: %1 документа%2, %3, %4 доставчика · основа %5 € · ДДС %6 € · общо %7 €")
               .arg(reg.invoices.size())
               .arg(credits > 0 ? QStringLiteral(" (%1 кредитни известия — със знак минус)").arg(credits) : QString())
               .arg(rows(lines))
               .arg(suppliers.size())
               .arg(money(reg.totalEur(&Invoice::base)), money(reg.totalEur(&Invoice::vat)),
                    money(reg.totalEur(&Invoice::total)));
    if (!currencies.isEmpty())
        out << QStringLiteral("Валути освен евро: %1 — сумите в евро са по фиксирания курс 1,95583 (лв) или по курса "
                              "на фактурата.")
                   .arg(currencies.join(QStringLiteral(", ")));
    if (!suppliers.isEmpty()) {
        QStringList listed;
        for (int i = 0; i < suppliers.size() && i < kSuppliersListed; ++i) {
            const SupplierTotal &s = suppliers.at(i);
            listed << QStringLiteral("%1 — %2 бр., %3 €").arg(s.name, QString::number(s.count), money(s.total));
        }
        QString line = QStringLiteral("Доставчици: ") + listed.join(QStringLiteral("; "));
        if (suppliers.size() > kSuppliersListed)
            line += QStringLiteral("; … и още %1").arg(suppliers.size() - kSuppliersListed);
        out << line;
    }
    if (!reg.skips.isEmpty())
        out << QStringLiteral("Не са фактури: %1").arg(reg.skips.size());
    // An empty list is taken as complete, but that is stated just for a register that has
    // invoices.
    if (!pend.isEmpty())
        out << QStringLiteral("БЕЗ ФАКТУРА (още не са набрани или отбелязани като „не е фактура“): ") + pendingText(pend);
    else if (!reg.invoices.isEmpty())
        out << QStringLiteral("Пълнота: всички прикачени файлове и страници са набрани или отбелязани.");
    listBlock(out, QStringLiteral("Грешки"), issues.errors);
    listBlock(out, QStringLiteral("Предупреждения"), issues.warnings);
    return out.join(QLatin1Char('\n'));
}

} // namespace fak
