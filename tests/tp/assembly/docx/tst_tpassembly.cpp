/*
 * Checks how an order is put together into one .docx: which template is accepted, what the cover
 * says, where pictures are found and in which order chapters come. A temporary order is filled
 * with parameters, cover data, chapters and files, and the assembly functions are then run on it.
 * Chapters go in through the store, while the parameters and cover files are written straight to
 * disk. Template variants are made by changing parts of the built-in one.
 */
#include "app/wiring.h"
#include "core/fileio.h"
#include "docxtestutil.h"
#include "domains/tp/assembly/assembly.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

// An orders folder wired as the program wires it, with one order "Тест".
struct OrderBed
{
    // Declared before the store, so the folder outlives it: members are destroyed in reverse
    // order.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;

    OrderBed()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Тест"));
    }

    // The parameters file holding exactly these values.
    void setParams(const QMap<QString, QString> &params)
    {
        // The file is replaced whole, so values from an earlier call are gone. A failed QVERIFY
        // here leaves just this helper; the test is marked as failed but runs on.
        QVERIFY(writeFileViaTemp(store->docPath(order, QStringLiteral("params")),
                                 ParamsDocument::render(params).toUtf8()));
    }

    void writeChapter(const QString &docId, const QString &text)
    {
        QString error;
        // Passing the current version as the expected one lets the same helper write a new chapter
        // or overwrite an existing one.
        QVERIFY2(store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                       store->version(order, docId), &error),
                 qPrintable(error));
    }

    // A file under the order's proposal folder.
    QString writeTp(const QString &rel, const QByteArray &bytes)
    {
        // This path is spelt out by hand, while tpDir() asks the program. The resolver test needs
        // both to mean the same folder.
        return root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, rel), bytes);
    }

    QString tpDir() const { return tp::tpDir(store.get(), order); }
};

} // namespace

// The order's cover, chapters, file resolver and forbidden pictures.
class TestTpAssembly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noChapters()
    {
        OrderBed bed;
        // A cover file alone doesn't make a proposal; the assembly must still stop for lack of
        // chapters.
        bed.writeTp(QStringLiteral("korica.json"), R"({"zaglavie":"Заглавие"})");
        const tp::AssembleResult r =
            tp::assembleOrder(bed.store.get(), bed.order, docxtest::builtinTemplate(), {});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("ТП няма глави — няма какво да се сглоби."));
        QVERIFY(r.errors.isEmpty() && r.warnings.isEmpty() && r.docx.isEmpty());
        QCOMPARE(r.chapters + r.headings + r.paragraphs + r.images + r.tables + r.markersLeft, 0);
    }

    void templateKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("v5");
        const QByteArray builtin = docxtest::builtinTemplate();
        // Without this check an unreadable template would give variants with almost no parts, and
        // the "false" rows would pass for the wrong reason.
        QVERIFY(!builtin.isEmpty());
        QTest::newRow("built-in") << builtin << true;
        QString styles = docxtest::part(builtin, QStringLiteral("word/styles.xml"));
        styles.replace(QStringLiteral(R"(w:val="Korica")"), QStringLiteral(R"(w:val="Cover")"));
        QTest::newRow("no Korica")
            << docxtest::changedTemplate({{QStringLiteral("word/styles.xml"), styles.toUtf8()}}) << false;
        QTest::newRow("no styles part")
            << docxtest::changedTemplate({}, {QStringLiteral("word/styles.xml")}) << false;
        QTest::newRow("empty bytes") << QByteArray() << false;
        // The style marks are there as plain bytes but not inside a package, so looking for them
        // in the raw data would wrongly give true.
        QTest::newRow("text file") << QByteArray("w:val=\"Korica\" w:val=\"Tablica tekst\"") << false;
    }
    void templateKind()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, v5);
        QCOMPARE(tp::isTemplateV5(bytes), v5);
    }

    void cover()
    {
        OrderBed bed;
        // A name of blanks counts as missing, so the cover takes the order's own name, "Тест".
        bed.setParams({{QStringLiteral("Наименование"), QStringLiteral("  ")},
                       {QStringLiteral("Участник"), QStringLiteral(" Строй ЕООД ")}});
        // Four cases in one file: a blank title gives way to the default, the subtitle is trimmed,
        // the introduction keeps its line breaks, and a date that is a number instead of a string
        // is read as empty.
        bed.writeTp(QStringLiteral("korica.json"),
                    QStringLiteral(R"({"zaglavie":"   ","podzaglavie":"  Под  ","uvod":"\nУвод\n","data":5})").toUtf8());
        const tp::Cover c = tp::orderCover(bed.store.get(), bed.order);
        QCOMPARE(c.obekt, QStringLiteral("Тест"));
        QCOMPARE(c.zaglavie, QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"));
        QCOMPARE(c.podzaglavie, QStringLiteral("Под"));
        QCOMPARE(c.uvod, QStringLiteral("\nУвод\n"));
        QCOMPARE(c.uchastnik, QStringLiteral("Строй ЕООД"));
        QCOMPARE(c.data, QString());
        QCOMPARE(c.vazlozhitel, QString());

        // With both names present "Обект" wins over "Наименование".
        bed.setParams({{QStringLiteral("Обект"), QStringLiteral(" Училище ")},
                       {QStringLiteral("Наименование"), QStringLiteral("Ремонт")}});
        // Broken JSON is no error: the title and subtitle take their defaults and the introduction
        // is empty.
        bed.writeTp(QStringLiteral("korica.json"), "{не е JSON");
        const tp::Cover d = tp::orderCover(bed.store.get(), bed.order);
        QCOMPARE(d.obekt, QStringLiteral("Училище"));
        QCOMPARE(d.zaglavie, QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"));
        QCOMPARE(d.podzaglavie, QStringLiteral("ПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА"));
        QCOMPARE(d.uvod, QString());
    }

    void resolver_data()
    {
        QTest::addColumn<QString>("path");
        // Empty means the path must be refused.
        QTest::addColumn<QString>("expected"); // relative to the proposal folder
        QTest::newRow("first root wins") << QStringLiteral("snimki/a.png") << QStringLiteral("snimki/a.png");
        QTest::newRow("second root") << QStringLiteral("b.png") << QStringLiteral("glavi/b.png");
        QTest::newRow("up") << QStringLiteral("../a.png") << QString();
        QTest::newRow("absolute") << QStringLiteral("/etc/a.png") << QString();
        QTest::newRow("folder") << QStringLiteral("snimki") << QString();
        QTest::newRow("hidden") << QStringLiteral(".x/a.png") << QString();
        // The link lies in the proposal folder but its target doesn't; where it leads decides.
        QTest::newRow("link out") << QStringLiteral("out.png") << QString();
        // The answer is the path of the link itself and not that of its target.
        QTest::newRow("link inside") << QStringLiteral("in.png") << QStringLiteral("in.png");
        QTest::newRow("missing") << QStringLiteral("nyama.png") << QString();
    }
    void resolver()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        OrderBed bed;
        bed.writeTp(QStringLiteral("snimki/a.png"), "a");
        bed.writeTp(QStringLiteral("glavi/snimki/a.png"), "g");
        bed.writeTp(QStringLiteral("glavi/b.png"), "b");
        bed.writeTp(QStringLiteral(".x/a.png"), "x");
        const QString outside = bed.root.writeFile(QStringLiteral("outside.png"), "o");
        // QFile::link takes the target first and the name of the link second.
        QVERIFY(QFile::link(outside, bed.tpDir() + QStringLiteral("/out.png")));
        QVERIFY(QFile::link(bed.tpDir() + QStringLiteral("/snimki/a.png"), bed.tpDir() + QStringLiteral("/in.png")));
        const QString dir = bed.tpDir();
        // The roots are tried in this order: snimki/a.png exists under the first two and the first
        // is taken, while b.png is found under the second alone.
        const auto resolve = tp::fileResolver({dir, dir + QStringLiteral("/glavi"), dir + QStringLiteral("/grafik")});
        QCOMPARE(resolve(path), expected.isEmpty() ? QString() : dir + QLatin1Char('/') + expected);
    }

    void forbiddenList()
    {
        TempDataRoot root;
        // A "#" makes a comment only in the very first column: "# бележка" is dropped, but the
        // indented "# лого.png" is kept as an entry once trimmed. The blank line is skipped, and
        // the "\r" goes with the trailing blanks.
        root.writeFile(QStringLiteral("b1/karti/ne-polzvai.txt"), "  # лого.png\n# бележка\n\n  snimki/x.jpg \r\n");
        root.writeFile(QStringLiteral("b2/karti/ne-polzvai.txt"), "drugo.png\n");
        const QString p = root.path();
        // The first folder that has the file supplies the whole list. The missing one is passed
        // over, and b2 isn't merged in, so drugo.png doesn't appear.
        QCOMPARE(tp::forbiddenImages({p + QStringLiteral("/nyama"), p + QStringLiteral("/b1"), p + QStringLiteral("/b2")}),
                 QStringList({QStringLiteral("# лого.png"), QStringLiteral("snimki/x.jpg")}));
        QCOMPARE(tp::forbiddenImages({p + QStringLiteral("/nyama")}), QStringList());
    }

    // Templates without the cover styles go to the other frame (an empty
    // error: it assembles); what is not a package is refused by both.
    void otherTemplates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString notDocx = QStringLiteral("Шаблонът не е .docx.");
        const QByteArray builtin = docxtest::builtinTemplate();
        QString styles = docxtest::part(builtin, QStringLiteral("word/styles.xml"));
        styles.replace(QStringLiteral(R"(w:val="Korica")"), QStringLiteral(R"(w:val="Cover")"));
        QTest::newRow("plain template")
            << docxtest::changedTemplate({{QStringLiteral("word/styles.xml"), styles.toUtf8()}})
            << QString();
        QTest::newRow("empty") << QByteArray() << notDocx;
        QTest::newRow("text") << QByteArray("не е пакет") << notDocx;
        QTest::newRow("no document part")
            << docxtest::changedTemplate({}, {QStringLiteral("word/document.xml")}) << notDocx;
        // One byte is enough as content: the presence of the macro part leads to refusal, even
        // though the styles are those of the accepted template.
        QTest::newRow("macros, V5 styles")
            << docxtest::changedTemplate({{QStringLiteral("word/vbaProject.bin"), "x"}}) << notDocx;
        // Here no macro part is added; the content type declared for the main part is the sole
        // change.
        QString types = docxtest::part(builtin, QStringLiteral("[Content_Types].xml"));
        types.replace(QStringLiteral("wordprocessingml.document.main+xml"),
                      QStringLiteral("ms-word.document.macroEnabled.main+xml"));
        QTest::newRow("macro-enabled main part")
            << docxtest::changedTemplate({{QStringLiteral("[Content_Types].xml"), types.toUtf8()}}) << notDocx;
    }
    void otherTemplates()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        OrderBed bed;
        bed.writeChapter(QStringLiteral("tp/glava-01"), QStringLiteral("# Глава\n\nТекст."));
        const tp::AssembleResult r = tp::assembleOrder(bed.store.get(), bed.order, bytes, {});
        QCOMPARE(r.error, error);
        // The error text, the ok flag and the bytes must agree: either no error and a document, or
        // an error and no bytes.
        QCOMPARE(r.ok, error.isEmpty());
        QCOMPARE(r.docx.isEmpty(), !error.isEmpty());
        if (r.ok)
            QVERIFY(docxtest::part(r.docx, QStringLiteral("word/document.xml")).contains(QStringLiteral("Глава")));
    }

    // Chapters come in number order, each with its id and number; other
    // documents are left out.
    void orderChapters()
    {
        OrderBed bed;
        // Chapter 2 is written before chapter 1, so the order of writing can't produce the
        // expected result by chance. Its two ⟦…⟧ marks are what markersLeft counts below.
        bed.writeChapter(QStringLiteral("tp/glava-02"), QStringLiteral("# Второ\n\nТекст ⟦а⟧ и ⟦б⟧."));
        bed.writeChapter(QStringLiteral("tp/glava-01"), QStringLiteral("# Първо\n\nТекст."));
        const tp::AssembleResult r =
            tp::assembleOrder(bed.store.get(), bed.order, docxtest::builtinTemplate(), {});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.chapters, 2);
        QCOMPARE(r.headings, 2);
        QCOMPARE(r.markersLeft, 2);
        const QString doc = docxtest::part(r.docx, QStringLiteral("word/document.xml"));
        QVERIFY(doc.indexOf(QStringLiteral("Първо")) < doc.indexOf(QStringLiteral("Второ")));
    }
};

ZMO_TEST(TestTpAssembly)
#include "tst_tpassembly.moc"
