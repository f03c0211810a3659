/*
 * Checks how tp::gatherCheckInput collects an order's parameters, inputs, chapters and name lists
 * into one CheckInput, and which inputs tp::loadKss reads bill positions from. Each test builds
 * its own OrderBed, stores what it needs there and gathers afterwards, so orders and files are not
 * shared between tests. The library's norm keys are the exception: they are set through a global
 * hook, which a scoped guard installs and clears again.
 */
#include "orderbed.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/kss/billload.h"
#include "support/testmain.h"

#include <QDir>

namespace {

// The norm-key hook of the library for the life of one test.
struct NormKeysHook
{
    explicit NormKeysHook(const QSet<QString> &keys)
    {
        // The lambda holds its own copy of the keys, so the hook does not depend on the set passed
        // in staying alive.
        tp::setBaseNormKeys([keys] { return keys; });
    }
    // Clearing the hook keeps the keys from reaching later tests; normKnown() starts by expecting
    // that none is set.
    ~NormKeysHook() { tp::setBaseNormKeys({}); }
};

tp::NormCitation citation(const QString &key)
{
    tp::NormCitation c;
    c.key = key;
    return c;
}

} // namespace

class TestOrderGathering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownNamesAndParameters()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Наименование"), QStringLiteral("Ремонт")},
                       {QStringLiteral("Обект"), QStringLiteral("Улица")},
                       {QStringLiteral("Категория на строежа"), QStringLiteral("IV")},
                       {QStringLiteral("Срок за изпълнение, дни"), QStringLiteral("120")}});
        tp::CheckInput in = bed.gather();
        // The list has fixed places: a parameter that is not set leaves an empty text in its place
        // and does not shift the names behind it. The order's own name comes last.
        QCOMPARE(in.ownNames.size(), 6);
        QCOMPARE(in.ownNames.at(0), QStringLiteral("Ремонт"));
        QCOMPARE(in.ownNames.at(1), QStringLiteral("Улица"));
        QCOMPARE(in.ownNames.at(4), QString()); // no "Участник"
        QCOMPARE(in.ownNames.at(5), QStringLiteral("Ремонт на ул. Тестова"));
        QCOMPARE(in.category, QStringLiteral("IV"));
        QCOMPARE(in.deadlineDays, 120);

        // The deadline must be a plain number that fits an int. Trailing words and an overflowing
        // value both give 0, not a partly read 120.
        for (const QString &bad : {QStringLiteral("120 дни"), QStringLiteral("99999999999")}) {
            // setParams merges into the stored values, so only the deadline changes here.
            bed.setParams({{QStringLiteral("Срок за изпълнение, дни"), bad}});
            QCOMPARE(bed.gather().deadlineDays, 0);
        }
    }

    // Which inputs feed the bill and the contract: by name, and a
    // spreadsheet by its column heads unless it reads as a schedule.
    void billAndContractInputs()
    {
        OrderBed bed;
        bed.addInput(QStringLiteral("Количествена сметка.pdf"), QStringLiteral("ОБЩА КСС ИЗКОП"));
        bed.addInput(QStringLiteral("Договор.pdf"), QStringLiteral("ДОГОВОР PDF"));
        bed.addInput(QStringLiteral("договор.xlsx"), QStringLiteral("ДОГОВОР ТАБЛИЦА"));
        // The heads hold all the columns of a bill, and it is the added days and links that make
        // the sheet read as a schedule.
        const QByteArray plan = "№;Наименование;Мярка;Количество;Дни;Връзки\n1;Изкоп;м3;10;3;\n2;Насип;м3;4;2;1\n";
        // The stored text carries the marker word "ГРАФИК", so the checks below can tell whether
        // this input got into the bill text.
        bed.addInput(QStringLiteral("план.csv"),
                     QStringLiteral("№;Наименование;Мярка;Количество;Дни;Връзки\nГРАФИК ИЗКОП"), plan);
        const tp::CheckInput in = bed.gather();
        QVERIFY(in.kssText.contains(QStringLiteral("ОБЩА КСС ИЗКОП")));
        QVERIFY(!in.kssText.contains(QStringLiteral("ГРАФИК")));
        QVERIFY(!in.kssText.endsWith(QLatin1Char('\n')));
        QVERIFY(in.contractText.contains(QStringLiteral("ДОГОВОР PDF")));
        // The name alone would make this a contract too, but a spreadsheet is not taken as
        // contract text.
        QVERIFY(!in.contractText.contains(QStringLiteral("ДОГОВОР ТАБЛИЦА")));
        // The bill text is filled while the positions stay empty: the schedule's two rows must not
        // be counted as bill items.
        QVERIFY(tp::loadKss(bed.store.get(), bed.order, false).positions.isEmpty());
    }

    // A sheet that reads as a schedule with tasks is no bill while it has no
    // column mappings; with mappings it is read like any other input.
    void scheduleSheetAndTheBill()
    {
        OrderBed bed;
        const QByteArray plan = "№;Наименование;Мярка;Количество;Дни;Връзки\n1;Изкоп;м3;10;3;\n2;Насип;м3;4;2;1\n";
        const QString id = bed.addFile(QStringLiteral("план.csv"), plan);
        // Checked before the mappings are stored, so that the same file shows both outcomes.
        QVERIFY(tp::loadKss(bed.store.get(), bed.order, false).positions.isEmpty());
        tp::KssColumns columns;
        // Rows count from 1 and columns from 0: the heads are row 1, and both rows below them
        // become positions.
        columns.headerRow = 1;
        columns.number = 0;
        columns.name = 1;
        columns.unit = 2;
        columns.qty = 3;
        // Mappings are stored per sheet, and for this CSV file the sheet goes by the file name
        // without its extension.
        QVERIFY(bed.store->setInputColumns(bed.order, id, tp::columnsToJson({{QStringLiteral("план"), columns}})));
        const tp::Kss kss = tp::loadKss(bed.store.get(), bed.order, false);
        QCOMPARE(kss.positions.size(), 2);
        QCOMPARE(kss.positions.at(1).name, QStringLiteral("Насип"));
    }

    // A spreadsheet with the columns of a bill that is no schedule is the bill.
    void spreadsheetBill()
    {
        OrderBed bed;
        const QByteArray csv = "№;Наименование;Мярка;Количество\n1;Изкоп;м3;10\n2;Насип;м3;4\n";
        bed.addFile(QStringLiteral("сметка.csv"), csv);
        const tp::CheckInput in = bed.gather();
        // The file separates its cells with semicolons, so " | " can only come from the text the
        // reader extracted, which is why addFile is used here.
        QVERIFY(in.kssText.contains(QStringLiteral("Изкоп | м3"))); // the sheet, not the position names
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("absolute") << QStringLiteral("/a/b.png") << false;
        QTest::newRow("dot-dot") << QStringLiteral("a/../b.png") << false;
        QTest::newRow("folder") << QStringLiteral("papka") << false;
        // The file is stored under glavi but asked for without that folder, so paths are resolved
        // relative to it.
        QTest::newRow("in glavi") << QStringLiteral("x.png") << true;
        // The root handed to gather() is the library folder, and the path continues below it.
        QTest::newRow("in a root") << QStringLiteral("lib/y.png") << true;
        QTest::newRow("missing") << QStringLiteral("z.png") << false;
    }
    void fileExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        OrderBed bed;
        bed.putProposalFile(QStringLiteral("glavi/x.png"), "png");
        bed.putProposalFile(QStringLiteral("papka/a.png"), "png");
        bed.root.writeFile(QStringLiteral("library/lib/y.png"), "png");
        const tp::CheckInput in = bed.gather({bed.root.path() + QStringLiteral("/library")});
        // The predicate has to be set before it can be called, so this check guards the next line.
        QVERIFY(in.fileExists);
        QCOMPARE(in.fileExists(path), exists);
    }

    void normKnown()
    {
        OrderBed bed;
        bed.addInput(QStringLiteral("спецификация.pdf"), QStringLiteral("съгласно Наредба № 2 от 2004 г."));
        // Without library keys there is nothing to judge a citation by, so the predicate stays
        // unset and does not answer false for everything.
        QVERIFY(!bed.gather().normKnown); // no hook: no predicate
        NormKeysHook hook({QStringLiteral("nar:2/2004")});
        const tp::CheckInput in = bed.gather();
        QVERIFY(in.normKnown);
        // A citation without a year is known if the library has that number for some year. With a
        // year, both parts must agree, so 2005 is refused below.
        QVERIFY(in.normKnown(citation(QStringLiteral("nar:2"))));
        QVERIFY(in.normKnown(citation(QStringLiteral("nar:2/2004"))));
        QVERIFY(!in.normKnown(citation(QStringLiteral("nar:2/2005"))));
        QVERIFY(!in.normKnown(citation(QStringLiteral("std:206"))));
        QVERIFY(!in.normKeys.isEmpty());
    }

    // Chapters in order with their versions; base chapters numbered above
    // 0; map volumes only for chapters the map has.
    void documentsAndMap()
    {
        OrderBed bed;
        // The map names only "Организация", so the second chapter, "Технология", has no volume in
        // it and its mapChars is 0.
        bed.writeDoc(QStringLiteral("tp/karta"), QStringLiteral("## Организация\nизискване: 1\n- Организация → ново: x\n"));
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\n") + paragraphs(400));
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Технология\n\n") + paragraphs(400));
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("# Основа\n\nНаредба № 3 от 2010 г.\n"));
        QJsonObject versions;
        const tp::CheckInput in = tp::gatherCheckInput(bed.store.get(), bed.order, {}, &versions);
        QCOMPARE(in.chapters.size(), 2);
        QCOMPARE(in.chapters.at(0).id, QStringLiteral("tp/glava-01"));
        QCOMPARE(in.chapters.at(1).mapChars, 0);
        QCOMPARE(in.osnova.size(), 1);
        // No requirements document was written to this order.
        QVERIFY(!in.haveRequirements);
        QCOMPARE(versions.value(QStringLiteral("tp/glava-02")).toInt(), 1);
        QCOMPARE(versions.value(QStringLiteral("tp/karta")).toInt(), 1);
        QCOMPARE(versions.value(QStringLiteral("tp/iziskvania")).toInt(), 0);
        // The base chapter is gathered as text, but its version is not reported with those of the
        // other documents.
        QVERIFY(!versions.contains(QStringLiteral("tp/osnova-01")));
    }

    // Foreign names: both lists, a repeat once, generic words dropped, a
    // case variant kept.
    void foreignNames()
    {
        OrderBed bed;
        bed.putProposalFile(QStringLiteral("osnova/chuzhdi-osnova.txt"),
                            "Речна улица\nООД\nРечна улица\n\nП.У.С.О.\n");
        bed.putProposalFile(QStringLiteral("glavi/chuzhdi-baza.txt"), "речна улица\nс. Борово\n");
        // The base list is read first, then the one in glavi. "ООД" and "П.У.С.О." are dropped as
        // generic, and the second "Речна улица" as a repeat, while "речна улица" differs in case
        // and stays.
        QCOMPARE(bed.gather().foreignNames,
                 (QStringList{QStringLiteral("Речна улица"), QStringLiteral("речна улица"),
                              QStringLiteral("с. Борово")}));
    }
};

ZMO_TEST(TestOrderGathering)

#include "tst_gathering.moc"
