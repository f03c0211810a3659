/*
 * Checks how skills::parseFlow turns chart text into nodes, edges and error messages, how
 * flowToVariant passes the result on, and that the chart of each skill obeys the same format. The
 * first tests feed short made-up texts; the last two take their ids from skills::all(), so a new
 * skill is picked up here by itself. Parsing does not stop at an error: messages gather in
 * Flow::errors while nodes and edges are still kept. The Bulgarian messages are compared word for
 * word, so rewording one means changing it here too.
 */
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "support/testmain.h"

#include <QTest>

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot named without that ending. Because this Q_OBJECT class lives in a .cpp, its moc output must
// be included at the end of the file.
class TestSkillFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        const QString ok = QStringLiteral("ai a 0,0: А\nai b 1,0: Б\n");

        QTest::newRow("empty") << "" << QStringList{"няма възли"};
        QTest::newRow("comments only") << "# x\n\n   # y\n" << QStringList{"няма възли"};
        // A rejected line adds no node, so the closing message about having no nodes follows the
        // line's own error.
        QTest::newRow("unrecognised") << "foo bar"
                                      << QStringList{"ред 1: не е възел, стрелка, title: или lead: — „foo bar“",
                                                     "няма възли"};
        QTest::newRow("unrecognised long, counts comment lines")
            << "# c\n\n" + QString(70, QChar(0x0436)) + "\n" + ok
            << QStringList{"ред 3: не е възел, стрелка, title: или lead: — „" + QString(60, QChar(0x0436))
                           + "“"};
        QTest::newRow("node with empty title")
            << ok + "ai c 2,0:"
            << QStringList{"ред 3: не е възел, стрелка, title: или lead: — „ai c 2,0:“"};
        QTest::newRow("unknown kind") << ok + "box c 2,0: В" << QStringList{"ред 3: непознат вид „box“"};
        // The arrow after the duplicate adds no second error, because the id "a" still resolves.
        QTest::newRow("duplicate id") << ok + "ai a 2,0: В\na -> b"
                                      << QStringList{"ред 3: възелът „a“ вече го има"};
        // All three nodes share row 1, column -1. The second is told that "a" holds the place and
        // the third that "b" does, so a node takes over the place even when it is reported for it.
        QTest::newRow("third on held place names second")
            << "ai a 1,-1: А\nai b 1,-1: Б\nai c 1,-1: В"
            << QStringList{"ред 2: мястото 1,-1 е заето от „a“", "ред 3: мястото 1,-1 е заето от „b“"};
        QTest::newRow("indent before node") << "title: T\n  - x\n" + ok
                                            << QStringList{"ред 2: отстъп без възел"};
        // A lead line or an arrow ends the current node, so an indented line after it has nothing
        // to belong to, even though nodes came earlier.
        QTest::newRow("indent after lead") << ok + "lead: L\n  - x"
                                           << QStringList{"ред 4: отстъп без възел"};
        QTest::newRow("indent after arrow") << ok + "a -> b\n  @ t"
                                            << QStringList{"ред 4: отстъп без възел"};
        // Indentation is judged before the keyword: under a node this is a malformed detail line,
        // not a title.
        QTest::newRow("indented title line") << ok + "  title: x"
                                             << QStringList{"ред 3: редът под възела започва с „- “ "
                                                            "(описание) или „@ “ (инструменти)"};
        QTest::newRow("dangling arrow") << ok + "a -> b ->" << QStringList{"ред 3: стрелка без край"};
        QTest::newRow("missing node") << ok + "a -> zz"
                                      << QStringList{"стрелка a → zz: няма възел „zz“"};
        QTest::newRow("self arrow") << ok + "a -> a" << QStringList{"стрелка a → a към себе си"};
        // Both ends are looked up separately and the self check runs as well, so one arrow gives
        // three messages, the first two identical.
        QTest::newRow("self arrow of missing node")
            << ok + "q -> q"
            << QStringList{"стрелка q → q: няма възел „q“", "стрелка q → q: няма възел „q“",
                           "стрелка q → q към себе си"};
        // The side mark counts only at the very end of the line. Placed before the colon it
        // becomes part of the target id, here "b {r}".
        QTest::newRow("side mark before label")
            << ok + "a -> b {r}: да" << QStringList{"стрелка a → b {r}: няма възел „b {r}“"};
        QTest::newRow("unicode indent") << ok + QString(QChar(0x00A0)) + "- x"
                                        << QStringList();
        QTest::newRow("crlf") << "title: T\r\nai a 0,0: А\r\n  - x\r\n" << QStringList();
    }

    // Compares the whole list, so an extra, missing or reordered message fails the row.
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        QCOMPARE(skills::parseFlow(text).errors, errors);
    }

    // One chart that mixes the lenient cases with a single bad line, to show that the rest of the
    // text survives that error.
    void fullChart()
    {
        const skills::Flow f = skills::parseFlow(QStringLiteral(
            "title: Първо\n"
            "lead: Увод\n"
            "title:  Заглавие  \n"
            "start s 0,0: Искане\n"
            "  - ред едно\n"
            "  ? грешен ред\n"
            "  - ред две\n"
            "  @ a_tool, b_tool c_tool,,a_tool\n"
            "check k 1 , -1 :  Проверка?\n"
            "end e 99999999999,2: Край\n"
            "s -> k -> e: да: и още -> нещо {r}\n"
            "k-->e\n"
            "e ~~ s {l}\n"));
        // A repeated title replaces the earlier one, and the spaces around it are trimmed.
        QCOMPARE(f.title, QStringLiteral("Заглавие"));
        QCOMPARE(f.lead, QStringLiteral("Увод"));
        QCOMPARE(f.errors, QStringList{"ред 6: редът под възела започва с „- “ (описание) или „@ “ (инструменти)"});
        QCOMPARE(f.nodes.size(), 3);
        const skills::FlowNode &s = f.nodes.at(0);
        QCOMPARE(s.kind, QStringLiteral("start"));
        // The bad line between the two details does not detach the node: the second detail still
        // reaches it.
        QCOMPARE(s.detail, QStringList({"ред едно", "ред две"}));
        // Tools split on commas and spaces alike. The empty entry between two commas is dropped,
        // but the repeated a_tool is kept.
        QCOMPARE(s.tools, QStringList({"a_tool", "b_tool", "c_tool", "a_tool"}));
        QCOMPARE(f.nodes.at(1).row, 1);
        QCOMPARE(f.nodes.at(1).col, -1);
        QCOMPARE(f.nodes.at(1).title, QStringLiteral("Проверка?"));
        // 99999999999 does not fit an int, so the row becomes 0 and no error is raised; the column
        // is still read as 2.
        QCOMPARE(f.nodes.at(2).row, 0); // beyond 32 bits
        QCOMPARE(f.nodes.at(2).col, 2);

        // The chain s -> k -> e makes two edges and the other two arrow lines one each.
        QCOMPARE(f.edges.size(), 4);
        const auto edge = [&](int i) {
            const skills::FlowEdge &e = f.edges.at(i);
            return QStringList{e.from, e.to, e.label, e.style, e.side};
        };
        // In a chain the side mark goes to both edges but the label only to the last. The label
        // starts at the first colon, so the later colon and arrow in it are plain text.
        QCOMPARE(edge(0), QStringList({"s", "k", "", "", "r"}));
        QCOMPARE(edge(1), QStringList({"k", "e", "да: и още -> нещо", "", "r"}));
        QCOMPARE(edge(2), QStringList({"k", "e", "", "dash", ""}));
        QCOMPARE(edge(3), QStringList({"e", "s", "", "rule", "l"}));
    }

    void variant()
    {
        // "box" is not a known kind, so this text has errors and "ok" comes out false. The nodes
        // are kept and counted under that kind all the same.
        const skills::Flow f = skills::parseFlow(
            QStringLiteral("ai a 0,0: А\nbox b 0,1: Б\nbox c 0,2: В\na -> b: да\n"));
        const QVariantMap m = skills::flowToVariant(QStringLiteral("x"), f);
        QStringList keys = m.keys();
        keys.sort();
        QCOMPARE(keys, QStringList({"counts", "edges", "id", "lead", "nodes", "ok", "title"}));
        QCOMPARE(m.value("ok").toBool(), false);
        QCOMPARE(m.value("counts").toMap().value("box").toInt(), 2);
        QCOMPARE(m.value("counts").toMap().value("ai").toInt(), 1);
        const QVariantMap n = m.value("nodes").toList().at(1).toMap();
        QCOMPARE(n.value("col").toInt(), 1);
        QCOMPARE(n.value("kind").toString(), QStringLiteral("box"));
        QCOMPARE(m.value("edges").toList().at(0).toMap().value("label").toString(),
                 QStringLiteral("да"));

        // An id without a chart gives a Flow holding one error, which converts to empty
        // collections rather than missing keys.
        const skills::Flow missing = skills::flow(QStringLiteral("no-such-skill"));
        QCOMPARE(missing.errors, QStringList{"няма блоксхема за „no-such-skill“"});
        const QVariantMap mm = skills::flowToVariant(QStringLiteral("no-such-skill"), missing);
        QCOMPARE(mm.value("ok").toBool(), false);
        QVERIFY(mm.value("nodes").toList().isEmpty());
        QVERIFY(mm.value("edges").toList().isEmpty());
        QVERIFY(mm.value("counts").toMap().isEmpty());
    }

    void resourceCharts_data()
    {
        QTest::addColumn<QString>("id");
        for (const skills::Skill &s : skills::all())
            QTest::newRow(qPrintable(s.id)) << s.id;
    }

    // Every skill has a chart that parses cleanly, with a title, a lead, a
    // start and a result, and boxes within the grid the view draws.
    void resourceCharts()
    {
        QFETCH(QString, id);
        const skills::Flow f = skills::flow(id);
        // Also catches a skill that has no chart, since skills::flow reports that as an error.
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QVERIFY(!f.title.isEmpty());
        QVERIFY(!f.lead.isEmpty());
        QVERIFY(f.nodes.size() >= 6 && f.nodes.size() <= 45);
        QVERIFY(f.edges.size() <= 52);
        QStringList kinds;
        for (const skills::FlowNode &n : f.nodes) {
            kinds << n.kind;
            QVERIFY(n.row >= 0 && n.row <= 26);
            QVERIFY(n.col >= -1 && n.col <= 2);
            // Reads as an implication: a "par" node may occur only in charts whose skill id starts
            // with "tp".
            QVERIFY2(n.kind != QLatin1String("par") || id.startsWith(QLatin1String("tp")),
                     qPrintable(n.id));
        }
        QVERIFY(kinds.contains(QStringLiteral("start")));
        QVERIFY(kinds.contains(QStringLiteral("end")));
    }

    void resourceChartsTogether()
    {
        // across all charts every kind, every arrow style and both sides occur
        QSet<QString> kinds, styles, sides;
        for (const skills::Skill &s : skills::all()) {
            const skills::Flow f = skills::flow(s.id);
            for (const skills::FlowNode &n : f.nodes)
                kinds.insert(n.kind);
            for (const skills::FlowEdge &e : f.edges) {
                styles.insert(e.style);
                sides.insert(e.side);
            }
        }
        // An exact count: a tenth kind used in a chart fails here just as a dropped one does.
        QCOMPARE(kinds.size(), 9);
        QCOMPARE(styles, QSet<QString>({"", "dash", "rule"}));
        QCOMPARE(sides, QSet<QString>({"", "l", "r"}));
    }
};

ZMO_TEST(TestSkillFlow)
#include "tst_skillflow.moc"
