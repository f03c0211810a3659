/*
 * Does the arithmetic and the tolerant reading behind the invoice register. Amounts become euro
 * through the document's currency and kind, each rounded to cents before it is summed, and typed
 * currencies, kinds, dates and page lists are brought to one form. The readers report failure by
 * their result alone (empty, null, false or -1) and leave the wording to the caller. Lookups go
 * through indexOf(), so a key means the same invoice everywhere.
 */
#include "domains/fak/register.h"

#include "core/bgnum.h"
#include "domains/an/money.h"
#include "domains/kol/num.h"

#include <QRegularExpression>

#include <cmath>

namespace fak {

namespace {

// Must stay equal to the second entry of kinds(). creditSign() compares the whole text, so with
// another spelling credit notes would be added to the totals instead of taken off.
const QString kCredit = QStringLiteral("кредитно известие");
constexpr double kLevRate = 1.95583;

double creditSign(const Invoice &inv)
{
    return inv.kind == kCredit ? -1.0 : 1.0;
}

// Minus zero equals zero, so the comparison catches both and returns the plain one. It arises when
// -0.004 is rounded or a zero amount gets the credit sign, and would print as "-0,00".
double noNegativeZero(double x)
{
    return x == 0.0 ? 0.0 : x;
}

} // namespace

double cents(double value)
{
    return noNegativeZero(an::round2(value));
}

double Invoice::eurRate() const
{
    if (currency == QLatin1String("EUR"))
        return 1.0;
    if (currency == QLatin1String("BGN"))
        return 1.0 / kLevRate;
    // An unset rate gives 0 and not 1, so that a foreign amount does not enter the euro totals at
    // its face value.
    return rate > 0 ? rate : 0.0;
}

// The sign is put on after rounding, so a credit note cancels an equal invoice to the cent. For
// 195.58 leva, 195.58 / 1.95583 = 99.998, which rounds to 100.00, and to -100.00 on a credit note.
double Invoice::toEur(double amount) const
{
    // Leva are divided by the fixed rate, not multiplied by its reciprocal.
    const double eur = currency == QLatin1String("BGN") ? cents(amount / kLevRate) : cents(amount * eurRate());
    return noNegativeZero(eur * creditSign(*this));
}

// The ordinary kind is left out, and a missing date or supplier goes together with its separator,
// which leaves for example "Ф1 № 25".
QString Invoice::title() const
{
    QString t = id;
    if (kind != QStringLiteral("фактура"))
        t += QLatin1Char(' ') + kind;
    t += QStringLiteral(" № ") + number;
    if (date.isValid())
        t += QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    if (!supplier.isEmpty())
        t += QStringLiteral(", ") + supplier;
    return t;
}

// Keys can repeat in a register read from text, since parse() appends each row as it comes; the
// first one wins here and in all that builds on it.
int Register::indexOf(const QString &key) const
{
    const QString k = key.trimmed();
    for (int i = 0; i < invoices.size(); ++i) {
        if (invoices.at(i).id.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The pointer leads into `invoices` and holds only until that list is changed.
Invoice *Register::find(const QString &key)
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &invoices[i];
}

const Invoice *Register::find(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &invoices.at(i);
}

// Ф2 and Ф5 give Ф6: gaps are not filled. Keys without a number after the first character are
// passed over, and an empty register starts at Ф1.
QString Register::nextId() const
{
    int highest = 0;
    for (const Invoice &inv : invoices) {
        bool ok = false;
        const int n = inv.id.mid(1).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    // A key at the top of the int range has no successor; it stays the highest.
    return QStringLiteral("Ф%1").arg(qint64(highest) + 1);
}

// "Ф3.2" is split at the first point into the key "Ф3" and the line number 2, which is compared
// with Line::no and not with the position in the list. For an unknown invoice neither pointer is
// written; for an unknown or unreadable line number the invoice is set and the line is null.
bool Register::resolve(const QString &ref, const Invoice **invoice, const Line **line) const
{
    const QString r = ref.trimmed();
    const int dot = r.indexOf(QLatin1Char('.'));
    const Invoice *inv = find(dot < 0 ? r : r.left(dot));
    if (!inv)
        return false;
    if (invoice)
        *invoice = inv;
    if (line)
        *line = nullptr;
    if (dot < 0)
        return true;
    bool ok = false;
    const int no = r.mid(dot + 1).toInt(&ok);
    if (!ok)
        return false;
    for (const Line &l : inv->lines) {
        if (l.no == no) {
            if (line)
                *line = &l;
            return true;
        }
    }
    return false;
}

// Each document is rounded in euro before it is added, so the total agrees with the amounts shown
// one by one: ten documents of 1.00 lev give 10 × 0.51 = 5.10, not 10 / 1.95583 = 5.11.
double Register::totalEur(double Invoice::*amount) const
{
    an::CentSum sum;
    for (const Invoice &inv : invoices)
        sum.add(inv.toEur(inv.*amount));
    return cents(sum.value());
}

// Points are dropped only for the comparison, so "лв." is found as "лв". No currency means euro,
// and an unknown code is passed on without a test.
QString normalizeCurrency(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString t = trimmed.toLower();
    t.remove(QLatin1Char('.'));
    if (t.isEmpty() || t == QLatin1String("eur") || t == QStringLiteral("€") || t == QStringLiteral("евро"))
        return QStringLiteral("EUR");
    if (t == QLatin1String("bgn") || t == QStringLiteral("лв") || t == QStringLiteral("лева")
        || t == QLatin1String("bgl"))
        return QStringLiteral("BGN");
    return trimmed.toUpper();
}

// The order matters: normalizeKind() picks its results by position.
QStringList kinds()
{
    return {QStringLiteral("фактура"), QStringLiteral("кредитно известие"), QStringLiteral("дебитно известие"),
            QStringLiteral("касова бележка")};
}

// Notes and receipts are known by how they begin, so "кредитна нота" is a credit note. An invoice
// has to match in full, which keeps "фактура проформа" from passing as one.
QString normalizeKind(const QString &text)
{
    const QString t = text.simplified().toLower();
    const QStringList k = kinds();
    if (t.isEmpty() || t == k.at(0) || t == QStringLiteral("оригинал"))
        return k.at(0);
    if (t.startsWith(QStringLiteral("кредит")))
        return k.at(1);
    if (t.startsWith(QStringLiteral("дебит")))
        return k.at(2);
    if (t.startsWith(QStringLiteral("касов")) || t.startsWith(QStringLiteral("фискал")))
        return k.at(3);
    return {};
}

QDate parseDate(const QString &text)
{
    QString t = text.trimmed();
    // The form with the blank goes first, so that "5.3.2025 г." loses the blank too; the second
    // handles "5.3.2025г.".
    t.remove(QStringLiteral(" г."));
    t.remove(QStringLiteral("г."));
    t = t.trimmed();
    static const char *const forms[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"};
    // A four-digit year is kept as written. A two-digit year (only after day and month with
    // points) is 2000 to 2069 for "00" to "69" and 1970 to 1999 for "70" to "99". A stored date
    // is written with four digits, so it reads back unchanged.
    // The century is put in before reading, so that 29.02.00 is a day of 2000.
    static const QRegularExpression shortYear(QStringLiteral("^(\\d{1,2}\\.\\d{1,2}\\.)(\\d{2})$"));
    static const QRegularExpression fourDigits(QStringLiteral("(^|\\D)\\d{4}($|\\D)"));
    if (const QRegularExpressionMatch m = shortYear.match(t); m.hasMatch())
        t = m.captured(1) + (m.captured(2).toInt() <= 69 ? QStringLiteral("20") : QStringLiteral("19")) + m.captured(2);
    // Without four digits standing together the year is not certain, so "05/03/25" is refused,
    // while "05.03.25" has already become 05.03.2025 above.
    if (!fourDigits.match(t).hasMatch())
        return {};
    // In the forms with slashes the day comes first: 03/04/2025 is 3 April. A day that does not
    // exist, such as 31.02.2025, fits no form and gives a null date.
    for (const char *form : forms) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(form));
        if (d.isValid())
            return d;
    }
    return {};
}

// An empty text is a valid list with no pages, which callers take as the whole file. "4-6" gives
// 4, 5 and 6, with a hyphen or an en dash; "6-4", "0" and "1-2-3" are refused.
bool parsePages(const QString &text, QSet<int> *pages)
{
    static const QRegularExpression pieceSep(QStringLiteral("[,;]"));
    static const QRegularExpression dash(QStringLiteral("\\s*[-–]\\s*"));
    QSet<int> out;
    for (const QString &raw : text.split(pieceSep)) {
        if (raw.isEmpty())
            continue;
        const QStringList parts = raw.trimmed().split(dash);
        if (parts.size() > 2)
            return false;
        bool ok1 = false, ok2 = false;
        const int first = parts.at(0).toInt(&ok1);
        const int last = parts.size() == 2 ? parts.at(1).toInt(&ok2) : first;
        // The limit on the span keeps a mistyped range from filling the set with millions of
        // pages.
        if (!ok1 || (parts.size() == 2 && !ok2) || first < 1 || last < first || qint64(last) - first > 2000)
            return false;
        for (int p = first; p <= last; ++p)
            out.insert(p);
    }
    if (pages)
        *pages = out;
    return true;
}

namespace {

// (weights · the first digits) mod 11.
int weighted(const QString &digits, int from, std::initializer_list<int> weights)
{
    int s = 0, i = from;
    for (const int w : weights)
        s += w * digits.at(i++).digitValue();
    return s % 11;
}

} // namespace

// Blanks, points, hyphens and a leading "BG" are dropped first. What then is empty or has other
// characters gives -1, but digits of an unexpected length give 0.
int checkEik(const QString &text)
{
    static const QRegularExpression noise(QStringLiteral("[\\s.\\-]"));
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    QString t = text;
    t.remove(noise);
    if (t.startsWith(QLatin1String("BG"), Qt::CaseInsensitive))
        t = t.mid(2);
    if (t.isEmpty() || !allDigits.match(t).hasMatch())
        return -1;
    const auto d = [&t](int i) { return t.at(i).digitValue(); };
    if (t.size() == 9 || t.size() == 13) {
        // For 12345678 the sum is 204 and 204 mod 11 = 6, so the ninth digit must be 6. A
        // remainder of 10 does not fit in one digit and calls for the second weights, where a
        // repeated 10 becomes 0.
        int s = weighted(t, 0, {1, 2, 3, 4, 5, 6, 7, 8});
        if (s == 10)
            s = weighted(t, 0, {3, 4, 5, 6, 7, 8, 9, 10}) % 10;
        if (s != d(8))
            return 0;
        if (t.size() == 9)
            return 1;
        // A 13-digit code must first pass as a 9-digit one; the second sum then runs over the
        // ninth to the twelfth digit.
        int u = weighted(t, 8, {2, 7, 3, 5});
        if (u == 10)
            u = weighted(t, 8, {4, 9, 5, 7}) % 10;
        return u == d(12) ? 1 : 0;
    }
    if (t.size() == 10) {
        const int s = weighted(t, 0, {2, 4, 8, 5, 10, 9, 7, 3, 6}) % 10;
        return s == d(9) ? 1 : 0;
    }
    return 0;
}

// The form kept in the register's text; money() is the grouped one for reading.
QString amount(double value)
{
    return QString::number(cents(value), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString money(double value)
{
    // The program's one Bulgarian formatter, as the estimates' money texts.
    return bgnum::fixed(cents(value), 2);
}

QString qtyText(double value)
{
    return kol::num(value, 5);
}

// Only exactly 1 takes the singular; 0 and 21 take "реда".
QString rows(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("ред") : QStringLiteral("реда"));
}

} // namespace fak
