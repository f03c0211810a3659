// The job frame of the long folder tools in a real agent loop with the
// scripted model: the progress line on the test's ticks, a stop that ends
// the work at the next document, a loop that goes away mid-job, the
// one-time pruning of the text cache, and the result of a finished job.
#include "delotoolbed.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Forty readable documents in "Оферти", every one with the word.
void fortyFiles(const DeloToolBed &bed)
{
    // The padded numbers run from д00 to д39; the progress rows below name д00.txt and д01.txt
    // directly.
    for (int i = 0; i < 40; ++i)
        bed.tree.file(QStringLiteral("Оферти/д%1.txt").arg(i, 2, 10, QLatin1Char('0')), "бетон B25");
}

// A cache file last used the given number of days ago.
QString cacheFile(const DeloToolBed &bed, const QString &name, int daysAgo)
{
    const QString path = bed.cache.dir() + QLatin1Char('/') + name;
    // The cache folder may not exist yet, since a test can call this before any job has run.
    QDir().mkpath(bed.cache.dir());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("x");
        // The byte must reach the disk before the time is set. Left in the buffer, it would be
        // written on close and move the modification time back to now, making the entry look
        // fresh.
        f.flush();
        (void)f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                            QFileDevice::FileModificationTime);
    }
    return path;
}

} // namespace

// The jobs work on the global thread pool while the loop lives on the test's thread. The gate in
// the reader and the ticks fired by hand fix the moment at which each state is looked at, so no
// test depends on timing.
class TestDeloJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchShowsFilesDoneAndAStopEndsIt()
    {
        DeloToolBed bed;
        fortyFiles(bed);
        bed.reader.holdAt(4); // three documents read, the fourth is being read
        FakeScript script;
        script.calls({{"search_folder_text", obj({{"query", "бетон"}})}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        AgentLoop *l = loop.get();
        QList<QVariantMap> cards;
        QObject::connect(l, &AgentLoop::updateUi, l,
                         [&cards](const QString &, const QVariantMap &ch) { cards << ch; });
        bed.startJobs(l);
        l->send(QStringLiteral("търси"));
        // arrived() takes the permit of the held read, so it gives true once; settle returns on
        // that first true and does not ask again.
        QVERIFY(bed.settle([&] { return bed.reader.arrived(); }));
        QCOMPARE(l->liveTool(), QStringLiteral("Чете документите…"));
        // The line has no count until a tick comes. The fourth read is still held, so the tick
        // finds 3 documents done.
        bed.ticks.tick();
        QCOMPARE(l->liveTool(), QStringLiteral("Чете документите… 3 от 40 файла"));

        // The stop must come before the gate opens; otherwise the job could go on to a fifth
        // document. The gate must in turn open before waitForDone, which would wait forever for a
        // job blocked in its read. processEvents then delivers whatever the finished work has
        // posted.
        l->stop();
        bed.reader.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // The work stopped before the fifth document; its outcome went nowhere.
        QCOMPARE(bed.reader.calls(), 4);
        QVERIFY(!l->hasJob());
        QCOMPARE(cards.last().value("st").toString(), QStringLiteral("error"));
        QCOMPARE(cards.last().value("detail").toString(), QStringLiteral("спряно от потребителя"));
        // The stopped call still gets a reply in the history, so the model learns that the reading
        // was cut short.
        const QString reply = FolderToolBed::replyTo(*l, QStringLiteral("toolu_1"));
        QVERIFY2(reply.startsWith(QStringLiteral("Спряно от потребителя — четенето е прекъснато")),
                 qPrintable(reply));
        QVERIFY(bed.settle([&] { return l->status() == AgentLoop::Idle; }));
    }

    // The last tick before each job's outcome: a job that reported fewer
    // than 2 files, or none, shows no count.
    void progressLine_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("line");
        // The last count is one short of the total, 39 of 40 here and 1 of 2 below, just as 3 is
        // shown while the fourth document is being read.
        QTest::newRow("search") << "search_folder_text" << obj({{"query", "бетон"}})
                                << "Чете документите… 39 от 40 файла";
        QTest::newRow("read 2") << "read_folder_files"
                                << obj({{"paths", QJsonArray{"Оферти/д00.txt", "Оферти/д01.txt"}}})
                                << "Чете файловете… 1 от 2 файла";
        QTest::newRow("read 1") << "read_folder_files" << obj({{"paths", QJsonArray{"Оферти/д00.txt"}}})
                                << "";
        QTest::newRow("inventory") << "folder_inventory" << QJsonObject() << "";
        QTest::newRow("duplicates") << "folder_inventory" << obj({{"duplicates", true}}) << "";
    }
    void progressLine()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, line);
        DeloToolBed bed;
        fortyFiles(bed);
        // No tick is fired by hand in this test, so the one at the job's finish is the sole source
        // of a count.
        bed.ticks.atFinish = true;
        FakeScript script;
        script.calls({{tool, input}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        // Connected before send, so that no live text is missed.
        const auto live = DeloToolBed::liveTexts(loop.get());
        bed.startJobs(loop.get());
        loop->send(QStringLiteral("работи"));
        QVERIFY(bed.settle([&] { return loop->status() == AgentLoop::Idle && script.steps.isEmpty(); }));
        // Without this check the rows that expect no count would also pass if the job had never
        // asked for ticks.
        QVERIFY(!bed.ticks.ticks.isEmpty());
        // Keeps the texts that end in a count and drops the plain "Чете документите…", leaving one
        // entry or none.
        const QStringList counts =
            live->filter(QRegularExpression(QStringLiteral("… \\d+ от \\d+ файла$")));
        QCOMPARE(counts, line.isEmpty() ? QStringList() : QStringList{line});
    }

    void aLoopDestroyedMidJobGetsNothingAndTheWorkEnds()
    {
        DeloToolBed bed;
        fortyFiles(bed);
        bed.reader.holdAt(1);
        FakeScript script;
        script.calls({{"search_folder_text", obj({{"query", "бетон"}})}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        bed.startJobs(loop.get());
        loop->send(QStringLiteral("търси"));
        QVERIFY(bed.settle([&] { return bed.reader.arrived(); }));
        // The loop goes while its first read is held, and the gate opens afterwards. A single call
        // to the reader shows that the job saw the loss of its loop before turning to the second
        // document.
        loop.reset();
        bed.reader.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(bed.reader.calls(), 1);
        bed.ticks.tick(); // the ticks went with the loop
    }

    void onlyTheFirstJobPrunesTheCache()
    {
        DeloToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.txt"), "бетон");
        // One entry is well past the age limit and one is well within it: the first job has to
        // delete the 100-day file and leave the 10-day one.
        const QString old1 = cacheFile(bed, QStringLiteral("1.z"), 100);
        const QString fresh = cacheFile(bed, QStringLiteral("2.z"), 10);
        FakeScript s1;
        s1.calls({{"folder_inventory", QJsonObject()}})
            .calls({{"search_folder_text", obj({{"query", "бетон"}})}})
            .reply(QStringLiteral("ок"));
        auto l1 = bed.loop(s1);
        bed.startJobs(l1.get());
        // The first job prunes; the old entry made before the second job stays.
        int jobs = 0;
        QString old2;
        // This slot runs directly inside the signal, while startJobs is connected through the
        // queue. So when the second job is announced, 3.z is on disk before its runJob is called,
        // and a second pruning would find it.
        QObject::connect(l1.get(), &AgentLoop::jobStarted, l1.get(), [&] {
            if (++jobs == 2)
                old2 = cacheFile(bed, QStringLiteral("3.z"), 100);
        });
        l1->send(QStringLiteral("1"));
        QVERIFY(bed.settle([&] { return l1->status() == AgentLoop::Idle && s1.steps.isEmpty(); }));
        QVERIFY(!QFileInfo::exists(old1));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(old2));

        // The prune flag belongs to the bed and is shared by its tools, so a new loop with a tool
        // not used so far must not prune again either.
        FakeScript s2; // another chat
        s2.calls({{"read_folder_files", obj({{"paths", QJsonArray{"Оферти/a.txt"}}})}})
            .reply(QStringLiteral("ок"));
        auto l2 = bed.loop(s2);
        bed.startJobs(l2.get());
        l2->send(QStringLiteral("2"));
        QVERIFY(bed.settle([&] { return l2->status() == AgentLoop::Idle && s2.steps.isEmpty(); }));
        QVERIFY(QFileInfo::exists(old2));
    }

    // The detail comes from the first line of the text: what follows the first dash outside
    // quotes, up to the end of that sentence, without the closing colon or full stop. "Опис на
    // „Оферти“ — 3 файла, 12 KB, в 1 папка. Днес е…" gives "3 файла, 12 KB, в 1 папка". With no
    // dash the whole line serves, and the length is cut at 140.
    void result_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("search")
            << "Търсене на „бетон“ (началото на думата) в „Оферти“ — намерено в 2 файла (5 попадения), "
               "от 7 файла с текст:\n1. Оферти/a.pdf — 3 попадения\n"
            << "намерено в 2 файла (5 попадения), от 7 файла с текст";
        QTest::newRow("dash in a folder name")
            << "Търсене на „бетон“ (началото на думата) в „Обект — Юг“ — няма попадения, от 1 файл с "
               "текст:\n"
            << "няма попадения, от 1 файл с текст";
        QTest::newRow("inventory") << "Опис на „Оферти“ — 3 файла, 12 KB, в 1 папка. Днес е 01.03.2025.\n"
                                   << "3 файла, 12 KB, в 1 папка";
        QTest::newRow("excerpts") << "Извадки от 3 файла — 1 с текст, 2 непрочетени:\n\n### a"
                                  << "1 с текст, 2 непрочетени";
        QTest::newRow("no dash") << "Няма нищо.:" << "Няма нищо";
        QTest::newRow("long") << QString(200, QChar(u'я')) << QString(140, QChar(u'я'));
        // A quote that is never closed does not hide the dash after it, so the detail is still
        // "2".
        QTest::newRow("quote left open") << "„Оферти — 2:" << "2";
    }
    void result()
    {
        QFETCH(QString, text);
        // An empty second argument means success. The text is passed on whole even where the
        // detail is shortened, as in the row with 200 letters.
        const ToolResult r = folders::DeloTool::result(text, QString());
        QVERIFY(!r.isError);
        QCOMPARE(r.text, text);
        QTEST(r.detail, "detail");
        QVERIFY(r.job.isEmpty() && r.images.isEmpty());

        // A given error takes the place of both text and detail, and the text passed along with it
        // is dropped.
        const ToolResult failed = folders::DeloTool::result(text, QStringLiteral("Грешка."));
        QVERIFY(failed.isError);
        QCOMPARE(failed.text, QStringLiteral("Грешка."));
        QCOMPARE(failed.detail, QStringLiteral("Грешка."));
    }

    void resultLines()
    {
        // The first line is the heading, so it gives no entry although it looks like a numbered
        // one.
        QString text = QStringLiteral("1. първият ред не е от списъка\n");
        for (int i = 1; i <= 13; ++i)
            text += QStringLiteral("%1. файл%2 %3\n").arg(i).arg(i).arg(QString(200, QChar(u'а')));
        text += QStringLiteral("   · пасаж\n2024 без точка и интервал\n");
        QStringList lines = folders::DeloTool::result(text, QString()).lines;
        // Of the 13 numbered rows 12 are kept, each without its number and cut to 110 characters,
        // so the first begins with "файл1 ".
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.first().size(), 110);
        QVERIFY(lines.first().startsWith(QStringLiteral("файл1 ")));

        // Entries begin with "### ", "- " or a number followed by a dot and a space, and the mark
        // is removed. Digits of other scripts count too, as ١ shows. "2024 без…" lacks the dot and
        // "12." has nothing after it, so neither gives an entry.
        text = QStringLiteral("Извадки:\n\n### Оферти/a.txt — целият текст\nтекст\n- Проект/b.pdf\n"
                              "2024 без точка и интервал\n١. арабска цифра\n12.\n");
        lines = folders::DeloTool::result(text, QString()).lines;
        QCOMPARE(lines, (QStringList{"Оферти/a.txt — целият текст", "Проект/b.pdf", "арабска цифра"}));
    }
};

ZMO_TEST(TestDeloJobs)
#include "tst_delojobs.moc"
