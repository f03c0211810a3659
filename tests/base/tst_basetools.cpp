/*
 * Checks the three tools that search, list and read variants of a text base, mainly by comparing
 * their Bulgarian replies word for word. A test makes a ToolsFixture, usually builds its index
 * with lib.build(false), and calls a tool through run(); without a built index the tools answer
 * with a refusal instead of data. One test goes through ToolExecutor, where an installed scope
 * provider picks the sources from the order's parameters. The expected ids, counts and file names
 * come from the texts of SearchLibrary, so a change there has to be carried over here.
 */
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "domains/base/tools.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/orderhooks.h"
#include "folders/registry.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

#include "searchlibrary.h"

namespace {

// Malformed text gives an empty object rather than a failure, so a typo in a literal shows up
// later as a tool called without arguments.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The three tools over the fixture's index, an order store with the
// parameters kind and a folder registry that never loads.
struct ToolsFixture
{
    SearchLibrary lib;
    // Members are constructed in the order they are declared, and the store's initialiser reads
    // root.ordersDir(), so root has to stay above store.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    folders::Registry folderRegistry{QString()};
    ToolRegistry registry;

    // The tool rows get a function that captures this, so the registered tools are tied to the
    // address of this fixture; it must not be copied or moved once constructed.
    ToolsFixture()
    {
        // order() reads and writes the "params" document, so the store has to know this kind
        // before an order is created.
        store.addType(new ParamsDocument(tp::paramsRecognisers()));
        ToolTable table;
        base::addToolRows(table, [this] { return &lib.index; });
        table.registerAll(registry);
    }
    // An order with the given parameter lines after its name.
    QString order(const QString &name, const QString &params = {})
    {
        const QString id = store.create(name);
        if (!params.isEmpty()) {
            // document() fills in the version that belongs to the text it returns, and write()
            // gets it back, so the store can tell which text the change was based on.
            int version = 0;
            const QString text = store.document(id, QStringLiteral("params"), &version);
            if (!store.write(id, QStringLiteral("params"), text + QLatin1Char('\n') + params,
                             QStringLiteral("тест"), QStringLiteral("параметри"), version))
                return {};
        }
        return id;
    }
    // Calls the tool directly, without ToolExecutor, and hands over no scope; a test that wants
    // one sets it on the thread first. The tool must be registered, since the result of find() is
    // used at once.
    ToolResult run(const QString &tool, const QJsonObject &input, const QString &orderId = {})
    {
        ToolContext context;
        context.chatId = QStringLiteral("чат");
        context.orderId = orderId;
        context.store = &store;
        return registry.find(tool)->run(input, context);
    }
};

// The three refusals are compared whole, so rewording one in the tools means changing it here too.
const QString kNotIndexed = QStringLiteral(
    "Базата с технически не е индексирана. Потребителят избира папката ѝ в Настройки → „База "
    "данни с технически“.");
const QString kBuilding =
    QStringLiteral("Базата с технически се индексира в момента — опитайте след малко.");
const QString kFolderOnly = QStringLiteral(
    "Източникът на ТП за тази поръчка е „папката“, а библиотеката от закачените папки е празна — "
    "пусни tp_library (обхожда папките и разлага разработките в тях).");

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row. The class is declared in a .cpp file, so the .moc include at the end is needed for its
// meta-object.
class TstBaseTools : public QObject
{
    Q_OBJECT
private slots:
    void placesInTheTable()
    {
        ToolsFixture f;
        for (const char *n : {"search_base", "list_variants", "get_variant"})
            QVERIFY(f.registry.find(QString::fromLatin1(n)));
        // A second registry gets rows with no index source behind them. The tool must still be
        // registered and answer with the ordinary refusal, even with an empty context that has no
        // chat, order or store.
        ToolRegistry withNull;
        ToolTable table;
        base::addToolRows(table, {});
        table.registerAll(withNull);
        const ToolResult r = withNull.find(QStringLiteral("get_variant"))->run(json(R"({"id":1})"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, kNotIndexed);
    }

    // The arguments are valid for their tools, and variant 11 exists once the library is built, so
    // an error can come from the state of the index but not from the input.
    void notReady_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::newRow("search_base") << "search_base" << json(R"({"query":"покрив"})");
        QTest::newRow("list_variants") << "list_variants" << json("{}");
        QTest::newRow("get_variant") << "get_variant" << json(R"({"id":11})");
    }

    // Takes one fixture through its states in order: no index, first build running, index ready,
    // and index ready but excluded by the scope. The order matters, as the building reply is
    // expected while there is no earlier index to answer from.
    void notReady()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        ToolsFixture f;
        ToolResult r = f.run(tool, input);
        QVERIFY(r.isError);
        QCOMPARE(r.text, kNotIndexed);
        QCOMPARE(r.detail, kNotIndexed);

        // The first build is under way.
        f.lib.index.library = &f.lib.libraryIndex;
        // rebuild() returns before the work is done, and the next call has to arrive while it is
        // still running to get the building reply.
        f.lib.index.rebuild(f.lib.own);
        r = f.run(tool, input);
        QCOMPARE(r.text, kBuilding);
        // Keeps the event loop turning until the build ends, so its completion can be delivered; a
        // plain check would fail at once.
        QTRY_VERIFY(!f.lib.index.isBuilding());
        QVERIFY(!f.run(tool, input).isError);

        // The order reads only the attached folders, whose library is empty.
        base::Scope folderOnly;
        folderOnly.own = false;
        folderOnly.library = true;
        // The guard has to live through the next run(), because the scope reaches the tool through
        // the thread and not through the context.
        const ThreadScope guard(folderOnly);
        r = f.run(tool, input);
        QVERIFY(r.isError);
        QCOMPARE(r.text, kFolderOnly);
    }

    // Sends the same call twice with a different orderId. The base itself is built, so the refusal
    // for the first order can come only from its parameter line, which the provider turns into a
    // scope; the second order has no such line and gets hits.
    void folderSourceThroughExecutor()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const QString folderOrder = f.order(QStringLiteral("Ремонт"),
                                            QStringLiteral("Източник на ТП: папката"));
        const QString plainOrder = f.order(QStringLiteral("Ремонт 2"));
        QVERIFY(!folderOrder.isEmpty());
        base::setScopeProvider(tp::biblioteka::scopeProvider(&f.store, &f.folderRegistry));
        const ToolExecutor executor(&f.registry);
        llm::ContentBlock call;
        call.kind = llm::ContentBlock::ToolUse;
        call.toolId = QStringLiteral("1");
        call.toolName = QStringLiteral("search_base");
        call.input = json(R"({"query":"покрив"})");
        ToolContext context;
        context.chatId = QStringLiteral("чат");
        context.store = &f.store;
        context.orderId = folderOrder;
        const ToolResult folderResult = executor.run(call, context);
        context.orderId = plainOrder;
        const ToolResult plainResult = executor.run(call, context);
        // The provider holds pointers into the fixture and is set outside it. It is cleared before
        // the checks because a failing QCOMPARE returns from the function, which would leave those
        // pointers behind for later tests.
        base::setScopeProvider({});
        QCOMPARE(folderResult.text, kFolderOnly);
        QVERIFY(!plainResult.isError);
        // The executor must put the thread's scope back after a call, or the next tool on this
        // thread would read the sources of the previous order.
        QCOMPARE(base::threadScope(), base::Scope());
    }

    // An order without the source line behaves like one set to the templates: the program's own
    // base and no attached folders. Only the mixed value turns on both.
    void obhvat_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("library");
        QTest::newRow("missing") << "" << true << false;
        QTest::newRow("templates") << "шаблоните на програмата" << true << false;
        QTest::newRow("folder") << "папката" << false << true;
        QTest::newRow("mixed") << "смесено" << true << true;
    }

    void obhvat()
    {
        QFETCH(QString, source);
        QFETCH(bool, own);
        QFETCH(bool, library);
        ToolsFixture f;
        // An empty source adds no line at all, so the first row tests an order that lacks the
        // parameter, not one with a blank value.
        const QString id = f.order(QStringLiteral("Обект"), source.isEmpty()
                                                             ? QString()
                                                             : QStringLiteral("Източник на ТП: ") + source);
        QVERIFY(!id.isEmpty());
        // The three ids cover both ways to name a root. Lower-case Latin letters, digits, "_" and
        // "-" are kept as they are; "Папка 1" has other characters, and the third has 41 permitted
        // letters and fails on length alone.
        folders::Folder plain, named, tooLong;
        plain.id = QStringLiteral("a1b2c3_d-4");
        named.id = QStringLiteral("Папка 1");
        tooLong.id = QString(41, QLatin1Char('a'));
        const base::Scope scope = tp::biblioteka::obhvat(f.store, id, {plain, named, tooLong});
        QCOMPARE(scope.own, own);
        QCOMPARE(scope.library, library);
        // An id that can't be kept is replaced by the first 12 hex digits of the MD5 of its UTF-8
        // text, which is 6 bytes of the hash.
        const auto md5 = [](const QString &text) {
            return QString::fromLatin1(
                QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
        };
        const QStringList roots{plain.id, md5(named.id), md5(tooLong.id)};
        // Roots follow the order of the given folders and are filled in only when the library is
        // in scope; otherwise the list is empty although three folders were passed.
        QCOMPARE(scope.roots, library ? roots : QStringList());
    }

    // Checks the reply from its heading through one full hit to the closing hint, and that lines
    // holds one entry per hit, here 6.
    void searchText()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const ToolResult r = f.run(QStringLiteral("search_base"), json(R"({"query":"покрив ремонт"})"));
        QVERIFY(!r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Търсене „покрив ремонт“ — 6 варианта "
                                                  "(най-подходящите първо):\n\n[")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("\nПълният текст: get_variant с id (и section за "
                                               "раздел от него).")));
        QVERIFY(r.text.contains(QStringLiteral("\n    Описание на темата : Ремонт на покриви\n")));
        QVERIFY(r.text.contains(QStringLiteral("\n[11] Тема: Ремонт на покриви (reference/01-pokrivi.md)\n"
                                               "    Вариант 1: Подготовка\n"
                                               "    Източник: Поръчка Община Русе | вид: покрив | ид: 11\n"
                                               "    Вид обект: покрив\n"
                                               "    Място: Подготовка\n")));
        QCOMPARE(r.lines.size(), 6);
        // The detail ends in a duration that differs from run to run, so only the parts around it
        // are compared, plus the decimal comma.
        QVERIFY(r.detail.startsWith(QStringLiteral("6 варианта · ")));
        QVERIFY(r.detail.endsWith(QStringLiteral(" с")));
        QVERIFY(r.detail.contains(QLatin1Char(',')));
    }

    // The first query has hits without the filter, so it is the kind that empties the result, and
    // the reply then also advises dropping it. The second word matches nothing, and the advice
    // about the kind is left out.
    void noHits_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("kind") << json(R"({"query":"покрив","kind":"ВиК"})")
                              << "Няма варианти за „покрив“ (вид: ВиК). Опитайте с други думи или без "
                                 "вида обект.";
        QTest::newRow("no kind") << json(R"({"query":"жирафи"})")
                                 << "Няма варианти за „жирафи“. Опитайте с други думи.";
    }

    void noHits()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, text);
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const ToolResult r = f.run(QStringLiteral("search_base"), input);
        // Finding nothing is a normal answer, not an error, unlike a query with nothing to search
        // for, which searchErrorIsFailure() expects to fail.
        QVERIFY(!r.isError);
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, QStringLiteral("няма резултати"));
    }

    void searchErrorIsFailure()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        // The query holds nothing but short function words; once they are dropped no search term
        // is left, so it is answered like a blank one.
        const ToolResult r = f.run(QStringLiteral("search_base"), json(R"({"query":"и на за"})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Празна заявка — дайте думи за търсене."));
    }

    // With a limit of 1 the single line shows which variant ranks first. The order is created from
    // a name alone, and the word for school in it is enough to put variant 12 on top and mark its
    // kind as the order's.
    void orderKindFirst()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const QString school = f.order(QStringLiteral("Ремонт на училище"));
        const ToolResult r =
            f.run(QStringLiteral("search_base"), json(R"({"query":"хидроизолация","limit":1})"), school);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.first().startsWith(QStringLiteral("[12] Хидроизолация — ")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral(
            "    Вид обект: STEM/училище/детска градина (като поръчката)\n")));
    }

    // Without a theme the tool lists the files of the base; with an unknown one it fails and tells
    // the caller how to get that list.
    void themeList()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const ToolResult r = f.run(QStringLiteral("list_variants"), json("{}"));
        QVERIFY(r.text.startsWith(QStringLiteral("Темите в базата (9 файла):\n"
                                                 "- reference/01-pokrivi.md — Ремонт на покриви\n")));
        QCOMPARE(r.detail, QStringLiteral("9 теми"));
        const ToolResult nope = f.run(QStringLiteral("list_variants"), json(R"({"theme":"nope"})"));
        QVERIFY(nope.isError);
        QCOMPARE(nope.text, QStringLiteral("Няма тема „nope“ в базата. Темите се виждат с "
                                           "list_variants без theme."));
    }

    // Theme 22 is split over a main file with variants including 50 and a supplement with 60 and
    // 61. For a school order the supplement shows 61 alone and mentions the other as a count, so
    // 60 must not appear.
    void supplementForOrderKind()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const QString school = f.order(QStringLiteral("Ремонт на училище"));
        const QJsonObject input = json(R"({"theme":" 22-bezopasnost.md "})");
        // The lookup ignores the spaces around the file name and finds it without its folder,
        // while title() repeats the input exactly as given.
        QCOMPARE(f.registry.find(QStringLiteral("list_variants"))->title(input),
                 QStringLiteral("Вариантите в „ 22-bezopasnost.md “"));
        const ToolResult r = f.run(QStringLiteral("list_variants"), input, school);
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Тема „Безопасност“ (reference/22-bezopasnost.md) — 2 варианта:\n[50] 1. Мерки — "
                     "Поръчка Община Ямбол | ид: 50 · ")),
                 qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral(
                     "\nДопълнение „reference/22-bezopasnost-2.md“ — 2 варианта (тук 1 за вида обект на "
                     "поръчката; още 1 за други видове обекти — list_variants с theme "
                     "„22-bezopasnost-2.md“):\n[61] 2. В училището")),
                 qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("[60]")));
        QVERIFY(r.text.contains(QStringLiteral("\nОбичаен обем на вариант в темата (медианата на "
                                               "файла и допълнението му): ~")));
        // The detail counts whole files, 2 + 2, whereas lines holds what was printed: 2 from the
        // main file and 1 from the supplement, so 3.
        QCOMPARE(r.detail, QStringLiteral("reference/22-bezopasnost.md · 2 варианта + 2 в "
                                          "„22-bezopasnost-2.md“"));
        QCOMPARE(r.lines.size(), 3);

        // Without an order every variant of the supplement is listed.
        const ToolResult all = f.run(QStringLiteral("list_variants"), input);
        QVERIFY(all.text.contains(QStringLiteral("„reference/22-bezopasnost-2.md“ — 2 варианта:\n[60]")));
    }

    // Asking for the supplement by name brings in the main file as its companion. The requested
    // file is listed in full, so 60 appears here even though the order is for a school.
    void mainFileOfSupplementAndOtherThemes()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const QString school = f.order(QStringLiteral("Ремонт на училище"));
        const ToolResult r = f.run(QStringLiteral("list_variants"),
                                   json(R"({"theme":"22-bezopasnost-2.md"})"), school);
        QVERIFY2(r.text.contains(QStringLiteral("\nОсновният файл „reference/22-bezopasnost.md“ — 2 "
                                                "варианта:\n[50] 1. Мерки")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("[60] 1. На покрива")));
        // The theme is also found without its extension. This file gets no line about the usual
        // size of a variant.
        const ToolResult other =
            f.run(QStringLiteral("list_variants"), json(R"({"theme":"21-drugo"})"));
        QVERIFY(!other.text.contains(QStringLiteral("Обичаен обем")));
        QCOMPARE(other.detail, QStringLiteral("reference/21-drugo.md · 1 вариант"));
    }

    // Variant 90 is split into three parts. Without a part number the first is given, with the
    // outline and a note that more follows; part 7 is past the end and becomes part 3, which ends
    // with the text itself and no note.
    void variantParts_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<QString>("end");
        QTest::newRow("part 1") << json(R"({"id":90})") << "\nТекст — част 1 от 3:\n\n" << true
                                << "\n\n[Продължава в част 2.]";
        QTest::newRow("part 7") << json(R"({"id":90,"part":7})") << "\nТекст — част 3 от 3:\n\n"
                                << false << QString(9000, QChar(u'а'));
    }

    void variantParts()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, label);
        QFETCH(bool, outline);
        QFETCH(QString, end);
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        const ToolResult r = f.run(QStringLiteral("get_variant"), input);
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Вариант [90] — тема „Дълъг“ (reference/05-dalag.md, "
                                                 "редове 3–9)\nИзточник: Поръчка Община Търговище | ид: 90\n")));
        // Comparing contains() with the expected flag checks both directions: the outline must be
        // there in part 1 and absent in part 3.
        QCOMPARE(r.text.contains(QStringLiteral("Съдържание на варианта (номер, редове):\n"
                                                "1. Дълъг текст (5–9)\n  1.1. Подраздел (6–9)\n")),
                 outline);
        QVERIFY(r.text.contains(label));
        QVERIFY(r.text.endsWith(end));
        QVERIFY(r.detail.startsWith(QStringLiteral("Дълъг текст · част ")));
    }

    void variantFailures()
    {
        ToolsFixture f;
        QVERIFY(f.lib.build(false));
        ToolResult r = f.run(QStringLiteral("get_variant"), json(R"({"id":999999})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма вариант 999999 в базата. Номерата идват от search_base "
                                        "или list_variants."));
        // A wrong section number fails, but the reply lists the sections the variant does have, so
        // the caller can choose again.
        r = f.run(QStringLiteral("get_variant"), json(R"({"id":90,"section":"2.5"})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Във варианта няма раздел 2.5. Разделите са:\n1. Дълъг текст\n"
                                        "  1.1. Подраздел\n"));
        // The section number is accepted with spaces around it, and the reply then ends with that
        // section's text.
        r = f.run(QStringLiteral("get_variant"), json(R"({"id":40,"section":" 1.1 "})"));
        QVERIFY(!r.isError);
        QVERIFY2(r.text.endsWith(QStringLiteral("\nРаздел 1.1:\n\n## Монтаж на стълби\nПолагане на "
                                                "стъпала.\n![ФИГУРА - Разрез на стълбата](img/s.png)")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Снимки (1): img/s.png\n")));
        // The size covers the section's text with its heading and line breaks: 19 + 1 + 20 + 1 +
        // 41 = 82 characters.
        QCOMPARE(r.detail, QStringLiteral("Технология · 82 знака"));
    }
};

ZMO_TEST(TstBaseTools)

#include "tst_basetools.moc"
