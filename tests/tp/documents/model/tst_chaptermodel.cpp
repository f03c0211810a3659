/*
 * Checks what can be asked of a parsed chapter: finding a section by number, the heading path to a
 * block, block totals, and the counts and summary of its errors. It also checks the rule for
 * relative paths. The section tests get their chapters from tp::parseChapter, while the error
 * tests build their issues by hand and so don't depend on what the parser reports.
 */
#include "domains/tp/chapters/chapters.h"
#include "support/testmain.h"

#include <QTest>

class TestChapterModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsAndPaths()
    {
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("# A\n"     // block 0
                                                               "## B\n"    // 1
                                                               "## C\n"    // 2
                                                               "увод\n"    // 3
                                                               "### D\n"   // 4
                                                               "текст\n"), // 5
                                                3);
        // Sections are looked up without the final dot of the number. Chapter 3 makes "## B" 3.1
        // and "## C" 3.2.
        QCOMPARE(ch.section(QStringLiteral("3.2"))->title, QStringLiteral("C"));
        QCOMPARE(ch.section(QStringLiteral("3.2.1"))->title, QStringLiteral("D"));
        // An unknown number gives a null pointer.
        QVERIFY(!ch.section(QStringLiteral("3.3")));
        // The argument is a block index, but the path holds heading indexes: D is block 4 and the
        // fourth heading, hence 3. B is not on the path, being a sibling of C.
        QCOMPARE(ch.pathTo(5), QList<int>({0, 2, 3}));
        QCOMPARE(ch.pathTo(4), QList<int>({0, 2, 3})); // a heading's path ends with it
        QCOMPARE(ch.pathTo(3), QList<int>({0, 2}));
        // Headings are left out of the total, which leaves the two paragraphs.
        QCOMPARE(ch.root.totalBlocks(), 2);
        // One paragraph directly under C and one through its subsection D.
        QCOMPARE(ch.section(QStringLiteral("3.2"))->totalBlocks(), 2);
        QCOMPARE(ch.section(QStringLiteral("3.1"))->totalBlocks(), 0);
    }

    void pathBeforeTheFirstHeading()
    {
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("увод\n## B\nтекст"), 1);
        QVERIFY(ch.pathTo(0).isEmpty());
        // The 0 is B as the first heading, although it is block 1.
        QCOMPARE(ch.pathTo(2), QList<int>({0}));
        const tp::Chapter plain = tp::parseChapter(QStringLiteral("текст\n- точка"), 1);
        QVERIFY(plain.pathTo(0).isEmpty());
        QVERIFY(plain.pathTo(1).isEmpty());
        QCOMPARE(plain.section(QString()), &plain.root);
        // A list is one block, whatever its items.
        QCOMPARE(plain.root.totalBlocks(), 2);
    }

    void errorSummary_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three of five") << 3 << "ред 2: e2; ред 5: e5; ред 9: e9; и още 2";
        QTest::newRow("all written") << 5 << "ред 2: e2; ред 5: e5; ред 9: e9; ред 11: e11; ред 14: e14";
        QTest::newRow("max zero counts all") << 0 << "и още 5";
        // A negative limit acts as zero and must not shorten the count.
        QTest::newRow("negative max") << -1 << "и още 5";
    }
    void errorSummary()
    {
        QFETCH(int, max);
        QFETCH(QString, summary);
        QList<tp::Issue> issues;
        for (const int line : {2, 5, 9, 11, 14}) {
            issues << tp::Issue::error(line, QStringLiteral("x"), QStringLiteral("e%1").arg(line));
            // A warning after each error: five of the ten issues must appear neither in the
            // summary nor in its count.
            issues << tp::Issue::warning(line + 1, QStringLiteral("w"), QStringLiteral("w"));
        }
        QCOMPARE(tp::errorSummary(issues, max), summary);
    }

    void countsOfErrorsAndWarnings()
    {
        tp::Chapter ch;
        ch.issues << tp::Issue::warning(1, QStringLiteral("w"), QStringLiteral("w"))
                  << tp::Issue::warning(2, QStringLiteral("w"), QStringLiteral("w"));
        QCOMPARE(ch.errors(), 0);
        QCOMPARE(ch.warnings(), 2);
        QVERIFY(tp::errorSummary(ch.issues, 3).isEmpty());
        // The counts follow the list as it is now, so an issue added later shows at once.
        ch.issues << tp::Issue::error(3, QStringLiteral("e"), QStringLiteral("e"));
        QCOMPARE(ch.errors(), 1);
        QCOMPARE(ch.warnings(), 2);
    }

    void safeRelativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "snimki/a.png" << true;
        // Two dots are refused as a whole path segment, not as part of a name.
        QTest::newRow("dots inside a name") << "a..b/c.json" << true;
        QTest::newRow("trimmed") << "  etap-1.json " << true;
        // Spaces are trimmed first, which leaves nothing here, and an empty path is refused.
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("absolute") << "/abs.png" << false;
        QTest::newRow("backslash root") << "\\share\\a.png" << false;
        QTest::newRow("home") << "~/a.png" << false;
        QTest::newRow("drive") << "C:x.png" << false;
        // A scheme is refused even when it isn't at the start.
        QTest::newRow("scheme") << "ab/http://x" << false;
        QTest::newRow("parent") << "../x.json" << false;
        QTest::newRow("parent inside") << "a/../../x.json" << false;
        // Backslashes separate segments too. This path would end up back in its starting folder,
        // yet the parent segment alone is enough to refuse it.
        QTest::newRow("parent with backslashes") << "a\\..\\x.json" << false;
    }
    void safeRelativePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(tp::isSafeRelativePath(path), safe);
    }
};

ZMO_TEST(TestChapterModel)
#include "tst_chaptermodel.moc"
