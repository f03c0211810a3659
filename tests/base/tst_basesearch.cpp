/*
 * Checks what a search of the base returns and in which order. A query goes through a strict
 * statement that wants every word and a loose one that accepts some of them; variants are placed
 * before other records, and own hits are mixed with library hits as the thread's scope allows.
 * Many cases share the documents of SearchLibrary, so their expected ids, counts and letter
 * patterns depend on that content. The ranking, sections-only and median cases write a small
 * library of their own into a temporary folder.
 */
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "support/testmain.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "baselibraryfixture.h"
#include "searchlibrary.h"

using namespace base;

namespace {

// Shortens the order of kinds to a string, such as "vvo" for two variants and one other record.
// Themes and sections both become "o".
QString kindsOf(const QList<Hit> &hits)
{
    QStringList kinds;
    for (const Hit &h : hits)
        kinds.append(h.kind == QLatin1String("variant") ? QStringLiteral("v") : QStringLiteral("o"));
    return kinds.join(QString());
}

// "L" for a library hit, "O" for an own one.
QString originsOf(const QList<Hit> &hits)
{
    QString out;
    for (const Hit &h : hits)
        out += BaseIndex::isLibraryFile(h.file) ? QLatin1Char('L') : QLatin1Char('O');
    return out;
}

// Gives the position of a hit, or -1 when it is absent, so a comparison with an expected position
// fails cleanly.
int indexOfId(const QList<Hit> &hits, qint64 id)
{
    for (int i = 0; i < hits.size(); ++i)
        if (hits.at(i).id == id)
            return i;
    return -1;
}

} // namespace

class TstBaseSearch : public QObject
{
    Q_OBJECT
private slots:
    void emptyQuery()
    {
        SearchLibrary lib;
        QVERIFY(lib.build());
        // Both indexes must answer alike: stop words alone leave nothing to search for, and that
        // is reported as an error.
        for (BaseIndex *index : {&lib.index, &lib.libraryIndex}) {
            QString error;
            QVERIFY(index->search(QStringLiteral("и на за"), {}, 10, &error).isEmpty());
            QCOMPARE(error, QStringLiteral("Празна заявка — дайте думи за търсене."));
        }
        // With a limit of 0 the call returns nothing and leaves the caller's error text as it was.
        // The preset word makes any write to it visible.
        QString error = QStringLiteral("непроменен");
        QVERIFY(lib.index.searchOwn(QStringLiteral("покрив"), {}, 0, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("непроменен"));
    }

    void variantsComeFirst()
    {
        SearchLibrary lib;
        QVERIFY(lib.build());
        const QList<Hit> hits = lib.index.search(QStringLiteral("покрив ремонт"), {}, 20);
        // Variants of both statements, then the theme introduction and the
        // report's section, however well those rank.
        QCOMPARE(kindsOf(hits), QStringLiteral("vvvvoo"));
        // The loose statement also matches records the strict one has already given, so a repeated
        // id would mean they were not filtered out.
        QSet<qint64> ids;
        for (const Hit &h : hits)
            ids.insert(h.id);
        QCOMPARE(ids.size(), hits.size());
        // A variant with one of the two words comes from the loose statement,
        // after the variants that hold both.
        QCOMPARE(indexOfId(hits, 60), 3);

        // One word: the strict statement alone.
        QCOMPARE(kindsOf(lib.index.search(QStringLiteral("хидроизолация"), {}, 20)),
                 QStringLiteral("vv"));
    }

    void snippetMarks_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("snippet");
        // 89 letters and a space put the word at index 90, the furthest that still shows the line
        // from its start. The line has 109 characters, so nothing is cut at the end either.
        const QString atNinety = QString(89, QLatin1Char('x')) + QStringLiteral(" мазилката се полага");
        // One place further, the word is at index 91 and the snippet starts at 91 - 90 = 1. It
        // takes 260 characters of the 413 in the line, hence an ellipsis on both sides.
        const QString atNinetyOne = QString(90, QLatin1Char('x'))
                                    + QStringLiteral(" шпакловката се полага ")
                                    + QString(300, QLatin1Char('y'));
        QTest::newRow("word at 90") << "мазилката" << atNinety << atNinety;
        QTest::newRow("word at 91") << "шпакловката" << atNinetyOne
                                    << QChar(0x2026) + atNinetyOne.mid(1, 260) + QChar(0x2026);
    }

    void snippetMarks()
    {
        QFETCH(QString, query);
        QFETCH(QString, line);
        QFETCH(QString, snippet);
        SearchLibrary lib;
        QVERIFY(lib.build(false));
        const QList<Hit> hits = lib.index.search(query, {}, 5);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().snippet, snippet);
        const QStringList lines = lib.index.fileLines(hits.first().file);
        // snippetLine counts from 1 and the list from 0. The snippet may be cut, but its line
        // number must lead to the full line.
        QCOMPARE(lines.at(hits.first().snippetLine - 1), line);
    }

    void snippetHeadingAndPicture_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QStringList>("path");
        const QStringList path{QStringLiteral("Технология"), QStringLiteral("Монтаж на стълби")};
        // With no match in the text below it, the heading itself serves as the snippet.
        QTest::newRow("heading only") << "монтаж" << "Монтаж на стълби" << path;
        // A picture is found by its caption, which is shown in brackets instead of the Markdown
        // link.
        QTest::newRow("picture") << "разрез" << "[фигура: Разрез на стълбата]" << path;
    }

    void snippetHeadingAndPicture()
    {
        QFETCH(QString, query);
        QFETCH(QString, snippet);
        QFETCH(QStringList, path);
        SearchLibrary lib;
        QVERIFY(lib.build(false));
        const QList<Hit> hits = lib.index.search(query, {}, 5);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().snippet, snippet);
        // The path runs from the outermost heading down to the one that holds the match.
        QCOMPARE(hits.first().path, path);
    }

    void scopes_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("library");
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("origins");
        const QStringList a{QStringLiteral("objA")};
        // Library and own hits alternate, the library first. After its two hits run out, own ones
        // fill the limit of 6: L O L O, then O O.
        QTest::newRow("both") << true << true << a << "LOLOOO";
        QTest::newRow("library only") << false << true << a << "LL";
        // An empty list of roots means no library hits, not hits from every root.
        QTest::newRow("no roots") << true << true << QStringList() << "OOOOOO";
        // Roots are compared by exact case, so "obja" does not open "objA".
        QTest::newRow("root in other case") << true << true << QStringList{"obja"} << "OOOOOO";
        QTest::newRow("neither") << false << false << a << "";
    }

    void scopes()
    {
        QFETCH(bool, own);
        QFETCH(bool, library);
        QFETCH(QStringList, roots);
        QFETCH(QString, origins);
        SearchLibrary lib;
        QVERIFY(lib.build());
        Scope scope;
        scope.own = own;
        scope.library = library;
        scope.roots = roots;
        // search has no scope parameter, so the scope reaches it through this object, which must
        // stay alive in the same block as the call.
        const ThreadScope guard(scope);
        QString error = QStringLiteral("непроменен");
        const QList<Hit> hits = lib.index.search(QStringLiteral("покрив ремонт"), {}, 6, &error);
        QCOMPARE(originsOf(hits), origins);
        // objB is in none of the rows' roots, so a hit from it would mean the root filter leaks.
        for (const Hit &h : hits)
            QVERIFY2(!h.file.contains(QLatin1String("objB")), qPrintable(h.file));
        if (hits.isEmpty())
            QCOMPARE(error, QString());
        if (!hits.isEmpty() && BaseIndex::isLibraryFile(hits.first().file)) {
            // Library files are named "@папка/", then the root, then the path inside it.
            QVERIFY(hits.first().file.startsWith(QStringLiteral("@папка/objA/")));
            QVERIFY(!hits.first().snippet.isEmpty());
        }
    }

    void themeFilesAndFamilies()
    {
        SearchLibrary lib;
        QVERIFY(lib.build());
        const ThreadScope guard(bothScope({QStringLiteral("objA"), QStringLiteral("objB")}));
        // The list names one own file, yet it also admits its "-p" companion and the library files
        // with the same names. The seven hits are below the limit of 10, so the list and not the
        // limit decides.
        const QList<Hit> roofs = lib.index.search(QStringLiteral("покрив ремонт"), {}, 10, nullptr,
                                                  {QStringLiteral("reference/01-pokrivi.md")});
        QCOMPARE(originsOf(roofs), QStringLiteral("LOLOLOO"));
        for (const Hit &h : roofs)
            QVERIFY2(h.file.endsWith(QLatin1String("01-pokrivi.md"))
                         || h.file.endsWith(QLatin1String("01-pokrivi-p.md")),
                     qPrintable(h.file));
        // Here the list names the "-2" member of a family. One own hit remains and the library
        // adds none, although both roots are open.
        const QList<Hit> safety = lib.index.search(QStringLiteral("покрив"), {}, 10, nullptr,
                                                   {QStringLiteral("reference/22-bezopasnost-2.md")});
        QCOMPARE(originsOf(safety), QStringLiteral("O"));
    }

    void kindFilter()
    {
        SearchLibrary lib;
        QVERIFY(lib.build(false));
        // The second argument narrows the search by kind of object. Without it the same word finds
        // two variants in variantsComeFirst; here only id 12 remains.
        const QList<Hit> hits = lib.index.search(QStringLiteral("хидроизолация"),
                                                 QStringLiteral("училище"), 10);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().id, 12);
        // A kind without matches gives an empty result; the search does not fall back to ignoring
        // the filter.
        QVERIFY(lib.index.search(QStringLiteral("покрив"), QStringLiteral("ВиК"), 10).isEmpty());
    }

    void headingsOutrankBm25()
    {
        // Declared before the index so that it is destroyed after it, and the folder is removed
        // only when the index object is gone. The database is kept beside lib, outside the indexed
        // folder.
        QTemporaryDir dir;
        basefixture::write(dir.path() + QStringLiteral("/lib/r.md"),
                           QStringLiteral("# Справка\n\n**ИЗТОЧНИК:** А | ид: 1\n\n## Общо\n"
                                          "ремонт покрив ремонт покрив ремонт покрив ремонт покрив\n\n"
                                          "**ИЗТОЧНИК:** Б | ид: 2\n\n## Друго\n### Ремонт на покрив\n"
                                          "Текст за обекта, ремонт и покрив, с много други думи тук.\n"));
        BaseIndex index(dir.path() + QStringLiteral("/index.sqlite"));
        QVERIFY(index.rebuildNow(dir.path() + QStringLiteral("/lib")));
        const QList<Hit> hits = index.search(QStringLiteral("ремонт покрив"), {}, 5);
        QCOMPARE(hits.size(), 2);
        // The second variant's heading holds both words, so it leads although
        // bm25 ranks the first one better.
        QCOMPARE(hits.at(0).id, 2);
        // A larger score is better here, unlike the raw bm25 value of SQLite, where smaller is
        // better.
        QVERIFY(hits.at(1).score < hits.at(0).score);
        QCOMPARE(hits.at(0).path, (QStringList{QStringLiteral("Друго"), QStringLiteral("Ремонт на покрив")}));
    }

    void sectionsOnlyIndex_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("titles");
        const QString both = QStringLiteral("Ремонт на покрив");
        // One section holds both words and fills the limit of 1, so the section with only one of
        // them is not reached.
        QTest::newRow("strict fills the limit") << 1 << QStringList{both};
        QTest::newRow("loose sections follow") << 5
                                               << QStringList{both, QStringLiteral("Покрив")};
    }

    void sectionsOnlyIndex()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, titles);
        QTemporaryDir dir;
        // There is no source line, so the file gives sections and no variants. "Стени" holds
        // neither word and must not appear even with room left.
        basefixture::write(dir.path() + QStringLiteral("/lib/s.md"),
                           QStringLiteral("# Справка\n\n## Ремонт на покрив\nТекст.\n\n"
                                          "## Покрив\nДруг текст.\n\n## Стени\nТрети.\n"));
        BaseIndex index(dir.path() + QStringLiteral("/index.sqlite"));
        QVERIFY(index.rebuildNow(dir.path() + QStringLiteral("/lib")));
        QStringList got;
        for (const Hit &h : index.search(QStringLiteral("ремонт покрив"), {}, limit))
            got.append(h.title);
        QCOMPARE(got, titles);
    }

    void median_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("median");
        // Given unsorted on purpose. Sorted, the middle pair is 2000 and 3001, and (2000 + 3001) /
        // 2 = 2500 in whole numbers.
        QTest::newRow("even") << QList<int>{5000, 1000, 3001, 2000} << 2500;
        QTest::newRow("odd") << QList<int>{3001, 1000, 2000} << 2000;
        QTest::newRow("none") << QList<int>{} << 0;
    }

    void median()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, median);
        QTemporaryDir dir;
        QString text = QStringLiteral("# Размери\n\n");
        // Each size becomes one variant whose body is that many letters, so its character count
        // equals n.
        for (int n : sizes)
            text += QStringLiteral("**ИЗТОЧНИК:** Поръчка\n\n") + QString(n, QLatin1Char('a'))
                    + QStringLiteral("\n\n");
        // Gives the file a record that is not a variant, so the expected 0 also shows that such
        // records do not enter the median.
        if (sizes.isEmpty())
            text += QStringLiteral("Текст на темата без варианти.\n");
        basefixture::write(dir.path() + QStringLiteral("/lib/m.md"), text);
        BaseIndex index(dir.path() + QStringLiteral("/index.sqlite"));
        QVERIFY(index.rebuildNow(dir.path() + QStringLiteral("/lib")));
        // m-2.md does not exist in the library; a name without records adds nothing to the median.
        QCOMPARE(index.medianChars({QStringLiteral("m.md"), QStringLiteral("m-2.md")}), median);
        QCOMPARE(index.medianChars({}), 0);
    }
};

ZMO_TEST(TstBaseSearch)

#include "tst_basesearch.moc"
