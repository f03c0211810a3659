// delegate_tp over a real order: the checks before any task, the task and
// overlap checks, the job it starts, and the sub-agents' rules and tools.
#include "delegatebed.h"

#include "domains/tp/writing/delegation.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString kChapter = QStringLiteral("tp/glava-01");
// Long enough for the schema's minimum length, which the six-letter brief in
// tooManyTasksAreRefusedNotCut() does not reach.
const QString kBrief = QStringLiteral("Напиши главата по картата и базата.");

// The chapter is passed on as given, so the tests can try several spellings of one chapter: "1",
// "glava-01".
QJsonObject whole(const QString &chapter)
{
    return {{"chapter", chapter}, {"whole", true}, {"brief", kBrief}};
}

// Empty lists are left out of the object, so the tool sees a missing key and not an empty array.
// With both left out the task would have no scope at all.
QJsonObject parts(const QString &chapter, const QJsonArray &sections, const QJsonArray &positions = {})
{
    QJsonObject task{{"chapter", chapter}, {"brief", kBrief}};
    if (!sections.isEmpty())
        task.insert("sections", sections);
    if (!positions.isEmpty())
        task.insert("positions", positions);
    return task;
}

QJsonObject tasks(const QJsonArray &list)
{
    return {{"tasks", list}};
}

// A chapter with two sections, a KSS card and a schedule position.
const QString kSkeleton = QStringLiteral("# Концепция и подход\n\n"
                                         "## Подход\nТекст на подхода.\n\n"
                                         "## Технология\nУвод.\n\n"
                                         "### Изкопи (поз. 4)\nКарта.\n\n"
                                         "### Позиция 5\nБлок.\n");

// Each level-1 heading is one requirement and so one chapter, numbered 1 to 3. With more than one
// chapter the rule about an approved sample chapter comes into play; the bed's own single
// requirement does not trigger it.
const QString kThreeRequirements = QStringLiteral("# Концепция и подход\nТекст.\n\n# Организация\nТекст.\n\n"
                                                  "# Контрол на качеството\nТекст.\n");

} // namespace

// Each test builds its own DelegateBed, so no order or approval carries over from one row to the
// next. Qt Test runs refusals() and rules() once for each row of the matching _data() slot.
class TestDelegateTp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The setup column is a small code that refusals() takes apart: "scope", "map" and "skeleton"
    // are compared whole, "three" is a prefix and a final "B" switches to variant B, so "threeB"
    // does both. An empty setup leaves the bed as built.
    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("no tasks") << QString() << QJsonObject() << QStringLiteral("Липсват задачите (tasks).");
        QTest::newRow("sub-agent") << QStringLiteral("scope") << tasks({whole("1")})
                                   << QStringLiteral("Подагентът не възлага работа на други подагенти.");
        QTest::newRow("map unapproved") << QStringLiteral("map") << tasks({whole("1")})
                                        << QStringLiteral("Картата на ТП не е одобрена — подагентите пишат по одобрена "
                                                          "карта (write_map, request_approval).");
        // Chapter 1 is written but not approved, so a task for chapter 2 has no sample to follow.
        QTest::newRow("sample chapter")
            << QStringLiteral("three") << tasks({whole("2")})
            << QStringLiteral("Първо главата-образец: една глава, написана и одобрена от потребителя (request_approval) "
                              "— подагентите пишат по нея (умението v5: карта → глава-образец → останалите).");
        // Variant B still refuses the unapproved sample chapter as a whole task, but the message
        // now offers a split by sections and positions. variantBSampleChapterBySections() takes
        // that way.
        QTest::newRow("variant B sample, whole task")
            << QStringLiteral("threeB") << tasks({whole("1")})
            << QStringLiteral("Първо главата-образец: една глава, написана и одобрена от потребителя (request_approval) "
                              "— подагентите пишат по нея (умението v5: карта → глава-образец → останалите). При вариант "
                              "Б голямата глава-образец може да се разпредели и преди одобрението ѝ: задачи само в "
                              "tp/glava-01, по раздели (sections) и карти (positions), без whole.");
        QTest::newRow("popravki outside B")
            << QString() << QJsonObject{{"popravki", true}}
            << QStringLiteral("popravki е част от умението „Вариант Б“ (параметърът „Вид на ТП“ е „вариант Б“) — тук "
                              "поправките се правят на място и се разпределят с tasks.");
        // The two spellings resolve to the same chapter before the overlap check, so "1" and
        // "glava-01" collide.
        QTest::newRow("overlapping whole tasks")
            << QString() << tasks({whole("1"), whole("glava-01")}) << QStringLiteral(
                   "Подагентите не са пуснати:\n- задачи 1 и 2 се застъпват в tp/glava-01 — всяка част само в една задача");
        // With one requirement the valid chapter numbers run from 1 to 1, so both 5 and 0 fall
        // outside. Both tasks are reported, which shows that the check goes on after the first
        // fault.
        QTest::newRow("no such chapter") << QString() << tasks({whole("5"), whole("0")})
                                         << QStringLiteral("Подагентите не са пуснати:\n- задача 1: няма глава „5“ "
                                                           "(изискванията са 1)\n- задача 2: няма глава „0“ "
                                                           "(изискванията са 1)");
        // One fault of each kind: whole combined with sections, no scope at all, and parts that do
        // not exist. Task 3 also names section 1.1, which does exist, so the message lists just 9
        // and 7.7.
        QTest::newRow("scope faults, all listed")
            << QStringLiteral("skeleton")
            << tasks({QJsonObject{{"chapter", "1"}, {"whole", true}, {"sections", QJsonArray{"1.1"}}, {"brief", kBrief}},
                      QJsonObject{{"chapter", "1"}, {"brief", kBrief}}, parts("1", {"1.1", "9"}, {"7.7"})})
            << QStringLiteral("Подагентите не са пуснати:\n- задача 1: whole е цялата глава — без sections/positions\n"
                              "- задача 2: обхватът е празен — whole: true, sections или positions\n"
                              "- задача 3: в tp/glava-01 няма раздел 9, картата на поз. 7.7");
        // A task for sections needs a chapter that is already written, since the numbers are
        // looked up in its headings. A whole task has no such need, see wholeTaskStartsAJob().
        QTest::newRow("parts of a chapter not written")
            << QString() << tasks({parts("1", {"1.1"})})
            << QStringLiteral("Подагентите не са пуснати:\n- задача 1: главата tp/glava-01 я няма — създай я "
                              "(create_chapter) и скелета ѝ или я възложи цяла (whole: true)");
        // The card for position 4 is the heading 1.2.1, which lies inside section 1.2. The tasks
        // name different things but cover the same lines, and that is what counts as an overlap.
        QTest::newRow("sections sharing lines")
            << QStringLiteral("skeleton") << tasks({parts("1", {"1.2"}), parts("1", {}, {4})})
            << QStringLiteral("Подагентите не са пуснати:\n- задачи 1 и 2 се застъпват в tp/glava-01 — всяка част само "
                              "в една задача");
    }

    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        DelegateBed bed;
        QJsonObject scope;
        if (setup == QLatin1String("scope"))
            scope = QJsonObject{{"chapter", kChapter}, {"whole", true}};
        // The added line makes a newer version of the map, and the approval given in the
        // constructor does not cover it.
        if (setup == QLatin1String("map"))
            bed.writeDoc("tp/karta", bed.doc("tp/karta") + "- Още → база: 13\n");
        if (setup.startsWith(QLatin1String("three"))) {
            bed.writeDoc("tp/iziskvania", kThreeRequirements);
            bed.writeDoc(kChapter, kSkeleton);
        }
        if (setup.endsWith(QLatin1Char('B')))
            bed.setParams({QStringLiteral("Вид на ТП: вариант Б")});
        if (setup == QLatin1String("skeleton"))
            bed.writeDoc(kChapter, kSkeleton);
        const ToolResult r = bed.run("delegate_tp", input, scope);
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // A refusal must not carry a job, or sub-agents would start in spite of the error.
        QVERIFY(r.job.isEmpty());
    }

    // The schema lets 25 tasks through to the tool, which refuses them whole.
    void tooManyTasksAreRefusedNotCut()
    {
        DelegateBed bed;
        QJsonArray list;
        // The 25 tasks are identical, so they also overlap. The expected message speaks of the
        // count alone, which fixes the order: the limit of 24 is checked before the tasks are
        // compared.
        for (int i = 0; i < 25; ++i)
            list.append(whole("1"));
        const ToolResult r = bed.run("delegate_tp", tasks(list));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Подагентите не са пуснати: задачите са 25, а едно извикване пуска най-много 24 — "
                                        "възложи останалите, след като тези приключат."));
        // The titles are made from the input alone, without an order. They cover the plural for 25
        // and 0, the singular for 1, and the popravki call, which has no task list to count.
        QCOMPARE(DelegateTpTool().title(tasks(list)), QStringLiteral("Подагенти по ТП: 25 задачи"));
        QCOMPARE(DelegateTpTool().title({}), QStringLiteral("Подагенти по ТП: 0 задачи"));
        QCOMPARE(DelegateTpTool().title(tasks({whole("1")})), QStringLiteral("Подагенти по ТП: 1 задача"));
        QCOMPARE(DelegateTpTool().title({{"popravki", true}}), QStringLiteral("Подагенти по ТП: поправки по глави"));
        // The executor applies the schema's other limits before the tool runs.
        const ToolResult shortBrief = bed.run("delegate_tp", tasks({QJsonObject{{"chapter", "1"}, {"brief", "кратко"}}}));
        // This task has no scope either, but the error is the schema's and not the tool's
        // "обхватът е празен", so the call did not get as far as the task checks.
        QVERIFY(shortBrief.isError);
        QVERIFY2(shortBrief.text.startsWith(QStringLiteral("Невалиден вход за „delegate_tp“")), qPrintable(shortBrief.text));
    }

    // The plainest accepted call: one requirement, an approved map and a chapter that is not
    // written yet. The reply, the card row, the scope and the brief are compared word for word, so
    // a change of wording in the tool has to be made here too.
    void wholeTaskStartsAJob()
    {
        DelegateBed bed;
        const ToolResult r = bed.run("delegate_tp", tasks({whole("1")}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Подагентите са пуснати: 1 задача."));
        QCOMPARE(r.detail, QStringLiteral("1 задача — стартират"));
        QCOMPARE(r.job.value("kind").toString(), QStringLiteral("tp"));
        // The same 19 tools as in the "neither" row of rules_data(); the job and
        // tp::subagentTools() have to agree.
        QCOMPARE(r.job.value("tools").toArray().size(), 19);
        QCOMPARE(r.job.value("system").toString(), tp::subagentRules(false, false, false));
        // The follow-up text comes with variant B, see variantBSampleChapterBySections(); an
        // ordinary job goes without the key.
        QVERIFY(!r.job.contains("next"));
        const QVariantMap row = r.ui.value("card").toMap().value("rows").toList().first().toMap();
        QCOMPARE(row.value("kind").toString(), QStringLiteral("wait"));
        // The row text is the task's id, a dot and its label, so "1" and "гл. 01 (цялата) ·
        // Концепция и подход" are joined here.
        QCOMPARE(row.value("text").toString(), QStringLiteral("1 · гл. 01 (цялата) · Концепция и подход"));
        QCOMPARE(row.value("note").toString(), QStringLiteral("чака ред"));
        const QJsonObject entry = r.job.value("tasks").toArray().first().toObject();
        QCOMPARE(entry.value("id").toString(), QStringLiteral("1"));
        // The scope has the same shape as the one refusals() hands to run() to play a sub-agent.
        QCOMPARE(entry.value("scope").toObject(), QJsonObject({{"chapter", kChapter}, {"whole", true}}));
        // The brief is put together in a fixed order: the task's place among the tasks, the main
        // agent's own text, the scope, the requirement and the closing instructions. As the
        // chapter does not exist, the scope tells the sub-agent to create it.
        QCOMPARE(entry.value("brief").toString(),
                 QStringLiteral("Подагент 1 от 1. Задачата от главния агент:\n") + kBrief
                     + QStringLiteral("\n\nОБХВАТ — пишеш само тук (програмата отказва промени извън него):\n- цялата "
                                      "глава tp/glava-01 — още я няма: създай я по картата (create_chapter с "
                                      "източниците от картата за изискване 1)\n\nГлавата е за изискване 1: „Концепция и "
                                      "подход“.\nКартата на ТП е tp/karta (материалът за главата — база: N и разделите "
                                      "от основата). Другите части пишат едновременно други подагенти. Накрая — "
                                      "check_chapter и кратък отчет."));
    }

    void sectionAndPositionTasks()
    {
        DelegateBed bed;
        bed.writeDoc(kChapter, kSkeleton);
        // The input is untidy on purpose: spaces and extra dots around a section number, a full
        // document id for the chapter, a position given once as a number and once as heading text
        // with spaces.
        const ToolResult r =
            bed.run("delegate_tp", tasks({parts("1", {" 1.1.. "}), parts("tp/glava-01", {}, {4, " Позиция 5 "})}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QJsonArray entries = r.job.value("tasks").toArray();
        QCOMPARE(entries.size(), 2);
        const QJsonObject first = entries.at(0).toObject();
        QCOMPARE(first.value("label").toString(), QStringLiteral("гл. 01 · 1.1 Подход"));
        // " 1.1.. " is stored as the clean number 1.1 together with the heading it was found
        // under.
        QCOMPARE(first.value("scope").toObject(),
                 QJsonObject({{"chapter", kChapter},
                              {"sections", QJsonArray{QJsonObject{{"number", "1.1"}, {"title", "Подход"}}}}}));
        QVERIFY(first.value("brief").toString().contains(
            QStringLiteral("\n- раздел 1.1 „Подход“ (read_document с section: \"1.1\")\n\n")));
        const QJsonObject second = entries.at(1).toObject();
        QCOMPARE(second.value("label").toString(), QStringLiteral("гл. 01 · поз. 4, Позиция 5"));
        // Positions go into the scope just as they were given, spaces included, while the label
        // above shows them trimmed.
        QCOMPARE(second.value("scope").toObject().value("positions").toArray(), QJsonArray({4, " Позиция 5 "}));
        const QString brief = second.value("brief").toString();
        QVERIFY2(brief.startsWith(QStringLiteral("Подагент 2 от 2.")), qPrintable(brief));
        // Section numbers are counted from the headings. In kSkeleton „Технология“ is the second
        // level-2 heading, 1.2, so the two level-3 headings below it become 1.2.1 and 1.2.2.
        QVERIFY2(brief.contains(QStringLiteral("- карта поз. 4 — „Изкопи (поз. 4)“ (раздел 1.2.1)\n- „Позиция 5“ — "
                                               "„Позиция 5“ (раздел 1.2.2)\n")),
                 qPrintable(brief));
    }

    // Variant B: the sample chapter in progress may be split by sections,
    // and the job carries the follow-up and exact positions.
    void variantBSampleChapterBySections()
    {
        DelegateBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант Б")});
        bed.writeDoc("tp/iziskvania", kThreeRequirements);
        bed.writeDoc(kChapter, kSkeleton);
        // Both spellings, "01" and "glava-1", mean chapter 1. Sections 1.1 and 1.2 share no lines,
        // so the overlap check lets them through, and the chapter needs no approval because
        // neither task is whole.
        const ToolResult r = bed.run("delegate_tp", tasks({parts("01", {"1.1"}), parts("glava-1", {"1.2"})}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // One tool more than the 19 of an ordinary job, as in the "variant B" row of rules_data().
        QCOMPARE(r.job.value("tools").toArray().size(), 20);
        QVERIFY(r.job.value("next").toString().startsWith(QStringLiteral("Следва: прегледай съгласуваността")));
        for (const QJsonValue &entry : r.job.value("tasks").toArray()) {
            // The flag has to be in the scope of each task, since every sub-agent gets its own
            // scope and not the job's.
            QVERIFY(entry.toObject().value("scope").toObject().value("tochniPozicii").toBool());
            QVERIFY(entry.toObject().value("brief").toString().contains(
                QStringLiteral("Това е главата-образец на ТП — по нея ще се пишат останалите")));
        }
    }

    // An approved chapter (even at an older version) lifts the sample rule
    // and is named in every brief.
    void approvedSampleIsNamed()
    {
        DelegateBed bed;
        bed.writeDoc("tp/iziskvania", kThreeRequirements);
        bed.writeDoc(kChapter, kSkeleton);
        bed.approve(kChapter);
        // This edit leaves the newest version of the chapter unapproved. The map is treated more
        // strictly: there an edit after the approval blocks the call, as the "map unapproved" row
        // shows.
        bed.writeDoc(kChapter, kSkeleton + QStringLiteral("\nОще.\n"));
        const ToolResult r = bed.run("delegate_tp", tasks({whole("2"), whole("3")}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QJsonArray entries = r.job.value("tasks").toArray();
        QCOMPARE(entries.at(1).toObject().value("label").toString(),
                 QStringLiteral("гл. 03 (цялата) · Контрол на качеството"));
        for (const QJsonValue &entry : entries)
            QVERIFY(entry.toObject().value("brief").toString().contains(
                QStringLiteral("Одобрената от потребителя глава-образец: tp/glava-01 — пиши в нейния стил")));
    }

    void longBriefAndLabelAreCut()
    {
        DelegateBed bed;
        // The title has 90 letters and the label keeps 70 of them, so the cut has to fall inside
        // the title.
        bed.writeDoc("tp/iziskvania", QStringLiteral("# ") + QString(90, QChar(u'ж')) + QStringLiteral("\nТекст.\n"));
        QJsonObject task = whole("1");
        // A brief that is too long is shortened and the job still starts, unlike a list with too
        // many tasks, which is refused whole.
        task.insert("brief", QString(DelegateTpTool::MaxBriefChars + 500, QChar(u'б')));
        const ToolResult r = bed.run("delegate_tp", tasks({task}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QJsonObject entry = r.job.value("tasks").toArray().first().toObject();
        QCOMPARE(entry.value("label").toString(), QStringLiteral("гл. 01 (цялата) · ") + QString(70, QChar(u'ж')));
        // The two checks belong together: a run of exactly MaxBriefChars letters closed by a blank
        // line is there, and a run one letter longer is not, so the cut falls exactly at the
        // limit.
        QVERIFY(entry.value("brief").toString().contains(QString(DelegateTpTool::MaxBriefChars, QChar(u'б')) + "\n\n"));
        QVERIFY(!entry.value("brief").toString().contains(QString(DelegateTpTool::MaxBriefChars + 1, QChar(u'б'))));
    }

    // The clause follows the unified flag: copy the material without it, retell it with it. The
    // two additions follow variantB and unified independently of each other.
    void rules_data()
    {
        QTest::addColumn<bool>("variantB");
        QTest::addColumn<bool>("unified");
        QTest::addColumn<bool>("fixes");
        QTest::addColumn<int>("tools");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<bool>("bAddition");
        QTest::addColumn<bool>("styleAddition");
        const QString copy = QStringLiteral("материалът се КОПИРА от базата");
        const QString retell = QStringLiteral("материалът се ВЗИМА от базата и се ПРЕРАЗКАЗВА ВЕДНАГА");
        QTest::newRow("neither") << false << false << false << 19 << copy << false << false;
        // Without variant B the third flag changes nothing: the row expects the same as "neither".
        QTest::newRow("fixes without B") << false << false << true << 19 << copy << false << false;
        QTest::newRow("unified") << false << true << false << 20 << retell << false << true;
        QTest::newRow("variant B") << true << false << false << 20 << copy << true << false;
        // The tool count stays at 20 with both flags on, so the extra tools of the two flags do
        // not add up.
        QTest::newRow("both") << true << true << false << 20 << retell << true << true;
    }

    void rules()
    {
        QFETCH(bool, variantB);
        QFETCH(bool, unified);
        QFETCH(bool, fixes);
        QFETCH(int, tools);
        QFETCH(QString, clause);
        QFETCH(bool, bAddition);
        QFETCH(bool, styleAddition);
        const QString text = tp::subagentRules(variantB, unified, fixes);
        QVERIFY(text.startsWith(QStringLiteral("ТИ СИ ПОДАГЕНТ НА ZM OFFICE. Главният агент раздели")));
        QVERIFY(text.contains(QStringLiteral("Главното правило и методът важат изцяло: ") + clause));
        // indexOf() gives -1 for a missing text, so `>= 0` turns the position into "present". The
        // positions themselves are needed below, where the variant B part has to come before the
        // style part.
        const qsizetype b = text.indexOf(QStringLiteral("\nБЪРЗО ТЕХНИЧЕСКО"));
        const qsizetype style = text.indexOf(QStringLiteral("\nЕДИНЕН СТИЛ"));
        QCOMPARE(b >= 0, bAddition);
        QCOMPARE(style >= 0, styleAddition);
        if (bAddition && styleAddition)
            QVERIFY(b < style);
        // The tool list depends on two flags only; the third one changes the rules but not the
        // tools.
        QCOMPARE(tp::subagentTools(variantB, unified).size(), tools);
    }

    // With variant B and the third flag both on, the rules are a separate text and not the usual
    // one with additions. The unified flag then makes no difference, and neither of the two
    // additions may appear.
    void fixesRulesStandAlone()
    {
        const QString fixes = tp::subagentRules(true, true, true);
        QCOMPARE(fixes, tp::subagentRules(true, false, true));
        QVERIFY(fixes.startsWith(QStringLiteral("ТИ СИ ПОДАГЕНТ НА ZM OFFICE. Техническото предложение е написано;")));
        QVERIFY(fixes.endsWith(QStringLiteral("кои грешки са поправени, кои остават и защо.")));
        QVERIFY(!fixes.contains(QStringLiteral("ЕДИНЕН СТИЛ")));
        QVERIFY(!fixes.contains(QStringLiteral("БЪРЗО ТЕХНИЧЕСКО")));
    }
};

ZMO_TEST(TestDelegateTp)
#include "tst_delegatetp.moc"
