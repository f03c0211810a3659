/*
 * Tests the analysis as a document of an order: its place among the document types, its
 * validation, the queries that say which analyses are still needed, and its way into Word. Tests
 * that need an order use AnalizBed, writing the document straight to the store and not through the
 * tools. The Word side is checked twice, first as the chapters handed to the assembler and then as
 * a saved DOCX opened again.
 */
#include "analizbed.h"
#include "domains/tp/assembly/bidanalysisdocument.h"
#include "formats/ainotice.h"
#include "formats/zipreader.h"
#include "models/exporters.h"
#include "resources/shabloni/shabloni.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

using namespace tp::analiz;

namespace analizdocument {

// Gives empty bytes when the template can't be opened; saveAsWord checks for that first, so that a
// missing resource is not mistaken for a failed export.
QByteArray builtinTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A part with a scope and one complete finding, in the form that render writes, so it is valid and
// its chapter can be compared word for word.
const QString kPart1 = QStringLiteral(
    "## Анализ 1. Вътрешни противоречия в офертата\n\nОбхват: ТП и график\n\n"
    "### В-01. Срокът се различава\n\nТежест: висока\n\nКъде: ТП, т. 2\n\nСъщност: „60“ срещу „90“\n\n"
    "Препоръка: Да се уеднакви.\n\n");
// The opposite case: a reference instead of a scope, no findings, and one check that came out
// well.
const QString kPart3 = QStringLiteral(
    "## Анализ 3. Противоречия с Техническата спецификация на АПИ\n\nЕталон: ТС на АПИ\n\n"
    "Не са открити противоречия.\n\n### Проверки без открити противоречия\n\n- Битумът — наред\n\n");

} // namespace analizdocument

using namespace analizdocument;

class TestAnalizDocument : public QObject
{
    Q_OBJECT

private slots:
    void kindInItsPlace()
    {
        AnalizBed bed;
        const DocumentType *t = bed.store->type(QStringLiteral("tp/analiz"));
        QVERIFY(t);
        // The position matters as well as the presence: the type must come right after the
        // chapters type at 4.
        QCOMPARE(bed.store->types().indexOf(t), 5);
        QCOMPARE(bed.store->types().at(4)->id(), QStringLiteral("tp/glava"));
        QCOMPARE(t->fileName(QStringLiteral("tp/analiz")), QStringLiteral("тп/analiz.md"));
        // The type does not create its document by itself, so a new order has no analysis until
        // one is written.
        QVERIFY(!t->autoCreate());
        QVERIFY(!bed.store->documentIds(bed.order).contains(QStringLiteral("tp/analiz")));
        // The list starts with an old message, and it must be empty after a valid text: validate
        // clears what it is given and does not only append.
        QStringList messages{QStringLiteral("старо")};
        QVERIFY(t->validate(t->initialText(QStringLiteral("Всякакво")), &messages));
        QVERIFY(messages.isEmpty());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty part is valid") << "## Анализ 2. Х\n\nНе са открити противоречия.\n" << QStringList{};
        QTest::newRow("part 0") << "## Анализ 0. Х\n" << QStringList{"Анализ 0: анализите са 1, 2 и 3."};
        // Each heading is checked for its number before repeats are looked for, so two wrong
        // headings give the range message twice and the repeat message once.
        QTest::newRow("part 4 twice")
            << "## Анализ 4. Х\n## Анализ 4. Х\n"
            << QStringList{"Анализ 4: анализите са 1, 2 и 3.", "Анализ 4: анализите са 1, 2 и 3.",
                           "Анализ 4 е записан два пъти."};
        QTest::newRow("file twice")
            << "## Документи\n- a.txt — друго — „x“\n- a.txt — ТС на АПИ — „y“\n"
            << QStringList{"Документът „a.txt“ е записан два пъти."};
        // "голяма" is no known severity, which gives the first message. The second is one shared
        // message for three required fields, here because "Същност" is missing.
        QTest::newRow("unknown severity, missing substance")
            << "## Анализ 1. Х\n### В-01. Н\nТежест: голяма\nКъде: т. 1\nПрепоръка: п\n"
            << QStringList{"В-01: тежестта е „висока“, „средна“, „ниска“ или „информативна“.",
                           "В-01: липсва „Къде“, „Същност“ или „Препоръка“."};
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        TpAnalysisDocument kind;
        QStringList got;
        QCOMPARE(kind.validate(QStringLiteral("# Анализ на техническото предложение\n\n") + text, &got),
                 messages.isEmpty());
        QCOMPARE(got, messages);
    }

    // The queries read the order's inputs and the recorded files by exact name.
    void queries()
    {
        AnalizBed bed;
        // Without a recorded road-agency specification only analyses 1 and 2 are needed.
        QCOMPARE(nuzhni(bed.store.get(), bed.order), QList<int>({1, 2}));
        // A null store is allowed and answers as for an order with nothing recorded.
        QCOMPARE(lipsvat(nullptr, bed.order), QList<int>({1, 2}));
        bed.attach(QStringLiteral("a.txt"), "a");
        bed.attach(QStringLiteral("b.txt"), "b");
        bed.attach(QStringLiteral("c.txt"), "c");
        bed.attach(QStringLiteral("d.txt"), "d");
        // The record is at odds with the inputs on purpose: b.txt is not listed, "C.txt" differs
        // from the input in case, and gone.txt was never attached.
        bed.writeDoc(QStringLiteral("# Анализ на техническото предложение\n\n## Документи\n\n"
                                    "- a.txt — ТС на АПИ — „x“\n- C.txt — друго — „x“\n- d.txt — ТС на АПИ — „x“\n"
                                    "- gone.txt — ТС на АПИ — „x“\n\n") + kPart1);
        const OrderStore *s = bed.store.get();
        // gone.txt is left out although it is recorded as a specification, since the order has no
        // such input.
        QCOMPARE(tsApi(s, bed.order), QStringLiteral("a.txt, d.txt"));
        // c.txt still counts as unrecognised, because the entry "C.txt" does not match it.
        QCOMPARE(nerazpoznati(s, bed.order), QStringList({"b.txt", "c.txt"}));
        QCOMPARE(nuzhni(s, bed.order), QList<int>({1, 2, 3}));
        // The recorded specification makes analysis 3 needed, and part 1 is already written, so of
        // 1, 2 and 3 there remain 2 and 3.
        QCOMPARE(lipsvat(s, bed.order), QList<int>({2, 3}));
        QCOMPARE(nerazpoznati(s, QStringLiteral("няма")), QStringList());
    }

    // Parts 1 and 3: the summary chapter, then one chapter per part numbered
    // from 2, headings raised one level and field labels in bold.
    void wordChapters()
    {
        // Part 3 is put before part 1 in the text; the chapters below must still come in the order
        // of their numbers.
        Analiz a = parse(QStringLiteral("## Документи\n- a.txt — ТС на АПИ — „x“\n") + kPart3 + kPart1);
        tp::Cover cover;
        cover.obekt = QStringLiteral("Път");
        cover.uvod = QStringLiteral("увод");
        cover.data = QStringLiteral("2026");
        // "T" stands for the template's bytes, which are passed through unread, so no real DOCX is
        // needed here.
        const tp::AssembleInput in = docxInput(a, cover, "T");
        QCOMPARE(in.templateDocx, QByteArray("T"));
        QCOMPARE(in.cover.obekt, QStringLiteral("Път"));
        QCOMPARE(in.cover.data, QStringLiteral("2026"));
        // The title and subtitle are the analysis's own and the introduction is dropped, while the
        // object and date come from the order's cover.
        QCOMPARE(in.cover.zaglavie, QStringLiteral("АНАЛИЗ НА ТЕХНИЧЕСКОТО ПРЕДЛОЖЕНИЕ"));
        QCOMPARE(in.cover.podzaglavie, QStringLiteral("ОБОБЩЕН РЕЗУЛТАТ ОТ 2 ПРОВЕРКИ"));
        QCOMPARE(in.cover.uvod, QString());
        QCOMPARE(in.chapters.size(), 3);
        QCOMPARE(in.chapters.at(0).id, QStringLiteral("tp/analiz-0"));
        QCOMPARE(in.chapters.at(0).number, 1);
        QVERIFY(in.chapters.at(0).markup.startsWith(QStringLiteral("# Обобщение\n")));
        QVERIFY(in.chapters.at(0).markup.endsWith(QStringLiteral("\n## Проверени документи\n\n- a.txt — ТС на АПИ\n")));
        QCOMPARE(in.chapters.at(1).id, QStringLiteral("tp/analiz-1"));
        QCOMPARE(in.chapters.at(1).number, 2);
        QCOMPARE(in.chapters.at(1).markup,
                 QStringLiteral("# Анализ 1. Вътрешни противоречия в офертата\n\n**Обхват:** ТП и график\n\n"
                                "## В-01. Срокът се различава\n\n**Тежест:** висока\n\n**Къде:** ТП, т. 2\n\n"
                                "**Същност:** „60“ срещу „90“\n\n**Препоръка:** Да се уеднакви.\n"));
        // The id keeps the number of the analysis and the chapter number its place. With analysis
        // 2 missing, analysis 3 becomes chapter 3 only because the summary takes number 1.
        QCOMPARE(in.chapters.at(2).id, QStringLiteral("tp/analiz-3"));
        QCOMPARE(in.chapters.at(2).number, 3);
        // A part with both scope and reference: each its own paragraph.
        Chast both = a.chasti.at(1);
        // The copy is part 3, second in the sorted list; it has no findings, so the text under
        // test is just its opening fields.
        both.obhvat = QStringLiteral("ТП и график\nи количествата");
        both.etalon = QStringLiteral("ТС на АПИ");
        a.chasti = {both};
        QVERIFY2(docxInput(a, cover, "T").chapters.at(1).markup.contains(
                     QStringLiteral("\n\n**Обхват:** ТП и график\nи количествата\n\n**Еталон:** ТС на АПИ\n\n")),
                 qPrintable(docxInput(a, cover, "T").chapters.at(1).markup));
        QVERIFY(in.chapters.at(2).markup.contains(QStringLiteral("\n## Проверки без открити противоречия\n\n- Битумът — наред\n")));
        // The callback must be set, since calling an empty std::function throws; for this picture
        // it finds no file.
        QVERIFY(in.resolveFile);
        QCOMPARE(in.resolveFile(QStringLiteral("snimki/a.png")), QString());
    }

    // The save of the analysis: the order's DOCX with the notice on top, the
    // extension added once, the assembler's refusal passed on.
    void saveAsWord()
    {
        AnalizBed bed;
        const QByteArray tpl = builtinTemplate();
        QVERIFY(!tpl.isEmpty());
        // The template comes through a function, so the exporter does not depend on where the
        // bytes are from.
        ResultExporters exporters(bed.store.get(), [tpl] { return tpl; });
        const QString dir = bed.root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        const QUrl url = QUrl::fromLocalFile(dir + QStringLiteral("/Анализ"));

        // An unknown order and an order without an analysis are refused with different messages,
        // and the empty folder afterwards shows that neither left a file behind.
        QCOMPARE(exporters.saveTpAnalysis(QStringLiteral("няма"), url),
                 QVariantMap({{"error", QStringLiteral("Няма такава поръчка.")}}));
        QCOMPARE(exporters.saveTpAnalysis(bed.order, url),
                 QVariantMap({{"error", QStringLiteral("Няма записан анализ на техническото предложение.")}}));
        QVERIFY(QDir(dir).isEmpty());

        bed.writeDoc(QStringLiteral("# Анализ на техническото предложение\n\n") + kPart1);
        const QVariantMap saved = exporters.saveTpAnalysis(bed.order, url);
        QCOMPARE(saved.value("ok").toBool(), true);
        QCOMPARE(saved.value("path").toString(), dir + QStringLiteral("/Анализ.docx"));
        QVERIFY(!saved.contains("note"));
        QFile f(saved.value("path").toString());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A DOCX is a ZIP whose main text is word/document.xml, so searching that part shows what
        // Word would display.
        const QString body = QString::fromUtf8(ZipReader(f.readAll()).read(QStringLiteral("word/document.xml")).data);
        // Checked apart from the order below: indexOf gives -1 for a missing notice, and -1 would
        // pass as "before the title".
        QVERIFY(body.indexOf(ainotice::text()) >= 0);
        QVERIFY(body.indexOf(ainotice::text()) < body.indexOf(QStringLiteral("АНАЛИЗ НА ТЕХНИЧЕСКОТО ПРЕДЛОЖЕНИЕ")));
        QVERIFY(body.contains(QStringLiteral("ОБОБЩЕН РЕЗУЛТАТ ОТ 1 ПРОВЕРКИ")));
        QVERIFY(body.contains(QStringLiteral("Срокът се различава")));

        // The extension is recognised in any case, so "Б.Docx" does not become "Б.Docx.docx".
        const QVariantMap upper = exporters.saveTpAnalysis(bed.order, QUrl::fromLocalFile(dir + QStringLiteral("/Б.Docx")));
        QCOMPARE(upper.value("path").toString(), dir + QStringLiteral("/Б.Docx"));
        // The folder "няма" does not exist and is not created, so writing fails. Only the start of
        // the message is compared, as the reason after it may differ between systems.
        const QVariantMap unwritable =
            exporters.saveTpAnalysis(bed.order, QUrl::fromLocalFile(dir + QStringLiteral("/няма/В")));
        QVERIFY(unwritable.value("error").toString().startsWith(QStringLiteral("Файлът не е записан: ")));
    }
};

ZMO_TEST(TestAnalizDocument)
#include "tst_bidanalysisdocument.moc"
