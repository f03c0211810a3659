// The verdict on one chapter and its one-line summary.
#include "controlfixture.h"

#include "domains/tp/checks/chaptercontrol.h"
#include "support/testmain.h"

namespace {

// Sub-points get a title only and no sub-points of their own; the other members keep their
// defaults.
tp::Requirement requirement(const QString &title, const QStringList &subpoints = {})
{
    tp::Requirement r;
    r.title = title;
    for (const QString &s : subpoints) {
        tp::Requirement sub;
        sub.title = s;
        r.subpoints << sub;
    }
    return r;
}

} // namespace

// Lets addColumn and QFETCH carry the struct as a test column. The macro has to stand at global
// scope, so it comes after the anonymous namespace is closed.
Q_DECLARE_METATYPE(tp::ChapterControl)

class TestChapterControl : public QObject
{
    Q_OBJECT
private slots:
    void summary_data();
    void summary();
    void volume_data();
    void volume();
    void titleAndSubpoints_data();
    void titleAndSubpoints();
    void countsAndOrder();
};

// The structs are filled by hand, so these rows test the wording and the ready verdict alone,
// without parsing or checking a chapter.
void TestChapterControl::summary_data()
{
    QTest::addColumn<tp::ChapterControl>("control");
    QTest::addColumn<QString>("line");
    tp::ChapterControl noBase;
    noBase.chars = 5000;
    noBase.markers = 1;
    // One open marker is enough to keep a chapter from being ready, even with no errors. The noun
    // follows the number: "1 маркер", but "0 маркера".
    QTest::newRow("no base, one marker")
        << noBase << "5000 знака (без основа) · 1 маркер · не е готова";
    tp::ChapterControl full;
    full.chars = 41200;
    full.baseChars = 45000;
    full.percent = 92;
    full.errors = 3;
    full.designations = 2;
    full.volumeIssues = 1;
    full.warnings = 4;
    // The brackets split the three errors by kind, 2 + 1, and a kind with no errors, here style,
    // is not named.
    QTest::newRow("errors with their kinds")
        << full
        << "обем 92 % от основата · 0 маркера · 3 грешки (2 обозначения, 1 за обем) · 4 забележки · "
           "не е готова";
    tp::ChapterControl ready;
    ready.chars = 12000;
    ready.baseChars = 15000;
    ready.percent = 80;
    ready.warnings = 1;
    // 80 is the lowest percentage that is ready, and a warning does not stand in the way.
    QTest::newRow("ready at 80") << ready << "обем 80 % от основата · 0 маркера · 1 забележка · готова";
    tp::ChapterControl noBaseReady;
    noBaseReady.chars = 300;
    // A negative base reads like a missing one: the line gives the character count in place of a
    // percentage.
    noBaseReady.baseChars = -5;
    QTest::newRow("no base is ready") << noBaseReady << "300 знака (без основа) · 0 маркера · готова";
    // Copied from the ready row, so chars and baseChars still amount to 80 %. The line must show
    // 79, which proves that the summary takes the stored percent and does not work it out again.
    // With no markers, errors or warnings left, the percentage alone decides the verdict.
    tp::ChapterControl thin = ready;
    thin.percent = 79;
    thin.warnings = 0;
    QTest::newRow("under 80 is not ready") << thin << "обем 79 % от основата · 0 маркера · не е готова";
    tp::ChapterControl mixed;
    mixed.chars = 10;
    mixed.markers = 2;
    mixed.errors = 1;
    mixed.styleIssues = 1;
    // Findings of the full check are listed on their own and not added to the errors, which stay
    // at 1.
    mixed.fullCheckIssues = 3;
    QTest::newRow("style and full check")
        << mixed
        << "10 знака (без основа) · 2 маркера · 1 грешка (1 за стил) · 3 от пълната проверка · не е "
           "готова";
}

void TestChapterControl::summary()
{
    QFETCH(tp::ChapterControl, control);
    QFETCH(QString, line);
    QCOMPARE(tp::controlSummary(control), line);
}

// The limit of 80 applies to the rounded percentage: 795 of 1000 is 79.5, rounds to 80 and passes,
// while 794 gives 79 and a warning. A base of zero or less gives percent -1 and no warning, so no
// division by it can show up as a finding.
void TestChapterControl::volume_data()
{
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("warned");
    QTest::newRow("80 %") << 800 << 1000 << 80 << false;
    QTest::newRow("79.5 % rounds to 80") << 795 << 1000 << 80 << false;
    QTest::newRow("79.4 % rounds to 79") << 794 << 1000 << 79 << true;
    QTest::newRow("over the base") << 1500 << 1000 << 150 << false;
    QTest::newRow("no base") << 794 << 0 << -1 << false;
    QTest::newRow("negative base") << 794 << -1000 << -1 << false;
}

void TestChapterControl::volume()
{
    QFETCH(int, chars);
    QFETCH(int, base);
    QFETCH(int, percent);
    QFETCH(bool, warned);
    const tp::Chapter chapter = tp::parseChapter(filler(chars), 1);
    QCOMPARE(chapter.chars, chars);
    // Without a requirement the title and sub-point checks stay silent, so the only finding
    // possible here is the one on volume.
    const tp::ChapterControl c = tp::controlChapter(chapter, base, nullptr);
    QCOMPARE(c.percent, percent);
    QCOMPARE(codesAt(c.issues), warned ? QStringList { "chapter-volume@1" } : QStringList());
    // The message has the numbers 79, 794 and 1000 written in, so it fits a single row; another
    // row with a warning needs its own text.
    if (warned)
        QCOMPARE(c.issues.first().message,
            QStringLiteral("Обемът е 79 % от копираното от основата (794 от 1000 знака) — под 80 %: "
                           "главата е изтъняла. Върнете съдържанието от основата и го пригодете, "
                           "вместо да го съкращавате."));
}

void TestChapterControl::titleAndSubpoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("subpoints");
    QTest::addColumn<QStringList>("found");
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    // Case, quotation marks, repeated blanks and the final full stop do not count when the titles
    // are compared.
    QTest::newRow("title normalised alike")
        << "# „ОРГАНИЗАЦИЯ   на работата“." + p << QStringList() << QStringList();
    QTest::newRow("no heading at all") << QString("текст.\n") << QStringList()
                                       << QStringList { "chapter-title@1" };
    QTest::newRow("first heading decides")
        << "Увод." + p + "## Подход" + p + "# Организация на работата" + p << QStringList()
        << QStringList { "chapter-title@5" };
    QTest::newRow("sub-points at any depth, never at level 1")
        << "# Организация на работата" + p + "## Срокове" + p + "#### Контрол:" + p + "# Ресурси" + p
        << QStringList { "Срокове", "Контрол", "Ресурси" } << QStringList { "chapter-subpoint@1" };
}

void TestChapterControl::titleAndSubpoints()
{
    QFETCH(QString, text);
    QFETCH(QStringList, subpoints);
    QFETCH(QStringList, found);
    const tp::Requirement r = requirement(QStringLiteral("Организация на работата"), subpoints);
    // A base of 0 switches the volume check off, leaving just the title and sub-point findings.
    const tp::ChapterControl c = tp::controlChapter(tp::parseChapter(text, 1), 0, &r);
    QCOMPARE(codesAt(c.issues), found);
    if (found == QStringList { "chapter-title@1" })
        QCOMPARE(c.issues.first().message,
            QStringLiteral("Заглавието на главата трябва да е изискването дословно: „Организация на "
                           "работата“."));
    if (found == QStringList { "chapter-subpoint@1" })
        QCOMPARE(c.issues.first().message,
            QStringLiteral("Подточката „Ресурси“ не е заглавие в главата — всичко, което изискването "
                           "назовава, е „## …“."));
    // Without a requirement there is nothing to compare with.
    QVERIFY(tp::controlChapter(tp::parseChapter(text, 1), 0, nullptr).issues.isEmpty());
}

void TestChapterControl::countsAndOrder()
{
    // A heading level 6 is a parser warning; a marker is counted as such.
    const tp::Chapter chapter = tp::parseChapter(QStringLiteral(
        "## Подход\n\n####### Дълбоко\n\n⟦ПОПЪЛНИ⟧ текст.\n\n![](../извън.png)\n"), 1);
    // Makes sure the parser has both a warning and an error to report; with zeros the sums below
    // would prove nothing.
    QVERIFY(chapter.warnings() >= 1 && chapter.errors() >= 1);
    const tp::Requirement r = requirement(QStringLiteral("Организация"), { QStringLiteral("Ресурси") });
    const tp::ChapterControl c = tp::controlChapter(chapter, 100000, &r);
    // The findings come in the order of the checks: volume, title, sub-points. The parser's own
    // issues are not in this list, though they are counted below.
    QCOMPARE(codesAt(c.issues),
        (QStringList { "chapter-volume@1", "chapter-title@1", "chapter-subpoint@1" }));
    QCOMPARE(c.errors, chapter.errors());
    // The three findings above are warnings, added to those of the parser; the errors are the
    // parser's alone.
    QCOMPARE(c.warnings, 3 + chapter.warnings());
    QCOMPARE(c.markers, chapter.markers);
    // Keeps the comparison above from passing as 0 == 0.
    QVERIFY(c.markers >= 1);
    QVERIFY(!c.ready());
}

ZMO_TEST(TestChapterControl)
#include "tst_chaptercontrol.moc"
