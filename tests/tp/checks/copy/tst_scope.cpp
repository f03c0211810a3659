/*
 * Checks how the scope of an order is built, the data against which foreign content is judged. One
 * group of tests passes plain texts to obhvatOtTekst and zadaiKlasove; the other sets up a real
 * order in a temporary folder and lets obhvatNaPoruchkata gather inputs, parameters, bill and
 * schedule by itself. Both end in the same structure, where vObhvata holds one flag per rule, in
 * the order of the rule table, and true means that the rule's subject belongs to the order. The
 * choice of a key expert for a role group is tested last, without a scope.
 */
#include "app/wiring.h"
#include "domains/tp/organisation/expertroles.h"
#include "domains/tp/checks/scope.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

#include <memory>

namespace {

// Finds a rule by its exact name, so the tests do not depend on its position in the table. An
// unknown name gives -1.
int ruleIndex(const QString &name)
{
    const QList<tp::ChuzhdoPravilo> &rules = tp::chuzhdiPravila();
    for (int i = 0; i < rules.size(); ++i) {
        if (rules.at(i).ime == name)
            return i;
    }
    return -1;
}

// The rule's index in the table is also the index of its flag. An unknown name or a missing flag
// reads as false, so a check that expects false holds for a misspelt name too; copy names exactly
// from the table.
bool flag(const tp::Obhvat &o, const QString &rule)
{
    const int i = ruleIndex(rule);
    return i >= 0 && i < o.vObhvata.size() && o.vObhvata.at(i);
}

// An orders folder wired as the program wires it, with one order whose
// inputs get their texts as an extraction would store them.
struct ScopeBed
{
    // Declared before the store and so destroyed after it: the folder outlives the store that
    // works in it.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;

    // The store is wired before the order is created, so the order goes through the same set-up as
    // in the program. Its title turns up again in orderMaterial, at the end of the documents text.
    ScopeBed()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Ремонт на улица"));
    }

    // Registers a dummy file under the wanted name and then stores the given text as its
    // extraction result. The file's bytes do not matter, which is why one letter is enough. A
    // failed check leaves this helper but not the test that called it.
    void addInput(const QString &name, const QString &text, const QByteArray &bytes = "x")
    {
        const QString path = root.writeFile(QStringLiteral("src/") + name, bytes);
        QString error;
        const QString id = store->addInput(order, path, &error);
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        // The extraction started by addInput has to be over first, or its result could arrive
        // after the text set by hand and replace it.
        store->waitForExtractions();
        store->finishExtraction(order, id, text, true, QString(), 0, QString(), {});
        // Confirms that the text arrived, so that a later failure points to the scope and not to
        // this set-up.
        QCOMPARE(store->inputText(order, id), text);
    }

    // Merges the values into the parameters already there: a key that exists is replaced and the
    // others are kept. The write names the current version of the document as its base.
    void setParams(const QMap<QString, QString> &values)
    {
        QMap<QString, QString> params =
            ParamsDocument::parse(store->document(order, QStringLiteral("params")));
        params.insert(values);
        QString error;
        QVERIFY2(store->write(order, QStringLiteral("params"), ParamsDocument::render(params),
                              QStringLiteral("тест"), QString(),
                              store->version(order, QStringLiteral("params")), &error),
                 qPrintable(error));
    }
};

using Classes = QHash<QString, QSet<QString>>;

} // namespace

class TestObhvat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // No order: only the contract features' "ISO" and the schedule apply of
    // the rules read from the order's material.
    void orderNotHeld()
    {
        // An order the store does not know and a missing store must give the same scope, so both
        // go through the same checks.
        ScopeBed bed;
        for (const tp::Obhvat &o : {tp::obhvatNaPoruchkata(bed.store.get(), QStringLiteral("няма-я")),
                                    tp::obhvatNaPoruchkata(nullptr, bed.order)}) {
            QVERIFY(!o.imaKss && !o.imaGrafik && !o.vazlagatelniPisma);
            QVERIFY(o.eksperti.isEmpty() && o.klasove.isEmpty() && o.kssTekst.isEmpty());
            const QList<tp::ChuzhdoPravilo> &rules = tp::chuzhdiPravila();
            // The size of the rule table, so a new rule needs a new number here. It is checked
            // before the loop reads flags by index.
            QCOMPARE(o.vObhvata.size(), 24);
            for (int i = 0; i < rules.size(); ++i) {
                const tp::ChuzhdoPravilo &r = rules.at(i);
                // With no bill and no documents there is nothing to compare against, so the rules
                // of these two kinds count as in scope and report nothing. ISO is the exception
                // and applies even then.
                if (r.vid == 0 || r.vid == 1)
                    QCOMPARE(o.vObhvata.at(i), r.ime != QLatin1String("ISO"));
            }
            QVERIFY(!flag(o, QStringLiteral("график (ЛКГ)")));
            // True because the order is not known to be awarded by assignment letters; awardKind()
            // tests the opposite case. The manager rule below is true because the expert list is
            // empty.
            QVERIFY(flag(o, QStringLiteral("временна база (възлагателни писма)")));
            QVERIFY(!flag(o, QStringLiteral("километраж")));
            QVERIFY(flag(o, QStringLiteral("управител като експерт")));
        }
    }

    // Each row names one rule and the flag expected for it. Bill, documents, object, experts and
    // schedule are varied one at a time, with the rest left empty, so the row shows which source
    // decides.
    void fromTexts_data()
    {
        QTest::addColumn<QString>("kss");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("experts");
        QTest::addColumn<bool>("schedule");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("inScope");
        // The bill says PE100 pipes and not "водопровод", so the rule works by its pattern and not
        // by its own name.
        QTest::newRow("pipe in the bill") << QStringLiteral("Доставка и монтаж на PE100 тръби")
                                          << QString() << QString() << QStringList() << false
                                          << QStringLiteral("водопровод") << true;
        // The bill alone would put the water main out of scope, as the next row shows. Being named
        // in the object is enough to bring it in.
        QTest::newRow("pipe in the object") << QStringLiteral("Изкоп") << QString()
                                            << QStringLiteral("Реконструкция на водопровод ул. 1")
                                            << QStringList() << false << QStringLiteral("водопровод") << true;
        QTest::newRow("bill without it") << QStringLiteral("Изкоп") << QString() << QString()
                                         << QStringList() << false << QStringLiteral("водопровод") << false;
        QTest::newRow("FIDIC in the contract") << QString() << QStringLiteral("Договор по FIDIC")
                                               << QString() << QStringList() << false
                                               << QStringLiteral("ФИДИК") << true;
        QTest::newRow("contract without FIDIC") << QString() << QStringLiteral("Договор")
                                                << QString() << QStringList() << false
                                                << QStringLiteral("ФИДИК") << false;
        // Documents made only of blanks count as none. ISO is out of scope then, in line with
        // orderNotHeld().
        QTest::newRow("no documents: ISO applies") << QString() << QStringLiteral("  ") << QString()
                                                   << QStringList() << false << QStringLiteral("ISO")
                                                   << false;
        QTest::newRow("schedule") << QString() << QString() << QString() << QStringList() << true
                                  << QStringLiteral("график (ЛКГ)") << true;
        // There is no schedule yet, but the documents ask for one, so text about a schedule is not
        // foreign.
        QTest::newRow("schedule named in the documents")
            << QString() << QStringLiteral("Линеен календарен график по образец") << QString()
            << QStringList() << false << QStringLiteral("график (ЛКГ)") << true;
        QTest::newRow("activities with a schedule") << QString() << QString() << QString() << QStringList()
                                                    << true << QStringLiteral("дейност от чужд график") << true;
        // Not even a schedule brings chainage into scope as a whole. Chainages are judged one by
        // one against the inputs when a line is tested.
        QTest::newRow("chainage never") << QString() << QString() << QString() << QStringList() << true
                                        << QStringLiteral("километраж") << false;
        QTest::newRow("manager among the experts")
            << QString() << QString() << QString()
            << QStringList{QStringLiteral("Ръководител на обекта"), QStringLiteral("Управител")} << false
            << QStringLiteral("управител като експерт") << true;
        // The expert list has to hold something before a missing manager counts. With an empty
        // list, as in orderNotHeld(), the flag is true.
        QTest::newRow("manager not an expert") << QString() << QString() << QString()
                                               << QStringList{QStringLiteral("Ръководител на обекта")}
                                               << false << QStringLiteral("управител като експерт") << false;
    }
    void fromTexts()
    {
        QFETCH(QString, kss);
        QFETCH(QString, documents);
        QFETCH(QString, object);
        QFETCH(QStringList, experts);
        QFETCH(bool, schedule);
        QFETCH(QString, rule);
        QFETCH(bool, inScope);
        // The third argument, the text of the inputs, stays empty because no row here depends on
        // it.
        const tp::Obhvat o = tp::obhvatOtTekst(kss, documents, QString(), schedule, experts, object);
        QCOMPARE(flag(o, rule), inScope);
    }

    void classes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Classes>("classes");
        // The cell border keeps the pairs apart: curbs get 20/25 and pavements 25/30. Without it
        // each group would get both classes. The classes are stored without their letter, so the
        // spelling of the letter has no effect.
        QTest::newRow("cell border parts two pairings")
            << QStringLiteral("бордюри с бетон С 20/25 | тротоари – C25/30")
            << Classes{{QStringLiteral("бордюри"), {QStringLiteral("20/25")}},
                       {QStringLiteral("тротоари"), {QStringLiteral("25/30")}}};
        // Both numbers have the same form, but 18/35 has no letter before it and is read as a
        // size.
        QTest::newRow("size is no class") << QStringLiteral("Бордюри 18/35 от бетон C25/30")
                                          << Classes{{QStringLiteral("бордюри"), {QStringLiteral("25/30")}}};
        // With a blank after it, the lower-case letter is a preposition. The next row has the same
        // letter directly at the digits, and there it does mark a class.
        QTest::newRow("preposition before digits is no class") << QStringLiteral("бордюри с 18/35") << Classes{};
        QTest::newRow("lower-case letter at the digits") << QStringLiteral("шахти от с12/15")
                                                         << Classes{{QStringLiteral("шахти"), {QStringLiteral("12/15")}}};
        // A tab does not part the text as a cell border does. Within one piece each group is
        // paired with each class, so both groups get both classes.
        QTest::newRow("two groups, two classes")
            << QStringLiteral("Бордюри и тротоари\tот С16/20 или C20/25.")
            << Classes{{QStringLiteral("бордюри"), {QStringLiteral("16/20"), QStringLiteral("20/25")}},
                       {QStringLiteral("тротоари"), {QStringLiteral("16/20"), QStringLiteral("20/25")}}};
        // The full stop after the first sentence ends the piece, so the class in the second one is
        // not given to the curbs.
        QTest::newRow("sentence end parts") << QStringLiteral("Бордюри по детайл. Бетон С30/37 за плочата.") << Classes{};
        QTest::newRow("class without group") << QStringLiteral("бетон C25/30") << Classes{};
        QTest::newRow("group without class") << QStringLiteral("бордюри 18/35") << Classes{};
    }
    void classes()
    {
        QFETCH(QString, text);
        QFETCH(Classes, classes);
        tp::Obhvat o;
        // An old entry is put in first. The comparison with the whole map then shows that
        // zadaiKlasove replaces the pairings and does not add to them.
        o.klasove.insert(QStringLiteral("стар"), {QStringLiteral("1/2")});
        tp::zadaiKlasove(o, text);
        QCOMPARE(o.klasove, classes);
    }

    // The order's material: inputs sorted into specification and documents by
    // their names, the parameters, the bill and the schedule.
    void inputNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("specification");
        QTest::addColumn<bool>("documents");
        QTest::newRow("specification") << QStringLiteral("Техническа спецификация.pdf") << true << false;
        QTest::newRow("contract") << QStringLiteral("Договор – проект.pdf") << false << true;
        // An underscore ends the abbreviation, so this name counts as a specification. In the next
        // row a further letter follows, and the file belongs to neither sort.
        QTest::newRow("ТС in the name") << QStringLiteral("ТС_пътна_част.docx") << true << false;
        QTest::newRow("ТСК is not ТС") << QStringLiteral("ТСК.pdf") << false << false;
    }
    void inputNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, specification);
        QFETCH(bool, documents);
        ScopeBed bed;
        // The text is the same for all names and has both a curb class and a contract feature, so
        // any difference in the result comes from the file name alone.
        bed.addInput(name, QStringLiteral("Бордюри от бетон С 20/25, договор по ФИДИК"));
        const tp::Obhvat o = tp::obhvatNaPoruchkata(bed.store.get(), bed.order);
        // The text of the inputs takes in every file, whatever its sort, in lower case and without
        // blanks. Numbers can then be found however they were spaced.
        QCOMPARE(o.vhodoveTekst, QStringLiteral("бордюриотбетонс20/25,договорпофидик"));
        // Class pairings are read from the specification and not from the contract, although the
        // same words stand in both.
        QCOMPARE(o.klasove.contains(QStringLiteral("бордюри")), specification);
        QCOMPARE(o.dokumentiTekst.contains(QStringLiteral("фидик")), documents);
        // The flag follows the documents text: FIDIC named in a specification does not bring the
        // rule into scope.
        QCOMPARE(flag(o, QStringLiteral("ФИДИК")), documents);
    }

    void awardKind_data()
    {
        // Two of the values stand for work ordered by letters, and one of them does not mention
        // letters at all.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("letters");
        QTest::newRow("assignment letters") << QStringLiteral("Възлагателни писма") << true;
        QTest::newRow("current repair") << QStringLiteral("Текущ ремонт") << true;
        QTest::newRow("new order") << QStringLiteral("Нова поръчка") << false;
    }
    void awardKind()
    {
        QFETCH(QString, value);
        QFETCH(bool, letters);
        ScopeBed bed;
        bed.setParams({{QStringLiteral("Вид на възлагането"), value}});
        const tp::Obhvat o = tp::obhvatNaPoruchkata(bed.store.get(), bed.order);
        QCOMPARE(o.vazlagatelniPisma, letters);
        // The rule works the other way round: a temporary base is foreign exactly when the order
        // is awarded by letters.
        QCOMPARE(flag(o, QStringLiteral("временна база (възлагателни писма)")), !letters);
    }

    void orderMaterial()
    {
        ScopeBed bed;
        // Experts are parted by semicolons. Each name is trimmed and empty parts are dropped, so
        // this value gives two names.
        bed.setParams({{QStringLiteral("Ключови експерти"),
                        QStringLiteral("Ръководител на обекта;; Отговорник по качеството ; ;")},
                       {QStringLiteral("Обект"), QStringLiteral("Реконструкция на водопровод")}});
        // Goes to the store directly and not through the bed's helper, because the bill must come
        // from the store's own reading of the table and not from a text set by hand.
        const QString csv = bed.root.writeFile(QStringLiteral("src/КСС.csv"),
                                               "№;Наименование;Мярка;Количество\n1;Бордюри от бетон С20/25;м;10\n"
                                               "2;Изкоп;м3;4\n");
        QString error;
        QVERIFY2(!bed.store->addInput(bed.order, csv, &error).isEmpty(), qPrintable(error));
        bed.store->waitForExtractions();
        tp::Obhvat o = tp::obhvatNaPoruchkata(bed.store.get(), bed.order);
        QCOMPARE(o.eksperti, (QStringList{QStringLiteral("Ръководител на обекта"),
                                          QStringLiteral("Отговорник по качеството")}));
        QVERIFY(o.imaKss);
        // The bill text holds the names of the items in lower case, one per line. Numbers, units
        // and quantities are left out, so they cannot be taken for content.
        QVERIFY(o.kssTekst.startsWith(QStringLiteral("бордюри от бетон с20/25\nизкоп\n")));
        QVERIFY(o.obektTekst.contains(QStringLiteral("реконструкция на водопровод")));
        QVERIFY(flag(o, QStringLiteral("водопровод")));  // through the object text
        QVERIFY(!flag(o, QStringLiteral("шлака")));
        QVERIFY(o.dokumentiTekst.endsWith(QStringLiteral("ремонт на улица")));
        // No specification was added, so this class comes from the bill item. The bill is a source
        // of pairings as well.
        QCOMPARE(o.klasove.value(QStringLiteral("бордюри")), QSet<QString>{QStringLiteral("20/25")});
        QVERIFY(!o.imaGrafik);
        QVERIFY(!flag(o, QStringLiteral("график (ЛКГ)")));
        // The schedule is written straight into the order's folder, past the store. The scope has
        // to be built again to see it, since the earlier one is a finished result.
        bed.root.writeFile(QStringLiteral("orders/%1/документи/тп/grafik/schedule.json").arg(bed.order),
                           R"({"zaglavie": "График", "zadachi": [{"n": 1, "ime": "Изкоп", "nivo": 1}]})");
        o = tp::obhvatNaPoruchkata(bed.store.get(), bed.order);
        QVERIFY(o.imaGrafik);
        QVERIFY(flag(o, QStringLiteral("график (ЛКГ)")));
    }

    void expertRoles_data()
    {
        QTest::addColumn<QStringList>("experts");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expert");
        // Entries hold a role and a person. The role decides the match, but the whole entry is
        // returned.
        const QStringList two{QStringLiteral("Технически ръководител – инж. Иванов"),
                              QStringLiteral("Отговорник по качеството – Петров")};
        QTest::newRow("management") << two << QStringLiteral("ръководство") << two.at(0);
        QTest::newRow("quality") << two << QStringLiteral("качество") << two.at(1);
        QTest::newRow("no safety") << two << QStringLiteral("безопасност") << QString();
        // The group name is a fixed key compared with its case, unlike the allowed groups of the
        // line check. A capital letter gives no expert.
        QTest::newRow("group compared exactly") << two << QStringLiteral("Ръководство") << QString();
        QTest::newRow("unknown group") << two << QStringLiteral("друго") << QString();
        // One person may hold two roles, so the same entry must be found under both groups and not
        // be used up by the first.
        const QStringList both{QStringLiteral("Ръководител на обекта и отговорник по безопасност и здраве")};
        QTest::newRow("one entry, two roles: management") << both << QStringLiteral("ръководство") << both.at(0);
        QTest::newRow("one entry, two roles: safety") << both << QStringLiteral("безопасност") << both.at(0);
        QTest::newRow("no experts") << QStringList() << QStringLiteral("ръководство") << QString();
    }
    void expertRoles()
    {
        QFETCH(QStringList, experts);
        QFETCH(QString, group);
        QFETCH(QString, expert);
        // An empty result means that no expert holds the role. QString compares null and empty as
        // equal, so the rows do not tell the two apart.
        QCOMPARE(tp::ekspertPoGrupa(experts, group), expert);
    }
};
ZMO_TEST(TestObhvat)

#include "tst_scope.moc"
