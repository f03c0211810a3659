// The read_mpp tool on generated schedules: finding the file among the
// order's inputs or in an attached folder, the kind check, and the cache.
#include "folders/registry.h"
#include "formats/readmpp/readmpptool.h"
#include "mppwriter.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Malformed text gives an empty object rather than an error, so a typing mistake in a row behaves
// like "{}".
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A schedule of `count` level-1 tasks named "Задача N".
QByteArray planBytes(int count)
{
    mppw::File f = mppw::project();
    // Identifiers start at 1 and follow the row order, so "from":2 on a plan of two leaves exactly
    // one task.
    for (int i = 1; i <= count; ++i)
        f.tasks.rows.append(mppw::task(i, i, QStringLiteral("Задача %1").arg(i)));
    return f.bytes();
}

} // namespace

// The store, the folder registry and the files are built once in initTestCase and shared by all
// tests; the cache and its read counter are renewed in init. Tests that need other inputs add
// their own order or file instead of changing the shared ones. m_root is declared first so that it
// is destroyed last, after the objects that work inside its directory.
class TestReadMpp : public QObject
{
    Q_OBJECT

    TempDataRoot m_root;
    std::unique_ptr<OrderStore> m_store;
    std::unique_ptr<folders::Registry> m_folders;
    // Holds plan.mpp, old.MPT and plan.xlsx: two schedules and one file of another kind.
    QString m_order;
    QString m_bare; // an order without inputs
    // Counts real file reads. Only the loader given to the cache raises it, so a request answered
    // from the cache leaves it unchanged.
    int m_reads = 0;
    std::unique_ptr<mpp::ProjectCache> m_cache;

    // Writes under src/, outside the store, and returns the path to hand to addInput.
    QString source(const QString &name, const QByteArray &bytes)
    {
        return m_root.writeFile(QStringLiteral("src/") + name, bytes);
    }
    // Makes a new tool for every call, so whatever is remembered between two calls is in m_cache.
    // The tool gets plain pointers; this fixture keeps ownership.
    ToolResult run(const QJsonObject &input, const QString &order)
    {
        ReadMppTool tool(m_folders.get(), m_cache.get());
        ToolContext context;
        context.orderId = order;
        context.store = m_store.get();
        return tool.run(input, context);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_store = std::make_unique<OrderStore>(m_root.ordersDir());
        m_order = m_store->create(QStringLiteral("Обект"));
        m_bare = m_store->create(QStringLiteral("Празен"));
        // 250 tasks are enough to spread over three pages, which cacheReadsOnce relies on.
        QVERIFY(!m_store->addInput(m_order, source(QStringLiteral("plan.mpp"), planBytes(250))).isEmpty());
        QVERIFY(!m_store->addInput(m_order, source(QStringLiteral("old.MPT"), planBytes(3))).isEmpty());
        // Shares its stem with plan.mpp and must still never be offered as a schedule. Its two
        // bytes are no real workbook, because the tests expect it to be turned down, not read.
        QVERIFY(!m_store->addInput(m_order, source(QStringLiteral("plan.xlsx"), "PK")).isEmpty());
        m_folders = std::make_unique<folders::Registry>(m_root.path() + QStringLiteral("/folders.json"));
        const QString shared = m_root.path() + QStringLiteral("/Графици");
        // Creates a directory whose name ends in .mpp, and the shared folder above it on the way.
        // The registry entry is added last, once the folder and its files exist.
        QVERIFY(QDir().mkpath(shared + QStringLiteral("/x.mpp")));
        QVERIFY(!m_root.writeFile(QStringLiteral("Графици/nov.mpp"), planBytes(2)).isEmpty());
        QVERIFY(!m_root.writeFile(QStringLiteral("Графици/notes.txt"), "x").isEmpty());
        QVERIFY(!m_folders->add(shared, QString()).isEmpty());
    }

    // Qt Test calls this before every test function and every data row, so each starts with an
    // empty cache and a count of 0. Without it, a file read by an earlier row would make the
    // counts wrong.
    void init()
    {
        m_reads = 0;
        m_cache = std::make_unique<mpp::ProjectCache>([this](const QString &path) {
            ++m_reads;
            return mpp::read(path);
        });
    }

    void locating_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("start"); // the text begins so
        QTest::addColumn<bool>("error");
        const QString o = QStringLiteral("order");
        QTest::newRow("several schedules")
            << json("{}") << o << "Прикачени са няколко графика — посочи кой (file): plan.mpp; old.MPT."
            << true;
        // The name is trimmed and may be just a part: " pla " finds plan.mpp. plan.xlsx contains
        // the same letters but does not make the choice ambiguous.
        QTest::newRow("part of the name") << json(R"({"file":" pla "})") << o
                                          << "График „plan.mpp“ (MS Project):\n- " << false;
        QTest::newRow("upper-case template") << json(R"({"file":"old","what":"tasks"})") << o
                                             << "Задачите на „old.MPT“ — 3 от 3:" << false;
        QTest::newRow("no such input")
            << json(R"({"file":"zzz"})") << o
            << "Няма прикачен файл „zzz“. Прикачените графици на MS Project: plan.mpp; old.MPT."
            << true;
        QTest::newRow("a workbook")
            << json(R"({"file":"plan.xlsx"})") << o
            << "„plan.xlsx“ не е файл на MS Project (.mpp). XML от MS Project, .zmgantt и Excel се "
               "четат с read_input."
            << true;
        QTest::newRow("no order") << json("{}") << "" << "Този чат не е свързан с поръчка." << true;
        QTest::newRow("unknown order") << json(R"({"file":"plan"})") << "nope"
                                       << "Този чат не е свързан с поръчка." << true;
        QTest::newRow("no schedule attached")
            << json("{}") << "bare"
            << "Няма прикачен .mpp файл — потребителят го прикача с „+“ → „Файл“, или дай path "
               "към файл в закачена папка."
            << true;
        QTest::newRow("nothing attached, by name")
            << json(R"({"file":"plan"})") << "bare" << "Няма прикачен файл „plan“." << true;
        // A path into a registered folder needs no order; it starts with the folder's name.
        QTest::newRow("shared folder without an order")
            << json(R"({"path":"Графици/nov.mpp","what":"tasks"})") << ""
            << "Задачите на „nov.mpp“ — 2 от 2:" << false;
        // With a path given, the unknown file name is not looked up at all. Starting from task 2
        // leaves 1 of the 2 tasks.
        QTest::newRow("path wins over file")
            << json(R"({"path":"Графици/nov.mpp","file":"zzz","from":2})") << o
            << "Задачите на „nov.mpp“ — 1 от 2:" << false;
        // The directory passes the check of the name and fails only at the reading, so the message
        // differs from the one for notes.txt.
        QTest::newRow("a folder named .mpp") << json(R"({"path":"Графици/x.mpp"})") << ""
                                             << "„x.mpp“ не се чете: " << true;
        QTest::newRow("not a schedule in a folder")
            << json(R"({"path":"Графици/notes.txt"})") << ""
            << "„notes.txt“ не е файл на MS Project (.mpp)." << true;
    }
    void locating()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, order);
        QFETCH(QString, start);
        // Rows refer to the two orders by a tag, since their ids are made at run time. Other
        // texts, such as the empty one and "nope", go through as they are.
        const QString id = order == QLatin1String("order") ? m_order
            : order == QLatin1String("bare")              ? m_bare
                                                           : order;
        const ToolResult r = run(input, id);
        QVERIFY2(r.text.startsWith(start), qPrintable(r.text.left(300)));
        QTEST(r.isError, "error");
    }

    void missingFolderPath()
    {
        const ToolResult r = run(json(R"({"path":"Графици/няма.mpp"})"), QString());
        QVERIFY(r.isError);
        QVERIFY(!r.text.isEmpty());
        // The path is refused before the cache's loader is reached.
        QCOMPARE(m_reads, 0);
    }

    void cacheReadsOnce()
    {
        QCOMPARE(run(json(R"({"file":"plan.mpp"})"), m_order).isError, false);
        // Page 7 does not exist, so the last one, 3, is shown. Another view of the same file comes
        // from the project already read, which is why the count below is still 1.
        const ToolResult page = run(json(R"({"file":"plan.mpp","what":"tasks","page":7})"), m_order);
        QVERIFY(page.text.startsWith(
            QStringLiteral("Задачите на „plan.mpp“ — 250 от 250; страница 3 от 3:\n")));
        QCOMPARE(m_reads, 1);

        // A new modification time reads the file again.
        const QString stored = m_store->orderDir(m_order) + QLatin1Char('/')
            + m_store->findInput(m_order, QStringLiteral("plan.mpp"))
                  .value(QStringLiteral("file"))
                  .toString();
        // ReadWrite opens the file without truncating it, and setFileTime needs it open. Only the
        // time changes, not the size or content. Moving it an hour back gives a clearly different
        // time and shows that an older one also counts as a change.
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(!run(json(R"({"file":"plan.mpp"})"), m_order).isError);
        QCOMPARE(m_reads, 2);
    }

    void cacheKeepsFour()
    {
        QStringList paths;
        for (int i = 0; i < 5; ++i)
            paths.append(m_root.writeFile(QStringLiteral("five/p%1.mpp").arg(i), planBytes(i + 1)));
        // Fills the cache one past its limit: the fifth file pushes out p0, while p1 to p4 remain.
        for (const QString &p : paths)
            QVERIFY(m_cache->get(p)->ok);
        QCOMPARE(m_reads, 5);
        QVERIFY(m_cache->get(paths.last())->ok);
        QVERIFY(m_cache->get(paths[1])->ok);
        QCOMPARE(m_reads, 5);
        // p0 was built with one task, yet the project read back lists two entries. The other files
        // give other sizes, so this also shows that the right file came back.
        QCOMPARE(m_cache->get(paths.first())->tasks.size(), 2); // aged out: read again
        QCOMPARE(m_reads, 6);
    }

    void failedReadStaysCached()
    {
        QVERIFY(!m_root.writeFile(QStringLiteral("Графици/junk.mpp"), "no project").isEmpty());
        const QJsonObject input = json(R"({"path":"Графици/junk.mpp"})");
        const ToolResult first = run(input, QString());
        QCOMPARE(first.text, QStringLiteral("„junk.mpp“ не се чете: Файлът не е във формат OLE2."));
        QVERIFY(first.isError);
        // The failure is stored like a good result: the second call repeats the message without
        // opening the file. The key holds size and modification time, so a changed file would be
        // read again.
        QCOMPARE(run(input, QString()).text, first.text);
        QCOMPARE(m_reads, 1);
    }

    void cacheKey()
    {
        const QString path = m_root.writeFile(QStringLiteral("k/a.mpp"), "12345");
        // The key is the absolute path, the size in bytes and the modification time in
        // milliseconds, joined by "|". For "12345" the middle part is 5.
        const QString key = mpp::ProjectCache::key(path);
        QVERIFY2(key.startsWith(QFileInfo(path).absoluteFilePath() + QStringLiteral("|5|")),
                 qPrintable(key));
        // Takes everything from the third part on. This counts separators from the left, so it
        // needs a path without "|".
        QCOMPARE(key.section(u'|', 2).toLongLong(),
                 QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }

    void title_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing") << json("{}") << "Чете графика";
        QTest::newRow("file") << json(R"({"file":"plan","what":"tasks"})") << "Чете графика „plan“";
        // Only the last part of a path is shown, g.mpp here; the next path row has no slash and is
        // shown whole.
        QTest::newRow("path") << json(R"({"path":"Папка/2025/g.mpp","what":"resources"})")
                              << "Чете ресурсите на графика „g.mpp“";
        QTest::newRow("path without a slash") << json(R"({"path":"g.mpp","what":"assignments"})")
                                              << "Чете назначенията в графика „g.mpp“";
        QTest::newRow("calendars") << json(R"({"what":"calendars"})") << "Чете календарите на графика";
    }
    void title()
    {
        QFETCH(QJsonObject, input);
        // A title comes from the input alone, so no folder registry is needed.
        QTEST(ReadMppTool(nullptr, m_cache.get()).title(input), "title");
    }

    void viewChoice_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("start");
        // A page number does not choose a view: without "what" the summary is shown.
        QTest::newRow("page alone: summary") << json(R"({"file":"nov","page":2})") << "График „nov.mpp“";
        // A task filter without "what" switches to the task list. The text "2" occurs only in the
        // second task's name, hence 1 of 2.
        QTest::newRow("a filter: tasks") << json(R"({"file":"nov","name":"2"})")
                                         << "Задачите на „nov.mpp“ — 1 от 2:";
        // The presence of the key decides, not its content: an empty column list still selects the
        // tasks and filters nothing out.
        QTest::newRow("empty columns: tasks") << json(R"({"file":"nov","columns":[]})")
                                              << "Задачите на „nov.mpp“ — 2 от 2:";
        // An explicit "what" is kept even when a task option such as "from" is also given.
        QTest::newRow("what wins") << json(R"({"file":"nov","what":"calendars","from":1})")
                                   << "Календарите на „nov.mpp“ (календар на проекта: „Стандартен“):";
        QTest::newRow("resources") << json(R"({"file":"nov","what":"resources"})")
                                   << "Ресурсите на „nov.mpp“ — 0:";
        QTest::newRow("assignments") << json(R"({"file":"nov","what":"assignments"})")
                                     << "Назначенията в „nov.mpp“ — 0:";
    }
    void viewChoice()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, start);
        // The order holds one schedule here: found by part of the name.
        const QString order = m_store->create(QStringLiteral("Един"));
        QVERIFY(!m_store->addInput(order, m_root.path() + QStringLiteral("/Графици/nov.mpp")).isEmpty());
        const ToolResult r = run(input, order);
        QVERIFY2(r.text.startsWith(start), qPrintable(r.text.left(300)));
        QVERIFY(!r.isError);
        // With a single schedule in the order, no file name is needed; locating() covers the
        // question asked when there are two.
        const ToolResult alone = run(json("{}"), order);
        QVERIFY(alone.text.startsWith(QStringLiteral("График „nov.mpp“ (MS Project):\n")));
    }

    // Writes the schedules of the zmo-dev checks into $ZMO_READMPP_FIXTURES.
    void writeFixtures()
    {
        const QString out = qEnvironmentVariable("ZMO_READMPP_FIXTURES");
        // An ordinary run leaves the variable unset and writes nothing.
        if (out.isEmpty())
            QSKIP("ZMO_READMPP_FIXTURES is not set");
        QVERIFY(QDir().mkpath(out));
        // Same names and task counts as the inputs in initTestCase; change both places together.
        const QString names[] = {QStringLiteral("plan.mpp"), QStringLiteral("old.MPT")};
        const int counts[] = {250, 3};
        for (int i = 0; i < 2; ++i) {
            // WriteOnly truncates an existing file, so a repeated run replaces the earlier
            // schedules.
            QFile file(QDir(out).filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = planBytes(counts[i]);
            QCOMPARE(file.write(bytes), bytes.size());
        }
    }
};

ZMO_TEST(TestReadMpp)
#include "tst_readmpp.moc"
