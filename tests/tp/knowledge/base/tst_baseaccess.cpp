// The base hooks bound to a technical-solutions index, and its searches.
#include "kbaselibrary.h"

#include "core/clock.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/knowledge/basesearch.h"
#include "support/testmain.h"

#include <QRegularExpression>

namespace {

// Installs the hooks for one test and empties them afterwards.
struct Installed
{
    // The hooks are global state. Declare this after the library: locals die in reverse order, so
    // the hooks are emptied before the index goes, even when a failed QVERIFY returns early.
    explicit Installed(base::BaseIndex *index) { tp::installBaseAccess(index); }
    ~Installed() { tp::installBaseAccess(nullptr); }
};

} // namespace

// Apart from withoutBase and the word-key pair, each test builds its own library, indexes it with
// rebuildNow and installs the hooks, so changes to one index never reach another test.
class TestBaseAccess : public QObject
{
    Q_OBJECT
private slots:
    void withoutBase();
    void variantSections();
    void familyMedianCached();
    void normKeysAndStamp();
    void technologyAndParts();
    void suggestionsByKind();
    void imageSearch();
    void wordKeys_data();
    void wordKeys();
};

void TestBaseAccess::withoutBase()
{
    // Clears the hooks explicitly, so the result does not depend on which tests ran before.
    tp::installBaseAccess(nullptr);
    QString error;
    tp::BaseSection section;
    QVERIFY(!tp::baseVariantSection(1, QString(), &section, &error));
    QCOMPARE(error, QStringLiteral("Базата с технически предложения не е избрана (Настройки)."));
    // Both output pointers are optional; the failure is still reported through the return value.
    QVERIFY(!tp::baseVariantSection(1, QString(), nullptr, nullptr));
    QVERIFY(tp::baseNormKeys().isEmpty());
    QVERIFY(!tp::haveBaseNormKeys() && !tp::haveBaseFiles() && !tp::haveBaseVariantText());
    QCOMPARE(tp::baseStamp(), QString());
    QCOMPARE(tp::baseFamilyMedian(QStringLiteral("13-a.md")), 0);
    QVERIFY(tp::baseImageSearch(QStringLiteral("кофраж на стени"), 5).isEmpty());
    tp::releaseBaseThread();
}

void TestBaseAccess::variantSections()
{
    KbaseLibrary lib;
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    const qint64 first = lib.variant(QStringLiteral("13-kofrazh.md"), 1);
    QVERIFY(first > 0);

    QString error;
    tp::BaseSection section;
    // An unknown section number fails with a list of the sections that do exist, indented by two
    // spaces per level, and leaves the output section empty.
    QVERIFY(!tp::baseVariantSection(first, QStringLiteral("9.9"), &section, &error));
    QCOMPARE(error,
        QStringLiteral("Във варианта няма раздел 9.9. Разделите са:\n"
                       "1 Общи\n  1.1 Кофраж на стени\n"));
    QVERIFY(section.text.isEmpty());

    QVERIFY(tp::baseVariantSection(first, QStringLiteral("1.1"), &section, &error));
    // The ordinance stands under 1.1 and the БДС standard under its parent 1, so these two checks
    // prove that the cut starts at the subheading and not at the parent.
    QVERIFY(section.text.contains(QStringLiteral("Наредба № 2")));
    QVERIFY(!section.text.contains(QStringLiteral("БДС")));
    // The label names the variant by its first heading, "Общи", even though section 1.1 was asked
    // for.
    QCOMPARE(section.label, QStringLiteral("база: %1 „Общи“ (13-kofrazh.md)").arg(first));
    QCOMPARE(section.dir, QStringLiteral("reference"));
    QCOMPARE(section.file, QStringLiteral("reference/13-kofrazh.md"));
    QCOMPARE(section.root, lib.index.root());
    QCOMPARE(section.ord, 1);

    QVERIFY(!tp::baseVariantSection(999999, QString(), &section, &error));
    QCOMPARE(error,
        QStringLiteral("Няма вариант 999999 в базата — номерата идват от "
                       "search_base / list_variants."));
    const qint64 plates = lib.variant(QStringLiteral("13-kofrazh-2.md"), 1);
    // Numbers are relative to the variant: its single "##" heading is listed as 1, although a "#"
    // title stands at the top of the file.
    QVERIFY(!tp::baseVariantSection(plates, QStringLiteral("4"), &section, &error));
    QCOMPARE(
        error, QStringLiteral("Във варианта няма раздел 4. Разделите са:\n1 Кофраж на плочи\n"));

    QVERIFY(tp::baseVariantText(first).contains(QStringLiteral("БДС EN 206")));
    QCOMPARE(tp::baseVariantFile(first), QStringLiteral("reference/13-kofrazh.md"));
    QVERIFY(tp::baseVariantChars(first) > 0);
    QCOMPARE(tp::baseVariantText(999999), QString());
    // The argument is a prefix of the bare file name, without "reference/"; an empty prefix
    // matches as soon as the base has a file.
    QVERIFY(tp::baseHasFile(QStringLiteral("13-")) && tp::baseHasFile(QString()));
    QVERIFY(!tp::baseHasFile(QStringLiteral("99-")));
}

void TestBaseAccess::familyMedianCached()
{
    KbaseLibrary lib;
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    const QString file = QStringLiteral("reference/13-kofrazh-2.md");
    const int median = tp::baseFamilyMedian(file);
    // The family is the main file together with its "-2" supplement, so the median runs over the
    // variants of both, whichever of the two is asked for.
    QCOMPARE(median, lib.index.medianChars({ QStringLiteral("reference/13-kofrazh.md"), file }));
    QVERIFY(median > 0);
    // The pipes theme has a single variant and no supplement, and its family median is 0.
    QCOMPARE(tp::baseFamilyMedian(QStringLiteral("reference/07-truby.md")), 0);

    // The second call is served from the cache, not from the index.
    QVERIFY(lib.execute(QStringLiteral("UPDATE variants SET chars = chars + 5000")));
    // Asks through the other file of the family and still gets the old value, so the two names
    // share one cached median.
    QCOMPARE(tp::baseFamilyMedian(QStringLiteral("reference/13-kofrazh.md")), median);
    // A new "updated" value empties it.
    QVERIFY(lib.execute(QStringLiteral("UPDATE meta SET value = 'later' WHERE key = 'updated'")));
    // Every row grew by the same 5000, so the recomputed median must grow by exactly that.
    QCOMPARE(tp::baseFamilyMedian(file), median + 5000);
}

void TestBaseAccess::normKeysAndStamp()
{
    KbaseLibrary lib;
    // A fixed clock, moved one day on before the second build, keeps the two build times apart
    // however fast the test runs.
    zclock::Override clock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0)); });
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    QVERIFY(tp::haveBaseNormKeys());
    // Of the ordinance's date just the year enters the key: "№ 2 от 22.03.2004" becomes
    // "nar:2/2004".
    const QSet<QString> expected { QStringLiteral("std:206"), QStringLiteral("nar:2/2004") };
    QCOMPARE(tp::baseNormKeys(), expected);
    // The repeated call must give the same set as the first.
    QCOMPARE(tp::baseNormKeys(), expected);

    const base::IndexStats stats = lib.index.stats();
    const QString stamp = tp::baseStamp();
    QCOMPARE(stamp, QStringLiteral("%1|%2|%3").arg(stats.root, stats.updated).arg(stats.records));

    // A rebuild with one citation more: new stamp, new keys.
    QFile extra(lib.root + QStringLiteral("/reference/22-normi.md"));
    QVERIFY(extra.open(QIODevice::WriteOnly));
    extra.write("# Норми\n\n**ИЗТОЧНИК:** Поръчка | ид: 90\n\n## Норми\nДиректива 2010/31/ЕС\n");
    extra.close();
    clock.set([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0)); });
    lib.index.rebuild(lib.root);
    // rebuild() returns before the index is finished, so the test polls with the event loop
    // running; QTRY_VERIFY gives up after five seconds by default.
    QTRY_VERIFY(tp::baseStamp() != stamp);
    QTRY_VERIFY(!lib.index.isBuilding());
    // The set was already read under the old stamp, so finding the directive shows that a new
    // stamp replaces the remembered keys.
    QVERIFY(tp::baseNormKeys().contains(QStringLiteral("dir:2010/31")));
}

void TestBaseAccess::technologyAndParts()
{
    KbaseLibrary lib;
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    const QList<QString> labels = tp::baseTechnologySearch(QStringLiteral("бетониране фундаменти"));
    // Five of the six concrete files have a prefix that the pattern below accepts, and they differ
    // only in their numbers, yet three labels come back: the result is capped.
    QCOMPARE(labels.size(), 3);
    // The prefix alternatives leave out 02, so a label from 02-beton.md would fail here although
    // its text fits the query equally well.
    static const QRegularExpression technology(QStringLiteral(
        "^база: \\d+ „Бетониране \\d\\d“ \\((?:0[5-8]|21|28|3[0-3])-beton\\.md\\)$"));
    for (const QString &label : labels)
        QVERIFY2(technology.match(label).hasMatch(), qPrintable(label));

    const qint64 long2 = lib.variant(QStringLiteral("13-kofrazh.md"), 2);
    const QList<QString> parts
        = tp::basePartSearch(QStringLiteral("армиране кофраж"), QStringLiteral("KOFRAZH"), 5);
    // The file filter ignores case and matches inside the name. Of the four variants in the two
    // formwork files only the long one is returned, and its label carries the same length that
    // baseVariantChars reports.
    QCOMPARE(parts,
        QList<QString> { QStringLiteral("база: %1 „Армиране“ (13-kofrazh.md, %2 зн.)")
                             .arg(long2)
                             .arg(tp::baseVariantChars(long2)) });
    // The words do occur in the library, but not in a file whose name contains "truby", so the
    // filter alone empties the result.
    QVERIFY(tp::basePartSearch(QStringLiteral("армиране"), QStringLiteral("truby"), 5).isEmpty());
}

void TestBaseAccess::suggestionsByKind()
{
    KbaseLibrary lib;
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    // The question comes from the supplement, yet the best answer lies in the main file:
    // suggestions span the family. The kind passed here equals the kind on the first variant's
    // source line, which puts that variant on top and adds "като поръчката" to its note.
    const QList<tp::BaseSuggestion> list
        = tp::baseSuggestions(QStringLiteral("кофраж"), QStringLiteral("reference/13-kofrazh-2.md"),
            { QStringLiteral("ВиК/водопровод/канализация") });
    QVERIFY(!list.isEmpty());
    const qint64 water = lib.variant(QStringLiteral("13-kofrazh.md"), 1);
    QCOMPARE(list.first().id, water);
    QCOMPARE(list.first().note, QStringLiteral("ВиК/водопровод/канализация (като поръчката)"));
    QCOMPARE(list.first().title, QStringLiteral("Общи"));
    // Starts at 1 to compare each entry with the one before it. Equal ranks are allowed, a rise is
    // not, and no entry may come from another theme.
    for (qsizetype i = 1; i < list.size(); ++i) {
        QVERIFY(list.at(i - 1).rank >= list.at(i).rank);
        QVERIFY(tp::baseVariantFile(list.at(i).id).contains(QStringLiteral("13-kofrazh")));
    }
}

void TestBaseAccess::imageSearch()
{
    KbaseLibrary lib;
    QVERIFY(lib.index.rebuildNow(lib.root));
    Installed installed(&lib.index);
    const qint64 pipes = lib.variant(QStringLiteral("07-truby.md"), 1);
    // The words before the bar are generic ones, from which wordKeys takes no key; the pipe words
    // after the bar do not bring a picture back on their own.
    QVERIFY(
        tp::baseImageSearch(QStringLiteral("Доставка и монтаж | стоманени тръби"), 5).isEmpty());

    const QList<tp::BaseImageHit> hits
        = tp::baseImageSearch(QStringLiteral("Полагане на стоманени тръби"), 5);
    // Two of the five pictures remain. The captions about ПЕ pipes, delivery and dismantling are
    // left out, and the bare label "Снимка 2" is replaced by the section heading, under which it
    // matches.
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits.at(0).caption, QStringLiteral("Заваряване на стоманени тръби"));
    // st.png exists beside the theme file, so its path is given from the library root. x.png was
    // never written, so its path stays as the text has it.
    QCOMPARE(hits.at(0).path, QStringLiteral("reference/img/st.png"));
    QCOMPARE(hits.at(0).variantId, pipes);
    QCOMPARE(hits.at(1).caption, QStringLiteral("Полагане на тръби"));
    QCOMPARE(hits.at(1).path, QStringLiteral("img/x.png"));
    QCOMPARE(tp::baseImageSearch(QStringLiteral("Полагане на стоманени тръби"), 1).size(), 1);

    // The reverse of the search above: asking for dismantling finds only the dismantling picture,
    // although the welding caption also names steel pipes.
    const QList<tp::BaseImageHit> removal
        = tp::baseImageSearch(QStringLiteral("Демонтаж на стоманени тръби"), 5);
    QCOMPARE(removal.size(), 1);
    QCOMPARE(removal.first().path, QStringLiteral("img/dm.png"));
}

void TestBaseAccess::wordKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    // Keys are lower-case, cut to six letters and listed once, in order of first appearance:
    // "Бетониране" gives "бетони", "бетон" is short enough to stay whole, and the repeat adds
    // nothing.
    QTest::newRow("stems") << QStringLiteral("Бетониране и бетон, бетониране")
                           << QStringList { "бетони", "бетон" };
    QTest::newRow("generic") << QStringLiteral("Доставка и монтаж") << QStringList {};
    // The two-letter "ПЕ" is too short to become a key.
    QTest::newRow("short words") << QStringLiteral("ПЕ тръби") << QStringList { "тръби" };
}

void TestBaseAccess::wordKeys()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QCOMPARE(tp::basesearch::wordKeys(text), keys);
}

ZMO_TEST(TestBaseAccess)
#include "tst_baseaccess.moc"
