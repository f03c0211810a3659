// The register's text form: the rendered text, the messages of the reader
// with their line numbers, and the round trip.
#include "domains/fak/registertext.h"
#include "support/roundtrip.h"
#include "support/testmain.h"

#include <QTest>

using namespace fak;

namespace {

const QString kHead = QStringLiteral(
    "# Регистър на фактурите\n\n## Фактури\n"
    "| Ф | Вид | Номер | Дата | Доставчик | ЕИК | Получател | Валута | Курс | Основа | ДДС | Общо | Файл | Стр. | Бележка |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
const QString kLineHead = QStringLiteral(
    "## Редове\n| Ф | № | Наименование | Мярка | К-во | Ед. цена | Отст., % | Стойност | ДДС, % | Бележка |\n"
    "|---|---|---|---|---|---|---|---|---|---|\n");

// A text of the invoice table with these rows and of the line table with
// those, the invoices first.
QString text(const QStringList &invoices, const QStringList &lines = {})
{
    QString t = kHead;
    for (const QString &r : invoices)
        t += r + QLatin1Char('\n');
    t += QLatin1Char('\n') + kLineHead;
    for (const QString &r : lines)
        t += r + QLatin1Char('\n');
    return t;
}

} // namespace

// Checks parse and render against each other and against fixed texts. The messages slot looks at
// what the reader reports, values at what it keeps when cells are odd or unreadable, and
// cleanedCells at what the writer changes so that a table row stays whole. The two round-trip
// slots then join both directions: stableRoundTrip starts from a text and roundTrip from a
// register in memory. The texts are mostly built by the helper text() on the two table heads,
// which fixes their line numbers.
class TestFakRegisterText : public QObject
{
    Q_OBJECT

private slots:
    void empty()
    {
        QStringList messages;
        QCOMPARE(parse(QString(), &messages), Register());
        QVERIFY(messages.isEmpty());
        // Both tables are written even without rows, while the section for files that are not
        // invoices is left out when there are none.
        QCOMPARE(render(Register()), kHead + QLatin1Char('\n') + kLineHead);
    }

    // Line numbers count from 1 over every line of the text.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("free text") << "## Фактури\nБележки:\n"
                                   << QStringList{"Ред 2: очаква се ред от таблица."};
        // A third-level heading does not open a section and is reported like free text.
        QTest::newRow("third level") << "### Бележки" << QStringList{"Ред 1: очаква се ред от таблица."};
        QTest::newRow("unknown section")
            << "## Разни\n| А | Б |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |"
            << QStringList{"Ред 1: непознат раздел „Разни“ (Фактури, Редове, Не са фактури).",
                           "Ред 4: таблица извън раздел.", "Ред 5: таблица извън раздел."};
        QTest::newRow("before any section") << "| А |\n|---|\n| 1 |" << QStringList{"Ред 3: таблица извън раздел."};
        // The row stops after two cells; the cells it lacks count as empty and give no messages.
        QTest::newRow("kind") << text({"| Ф1 | проформа |"})
                              << QStringList{"Ред 6: непознат вид „проформа“ (фактура, кредитно известие, дебитно "
                                             "известие, касова бележка)."};
        QTest::newRow("date") << text({"| Ф1 | | 1 | 31.02.2025 |"})
                              << QStringList{"Ред 6: датата „31.02.2025“ не се чете (дд.мм.гггг)."};
        // Messages follow the column order of the row. The empty ДДС cell is silent, since empty
        // is not the same as unreadable, and 1,2,3 is refused as a whole instead of being cut to
        // 1,2.
        QTest::newRow("numbers in order")
            << text({"| Ф1 | | 1 | | | | | USD | x | 1,2,3 | | y | | 2- |"})
            << QStringList{"Ред 6: „x“ не е число (Курс).", "Ред 6: „1,2,3“ не е число (Основа).",
                           "Ред 6: „y“ не е число (Общо).", "Ред 6: страниците „2-“ не се четат („1“, „2-3“)."};
        // The message names the column in short form, Отст for the heading Отст., %.
        QTest::newRow("line numbers")
            << text({"| Ф1 |"}, {"| Ф1 | 1 | Тухли | бр | abc | | z | | x |"})
            << QStringList{"Ред 11: „abc“ не е число (К-во).", "Ред 11: „z“ не е число (Отст).",
                           "Ред 11: „x“ не е число (ДДС)."};
        // The line table may come before the invoices, as values() shows, so whether an invoice
        // exists can be judged only once the whole text has been read.
        QTest::newRow("line without invoice, last")
            << text({"| Ф1 | проформа |"}, {"| Ф9 | 1 | Тухли |"})
            << QStringList{"Ред 6: непознат вид „проформа“ (фактура, кредитно известие, дебитно известие, касова "
                           "бележка).",
                           "Ред 11: няма фактура „Ф9“ в раздел „Фактури“."};
        // A skip has to name its file, so a row with just a reason is reported. The message on
        // pages is shorter here than the one for invoices.
        QTest::newRow("skips") << "## Не са фактури\n| Файл | Стр. | Причина |\n|---|---|---|\n| a.pdf | 3-1 | оферта |\n"
                                  "| | | договор |"
                               << QStringList{"Ред 4: страниците „3-1“ не се четат.", "Ред 5: без файл."};
    }
    // The whole list is compared, so an extra message, a missing one or a changed order fails the
    // row.
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList got;
        (void)parse(text, &got);
        QCOMPARE(got, expected);
    }

    void values()
    {
        // This text departs from what render writes: the lines come before the invoices, a heading
        // is in lower case or longer than usual, columns change places and many are absent. Cells
        // must therefore be found by heading and not by position, and ф2 must match Ф2.
        const QString t = QStringLiteral("## Редове\n| ф | № | Наименование | К-во | ДДС, % | Отст., % |\n|--|--|--|--|--|--|\n"
                                         "| Ф2 | 1 | А | abc | | |\n| Ф2 | x | Б | 2,5 | x | 5 |\n| ф2 | 3 | В | | 0 | |\n"
                                         "## Фактури\n| Ф | Вид | Дата на издаване | Валута | Курс |\n|--|--|--|--|--|\n"
                                         "| Ф2 | проформа | 31.02.2025 | лв | 1,95583 |\n| Ф3 | | 5.3.2025 г. | usd | 0,92 |\n");
        const Register reg = parse(t);
        QCOMPARE(reg.invoices.size(), 2);
        const Invoice &f2 = reg.invoices.at(0);
        // Values that cannot be read fall back without losing the row: the unknown kind becomes
        // фактура and the impossible date stays invalid.
        QCOMPARE(f2.kind, QStringLiteral("фактура"));
        QVERIFY(!f2.date.isValid());
        QCOMPARE(f2.currency, QStringLiteral("BGN"));
        QCOMPARE(f2.rate, 1.95583); // read and kept in memory
        QCOMPARE(reg.invoices.at(1).date, QDate(2025, 3, 5));
        QCOMPARE(f2.lines.size(), 3);
        // An unreadable quantity counts as not given, which hasQty records. The VAT rate falls
        // back to 20 when the cell is empty or unreadable, but a written 0 stays 0; taking it for
        // a missing value would add tax to a line that has none.
        QVERIFY(!f2.lines.at(0).hasQty);
        QCOMPARE(f2.lines.at(0).vatRate, 20.0);
        QCOMPARE(f2.lines.at(1).no, 0);
        QCOMPARE(f2.lines.at(1).qty, 2.5);
        QCOMPARE(f2.lines.at(1).vatRate, 20.0);
        QCOMPARE(f2.lines.at(1).discount, 5.0);
        QCOMPARE(f2.lines.at(2).vatRate, 0.0);

        // The lev has a fixed rate, so the one given is not written back. A missing amount is
        // written as 0,00, while a missing quantity or unit price stays blank, and the unreadable
        // line number has become 0.
        const QString out = render(reg);
        QVERIFY(!out.contains(QStringLiteral("1,95583")));
        QVERIFY(out.contains(QStringLiteral("| Ф3 | фактура |  | 05.03.2025 |  |  |  | USD | 0,92 | 0,00 |")));
        QVERIFY(out.contains(QStringLiteral("| Ф2 | 1 | А |  |  |  |  | 0,00 | 20 |  |")));
        QVERIFY(out.contains(QStringLiteral("| Ф2 | 0 | Б |  | 2,5 |  | 5 | 0,00 | 20 |  |")));
    }

    void cleanedCells()
    {
        Register reg;
        Invoice inv;
        inv.id = QStringLiteral("Ф1");
        // A pipe or a line break inside a cell would split the table row, so render writes a slash
        // and a blank in their place and trims the end.
        inv.supplier = QStringLiteral("А | Б");
        inv.note = QStringLiteral("първи\nвтори ");
        inv.lines << Line{.no = 1, .name = QStringLiteral("x|y"), .value = -0.001};
        reg.invoices << inv;
        const QString out = render(reg);
        QVERIFY(out.contains(QStringLiteral("| А / Б |")));
        QVERIFY(out.contains(QStringLiteral("| първи втори |")));
        QVERIFY(out.contains(QStringLiteral("| x/y |  |  |  |  | 0,00 |")));
        const Register back = parse(out);
        // The replacement is one-way: reading gives the slash, and the pipe is lost.
        QCOMPARE(back.invoices.at(0).supplier, QStringLiteral("А / Б"));
    }

    // One reading and writing gives the text that reads back to itself, with
    // the same dates, amounts and names.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // The marks %1, %2 and %% are meant literally, as nothing here calls arg on them; a writer
        // that filled placeholders after inserting the cells would damage them. The number 12/2025
        // resembles a date but must stay text, and amounts such as 1,234 carry more decimals than
        // the two that are written.
        const QString good = text({QStringLiteral("| Ф1 |  | 12/2025 | 05.03.2025 | Доставчик %1 ЕООД | 123 |  | EUR |  | 100 | 20 | 120 | ф %2.pdf | 1 | %% |"),
                                   QStringLiteral("| Ф2 | кредитно | 7 | 05.03.1112 | Б | 1 |  | USD | 1,123456 | 1,234 | 0,2468 | 1,4808 | б.pdf | 2-3 |  |")},
                                  {QStringLiteral("| Ф1 | 1 | Тухли %1 | бр. | 1,234567 | 0,333333 | 12,5 | 100 | 20 | %2 |"),
                                   QStringLiteral("| Ф2 | 1 | Отстъпка |  |  |  |  | -1,005 | 9,125 |  |")});
        QTest::newRow("tricky values") << good;
        // The first writing turns 24 into 2024, so this text changes once and must then hold.
        QTest::newRow("two-digit year") << text({QStringLiteral("| Ф1 |  | 1 | 01.02.24 | А | 1 |  | EUR |  | 1 | 0 | 1 | a.pdf |  |  |")});
        QTest::newRow("year 1965") << text({QStringLiteral("| Ф1 |  | 1 | 01.01.1965 | А | 1 |  | EUR |  | 1 | 0 | 1 | a.pdf |  |  |")});
        roundtrip::addRandomRows(good, 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        // The message list is an optional argument of parse, so a wrapper gives the macro a reader
        // that takes the text alone.
        const auto read = [](const QString &t) { return parse(t); };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const Register &r) { return render(r); });
        // Every number and date the reader took is the one it reads back.
        const Register once = parse(text);
        const Register twice = parse(render(once));
        // Counts are compared first because a failed QCOMPARE leaves the test, which keeps the at
        // calls below within range. The line counts serve the inner loop in the same way.
        QCOMPARE(twice.invoices.size(), once.invoices.size());
        for (qsizetype i = 0; i < once.invoices.size(); ++i) {
            const Invoice &a = once.invoices.at(i);
            const Invoice &b = twice.invoices.at(i);
            QCOMPARE(b.date, a.date);
            // The amounts agree only if the first reading already holds what render prints: 1,234
            // is written as 1,23, so keeping 1.234 in memory would make the second reading differ.
            QCOMPARE(b.base, a.base);
            QCOMPARE(b.vat, a.vat);
            QCOMPARE(b.total, a.total);
            // A lev rate is read but not written, so it cannot be expected back; the comparison is
            // limited to other currencies with a positive rate.
            if (a.currency != QLatin1String("EUR") && a.currency != QLatin1String("BGN") && a.rate > 0)
                QCOMPARE(b.rate, a.rate);
            QCOMPARE(b.supplier, a.supplier);
            QCOMPARE(b.file, a.file);
            QCOMPARE(b.lines.size(), a.lines.size());
            for (qsizetype j = 0; j < a.lines.size(); ++j) {
                QCOMPARE(b.lines.at(j).qty, a.lines.at(j).qty);
                QCOMPARE(b.lines.at(j).price, a.lines.at(j).price);
                QCOMPARE(b.lines.at(j).value, a.lines.at(j).value);
                QCOMPARE(b.lines.at(j).vatRate, a.lines.at(j).vatRate);
                QCOMPARE(b.lines.at(j).discount, a.lines.at(j).discount);
            }
        }
    }

    void roundTrip()
    {
        // Full equality needs values already in the form the reader produces, so the kinds are
        // written out in full and the lev invoice has no rate set.
        Register reg;
        Invoice a;
        a.id = QStringLiteral("Ф1");
        a.kind = QStringLiteral("кредитно известие");
        a.number = QStringLiteral("№ 0012");
        a.date = QDate(2025, 3, 2);
        a.supplier = QStringLiteral("Доставчик ЕООД");
        a.eik = QStringLiteral("BG 123456786");
        a.recipient = QStringLiteral("Строител АД");
        a.currency = QStringLiteral("BGN");
        a.base = 1234.5;
        a.vat = 246.9;
        a.total = 1481.4;
        a.file = QStringLiteral("фактури.pdf");
        a.pages = QStringLiteral("1-2");
        a.note = QStringLiteral("бележка");
        // The value must come back as stated, not recomputed: 1000.5 × 1.23456 less 2.5 % would be
        // 1204.30, but 1204.33 is expected. In the second line the flags are false, so quantity
        // and price are written blank and read as not given, which differs from zero.
        a.lines << Line{1, QStringLiteral("Тухли"), QStringLiteral("бр"), 1000.5, true, 1.23456, true, 2.5, 1204.33, 9, QStringLiteral("н")}
                << Line{2, QStringLiteral("Превоз"), QString(), 0, false, 0, false, 0, 30.17, 20, QString()};
        Invoice b;
        b.id = QStringLiteral("Ф2");
        b.kind = QStringLiteral("касова бележка");
        b.currency = QStringLiteral("USD");
        b.rate = 0.92;
        b.total = -5;
        reg.invoices << a << b;
        reg.skips << Skip{QStringLiteral("оферта.pdf"), QStringLiteral("3"), QStringLiteral("оферта")}
                  << Skip{QStringLiteral("договор.pdf"), QString(), QStringLiteral("договор")};
        QStringList messages;
        const Register back = parse(render(reg), &messages);
        // Reading the writer's own output must raise no message; if it does, the list shows which
        // cell was refused before the registers are compared.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(back, reg);
        QCOMPARE(render(back), render(reg));
    }
};

ZMO_TEST(TestFakRegisterText)
#include "tst_registertext.moc"
