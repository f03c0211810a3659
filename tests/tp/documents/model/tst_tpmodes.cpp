/*
 * Tests the functions that read an order's tp modes from its parameters, documents and files, and
 * the choose_tp_variant tool that has the user pick вариант А or вариант Б. Each test fills a
 * fresh ModesBed, a temporary orders folder with one order, and then queries the functions or the
 * tool. The parameter „Вид на ТП“ links the two halves: the mode functions read it, run() asks the
 * user when it names no single variant, and onAnswer() stores the reply there, after which run()
 * reports the choice instead of asking.
 */
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "core/fileio.h"
#include "domains/tp/documents/modes.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/knowledge/varianttool.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// An orders folder wired as the program wires it, with one order.
struct ModesBed
{
    // Declared before the store, so the folder is set up before the store takes its path and is
    // destroyed after it.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;

    ModesBed()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Тест"));
    }

    // Sets the given "label: value" lines in the parameters, keeping the rest.
    // A value that the parameters' check refuses goes straight into the file,
    // as a hand-edited file would hold it.
    void setParams(const QStringList &lines)
    {
        QMap<QString, QString> params =
            ParamsDocument::parse(store->document(order, QStringLiteral("params")));
        // Only the first colon divides label from value: "Вид на ТП: вариант А" gives the key "Вид
        // на ТП" and the value "вариант А", and a later colon would stay in the value. A line
        // without a colon becomes a label with an empty value, and a repeated label keeps the last
        // value.
        for (const QString &line : lines)
            params.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(),
                          line.section(QLatin1Char(':'), 1).trimmed());
        // Checked beforehand because the write below must succeed; a refused value would otherwise
        // fail the setup and never reach the functions under test.
        if (!store->type(QStringLiteral("params"))->validate(ParamsDocument::render(params), nullptr)) {
            // A failing QVERIFY returns only from this helper. The test is marked as failed but
            // its body runs on, so a later mismatch may just follow from a setup that did not take
            // hold.
            QVERIFY(writeFileViaTemp(store->docPath(order, QStringLiteral("params")),
                                     ParamsDocument::render(params).toUtf8()));
            return;
        }
        QString error;
        QVERIFY2(store->write(order, QStringLiteral("params"), ParamsDocument::render(params),
                              QStringLiteral("тест"), QString(),
                              store->version(order, QStringLiteral("params")), &error),
                 qPrintable(error));
    }

    // Writes a document past the proposal's guards (map before chapters …).
    void writeDoc(const QString &docId, const QString &text)
    {
        QString error;
        QVERIFY2(store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                       store->version(order, docId), &error),
                 qPrintable(error));
    }

    // Puts the bytes into the order's folder without the store, so no document check applies. That
    // lets a test leave a blank stil.md or a broken vnos.json; rel is the path inside the order's
    // folder.
    void writeOrderFile(const QString &rel, const QByteArray &bytes)
    {
        root.writeFile(QStringLiteral("orders/%1/%2").arg(order, rel), bytes);
    }
};

} // namespace

class TestProposalModes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the setup and the six answers in one string. For "B with a chapter" the
    // string "0 1 0 1 1 200" means lipsvaVariant 0, barzoTP 1, bezSpirane 0, edinenStil 1,
    // zadalzhitelnaBaza 1 and minStranici 200.
    void questions_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("written"); // "karta", "glava" or empty
        // For both file columns a null array means that no file is written, while " \n\n" is a
        // file with blank content. questions() tells them apart with isNull(), so isEmpty() would
        // not do for an empty file.
        QTest::addColumn<QByteArray>("stil");
        QTest::addColumn<QByteArray>("vnos");
        // lipsva barzo bezSpirane edinen zadalzh min
        QTest::addColumn<QString>("expected");
        const QStringList none;
        const QStringList a{QStringLiteral("Вид на ТП: вариант А")};
        const QStringList b{QStringLiteral("Вид на ТП: Б")};
        QTest::newRow("new order") << none << "" << QByteArray() << QByteArray() << "1 0 0 1 1 200";
        // A written map settles the question: the variant no longer counts as missing although no
        // parameter names one.
        QTest::newRow("map written") << none << "karta" << QByteArray() << QByteArray() << "0 0 0 1 1 200";
        // The assign key is enough, even with an empty object as its value; the same record
        // without the key leaves the variant missing.
        QTest::newRow("imported and assigned")
            << none << "" << QByteArray() << QByteArray(R"({"source": "x.docx", "assign": {}})")
            << "0 0 0 1 1 200";
        QTest::newRow("imported, not assigned")
            << none << "" << QByteArray() << QByteArray(R"({"source": "x.docx"})") << "1 0 0 1 1 200";
        // These bytes contain the word assign but are not valid JSON, so searching for the word
        // instead of parsing would give 0 as the first answer.
        QTest::newRow("broken import record") << none << "" << QByteArray() << QByteArray("{assign")
                                              << "1 0 0 1 1 200";
        // Unlike a map, a chapter written with no variant named turns off the last three answers
        // as well, including the default minimum of 200.
        QTest::newRow("chapter without variant") << none << "glava" << QByteArray() << QByteArray()
                                                 << "0 0 0 0 0 0";
        // With А and a chapter, the last three answers depend on a stated style. With neither
        // stil.md nor the style parameter they are 0; a file with text or „единен стил“ in the
        // rows below brings them back.
        QTest::newRow("A begun before the style rule") << a << "glava" << QByteArray() << QByteArray()
                                                       << "0 0 0 0 0 0";
        QTest::newRow("A with a style file") << a << "glava" << QByteArray(" Кратки изречения.\n")
                                             << QByteArray() << "0 0 0 1 1 200";
        // The file exists but trims to nothing, so the row must equal the one without a file.
        QTest::newRow("A with a blank style file") << a << "glava" << QByteArray(" \n\n") << QByteArray()
                                                   << "0 0 0 0 0 0";
        QTest::newRow("A, style set unified")
            << (a + QStringList{QStringLiteral("Стил на ТП: единен стил")}) << "glava" << QByteArray()
            << QByteArray() << "0 0 0 1 1 200";
        // The answers part here: keeping the source's style turns off edinenStil alone, while
        // zadalzhitelnaBaza and the minimum of 200 stay on.
        QTest::newRow("A, style as in the source")
            << (a + QStringList{QStringLiteral("Стил на ТП: както е в източника")}) << "glava"
            << QByteArray() << QByteArray() << "0 0 0 0 1 200";
        QTest::newRow("B with a chapter") << b << "glava" << QByteArray() << QByteArray() << "0 1 0 1 1 200";
        QTest::newRow("B without stopping")
            << (b + QStringList{QStringLiteral("Одобрения на ТП: без спиране")}) << "" << QByteArray()
            << QByteArray() << "0 1 1 1 1 200";
        // bezSpirane needs Б as well as „без спиране“; with А the same value changes nothing.
        QTest::newRow("A ignores without stopping")
            << (a + QStringList{QStringLiteral("Одобрения на ТП: без спиране")}) << "" << QByteArray()
            << QByteArray() << "0 0 0 1 1 200";
        // "бърз" points to Б and "вариант А" to А, so the value decides nothing and the answers
        // are those of a new order.
        QTest::newRow("both variants named") << QStringList{QStringLiteral("Вид на ТП: бърз, вариант А")}
                                             << "" << QByteArray() << QByteArray() << "1 0 0 1 1 200";
        QTest::newRow("minimum within the limit")
            << QStringList{QStringLiteral("Минимум страници на ТП: 250"),
                           QStringLiteral("Ограничение на страниците: 300")}
            << "" << QByteArray() << QByteArray() << "1 0 0 1 1 250";
        // A minimum of 250 pages cannot be met under a limit of 150, so the result is 0, neither
        // cut down to 150 nor reset to 200. In the row above, 250 fits under 300 and is used.
        QTest::newRow("limit below the minimum")
            << QStringList{QStringLiteral("Минимум страници на ТП: 250"),
                           QStringLiteral("Ограничение на страниците: 150")}
            << "" << QByteArray() << QByteArray() << "1 0 0 1 1 0";
        // An explicit 0 means no minimum and must not fall back to the default 200.
        QTest::newRow("no minimum") << QStringList{QStringLiteral("Минимум страници на ТП: 0")} << ""
                                    << QByteArray() << QByteArray() << "1 0 0 1 1 0";
    }
    void questions()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, written);
        QFETCH(QByteArray, stil);
        QFETCH(QByteArray, vnos);
        QFETCH(QString, expected);
        ModesBed bed;
        bed.setParams(params);
        if (written == QLatin1String("karta")) {
            // The map refers to a requirement by its number („изискване: 1“), so a requirements
            // document with one heading is put in place first.
            bed.writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Организация\n"));
            bed.writeDoc(QStringLiteral("tp/karta"),
                         QStringLiteral("# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n"));
        } else if (written == QLatin1String("glava")) {
            bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Глава\n\nТекст.\n"));
        }
        if (!stil.isNull())
            bed.writeOrderFile(QStringLiteral("документи/тп/stil.md"), stil);
        if (!vnos.isNull())
            bed.writeOrderFile(QStringLiteral("документи/тп/vnos/vnos.json"), vnos);

        const OrderStore *s = bed.store.get();
        const QString &o = bed.order;
        // The flags are cast to int to print as 1 or 0, and all six answers share one string so
        // that a failing row shows the whole combination, not just the first wrong flag.
        const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(int(tp::lipsvaVariant(s, o)))
                                .arg(int(tp::barzoTP(s, o)))
                                .arg(int(tp::bezSpirane(s, o)))
                                .arg(int(tp::edinenStil(s, o)))
                                .arg(int(tp::zadalzhitelnaBaza(s, o)))
                                .arg(tp::minStranici(s, o));
        QCOMPARE(got, expected);
        // Checked for every row: without a file, or with a blank one, the style is empty, and "
        // Кратки изречения.\n" comes back without its outer white space.
        QCOMPARE(tp::stilNaPoruchkata(s, o), QString::fromUtf8(stil).trimmed());
    }

    void unknownOrderAndStyleFile()
    {
        ModesBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант Б"), QStringLiteral("Участник: Фирма ООД")});
        const OrderStore *s = bed.store.get();
        QCOMPARE(tp::orderParam(s, bed.order, QStringLiteral("Участник")), QStringLiteral("Фирма ООД"));
        QCOMPARE(tp::orderParam(s, bed.order, QStringLiteral("Няма такова")), QString());
        // An unknown id and an empty one get no mode at all, whereas a new order has a missing
        // variant and a minimum of 200. The defaults therefore apply only to an order that exists.
        for (const QString &o : {QStringLiteral("няма-я"), QString()}) {
            QVERIFY(!tp::barzoTP(s, o));
            QVERIFY(!tp::lipsvaVariant(s, o));
            QVERIFY(!tp::edinenStil(s, o));
            QVERIFY(!tp::zadalzhitelnaBaza(s, o));
            QCOMPARE(tp::minStranici(s, o), 0);
            QCOMPARE(tp::orderParam(s, o, tp::vidParametar()), QString());
        }
        // The order exists and is set to Б, so the false comes from the null store alone.
        QVERIFY(!tp::barzoTP(nullptr, bed.order));
        // The path is built from the id even for an unknown order, so getting a path does not mean
        // that the file is there.
        QCOMPARE(tp::stilFail(s, QStringLiteral("няма-я")),
                 bed.root.ordersDir() + QStringLiteral("/няма-я/документи/тп/stil.md"));
        QCOMPARE(tp::stilFail(s, bed.order),
                 s->orderDir(bed.order) + QStringLiteral("/документи/тп/stil.md"));
    }

    // The labels are the keys of the parameters file; changing one would cut orders already on
    // disk off from their settings. The long text is pinned only at its start and end.
    void labelsAndFixedText()
    {
        QCOMPARE(tp::vidParametar(), QStringLiteral("Вид на ТП"));
        QCOMPARE(tp::odobreniaParametar(), QStringLiteral("Одобрения на ТП"));
        QCOMPARE(tp::stilParametar(), QStringLiteral("Стил на ТП"));
        QCOMPARE(tp::minStraniciParametar(), QStringLiteral("Минимум страници на ТП"));
        QCOMPARE(tp::variantIme(true), QStringLiteral("вариант Б"));
        QCOMPARE(tp::variantIme(false), QStringLiteral("вариант А"));
        QVERIFY(tp::lipsvaVariantText().startsWith(
            QStringLiteral("Не е избран вариант на техническото предложение. Първо choose_tp_variant")));
        QVERIFY(tp::lipsvaVariantText().endsWith(QStringLiteral("„вариант Б“). Сам вариант не избираш.")));
    }
};
ZMO_TEST(TestProposalModes)

class TestChooseTpVariant : public QObject
{
    Q_OBJECT

    ToolContext context(const ModesBed &bed) const
    {
        // Describes a call from the main agent, since no scope is set. The store pointer is
        // borrowed from the bed, which must outlive the context.
        ToolContext c;
        c.chatId = QStringLiteral("c1");
        c.orderId = bed.order;
        c.store = bed.store.get();
        c.by = QStringLiteral("агент");
        return c;
    }

private Q_SLOTS:
    // A parameter that is not set and one that names both variants must lead to the same question.
    void asksWhileNoVariant_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("no value") << QString();
        QTest::newRow("both variants") << QStringLiteral("бърз, вариант А");
    }
    void asksWhileNoVariant()
    {
        QFETCH(QString, value);
        ModesBed bed;
        if (!value.isEmpty())
            bed.setParams({QStringLiteral("Вид на ТП: ") + value});
        ChooseTpVariantTool tool;
        const ToolResult r = tool.run(QJsonObject(), context(bed));
        // Asking is not an error: asksUser marks the result, the text is only a waiting notice,
        // and the question with its two options travels in ui.
        QVERIFY(!r.isError);
        QVERIFY(r.asksUser);
        QCOMPARE(r.text, QStringLiteral("Чака избора на потребителя."));
        QVERIFY(r.ui.value(QStringLiteral("question")).toString().startsWith(
            QStringLiteral("По кой вариант да направя техническото предложение? И при двата")));
        QCOMPARE(r.ui.value(QStringLiteral("options")).toStringList(),
                 (QStringList{QStringLiteral("Вариант А"), QStringLiteral("Вариант Б")}));
        QVERIFY(r.ui.value(QStringLiteral("fields")).toList().isEmpty());
    }

    // The stored wording may vary, but the report uses the full name: "Б" is reported as „вариант
    // Б“ and "стандартен" as „вариант А“.
    void reportsChosenVariant_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("variant");
        QTest::newRow("вариант Б") << QStringLiteral("вариант Б") << QStringLiteral("вариант Б");
        QTest::newRow("Б alone") << QStringLiteral("Б") << QStringLiteral("вариант Б");
        QTest::newRow("стандартен") << QStringLiteral("стандартен") << QStringLiteral("вариант А");
    }
    void reportsChosenVariant()
    {
        QFETCH(QString, value);
        QFETCH(QString, variant);
        ModesBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: ") + value});
        ChooseTpVariantTool tool;
        const ToolResult r = tool.run(QJsonObject(), context(bed));
        QVERIFY(!r.isError && !r.asksUser);
        QCOMPARE(r.text, QStringLiteral("Вариантът вече е избран — %1 („Вид на ТП“ в параметрите на "
                                        "поръчката). Работи по него; друг вариант избира само "
                                        "потребителят, в „Параметри на поръчката“.")
                             .arg(variant));
        QCOMPARE(r.detail, variant);
    }

    // Each case starts from a fresh context with one thing changed, so each refusal has a single
    // cause.
    void refusals()
    {
        ModesBed bed;
        ChooseTpVariantTool tool;
        ToolContext c = context(bed);
        c.orderId = QStringLiteral("няма-я");
        ToolResult r = tool.run(QJsonObject(), c);
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        c = context(bed);
        c.store = nullptr;
        QCOMPARE(tool.run(QJsonObject(), c).text, QStringLiteral("Този чат не е свързан с поръчка."));
        c = context(bed);
        // A scope with a task marks the call as a subagent's. It is refused although this order
        // has no variant yet, because the question belongs to the main agent.
        c.scope = QJsonObject{{QStringLiteral("task"), QStringLiteral("глава 3")}};
        r = tool.run(QJsonObject(), c);
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Варианта го избира потребителят при главния агент — "
                                        "подагентът работи по вече избрания."));
    }

    // Goes through the registry and the executor, unlike the other tests, which call the tool
    // directly. The model must not be able to choose by passing a variant as an argument.
    void schemaRefusesArguments()
    {
        ModesBed bed;
        ToolRegistry registry;
        wiring::toolTable().registerAll(registry);
        DocumentLocks locks;
        const ToolExecutor executor(&registry, &locks);
        // Confirms first that the program's tool table has the tool, so that the error below
        // cannot come from an unknown name.
        QVERIFY(registry.find(QStringLiteral("choose_tp_variant")));
        llm::ContentBlock call;
        call.kind = llm::ContentBlock::ToolUse;
        call.toolId = QStringLiteral("t1");
        call.toolName = QStringLiteral("choose_tp_variant");
        call.input = QJsonObject{{QStringLiteral("variant"), QStringLiteral("Б")}};
        QVERIFY(executor.run(call, context(bed)).isError);
        // The same call without the argument asks the user, so the argument alone caused the error
        // above.
        call.input = QJsonObject();
        QVERIFY(executor.run(call, context(bed)).asksUser);
    }

    // Case, word endings and surrounding words do not matter: "по вариант б, моля" and "Бързия."
    // both give „вариант Б“. A question, or a reply that names both variants, must store nothing.
    void answer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored"); // empty: nothing written
        QTest::newRow("first button") << QStringLiteral("Вариант А") << QStringLiteral("вариант А");
        QTest::newRow("typed") << QStringLiteral("по вариант б, моля") << QStringLiteral("вариант Б");
        QTest::newRow("fast") << QStringLiteral("Бързия.") << QStringLiteral("вариант Б");
        QTest::newRow("question about the map") << QStringLiteral("Какво е картата?") << QString();
        // A question names no variant, whatever words it uses.
        QTest::newRow("question with бърз") << QStringLiteral("Кой е по-бърз? ") << QString();
        QTest::newRow("both variants") << QStringLiteral("бърз, вариант А") << QString();
    }
    void answer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        ModesBed bed;
        bed.setParams({QStringLiteral("Участник: Фирма ООД"), QStringLiteral("Обект: Училище")});
        // Read after the setup, so the same number later proves that onAnswer() wrote nothing.
        const int before = bed.store->version(bed.order, QStringLiteral("params"));
        ChooseTpVariantTool tool;
        const QString text = tool.onAnswer(QJsonObject(), answer, context(bed));
        const OrderStore *s = bed.store.get();
        if (stored.isEmpty()) {
            QVERIFY(text.startsWith(QStringLiteral("Отговорът не назовава вариант — „Вид на ТП“ НЕ е записан.")));
            QCOMPARE(s->version(bed.order, QStringLiteral("params")), before);
            return;
        }
        QCOMPARE(tp::orderParam(s, bed.order, QStringLiteral("Вид на ТП")), stored);
        QCOMPARE(tp::orderParam(s, bed.order, QStringLiteral("Участник")), QStringLiteral("Фирма ООД"));
        QCOMPARE(tp::orderParam(s, bed.order, QStringLiteral("Обект")), QStringLiteral("Училище"));
        // The entry names the user as its author although the context says „агент“, because the
        // choice is the user's and the agent only passes it on.
        const QJsonObject last = s->history(bed.order, QStringLiteral("params")).last().toObject();
        QCOMPARE(last.value(QStringLiteral("summary")).toString(), QStringLiteral("Вид на ТП: ") + stored);
        QCOMPARE(last.value(QStringLiteral("by")).toString(), QStringLiteral("потребителят"));
        const bool b = stored == QStringLiteral("вариант Б");
        QVERIFY(text.startsWith(b ? QStringLiteral("Потребителят избра Вариант Б — записано е")
                                  : QStringLiteral("Потребителят избра Вариант А — записано е")));
        // What onAnswer() stored must be read back by run() as a choice already made; otherwise
        // the user would be asked again.
        QVERIFY(tool.run(QJsonObject(), context(bed)).text.startsWith(
            QStringLiteral("Вариантът вече е избран — ") + stored));
    }

    void answerNotStored()
    {
        ModesBed bed;
        // A value the parameters' check refuses makes the whole write fail.
        QVERIFY(writeFileViaTemp(bed.store->docPath(bed.order, QStringLiteral("params")),
                                 "# Параметри на поръчката\n\nМинимум страници на ТП: много\n"));
        ChooseTpVariantTool tool;
        // The reply is clear, yet the write fails on „много“, which is no number of pages: the
        // check covers the whole document, not only the changed label.
        const QString text = tool.onAnswer(QJsonObject(), QStringLiteral("Вариант А"), context(bed));
        QVERIFY2(text.startsWith(QStringLiteral("Изборът НЕ е записан: ")), qPrintable(text));
        // The message hands the agent the exact parameter line to save, so a choice the user has
        // already made is not lost.
        QVERIFY(text.endsWith(QStringLiteral(" — запиши го с update_order_params („Вид на ТП: вариант А“).")));
        QCOMPARE(tp::orderParam(bed.store.get(), bed.order, QStringLiteral("Вид на ТП")), QString());
        ToolContext c = context(bed);
        c.store = nullptr;
        QVERIFY(tool.onAnswer(QJsonObject(), QStringLiteral("Вариант А"), c)
                    .startsWith(QStringLiteral("Отговорът не назовава вариант")));
    }
};
ZMO_TEST(TestChooseTpVariant)

#include "tst_tpmodes.moc"
