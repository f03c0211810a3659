/*
 * Checks how pictures are found through Markdown catalogues, from single steps to the whole path.
 * `chetiKarta` turns a file into titled sections with picture paths and captions, `kartaZaVid`
 * picks a file name for the kinds of an order, and `razdelZaVidRabota` picks the section for a
 * kind of work. `katalogSnimki` is then tested over temporary folders, where it returns only
 * pictures that exist under the configured roots. Those roots are global state set through
 * `setKatalogRoots`, so they are cleared after each test.
 */
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include "domains/tp/knowledge/cardcatalogue.h"

#include <QDir>
#include <QFile>

namespace {

using Pictures = QList<QPair<QString, QString>>;

// A 1×1 PNG.
QByteArray png()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// "path | caption" of every picture of every section, for compact checks.
QStringList flat(const QList<tp::KartaRazdel> &sections)
{
    // Section borders are lost here but the order is kept; `readSections` checks the borders.
    QStringList out;
    for (const tp::KartaRazdel &s : sections) {
        for (const auto &[path, caption] : s.snimki)
            out << path + QStringLiteral(" | ") + caption;
    }
    return out;
}

// Each entry serves a case in `picturesOfTheCatalogue`. The path before the first „##“ is not read
// and sets no folder, so frez.png becomes "/frez.png". The short forms -2.jpg to -8.jpg continue
// the stem asfalt/krapka, with the range 4 … 8 filled in. The site picture is excluded, yet its
// folder carries over to …/nov.png, while the path in the „(= …)“ note counts for nothing.
const char kPatishta[] = R"(# Карта на пътищата

Въведение: REF3/uvod/obshto.jpg – НЕ се чете

## Фрезоване на асфалт
Без папка: frez.png (Фреза)

## Изкърпване на асфалтобетонова настилка
1. Изрязване – REF3/asfalt/krapka-1.jpg (Изрязване на участъка)
2. Следващите: -2.jpg, -3.jpg; после -4.jpg … -8.jpg – Изкърпване
3. Вън от корена: ../../izvan.png (Извън)

## Пътни знаци
Монтаж на знак – REF3/znaci/znak.png (Знак)
Снимка от обекта: REF3/obekt/znak-1.jpg – НЕ се вмъква
Нов вид (= старият е REF3/znaci/stara.png) …/nov.png (Нов знак)
)";

// The second section competes with the asphalt repair section of `kPatishta` for the same search
// words.
const char kVik[] = R"(## Дъждоприемни шахти (ДШ)
REF3/vik/dsh.jpg (Шахта)

## Кръпки по асфалта след изкоп
REF3/vik/krapka.jpg (Възстановяване на асфалта)
)";

// Shares the word „Кръпки“ with the other catalogues, so a search that strayed into this file
// would show.
const char kUchilishta[] = R"(## Кръпки по мазилката
REF3/uch/mazilka.jpg (Мазилка)
)";

} // namespace

class TestKatalog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row. The roots callback set in
    // `picturesOfTheCatalogue` captures that function's locals by reference, so it must not stay
    // installed once they are gone.
    void cleanup() { tp::setKatalogRoots({}); }

    void readReferences_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("pictures");
        // The leading zero of 01 is kept through the range, and the REF4/ prefix is dropped from
        // the stored path.
        QTest::newRow("range with padding")
            << QStringLiteral("REF4/a/b-01…03.png (Стъпки)")
            << QStringList{QStringLiteral("a/b-01.png | Стъпки"), QStringLiteral("a/b-02.png | Стъпки"),
                           QStringLiteral("a/b-03.png | Стъпки")};
        // A range of 100 is cut to its first 30 pictures, which limits what a mistyped end number
        // can produce.
        QStringList thirty;
        for (int k = 1; k <= 30; ++k)
            thirty << QStringLiteral("a/b-%1.jpg | Серия").arg(k);
        QTest::newRow("range cut at thirty") << QStringLiteral("a/b-1…100.jpg – Серия") << thirty;
        // A range that runs backwards gives no pictures, but its stem m/f is still remembered for
        // „-8.jpg“ on the next line.
        QTest::newRow("reversed range, then a stem reference")
            << QStringLiteral("REF3/m/f-5…3.jpg – нищо\n-8.jpg (Осма)") << QStringList{QStringLiteral("m/f-8.jpg | Осма")};
        // A bare number continues the last stem, while a bare name or „…/“ takes only the last
        // folder. Both survive the section heading, and two pictures before one caption share it.
        QTest::newRow("stem and folder carried to later lines and sections")
            << QStringLiteral("REF3/m/f-7.jpg (Седма)\n## Друг раздел\n-8.jpg (Осма)\nshema.png – Схема\n"
                              "…/detail.gif, …/plan.gif – Детайл")
            << QStringList{QStringLiteral("m/f-7.jpg | Седма"), QStringLiteral("m/f-8.jpg | Осма"),
                           QStringLiteral("m/shema.png | Схема"), QStringLiteral("m/detail.gif | Детайл"),
                           QStringLiteral("m/plan.gif | Детайл")};
        // 2 … 5 on one line gains 3 and 4. The 9 and 11 stand on separate lines, so 10 is not
        // invented, and 9 has no caption.
        QTest::newRow("gap filled within a line only")
            << QStringLiteral("a/f-2.jpg … a/f-5.jpg – Стъпки\na/f-9.jpg …\n… a/f-11.jpg (Отделна)")
            << QStringList{QStringLiteral("a/f-2.jpg | Стъпки"), QStringLiteral("a/f-3.jpg | Стъпки"),
                           QStringLiteral("a/f-4.jpg | Стъпки"), QStringLiteral("a/f-5.jpg | Стъпки"),
                           QStringLiteral("a/f-9.jpg | "), QStringLiteral("a/f-11.jpg | Отделна")};
        // „-4“ and „-5“ have no extension of their own and take .jpg from the first picture of the
        // line; each keeps its own caption.
        QTest::newRow("series of one line")
            << QStringLiteral("REF3/x/izkop-3.jpg (Три), -4 (Четири), -5 (Пет)")
            << QStringList{QStringLiteral("x/izkop-3.jpg | Три"), QStringLiteral("x/izkop-4.jpg | Четири"),
                           QStringLiteral("x/izkop-5.jpg | Пет")};
        // Three lines are excluded, the first despite its doubled space. The folder o2 of the
        // second still applies to shema.png.
        QTest::newRow("exclusion words still set the folder")
            << QStringLiteral("REF3/obekt/snimka.jpg – НЕ  се вмъква\nREF3/o2/a.jpg обектова снимка\nplan.png; няма в базата\nshema.png – Схема")
            << QStringList{QStringLiteral("o2/shema.png | Схема")};
        // The bracketed path neither yields a picture nor sets a folder, so b.png is stored with
        // an empty folder and a leading slash.
        QTest::newRow("notes are not read")
            << QStringLiteral("Вижте (= REF3/skrito/a.jpg) b.png (Видима)") << QStringList{QStringLiteral("/b.png | Видима")};
        // Only the capital prefix is stripped. For a repeated path the first caption wins.
        QTest::newRow("lower-case prefix stays in the path; repeats stored once")
            << QStringLiteral("ref3/q/a.jpg – Първо\nref3/q/a.jpg – Второ")
            << QStringList{QStringLiteral("ref3/q/a.jpg | Първо")};
        // Cyrillic letters do not count as part of a path, so matching starts at „/./pic_1.PNG“,
        // which is cleaned to „/pic_1.PNG“. The caption ends at the semicolon.
        QTest::newRow("path tail of allowed characters; a dot cleaned")
            << QStringLiteral("снимки/./pic_1.PNG: Вид отгоре; втори ред") << QStringList{QStringLiteral("/pic_1.PNG | Вид отгоре")};
    }
    void readReferences()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, pictures);
        TempDataRoot root;
        // The body needs a heading above it, because text before the first section is not read.
        const QString path = root.writeFile(QStringLiteral("karta-test.md"),
                                            (QStringLiteral("## Раздел\n") + body + QLatin1Char('\n')).toUtf8());
        QCOMPARE(flat(tp::chetiKarta(path)), pictures);
    }

    void readSections()
    {
        TempDataRoot root;
        // Three sections are expected. The one without pictures is dropped, a numbered bold line
        // opens a section titled by its bold part, and the „#####“ heading opens none, so c.jpg
        // joins 3.2. The second „Кофраж“ stays separate from the first, and the folder k carries
        // through to the end, where the line closes with \r\n.
        const QString path = root.writeFile(
            QStringLiteral("karta-x.md"),
            QByteArrayLiteral("# Заглавие\nREF3/p/first.jpg (Преди)\n## **Кофраж**\nREF3/k/a.jpg (А)\n"
                              "## Без снимки\nсамо текст\n**3.2. Бетон C20/25** за плочи\nb.jpg (Б)\n##### Нисък\nc.jpg (В)\n"
                              "## Кофраж\nd.jpg (Г)\r\n"));
        const QList<tp::KartaRazdel> sections = tp::chetiKarta(path);
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections.at(0).fail, QStringLiteral("karta-x.md"));
        QCOMPARE(sections.at(0).zaglavie, QStringLiteral("Кофраж"));
        QCOMPARE(sections.at(1).zaglavie, QStringLiteral("3.2. Бетон C20/25"));
        QCOMPARE(sections.at(1).snimki, (Pictures{{QStringLiteral("k/b.jpg"), QStringLiteral("Б")},
                                                  {QStringLiteral("k/c.jpg"), QStringLiteral("В")}}));
        QCOMPARE(sections.at(2).zaglavie, QStringLiteral("Кофраж"));
        QCOMPARE(sections.at(2).snimki, (Pictures{{QStringLiteral("k/d.jpg"), QStringLiteral("Г")}}));
        // A file that does not exist gives an empty list.
        QVERIFY(tp::chetiKarta(root.path() + QStringLiteral("/missing.md")).isEmpty());
    }

    void fileForKinds_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("file");
        // The result must follow the priority of the catalogues, not the order of the kinds: roads
        // are listed first here, yet the ВиК file wins.
        QTest::newRow("ВиК before roads") << QStringList{QStringLiteral("пътища/улици/асфалт"), QStringLiteral("ВиК/водопровод/канализация")}
                                          << QStringLiteral("karta-vik.md");
        QTest::newRow("roads") << QStringList{QStringLiteral("пътища/улици/асфалт")} << QStringLiteral("karta-patishta.md");
        QTest::newRow("school") << QStringList{QStringLiteral("STEM/училище/детска градина")} << QStringLiteral("karta-uchilishta.md");
        QTest::newRow("design and build") << QStringList{QStringLiteral("инженеринг/проектиране")}
                                          << QStringLiteral("karta-pokrivi-inzhenering.md");
        QTest::newRow("public building") << QStringList{QStringLiteral("административна/обществена сграда")}
                                         << QStringLiteral("karta-sgradi-ee.md");
        QTest::newRow("letter case counts") << QStringList{QStringLiteral("вик")} << QString();
        QTest::newRow("nothing") << QStringList() << QString();
    }
    void fileForKinds()
    {
        QFETCH(QStringList, kinds);
        QTEST(tp::kartaZaVid(kinds), "file");
    }

    void sectionForKindOfWork()
    {
        const QList<tp::KartaRazdel> sections{
            {QStringLiteral("a.md"), QStringLiteral("Изкърпване на асфалтобетонова настилка"), {}},
            {QStringLiteral("b.md"), QStringLiteral("Кръпки и дупки в асфалта"), {}},
            {QStringLiteral("b.md"), QStringLiteral("Пътни знаци"), {}},
            {QStringLiteral("b.md"), QStringLiteral("Ревизионни шахти ДШ"), {}}};
        // The results are compared as addresses: the function returns a pointer into the caller's
        // list, valid only while that list lives. Without a file name section 0 is chosen,
        // although its title has neither search word in that exact form; naming b.md moves the
        // choice to section 1.
        QCOMPARE(tp::razdelZaVidRabota(sections, QStringLiteral("кръпки по асфалта"), QString()), &sections.at(0));
        QCOMPARE(tp::razdelZaVidRabota(sections, QStringLiteral("кръпки по асфалта"), QStringLiteral("b.md")), &sections.at(1));
        QCOMPARE(tp::razdelZaVidRabota(sections, QStringLiteral("монтаж на знак"), QString()), &sections.at(2));
        QCOMPARE(tp::razdelZaVidRabota(sections, QStringLiteral("дъждоприемна шахта"), QString()), &sections.at(3));
        // „монтаж“ is not enough to choose a section; the match two lines above rests on „знак“.
        // No match, like an empty search, gives null.
        QCOMPARE(tp::razdelZaVidRabota(sections, QStringLiteral("доставка и монтаж"), QString()), nullptr);
        QCOMPARE(tp::razdelZaVidRabota(sections, QString(), QString()), nullptr);
    }

    void picturesOfTheCatalogue()
    {
        TempDataRoot first;
        TempDataRoot second;
        first.writeFile(QStringLiteral("karti/karta-patishta.md"), kPatishta);
        first.writeFile(QStringLiteral("karti/karta-vik.md"), kVik);
        first.writeFile(QStringLiteral("karti/karta-uchilishta.md"), kUchilishta);
        first.writeFile(QStringLiteral("karti/karta-link.md"), QByteArray());
        // krapka-2 is in neither root and 6 to 8 are only in the second, so the expected six
        // pictures show that a missing file takes no place in the limit and that every root is
        // searched.
        for (const int k : {1, 3, 4, 5})
            first.writeFile(QStringLiteral("asfalt/krapka-%1.jpg").arg(k), png());
        for (const int k : {6, 7, 8})
            second.writeFile(QStringLiteral("asfalt/krapka-%1.jpg").arg(k), png());
        second.writeFile(QStringLiteral("vik/krapka.jpg"), png());
        second.writeFile(QStringLiteral("uch/mazilka.jpg"), png());
        QVERIFY(QDir(first.path()).mkpath(QStringLiteral("a/b")));
        first.writeFile(QStringLiteral("izvan.png"), png()); // lies outside the roots used below
        // Two folders deep, so „../../izvan.png“ from `kPatishta` leads to the file just written.
        // Only the check against the root can keep it out.
        const QString rootA = first.path() + QStringLiteral("/a/b");
        first.writeFile(QStringLiteral("a/b/karti/karta-patishta.md"), kPatishta);
        for (const int k : {1, 2, 3})
            first.writeFile(QStringLiteral("a/b/asfalt/krapka-%1.jpg").arg(k), png());

        QString label = QStringLiteral("непроменен");
        // No roots are set yet: the result is empty and the label must keep its old value.
        QVERIFY(tp::katalogSnimki(QStringLiteral("кръпки по асфалта"), {QStringLiteral("пътища/улици/асфалт")}, 6, &label).isEmpty());
        QCOMPARE(label, QStringLiteral("непроменен"));

        // The first root does not exist and must simply be passed over.
        tp::setKatalogRoots([&] { return QStringList{QStringLiteral("/nonexistent-root"), first.path(), second.path()}; });
        const Pictures got = tp::katalogSnimki(QStringLiteral("кръпки по асфалта"), {QStringLiteral("пътища/улици/асфалт")}, 6, &label);
        QCOMPARE(label, QStringLiteral("karta-patishta.md › Изкърпване на асфалтобетонова настилка"));
        QStringList paths;
        for (const auto &p : got)
            paths << p.first;
        QCOMPARE(paths, (QStringList{QStringLiteral("asfalt/krapka-1.jpg"), QStringLiteral("asfalt/krapka-3.jpg"),
                                     QStringLiteral("asfalt/krapka-4.jpg"), QStringLiteral("asfalt/krapka-5.jpg"),
                                     QStringLiteral("asfalt/krapka-6.jpg"), QStringLiteral("asfalt/krapka-7.jpg")}));
        QCOMPARE(got.first().second, QStringLiteral("Изрязване на участъка"));
        QCOMPARE(got.last().second, QStringLiteral("Изкърпване"));

        // Both kinds: the ВиК catalogue first; the school catalogue is of the
        // other family and never searched for a road order.
        QCOMPARE(tp::katalogSnimki(QStringLiteral("кръпки по асфалта"),
                                   {QStringLiteral("ВиК/водопровод/канализация"), QStringLiteral("пътища/улици/асфалт")}, 6, &label),
                 (Pictures{{QStringLiteral("vik/krapka.jpg"), QStringLiteral("Възстановяване на асфалта")}}));
        QCOMPARE(label, QStringLiteral("karta-vik.md › Кръпки по асфалта след изкоп"));
        QVERIFY(tp::katalogSnimki(QStringLiteral("мазилката"), {QStringLiteral("пътища")}, 6, nullptr).isEmpty());
        QCOMPARE(tp::katalogSnimki(QStringLiteral("кръпки по мазилката"), {QStringLiteral("училище")}, 6, nullptr).size(), 1);
        QCOMPARE(tp::katalogSnimki(QStringLiteral("кръпки"), {}, 2, nullptr).size(), 2);
        // Notes and excluded pictures are not offered, though their files exist.
        for (const char *file : {"znaci/znak.png", "znaci/stara.png", "obekt/znak-1.jpg", "obekt/nov.png"})
            second.writeFile(QString::fromUtf8(file), png());
        // nov.png gets the folder obekt from the excluded line above it in `kPatishta`.
        QCOMPARE(tp::katalogSnimki(QStringLiteral("монтаж на пътни знаци"), {QStringLiteral("пътища")}, 6, nullptr),
                 (Pictures{{QStringLiteral("znaci/znak.png"), QStringLiteral("Знак")},
                           {QStringLiteral("obekt/nov.png"), QStringLiteral("Нов знак")}}));
        // Read before any folder is set, the path is absolute ("/frez.png")
        // and is not looked up, though the root holds such a file.
        first.writeFile(QStringLiteral("frez.png"), png());
        QVERIFY(tp::katalogSnimki(QStringLiteral("фрезоване"), {}, 6, &label).isEmpty());
        // A section was found, so the label is set even though no picture came back, unlike the
        // case without roots.
        QCOMPARE(label, QStringLiteral("karta-patishta.md › Фрезоване на асфалт"));

        // A picture path that climbs out of its root is not followed, even
        // where the file exists; the catalogue read first stays in use.
        tp::setKatalogRoots([&] { return QStringList{rootA}; });
        // Under `rootA` only krapka-1 to 3 exist. The limit of 10 leaves room for a fourth, so
        // following the outside path would show in the count.
        QCOMPARE(tp::katalogSnimki(QStringLiteral("изкърпване"), {}, 10, nullptr).size(), 3);
        QVERIFY(QFile::remove(first.path() + QStringLiteral("/a/b/karti/karta-patishta.md")));
        // The same count after the file is deleted shows that the sections come from memory; the
        // pictures themselves are still on disk.
        QCOMPARE(tp::katalogSnimki(QStringLiteral("изкърпване"), {}, 10, nullptr).size(), 3);
    }
};

ZMO_TEST(TestKatalog)

#include "tst_cardcatalogue.moc"
