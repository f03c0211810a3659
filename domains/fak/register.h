#pragma once
// The invoice register of an order: supplier documents with their lines and
// the attached files or pages that are not invoices; euro conversion, lookups
// by key, normalisers of the requisites and the number texts of the register.
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace fak {

// One line of a document.
struct Line
{
    int no = 0;
    QString name {};
    QString unit {};
    double qty = 0;
    bool hasQty = false;
    double price = 0; // unit price without VAT
    bool hasPrice = false;
    double discount = 0; // per cent, 0 for none
    double value = 0;    // without VAT, as printed
    double vatRate = 20; // per cent
    QString note {};

    bool operator==(const Line &) const = default;
};

// One supplier document: invoice, credit or debit note, till receipt.
struct Invoice
{
    QString id {}; // "Ф1", "Ф2"…
    QString kind = QStringLiteral("фактура");
    QString number {};
    QDate date {};
    QString supplier {};
    QString eik {};
    QString recipient {};
    QString currency = QStringLiteral("EUR");
    double rate = 0; // euro for one unit of a currency other than EUR and BGN
    double base = 0;
    double vat = 0;
    double total = 0;
    QString file {};
    QString pages {}; // page list in `file`; empty for the whole file
    QString note {};
    QList<Line> lines {};

    // Euro for one unit of the currency (0 for an unset or negative rate).
    [[nodiscard]] double eurRate() const;
    // An amount of this document in euro, rounded to cents, negative for a
    // credit note.
    [[nodiscard]] double toEur(double amount) const;
    // "Ф4 кредитно известие № 118 от 02.03.2025, Доставчик ЕООД".
    [[nodiscard]] QString title() const;

    bool operator==(const Invoice &) const = default;
};

// An attached file, or pages of it, that is not an invoice.
struct Skip
{
    QString file {};
    QString pages {};
    QString reason {};

    bool operator==(const Skip &) const = default;
};

struct Register
{
    QList<Invoice> invoices;
    QList<Skip> skips;

    // The first invoice whose key equals the trimmed key, case ignored; -1.
    [[nodiscard]] int indexOf(const QString &key) const;
    [[nodiscard]] Invoice *find(const QString &key);
    [[nodiscard]] const Invoice *find(const QString &key) const;
    // "Ф" and one more than the highest number after the first character.
    [[nodiscard]] QString nextId() const;
    // "Ф3" or "Ф3.2": the invoice and, with a point, its line by number.
    // The invoice pointer is set whenever the invoice exists.
    [[nodiscard]] bool resolve(const QString &ref, const Invoice **invoice, const Line **line) const;
    // Sum in euro of one amount (&Invoice::base, ::vat or ::total).
    [[nodiscard]] double totalEur(double Invoice::*amount) const;

    bool operator==(const Register &) const = default;
};

// "EUR", "BGN" or the trimmed code in upper case.
QString normalizeCurrency(const QString &text);
// "фактура", "кредитно известие", "дебитно известие", "касова бележка".
QStringList kinds();
// One of kinds(), or empty when the kind is unknown.
QString normalizeKind(const QString &text);
// Null when unreadable. Years up to 1969 are moved 100 years later.
QDate parseDate(const QString &text);
// "1-3; 5" → {1, 2, 3, 5}; false (and `pages` untouched) for an invalid list.
[[nodiscard]] bool parsePages(const QString &text, QSet<int> *pages = nullptr);
// 1 for a valid EIK or personal number, 0 for a failed check digit, -1 when
// the text is not a code that can be tested.
int checkEik(const QString &text);

// Rounded to cents, half away from zero.
double cents(double value);
// "1234,50": two decimals, decimal comma, no grouping, never "-0,00".
QString amount(double value);
// "1 234 567,89": grouped with a plain space (U+0020).
QString money(double value);
// At most five decimals, decimal comma: "2,5".
QString qtyText(double value);
// "1 ред", "5 реда".
QString rows(int count);

} // namespace fak
