/*
 * Checks how chat messages, their content blocks and model descriptions are saved to JSON and read
 * back, and how token usage is summed. The message and model tests build a record by hand or from
 * a JSON literal, then look at the keys written by toJson and at the record fromJson returns.
 * Where a key may be left out, its presence is tested as well as its value, because the saved form
 * is part of what must stay stable. The usage test feeds UsageLog directly and reads the summed
 * row. The tests share no state, so they can run in any order.
 */
#include "llm/records.h"
#include "llm/usagelog.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

// Qt Test runs the private slots as tests, except that a slot ending in _data only fills the table
// for the slot of the same name without that ending.
class TestLlmRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void picturesSaveOnlyTheirCount()
    {
        llm::Message m;
        llm::ContentBlock text = llm::ContentBlock::makeText(QStringLiteral("виж"));
        // The bytes and the count are separate fields, so the test has to set both and keep them
        // in step by hand.
        text.images = {QByteArray("png-1"), QByteArray("png-2")};
        text.imageCount = 2;
        llm::ContentBlock reply;
        reply.kind = llm::ContentBlock::ToolReply;
        reply.toolId = QStringLiteral("t1");
        reply.text = QStringLiteral("готово");
        reply.images = {"a", "b", "c"};
        reply.imageCount = 3;
        m.blocks = {text, reply};

        const QJsonObject saved = m.toJson();
        const QByteArray json = QJsonDocument(saved).toJson(QJsonDocument::Compact);
        QVERIFY(!json.contains("png-1"));
        const QJsonArray blocks = saved.value(QStringLiteral("blocks")).toArray();
        // toInt() gives 0 for a missing key, so a count that was not written fails here too.
        QCOMPARE(blocks.at(0).toObject().value(QStringLiteral("imageCount")).toInt(), 2);
        QCOMPARE(blocks.at(1).toObject().value(QStringLiteral("imageCount")).toInt(), 3);

        const llm::Message back = llm::Message::fromJson(saved);
        QCOMPARE(back.blocks.size(), 2);
        // The loaded block has a count of 2 but no bytes. Saving it again must therefore take the
        // number from imageCount, since the size of images would now give 0.
        QVERIFY(back.blocks.at(0).images.isEmpty());
        QCOMPARE(back.blocks.at(0).imageCount, 2);
        QCOMPARE(back.blocks.at(1).kind, llm::ContentBlock::ToolReply);
        QCOMPARE(back.blocks.at(1).toolId, QStringLiteral("t1"));
        // Saved again, the count stays what it was.
        QCOMPARE(back.toJson().value(QStringLiteral("blocks")).toArray().at(0).toObject()
                     .value(QStringLiteral("imageCount")).toInt(), 2);
    }

    void blockKeysWrittenOnlyWhenSet()
    {
        llm::Message m;
        m.role = llm::Message::Assistant;
        llm::ContentBlock use;
        use.kind = llm::ContentBlock::ToolUse;
        use.toolId = QStringLiteral("c1");
        use.toolName = QStringLiteral("calc");
        use.inputValid = false;
        llm::ContentBlock text = llm::ContentBlock::makeText(QStringLiteral("x"));
        // Input on a text block is set on purpose: toJson must leave it out, because the kind
        // decides whether the key is written, not whether the field holds something.
        text.input = QJsonObject{{QStringLiteral("a"), 1}};
        llm::ContentBlock unknown;
        // The number 7 is cast in to show that a kind is carried through saving and loading as a
        // plain number and is not replaced by a default.
        unknown.kind = static_cast<llm::ContentBlock::Kind>(7);
        unknown.text = QStringLiteral("?");
        m.blocks = {use, text, unknown};

        const QJsonArray blocks = m.toJson().value(QStringLiteral("blocks")).toArray();
        const QJsonObject u = blocks.at(0).toObject();
        // A missing key reads as Undefined, which equals neither an empty object nor false. These
        // two comparisons therefore also prove that a tool use writes its input when it is empty
        // and its inputValid when it is false.
        QCOMPARE(u.value(QStringLiteral("input")), QJsonValue(QJsonObject()));
        QCOMPARE(u.value(QStringLiteral("inputValid")), QJsonValue(false));
        QVERIFY(!u.contains(QStringLiteral("isError")));
        QVERIFY(!u.contains(QStringLiteral("imageCount")));
        QVERIFY(!blocks.at(1).toObject().contains(QStringLiteral("input")));
        QVERIFY(!blocks.at(1).toObject().contains(QStringLiteral("inputValid")));

        const llm::Message back = llm::Message::fromJson(m.toJson());
        QCOMPARE(back.role, llm::Message::Assistant);
        QCOMPARE(back.blocks.at(0).inputValid, false);
        QCOMPARE(back.blocks.at(0).toolName, QStringLiteral("calc"));
        QCOMPARE(static_cast<int>(back.blocks.at(2).kind), 7);
        QCOMPARE(back.blocks.at(2).text, QStringLiteral("?"));
    }

    void roleAndRawReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("rawNull");
        // Role text is matched exactly or falls back: "User" with a capital and "tool" both end up
        // as 0, and neither makes the reading fail.
        QTest::newRow("capital User") << QByteArray(R"({"role":"User","blocks":[]})") << 0 << true;
        QTest::newRow("tool") << QByteArray(R"({"role":"tool"})") << 0 << true;
        // An empty raw array is still a value. It must stay apart from an absent key, which reads
        // as null.
        QTest::newRow("assistant") << QByteArray(R"({"role":"assistant","raw":[]})") << 1 << false;
        QTest::newRow("system") << QByteArray(R"({"role":"system","blocks":[5]})") << 2 << true;
    }
    void roleAndRawReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, role);
        QFETCH(bool, rawNull);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        const llm::Message m = llm::Message::fromJson(o);
        QCOMPARE(static_cast<int>(m.role), role);
        QCOMPARE(m.raw.isNull(), rawNull);
        const QJsonObject again = m.toJson();
        // Raw is written back only if it was there when read, so loading and saving does not add
        // the key.
        QCOMPARE(again.contains(QStringLiteral("raw")), !rawNull);
        if (!rawNull)
            QCOMPARE(again.value(QStringLiteral("raw")), QJsonValue(QJsonArray()));
        // a non-object element becomes an all-default block, nothing is dropped
        QCOMPARE(m.blocks.size(), o.value(QStringLiteral("blocks")).toArray().size());
    }

    // The text is joined in block order with no separator: "a" from thinking and "z" from the tool
    // use are skipped, leaving "b" and "c" as "bc".
    void textJoinsOnlyTextBlocks()
    {
        llm::Message m;
        llm::ContentBlock thinking;
        thinking.kind = llm::ContentBlock::Thinking;
        thinking.text = QStringLiteral("a");
        llm::ContentBlock use;
        use.kind = llm::ContentBlock::ToolUse;
        use.text = QStringLiteral("z");
        m.blocks = {thinking, llm::ContentBlock::makeText(QStringLiteral("b")), use,
                    llm::ContentBlock::makeText(QStringLiteral("c"))};
        QCOMPARE(m.text(), QStringLiteral("bc"));
    }

    void modelInfoForms()
    {
        // With no keys at all, tools is the one flag that starts as true, so a model is taken to
        // support tools unless its record says otherwise. A default Request must agree.
        const llm::ModelInfo empty = llm::ModelInfo::fromJson({});
        QVERIFY(empty.tools);
        QVERIFY(!empty.vision && !empty.adaptiveThinking && !empty.thinkingToggle);
        QCOMPARE(empty.contextWindow, 0);
        QVERIFY(empty.id.isEmpty() && empty.efforts.isEmpty());
        QVERIFY(llm::Request().info.tools);

        const llm::ModelInfo m = llm::ModelInfo::fromJson(QJsonDocument::fromJson(
            R"({"id":"m1","contextWindow":2.5,"maxOutput":-3.7,"tools":false,
                "efforts":["low",3,"high"],"created":"2026"})").object());
        // Fractions are cut toward zero and negative values are kept: 2.5 becomes 2 and -3.7
        // becomes -3, where rounding down would give -4. QJsonValue::toInt() alone would not do,
        // as it returns its default for a number that is not whole.
        QCOMPARE(m.contextWindow, 2);
        QCOMPARE(m.maxOutput, -3);
        QVERIFY(!m.tools);
        // The number 3 turns into an empty string instead of being removed, so the later entries
        // keep their positions.
        QCOMPARE(m.efforts, (QStringList{QStringLiteral("low"), QString(), QStringLiteral("high")}));

        const QJsonObject saved = m.toJson();
        QCOMPARE(saved.size(), 11);
        const llm::ModelInfo back = llm::ModelInfo::fromJson(saved);
        // The comparison is with the first saved form, not with the literal above, whose 2.5 and
        // -3.7 are already changed by reading.
        QCOMPARE(back.toJson(), saved);

        const QVariantMap v = m.toVariant();
        QCOMPARE(v.size(), 10);
        // The literal has no name, so the id stands in for it.
        QCOMPARE(v.value(QStringLiteral("name")).toString(), QStringLiteral("m1"));
        QVERIFY(!v.contains(QStringLiteral("created")));
    }

    // Counts below 0 are not counted; sums stop at the 64-bit limit.
    void usageLogSaturates()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        UsageLog log(nullptr);
        llm::Usage huge;
        huge.input = max;
        huge.output = max - 1;
        // If -5 were added on both calls, the later max would bring the sum only to max - 10, so
        // the final check on cacheRead would fail.
        huge.cacheRead = -5;
        log.record(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("m"), huge);
        log.record(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("m"), huge);
        // Input and output are already at the limit when this record arrives. Adding -10 and -1
        // would pull them below max, so the row shows that negative counts are skipped even after
        // saturation.
        llm::Usage negative;
        negative.input = -10;
        negative.output = -1;
        negative.promptTotal = 1;
        negative.cacheRead = max;
        negative.cacheWrite = max;
        log.record(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("m"), negative);
        // The three calls pass the same three strings and so share one row. The request count
        // still goes up for the record with negative counts.
        QCOMPARE(log.rows().size(), 1);
        const UsageLog::Row row = log.rows().at(0);
        QCOMPARE(row.requests, 3);
        QCOMPARE(row.input, max);
        QCOMPARE(row.output, max);
        QCOMPARE(row.cacheRead, max);
        QCOMPARE(row.cacheWrite, max);
    }
};

ZMO_TEST(TestLlmRecords)
#include "tst_records.moc"
