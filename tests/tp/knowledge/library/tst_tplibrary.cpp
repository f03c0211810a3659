/*
 * Checks the path of a Word proposal into the topic library, from the single steps up to the
 * tool's answer. A heading and its text are given a topic, a long document is cut into variants,
 * and the stored variants are written out as one Markdown file per topic. obnovi ties these steps
 * together: it walks the attached folders, compares them with state.json and hands back the state
 * that otchet and TpLibraryTool turn into text. Most tests build their input in memory or as small
 * files; only indexesAttachedFolders needs real documents, from the directory in
 * ZMO_TPLIB_FIXTURES.
 */
#include "app/wiring.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/librarydata.h"
#include "domains/tp/knowledge/tplibrarytool.h"
#include "folders/registry.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tp::biblioteka;
using namespace Qt::StringLiterals;

namespace {

// A paragraph of exactly n letters.
QString letters(int n)
{
    // A Cyrillic letter takes two bytes in UTF-8 but one QChar, so the sizes in these tests are
    // counts of characters, not bytes.
    return QString(n, QChar(u'а'));
}

// n letters as paragraphs of `each` separated by blank lines.
QStringList paragraphs(int n, int each)
{
    QStringList lines;
    // The last paragraph takes what is left: 2500 letters by 1000 give 1000, 1000 and 500, each
    // followed by an empty line. The step must be positive, or the loop would not end.
    for (int left = n; left > 0; left -= each) {
        lines << letters(qMin(each, left)) << QString();
    }
    return lines;
}

QString readText(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads as an empty string, so callers can't tell it from an empty
    // file.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeJson(const QString &path, const QJsonObject &o)
{
    // Callers pass paths in folders they have not made, so this relies on zapishiFail to create
    // them. Its result is returned for the caller's QVERIFY.
    return zapishiFail(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Builds the record of an accepted document. The two variants and 6000 letters are fixed because
// the report tests count on them: 61 such records must add up to 122 variants.
Razrabotka taken(const QString &key, const QString &rel, int no, QStringList temi = {})
{
    Razrabotka r;
    r.folder = key;
    r.rel = rel;
    r.no = no;
    r.ok = true;
    r.varianti = 2;
    r.chars = 6000;
    r.temi = std::move(temi);
    return r;
}

QString fixtures()
{
    // Empty when the variable is not set, which the test using it checks before anything else.
    return qEnvironmentVariable("ZMO_TPLIB_FIXTURES");
}

} // namespace

// Tests that write files do so under their own TempDataRoot, so no library, state file or order
// carries over from one test to the next. Within indexesAttachedFolders, however, each step builds
// on the state the previous one left.
class TestTpLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifies_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tema");
        // Shared by two rows whose headings differ only in the technology wording, so the heading
        // alone explains their different topics.
        const QString radiatori = QStringLiteral("Монтират се: радиатор, радиатор и радиатор.");
        QTest::newRow("empty") << QString() << QString() << "90-drugi";
        QTest::newRow("environment") << "Мерки за опазване на околната среда" << QString()
                                     << "16-okolna-sreda-i-otpadaci";
        // One topic word in the heading is too weak to decide, so the text falls into the rest
        // group. The next row adds a second word and reaches the topic.
        QTest::newRow("ventilation halved") << "Вентилация" << QString() << "90-drugi";
        QTest::newRow("ventilation twice") << "Вентилация и климатизация" << QString()
                                           << "21-tehnologii-ovk";
        // This heading has technology wording as well as a building topic; the expected topic
        // shows that the general fallback for technology is not used when a specific one fits.
        QTest::newRow("earlier topic wins") << "Технология на изпълнение на бетоновите работи" << QString()
                                            << "07-tehnologii-sgradi-i-ploshtadi";
        QTest::newRow("text only, halved") << "Монтаж на радиатори" << radiatori << "90-drugi";
        QTest::newRow("technology heading triples") << "Технология на монтажа на радиатори" << radiatori
                                                    << "21-tehnologii-ovk";
        // A technology heading with no word of a specific topic does not end in the rest group but
        // in the one for stages and sequence.
        QTest::newRow("technology fallback") << "Технология за нещо" << QString()
                                             << "03-etapi-i-tehnologichna-posledovatelnost";
        // Ten repeats of one word count as 4, which is not enough for a topic. Without the cap, a
        // single repeated word could decide the topic of a long text.
        QTest::newRow("text capped at 4") << "Общо" << QStringLiteral("риск ").repeated(10) << "90-drugi";
        // The filler takes up exactly the 8000 characters that are read, so the topic words behind
        // it have no effect.
        QTest::newRow("text past 8000 unread")
            << "Глава" << letters(8000) + QStringLiteral(" отпадъци околната среда запрашаване") << "90-drugi";
        // Two different words, four times each, give 4 + 4 = 8 points and reach the topic that one
        // word alone could not.
        QTest::newRow("text 8 points") << "Глава" << QStringLiteral("риск вероятност ").repeated(4)
                                       << "15-riskove";
    }
    void classifies()
    {
        QFETCH(QString, heading);
        QFETCH(QString, text);
        QFETCH(QString, tema);
        QCOMPARE(klasificirai(heading, text), tema);
        // Pins the length of the topic list, so adding or removing a topic means changing this
        // number as well.
        QCOMPARE(temi().size(), 26);
    }

    void splitsBySize_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("titles");
        // The smallest variant has 300 letters: 299 give no variant at all, and 300 give one. The
        // empty lines around the text in the next row add nothing to the count.
        QTest::newRow("299") << QStringList{letters(299)} << QStringList();
        QTest::newRow("300") << QStringList{QString(), letters(300), QString()} << QStringList{"Глава"};
        QStringList three{QStringLiteral("# Глава"), QString()};
        // About 30000 letters in three sections are cut at the sections. The extra spaces around
        // the heading text must not reach the titles, which join chapter and section with "›".
        for (int i = 1; i <= 3; ++i)
            three << QStringLiteral("##   Раздел %1  ").arg(i) << paragraphs(10000, 1000);
        QTest::newRow("three sections")
            << three << QStringList{"Глава › Раздел 1", "Глава › Раздел 2", "Глава › Раздел 3"};
        QStringList two{QStringLiteral("# Глава")};
        // Two sections of 12000 letters, about 24000 in all, stay together under the chapter's
        // title, unlike the 30000 above.
        for (int i = 1; i <= 2; ++i)
            two << QStringLiteral("## Раздел %1").arg(i) << paragraphs(12000, 1000);
        QTest::newRow("two sections stay whole") << two << QStringList{"Глава"};
        // There is no second section to cut at, so 70000 letters are divided into numbered parts.
        // These are named after the chapter, not after the section.
        QStringList one{QStringLiteral("# Глава"), QStringLiteral("## Раздел")};
        one << paragraphs(70000, 1000);
        QTest::newRow("one large section")
            << one << QStringList{"Глава (част 1)", "Глава (част 2)", "Глава (част 3)"};
        // Seven hashes, or a hash without a space, do not make a heading. The text therefore has
        // no section to cut at, and its 25000 letters remain one variant.
        QStringList deep{QStringLiteral("####### Не е заглавие"), QStringLiteral("#Също")};
        deep << paragraphs(25000, 1000);
        QTest::newRow("no headings below 60000") << deep << QStringList{"Глава"};
    }
    void splitsBySize()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, titles);
        QList<Variant> out;
        razdeli(lines, QStringLiteral("Глава"), 0, out);
        // Titles are collected first so that a mismatch prints the whole list, not only the first
        // difference in a variant.
        QStringList got;
        for (const Variant &v : out)
            got << v.title;
        QCOMPARE(got, titles);
        for (const Variant &v : out) {
            // The lower limit holds for the last piece of a cut too, not only for whole chapters.
            QVERIFY(v.chars >= minRazdel());
            // Cutting leaves the topic empty; giving a variant its topic is a separate step.
            QVERIFY(v.tema.isEmpty());
        }
    }

    void sectionsStartAtTheirHeadings()
    {
        QStringList lines{QStringLiteral("# Глава"), QString()};
        for (int i = 1; i <= 3; ++i)
            lines << QStringLiteral("## Раздел %1").arg(i) << paragraphs(10000, 1000)
                  << QStringLiteral("![Илюстрация](images/1/s001.png)");
        QList<Variant> out;
        razdeli(lines, QStringLiteral("Глава"), 0, out);
        QCOMPARE(out.size(), 3);
        QVERIFY(out.at(1).text.startsWith(QStringLiteral("## Раздел 2\n")));
        // Only letters and digits count. "Раздел 2" gives 7, without the hashes and the space. The
        // picture line gives 10 for the caption, 6 for "images", 1 for the folder number, 4 for
        // "s001" and 3 for "png", 24 in all.
        QCOMPARE(out.at(1).chars, 10000 + 7 + 24); // heading and picture line letters included
        QCOMPARE(out.at(1).snimki, 1);
        // The ten paragraphs of 1000 letters make ten; the heading and the picture line together
        // add only one more.
        QCOMPARE(out.at(1).abzaci, 11);
    }

    void longTableRepeatsItsHeader()
    {
        // The two header lines have to open each part of the cut table, since rows without them
        // would no longer be a readable Markdown table.
        QStringList lines{QStringLiteral("| Колона | Друга |"), QStringLiteral("|---|---|")};
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("| %1 | x |").arg(letters(1000));
        QList<Variant> out;
        razdeli(lines, QStringLiteral("Таблица"), 0, out);
        // 50 rows fill a part, so 120 rows make parts of 50, 50 and 20.
        QCOMPARE(out.size(), 3);
        for (const Variant &v : out) {
            QVERIFY2(v.text.startsWith(QStringLiteral("| Колона | Друга |\n|---|---|\n")), qPrintable(v.title));
            // In a table each line counts as a paragraph, the header and the separator included.
            // The text has no closing line break, hence the 1.
            QCOMPARE(v.abzaci, int(v.text.count(QLatin1Char('\n'))) + 1);
        }
        // The header has 6 + 5 = 11 letters, the separator none, and a row 1000 + 1. After 49 rows
        // the sum is 49060, still under the limit; the fiftieth brings it to 50061 and closes the
        // part.
        QCOMPARE(out.at(0).chars, 11 + 50 * 1001); // cut once 50000 are reached
    }

    void topicFiles()
    {
        TempDataRoot data;
        const QString root = data.path() + QStringLiteral("/tp-biblioteka");
        // The bar separates the fields of a source line and the asterisks enclose it, so a folder
        // name containing them must be cleaned before it is written there.
        const folders::Folder folder{QStringLiteral("f1"), data.path(), QString(), QStringLiteral("Моите | ТП*")};
        const QString key = klyuchNaPapka(folder.id);
        auto variant = [](const QString &tema, const QString &text) {
            // The line break in the title has to become a space, because the source line of a
            // variant must stay on one line.
            return QJsonObject{{"tema", tema}, {"title", "Раздел\nпърви"}, {"text", text}, {"abzaci", 2}, {"snimki", 1}};
        };
        // The variants are stored in document order with the topics mixed. The third text contains
        // a rule and a line that starts like a source line, both of which could be taken for the
        // start of another variant.
        QVERIFY(writeJson(failNaRazrabotka(root, key, 7),
                          {{"rel", "2023/Оферта|А.docx"},
                           {"kinds", QJsonArray{}},
                           {"variants", QJsonArray{variant("15-riskove", "Текст"), variant("90-drugi", "Друго"),
                                                   variant("15-riskove", "Ред\n-----\n**ИЗТОЧНИК: x\nкрай")}}}));
        // A topic file from an earlier run whose topic has no variants now. It has to disappear,
        // while the notes file, whose name does not end in "-p.md", must survive.
        QVERIFY(zapishiFail(root + "/" + key + "/16-okolna-sreda-i-otpadaci-p.md", "старо"));
        QVERIFY(zapishiFail(root + "/" + key + "/belezhki.md", "пази се"));
        Opis opis;
        // The number and folder key must match those used for the JSON file above, as they are
        // what leads from the record to the stored variants.
        opis.docs << taken(key, QStringLiteral("2023/Оферта|А.docx"), 7);
        zapishiVarianti(root, folder, opis);

        QStringList files = QDir(root + "/" + key).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"15-riskove-p.md", "90-drugi-p.md", "belezhki.md"}));
        const QStringList text = readText(root + "/" + key + "/15-riskove-p.md").split(QLatin1Char('\n'));
        QCOMPARE(text.at(0), QStringLiteral("# Рискове и обстоятелства — от папка „Моите ТП“"));
        // The count is that of this topic, 2, not the document's 3.
        QCOMPARE(text.at(2), QStringLiteral(
            "Разработки на потребителя от закачената папка „Моите ТП“ (2 варианта). Всеки вариант започва с ред "
            "`**ИЗТОЧНИК: …**`. Имената, числата и сроковете са на други обекти — заменят се с тези на новата "
            "поръчка."));
        QCOMPARE(text.at(4), QStringLiteral("---"));
        // The bar in the path becomes a space, and the order's name is the file name without
        // folder and extension. The list of kinds is empty, which leaves two spaces before the
        // next bar.
        QCOMPARE(text.at(5), QStringLiteral("**ИЗТОЧНИК: 2023/Оферта А.docx | поръчка: Оферта А | вид:  | формат: "
                                            "Word | абзаци: 2 | снимки: 1 | папка: Моите ТП | ид: 10007001** — "
                                            "Раздел първи"));
        // The second source line differs only in its id, which ends in 003 because 002 went to the
        // other topic. The rule and the false source line inside the text are blanked, so the
        // lines keep their places but can't be read as a boundary.
        QCOMPARE(text.mid(7), (QStringList{"Текст", "", "---", QString(text.at(5)).replace("10007001", "10007003"), "",
                                           "Ред", "", "", "край", ""}));
        // The id is 10000000 + 7 * 1000 + 2 + 1: the index counts from 0, the last digits of the
        // id from 1.
        QCOMPARE(idNaVariant(7, 2), 10007003);

        // A topic left without variants loses its file.
        opis.docs.clear();
        // With no documents in the state both topic files go, and the notes still stay.
        zapishiVarianti(root, folder, opis);
        files = QDir(root + "/" + key).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList{"belezhki.md"});
    }

    void stateFileReadsDefaults()
    {
        TempDataRoot data;
        // The size does not fit in 32 bits, nor does the time in milliseconds, so both must be
        // read as 64-bit values.
        QVERIFY(zapishiFail(data.path() + "/state.json",
                            R"({"nextNo":0,"docs":[{"rel":"a.docx","size":5000000000,"mtime":1700000000123},{}]})"));
        const Opis opis = chetiOpis(data.path());
        // A stored 0 is raised to 1, since document numbers start at 1.
        QCOMPARE(opis.nextNo, 1);
        // An entry without any fields still counts as a record and gets default values.
        QCOMPARE(opis.docs.size(), 2);
        QCOMPARE(opis.docs.at(0).size, Q_INT64_C(5000000000));
        QCOMPARE(opis.docs.at(0).mtime, Q_INT64_C(1700000000123));
        // A folder without a state file reads as an empty state, which is also how a first run
        // begins.
        QCOMPARE(chetiOpis(data.path() + "/nowhere").docs.size(), 0);
    }

    void pictureNamesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "s001.png" << "s001.png";
        // The slashes are dropped and the dots kept, so the path turns into a plain file name with
        // four leading dots.
        QTest::newRow("up") << "../../x.png" << "....x.png";
        // A name of dots alone would mean a folder, so nothing is left of it.
        QTest::newRow("dots") << ".." << QString();
        // Cyrillic letters and the space are dropped, leaving the part that can stand in a
        // Markdown path.
        QTest::newRow("cyrillic") << "снимка 1.png" << "1.png";
    }
    void pictureNamesStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(chistoImeNaSnimka(name), clean);
    }

    void indexesAttachedFolders()
    {
        QVERIFY2(!fixtures().isEmpty(), "ZMO_TPLIB_FIXTURES is not set");
        TempDataRoot data;
        const QString dir = data.path() + QStringLiteral("/F");
        QVERIFY(QDir().mkpath(dir));
        // The prefixes fix the order in which the files are taken, and with it the numbers 1, 2
        // and 3 that the paths and ids below depend on.
        for (const QString &name : {u"a-училище.docx"_s, u"b-улица.docx"_s, u"c-писмо.docx"_s})
            QVERIFY(QFile::copy(fixtures() + "/" + name, dir + "/" + name));
        // The library lies beside the attached folder, not in it, so its own files are not among
        // those scanned.
        const QString root = data.path() + QStringLiteral("/tp-biblioteka");
        const QList<folders::Folder> list{{QStringLiteral("f1"), dir, QString(), QStringLiteral("F")}};
        const QString key = klyuchNaPapka(QStringLiteral("f1"));
        QList<QPair<int, int>> steps;
        const auto record = [&steps](int done, int total) { steps.append({done, total}); };

        Sastoyanie s = obnovi(root, list, record);
        QVERIFY(s.promeneno);
        QVERIFY(s.greshka.isEmpty());
        QCOMPARE(s.docs.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(s.docs.at(i).no, i + 1);
        QVERIFY(s.docs.at(0).ok && s.docs.at(1).ok);
        QVERIFY(s.docs.at(0).snimki > 0);
        // The letter is refused for having too little text in sections. Only the two ends of the
        // message are checked, because the number between them depends on the document.
        QVERIFY2(s.docs.at(2).why.startsWith(u"не прилича на техническо предложение ("_s), qPrintable(s.docs.at(2).why));
        QVERIFY(s.docs.at(2).why.endsWith(u" знака текст по раздели)"_s));
        // The refused document used up number 3, so the next one gets 4.
        QCOMPARE(chetiOpis(root).nextNo, 4);
        QVERIFY(QFileInfo::exists(root + "/" + key + "/images/1/s001.png"));
        QString topics;
        for (const QString &f : QDir(root + "/" + key).entryList({"*-p.md"}, QDir::Files))
            topics += readText(root + "/" + key + "/" + f);
        // Document 1 and document 2 each start their variants at 001, in the form 10000000 +
        // number * 1000 + 1.
        QVERIFY(topics.contains(u"| ид: 10001001** — "_s));
        QVERIFY(topics.contains(u"| ид: 10002001** — "_s));
        QVERIFY(topics.contains(u"](images/1/s001.png)"_s));

        // Nothing changed: nothing is written.
        const QDateTime old(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        QFile state(root + "/state.json");
        // ReadWrite keeps the content; WriteOnly would empty the file. The time is set far back so
        // that any later write of the state shows up as a newer one.
        QVERIFY(state.open(QIODevice::ReadWrite));
        QVERIFY(state.setFileTime(old, QFileDevice::FileModificationTime));
        state.close();
        steps.clear();
        s = obnovi(root, list, record);
        QVERIFY(!s.promeneno);
        // Progress is reported once before the first file and once after each, and unchanged files
        // count as well, so three files give four calls.
        QCOMPARE(steps, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(QFileInfo(root + "/state.json").lastModified().toUTC(), old);

        // A file over 80 MB (sparse) is refused without being read.
        QFile big(dir + u"/голям.docx"_s);
        // 80 * 1024 * 1024 is 83886080, and one byte more puts the file over the limit.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(83886081));
        big.close();
        s = obnovi(root, list, {});
        QCOMPARE(s.docs.size(), 4);
        // The Cyrillic name sorts after the Latin ones, so the new file comes last and the earlier
        // records keep their places.
        QCOMPARE(s.docs.at(3).no, 4);
        QCOMPARE(s.docs.at(3).why, u"файлът е над 80 MB"_s);
        // Removed before the next scan, so that only the two remaining proposals are counted
        // there.
        QVERIFY(QFile::remove(big.fileName()));

        // A deleted proposal leaves the library.
        QVERIFY(QFile::remove(dir + u"/b-улица.docx"_s));
        s = obnovi(root, list, {});
        QVERIFY(s.promeneno);
        QCOMPARE(s.docs.size(), 2);
        // The stored variants and the pictures of the document must go together with its record,
        // or the topic files would be left pointing at them.
        QVERIFY(!QFileInfo::exists(failNaRazrabotka(root, key, 2)));
        QVERIFY(!QFileInfo::exists(root + "/" + key + "/images/2"));
        // The shortened id matches 10002001 to 10002009, so any of the first nine variants of
        // document 2 would be noticed.
        for (const QString &f : QDir(root + "/" + key).entryList({"*-p.md"}, QDir::Files))
            QVERIFY2(!readText(root + "/" + key + "/" + f).contains(u"ид: 1000200"_s), qPrintable(f));
        QVERIFY(QFileInfo::exists(failNaRazrabotka(root, key, 1)));

        // Without a state file numbers go on above the stored documents.
        QVERIFY(QFile::remove(root + "/state.json"));
        s = obnovi(root, list, {});
        // Only document 1 still has stored variants, since the refused one left none. Counting
        // therefore goes on at 2, and the two files get new numbers instead of reusing 1.
        QCOMPARE(s.docs.at(0).no, 2);
        QCOMPARE(s.docs.at(1).no, 3);
    }

    void unavailableFolderKeepsItsRecords()
    {
        TempDataRoot data;
        const QString root = data.path() + QStringLiteral("/lib");
        Opis opis;
        opis.nextNo = 5;
        // Two records in the state: one from an attached folder whose path does not exist, one
        // from a folder that is not attached at all.
        opis.docs << taken(klyuchNaPapka("gone"), "x.docx", 4) << taken(klyuchNaPapka("other"), "y.docx", 3);
        QVERIFY(writeJson(root + "/state.json", opisJson(opis)));
        const QList<folders::Folder> list{{"gone", data.path() + "/nowhere", QString(), "Диск"}};
        QList<QPair<int, int>> steps;
        const Sastoyanie s = obnovi(root, list, [&steps](int d, int t) { steps.append({d, t}); });
        // A folder that can't be reached is not taken for an emptied one: its record stays and
        // nothing counts as changed. The record of the folder that is not attached is only left
        // out of the answer.
        QVERIFY(!s.promeneno);
        QCOMPARE(s.docs.size(), 1);
        QCOMPARE(s.docs.at(0).rel, u"x.docx"_s);
        // With no files to walk, progress is still reported once, as 0 of 0.
        QCOMPARE(steps, (QList<QPair<int, int>>{{0, 0}}));
        QCOMPARE(sastoyanie(root, list).docs.size(), 1);
        QVERIFY(otchet(s, list).contains(u"Папка „Диск“ (сега недостъпна): 1 разработка, 2 варианта"_s));
    }

    void reportLists()
    {
        // Both folders use a path that exists, so the report does not call either of them
        // unavailable.
        const folders::Folder a{"a1", QDir::tempPath(), QString(), "A"};
        const folders::Folder b{"b1", QDir::tempPath(), QString(), "B"};
        Sastoyanie s;
        // One record more than the 60 that the report lists. Only the first has topics, given in
        // reverse, to show that the report puts them in topic order with "други" last.
        for (int i = 0; i < 61; ++i)
            s.docs << taken(klyuchNaPapka("a1"), QStringLiteral("d%1.docx").arg(i), i + 1,
                            i == 0 ? QStringList{"90-drugi", "15-riskove"} : QStringList{});
        s.docs[1].snimki = 3;
        Razrabotka refused;
        refused.folder = klyuchNaPapka("a1");
        refused.rel = "p.docx";
        refused.why = "не се чете";
        s.docs << refused;
        const QString text = otchet(s, {a, b});
        const QStringList lines = text.split('\n');
        // The totals leave out the refused document: 61 * 2 = 122 variants. The folder's own line
        // mentions it separately.
        QCOMPARE(lines.at(0), u"Библиотеката от папките: 61 разработки, 122 варианта по теми."_s);
        QCOMPARE(lines.at(1), u"Папка „A“: 61 разработки, 122 варианта, 1 файл не са взети"_s);
        QCOMPARE(lines.at(2), u"  теми: Рискове и обстоятелства; други"_s);
        QCOMPARE(lines.at(3), u"Папка „B“: 0 разработки, 0 варианта"_s);
        QCOMPARE(lines.at(4), u"Разработките:"_s);
        QCOMPARE(lines.at(5), u"- d0.docx — 2 варианта, 6000 зн."_s);
        QCOMPARE(lines.at(6), u"- d1.docx — 2 варианта, 6000 зн., 3 снимки"_s);
        QCOMPARE(lines.at(64), u"- d59.docx — 2 варианта, 6000 зн."_s);
        QCOMPARE(lines.at(65), u"- … и още 1"_s);
        QCOMPARE(lines.mid(66), (QStringList{u"Не са взети:"_s, u"- p.docx — не се чете"_s}));
        QCOMPARE(otchet(Sastoyanie(), {a}).split('\n').first(),
                 u"В закачените папки няма технически предложения във Word (.docx), които да се разложат."_s);
    }

    void sourceLines_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QStringList>("lines");
        // Expected only when the order asks for the folder and the folder has no proposals;
        // choosing the templates needs no such warning.
        const QString warn = u"ВНИМАНИЕ: избрана е папката, а в нея няма разработки — кажи го на потребителя и го "
                             "попитай дали да се ползват шаблоните."_s;
        QTest::newRow("folder, empty") << "папката" << false
                                       << QStringList{"Т", "", "Източникът на ТП за тази поръчка: папката.", warn};
        QTest::newRow("templates, empty") << "шаблоните на програмата" << false
                                          << QStringList{"Т", "", "Източникът на ТП за тази поръчка: шаблоните на програмата."};
        // Without a choice the templates apply, and the line also says why: there is nothing to
        // take from the folders.
        QTest::newRow("unset, empty") << QString() << false
                                      << QStringList{"Т", "", "Източникът на ТП остава „шаблоните на програмата“ — в "
                                                              "папките няма разработки, от които да се вземе материал."};
    }
    void sourceLines()
    {
        QFETCH(QString, param);
        QFETCH(bool, has);
        QFETCH(QStringList, lines);
        TempDataRoot data;
        OrderStore store(data.ordersDir());
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Обект"));
        // An empty parameter leaves the order's parameters as they were created, which is the case
        // of no choice made.
        if (!param.isEmpty()) {
            QString error;
            QVERIFY2(store.write(order, "params", "# Параметри на поръчката\n\nИзточник на ТП: " + param + "\n",
                                 "тест", QString(), store.version(order, "params"), &error),
                     qPrintable(error));
        }
        ToolContext ctx;
        ctx.orderId = order;
        ctx.store = &store;
        // The source lines follow the given text after one blank line, which is why each expected
        // list starts with "Т" and an empty entry.
        QCOMPARE(TpLibraryTool::report("Т", ctx, has).split('\n'), lines);
    }

    void toolWithoutFolder()
    {
        TempDataRoot data;
        OrderStore store(data.ordersDir());
        wiring::wireOrderStore(store);
        folders::Registry registry(data.path() + "/folders.json");
        TpLibraryTool tool(&registry, nullptr, [&data] { return data.path() + "/lib"; });
        ToolContext ctx;
        // A context without an order is an error, checked before the folders are looked at.
        QCOMPARE(tool.run({}, ctx).text, u"Чатът не е към поръчка."_s);
        QVERIFY(tool.run({}, ctx).isError);
        ctx.store = &store;
        ctx.orderId = store.create(QStringLiteral("Обект"));
        const ToolResult r = tool.run({}, ctx);
        // Having no folder attached is a normal answer, not an error, and no job is started for
        // it.
        QVERIFY(!r.isError);
        QVERIFY(r.job.isEmpty());
        QCOMPARE(r.detail, u"няма закачена папка"_s);
        QCOMPARE(r.text, u"Към поръчката няма закачена папка. Папка с ваши технически предложения се закача с „+“ "
                         "в полето за задача — за този обект или за всички.\n\nИзточникът на ТП остава „шаблоните на "
                         "програмата“ — в папките няма разработки, от които да се вземе материал."_s);
        // An empty order id attaches the folder for all orders, so the order made above sees it
        // too.
        QVERIFY(registry.add(data.path(), QString()).size() > 0);
        const ToolResult job = tool.run({}, ctx);
        QCOMPARE(job.detail, u"Обхожда папките…"_s);
        // run itself does not index: it returns the description of a job, and the work is done
        // when that job is run.
        QCOMPARE(job.job, (QJsonObject{{"kind", "folder"}}));
    }

    void finishedJobResult()
    {
        const folders::Folder a{"a1", QDir::tempPath(), QString(), "A"};
        Sastoyanie s;
        s.docs << taken(klyuchNaPapka("a1"), "x.docx", 1);
        Razrabotka refused;
        refused.folder = klyuchNaPapka("a1");
        refused.rel = "y.docx";
        refused.why = "не се чете";
        s.docs << refused;
        // The last argument is the error from building the index; empty means there was none.
        ToolResult r = TpLibraryTool::result(s, {a}, ToolContext(), QString());
        QVERIFY(!r.isError);
        // The refused document is missing from the counts but has its own line with the reason.
        QCOMPARE(r.detail, u"1 разработка · 2 варианта"_s);
        QCOMPARE(r.lines, (QStringList{u"x.docx — 2 варианта"_s, u"y.docx — не е взет: не се чете"_s}));
        s.greshka = u"Библиотеката не може да се запише в данните на програмата."_s;
        r = TpLibraryTool::result(s, {a}, ToolContext(), u"диск"_s);
        QVERIFY(r.isError);
        // The two errors are independent: one comes from writing the library, the other from the
        // index. Both are appended, in this order, and either text is kept even though the result
        // still reports the documents.
        QVERIFY(r.text.endsWith(u"\nГРЕШКА: Библиотеката не може да се запише в данните на програмата.\nГРЕШКА: "
                                "библиотеката не се индексира — диск"_s));
    }
};

ZMO_TEST(TestTpLibrary)
#include "tst_tplibrary.moc"
