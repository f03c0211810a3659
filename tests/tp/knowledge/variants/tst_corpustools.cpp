/*
 * Runs the two corpus tools, select_variants and own_development, through the tool registry and
 * executor, and checks the exact texts they return. KorpusBed puts together an order store,
 * attached folders, an optional index and the fixture's library; a test then sets the order's
 * parameters or requirements and calls a tool by name. select_variants wants a variant in the
 * parameters, then either requirements or topics, and its full selection also lands in izbor.md.
 * The last tests call the library functions directly, for grouping, folder scope and the length
 * limit.
 */
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "app/wiring.h"
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/corpustools.h"
#include "domains/tp/knowledge/proposalvariants.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/tools.h"
#include "folders/registry.h"
#include "kbasefixture.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"
#include "support/toolcall.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The answer both tools give when the order takes its source from the attached folders and these
// hold nothing usable. It is compared whole, so a change of wording has to be made here as well.
const QString kPapka = QStringLiteral(
    "Източникът на ТП за тази поръчка е „папката“, а в закачените папки няма разложени разработки — "
    "пусни tp_library (обхожда папките) или попитай потребителя дали да се ползват шаблоните на "
    "програмата.");

// An orders folder wired as the program wires it, with one order and the
// proposal tools of the real tool table over the fixture's library.
class KorpusBed
{
public:
    explicit KorpusBed(bool withIndex = false)
        : folders(root.path() + QStringLiteral("/folders.json"))
    {
        // The store must exist before the scope provider is set, because the provider is given its
        // plain pointer along with that of folders.
        store = std::make_unique<OrderStore>(root.ordersDir());
        wiring::wireOrderStore(*store);
        base::setScopeProvider(tp::biblioteka::scopeProvider(store.get(), &folders));
        if (withIndex)
            index = std::make_unique<base::BaseIndex>(root.path() + QStringLiteral("/index.sqlite"));
        ToolTable table;
        // The index is made above, before its pointer is captured, because the capture is by
        // value. Without an index the tools get null and must work without labels.
        base::BaseIndex *bound = index.get();
        const QString tech = lib.techRoot();
        tp::ToolHooks hooks;
        hooks.libraryRoot = [tech] { return tech; };
        tp::addToolRows(table, [bound] { return bound; }, hooks);
        table.registerAll(registry);
        executor = std::make_unique<ToolExecutor>(&registry, &locks);
        order = store->create(QStringLiteral("Тест"));
    }
    // The provider is global and holds pointers to this bed's store and folders. It is cleared in
    // the destructor's body, before the members it points to are destroyed.
    ~KorpusBed() { base::setScopeProvider({}); }

    // An empty scope stands for a call by the main agent; one with a chapter key stands for a
    // sub-agent's call.
    ToolResult run(const QString &tool, const QJsonObject &input, const QJsonObject &scope = {}) const
    {
        return runToolCall(*executor, store.get(), order, tool, input, scope);
    }
    // The current version is read just before the write, so the parameters can be set again later
    // in the same test. If the write fails, QVERIFY leaves this helper and not the test that
    // called it.
    void setParams(const QString &text)
    {
        QString error;
        QVERIFY2(store->write(order, QStringLiteral("params"), text, QStringLiteral("тест"), QString(),
                              store->version(order, QStringLiteral("params")), &error),
                 qPrintable(error));
    }
    void writeRequirements(const QString &text)
    {
        QString error;
        QVERIFY2(store->writeUnblocked(order, QStringLiteral("tp/iziskvania"), text, QStringLiteral("тест"),
                                       QString(), store->version(order, QStringLiteral("tp/iziskvania")), &error),
                 qPrintable(error));
    }
    // Where select_variants puts the report of a full selection. One test reads it back, another
    // blocks it with a folder of the same name.
    QString izborPath() const
    {
        return store->orderDir(order) + QStringLiteral("/документи/тп/izbor.md");
    }

    // The order of the members matters: root comes before folders, which takes its path in the
    // initializer, and registry and locks come before the executor that points to them.
    // Destruction runs the other way round.
    KbaseFixture lib;
    TempDataRoot root;
    folders::Registry folders;
    std::unique_ptr<OrderStore> store;
    std::unique_ptr<base::BaseIndex> index;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};

// The line naming the variant is what lets a main agent's select_variants call get past the
// missing-variant answer.
const QString kVariantA = QStringLiteral("# Параметри на поръчката\n\nВид на ТП: вариант А\n");

QJsonObject call(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}

// Counts the numbered rows, such as "| 12 |", between a heading and the next line that starts with
// "#". Rows under a "###" sub-point are thus not added to its "##" parent. The heading must equal
// a whole line; when it is missing, indexOf gives -1, the loop starts at 0 and its condition ends
// it at once, so the result is 0.
int tableRows(const QString &text, const QString &heading)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression row(QStringLiteral("^\\| \\d+ \\|"));
    int n = 0;
    for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size() && !lines.at(i).startsWith(u'#'); ++i)
        n += row.match(lines.at(i)).hasMatch() ? 1 : 0;
    return n;
}

// A file that cannot be opened reads as an empty string, so a missing izbor.md appears as a failed
// comparison with the tool's text.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestKorpusTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registeredAtTheirPlaces()
    {
        KorpusBed bed;
        const QJsonObject select = bed.registry.find(QStringLiteral("select_variants"))->schema();
        QCOMPARE(select.value(QStringLiteral("required")).toArray(), QJsonArray{QStringLiteral("vid")});
        QCOMPARE(select[QStringLiteral("properties")][QStringLiteral("tema")][QStringLiteral("type")].toString(),
                 QStringLiteral("array"));
        const Tool *own = bed.registry.find(QStringLiteral("own_development"));
        QCOMPARE(own->schema()[QStringLiteral("properties")][QStringLiteral("dumi")][QStringLiteral("minItems")].toInt(), 1);
        QCOMPARE(own->icon(), QStringLiteral("inventory_2"));
        QVERIFY(bed.registry.find(QStringLiteral("select_variants"))->description().endsWith(
            QStringLiteral("failove [\"tehnologii-arhiv*\", \"0[5-8]-*\"]).")));
        // The title shows the words trimmed and without the empty one, so " Стара Загора "
        // followed by "" gives just the place name.
        QCOMPARE(own->title(call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral(" Стара Загора "), QStringLiteral("")}}})),
                 QStringLiteral("Търси разработка: Стара Загора"));
        // A topic of 51 letters is cut to 50 in the title.
        QCOMPARE(bed.registry.find(QStringLiteral("select_variants"))->title(call({{QStringLiteral("tema"), QJsonArray{QString(51, u'я')}}})),
                 QStringLiteral("Избира варианти: ") + QString(50, u'я'));
    }

    void variantFirstThenRequirements()
    {
        KorpusBed bed;
        ToolResult r = bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral("водопровод")}}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, tp::lipsvaVariantText());
        // A sub-agent's call is not stopped by the missing variant.
        r = bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral("водопровод")}}),
                    call({{QStringLiteral("chapter"), QStringLiteral("tp/glava-01")}}));
        QCOMPARE(r.text, QStringLiteral("Няма изисквания (tp/iziskvania) — първо write_requirements, или подай tema."));

        bed.setParams(kVariantA);
        // A topic made of spaces counts as no topic, so the call falls back to the requirements
        // and fails because there are none.
        r = bed.run(QStringLiteral("select_variants"),
                    call({{QStringLiteral("vid"), QStringLiteral("водопровод")}, {QStringLiteral("tema"), QJsonArray{QStringLiteral("  ")}}}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма изисквания (tp/iziskvania) — първо write_requirements, или подай tema."));
        // A refused call must not leave a report behind.
        QVERIFY(!QFile::exists(bed.izborPath()));
    }

    void selectionWrittenToIzbor()
    {
        KorpusBed bed;
        bed.setParams(kVariantA);
        bed.writeRequirements(requirementsText());
        // A blank kind of object is accepted and shown as a dash in the report's head.
        const ToolResult r = bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral(" ")}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("2 изисквания → izbor.md"));
        QCOMPARE(readFile(bed.izborPath()), r.text);
        // The 32 variants are the 30 of the theme files, the archive's and the engineering
        // proposal's, the same as KbaseFixture::kCorpus. The 599-character text is not among them.
        QVERIFY(r.text.startsWith(QStringLiteral("# Избор на варианти от базата – 32 варианта прегледани\n\nВид обект: — · КСС: —\n")));
        // Without a top value, a requirement gets three rows and a sub-point two.
        QCOMPARE(tableRows(r.text, QStringLiteral("## Технология на изпълнение на хидроизолацията")), 3);
        QCOMPARE(tableRows(r.text, QStringLiteral("### Полагане на хидроизолация на покрива")), 2);

        // Topics: returned, izbor.md left as it was.
        const ToolResult topics = bed.run(QStringLiteral("select_variants"),
                                          call({{QStringLiteral("vid"), QStringLiteral("водопровод")},
                                                {QStringLiteral("tema"), QJsonArray{QStringLiteral("Технология")}},
                                                {QStringLiteral("top"), 50}}));
        QCOMPARE(topics.detail, QStringLiteral("1 тема"));
        QCOMPARE(tableRows(topics.text, QStringLiteral("## Технология")), 10);
        QCOMPARE(readFile(bed.izborPath()), r.text);
        // A top of 0 is raised to 1. The mask leaves the six variants of 15-vodoprovod.md, and the
        // number in the report's head follows it.
        const ToolResult one = bed.run(QStringLiteral("select_variants"),
                                       call({{QStringLiteral("vid"), QStringLiteral("водопровод")},
                                             {QStringLiteral("tema"), QJsonArray{QStringLiteral("Технология")}},
                                             {QStringLiteral("top"), 0},
                                             {QStringLiteral("failove"), QJsonArray{QStringLiteral("15-*")}}}));
        QCOMPARE(tableRows(one.text, QStringLiteral("## Технология")), 1);
        QVERIFY(one.text.contains(QStringLiteral("– 6 варианта прегледани")));
    }

    void failedWriteIsNoted()
    {
        KorpusBed bed;
        bed.setParams(kVariantA);
        bed.writeRequirements(requirementsText());
        QDir().mkpath(bed.izborPath()); // a folder where the file should go
        // The expected warning has to be announced before the call; Qt Test also fails the test if
        // the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selection report not written")));
        const ToolResult r = bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral("")}}));
        QVERIFY(!r.isError);
        // The selection itself succeeded, so the result is no error: the report is returned as
        // usual and the note on the failed write is added to it.
        const QString note = QStringLiteral("\nВНИМАНИЕ: izbor.md не е записан: ");
        QVERIFY2(r.text.contains(note), qPrintable(r.text.right(200)));
        QVERIFY(r.text.startsWith(QStringLiteral("# Избор на варианти от базата")));
    }

    void sourceOfReadyText()
    {
        KorpusBed bed;
        bed.setParams(kVariantA + QStringLiteral("Източник на ТП: папката\n"));
        const QJsonObject dumi = call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("Загора")}}});
        QCOMPARE(bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral("")}})).text, kPapka);
        QCOMPARE(bed.run(QStringLiteral("own_development"), dumi).text, kPapka);

        // A library folder of an attached folder joins the templates when mixed.
        const QString folderPath = bed.root.path() + QStringLiteral("/Папка 1");
        QDir().mkpath(folderPath);
        QString error;
        const QString id = bed.folders.add(folderPath, bed.order, &error);
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        // A library folder is found by its place: the common library root, then the key made from
        // the attached folder's id.
        const QString libDir = tp::biblioteka::root() + QLatin1Char('/') + tp::biblioteka::klyuchNaPapka(id);
        KbaseFixture mine;
        QDir().mkpath(libDir);
        // The copy gets another name, so a hit tells by its file name whether it came from the
        // attached folder or from the templates. The text is the same in both.
        QVERIFY(QFile::copy(mine.content() + QStringLiteral("/15-vodoprovod.md"), libDir + QStringLiteral("/15-tema.md")));
        // With the source set to the folder, the template file must stay out even though it holds
        // the same source lines. Setting the source to mixed below brings in both.
        ToolResult r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("Пловдив")}}}));
        QVERIFY2(r.text.contains(QStringLiteral("\n   15-tema.md #1 (ред ")), qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("15-vodoprovod.md")));
        bed.setParams(kVariantA + QStringLiteral("Източник на ТП: смесено\n"));
        r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("Пловдив")}}}));
        QVERIFY(r.text.contains(QStringLiteral("\n   15-tema.md #1 (ред ")));
        QVERIFY(r.text.contains(QStringLiteral("\n   15-vodoprovod.md #1 (ред ")));
        // Removes the copied library, so the tests that follow do not find 15-tema.md under the
        // common root.
        QDir(tp::biblioteka::root()).removeRecursively();
    }

    void ownDevelopment()
    {
        KorpusBed bed;
        // Case and doubled spaces make no difference to the search, while the detail shows the
        // word as it was typed.
        ToolResult r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("стара  ЗАГОРА")}}}));
        QVERIFY(!r.isError);
        QCOMPARE(r.detail, QStringLiteral("стара  ЗАГОРА"));
        const QStringList lines = r.text.split(QLatin1Char('\n'));
        // Eight rows of the fixture name this source, and the 599-character text makes nine. The
        // search therefore counts a variant that the corpus leaves out as too short.
        QCOMPARE(lines.at(0), QStringLiteral("9 варианта от 1 източник (по обем; вътре – в реда на темите 02 → 35 → архив)."));
        QCOMPARE(lines.at(3), QStringLiteral("== Разработка Стара Загора.docx"));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("   9 варианта, ")));
        QVERIFY(lines.at(4).endsWith(QStringLiteral(" сн.")));

        // All words must occur in the same source line. "Русе" alone would match, but together
        // with "xyz" nothing does, and an empty result is not an error.
        r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("xyz"), QStringLiteral("Русе")}}}));
        QCOMPARE(r.text, QStringLiteral("Няма варианти, чийто ред ИЗТОЧНИК съдържа всички думи: xyz, Русе. (Опитайте с "
                                        "по-малко/други думи – име на населено място, възложител, фирма.)"));
        QVERIFY(!r.isError);
        r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("  ")}}}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма думи за търсене."));
        // The archive's one variant comes from the Burgas source, so the mask removes what the
        // word would otherwise find.
        r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("загор")}},
                                                             {QStringLiteral("failove"), QJsonArray{QStringLiteral("tehnologii-arhiv*")}}}));
        QCOMPARE(r.text, QStringLiteral("Няма варианти, чийто ред ИЗТОЧНИК съдържа всички думи: загор. (Опитайте с "
                                        "по-малко/други думи – име на населено място, възложител, фирма.)"));
    }

    void labelsFromTheIndex()
    {
        KorpusBed bed(true);
        QString error;
        // rebuildNow has finished when it returns, so the id can be asked for right away. The
        // index names files relative to the technical root, hence the "reference/" in front.
        QVERIFY2(bed.index->rebuildNow(bed.lib.techRoot(), &error), qPrintable(error));
        const qint64 id = bed.index->variantId(QStringLiteral("reference/15-vodoprovod.md"), 1);
        QVERIFY(id > 0);
        const ToolResult r = bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("Пловдив")}}}));
        QVERIFY2(r.text.contains(QStringLiteral("\n   15-vodoprovod.md #1 · база: %1 (ред ").arg(id)), qPrintable(r.text));
        // The label is an extra: an unknown number, a root outside the indexed folder or a missing
        // index gives an empty text instead of an error.
        const auto label = tp::varianti::idLabel(bed.index.get());
        QCOMPARE(label(bed.lib.content(), QStringLiteral("15-vodoprovod.md"), 99), QString());
        QCOMPARE(label(tp::biblioteka::root(), QStringLiteral("x/15-tema.md"), 1), QString());
        QCOMPARE(tp::varianti::idLabel(nullptr)(bed.lib.content(), QStringLiteral("15-vodoprovod.md"), 1), QString());

        // While the index is rebuilt both tools refuse.
        bed.index->rebuild(bed.lib.techRoot());
        const QString busy = QStringLiteral("Базата се индексира в момента — опитайте след малко.");
        QCOMPARE(bed.run(QStringLiteral("own_development"), call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("x")}}})).text, busy);
        bed.setParams(kVariantA);
        QCOMPARE(bed.run(QStringLiteral("select_variants"), call({{QStringLiteral("vid"), QStringLiteral("")}})).text, busy);
        // Waits for the build to end before the bed takes its index and fixture folder away.
        QTRY_VERIFY(!bed.index->isBuilding());
    }

    void noTechnicalFolder()
    {
        KorpusBed bed;
        ToolTable table;
        // Without hooks there is no library root, so the tool must say that the base was not
        // found. The bed's executor is bound to its own registry, which is why the tool is run
        // directly with a context filled by hand.
        tp::addToolRows(table);
        ToolRegistry bare;
        table.registerAll(bare);
        ToolContext context;
        context.orderId = bed.order;
        context.store = bed.store.get();
        const ToolResult r = bare.find(QStringLiteral("own_development"))
                                 ->run(call({{QStringLiteral("dumi"), QJsonArray{QStringLiteral("x")}}}), context);
        QCOMPARE(r.text, QStringLiteral("Базата с технически не е намерена (вградената липсва и не е избрана папка)."));
    }

    void groupsAndNumbers()
    {
        KbaseFixture lib;
        const QString root = lib.content() + QStringLiteral("/g");
        // Three variants in one file test the limits of the listing. The order has 46 letters and
        // the title 71, one more than the columns show, and the sizes 999, 1 000 and 12 345 show
        // where digits are grouped.
        lib.write(QStringLiteral("g/05-a.md"),
                  exactly(QStringLiteral("**ИЗТОЧНИК: Малък | поръчка: ") + QString(46, u'п') + QStringLiteral(" | вид: път**\n## ")
                              + QString(71, u'з') + QStringLiteral("\n![a](x.png)\n"), 999) + u'\n'
                      + exactly(QStringLiteral("**ИЗТОЧНИК: Голям | вид: път**\n## Б\n"), 12345) + u'\n'
                      + exactly(QStringLiteral("**ИЗТОЧНИК: | вид: път**\n"), 1000));
        const QString text = tp::varianti::razrabotka({root}, {QStringLiteral("път")}, {}, {});
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("3 варианта от 3 източника (по обем; вътре – в реда на темите 02 → 35 → архив)."));
        // Groups come by size, largest first, so 1 000 stands ahead of 999. A source without a
        // name is listed under its whole source line, and the hint about pictures appears for the
        // groups that have none.
        QCOMPARE(lines.mid(2), (QStringList{
            QString(), QStringLiteral("== Голям"),
            QStringLiteral("   1 вариант, 12 345 зн., 0 сн.  ← без снимки: вземете ги от оригиналния .docx (decompose_base) "
                           "или от каталозите на умението"),
            QStringLiteral("   05-a.md #2 (ред 5) |  | път |  | 12 345 зн. | 0 сн. | Б"),
            QString(), QStringLiteral("== **ИЗТОЧНИК: | вид: път**"),
            QStringLiteral("   1 вариант, 1 000 зн., 0 сн.  ← без снимки: вземете ги от оригиналния .docx (decompose_base) "
                           "или от каталозите на умението"),
            QStringLiteral("   05-a.md #3 (ред 8) |  | път |  | 1 000 зн. | 0 сн. | "),
            QString(), QStringLiteral("== Малък"),
            QStringLiteral("   1 вариант, 999 зн., 1 сн."),
            QStringLiteral("   05-a.md #1 (ред 1) | ") + QString(45, u'п') + QStringLiteral(" | път |  | 999 зн. | 1 сн. | ")
                + QString(70, u'з')}));
    }

    void libraryScope()
    {
        // An id of up to 40 plain letters, digits and underscores is its own key. Cyrillic, a
        // space or a 41st character leads to twelve hexadecimal digits instead, which can serve as
        // a folder name.
        QCOMPARE(tp::biblioteka::klyuchNaPapka(QStringLiteral("Papka_1")), QStringLiteral("Papka_1"));
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{12}$"));
        for (const QString &id : {QStringLiteral("Папка"), QStringLiteral("a b"), QString(41, u'a')})
            QVERIFY(hex.match(tp::biblioteka::klyuchNaPapka(id)).hasMatch());
        QCOMPARE(tp::biblioteka::klyuchNaPapka(QString(40, u'a')), QString(40, u'a'));
        QCOMPARE(tp::biblioteka::iztochnikIme(tp::biblioteka::Papka), QStringLiteral("папката"));
        // A value outside the enumeration falls back to the name of the templates.
        QCOMPARE(tp::biblioteka::iztochnikIme(tp::biblioteka::Iztochnik(7)), QStringLiteral("шаблоните на програмата"));
        QCOMPARE(tp::biblioteka::parametar(), QStringLiteral("Източник на ТП"));

        KbaseFixture lib;
        const QString libRoot = lib.techRoot() + QStringLiteral("/bib");
        // Only k2 is created, so k1 must be left out of the result. The library folders come first
        // and the program's content folder last.
        QDir().mkpath(libRoot + QStringLiteral("/k2"));
        base::Scope scope;
        scope.own = true;
        scope.library = true;
        scope.roots = {QStringLiteral("k1"), QStringLiteral("k2")};
        QCOMPARE(tp::biblioteka::baziZaIzbor(lib.techRoot(), libRoot, scope),
                 (QStringList{libRoot + QStringLiteral("/k2"), lib.content()}));
        // With own switched off and no roots, nothing is left to search, although library is still
        // true.
        scope.own = false;
        scope.roots.clear();
        QVERIFY(tp::biblioteka::baziZaIzbor(lib.techRoot(), libRoot, scope).isEmpty());

        TempDataRoot data;
        OrderStore store(data.ordersDir());
        // An unknown order and a missing store both lead to the templates, so a caller gets a
        // usable source without checking first.
        QCOMPARE(tp::biblioteka::iztochnikNa(&store, QStringLiteral("няма")), tp::biblioteka::Shabloni);
        QCOMPARE(tp::biblioteka::iztochnikNa(nullptr, QStringLiteral("x")), tp::biblioteka::Shabloni);
    }

    void textForTheModel()
    {
        // 30000 characters pass unchanged. One more is cut off, and the note pointing to the file
        // is added beyond the limit, so a shortened text is slightly longer than 30000.
        const QString whole(30000, u'а');
        QCOMPARE(tp::varianti::zaModela(whole), whole);
        QCOMPARE(tp::varianti::zaModela(whole + u'б'), whole + QStringLiteral("\n… (пълният текст е във файла)"));
    }
};

ZMO_TEST(TestKorpusTools)
#include "tst_corpustools.moc"
