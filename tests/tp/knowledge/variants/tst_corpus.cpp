/*
 * Checks how the knowledge base is read, from choosing files to the finished corpus. The first
 * tests take the steps singly: masks pick the files, a text is split into variants, and a source
 * line is split into fields. The later ones call loadCorpus over folders written by KbaseFixture
 * and check counts, quality, ownership, caching and the joining of index rows. Each test that
 * needs files builds its own fixture, so changes made to the folder in one test do not reach
 * another.
 */
#include "domains/tp/knowledge/corpus.h"
#include "domains/tp/knowledge/varianttexts.h"
#include "kbasefixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::varianti;

namespace {

QStringList relPaths(const QList<BaseFile> &files)
{
    QStringList out;
    for (const BaseFile &f : files)
        out.append(f.relPath);
    return out;
}

// The pointer leads into the corpus's own list, so the CorpusPtr must be held for as long as the
// entry is used. A missing pair of path and number gives null, which the tests also use to prove
// absence.
const CorpusEntry *entryOf(const Corpus &c, const QString &relPath, int number)
{
    for (const CorpusEntry &e : c.variants) {
        if (e.relPath == relPath && e.number == number)
            return &e;
    }
    return nullptr;
}

} // namespace

class TestKorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baseFilesAndMasks_data()
    {
        QTest::addColumn<QStringList>("masks");
        QTest::addColumn<QStringList>("files");
        // The expected order is by relative path, with the "-2" supplement ahead of its main file
        // because "-" sorts before ".". The index files, 01-metod.md and katalog-x.md are absent
        // although the fixture writes them.
        const QStringList all = {"05-hidroizolacia-2.md", "05-hidroizolacia.md", "06-zemni-raboti.md",
                                 "15-vodoprovod.md", "21-organizacia.md", "34-kachestvo.md",
                                 "razrabotki-inzhenering/y.md", "tehnologii-arhiv-1/05-x.md"};
        QTest::newRow("no masks") << QStringList{} << all;
        QTest::newRow("archive, * crosses /") << QStringList{"tehnologii-arhiv*"}
                                              << QStringList{"tehnologii-arhiv-1/05-x.md"};
        QTest::newRow("name mask") << QStringList{"15-*"} << QStringList{"15-vodoprovod.md"};
        QTest::newRow("class and name or path")
            << QStringList{"0[5-6]-*", "*/y.md"}
            << QStringList{"05-hidroizolacia-2.md", "05-hidroizolacia.md", "06-zemni-raboti.md",
                           "razrabotki-inzhenering/y.md", "tehnologii-arhiv-1/05-x.md"};
        QTest::newRow("case-sensitive") << QStringList{"15-VODOPROVOD.md"} << QStringList{};
        // The question mark stands for one character and so accepts the dot in 15-vodoprovod.md.
        // The dot in "21.organizacia.md" stands for itself and does not match the hyphen.
        QTest::newRow("dots are literal") << QStringList{"15-vodoprovod?md", "21.organizacia.md"}
                                          << QStringList{"15-vodoprovod.md"};
    }
    void baseFilesAndMasks()
    {
        QFETCH(QStringList, masks);
        QFETCH(QStringList, files);
        KbaseFixture lib;
        QCOMPARE(relPaths(baseFiles({lib.content()}, masks)), files);
    }

    void contentFolderAndRepeatedRoot()
    {
        KbaseFixture lib;
        QCOMPARE(baziVKorena(lib.techRoot()), QList<QString>{lib.content()});
        // A root given twice yields its files twice: one matching file and two equal roots make
        // two entries. A folder that does not exist gives an empty list, not an error.
        const QList<BaseFile> twice = baseFiles({lib.content(), lib.content()}, {QStringLiteral("15-*")});
        QCOMPARE(twice.size(), 2);
        QCOMPARE(twice.at(0).path, lib.content() + QStringLiteral("/15-vodoprovod.md"));
        QCOMPARE(twice.at(0).root, lib.content());
        QVERIFY(baseFiles({lib.techRoot() + QStringLiteral("/nope")}, {}).isEmpty());
    }

    void variantsOfAText()
    {
        // The first source line is the third line of the text and the second is the eighth,
        // counting from 1. The blank lines between them are trimmed from the first variant. The
        // closing "# Горно" has a single hash and does not become the title of the second variant,
        // which stays empty.
        const QString text = QStringLiteral("# Тема\nувод\n**ИЗТОЧНИК: А**\n### Заглавие едно \nтекст\n\n \n"
                                            "**ИЗТОЧНИК: Б | поръчка: | обект: Мост**\nбез заглавие\n# Горно\n");
        const QList<Variant> v = parseVariants(QStringLiteral("/x/05-a.md"), text);
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0).number, 1);
        QCOMPARE(v.at(0).line, 3);
        QCOMPARE(v.at(0).source, QStringLiteral("**ИЗТОЧНИК: А**"));
        QCOMPARE(v.at(0).title, QStringLiteral("Заглавие едно"));
        QCOMPARE(v.at(0).text, QStringLiteral("**ИЗТОЧНИК: А**\n### Заглавие едно \nтекст"));
        QCOMPARE(v.at(1).line, 8);
        QCOMPARE(v.at(1).title, QString());
        QVERIFY(parseVariants(QStringLiteral("/x/05-a.md"), QStringLiteral("# Без източник\n")).isEmpty());

        // Under razrabotki-inzhenering a file without a source line is one variant as a whole. Its
        // source is made up from the file name, its text keeps the final line break, and without a
        // heading the file name serves as title too.
        const QList<Variant> whole = parseVariants(QStringLiteral("/x/razrabotki-inzhenering/y.md"),
                                                   QStringLiteral("увод\n## Проект\nтекст\n"));
        QCOMPARE(whole.size(), 1);
        QCOMPARE(whole.at(0).source, QStringLiteral("**ИЗТОЧНИК: y.md**"));
        QCOMPARE(whole.at(0).title, QStringLiteral("Проект"));
        QCOMPARE(whole.at(0).text, QStringLiteral("увод\n## Проект\nтекст\n"));
        QCOMPARE(parseVariants(QStringLiteral("/x/razrabotki-inzhenering/z.md"), QStringLiteral("текст")).at(0).title,
                 QStringLiteral("z.md"));
    }

    void sourceFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString full = QStringLiteral("**ИЗТОЧНИК: ТП.docx | поръчка: Ремонт | вид: улица | формат: Word**");
        QTest::newRow("fail") << full << "fail" << "ТП.docx";
        QTest::newRow("order") << full << "poruchka" << "Ремонт";
        QTest::newRow("format") << full << "формат" << "Word";
        // An empty order is filled from the object field, so "поръчка: | обект: Мост" gives
        // "Мост". A field without a colon is dropped, and asking for it returns an empty string.
        const QString object = QStringLiteral("**ИЗТОЧНИК: Х | поръчка: | обект: Мост | бележка без двоеточие**");
        QTest::newRow("object for an empty order") << object << "poruchka" << "Мост";
        QTest::newRow("field without colon ignored") << object << "бележка без двоеточие" << QString();
        // With a single field, the same text answers for both the order and the kind.
        const QString single = QStringLiteral("**ИЗТОЧНИК: само име**");
        QTest::newRow("single field: order") << single << "poruchka" << "само име";
        QTest::newRow("single field: kind") << single << "вид" << "само име";
        // The closing stars are removed wherever they stand, so text behind them joins the last
        // field: "път** бележка" reads as "път бележка".
        QTest::newRow("text after the stars") << QStringLiteral("**ИЗТОЧНИК: А | вид: път** бележка")
                                              << "вид" << "път бележка";
        QTest::newRow("later field wins") << QStringLiteral("**ИЗТОЧНИК: А | fail: Б**") << "fail" << "Б";
    }
    void sourceFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(meta(line).value(key), value);
    }

    void corpusOfTheFixture()
    {
        KbaseFixture lib;
        const CorpusPtr c = loadCorpus({lib.content()}, {});
        QCOMPARE(c->variants.size(), KbaseFixture::kCorpus);
        // 599 characters stay out; the variant numbers still count them.
        for (const CorpusEntry &e : c->variants)
            QVERIFY2(e.chars >= 600, qPrintable(e.relPath));
        // Six table rows go to 34-kachestvo.md and the 599-character text follows as number 7.
        // Number 6 must be found and number 7 must not.
        const CorpusEntry *last = entryOf(*c, QStringLiteral("34-kachestvo.md"), 6);
        QVERIFY(last);
        QVERIFY(!entryOf(*c, QStringLiteral("34-kachestvo.md"), 7));
        const CorpusEntry *shortest = entryOf(*c, QStringLiteral("15-vodoprovod.md"), 6);
        QVERIFY(shortest);
        QCOMPARE(shortest->chars, 600);

        const CorpusEntry *first = entryOf(*c, QStringLiteral("05-hidroizolacia.md"), 1);
        QVERIFY(first);
        QCOMPARE(first->title, QStringLiteral("Технология на полагане на хидроизолация на покрива"));
        QCOMPARE(first->images, 2);
        // The counts follow from row 0 of the fixture: two pictures, one heading, and a table of
        // header, separator and four rows.
        QCOMPARE(first->tableLines, 6);
        QCOMPARE(first->headingCount, 1);
        QCOMPARE(first->garbage, 0);
        // The source line says "сграда енергийна", yet just "сграда" is expected among the kinds.
        QCOMPARE(first->kinds, (QSet<QString>{QStringLiteral("сграда")}));
        // Roots are shortened words, such as "покри" for "покриви" and "полаг" for "полагане".
        // Those of the file come from its index row and its name, apart from those of the
        // variant's title.
        QVERIFY(first->fileRoots.contains(QStringLiteral("покри"))); // from the index row
        QVERIFY(first->fileRoots.contains(QStringLiteral("hidro"))); // from the file name
        QVERIFY(first->titleRoots.contains(QStringLiteral("полаг")));
        QVERIFY(!first->own);
    }

    void qualityAndOwn_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<double>("quality");
        QTest::addColumn<bool>("own");
        // An OCR or scan format gives 0.4 whatever the file type, a pdf file with another format
        // 0.7, and a Word file 1.0. Ownership does not depend on these values.
        QTest::newRow("scan") << "**ИЗТОЧНИК: x.pdf | формат: сканиран (OCR)**" << "a" << 0.4 << false;
        QTest::newRow("ocr in capitals") << "**ИЗТОЧНИК: x.docx | формат: OCR**" << "a" << 0.4 << false;
        QTest::newRow("word with a pdf file") << "**ИЗТОЧНИК: x.pdf | формат: Word**" << "a" << 0.7 << false;
        QTest::newRow("word") << "**ИЗТОЧНИК: x.docx | формат: Word**" << "a" << 1.0 << false;
        // The doubled spaces here and in "Google  Drive" check that ownership is recognised
        // despite uneven spacing.
        QTest::newRow("own by source") << "**ИЗТОЧНИК: Собствена  разработка**" << "a" << 1.0 << true;
        QTest::newRow("own by folder") << "**ИЗТОЧНИК: чужда**" << "references/baza-4" << 1.0 << true;
        QTest::newRow("drive in the path") << "**ИЗТОЧНИК: x**" << "Google  Drive" << 1.0 << true;
    }
    void qualityAndOwn()
    {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QFETCH(double, quality);
        QFETCH(bool, own);
        KbaseFixture lib;
        const QString root = lib.content() + QLatin1Char('/') + folder;
        // 700 characters clear the 600-character minimum, so the one file written below the root
        // gives exactly one entry.
        lib.write(folder + QStringLiteral("/07-t.md"), exactly(source + QStringLiteral("\n## Т\n"), 700));
        const CorpusPtr c = loadCorpus({root}, {});
        QCOMPARE(c->variants.size(), 1);
        QCOMPARE(c->variants.at(0).quality, quality);
        QCOMPARE(c->variants.at(0).own, own);
    }

    void cacheKeepsAnUnchangedCorpus()
    {
        KbaseFixture lib;
        const CorpusPtr first = loadCorpus({lib.content()}, {});
        // Neither an index file nor a left-out file is part of the key.
        lib.write(QStringLiteral("00-index.md"), QStringLiteral("| 05-hidroizolacia.md | друго | |\n"));
        lib.write(QStringLiteral("katalog-x.md"), QStringLiteral("променен"));
        const CorpusPtr second = loadCorpus({lib.content()}, {});
        // Equal pointers prove that the cached object came back, not an equal copy. Its roots
        // still hold "покри" although the new index row no longer mentions it, so an edited index
        // shows up only once the corpus is rebuilt for another reason.
        QCOMPARE(second.get(), first.get());
        QVERIFY(entryOf(*second, QStringLiteral("05-hidroizolacia.md"), 1)->fileRoots.contains(QStringLiteral("покри")));

        // A changed base file, other masks or other roots build anew.
        const CorpusPtr masked = loadCorpus({lib.content()}, {QStringLiteral("15-*")});
        QVERIFY(masked.get() != first.get());
        QCOMPARE(masked->variants.size(), 6);
        QCOMPARE(first->variants.size(), KbaseFixture::kCorpus); // a held corpus never changes
        // Emptying the file takes its six variants away, so the same root and mask must now give
        // none.
        lib.write(QStringLiteral("15-vodoprovod.md"), QString());
        QCOMPARE(loadCorpus({lib.content()}, {QStringLiteral("15-*")})->variants.size(), 0);

        // No roots at all is a valid request: the key is empty, there are no variants, and the
        // second call returns the same object.
        const CorpusPtr empty = loadCorpus({}, {});
        QCOMPARE(empty->key, QString());
        QVERIFY(empty->variants.isEmpty());
        QCOMPARE(loadCorpus({}, {}).get(), empty.get());
    }

    void indexRowsOfTwoRootsJoin()
    {
        KbaseFixture a;
        KbaseFixture b;
        // The added file has a name of its own, so the second root now holds two index files. With
        // the fixture's row in both roots, the same file name has three rows to join.
        b.write(QStringLiteral("00-index-2.md"), QStringLiteral("| 15-vodoprovod.md | Помпени станции | x |\n"));
        const CorpusPtr c = loadCorpus({a.content(), b.content()}, {QStringLiteral("15-*")});
        const QString joined = c->indexText.value(QStringLiteral("15-vodoprovod.md"));
        QCOMPARE(joined.count(QStringLiteral("Водопроводи и тръби")), 2);
        // The file name cell is dropped and the inner bar becomes a space, which with the spaces
        // around it makes three before the "x". The last bar stays.
        QVERIFY(joined.endsWith(QStringLiteral(" Помпени станции   x |")));
    }
};

ZMO_TEST(TestKorpus)
#include "tst_corpus.moc"
