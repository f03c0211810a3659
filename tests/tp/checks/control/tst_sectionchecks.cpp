// Duplicate and empty sections, front sections and activity blocks.
#include "controlfixture.h"

#include "domains/tp/checks/sectionchecks.h"
#include "support/testmain.h"

// Covers three separate checks over a parsed chapter. checkSections() reports both repeated and
// empty headings, so its rows must keep one kind from slipping in while testing the other; that is
// why most headings here are followed by a short paragraph.
class TestSectionChecks : public QObject
{
    Q_OBJECT
private slots:
    void duplicates_data();
    void duplicates();
    void duplicateMessage();
    void emptySections_data();
    void emptySections();
    void emptyMessages();
    void frontSections_data();
    void frontSections();
    void activityBlocks_data();
    void activityBlocks();
    void noSubsections();
};

void TestSectionChecks::duplicates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    QTest::newRow("siblings alike after normalising")
        << "# Глава\n\n## Организация на работата" + p + "## ОРГАНИЗАЦИЯ НА РАБОТАТА." + p
        << QStringList { "heading-duplicate@7" };
    QTest::newRow("same titles under different parents")
        << "# Глава\n\n## А" + p + "### Срокове" + p + "## Б" + p + "### Срокове" + p
        << QStringList();
    QTest::newRow("three siblings give two")
        << "# Глава\n\n## Срокове" + p + "## Срокове" + p + "## срокове" + p
        << QStringList { "heading-duplicate@7", "heading-duplicate@11" };
}

void TestSectionChecks::duplicates()
{
    // The text brings its own chapter heading, so line numbers count from its first line, without
    // the offset that chapterOf() adds.
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QCOMPARE(codesAt(tp::checkSections(tp::parseChapter(text, 1))), found);
}

void TestSectionChecks::duplicateMessage()
{
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    // Directly under the root ("главата"), a third occurrence naming the first.
    const QList<tp::Issue> root = tp::checkSections(
        tp::parseChapter("# Срокове" + p + "# Срокове" + p + "# Срокове" + p, 1));
    QCOMPARE(root.size(), 2);
    QCOMPARE(root.at(1).message,
        QStringLiteral("Заглавието „Срокове“ се повтаря на едно ниво в главата (редове 1 и 9) — ако "
                       "са части на различни мерки или раздели, те са под заглавието на своята мярка "
                       "(с едно ниво по-надолу); ако е повторение — махнете го."));
    // Under a numbered section, by its number and title.
    const QList<tp::Issue> nested = tp::checkSections(chapterOf(
        "## Въведение" + p + "## Мерки" + p + "### Прах" + p + "### прах" + p));
    QCOMPARE(nested.size(), 1);
    QVERIFY2(nested.first().message.contains(QStringLiteral("в раздел 1.2 „Мерки“ (редове 11 и 15)")),
        qPrintable(nested.first().message));
}

// A section is empty when it has neither content nor subsections. A picture, a table or an include
// is content even with no prose beside it, while a comment is not.
void TestSectionChecks::emptySections_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("found");
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    QTest::newRow("comment only is empty")
        << "## А\n\n<!-- от базата: 412 -->\n\n## Б" + p << QStringList { "section-empty@3" };
    QTest::newRow("image is content")
        << "## А\n\n![Изкоп](снимки/изкоп.jpg)\n\n## Б" + p << QStringList();
    QTest::newRow("table is content")
        << "## А\n\n| а | б |\n|---|---|\n| 1 | 2 |\n\n## Б" + p << QStringList();
    QTest::newRow("include is content")
        << "## А\n\n{{vkluchi: opis.md}}\n\n## Б" + p << QStringList();
    QTest::newRow("summary heading with subsections")
        << "## А\n\n### Б" + p << QStringList();
    // checkMeasureBlocks() reports this same layout, so checkSections() stays silent and the user
    // gets one message for one heading.
    QTest::newRow("measure heading left to the measure check")
        << "## Мярка 2: Контрол на качеството\n\n## Б" + p << QStringList();
    QTest::newRow("duplicate before empty on one line")
        << "## Б" + p + "## Б\n\n## В" + p
        << QStringList { "heading-duplicate@7", "section-empty@7" };
}

void TestSectionChecks::emptySections()
{
    QFETCH(QString, body);
    QFETCH(QStringList, found);
    QCOMPARE(codesAt(tp::checkSections(chapterOf(body))), found);
}

// The advice depends on what comes after the empty heading. With another heading behind it, the
// message suggests subheadings one level deeper than the empty one; at the end of the chapter that
// advice is left out.
void TestSectionChecks::emptyMessages()
{
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    const QList<tp::Issue> deep = tp::checkSections(
        chapterOf("## А\n\n### Б\n\n#### В\n\n### Г" + p));
    QCOMPARE(codesAt(deep), QStringList { "section-empty@7" });
    QCOMPARE(deep.first().message,
        QStringLiteral("Раздел 1.1.1.1 „В“ е празен — веднага след него е „Г“ (на същото или "
                       "по-високо ниво). Ако е обобщаващо заглавие, подзаглавията му са с едно ниво "
                       "по-надолу (##### …); иначе допишете текста или махнете заглавието."));
    // The same rule from level 2: the signs in the advice follow the level of the empty heading
    // and are not fixed.
    const QList<tp::Issue> second = tp::checkSections(chapterOf("## А\n\n## Б" + p));
    QVERIFY(second.first().message.contains(QStringLiteral("(### …)")));
    const QList<tp::Issue> last = tp::checkSections(chapterOf("## А" + p + "## Край\n"));
    QCOMPARE(codesAt(last), QStringList { "section-empty@7" });
    QCOMPARE(last.first().message,
        QStringLiteral("Раздел 1.2 „Край“ е празен (в края на главата) — допишете текста или "
                       "махнете заглавието."));
}

// The length limit is 12 000 characters for the section with all its subsections. In the row with
// a subsection the total is 6000 + 21 for the title „Организация на фронта“ + 5970 = 11991. That
// title would be judged if it stood elsewhere, yet inside a front section it only adds to the
// count and gives no second issue.
void TestSectionChecks::frontSections_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    const QString title = QStringLiteral("Организация на фронта на работа");
    const QString tail = QStringLiteral(
        " знака — по образеца (ТП „МИРТА“: 14–22 хил.) поне 12 000: участъците и посоката на "
        "работа, захватките и връзките между позициите по графика, достъпът, временните депа и "
        "пътища, отводняването, съгласуванията и прекъсванията на мрежите, технологичните "
        "прекъсвания и атмосферните ограничения, схемата от проекта.");
    // These two rows hold the limit from both sides: 11 999 is reported and 12 000 is accepted.
    // The section's own title is not in the count, or the shorter one would pass as well.
    QTest::newRow("11 999") << "## " + title + "\n\n" + filler(11999) + "\n"
                            << "„" + title + "“: 11999" + tail;
    QTest::newRow("12 000") << "## " + title + "\n\n" + filler(12000) + "\n" << QString();
    QTest::newRow("marker at any length")
        << "## " + title + "\n\n⟦ПОПЪЛНИ⟧ " + filler(100) + "\n" << QString();
    // The subsection's title counts towards the section, its own text too.
    QTest::newRow("subsections counted, not judged")
        << "## " + title + "\n\n" + filler(6000) + "\n\n### Организация на фронта\n\n"
               + filler(5970) + "\n"
        << "„" + title + "“: 11991" + tail;
    QTest::newRow("other sections walked into")
        << "## Общи\n\n### ОРГАНИЗАЦИЯ НА ФРОНТА\n\n" + filler(50) + "\n"
        << "„ОРГАНИЗАЦИЯ НА ФРОНТА“: 50" + tail;
}

// An empty expected message stands for no issue at all. The whole text is compared, so a change to
// the wording of the check has to be made in tail too.
void TestSectionChecks::frontSections()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    const QList<tp::Issue> issues = tp::checkFrontSections(chapterOf(body));
    QCOMPARE(issues.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(issues.first().code, QStringLiteral("front-section"));
        QCOMPARE(issues.first().severity, 1);
        QCOMPARE(issues.first().message, message);
    }
}

// Without labelled parts, the block is judged by its total length, with 800 as the limit. With
// bold labels, each of the four parts is judged on its own. A title counts only with a number
// after „Позиция“, so „Позиция А“ is passed over however short it is.
void TestSectionChecks::activityBlocks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    const QString first = QStringLiteral(
        "„Позиция 7“: 799 знака — опишете дейността (съдържание, фактори за срока и качеството, "
        "функциите на ръководния състав, изпълнителите) за ТОЗИ обект.");
    QTest::newRow("no label, 799") << "## Позиция 7\n\n" + filler(799) + "\n" << first;
    QTest::newRow("no label, 800") << "## Позиция 7\n\n" + filler(800) + "\n" << QString();
    // The bold marks do not stop the title from being recognised, and the message quotes it with
    // them still in place.
    QTest::newRow("bold title recognised")
        << "## **Позиция 3**\n\n" + filler(10) + "\n"
        << QStringLiteral("„**Позиция 3**“: 10 знака — опишете дейността (съдържание, фактори за "
                          "срока и качеството, функциите на ръководния състав, изпълнителите) за "
                          "ТОЗИ обект.");
    QTest::newRow("letter is no position number") << "## Позиция А\n\n" + filler(10) + "\n" << QString();
    // Numbered lines such as „1) Описание:“ mark another kind of block, a position card, which
    // this check leaves alone. Otherwise these few characters would fall far below 800. The next
    // row shows that the lines need not be bold.
    QTest::newRow("position card lines")
        << "## Позиция 7 – Изкоп\n\n**1) Описание:** " + filler(20) + "\n\n**2) Етапи:** " + filler(20)
            + "\n"
        << QString();
    QTest::newRow("plain position card lines")
        << "## Позиция 7 – Изкоп\n\n1) Технология на изпълнение:\n\n" + filler(20) + "\n" << QString();
    // The part with 900 characters is long enough and goes unnamed, two parts have no label, and
    // 10 characters are too short for the last. Absent parts come before short ones in the
    // message.
    QTest::newRow("parts missing and short")
        << "## Позиция 7\n\n**Съдържание на дейността.** " + filler(900)
            + "\n\n**Изпълнители.** " + filler(10) + "\n"
        << QStringLiteral("„Позиция 7“: липсват: Фактори за навременно и качествено изпълнение. "
                          "Функции на ръководния състав.; кратки: Изпълнители. — 10 знака — блокът "
                          "на дейността (водещите редове „Съдържание на дейността.“, „Фактори за "
                          "навременно и качествено изпълнение.“, „Функции на ръководния състав.“, "
                          "„Изпълнители.“; fill_position с № на дейността).");
    // The paragraph without a label belongs to the label above it, so the first part has 500 + 300
    // = 800 characters. The 20 for „Изпълнители“ are enough, where 10 in the row before were not.
    QTest::newRow("text after a label counts for its part")
        << "## Позиция 7\n\n**Съдържание на дейността.** " + filler(500) + "\n\n" + filler(300)
            + "\n\n**Фактори за навременно и качествено изпълнение.** " + filler(200)
            + "\n\n**Функции на ръководния състав.** " + filler(150) + "\n\n**Изпълнители.** "
            + filler(20) + "\n"
        << QString();
}

void TestSectionChecks::activityBlocks()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    const QList<tp::Issue> issues = tp::checkActivityBlocks(chapterOf(body));
    QCOMPARE(issues.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(issues.first().code, QStringLiteral("activity-block"));
        QCOMPARE(issues.first().line, 3);
        QCOMPARE(issues.first().message, message);
    }
}

// Plain text with no heading at all gives a chapter without sections. The three checks must accept
// that and return empty lists.
void TestSectionChecks::noSubsections()
{
    const tp::Chapter chapter = tp::parseChapter(filler(50), 1);
    QVERIFY(tp::checkSections(chapter).isEmpty());
    QVERIFY(tp::checkFrontSections(chapter).isEmpty());
    QVERIFY(tp::checkActivityBlocks(chapter).isEmpty());
}

ZMO_TEST(TestSectionChecks)
#include "tst_sectionchecks.moc"
