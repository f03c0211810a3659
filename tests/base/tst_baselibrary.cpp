/*
 * Checks how Markdown text is cut into records and how a record's headings become a numbered
 * outline. The parsing cases feed a string to parseFile and compare kind, title, line range and
 * order number of the records that come back. The outline cases hand outline a Record, either
 * built from a list of levels or copied from a parsed record. Further slots cover the path and
 * text helpers and the choice of content folders on disk. Qt Test runs a _data slot before the
 * slot it is named after, and its rows supply the values fetched there.
 */
#include "domains/base/library.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

#include "baselibraryfixture.h"

using namespace base;

namespace {
// outline takes a Record while parseFile yields ParsedRecord, so this copies the fields the
// outline case relies on. Other fields of Record keep their defaults.
Record recordOf(const ParsedRecord &p)
{
    Record r;
    r.kind = p.kind;
    r.line = p.line;
    r.endLine = p.endLine;
    r.headings = p.headings;
    return r;
}

Record recordWithHeadings(const QList<int> &levels, int endLine)
{
    Record r;
    r.endLine = endLine;
    for (int i = 0; i < levels.size(); ++i)
        r.headings.append(Heading{levels.at(i), QStringLiteral("З%1").arg(i), (i + 1) * 10});
    return r;
}
} // namespace

class TstBaseLibrary : public QObject
{
    Q_OBJECT
private slots:
    void themeIntroductionNeedsFortyCharacters_data()
    {
        QTest::addColumn<QString>("intro");
        QTest::addColumn<bool>("kept");
        // "#", "*" and white space do not count.
        QTest::newRow("40") << QString(40, QChar(u'а')) << true;
        // One letter short, so together with the row above it fixes the rule as "at least 40".
        QTest::newRow("39") << QString(39, QChar(u'а')) << false;
        QTest::newRow("39 and marks") << QString(39, QChar(u'а')) + QStringLiteral(" ** # \t")
                                      << false;
    }
    void themeIntroductionNeedsFortyCharacters()
    {
        QFETCH(QString, intro);
        QFETCH(bool, kept);
        // The source line closes the introduction. A kept introduction gives a theme record and
        // then the variant, two in all; a dropped one leaves only the variant, which is then what
        // first() returns.
        const ParsedFile f = parseFile(intro + QStringLiteral("\n\n**ИЗТОЧНИК:** Поръчка\nТекст"),
                                       QStringLiteral("a/тема.md"));
        QCOMPARE(f.theme, QStringLiteral("тема"));
        QCOMPARE(f.records.first().kind == QLatin1String("theme"), kept);
        QCOMPARE(f.records.size(), kept ? 2 : 1);
    }

    void sourceLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isSource");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("summary");
        QTest::newRow("colon inside bold") << "**ИЗТОЧНИК:** Поръчка А | вид: покрив" << true
                                           << "Поръчка А | вид: покрив" << "";
        // Leading spaces are allowed before the marks, and the note loses the dash and the spaces
        // around it.
        QTest::newRow("all bold, em dash note") << "  **ИЗТОЧНИК: Поръчка Б** —  Бележка " << true
                                                << "Поръчка Б" << "Бележка";
        QTest::newRow("all bold, no note") << "**ИЗТОЧНИК: Поръчка В**" << true << "Поръчка В"
                                           << "";
        QTest::newRow("not capitals") << "**Източник:** Поръчка" << false << "" << "";
        // Text after a fully bold source line has to be introduced by a dash; otherwise the line
        // is ordinary text and the file is read as a section.
        QTest::newRow("text without dash") << "**ИЗТОЧНИК: Поръчка** бележка" << false << ""
                                           << "";
    }
    void sourceLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, isSource);
        QFETCH(QString, source);
        QFETCH(QString, summary);
        const ParsedFile f = parseFile(line + QStringLiteral("\n\nТекст на варианта."), {});
        QCOMPARE(f.records.size(), 1);
        const ParsedRecord &r = f.records.first();
        QCOMPARE(r.kind, isSource ? QStringLiteral("variant") : QStringLiteral("section"));
        QCOMPARE(r.source, source);
        QCOMPARE(r.summary, summary);
        if (isSource) {
            QCOMPARE(r.line, 1);
            // The blank line between the source line and the text is not part of the body.
            QCOMPARE(r.body, QStringLiteral("Текст на варианта."));
        }
    }

    void variantRangesAndTitles()
    {
        // One character over the title limit of 120, so the cut is visible.
        const QString longSource(121, QLatin1Char('x'));
        const QString text = QStringLiteral("**ИЗТОЧНИК:** А\n\n---\n\n"
                                            "**ИЗТОЧНИК:** %1\nтекст\n\n"
                                            "**ИЗТОЧНИК:** %2\n## Заглавие ![с](p.png)\nтекст\n\n***\n\n")
                                 .arg(longSource, longSource.left(120));
        const ParsedFile f = parseFile(text, QStringLiteral("x.md"));
        QCOMPARE(f.records.size(), 3); // a first-line source line: no theme record
        QCOMPARE(f.records.at(0).endLine, 1);
        QVERIFY(f.records.at(0).body.isEmpty());
        // Without a heading the variant takes its title from the source text.
        QCOMPARE(f.records.at(1).title, longSource.left(120));
        // A heading wins over the source text as title, and its image markup is kept there as well
        // as being listed in images.
        QCOMPARE(f.records.at(2).title, QStringLiteral("Заглавие ![с](p.png)"));
        QCOMPARE(f.records.at(2).images, QStringList{QStringLiteral("p.png")});
        QCOMPARE(f.records.at(2).endLine, 10); // trailing blank lines and the rule left out
        QCOMPARE(f.records.at(2).ord, 3);
    }

    void sectionMode()
    {
        const QString text = QStringLiteral("Увод без заглавие.\n\n#Не е заглавие\n\n"
                                            "# Първи\n### Трето ниво\nтекст\n\n## **\n\n## Последен\nт\n");
        const ParsedFile f = parseFile(text, QStringLiteral("d/увод.md"));
        QCOMPARE(f.theme, QStringLiteral("увод"));
        QCOMPARE(f.records.size(), 3);
        // Text before the first heading has no title of its own and borrows the file name without
        // its suffix.
        QCOMPARE(f.records.at(0).title, QStringLiteral("увод"));
        QCOMPARE(f.records.at(0).endLine, 3);
        QCOMPARE(f.records.at(1).title, QStringLiteral("Първи"));
        QCOMPARE(f.records.at(1).headings.size(), 2);
        // The section of asterisks only is dropped and leaves a gap.
        QCOMPARE(f.records.at(2).ord, 4);
        QVERIFY(parseFile(QStringLiteral("\n  \n"), QStringLiteral("празен.md")).records.isEmpty());
    }

    void outlineNumbers_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("ends");
        QTest::newRow("3 2 3") << QList<int>{3, 2, 3} << QStringList{"1.1.", "2.", "2.1."}
                               << QList<int>{19, 99, 99};
        QTest::newRow("2 3 3 2 4") << QList<int>{2, 3, 3, 2, 4}
                                   << QStringList{"1.", "1.1.", "1.2.", "2.", "2.1.1."}
                                   << QList<int>{39, 29, 39, 99, 99};
    }
    void outlineNumbers()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, ends);
        const QList<OutlineItem> items = outline(recordWithHeadings(levels, 99));
        QStringList gotNumbers;
        QList<int> gotEnds;
        for (const OutlineItem &i : items) {
            gotNumbers.append(i.number);
            gotEnds.append(i.endLine);
        }
        QCOMPARE(gotNumbers, numbers);
        QCOMPARE(gotEnds, ends);
    }

    void outlineOfParsedVariant()
    {
        const ParsedFile f = parseFile(
            QStringLiteral("**ИЗТОЧНИК:** А\n### Едно\nа\n## Две\nб\n### Две-едно\nв\n"), {});
        const QList<OutlineItem> items = outline(recordOf(f.records.first()));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).number, QStringLiteral("1.1."));
        QCOMPARE(items.at(2).number, QStringLiteral("2.1."));
        QCOMPARE(items.at(2).line, 6);
    }

    void rulesAndFamilies()
    {
        QVERIFY(isHorizontalRule(QStringLiteral("---")));
        QVERIFY(isHorizontalRule(QStringLiteral("*****")));
        QVERIFY(isHorizontalRule(QStringLiteral("___")));
        QVERIFY(!isHorizontalRule(QStringLiteral("--")));
        QVERIFY(!isHorizontalRule(QStringLiteral("- - -")));
        // A rule is three or more of one and the same character, with no spaces between.
        QVERIFY(!isHorizontalRule(QStringLiteral("-*-")));
        const QStringList family{QStringLiteral("a/t.md"), QStringLiteral("a/t-2.md")};
        // Either member of a family leads to the same list, with the plain name first.
        QCOMPARE(familyFiles(QStringLiteral("a/t.md")), family);
        QCOMPARE(familyFiles(QStringLiteral("a/t-2.md")), family);
        // The suffix is matched by case, so "t.MD" counts as a name without one and gets ".md"
        // added.
        QCOMPARE(familyFiles(QStringLiteral("a/t.MD")).first(), QStringLiteral("a/t.MD.md"));
        QCOMPARE(familyStem(QStringLiteral("x/S-p.md")), QStringLiteral("S"));
        // Only the last ending is removed: "S-4-2" becomes "S-4", not "S".
        QCOMPARE(familyStem(QStringLiteral("S-4-2.md")), QStringLiteral("S-4"));
        // The three letters count; the marks, the no-break space and the U+0085 line break do not.
        QCOMPARE(contentChars(QStringLiteral("# а *б*\u00a0в\u0085")), 3);
    }

    void contentFolders()
    {
        // The folder grows step by step and each comparison depends on what was written before it,
        // so the order of the writes matters.
        QTemporaryDir dir;
        const QString root = dir.path();
        QCOMPARE(contentDirs(root), QStringList{QString()});
        basefixture::write(root + QStringLiteral("/reference/a.md"), QStringLiteral("а"));
        QCOMPARE(contentDirs(root), QStringList{QStringLiteral("reference")});
        // An index file at the top level takes precedence over the reference folder, so the answer
        // returns to the root itself.
        basefixture::write(root + QStringLiteral("/00-index.md"), QStringLiteral("а"));
        QCOMPARE(contentDirs(root), QStringList{QString()});
        basefixture::write(root + QStringLiteral("/rabotna-programa-3/reference/a.md"), {});
        basefixture::write(root + QStringLiteral("/rabotna-programa-4/references/baza-4/a.md"), {});
        basefixture::write(root + QStringLiteral("/rabotna-programa-5/references/baza-4/a.md"), {});
        // Programme folders now replace the root as the answer. Two of them hold a baza-4, and
        // only the one under rabotna-programa-5 is listed.
        QCOMPARE(contentDirs(root), (QStringList{QStringLiteral("rabotna-programa-3/reference"),
                                                 QStringLiteral("rabotna-programa-5/references/baza-4")}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that the meta-object code would be missing at link time.
ZMO_TEST(TstBaseLibrary)
#include "tst_baselibrary.moc"
