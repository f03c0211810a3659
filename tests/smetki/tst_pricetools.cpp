// The price tools over a real shelf of real folders: the reading job in
// agent loops, the report with the user's fixes, and the candidate lines.
#include "agent/loop/agentloop.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "domains/smetki/pricetools.h"
#include "domains/smetki/shelf.h"
#include "orders/orderstore.h"
#include "support/fakeprovider.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using smetki::Shelf;

namespace pricetooltest {

// Members are built in the order declared: the order needs the store, the shelf calls back into
// order and sources, and the executor takes the addresses of tools and locks. Keep that order when
// adding members, and declare loops after the bed, since they refer to it.
struct ToolBed
{
    TempDataRoot root;
    QTemporaryDir dir;
    QTemporaryDir cache;
    OrderStore store{root.ordersDir()};
    QString order = store.create(QStringLiteral("Тест"));
    QList<Shelf::Source> sources;
    // The shelf asks for the sources through this function instead of getting a copy, so folders
    // attached after the bed is built are seen too. Any other order has none.
    Shelf shelf{cache.path(), [this](const QString &o) { return o == order ? sources : QList<Shelf::Source>(); }};
    ToolRegistry tools;
    DocumentLocks locks;
    ToolExecutor executor{&tools, &locks};
    // Kept beside the registry so that tests can call run(), report() and runJob() directly,
    // without a conversation.
    smetki::PriceLibraryTool *library = new smetki::PriceLibraryTool(&shelf);

    ToolBed() { tools.add(library); }

    // Creates the folder as well as listing it. A test that needs a missing folder removes it
    // afterwards or appends to sources itself.
    void attach(const QString &name)
    {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(path);
        sources.append({name, path});
    }
    void file(const QString &relPath, const QByteArray &bytes)
    {
        const QString path = dir.path() + u'/' + relPath;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
    }
    // By default one row at 10 with no currency written, so each file adds one СМР line and its
    // currency has to be assumed or fixed. Rows passed in need their own line ends.
    void priced(const QString &relPath, const QByteArray &rows = "Мазилка;м2;20;10\n")
    {
        file(relPath, "Наименование;Мярка;Количество;Ед. цена\n" + rows);
    }
    // Both conditions count: reading() is also false before anything has started, and only ready()
    // says that there is a result.
    bool readAll()
    {
        shelf.read(order);
        return testmain::waitFor([&] { return !shelf.reading(order) && shelf.ready(order); });
    }
    // Fixes in the input are stored, not just shown, so later calls in the same test build on the
    // earlier ones.
    QString report(const QJsonObject &input = {}) const { return library->report(input, order).text; }

    ToolContext context() const
    {
        ToolContext c;
        c.chatId = QStringLiteral("c1");
        c.orderId = order;
        // The method is const but the context takes a pointer to a changeable store, hence the
        // cast; the bed itself is not const in the tests.
        c.store = const_cast<OrderStore *>(&store);
        c.by = QStringLiteral("агент");
        return c;
    }
    std::unique_ptr<AgentLoop> loop(FakeScript &script, const QString &chat)
    {
        AgentLoop::Config config;
        config.provider = QStringLiteral("fake");
        config.providers = script.factory();
        config.model = QStringLiteral("m");
        config.orderId = order;
        config.store = &store;
        config.by = QStringLiteral("агент");
        auto made = std::make_unique<AgentLoop>(chat, config, &executor, [this] { return tools.specs(); },
                                                [] { return QStringLiteral("k"); }, &locks);
        AgentLoop *l = made.get();
        // Plays the part of the application, which runs the job when the loop announces it. The
        // connection is queued, so this comes after the signal has returned; by then the job may
        // be over or replaced, which is why it is checked by id first.
        QObject::connect(l, &AgentLoop::jobStarted, l, [this, l](const QString &id, const QString &, const QJsonObject &) {
            if (l->hasJob() && l->jobToolId() == id)
                (void)library->runJob(l, id, l->jobInput(), context());
        }, Qt::QueuedConnection);
        return made;
    }
    // The first reply to that call in the history, or an empty string if the call got none.
    static QString replyTo(const AgentLoop &l, const QString &toolId)
    {
        for (const llm::Message &m : l.history())
            for (const llm::ContentBlock &b : m.blocks)
                if (b.kind == llm::ContentBlock::ToolReply && b.toolId == toolId)
                    return b.text;
        return QString();
    }
};

// Searching the list compares whole lines, so extra or missing words at either end of a report
// line fail the test, which a search in the text would not notice.
QStringList lines(const QString &text)
{
    return text.split(u'\n');
}

} // namespace pricetooltest

using namespace pricetooltest;

class TestPriceTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoChatsReadingTheOrderEachFinishTheirOwnCall()
    {
        ToolBed bed;
        bed.attach(QStringLiteral("Сметки"));
        bed.attach(QStringLiteral("Липсва"));
        // Removed after attaching, so the order still lists the folder although it is no longer on
        // the disk.
        QDir(bed.sources.last().path).removeRecursively();
        for (int i = 0; i < 12; ++i)
            bed.priced(QStringLiteral("Сметки/КСС %1 2024-05.csv").arg(i));
        FakeScript s1;
        s1.calls({{"price_library", QJsonObject()}}).reply(QStringLiteral("ок"));
        FakeScript s2;
        s2.calls({{"price_library", QJsonObject()}}).reply(QStringLiteral("ок"));
        auto l1 = bed.loop(s1, QStringLiteral("c1"));
        auto l2 = bed.loop(s2, QStringLiteral("c2"));
        l1->send(QStringLiteral("1"));
        l2->send(QStringLiteral("2"));
        // Idle alone could also hold before a loop gets going; the empty scripts show that both
        // went through the tool call and the closing answer.
        QVERIFY(testmain::waitFor([&] {
            return l1->status() == AgentLoop::Idle && l2->status() == AgentLoop::Idle && s1.steps.isEmpty()
                   && s2.steps.isEmpty();
        }));
        // Both loops use the id toolu_1 for their own call, so a job finished by id alone could
        // answer the wrong chat. Each must get the full report: twelve files with one СМР line
        // each.
        for (AgentLoop *l : {l1.get(), l2.get()}) {
            const QString reply = ToolBed::replyTo(*l, QStringLiteral("toolu_1"));
            // The missing folder is named, its files are simply absent.
            QVERIFY2(reply.startsWith(QStringLiteral("Закачените папки „Сметки“, „Липсва“: 12 файла с цени — СМР 12")),
                     qPrintable(reply));
        }
    }

    void aStopPostsNoReport()
    {
        ToolBed bed;
        bed.attach(QStringLiteral("Сметки"));
        for (int i = 0; i < 30; ++i)
            bed.priced(QStringLiteral("Сметки/КСС %1 2024-05.csv").arg(i));
        FakeScript script;
        script.calls({{"price_library", QJsonObject()}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script, QStringLiteral("c1"));
        AgentLoop *l = loop.get();
        bool stopped = false;
        // Connected after the handler made in loop(), and queued slots of one receiver run in the
        // order of connection, so the job has started the reading by now. If the check in here
        // fails, it leaves only the lambda, stopped stays false and the wait below fails too.
        QObject::connect(l, &AgentLoop::jobStarted, l, [&] {
            QVERIFY(bed.shelf.reading(bed.order)); // the job started the reading
            l->stop();
            stopped = true;
        }, Qt::QueuedConnection);
        l->send(QStringLiteral("чети"));
        // Stopping the loop does not stop the shelf, so the end of the reading is awaited
        // separately; only then could a late report arrive.
        QVERIFY(testmain::waitFor([&] { return stopped && !bed.shelf.reading(bed.order); }));
        QVERIFY(testmain::waitFor([&] { return l->status() == AgentLoop::Idle; }));
        // Gives anything posted at the end of the reading a chance to reach the loop before its
        // history is checked.
        QCoreApplication::processEvents();
        const QString reply = ToolBed::replyTo(*l, QStringLiteral("toolu_1"));
        // Every report on attached folders opens with these words, so their absence shows that
        // none was posted.
        QVERIFY2(!reply.contains(QStringLiteral("Закачените папки")), qPrintable(reply));
        // The stores read on and keep their result.
        QVERIFY(bed.shelf.ready(bed.order));
        QCOMPARE(bed.shelf.library(bed.order)->entries.size(), 30);
    }

    void runWithoutFolders()
    {
        ToolBed bed;
        const ToolResult none = bed.library->run(QJsonObject(), bed.context());
        QVERIFY(none.isError);
        QVERIFY(none.text.startsWith(QStringLiteral("Няма закачена папка.")));
        // Appended directly, because attach() would create the folder. Having no source and having
        // only unreachable ones give different messages.
        bed.sources.append({QStringLiteral("Липсва"), bed.dir.path() + QStringLiteral("/липсва")});
        QCOMPARE(bed.library->run(QJsonObject(), bed.context()).text,
                 QStringLiteral("Закачените папки не са достъпни. Кажи на потребителя да ги закачи отново."));
    }

    void fixesByNameAndPath()
    {
        ToolBed bed;
        bed.attach(QStringLiteral("А"));
        // The same file name in two subfolders, so the bare name is ambiguous and only the path
        // tells them apart.
        bed.priced(QStringLiteral("А/x/Оферта 2024-01.csv"));
        bed.priced(QStringLiteral("А/y/Оферта 2024-01.csv"));
        QVERIFY(bed.readAll());
        // A bare name fixes the first file of that name; the full path of another wins over it.
        QString text = bed.report(QJsonObject{
            {"fixes", QJsonArray{QJsonObject{{"file", "Оферта 2024-01.csv"}, {"currency", "BGN"}}}}});
        QVERIFY(lines(text).contains(
            QStringLiteral("- А/x/Оферта 2024-01.csv — 01.2024 (датата: името) · лв. (по потребителя) · СМР 1")));
        // The elements apply in order. The reset clears the currency set by the call before, the
        // next one adds VAT to the same file, and the last reaches the other file by its full
        // path. So the first goes back to leva assumed by the date, now with VAT.
        text = bed.report(QJsonObject{
            {"fixes", QJsonArray{QJsonObject{{"file", "Оферта 2024-01.csv"}, {"reset", true}},
                                 QJsonObject{{"file", "Оферта 2024-01.csv"}, {"vat", true}},
                                 QJsonObject{{"file", "А/y/Оферта 2024-01.csv"}, {"currency", "EUR"}}}}});
        QVERIFY2(lines(text).contains(QStringLiteral(
                     "- А/x/Оферта 2024-01.csv — 01.2024 (датата: името) · лв. (допусната по датата) с ДДС · СМР 1")),
                 qPrintable(text));
        QVERIFY(lines(text).contains(
            QStringLiteral("- А/y/Оферта 2024-01.csv — 01.2024 (датата: името) · € (по потребителя) · СМР 1")));
        // Only the first file counts here, as the currency of the second now comes from the user.
        QVERIFY(text.contains(QStringLiteral("ВАЛУТАТА НЕ Е НАПИСАНА в 1 файл — ")));

        // Reset and exclude in one element leave only the exclusion.
        text = bed.report(QJsonObject{{"fixes", QJsonArray{QJsonObject{
                                                     {"file", "А/x/Оферта 2024-01.csv"}, {"reset", true}, {"exclude", true}}}}});
        QVERIFY(text.contains(QStringLiteral("\nИзключени от потребителя: А/x/Оферта 2024-01.csv\n")));
        // The excluded file leaves the counts as well: of two files with one line each, one
        // remains.
        QVERIFY(text.startsWith(QStringLiteral("Закачените папки „А“: 1 файл с цени — СМР 1,")));
        QCOMPARE(bed.library->report({}, bed.order).detail, QStringLiteral("1 файл · 1 цени"));
        // The store knows the file by its path within the folder, without the leading "А/" that
        // the report and the fixes use.
        const smetki::Override kept = bed.shelf.store(bed.sources.first().path)->fixes().value(
            QStringLiteral("x/Оферта 2024-01.csv"));
        // VAT is back at -1, so the reset also removed what the previous call had set, and the
        // exclusion was applied after it.
        QCOMPARE(kept, (smetki::Override{QString(), -1, true}));
    }

    void listsAndLimits()
    {
        ToolBed bed;
        bed.attach(QStringLiteral("А"));
        // Files with columns but no prices, numbered 00 to 12. The heading counts all 13, while
        // the last name gives way to the ellipsis.
        for (int i = 0; i < 13; ++i)
            bed.file(QStringLiteral("А/бележки %1.csv").arg(i, 2, 10, QLatin1Char('0')), "Текст;Друго\nа;б\n");
        QVERIFY(bed.readAll());
        const QString text = bed.report();
        QVERIFY(text.startsWith(QStringLiteral("Закачените папки „А“: 0 файла с цени")));
        QVERIFY2(text.contains(QStringLiteral("\nБез прочетени цени (13):\n- А/бележки 00.csv — ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n- …\n")));
        QVERIFY(!text.contains(QStringLiteral("бележки 12.csv")));
        QVERIFY(text.endsWith(QStringLiteral("\nНяма по какво да се остойности — кажи го на потребителя; не минавай към "
                                             "пазарна оценка без съгласието му.")));
    }

    void searchReadsTheAnalysisOfALine()
    {
        ToolBed bed;
        bed.attach(QStringLiteral("А"));
        // ZMO_PRICE_FIXTURES has to name the folder with the sample workbook. attach() comes first
        // because QFile::copy does not create folders.
        QVERIFY(QFile::copy(qEnvironmentVariable("ZMO_PRICE_FIXTURES") + QStringLiteral("/Анализи.xlsx"),
                            bed.sources.first().path + QStringLiteral("/Анализи.xlsx")));
        QVERIFY(bed.readAll());
        // Held to the end of the test, since row points into the entries of this library.
        const auto lib = bed.shelf.library(bed.order);
        const smetki::Entry *row = nullptr;
        // Takes the last matching entry, as the loop does not stop at the first. It needs one with
        // an analysis, measured in м3.
        for (const smetki::Entry &e : lib->entries)
            if (!e.analysis.isEmpty() && e.unit == QStringLiteral("м3"))
                row = &e;
        QVERIFY(row);
        smetki::SearchPricesTool tool(&bed.shelf);
        // The code with blanks and in other letter case finds the row; the query is then not used.
        const QString code = QStringLiteral(" ") + row->id.toLower() + QStringLiteral(" ");
        const ToolResult r = tool.run(QJsonObject{{"analysis", code}, {"query", "нищо такова"}}, bed.context());
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList got = lines(r.text);
        // The expected line is built by the same function as in the tool, so this checks which row
        // was chosen; the wording is checked in candidateLines().
        QCOMPARE(got.at(0), smetki::candidateLine(*lib, smetki::Hit{row, 100, false, 1}, false, QString()));
        QCOMPARE(got.at(1), QStringLiteral("Норми за 1 м3:"));
        // Each resource with the best line of its own kind as its price.
        QVERIFY2(got.at(2).startsWith(QStringLiteral("- труд: Бетонджия — 1,5 ч.ч. · цена: ")), qPrintable(r.text));
        // The equals sign stands where a line otherwise shows its score, between the code and the
        // price.
        QVERIFY(got.at(2).contains(QStringLiteral(" · = · 12,00 €/ч.ч. · Бетонджия [труд] · ")));
        QCOMPARE(r.detail, row->name.left(80));
        // The title still shows the query, although run() passes over it when a code is given.
        QCOMPARE(tool.title(QJsonObject{{"analysis", code}, {"query", "нищо такова"}}),
                 QStringLiteral("Търси в сметките: нищо такова"));
        QCOMPARE(tool.run(QJsonObject{{"analysis", "zz9"}}, bed.context()).text,
                 QStringLiteral("Няма ред с код zz9 в сметките."));
    }

    void kindsForUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QList<smetki::Kind>>("kinds");
        using K = smetki::Kind;
        // The lists are compared with their order, so Smr has to come first in each. Units of
        // labour or machine time add a second kind; an area or no unit adds none.
        QTest::newRow("labour hours") << "ч.ч." << QList<K>{K::Smr, K::Labour};
        QTest::newRow("machine shifts") << "маш.ч" << QList<K>{K::Smr, K::Machinery};
        QTest::newRow("area") << "м2" << QList<K>{K::Smr};
        QTest::newRow("none") << "" << QList<K>{K::Smr};
    }
    void kindsForUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QList<smetki::Kind>, kinds);
        QCOMPARE(smetki::kindsForUnit(unit), kinds);
    }

    void candidateLines()
    {
        smetki::Library lib;
        smetki::Parsed file;
        file.path = QStringLiteral("А/Склад 2024-03.csv");
        file.date = QDate(2024, 3, 1);
        smetki::Entry steel;
        steel.kind = smetki::Kind::Material;
        steel.name = QStringLiteral("Арматура B500");
        steel.unit = QStringLiteral("кг");
        // Only the part after the last "›" appears in the line, here "Армировка".
        steel.group = QStringLiteral("Конструкции › Армировка");
        steel.place = QStringLiteral("ред 2");
        steel.price = 1.5;
        steel.eur = steel.currencyKnown = true;
        // One component is enough for the line to say "с анализ".
        steel.analysis = {smetki::Component{smetki::Kind::Labour, QStringLiteral("Арматурист"), QStringLiteral("ч.ч."), 0.1}};
        file.entries = {steel};
        lib.files = {file};
        lib.entries = file.entries;
        // The library has its own copy of the entries, so the index goes there and not into the
        // file. It has to be set before build(), and the codes are read from the library only
        // after it.
        lib.entries[0].fileIndex = 0;
        lib.build();
        const smetki::Entry &e = lib.entries.first();
        const QString line = smetki::candidateLine(lib, smetki::Hit{&e, 88, false, 3}, true, QStringLiteral("т"));
        // Asked for in tonnes, a price per kilogram is also shown converted: 1,50 × 1000 = 1500,00
        // €/т. The true flag shows the score of 88, and a count of 3 adds the note on sites.
        QCOMPARE(line, e.id + QStringLiteral(" · 88 · 1,50 €/кг · Арматура B500 (= 1500,00 €/т) [материал] · ")
                           + lib.source(e) + QStringLiteral(" · Армировка · с анализ · същата цена в 3 обекта"));
        // Without a wanted unit there is no conversion, the false flag hides the score even at
        // 100, and a count of 1 leaves out the note on sites.
        QCOMPARE(smetki::candidateLine(lib, smetki::Hit{&e, 100, true, 1}, false, QString()),
                 e.id + QStringLiteral(" · 1,50 €/кг · Арматура B500 [материал] · ") + lib.source(e)
                     + QStringLiteral(" · Армировка · с анализ"));
    }
};

ZMO_TEST(TestPriceTools)
#include "tst_pricetools.moc"
