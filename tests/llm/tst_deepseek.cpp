/*
 * Checks what the provider sends to DeepSeek, from its model table to the finished HTTP request.
 * The tests build messages with the small helpers below, hand them to convertMessages() or
 * buildBody(), and compare the result as compact JSON text. That comparison is stable because
 * QJsonObject keeps its keys sorted. A recurring subject is the picture window: older pictures
 * drop out of a long conversation and a note in the text takes their place. One test sends a real
 * request to a local server, which it reaches by setting ZMO_DEEPSEEK_BASE before the provider
 * starts.
 */
#include "llm/deepseekprovider.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// requestOnTheWire() sends this key and expects it back in the Authorization header after "Bearer
// ".
const QString kDsKey = QStringLiteral("sk-ds-test-0123456789abcdef");

llm::Message dsText(llm::Message::Role role, const QString &text)
{
    llm::Message m;
    m.role = role;
    m.blocks = {llm::ContentBlock::makeText(text)};
    return m;
}

// With pictures above 0 the block carries that many images and the imageCount argument is ignored.
// With pictures at 0 the block has no image data but can still claim a count, which is how the
// tests describe a result whose pictures have been dropped: dsReply(id, text, 0, 2) once had two.
llm::ContentBlock dsReply(const QString &id, const QString &text, int pictures, int imageCount = 0)
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolReply;
    b.toolId = id;
    b.text = text;
    // The bytes differ by position ("png0", "png1", ...), so a test can tell from the base64 text
    // which picture of a result was sent.
    for (int i = 0; i < pictures; ++i)
        b.images.append(QByteArray("png") + QByteArray::number(i));
    b.imageCount = pictures > 0 ? pictures : imageCount;
    return b;
}

// Tool results travel inside a message with the User role here; convertMessages() is what splits
// them into separate "tool" messages.
llm::Message dsUser(const QList<llm::ContentBlock> &blocks)
{
    llm::Message m;
    m.role = llm::Message::User;
    m.blocks = blocks;
    return m;
}

// A value that is neither array nor object becomes an empty object and prints as {}, so a missing
// key shows up as a mismatch in the comparison and not as a crash.
QString dsJson(const QJsonValue &v)
{
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// The "content" of every "tool" message, and the number of picture parts.
struct DsPictureView
{
    explicit DsPictureView(const QJsonArray &out)
    {
        for (const QJsonValue &v : out) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("role")).toString() == QLatin1String("tool"))
                toolContents << o.value(QStringLiteral("content")).toString();
            // toArray() on a plain string gives an empty array, so messages whose content is text
            // alone add nothing to the count.
            for (const QJsonValue &part : o.value(QStringLiteral("content")).toArray()) {
                if (part.toObject().value(QStringLiteral("type")).toString() == QLatin1String("image_url"))
                    ++parts;
            }
        }
    }
    QStringList toolContents;
    int parts = 0;
};

// The notes start with a line break because they are appended to the tool result's own text. This
// one is expected when the result's pictures are all inside the window; one picture outside it is
// enough to get the older note instead.
const QString kDsSentNote = QStringLiteral("\n[Картинката е в следващото съобщение.]");
const QString kDsOlderNote =
    QStringLiteral("\n[По-стара картинка — вече не е в разговора; при нужда я поискай наново.]");

} // namespace

// Qt Test feeds each row of a function ending in _data to the slot of the same name without that
// ending. Because a Q_OBJECT class defined in a .cpp file needs its moc output in the same
// translation unit, the .moc include at the end has to stay.
class TestDeepSeekRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and after each data row, also when one fails, so a base
    // address set by one test can't leak into the next.
    void cleanup() { qunsetenv("ZMO_DEEPSEEK_BASE"); }

    // Creates the provider through the factory by its id, as a caller would, and pins the defaults
    // that other tests rely on: 32768 tokens and effort "high" come back in body_data().
    void identity()
    {
        QObject parent;
        LlmProvider *p = LlmProvider::create(QStringLiteral("deepseek"), &parent);
        QVERIFY(p);
        QCOMPARE(p->parent(), &parent);
        QCOMPARE(p->id(), QStringLiteral("deepseek"));
        QCOMPARE(p->name(), QStringLiteral("DeepSeek"));
        QCOMPARE(p->defaultModel(), QStringLiteral("deepseek-flash"));
        QCOMPARE(p->defaultEffort(), QStringLiteral("high"));
        QCOMPARE(p->defaultMaxTokens(), 32768);
        QVERIFY(!p->isBusy());
        const QList<llm::ModelInfo> builtIn = p->fallbackModels();
        QCOMPARE(builtIn.size(), 2);
        // The whole object is compared, so a field added to ModelInfo::toJson() or a changed limit
        // breaks this test as well as the matching one in modelList().
        QCOMPARE(builtIn[0].toJson(),
                 QJsonDocument::fromJson(
                     R"({"id":"deepseek-flash","name":"DeepSeek-V4.1-Flash","contextWindow":1048576,"maxOutput":393216,"vision":true,"tools":true,"adaptiveThinking":false,"thinkingToggle":true,"efforts":["low","high","max"],"defaultEffort":"high","created":""})")
                     .object());
        QCOMPARE(builtIn[1].id, QStringLiteral("deepseek-v4-pro"));
        QCOMPARE(builtIn[1].name, QStringLiteral("DeepSeek-V4-Pro"));
        QVERIFY(!builtIn[1].vision);
        // every listed model is offered
        QCOMPARE(p->shownModels(builtIn).size(), 2);
    }

    // Several names lead to one canonical id. A name that isn't an alias comes back unchanged, and
    // the match is case-sensitive, so "DeepSeek-Chat" is not treated as "deepseek-chat".
    void canonicalIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("chat") << "deepseek-chat" << "deepseek-flash";
        QTest::newRow("reasoner") << "deepseek-reasoner" << "deepseek-flash";
        QTest::newRow("v4 flash") << "deepseek-v4-flash" << "deepseek-flash";
        QTest::newRow("vision exp") << "deepseek-v4-flash-vision-exp" << "deepseek-flash";
        QTest::newRow("flash") << "deepseek-flash" << "deepseek-flash";
        QTest::newRow("pro") << "deepseek-v4-pro" << "deepseek-v4-pro";
        QTest::newRow("case-sensitive") << "DeepSeek-Chat" << "DeepSeek-Chat";
        QTest::newRow("empty") << "" << "";
    }
    void canonicalIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, canonical);
        DeepSeekProvider p;
        QCOMPARE(p.canonicalModelId(id), canonical);
    }

    // Up to 16 pictures are all sent. Beyond that the first sent index is a multiple of 8 and
    // moves when the total reaches the next multiple: 17 to 23 pictures start at 8, 24 to 31 at
    // 16. So 23 pictures send 15 and the 24th cuts that to 8, while adding a picture between two
    // steps leaves the earlier choice as it was.
    void picturesWindow_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("first");
        // The rows sit on both sides of each step, where an off-by-one would show; the total
        // doubles as the row name.
        for (const auto &[total, first] : QList<QPair<int, int>>{
                 {0, 0}, {1, 0}, {16, 0}, {17, 8}, {23, 8}, {24, 16}, {31, 16}, {32, 24}, {39, 24}, {40, 32}})
            QTest::addRow("%d", total) << total << first;
    }
    void picturesWindow()
    {
        QFETCH(int, total);
        QFETCH(int, first);
        QCOMPARE(DeepSeekProvider::firstSentImage(total), first);
    }

    // Model info that carries an id decides by its own vision flag, even against the built-in
    // table: "info decides" turns pictures off for deepseek-flash. Without such info the built-in
    // models are asked, after aliases are resolved, and an unknown model counts as blind.
    void seesImages_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("infoId");
        QTest::addColumn<bool>("infoVision");
        QTest::addColumn<bool>("sees");
        QTest::newRow("flash built-in") << "deepseek-flash" << "" << false << true;
        QTest::newRow("alias of flash") << "deepseek-chat" << "" << false << true;
        QTest::newRow("pro built-in") << "deepseek-v4-pro" << "" << false << false;
        QTest::newRow("unknown") << "deepseek-x" << "" << false << false;
        QTest::newRow("info decides") << "deepseek-flash" << "deepseek-flash" << false << false;
        QTest::newRow("info says yes") << "deepseek-x" << "deepseek-x" << true << true;
    }
    void seesImages()
    {
        QFETCH(QString, model);
        QFETCH(QString, infoId);
        QFETCH(bool, infoVision);
        QFETCH(bool, sees);
        llm::Request r;
        r.model = model;
        r.info.id = infoId;
        r.info.vision = infoVision;
        QCOMPARE(DeepSeekProvider::seesImages(r), sees);
    }

    // n tool results of one picture each: the first ones leave the window
    // in steps of 8 and say so.
    void toolPicturesWindow_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("16 all sent") << 16 << 0;
        QTest::newRow("17") << 17 << 8;
        QTest::newRow("24") << 24 << 16;
    }
    void toolPicturesWindow()
    {
        QFETCH(int, results);
        QFETCH(int, leftOut);
        QList<llm::Message> messages;
        // Each result gets a message of its own, so the test also shows that the window counts
        // pictures across the whole conversation and not per message.
        for (int i = 0; i < results; ++i)
            messages << dsUser({dsReply(QStringLiteral("t%1").arg(i), QStringLiteral("r%1").arg(i), 1)});
        const DsPictureView view(DeepSeekProvider::convertMessages(QString(), messages, true, true));
        // With 17 results, 8 are left out and 9 picture parts must remain. The tool messages
        // themselves all stay, since each result needs its answer; only the note at the end of the
        // text changes.
        QCOMPARE(view.parts, results - leftOut);
        QCOMPARE(view.toolContents.size(), results);
        for (int i = 0; i < results; ++i)
            QCOMPARE(view.toolContents[i], QStringLiteral("r%1").arg(i) + (i < leftOut ? kDsOlderNote : kDsSentNote));
    }

    // 7 single pictures, then one result of two (indexes 7 and 8), then 8
    // more: 17 in all, so index 7 is out and 8 is in.
    void resultHalfInsideTheWindow()
    {
        // An empty system prompt adds no message, so the seven results a0 to a6, whose pictures
        // are outside the window, fill out[0] to out[6]. The result "two" is therefore at out[7]
        // and its picture message at out[8].
        QList<llm::Message> messages;
        for (int i = 0; i < 7; ++i)
            messages << dsUser({dsReply(QStringLiteral("a%1").arg(i), QStringLiteral("a"), 1)});
        messages << dsUser({dsReply(QStringLiteral("two"), QStringLiteral("Чертеж"), 2)});
        for (int i = 0; i < 8; ++i)
            messages << dsUser({dsReply(QStringLiteral("b%1").arg(i), QStringLiteral("b"), 1)});
        const QJsonArray out = DeepSeekProvider::convertMessages(QString(), messages, true, true);
        // a0..a6 as tool messages only; then "two" and its user message
        QCOMPARE(out[7].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("Чертеж") + kDsOlderNote);
        // One caption text and one picture. The caption counts the pictures actually sent in the
        // message, so the second picture of the result is still number 1.
        const QJsonArray content = out[8].toObject().value(QStringLiteral("content")).toArray();
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Картинка 1 — към резултата „Чертеж“"));
        // "png1" proves that the later picture of the pair survived; sending "png0" would mean the
        // window was applied from the wrong end.
        QCOMPARE(content[1].toObject().value(QStringLiteral("image_url")).toObject().value(QStringLiteral("url")).toString(),
                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("png1").toBase64()));
    }

    // A user message with text and two tool-result pictures: the tool
    // messages first, then one user message with the captions, the text and
    // the picture parts.
    void captionsAndText()
    {
        // Longer than the 160 characters a caption keeps of a result's first line, so the cut and
        // the ellipsis are exercised.
        const QString longLine = QString(200, QLatin1Char('x'));
        llm::ContentBlock text = llm::ContentBlock::makeText(QStringLiteral("Виж"));
        // The text block stands before the results on purpose: in the output the tool messages
        // must still come first, and the text goes after the captions.
        const llm::Message m = dsUser({text, dsReply(QStringLiteral("t1"), QStringLiteral("  Лист   A1 \n подробно"), 1),
                                       dsReply(QStringLiteral("t2"), longLine + QStringLiteral("\nи още"), 1)});
        const QJsonArray out = DeepSeekProvider::convertMessages(QString(), {m}, false, true);
        // A caption takes the first line of the result with its whitespace collapsed: "  Лист   A1
        // " becomes "Лист A1". The tool message keeps the original text, spaces and second line
        // included.
        const QString caption2 = QStringLiteral("Картинка 2 — към резултата „%1“").arg(QString(160, QLatin1Char('x')) + QChar(0x2026));
        // Both picture parts hold cG5nMA==, the base64 of "png0", because dsReply() starts
        // numbering again for each result.
        const QString expected = dsJson(QJsonArray{
            QJsonObject{{"role", "tool"}, {"tool_call_id", "t1"}, {"content", QStringLiteral("  Лист   A1 \n подробно") + kDsSentNote}},
            QJsonObject{{"role", "tool"}, {"tool_call_id", "t2"}, {"content", longLine + QStringLiteral("\nи още") + kDsSentNote}},
            QJsonObject{{"role", "user"},
                        {"content",
                         QJsonArray{QJsonObject{{"type", "text"},
                                                {"text", QStringLiteral("Картинка 1 — към резултата „Лист A1“\n") + caption2
                                                             + QStringLiteral("\n\nВиж")}},
                                    QJsonObject{{"type", "image_url"},
                                                {"image_url", QJsonObject{{"url", "data:image/png;base64,cG5nMA=="}, {"detail", "high"}}}},
                                    QJsonObject{{"type", "image_url"},
                                                {"image_url", QJsonObject{{"url", "data:image/png;base64,cG5nMA=="}, {"detail", "high"}}}}}}}});
        QCOMPARE(dsJson(out), expected);
    }

    // The notes on pictures that are not sent, for tool results and for the
    // user's own attached pictures.
    void pictureNotes_data()
    {
        // The first column says whether the model takes pictures. For the reply and for the user's
        // text there is then a number of pictures with data and a remembered count, which matters
        // when there is no data left.
        QTest::addColumn<bool>("images");
        QTest::addColumn<int>("replyPictures");
        QTest::addColumn<int>("replyCount");
        QTest::addColumn<int>("textPictures");
        QTest::addColumn<int>("textCount");
        QTest::addColumn<QString>("toolContent");
        QTest::addColumn<QString>("userText");
        // A blind model gets this same note whether the result's picture data is still there or
        // already gone: that the model can't see pictures takes precedence over their being
        // dropped.
        const QString blind = QStringLiteral(
            "r\n[Картинката не е изпратена: избраният модел не приема картинки. Чертежи и снимки не се четат без "
            "картинка — СПРИ тази работа и кажи на потребителя да избере модел с картинки от бутона за модела под "
            "полето за задача (DeepSeek-V4.1-Flash или Claude). Не я замествай с друг източник, без да го кажеш.]");
        QTest::newRow("reply picture gone") << true << 0 << 1 << 0 << 0
                                            << "r\n[Картинката вече не е в разговора — при нужда я поискай наново.]" << "q";
        QTest::newRow("blind model, reply picture") << false << 1 << 0 << 0 << 0 << blind << "q";
        QTest::newRow("blind model, reply picture gone") << false << 0 << 2 << 0 << 0 << blind << "q";
        QTest::newRow("attached pictures gone") << true << 0 << 0 << 0 << 2 << "r"
                                                << "q\n[Приложените картинки вече не са в разговора — при нужда ги поискай наново.]";
        QTest::newRow("blind model, attached pictures") << false << 0 << 0 << 2 << 0 << "r"
                                                        << "q\n[Приложените картинки не са изпратени: избраният модел не приема картинки.]";
        // The control row: without pictures and without a remembered count neither text may gain a
        // note.
        QTest::newRow("no pictures") << true << 0 << 0 << 0 << 0 << "r" << "q";
    }
    void pictureNotes()
    {
        QFETCH(bool, images);
        QFETCH(int, replyPictures);
        QFETCH(int, replyCount);
        QFETCH(int, textPictures);
        QFETCH(int, textCount);
        QFETCH(QString, toolContent);
        QFETCH(QString, userText);
        llm::ContentBlock text = llm::ContentBlock::makeText(QStringLiteral("q"));
        for (int i = 0; i < textPictures; ++i)
            text.images << QByteArray("p");
        // Same rule as in dsReply(): real pictures set the count, otherwise the row's remembered
        // count is used.
        text.imageCount = textPictures > 0 ? textPictures : textCount;
        const llm::Message m = dsUser({dsReply(QStringLiteral("t"), QStringLiteral("r"), replyPictures, replyCount), text});
        const QJsonArray out = DeepSeekProvider::convertMessages(QString(), {m}, true, images);
        // The tool message and the user message. With no picture to send, the user's content must
        // be a plain string: toString() on an array of parts would give an empty text and fail the
        // comparison below.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].toObject().value(QStringLiteral("content")).toString(), toolContent);
        QCOMPARE(out[1].toObject().value(QStringLiteral("content")).toString(), userText);
        QCOMPARE(DsPictureView(out).parts, 0);
    }

    // 17 attached pictures in one message: the first 8 are out of the window.
    void someAttachedPicturesGone()
    {
        llm::ContentBlock text = llm::ContentBlock::makeText(QStringLiteral("q"));
        for (int i = 0; i < 17; ++i)
            text.images << QByteArray("p");
        text.imageCount = 17;
        const QJsonArray out = DeepSeekProvider::convertMessages(QString(), {dsUser({text})}, true, true);
        QCOMPARE(out.size(), 1);
        const QJsonArray content = out[0].toObject().value(QStringLiteral("content")).toArray();
        // One text part and 17 - 8 = 9 pictures. Since some pictures are still there, the note
        // says that a part of them is gone, unlike the note for attached pictures that are all
        // gone.
        QCOMPARE(content.size(), 1 + 9);
        QCOMPARE(content[0].toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("q\n[Част от приложените картинки вече не са в разговора — при нужда ги поискай наново.]"));
    }

    // The expected messages write an escaped quote inside a text as ^.
    void roles_data()
    {
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<QString>("expected");
        // With reasoning on, a reply of this service that lacks reasoning_content gets an empty
        // one, and one that has it keeps it. The other provider's reply is rebuilt from its
        // blocks: thinking joined to "t1t2", text joined to "ab", and the tool input written as
        // JSON text inside a string.
        QTest::newRow("reasoning on")
            << true
            << R"([{"content":"S","role":"system"},{"content":"note","role":"system"},{"content":"q","role":"user"},)"
               R"({"content":"a","role":"assistant","x":1,"reasoning_content":""},)"
               R"({"content":"a","reasoning_content":"r","role":"assistant"},)"
               R"({"content":"ab","reasoning_content":"t1t2","role":"assistant","tool_calls":[{"function":{"arguments":"{^k^:[1,2]}","name":"calc"},"id":"c1","type":"function"}]},)"
               R"({"content":"r","role":"tool","tool_call_id":"c1"}])";
        // With reasoning off nothing is added to the raw replies, but nothing is removed either:
        // the "r" stays. Only the rebuilt reply loses its thinking.
        QTest::newRow("reasoning off")
            << false
            << R"([{"content":"S","role":"system"},{"content":"note","role":"system"},{"content":"q","role":"user"},)"
               R"({"content":"a","role":"assistant","x":1},)"
               R"({"content":"a","reasoning_content":"r","role":"assistant"},)"
               R"({"content":"ab","role":"assistant","tool_calls":[{"function":{"arguments":"{^k^:[1,2]}","name":"calc"},"id":"c1","type":"function"}]},)"
               R"({"content":"r","role":"tool","tool_call_id":"c1"}])";
    }
    // System texts, this service's own replies sent back as they were, the
    // other provider's replies rebuilt, a user message of tool results only.
    void roles()
    {
        QFETCH(bool, thinking);
        QFETCH(QString, expected);
        expected.replace(QLatin1Char('^'), QStringLiteral("\\\"")); // quotes inside texts
        // The block text must not appear in the output; for this provider's own messages the raw
        // JSON is what counts. The unknown key "x" shows that it is passed through whole.
        llm::Message own = dsText(llm::Message::Assistant, QStringLiteral("ignored"));
        own.provider = QStringLiteral("deepseek");
        own.raw = QJsonObject{{"role", "assistant"}, {"content", "a"}, {"x", 1}};
        llm::Message ownWithReasoning = own;
        ownWithReasoning.raw = QJsonObject{{"role", "assistant"}, {"content", "a"}, {"reasoning_content", "r"}};
        llm::Message other;
        other.role = llm::Message::Assistant;
        other.provider = QStringLiteral("anthropic");
        // Raw data of another provider has a different shape and must not be used, which is why
        // this message needs real blocks.
        other.raw = QJsonArray{};
        llm::ContentBlock t1, t2, use;
        t1.kind = t2.kind = llm::ContentBlock::Thinking;
        t1.text = QStringLiteral("t1");
        t2.text = QStringLiteral("t2");
        use.kind = llm::ContentBlock::ToolUse;
        use.toolId = QStringLiteral("c1");
        use.toolName = QStringLiteral("calc");
        use.input = QJsonObject{{"k", QJsonArray{1, 2}}};
        // Thinking and text alternate around the tool call to show that each kind is gathered in
        // order across the blocks between.
        other.blocks = {t1, llm::ContentBlock::makeText(QStringLiteral("a")), t2, use,
                        llm::ContentBlock::makeText(QStringLiteral("b"))};
        const QList<llm::Message> messages = {dsText(llm::Message::System, QStringLiteral("note")),
                                              dsText(llm::Message::User, QStringLiteral("q")), own,
                                              ownWithReasoning, other,
                                              dsUser({dsReply(QStringLiteral("c1"), QStringLiteral("r"), 0)})};
        const QJsonArray out = DeepSeekProvider::convertMessages(QStringLiteral("S"), messages, thinking, true);
        // The expected text is parsed and written again, so the key order in the rows above
        // doesn't matter.
        QCOMPARE(dsJson(out), dsJson(QJsonDocument::fromJson(expected.toUtf8()).array()));
    }

    // A limit of 0 means not set. The request's limit, or the default of 32768, is capped by the
    // model's maximum when that is known: the empty effort row has no limit of its own and ends at
    // 8000, while 50000 stays because it is under 393216. The rows also tie temperature to
    // reasoning being off, and reasoning_effort to it being on.
    void body_data()
    {
        QTest::addColumn<QString>("effort");
        QTest::addColumn<int>("maxTokens");
        QTest::addColumn<qint64>("modelMax");
        QTest::addColumn<QString>("expected"); // the body without "messages"
        QTest::newRow("off")
            << "off" << 0 << qint64(0)
            << R"({"max_tokens":32768,"model":"deepseek-flash","stream":true,"stream_options":{"include_usage":true},"temperature":0.3,"thinking":{"type":"disabled"}})";
        QTest::newRow("empty effort")
            << "" << 0 << qint64(8000)
            << R"({"max_tokens":8000,"model":"deepseek-flash","reasoning_effort":"high","stream":true,"stream_options":{"include_usage":true},"thinking":{"type":"enabled"}})";
        QTest::newRow("low, limit under the model's")
            << "low" << 50000 << qint64(393216)
            << R"({"max_tokens":50000,"model":"deepseek-flash","reasoning_effort":"low","stream":true,"stream_options":{"include_usage":true},"thinking":{"type":"enabled"}})";
    }
    void body()
    {
        QFETCH(QString, effort);
        QFETCH(int, maxTokens);
        QFETCH(qint64, modelMax);
        QFETCH(QString, expected);
        llm::Request r;
        // An alias, so each row also checks that the body carries the canonical id.
        r.model = QStringLiteral("deepseek-reasoner");
        r.effort = effort;
        r.maxTokens = maxTokens;
        r.info.maxOutput = modelMax;
        r.messages = {dsText(llm::Message::User, QStringLiteral("q"))};
        DeepSeekProvider p;
        QJsonObject body = p.buildBody(r);
        // take() removes the messages as it reads them, which leaves just the settings to compare
        // with the expected text.
        QCOMPARE(body.take(QStringLiteral("messages")).toArray().size(), 1);
        QCOMPARE(dsJson(body), expected);
    }

    void tools()
    {
        llm::Request r;
        r.model = QStringLiteral("deepseek-flash");
        r.tools = {{QStringLiteral("calc"), QStringLiteral("Смята"), QJsonObject{{"type", "object"}}}};
        DeepSeekProvider p;
        QCOMPARE(dsJson(p.buildBody(r).value(QStringLiteral("tools"))),
                 QStringLiteral(R"([{"function":{"description":"Смята","name":"calc","parameters":{"type":"object"}},"type":"function"}])"));
        r.tools.clear();
        // Without tools the key must be absent altogether; an empty array would be a different
        // request.
        QVERIFY(!p.buildBody(r).contains(QStringLiteral("tools")));
    }

    // The request as it reaches the service.
    void requestOnTheWire()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The server has to listen first, since its address is what the variable carries, and the
        // variable has to be set before the provider uses it.
        qputenv("ZMO_DEEPSEEK_BASE", server.baseUrl().toUtf8());
        // The shortest answer that ends a turn properly: a chunk with a finish reason and the
        // closing marker. It is queued before start() so that the server has it ready when the
        // request arrives.
        server.enqueue(TestHttpServer::sseResponse({R"({"choices":[{"delta":{},"finish_reason":"stop"}]})", "[DONE]"}));
        DeepSeekProvider p;
        QSignalSpy finished(&p, &LlmProvider::finished);
        llm::Request r;
        r.model = QStringLiteral("deepseek-reasoner");
        r.messages = {dsText(llm::Message::User, QStringLiteral("Здравей"))};
        p.start(kDsKey, r);
        QVERIFY(p.isBusy());
        QVERIFY(finished.wait(60000));
        QVERIFY(!p.isBusy());
        const TestHttpServer::Request req = server.requests().at(0);
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, QByteArray("/chat/completions"));
        QCOMPARE(req.header("Authorization"), "Bearer " + kDsKey.toUtf8());
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(req.header("Accept"), QByteArray("text/event-stream"));
        const QJsonObject sent = QJsonDocument::fromJson(req.body).object();
        // The body stays readable through currentBody() after the turn has ended, and it is the
        // same JSON that went over the wire.
        QCOMPARE(sent, p.currentBody());
        QCOMPARE(sent.value(QStringLiteral("model")).toString(), QStringLiteral("deepseek-flash"));
        QCOMPARE(sent.value(QStringLiteral("reasoning_effort")).toString(), QStringLiteral("high"));
        // The body is compact JSON. Line breaks inside texts would be escaped, so a raw one could
        // come only from indented output.
        QVERIFY(!req.body.contains('\n'));
    }

    // An address set in the environment isn't taken blindly: plain http is accepted for the
    // loopback address, while plain http to a remote host falls back to the default, as does an
    // empty value.
    void baseFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << QByteArray() << "https://api.deepseek.com";
        QTest::newRow("loopback") << QByteArray("http://127.0.0.1:9") << "http://127.0.0.1:9";
        QTest::newRow("remote http") << QByteArray("http://example.com") << "https://api.deepseek.com";
    }
    void baseFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, base);
        qputenv("ZMO_DEEPSEEK_BASE", value);
        QCOMPARE(DeepSeekProvider::baseUrl(), base);
    }
};

ZMO_TEST(TestDeepSeekRequests)
#include "tst_deepseek.moc"
