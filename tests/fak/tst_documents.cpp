// The register's document kind over a real order store: its place, file,
// validation and loading, and what it reads of the order's parameters.
#include "domains/fak/documents.h"
#include "domains/fak/registertext.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QDate>
#include <QFile>
#include <QTest>

namespace {

// The amounts agree with one another, 2 × 50 = 100, 20% of 100 = 20 and 100 + 20 = 120, so a
// finding in a test comes from the EIK, the date or a repeated invoice, not from the arithmetic.
fak::Invoice invoice(const QString &eik, const QDate &date)
{
    fak::Invoice inv;
    inv.id = QStringLiteral("Ф1");
    inv.number = QStringLiteral("123");
    inv.date = date;
    inv.supplier = QStringLiteral("Доставчик ЕООД");
    inv.eik = eik;
    inv.base = 100;
    inv.vat = 20;
    inv.total = 120;
    // Line is filled by position, with the two true values marking the quantity and the price as
    // present. A change in the order of its members changes what these numbers mean.
    inv.lines = {fak::Line{1, QStringLiteral("Бетон"), QStringLiteral("м3"), 2, true, 50, true, 0, 100, 20, {}}};
    return inv;
}

// Going through fak::render keeps the test texts in the register's own format, so a change of
// layout needs no edit here.
QString text(const QList<fak::Invoice> &invoices)
{
    fak::Register reg;
    reg.invoices = invoices;
    return fak::render(reg);
}

} // namespace

// The tests share no state: those that need a store build their own fixture, and validation() runs
// on the text alone.
class TestFakDocuments : public QObject
{
    Q_OBJECT

private slots:
    void registerKind()
    {
        OrderToolsFixture f;
        const DocumentType *kind = f.store->type(QStringLiteral("fak"));
        QVERIFY(kind);
        QCOMPARE(kind->title(), QStringLiteral("Регистър на фактурите"));
        QCOMPARE(kind->icon(), QStringLiteral("receipt"));
        QCOMPARE(kind->viewer(), QStringLiteral("fak"));
        QVERIFY(kind->dependsOn().isEmpty());
        QVERIFY(!kind->autoCreate());

        // Starts at -1, a value load is not expected to give, so the 0 below shows that load wrote
        // to it even with no register stored yet.
        int version = -1;
        QVERIFY(fak::load(f.store.get(), f.order, &version) == fak::Register());
        QCOMPARE(version, 0);
        QVERIFY(f.write(QStringLiteral("fak"), text({invoice(QStringLiteral("175074752"), QDate(2025, 3, 5))})));
        QVERIFY(QFile::exists(f.store->docPath(f.order, QStringLiteral("fak"))));
        QVERIFY(f.store->docPath(f.order, QStringLiteral("fak")).endsWith(QStringLiteral("/фактури/registar.md")));
        const fak::Register reg = fak::load(f.store.get(), f.order, &version);
        QCOMPARE(version, 1);
        QCOMPARE(reg.invoices.size(), 1);
        QCOMPARE(reg.invoices.first().supplier, QStringLiteral("Доставчик ЕООД"));
        // The previous load left version at 1, so the 0 that follows proves that a null store
        // resets it as well as giving an empty register.
        QVERIFY(fak::load(nullptr, f.order, &version).invoices.isEmpty());
        QCOMPARE(version, 0);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        // Counted from today, so the date stays in the future whenever the test runs.
        const QDate future = QDate::currentDate().addYears(1);
        // The weighted sum of the first eight digits of 175074752 is 178, and 178 mod 11 = 2, its
        // last digit. Ending in 3 instead fails that check, yet validation still has to accept the
        // text.
        QTest::newRow("warnings only: a future date, a failing EIK")
            << text({invoice(QStringLiteral("175074753"), future)}) << QStringList();
        // With no EIK on either invoice, the match rests on number and supplier. The second gets
        // its own key because the message names both.
        QTest::newRow("the same invoice twice")
            << text({invoice({}, QDate(2025, 3, 5)), [] {
                         fak::Invoice second = invoice({}, QDate(2025, 3, 5));
                         second.id = QStringLiteral("Ф2");
                         return second;
                     }()})
            << QStringList{"Ф1 и Ф2 са една и съща фактура (№ 123 на Доставчик ЕООД)."};
        // A line that does not parse hides the check's own findings.
        QString broken = text({invoice({}, QDate(2025, 3, 5)), invoice({}, QDate(2025, 3, 5))});
        // replace() changes the date cell of both invoices. They are also duplicates, so a
        // duplicate message would show up in the result if the check still ran.
        broken.replace(QStringLiteral("| 05.03.2025 |"), QStringLiteral("| вчера |"));
        // The expected errors come from the parser itself, which ties this row to the order and
        // number of messages but not to their wording.
        QStringList parseErrors;
        (void)fak::parse(broken, &parseErrors);
        QTest::newRow("parse errors alone") << broken << parseErrors;
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        InvoiceRegisterDocument kind;
        // An entry already in the list shows that validate() appends its errors and keeps what the
        // caller had.
        QStringList got{QStringLiteral("преди")};
        QCOMPARE(kind.validate(text, &got), errors.isEmpty());
        QCOMPARE(got, QStringList{QStringLiteral("преди")} + errors);
        // If the rendered date cell changed form, the replacement would match nothing and the row
        // would pass as a valid text; this catches that.
        if (QTest::currentDataTag() == QLatin1String("parse errors alone"))
            QVERIFY(!errors.isEmpty());
    }

    // The bill named in the parameters holds no invoices; the object's name
    // comes from the parameters.
    void orderAround_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("object");
        // With both names filled in, Обект wins over Наименование, and the sheet names after › are
        // cut from the bill's file name.
        QTest::newRow("bill with sheets, both names")
            << "Наименование: Кратко\nОбект: Ремонт на училище\nКСС: смета.xlsx › Лист1 › Лист2\n"
            << QStringList{"смета.xlsx"} << "Ремонт на училище";
        QTest::newRow("bill with >, the short name") << "Наименование: Кратко\nОбект:\nКСС: смета.xlsx > Лист1\n"
                                                     << QStringList{"смета.xlsx"} << "Кратко";
        // With neither name given, the order's own name is used, which the test sets through
        // rename().
        QTest::newRow("nothing") << "Наименование:\nКСС:\n" << QStringList() << "Поръчка Тест";
    }
    void orderAround()
    {
        QFETCH(QString, params);
        QFETCH(QStringList, excluded);
        QFETCH(QString, object);
        OrderToolsFixture f;
        QVERIFY(f.store->rename(f.order, QStringLiteral("Поръчка Тест")));
        QVERIFY(f.write(QStringLiteral("params"), params));
        QCOMPARE(fak::excludedInputs(f.store.get(), f.order), excluded);
        QCOMPARE(fak::objectName(f.store.get(), f.order), object);

        QJsonArray records;
        for (const char *name : {"f1.pdf", "смета.xlsx", "снимка.jpg"})
            records.append(QJsonObject{{"id", QString::fromUtf8(name)},
                                       {"name", QString::fromUtf8(name)},
                                       {"file", QStringLiteral("вход/x")}});
        f.setInputRecords(records);
        QStringList pending;
        for (const fak::Pending &p : fak::pendingFor(f.store.get(), f.order, fak::Register()))
            pending << p.file;
        // Against an empty register every input is pending except the bill, in the order of the
        // records. In the row without a bill all three stay.
        QStringList all{"f1.pdf", "смета.xlsx", "снимка.jpg"};
        for (const QString &e : excluded)
            all.removeAll(e);
        QCOMPARE(pending, all);
    }
};

ZMO_TEST(TestFakDocuments)
#include "tst_documents.moc"
