// Measure sections and boxes, their parts, and environmental measures.
#include "controlfixture.h"

#include "domains/tp/checks/measurechecks.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/testmain.h"

namespace {

// Parts are numbered from 1 here, like the answers of measurePartOf(), while the list is indexed
// from 0. Part 0, which means no part, must not be passed: it would ask the list for index -1.
QString measureTitle(int part)
{
    return tp::measureParts().at(part - 1).title;
}

// A measure section "## Мярка 1: Прах" whose subsections are the six parts,
// each with the given characters.
QString measureWithParts(const QList<int> &chars)
{
    // Needs at least six entries in chars, in part order. The measure stands at level 2 and its
    // parts at level 3, the one-level-deeper layout the expected messages ask for.
    QString text = QStringLiteral("## Мярка 1: Прах\n\n");
    for (int part = 1; part <= 6; ++part)
        text += QStringLiteral("### %1\n\n%2\n\n").arg(measureTitle(part), filler(chars.at(part - 1)));
    return text;
}

// Builds the whole expected message for a measure with absent or too short parts. Both values go
// in through one arg() call, so a percent sign inside a title is not taken for a placeholder.
QString judged(const QString &title, const QString &parts)
{
    return QStringLiteral("„%1“: %2 — по метода (раздел 8.2: подзаглавия под заглавието на мярката, с "
                          "едно ниво по-надолу; или 8.1: редовете на таблицата) с конкретен текст за "
                          "ТОЗИ обект.")
        .arg(title, parts);
}

} // namespace

class TestMeasureChecks : public QObject
{
    Q_OBJECT
private slots:
    void partOf_data();
    void partOf();
    void measures_data();
    void measures();
    void emptyMeasure();
    void envMeasures_data();
    void envMeasures();
};

// The expected number is the 1-based part, with 0 for a text that names none. Enumeration such as
// "а)" or "2.", bullets and bold marks must not hide the words behind them.
void TestMeasureChecks::partOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("part");
    QTest::newRow("controlling expert") << "Експерт, който контролира" << 4;
    QTest::newRow("persons responsible") << "Лица, отговорни за мярката" << 3;
    QTest::newRow("enumerated results") << "а) Очаквани резултати" << 6;
    QTest::newRow("defects name no part") << "Дефекти" << 0;
    // Order matters when a text carries the words of two parts: this one speaks of interaction and
    // of a controlled employee, and must give 5, not the 4 of the controlling expert.
    QTest::newRow("interaction before controlled employee")
        << "Начин на взаимодействие с контролирания служител" << 5;
    QTest::newRow("bold and numbered") << "**2. Конкретни дейности**" << 2;
    QTest::newRow("bullet and scope") << " • Същност и обхват" << 1;
    // The word „дейности“ gives part 2 when it is in „Конкретни дейности“, but here it follows
    // another word and must give 0.
    QTest::newRow("activities only at the start") << "Описание на дейности" << 0;
    QTest::newRow("personnel") << "Персонал" << 3;
    QTest::newRow("blank") << "  ** " << 0;
}

void TestMeasureChecks::partOf()
{
    QFETCH(QString, text);
    QFETCH(int, part);
    QCOMPARE(tp::measurePartOf(text), part);
}

// A part is absent when no heading, label or row names it, and formal when its text is too short.
// In the table row case, part 3 gets 100 + 40 characters of filler, and the total of 144 is four
// higher, which fits the cell „още“ and one separator being counted too. At 144 that part is
// formal, while part 1 with 300 is not.
void TestMeasureChecks::measures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("six parts of 500") << measureWithParts({ 500, 500, 500, 500, 500, 500 })
                                      << QStringList();
    QTest::newRow("formal effect")
        << measureWithParts({ 500, 500, 500, 500, 500, 60 })
        << QStringList { judged("Мярка 1: Прах",
               "формални са: Очакван ефект от прилагането на мярката — 60 знака") };
    const QString absent3to6 = QStringLiteral("липсват частите: ") + measureTitle(3) + "; "
        + measureTitle(4) + "; " + measureTitle(5) + "; " + measureTitle(6);
    // A box is judged like a section, with its title taken from the fence line and the bold labels
    // opening the parts. 300 and 400 characters are enough, so only the absent parts are reported.
    QTest::newRow("box with two lines")
        << "::: мярка Прах и шум\n**Същност и обхват на мярката:** " + filler(300)
            + "\n**Конкретни дейности:** " + filler(400) + "\n:::\n"
        << QStringList { judged("Мярка Прах и шум", absent3to6) };
    // A row that names no part adds to the part of the row before it.
    QTest::newRow("table rows")
        << "## Мярка 1: Прах\n\n| Същност и обхват | " + filler(300) + " |\n|---|---|\n| Лица | "
            + filler(100) + " |\n| още | " + filler(40) + " |\n"
        << QStringList { judged("Мярка 1: Прах",
               "липсват частите: " + measureTitle(2) + "; " + measureTitle(4) + "; "
                   + measureTitle(5) + "; " + measureTitle(6) + "; формални са: " + measureTitle(3)
                   + " — 144 знака") };
    // „Подробности“ names no part, so its paragraph and the bullet still belong to part 1, which
    // gathers at least 100 + 200 + 30 = 330 characters and is not reported as formal.
    QTest::newRow("heading naming no part keeps the current part")
        << "## Мярка 1: Прах\n\n**Същност и обхват:** " + filler(100) + "\n\n### Подробности\n\n"
            + filler(200) + "\n\n- " + filler(30) + "\n"
        << QStringList { judged("Мярка 1: Прах", "липсват частите: " + measureTitle(2) + "; "
                   + measureTitle(3) + "; " + measureTitle(4) + "; " + measureTitle(5) + "; "
                   + measureTitle(6)) };
    // The inner measure stands at the same level as the outer one's parts. It gives one message of
    // its own, and the complete outer measure gives none.
    QTest::newRow("nested measure judged on its own")
        << measureWithParts({ 500, 500, 500, 500, 500, 500 }) + "### Мярка 2: Шум\n\n**Очакван ефект:** "
            + filler(10) + "\n"
        << QStringList { judged("Мярка 2: Шум",
                   "липсват частите: " + measureTitle(1) + "; " + measureTitle(2) + "; "
                       + measureTitle(3) + "; " + measureTitle(4) + "; " + measureTitle(5)
                       + "; формални са: " + measureTitle(6) + " — 10 знака") };
}

void TestMeasureChecks::measures()
{
    QFETCH(QString, body);
    QFETCH(QStringList, messages);
    QStringList found;
    // Collecting the messages first lets the final comparison check their number and order as well
    // as their text.
    for (const tp::Issue &issue : tp::checkMeasureBlocks(chapterOf(body))) {
        QCOMPARE(issue.code, QStringLiteral("measure-blocks"));
        QCOMPARE(issue.severity, 1);
        found << issue.message;
    }
    QCOMPARE(found, messages);
}

// A measure heading with no content gets one of two messages, depending on what follows it:
// siblings that name measure parts are listed with their lines, any other sibling leads to the
// full list of parts.
void TestMeasureChecks::emptyMeasure()
{
    const QString p = QStringLiteral("\n\n") + filler(50) + QStringLiteral("\n\n");
    const QList<tp::Issue> siblings = tp::checkMeasureBlocks(chapterOf(
        "## Мерки\n\n### Мярка 1: Контрол на качеството\n\n<!-- от базата: 412 -->\n\n"
        "### Същност и обхват на мярката" + p + "### Конкретни дейности" + p));
    QCOMPARE(codesAt(siblings), QStringList { "measure-blocks@5" });
    QCOMPARE(siblings.first().message,
        QStringLiteral("„Мярка 1: Контрол на качеството“ е без съдържание, а частите ѝ — „Същност и "
                       "обхват на мярката“ (ред 9), „Конкретни дейности“ (ред 13) — са заглавия на "
                       "нейното ниво: сложете ги с едно ниво по-надолу (#### …), за да са вътре в "
                       "мярката, и допишете липсващите части по метода (раздел 8.2)."));

    const QList<tp::Issue> alone = tp::checkMeasureBlocks(
        chapterOf("## Мярка 1: Контрол на качеството\n\n## Срокове" + p));
    QCOMPARE(codesAt(alone), QStringList { "measure-blocks@3" });
    QStringList titles;
    for (const tp::MeasurePart &part : tp::measureParts())
        titles << part.title;
    QCOMPARE(alone.first().message,
        QStringLiteral("„Мярка 1: Контрол на качеството“ е без съдържание — частите ѝ по метода "
                       "(раздел 8.2) са подзаглавия под нея: %1.")
            .arg(titles.join(QStringLiteral("; "))));
}

// The first number is the measures found, the second the minimum: three for an environmental goal,
// five for climate adaptation. Boxes and measure sections count alike, so two boxes and one
// section reach three.
void TestMeasureChecks::envMeasures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("counts"); // "%2/%3" of the one issue; empty for none
    const QString box = QStringLiteral("::: мярка Прах\nтекст.\n:::\n\n");
    QTest::newRow("two boxes and a measure section")
        << "## Екологична цел 2\n\n" + box + box + "### Мярка 3: Води\n\nтекст.\n" << QString();
    QTest::newRow("two measures of three") << "## Екологична цел 2\n\n" + box + box << "2/3";
    QTest::newRow("climate needs five")
        << "## Мерки за адаптация към климатичните промени\n\n" + box + box + box + box << "4/5";
    // The two body rows of the table count together as one measure, and the box makes two. The
    // goal is found although it lies one level inside another section.
    QTest::newRow("table headed Мярка is one measure")
        << "## Мерки\n\n### Екологична цел 1\n\n| Мярка | Описание |\n|---|---|\n| а | б |\n"
               "| в | г |\n\n"
               + box
        << "2/3";
    // The two boxes lie inside „Мярка 1“, so only that section counts: 1, not 3.
    QTest::newRow("other sections walked into, measures inside not counted further")
        << "## Мерки\n\n### Екологична цел 3\n\n#### Мярка 1\n\n" + box + box << "1/3";
}

void TestMeasureChecks::envMeasures()
{
    QFETCH(QString, body);
    QFETCH(QString, counts);
    const QList<tp::Issue> issues = tp::checkEnvMeasures(chapterOf(body));
    QCOMPARE(issues.size(), counts.isEmpty() ? 0 : 1);
    if (counts.isEmpty())
        return;
    const QStringList n = counts.split(QLatin1Char('/'));
    QCOMPARE(issues.first().code, QStringLiteral("env-measures"));
    QVERIFY2(issues.first().message.contains(
                 QStringLiteral("“: %1 мерки — по образеца на умението (ТП „МИРТА“) са поне %2, всяка")
                     .arg(n.at(0), n.at(1))),
        qPrintable(issues.first().message));
}

// A Q_OBJECT class declared in a .cpp needs its generated .moc included in the same file, after
// the class.
ZMO_TEST(TestMeasureChecks)
#include "tst_measurechecks.moc"
