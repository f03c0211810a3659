// The register model: euro amounts, keys and references, the normalisers of
// the requisites, the EIK test and the number texts.
#include "domains/fak/register.h"
#include "support/testmain.h"

#include <QTest>

using namespace fak;

// Checks the register model by calling it directly on small values built in memory, so no text
// table or workbook is involved. Where a check has many cases, a _data slot fills a table and Qt
// Test runs the slot of the same name once per row; the column names and types given to addColumn
// must match those in QFETCH. The other slots build their own Register or Invoice. The class holds
// no fields, so no slot depends on what another one left behind.
class TestFakRegister : public QObject
{
    Q_OBJECT

private slots:
    // A lev amount is divided by the fixed rate 1.95583 and rounded to cents: 195.58 / 1.95583 =
    // 99.998, so 100.00, with the sign turned for a credit note. Euro ignores the rate, here 5.0,
    // and is just rounded. The dollar is multiplied by it, 100 × 0.92 = 92, and a rate of zero or
    // below gives 0 instead of an unconverted amount.
    void toEur_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("eur");
        QTest::newRow("lev credit note") << "кредитно известие" << "BGN" << 0.0 << 195.58 << -100.0;
        QTest::newRow("lev invoice") << "фактура" << "BGN" << 0.0 << 195.58 << 100.0;
        QTest::newRow("euro") << "фактура" << "EUR" << 5.0 << 12.345 << 12.35;
        QTest::newRow("dollar") << "фактура" << "USD" << 0.92 << 100.0 << 92.0;
        QTest::newRow("dollar without rate") << "фактура" << "USD" << 0.0 << 100.0 << 0.0;
        QTest::newRow("negative rate") << "кредитно известие" << "USD" << -1.0 << 100.0 << 0.0;
    }
    void toEur()
    {
        QFETCH(QString, kind);
        QFETCH(QString, currency);
        QFETCH(double, rate);
        QFETCH(double, amount);
        QFETCH(double, eur);
        Invoice inv;
        inv.kind = kind;
        inv.currency = currency;
        inv.rate = rate;
        QCOMPARE(inv.toEur(amount), eur);
        // Turning the sign of zero for a credit note would give -0.0, which compares equal to 0.0,
        // so the sign bit is tested by itself.
        QVERIFY(!std::signbit(inv.toEur(0)));
    }

    void keysAndReferences()
    {
        // With no invoices the numbering starts at 1 and a total is a plain zero.
        Register empty;
        QCOMPARE(empty.nextId(), QStringLiteral("Ф1"));
        QCOMPARE(empty.totalEur(&Invoice::total), 0.0);

        Register reg;
        // The next key is one above the highest number in use, not the count plus one: Ф1 and Ф7
        // give Ф8. The key Ф, which has no digits, is passed over.
        for (const char *id : {"Ф1", "Ф7", "Ф"}) {
            Invoice inv;
            inv.id = QString::fromUtf8(id);
            reg.invoices << inv;
        }
        QCOMPARE(reg.nextId(), QStringLiteral("Ф8"));

        Invoice f3;
        f3.id = QStringLiteral("Ф3");
        f3.lines << Line{.no = 1} << Line{.no = 2, .name = QStringLiteral("втори")};
        reg.invoices << f3;
        // The lookup ignores case and surrounding blanks; the index is 3 because three invoices
        // were added before this one. For an unknown key find gives a null pointer, so a caller
        // must test the result before use.
        QCOMPARE(reg.indexOf(QStringLiteral(" ф3 ")), 3);
        QCOMPARE(reg.find(QStringLiteral("Ф3"))->lines.size(), 2);
        QVERIFY(!reg.find(QStringLiteral("Ф99")));

        const Invoice *inv = nullptr;
        // The pointer starts at a real line so that the check below can prove that resolve sets it
        // to null for a reference that names just an invoice.
        const Line *line = &f3.lines.first();
        QVERIFY(reg.resolve(QStringLiteral("Ф3"), &inv, &line));
        QCOMPARE(inv->id, QStringLiteral("Ф3"));
        QVERIFY(!line);
        QVERIFY(reg.resolve(QStringLiteral("Ф3.2"), &inv, &line));
        QCOMPARE(line->name, QStringLiteral("втори"));
        // When the invoice exists but the line part is not a number or has no match, resolve fails
        // yet still hands back the invoice. A caller can so tell this from an unknown invoice,
        // where inv stays null.
        for (const char *ref : {"Ф3.x", "Ф3.9"}) {
            inv = nullptr;
            QVERIFY(!reg.resolve(QString::fromUtf8(ref), &inv, &line));
            QVERIFY(inv);
        }
        inv = nullptr;
        // A caller with no interest in the line may pass null for it.
        QVERIFY(!reg.resolve(QStringLiteral("Ф99"), &inv, nullptr));
        QVERIFY(!inv);
    }

    // The member pointer picks the field to add up. The lev invoice counts as 100.00 and the
    // credit note, whose unset currency is taken as euro, as -10.01, which leaves 89.99.
    void totals()
    {
        Register reg;
        Invoice a;
        a.currency = QStringLiteral("BGN");
        a.base = 195.58;
        Invoice b;
        b.kind = QStringLiteral("кредитно известие");
        b.base = 10.005;
        reg.invoices << a << b;
        QCOMPARE(reg.totalEur(&Invoice::base), 89.99);
    }

    void title()
    {
        Invoice inv;
        inv.id = QStringLiteral("Ф4");
        inv.kind = QStringLiteral("кредитно известие");
        inv.number = QStringLiteral("118");
        inv.date = QDate(2025, 3, 2);
        inv.supplier = QStringLiteral("Доставчик ЕООД");
        QCOMPARE(inv.title(), QStringLiteral("Ф4 кредитно известие № 118 от 02.03.2025, Доставчик ЕООД"));
        // Date and supplier disappear along with the words that join them, while the number sign
        // and the blank after it stay even when there is no number.
        Invoice bare;
        bare.id = QStringLiteral("Ф1");
        QCOMPARE(bare.title(), QStringLiteral("Ф1 № "));
    }

    // An empty kind means фактура, but an unknown one gives an empty string, which is how a caller
    // notices it. The currency cases show no such refusal: empty text is EUR, and a foreign code
    // is trimmed and put in capitals.
    void normalizers_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("лв.") << "currency" << "лв." << "BGN";
        QTest::newRow("Лв") << "currency" << "Лв" << "BGN";
        QTest::newRow("empty currency") << "currency" << "" << "EUR";
        QTest::newRow("евро") << "currency" << "евро" << "EUR";
        QTest::newRow("chf") << "currency" << " chf " << "CHF";
        QTest::newRow("credit") << "kind" << "Кредитно  известие №5" << "кредитно известие";
        QTest::newRow("empty kind") << "kind" << "" << "фактура";
        QTest::newRow("original") << "kind" << "ОРИГИНАЛ" << "фактура";
        QTest::newRow("debit") << "kind" << "дебитно" << "дебитно известие";
        QTest::newRow("fiscal") << "kind" << "Фискален бон" << "касова бележка";
        QTest::newRow("proforma") << "kind" << "проформа" << "";
    }
    void normalizers()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(which == QLatin1String("kind") ? normalizeKind(text) : normalizeCurrency(text), expected);
    }

    // Two-digit years turn at 70: 69 is read as 2069 and 70 as 1970. The row 00 uses 29 February,
    // a day that exists in 2000 but not in 1900, so a wrong century cannot pass. A day that the
    // calendar lacks, such as 31 February, gives an invalid QDate and does not roll over into
    // March.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("with г.") << "5.3.2025 г." << QDate(2025, 3, 5);
        QTest::newRow("iso") << "2025-03-05" << QDate(2025, 3, 5);
        QTest::newRow("slashes") << "05/03/2025" << QDate(2025, 3, 5);
        QTest::newRow("two digits") << "01.02.24" << QDate(2024, 2, 1);
        QTest::newRow("69") << "31.12.69" << QDate(2069, 12, 31);
        QTest::newRow("70") << "01.01.70" << QDate(1970, 1, 1);
        QTest::newRow("99 short") << "1.1.99" << QDate(1999, 1, 1);
        QTest::newRow("00") << "29.02.00" << QDate(2000, 2, 29);
        // A four-digit year is kept as written.
        QTest::newRow("1965") << "01.01.1965" << QDate(1965, 1, 1);
        QTest::newRow("1112") << "05.03.1112" << QDate(1112, 3, 5);
        QTest::newRow("1969 iso") << "1969-12-31" << QDate(1969, 12, 31);
        QTest::newRow("2069") << "5.3.2069" << QDate(2069, 3, 5);
        QTest::newRow("31 February") << "31.02.2025" << QDate();
        QTest::newRow("words") << "вчера" << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // An invalid QDate equals QDate(), so this one comparison also covers the texts that must
        // be refused.
        QCOMPARE(parseDate(text), date);
        // The written form reads back as the same day, save after save.
        if (date.isValid())
            QCOMPARE(parseDate(date.toString(QStringLiteral("dd.MM.yyyy"))), date);
    }

    // Pieces are split at commas and semicolons, and a piece is one page or a run with a hyphen or
    // en dash. Empty text is valid and means no pages, but a blank piece between separators is
    // refused. The length of a run is limited: 1-2001 passes and 1-2002 fails. The row "longest"
    // leaves its list empty because pages() checks just the size for it.
    void pages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("runs") << "1-3; 5" << true << QList<int>{1, 2, 3, 5};
        QTest::newRow("en dash, blanks") << "2 – 3,7" << true << QList<int>{2, 3, 7};
        QTest::newRow("empty") << "" << true << QList<int>{};
        QTest::newRow("longest") << "1-2001" << true << QList<int>{};
        QTest::newRow("backwards") << "3–1" << false << QList<int>{};
        QTest::newRow("zero") << "0" << false << QList<int>{};
        QTest::newRow("three parts") << "1-2-3" << false << QList<int>{};
        QTest::newRow("open") << "2-" << false << QList<int>{};
        QTest::newRow("too long") << "1-2002" << false << QList<int>{};
        QTest::newRow("blank piece") << "1, ,2" << false << QList<int>{};
    }
    void pages()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QList<int>, pages);
        // The set starts with a page that is in none of the short lists, so both halves of the
        // contract show: success replaces the old content, even with nothing for an empty text,
        // and failure leaves it alone.
        QSet<int> out{99};
        QCOMPARE(parsePages(text, &out), valid);
        if (!valid) {
            QCOMPARE(out, QSet<int>{99}); // untouched
        } else if (text == QLatin1String("1-2001")) {
            QCOMPARE(out.size(), 2001);
        } else {
            // QSet keeps no order, so the values are sorted before they are compared with the
            // list.
            QList<int> got = out.values();
            std::sort(got.begin(), got.end());
            QCOMPARE(got, pages);
        }
    }

    // The result is 1 when the check digit fits, 0 for digits that fail by length or check digit,
    // and -1 when there is no number to judge. For 123456786 the first eight digits weighted 1 to
    // 8 add up to 204, and 204 mod 11 = 6, the ninth digit. With 13 digits the last one is a
    // further check digit, so the ending 0001 passes and 0002 fails after the same valid nine.
    void eik_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("VAT number") << "BG 123 456 786" << 1;
        QTest::newRow("bad digit") << "123456789" << 0;
        QTest::newRow("short") << "12345" << 0;
        QTest::newRow("letters") << "ABC123" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("13 digits") << "1234567860001" << 1;
        QTest::newRow("13 digits bad") << "1234567860002" << 0;
        QTest::newRow("personal number") << "7501020018" << 1;
        QTest::newRow("personal number bad") << "7501020017" << 0;
    }
    void eik()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QCOMPARE(checkEik(text), result);
    }

    // The double nearest to 2.675 lies slightly below it, so plain printing with two decimals
    // would give 2,67; amount must round the decimal value, to 2,68. Rounding has to come before
    // grouping in money, since 999.999 needs its thousands blank only once it has become 1000.00.
    // Small negatives that round to zero lose their minus. Quantities drop trailing zeros and stop
    // at five decimals.
    void numberTexts_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount -0.001") << "amount" << -0.001 << "0,00";
        QTest::newRow("amount") << "amount" << 1234.5 << "1234,50";
        QTest::newRow("amount half") << "amount" << 2.675 << "2,68";
        QTest::newRow("money") << "money" << 1234567.891 << "1 234 567,89";
        QTest::newRow("money carry") << "money" << 999.999 << "1 000,00";
        QTest::newRow("money negative") << "money" << -1234567.891 << "-1 234 567,89";
        QTest::newRow("money zero") << "money" << -0.004 << "0,00";
        QTest::newRow("qty") << "qty" << 2.5 << "2,5";
        QTest::newRow("qty five decimals") << "qty" << 0.1234567 << "0,12346";
    }
    void numberTexts()
    {
        QFETCH(QString, which);
        QFETCH(double, value);
        QFETCH(QString, text);
        const QString got = which == QLatin1String("amount") ? amount(value)
                            : which == QLatin1String("money") ? money(value)
                                                               : qtyText(value);
        // Code points count: the groups are plain spaces.
        QCOMPARE(got.toUcs4(), text.toUcs4());
        // The noun is singular for 1 and plural for 0 and 5. These checks use no column and simply
        // repeat with each row.
        QCOMPARE(rows(0), QStringLiteral("0 реда"));
        QCOMPARE(rows(1), QStringLiteral("1 ред"));
        QCOMPARE(rows(5), QStringLiteral("5 реда"));
    }
};

ZMO_TEST(TestFakRegister)
#include "tst_register.moc"
