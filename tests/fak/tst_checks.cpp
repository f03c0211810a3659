// The document and register checks, the pages still without an invoice and
// the register's report.
#include "core/clock.h"
#include "domains/fak/checks.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QTest>

using namespace fak;

namespace {

// "Ф1" that passes every requisite check: base 100, VAT 20, total 120.
Invoice sound(const QString &id = QStringLiteral("Ф1"))
{
    Invoice inv;
    inv.id = id;
    inv.number = QStringLiteral("100");
    inv.date = QDate(2025, 3, 5);
    inv.supplier = QStringLiteral("Доставчик ЕООД");
    // The last digit is a check digit: 1·1 + 2·2 + … + 8·8 = 204, and 204 mod 11 = 6. So 123456786
    // passes, while 123456789, used further down, does not.
    inv.eik = QStringLiteral("123456786");
    inv.base = 100;
    inv.vat = 20;
    inv.total = 120;
    return inv;
}

// Sets neither quantity nor price, so the check of quantity × price has nothing to compare on such
// a line.
Line line(int no, double value, double vatRate = 20)
{
    Line l;
    l.no = no;
    l.name = QStringLiteral("ред %1").arg(no);
    l.value = value;
    l.vatRate = vatRate;
    return l;
}

// The two flags mark quantity and price as given, so a price of 0 is a stated value and not a
// missing one.
Line priced(int no, double qty, double price, double discount, double value)
{
    Line l = line(no, value);
    l.qty = qty;
    l.hasQty = true;
    l.price = price;
    l.hasPrice = true;
    l.discount = discount;
    return l;
}

QJsonObject input(const QString &name, const QString &format, int pages = 0)
{
    QJsonObject o{{QStringLiteral("name"), name}, {QStringLiteral("format"), format}};
    // Files without a page count, such as images and spreadsheets, carry no "pages" key at all.
    if (pages)
        o.insert(QStringLiteral("pages"), pages);
    return o;
}

} // namespace

// Lets the test tables hold an Invoice as a column; the list of invoices used by registerChecks
// builds on it.
Q_DECLARE_METATYPE(fak::Invoice)

class TestFakChecks : public QObject
{
    Q_OBJECT

private slots:
    // Each row starts from the sound invoice and breaks one relation between its amounts,
    // adjusting the others so that only the intended warning appears. An invoice without lines
    // also gives the warning about missing content, and that one comes first.
    void document_data()
    {
        QTest::addColumn<Invoice>("inv");
        QTest::addColumn<QStringList>("warnings");
        const QString noLines = QStringLiteral("Ф1: без редове — наберете съдържанието на фактурата.");
        QTest::newRow("sound") << sound() << QStringList{noLines};
        Invoice v = sound();
        // 0.03 away from 20 % is too much. The total is lowered by the same amount, so base + VAT
        // still agrees with it.
        v.vat = 19.97;
        v.total = 119.97;
        QTest::newRow("VAT rate") << v
                                  << QStringList{noLines, "Ф1: ДДС 19,97 не е 20 %, 9 % или 0 % от основата 100,00."};
        Invoice t = sound();
        t.total = 120.05;
        QTest::newRow("total") << t << QStringList{noLines, "Ф1: основа + ДДС = 120,00, а общото е 120,05."};
        Invoice nine = sound();
        nine.vat = 9;
        nine.total = 109;
        QTest::newRow("9 %") << nine << QStringList{noLines};
        nine.lines << line(1, 100);
        QTest::newRow("9 % against a 20 % line")
            << nine << QStringList{"Ф1: ДДС по редовете е 20,00, а във фактурата — 9,00."};
        Invoice mixed = sound();
        mixed.vat = 14.5;
        mixed.total = 114.5;
        mixed.lines << line(1, 50) << line(2, 50, 9);
        // 50 at 20 % gives 10.00 and 50 at 9 % gives 4.50, together 14.50. That is none of the
        // known rates of the base 100, but once there are lines the VAT is judged by them.
        QTest::newRow("two rates") << mixed << QStringList{};
        Invoice q = sound();
        q.base = 30.1;
        q.vat = 6.02;
        q.total = 36.12;
        q.lines << priced(1, 3, 10, 0, 30.10);
        QTest::newRow("quantity × price") << q << QStringList{"Ф1: ред 1: 3 × 10 = 30,00, а стойността е 30,10."};
        Invoice big = sound();
        big.base = 1236;
        big.vat = 247.2;
        big.total = 1483.2;
        big.lines << priced(1, 1000, 1.234, 0, 1236);
        // 1000 × 1.234 = 1234 differs from 1236 by 2 and still passes, while a difference of 0.10
        // on a quantity of 3 is reported above. The tolerance must grow with the quantity, because
        // a rounded unit price is multiplied by it.
        QTest::newRow("tolerance of a large quantity") << big << QStringList{};
        Invoice d = sound();
        // The first line has a price of 0 and a value of 0, which agrees. The second is worth 4 ×
        // 25 less 10 %, so 90 against the stated 100. The values still add up to the base, which
        // keeps the other checks quiet.
        d.lines << priced(1, 1, 0, 0, 0) << priced(2, 4, 25, 10, 100);
        QTest::newRow("discount")
            << d << QStringList{"Ф1: ред 2: 4 × 25 − 10 % = 90,00, а стойността е 100,00."};
        Invoice sum = sound();
        sum.base = 100.02;
        sum.total = 120.02;
        sum.lines << line(1, 60) << line(2, 40);
        QTest::newRow("lines within 0,02") << sum << QStringList{};
        // The lines give 100: a base of 100.02 is accepted as rounding and 100.05 is not. The VAT
        // of 20 stays unchanged in both cases, being at most 0.01 off.
        sum.base = 100.05;
        sum.total = 120.05;
        QTest::newRow("lines off the base")
            << sum << QStringList{"Ф1: редовете дават 100,00, а основата е 100,05 (разлика 0,05)."};
    }
    void document()
    {
        QFETCH(Invoice, inv);
        QFETCH(QStringList, warnings);
        Register reg;
        reg.invoices << inv;
        const Issues is = check(reg);
        // Wrong amounts are warnings and not errors. The sound invoice is dated 2025, so no
        // warning about a future date can appear even though this test uses the real clock.
        QCOMPARE(is.errors, QStringList());
        QCOMPARE(is.warnings, warnings);
    }

    void registerChecks_data()
    {
        QTest::addColumn<QList<Invoice>>("invoices");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        // Adds one line equal to the base, which removes the warning about missing lines from the
        // rows that test something else.
        const auto withLine = [](Invoice inv) {
            inv.lines << line(1, 100);
            return inv;
        };
        const Invoice ok = withLine(sound());

        // The key must be Ф and a number without leading zeros. The document numbers are all made
        // different, since these invoices share one supplier and would otherwise be reported as
        // the same document.
        Invoice f01 = ok, blank = ok;
        f01.id = QStringLiteral("Ф01");
        f01.number = QStringLiteral("1");
        blank.id.clear();
        blank.number = QStringLiteral("2");
        Invoice f3a = withLine(sound(QStringLiteral("Ф3"))), f3b = f3a;
        f3b.number = QStringLiteral("3");
        QTest::newRow("keys") << QList<Invoice>{f01, blank, f3a, f3b}
                              << QStringList{"Ф01: ключът е Ф1, Ф2…", "Фактура без Ф: ключът е Ф1, Ф2…",
                                             "Ф3 е записан два пъти."}
                              << QStringList{};

        // The supplier number is compared without the BG prefix, blanks and dashes, and the
        // document number without its sign and leading zeros, so all three come down to the same
        // pair. Each later invoice is reported once, against the first; the message quotes the
        // later one's number as written, hence "№ # 12".
        Invoice d1 = ok, d2 = withLine(sound(QStringLiteral("Ф2"))), d3 = withLine(sound(QStringLiteral("Ф3")));
        d1.eik = QStringLiteral("BG 123456786");
        d1.number = QStringLiteral("№ 0012");
        d2.number = QStringLiteral("12");
        d3.eik = QStringLiteral("BG123-456-786");
        d3.number = QStringLiteral("# 12");
        QTest::newRow("same document")
            << QList<Invoice>{d1, d2, d3}
            << QStringList{"Ф1 и Ф2 са една и съща фактура (№ 12 на Доставчик ЕООД).",
                           "Ф1 и Ф3 са една и съща фактура (№ # 12 на Доставчик ЕООД)."}
            << QStringList{};

        Invoice future = ok, undated = withLine(sound(QStringLiteral("Ф2")));
        // One day after the fixed clock of 19.12.2026. A future date is only a warning, while a
        // missing date is an error.
        future.date = QDate(2026, 12, 20);
        undated.date = QDate();
        undated.number = QStringLiteral("2");
        QTest::newRow("dates") << QList<Invoice>{future, undated} << QStringList{"Ф2: без дата."}
                               << QStringList{"Ф1: датата 20.12.2026 е в бъдещето — проверете."};

        // BGN needs no stated rate because it is converted at the fixed 1.95583; another foreign
        // currency without a rate cannot be converted to euro and is an error.
        Invoice usd = ok, bgn = withLine(sound(QStringLiteral("Ф2")));
        usd.currency = QStringLiteral("USD");
        bgn.currency = QStringLiteral("BGN");
        bgn.number = QStringLiteral("2");
        QTest::newRow("rate") << QList<Invoice>{usd, bgn} << QStringList{"Ф1: валута USD без курс (евро за 1 USD)."}
                              << QStringList{};

        Invoice bare;
        bare.id = QStringLiteral("Ф1");
        bare.number = QStringLiteral("  ");
        bare.supplier = QStringLiteral(" ");
        bare.date = QDate(2025, 1, 1);
        bare.eik = QStringLiteral("123456789");
        QTest::newRow("requisites") << QList<Invoice>{bare} << QStringList{"Ф1: без номер.", "Ф1: без доставчик."}
                                    << QStringList{"Ф1: ЕИК „123456789“ не минава контролната цифра — сверете го с "
                                                   "фактурата.",
                                                   "Ф1: без редове — наберете съдържанието на фактурата."};

        Invoice numbered = sound();
        // The second line repeats number 1 and the third has 0, so each of them gives an error. 50
        // + 25 + 25 = 100 keeps the amounts in order. A line is named by invoice and line number,
        // hence "Ф1.0".
        numbered.lines << line(1, 50) << line(1, 25) << line(0, 25);
        numbered.lines[2].name = QStringLiteral(" ");
        QTest::newRow("line numbers") << QList<Invoice>{numbered}
                                      << QStringList{"Ф1: номерът на реда (1) трябва да е единствен и над 0.",
                                                     "Ф1: номерът на реда (0) трябва да е единствен и над 0.",
                                                     "Ф1.0: без наименование."}
                                      << QStringList{};
    }
    void registerChecks()
    {
        QFETCH(QList<Invoice>, invoices);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        // Fixes today's date, so the row with the future date gives the same result whenever the
        // test is run.
        zclock::Override clock([] { return QDateTime(QDate(2026, 12, 19), QTime(12, 0)); });
        Register reg;
        reg.invoices = invoices;
        const Issues is = check(reg);
        QCOMPARE(is.errors, errors);
        QCOMPARE(is.warnings, warnings);
    }

    void pendingPages()
    {
        Register reg;
        Invoice inv = sound();
        inv.file = QStringLiteral("A.PDF");
        inv.pages = QStringLiteral("1-2");
        reg.invoices << inv;
        reg.skips << Skip{QStringLiteral("a.pdf"), QStringLiteral("5"), QStringLiteral("оферта")};
        // Of the five pages of a.pdf the invoice covers 1 and 2 and the skip covers 5, which
        // leaves 3 and 4. Names are matched without regard to case. The other two files that
        // remain have no entry at all; the one listed in the last argument and the one without a
        // name are left out.
        const QJsonArray inputs{input(QStringLiteral("a.pdf"), QStringLiteral("PDF"), 5),
                                input(QStringLiteral("снимка.jpg"), QStringLiteral("jpg")),
                                input(QStringLiteral("сканирани.pdf"), QStringLiteral("pdf"), 5),
                                input(QStringLiteral("КСС.xlsx"), QStringLiteral("xlsx")),
                                input(QString(), QStringLiteral("pdf"), 3)};
        const QList<Pending> p = pending(reg, inputs, {QStringLiteral("ксс.xlsx")});
        QCOMPARE(p.size(), 3);
        QCOMPARE(p.at(0).pages, (QList<int>{3, 4}));
        QCOMPARE(pendingText(p), QStringLiteral("a.pdf — стр. 3–4 от 5; снимка.jpg; сканирани.pdf (всичките 5 стр.)"));

        // An invoice on the file without a readable page list covers it whole.
        for (const char *pages : {"", " ", "3-1"}) {
            Register whole = reg;
            whole.invoices.first().pages = QString::fromUtf8(pages);
            QCOMPARE(pending(whole, {inputs.at(0)}).size(), 0);
        }
        // A one-page file named by a skip with pages is covered.
        Register image;
        image.skips << Skip{QStringLiteral("снимка.jpg"), QStringLiteral("2"), QString()};
        QVERIFY(pending(image, {inputs.at(1)}).isEmpty());

        // Consecutive pages are joined into a range, while a single page such as 7 stands alone.
        Pending runs{QStringLiteral("оферта.pdf"), {3, 4, 7}, 9};
        QCOMPARE(pendingText({runs}), QStringLiteral("оферта.pdf — стр. 3–4, 7 от 9"));
    }

    void suppliersAndReport()
    {
        // An empty register gives just the totals line, without a statement on completeness.
        QCOMPARE(reportText(Register(), Issues(), {}),
                 QStringLiteral("Регистър: 0 документа, 0 реда, 0 доставчика · основа 0,00 € · ДДС 0,00 € · общо 0,00 €"));

        Register reg;
        for (int i = 1; i <= 10; ++i) {
            // With the EIK cleared, suppliers can be told apart only by name. The totals run from
            // 101 to 110.
            Invoice inv = sound(QStringLiteral("Ф%1").arg(i));
            inv.eik.clear();
            inv.supplier = QStringLiteral("Фирма %1").arg(i);
            inv.total = 100 + i;
            reg.invoices << inv;
        }
        // Same supplier as Ф1: the name differs only in blanks and case.
        Invoice again = sound(QStringLiteral("Ф11"));
        again.eik.clear();
        again.supplier = QStringLiteral("  фирма   1 ");
        again.kind = QStringLiteral("кредитно известие");
        again.currency = QStringLiteral("BGN");
        again.base = 195.58;
        again.vat = 0;
        again.total = 195.58;
        again.lines << line(1, 100);
        reg.invoices << again;
        const QList<SupplierTotal> s = bySupplier(reg);
        QCOMPARE(s.size(), 10);
        QCOMPARE(s.first().name, QStringLiteral("Фирма 10"));
        QCOMPARE(s.last().name, QStringLiteral("Фирма 1"));
        QCOMPARE(s.last().count, 2);
        // 195.58 ÷ 1.95583 is about 99.998, rounded to 100.00 euro. As a credit note it is
        // subtracted, so Ф1's 101 becomes exactly 1, which also moves this supplier to the end of
        // the list, sorted by falling total.
        QCOMPARE(s.last().total, 1.0);

        Issues is;
        for (int i = 1; i <= 45; ++i)
            is.errors << QStringLiteral("грешка %1").arg(i);
        is.warnings << QStringLiteral("внимание");
        reg.skips << Skip{QStringLiteral("x.pdf"), {}, {}};
        const QStringList report = reportText(reg, is, {}).split(QLatin1Char('\n'));
        // The base is 10 × 100 − 100 = 900, the VAT 10 × 20 − 0 = 200 and the total 1055 − 100 =
        // 955.
        QCOMPARE(report.at(0), QStringLiteral("Регистър: 11 документа (1 кредитни известия — със знак минус), 1 ред, "
                                              "10 доставчика · основа 900,00 € · ДДС 200,00 € · общо 955,00 €"));
        QCOMPARE(report.at(1), QStringLiteral("Валути освен евро: BGN — сумите в евро са по фиксирания курс 1,95583 "
                                              "(лв) или по курса на фактурата."));
        QVERIFY(report.at(2).startsWith(QStringLiteral("Доставчици: Фирма 10 — 1 бр., 110,00 €; Фирма 9 — 1 бр.")));
        // The list stops after eight suppliers, from Фирма 10 down to Фирма 3, and the rest are
        // only counted.
        QVERIFY(report.at(2).endsWith(QStringLiteral("Фирма 3 — 1 бр., 103,00 €; … и още 2")));
        QCOMPARE(report.at(3), QStringLiteral("Не са фактури: 1"));
        QCOMPARE(report.at(4),
                 QStringLiteral("Пълнота: всички прикачени файлове и страници са набрани или отбелязани."));
        QCOMPARE(report.at(5), QStringLiteral("Грешки (45):"));
        // The heading is at index 5, so the 40 errors that are shown fill 6 to 45. The remaining
        // five are counted at 46, and the warnings follow from 47.
        QCOMPARE(report.at(45), QStringLiteral("- грешка 40"));
        QCOMPARE(report.at(46), QStringLiteral("- … и още 5"));
        QCOMPARE(report.mid(47), (QStringList{"Предупреждения (1):", "- внимание"}));

        const QString withPending = reportText(reg, {}, {Pending{QStringLiteral("a.pdf"), {}, 0}});
        QVERIFY(withPending.endsWith(
            QStringLiteral("\nБЕЗ ФАКТУРА (още не са набрани или отбелязани като „не е фактура“): a.pdf")));
    }
};

ZMO_TEST(TestFakChecks)
#include "tst_checks.moc"
