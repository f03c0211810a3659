// Section operations on a chapter: heading levels, the text of a section,
// the body without its title, inserting blocks and moving sections.
#include "domains/tp/chapters/sectionops.h"
#include "support/testmain.h"

#include <QTest>

// Both enums are carried through Qt Test data columns under their own type, and QFETCH reads them
// back by that type. The declaration has to stand at global scope and before the first addColumn
// that names the enum.
Q_DECLARE_METATYPE(tp::InsertWhere)
Q_DECLARE_METATYPE(tp::MoveWhere)

namespace {

// Chapter 3: 3.1 Първи, 3.2 Втори with 3.2.1 Подраздел, 3.3 Трети.
const QString three = QStringLiteral("# Глава\n"          // 1
                                     "\n"                 // 2
                                     "## Първи\n"         // 3
                                     "текст\n"            // 4
                                     "\n"                 // 5
                                     "## Втори\n"         // 6
                                     "увод\n"             // 7
                                     "\n"                 // 8
                                     "### Подраздел\n"    // 9
                                     "подробно\n"         // 10
                                     "\n"                 // 11
                                     "\n"                 // 12
                                     "## Трети\n"         // 13
                                     "край\n");           // 14

// Chapter 2: 2.1 A, 2.2 B with 2.2.1 B1, 2.3 C.
const QString two = QStringLiteral("# Глава\n\n## A\nа\n\n## B\nб\n\n### B1\nб1\n\n## C\nв\n");

// Shared by two tests, since in both the heading named B would end one level too deep: relevel
// pushes it from 4 to 6, and moveSection puts it inside a level-5 section.
const QString tooDeep = QStringLiteral("Заглавието „B“ би станало от 6 ниво — допустими са до 5. Вмъкнете го "
                                       "по-високо в йерархията.");

} // namespace

// Apart from bodyWithoutTitle, each operation has a pair of slots: the one ending in _data fills
// the rows, and Qt Test runs its partner once per row. A refused change is expected as a null
// string with a message, a successful one as text with an empty message.
class TestSectionOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The level asked for is where the top heading of the text lands, and the rest keep their
    // distance from it. For headings at 3 and 4 and a wanted level of 1, the shift is 1 - 3 = -2,
    // which gives 1 and 2.
    void relevel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // This row and the next need no shift, so their CR LF line ends must come back untouched.
        // The row after them does shift, and its CR LF becomes LF.
        QTest::newRow("no headings: unchanged") << "текст\r\nред\r\n" << 2 << false << "текст\r\nред\r\n" << "";
        QTest::newRow("already there: unchanged") << "## A\r\n### B\r\n" << 2 << false << "## A\r\n### B\r\n" << "";
        QTest::newRow("3 and 4 to 1") << "### A\r\n#### B\r\n" << 1 << false << "# A\n## B\n" << "";
        QTest::newRow("3 and 4 to 4") << "### A\n#### B\n" << 4 << false << "#### A\n##### B\n" << "";
        // The shift is +2, so B would go from 4 to 6. The whole text is refused, although A alone
        // would fit at 5.
        QTest::newRow("3 and 4 to 5") << "### A\n#### B\n" << 5 << false << QString() << tooDeep;
        // With the bold flag the same shift succeeds: A becomes a level-5 heading and B, which
        // would be at 6, turns into a bold line.
        QTest::newRow("3 and 4 to 5, bold") << "### A\n#### B\n" << 5 << true << "##### A\n**B**\n" << "";
        // Only the first line is a heading and moves from 3 to 1. The others have no space after
        // the marks, or have more than six of them, so they must stay as they are.
        QTest::newRow("no-heading lines stay")
            << "### A\n#|x\n####### \n#нещо\n##########  десет\n" << 1 << false
            << "# A\n#|x\n####### \n#нещо\n##########  десет\n" << "";
        // One mark is added to each heading, while the tab after the marks and the two spaces at
        // the end of the line survive.
        QTest::newRow("rest kept as written") << "##\tA  \n### B\n" << 3 << false << "###\tA  \n#### B\n" << "";
    }

    void relevel()
    {
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(bool, bold);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QString message;
        const QString out = tp::relevel(text, level, &message, bold);
        QCOMPARE(out, result);
        // QString compares a null string equal to an empty one, so the comparison above can't tell
        // a refusal from an empty result. This line does.
        QCOMPARE(out.isNull(), result.isNull());
        QCOMPARE(message, error);
    }

    void sectionText_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("with its subsection") << three << "3.2" << "## Втори\nувод\n\n### Подраздел\nподробно\n" << 2;
        // A final point after the number is accepted, and so are the spaces around the number in
        // the next row.
        QTest::newRow("subsection, final point") << three << "3.2.1." << "### Подраздел\nподробно\n" << 3;
        QTest::newRow("last section") << three << " 3.3 " << "## Трети\nкрай\n" << 2;
        // The chapter comes in with CR LF, but the section text is expected with plain LF.
        QTest::newRow("CR LF chapter") << QString(three).replace("\n", "\r\n") << "3.1" << "## Първи\nтекст\n" << 2;
        QTest::newRow("unknown number") << three << "3.9" << "" << -1;
        QTest::newRow("empty number") << three << "" << "" << -1;
    }

    void sectionText()
    {
        QFETCH(QString, chapter);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(int, level);
        // The rows without a section expect -1 here, along with an empty text.
        int written = -1;
        QCOMPARE(tp::sectionText(chapter, number, 3, &written), text);
        QCOMPARE(written, level);
        // The level pointer may be left out, and the text must then be the same. The 3 is the
        // chapter's number, which the first part of the section number refers to.
        QCOMPARE(tp::sectionText(chapter, number, 3), text);
    }

    void bodyWithoutTitle()
    {
        // The title goes even though text stands before it, and the blank lines on its two sides
        // merge into one. The second level-1 heading stays, and the blank lines at the end shrink
        // to a single line end.
        QCOMPARE(tp::bodyWithoutTitle(QStringLiteral("увод\n\n# Глава\n\nтекст\n# Второ\n\n\n")),
                 QStringLiteral("увод\n\nтекст\n# Второ\n"));
        // Without a space after the mark the first line is no heading, and the second is of level
        // 2, so there is no title to remove.
        QCOMPARE(tp::bodyWithoutTitle(QStringLiteral("#Глава\n## A\n")), QStringLiteral("#Глава\n## A\n"));
    }

    void insertInSection_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<tp::InsertWhere>("where");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // The block goes between the heading and its first line of text, with a blank line on both
        // sides. The double blank line before 3.3 also becomes single, although it is far from the
        // insertion.
        QTest::newRow("start") << "3.2" << tp::InsertWhere::Start
                               << "# Глава\n\n## Първи\nтекст\n\n## Втори\n\nНов абзац.\n\nувод\n\n### Подраздел\n"
                                  "подробно\n\n## Трети\nкрай\n"
                               << "";
        // The end of 3.2 lies after its subsection 3.2.1, so the block follows the last line of
        // that subsection and stands before 3.3.
        QTest::newRow("end, after the subsection")
            << "3.2" << tp::InsertWhere::End
            << "# Глава\n\n## Първи\nтекст\n\n## Втори\nувод\n\n### Подраздел\nподробно\n\nНов абзац.\n\n## Трети\n"
               "край\n"
            << "";
        QTest::newRow("end of the last section")
            << "3.3" << tp::InsertWhere::End
            << "# Глава\n\n## Първи\nтекст\n\n## Втори\nувод\n\n### Подраздел\nподробно\n\n## Трети\nкрай\n\n"
               "Нов абзац.\n"
            << "";
        QTest::newRow("missing section") << "3.7" << tp::InsertWhere::Start << QString()
                                         << "В главата няма раздел 3.7.";
    }

    void insertInSection()
    {
        QFETCH(QString, number);
        QFETCH(tp::InsertWhere, where);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QString message;
        // The block is passed with blank lines and spaces around it, while the rows expect it
        // trimmed. The spacing in the result thus doesn't depend on how the caller wrote the
        // block.
        const QString out = tp::insertInSection(three, 3, number, where, QStringLiteral("\n  Нов абзац.  \n\n"),
                                                &message);
        QCOMPARE(out, result);
        QCOMPARE(out.isNull(), result.isNull());
        QCOMPARE(message, error);
    }

    // The block goes after the whole line in which the excerpt ends, so a line is not split. The
    // excerpt must occur exactly once, otherwise the place is not certain and the call refuses.
    void insertAfterText_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // The word "ред" stands in two lines here, which gives the row that is refused with a
        // count of 2. The two-line excerpt stops in the middle of a line, after "втори", yet the
        // block lands after "втори ред".
        const QString text = QStringLiteral("# Г\n\nпърви ред\nвтори ред\nтрети\n");
        QTest::newRow("excerpt over two lines")
            << text << "ред\nвтори" << "# Г\n\nпърви ред\nвтори ред\n\nБлок\n\nтрети\n" << "";
        QTest::newRow("CR LF excerpt") << text << "ред\r\nвтори" << "# Г\n\nпърви ред\nвтори ред\n\nБлок\n\nтрети\n"
                                       << "";
        // The missing line end is supplied, so that the block doesn't run into the last line.
        QTest::newRow("last line without a line end") << "а\nб" << "б" << "а\nб\n\nБлок\n" << "";
        QTest::newRow("twice") << text << "ред" << QString() << "Откъсът „ред“ се среща 2 пъти — дайте по-дълъг.";
        QTest::newRow("missing") << text << "няма" << QString() << "Откъсът „няма“ го няма в главата.";
        // An empty excerpt counts as missing, not as found at every position.
        QTest::newRow("empty") << text << "" << QString() << "Откъсът „“ го няма в главата.";
    }

    void insertAfterText()
    {
        QFETCH(QString, chapter);
        QFETCH(QString, excerpt);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QString message;
        const QString out = tp::insertAfterText(chapter, excerpt, QStringLiteral("Блок"), &message);
        QCOMPARE(out, result);
        QCOMPARE(out.isNull(), result.isNull());
        QCOMPARE(message, error);
    }

    // Both numbers are those of the chapter before the move. The moved section takes the target's
    // level for Before and After, and one level more for Inside, and its own subsections go with
    // it.
    void moveSection_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("target");
        QTest::addColumn<tp::MoveWhere>("where");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("before the first") << two << "2.3" << "2.1" << tp::MoveWhere::Before
                                          << "# Глава\n\n## C\nв\n\n## A\nа\n\n## B\nб\n\n### B1\nб1\n" << "";
        // Taking out 2.1 would turn the target 2.3 into 2.2. The section must still land after C,
        // the heading that had the number 2.3 at the start.
        QTest::newRow("above its target lands right after it")
            << two << "2.1" << "2.3" << tp::MoveWhere::After << "# Глава\n\n## B\nб\n\n### B1\nб1\n\n## C\nв\n\n## A\nа\n"
            << "";
        QTest::newRow("inside a sibling") << two << "2.3" << "2.1" << tp::MoveWhere::Inside
                                          << "# Глава\n\n## A\nа\n\n### C\nв\n\n## B\nб\n\n### B1\nб1\n" << "";
        // B1 lies inside its target, which is allowed in this direction: it leaves B, rises from
        // level 3 to 2 and becomes the section after it.
        QTest::newRow("a subsection up, after its parent")
            << two << "2.2.1" << "2.2" << tp::MoveWhere::After << "# Глава\n\n## A\nа\n\n## B\nб\n\n## B1\nб1\n\n## C\nв\n"
            << "";
        // The target A3 is at level 5, so B would get level 6 and the move is refused.
        QTest::newRow("inside a level-5 section")
            << "# Г\n## A\n### A1\n#### A2\n##### A3\nт\n## B\nб\n" << "1.2" << "1.1.1.1.1" << tp::MoveWhere::Inside
            << QString() << tooDeep;
        QTest::newRow("into its own subsection")
            << two << "2.2" << "2.2.1" << tp::MoveWhere::Inside << QString()
            << "Раздел 2.2.1 е в раздел 2.2 — разделът не може да се премести в себе си.";
        // A section counts as lying in itself, so even After is refused when both numbers are
        // equal.
        QTest::newRow("relative to itself") << two << "2.1" << "2.1" << tp::MoveWhere::After << QString()
                                            << "Раздел 2.1 е в раздел 2.1 — разделът не може да се премести в себе си.";
        // Neither number exists in the chapter, and the message must name the section to be moved,
        // not the target.
        QTest::newRow("moved section missing") << two << "2.9" << "2.8" << tp::MoveWhere::Before << QString()
                                               << "В главата няма раздел 2.9.";
        QTest::newRow("target missing") << two << "2.1" << "2.8" << tp::MoveWhere::Before << QString()
                                        << "В главата няма раздел 2.8.";
    }

    void moveSection()
    {
        QFETCH(QString, chapter);
        QFETCH(QString, number);
        QFETCH(QString, target);
        QFETCH(tp::MoveWhere, where);
        QFETCH(QString, result);
        QFETCH(QString, error);
        // The chapter number has to agree with the first part of the section numbers: the rows on
        // the shared text use 2.x, the one with its own text uses 1.x.
        const int chapterNumber = chapter == two ? 2 : 1;
        QString message;
        const QString out = tp::moveSection(chapter, chapterNumber, number, target, where, &message);
        QCOMPARE(out, result);
        QCOMPARE(out.isNull(), result.isNull());
        QCOMPARE(message, error);
    }
};

ZMO_TEST(TestSectionOps)
#include "tst_sectionops.moc"
