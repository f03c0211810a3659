// list_folder and read_folder_file as background jobs of an agent loop:
// the job request, the finished result with its step detail, the titles,
// and a stop that drops the late outcome.
#include "foldertoolbed.h"
#include "support/testmain.h"

#include <QTest>

// Direct calls of run() show the request, and the loop tests show what becomes of it. Those keep
// one order: write the script, make the loop, hook up the jobs, send a message, then spin until
// the loop is done. The bed starts with the folders Оферти and Проект attached.
class TestFolderJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::newRow("no input") << "list_folder" << QJsonObject() << "Преглежда закачените папки";
        QTest::newRow("path") << "list_folder" << obj({{"path", "Проект/Оферти/2024"}})
                              << "Преглежда папка „2024“";
        // A search goes before a path when both are given, and its text is cut from 80 letters to
        // 60.
        QTest::newRow("search") << "list_folder" << obj({{"search", QString(80, QLatin1Char('a'))}, {"path", "x"}})
                                << QStringLiteral("Търси в папките: ") + QString(60, QLatin1Char('a'));
        QTest::newRow("read") << "read_folder_file" << obj({{"path", "Оферти/a.pdf"}}) << "Чете „a.pdf“ от папка";
        // Attaching tells only the number of files, so a single path is not named here, unlike in
        // the title for reading.
        QTest::newRow("attach 1") << "attach_from_folder" << obj({{"paths", QJsonArray{"a"}}})
                                  << "Прикачва файл от папка";
        QTest::newRow("attach 3") << "attach_from_folder" << obj({{"paths", QJsonArray{"a", "b", "c"}}})
                                  << "Прикачва 3 файла от папка";
        QTest::newRow("save") << "save_file" << obj({{"path", "Проект/Под/КСС.xlsx"}}) << "Записва „КСС.xlsx“";
    }
    void titles()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        FolderToolBed bed;
        QTEST(bed.tools.find(tool)->title(input), "title");
    }

    // The detail is the first line of the result without its closing colon, cut to 120 characters.
    // The row "long" has 150 letters and a colon, and 120 letters remain.
    void stepDetailIsTheFirstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("colon") << "Закачените папки — 2:\n- [папка] A\n" << "Закачените папки — 2";
        QTest::newRow("long") << QString(150, QLatin1Char('x')) + ":\nz" << QString(120, QLatin1Char('x'));
        QTest::newRow("one line") << "само ред" << "само ред";
        QTest::newRow("empty") << "" << "";
    }
    void stepDetailIsTheFirstLine()
    {
        QFETCH(QString, text);
        // An empty error text means success, and then the result is passed on whole; only the
        // detail is shortened.
        const ToolResult r = folders::jobOutcome(text, QString());
        QVERIFY(!r.isError);
        QCOMPARE(r.text, text);
        QTEST(r.detail, "detail");
        // With an error text the result is dropped, even though both are given here.
        const ToolResult failed = folders::jobOutcome(text, QStringLiteral("грешка"));
        QVERIFY(failed.isError);
        QCOMPARE(failed.text, QStringLiteral("грешка"));
    }

    void listingRunsAsAJobToItsEnd()
    {
        FolderToolBed bed;
        // Called without a loop, so nothing starts the job and only the request can be seen.
        const ToolResult request = bed.run(QStringLiteral("list_folder"), QJsonObject());
        QVERIFY(!request.isError);
        QCOMPARE(request.job, obj({{"kind", "folder"}}));
        QCOMPARE(request.detail, QStringLiteral("Преглежда папката…"));
        // The input check refuses a part below 1 before the tool runs.
        QVERIFY(bed.run(QStringLiteral("read_folder_file"), obj({{"path", "a"}, {"part", 0}})).isError);

        FakeScript script;
        script.calls({{"list_folder", QJsonObject()}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        // Collects all changes of the card; the checks below look at the last one, which must show
        // the finished state and not the running text.
        QList<QVariantMap> cards;
        QObject::connect(loop.get(), &AgentLoop::updateUi, loop.get(),
                         [&cards](const QString &, const QVariantMap &ch) { cards << ch; });
        bed.startJobs(loop.get());
        loop->send(QStringLiteral("кои папки"));
        QVERIFY(bed.spin([&] { return loop->status() == AgentLoop::Idle && script.steps.isEmpty(); }));
        // Starts as true, so the check below passes only if replyTo() sets it to false.
        bool isError = true;
        QCOMPARE(FolderToolBed::replyTo(*loop, QStringLiteral("toolu_1"), &isError),
                 QStringLiteral("Закачените папки — 2:\n- [папка] Оферти\n- [папка] Проект\n"));
        QVERIFY(!isError);
        QVERIFY(!cards.isEmpty());
        QCOMPARE(cards.last().value("detail").toString(), QStringLiteral("Закачените папки — 2"));
        QCOMPARE(cards.last().value("st").toString(), QStringLiteral("done"));
    }

    // The path leads to a folder, which is found out only when the job reads it. The refusal must
    // come back as the reply to the call, marked as an error, and the loop must still go on to its
    // closing step.
    void aFailedReadReachesTheModelAsAnError()
    {
        FolderToolBed bed;
        bed.tree.dir(QStringLiteral("Оферти/Под"));
        FakeScript script;
        script.calls({{"read_folder_file", obj({{"path", "Оферти/Под"}})}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        bed.startJobs(loop.get());
        loop->send(QStringLiteral("чети"));
        QVERIFY(bed.spin([&] { return loop->status() == AgentLoop::Idle && script.steps.isEmpty(); }));
        bool isError = false;
        QCOMPARE(FolderToolBed::replyTo(*loop, QStringLiteral("toolu_1"), &isError),
                 QStringLiteral("„Оферти/Под“ е папка — виж съдържанието ѝ с list_folder."));
        QVERIFY(isError);
    }

    void aStopDropsTheLateOutcome()
    {
        FolderToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.txt"), "текст");
        FakeScript script;
        script.calls({{"read_folder_file", obj({{"path", "Оферти/a.txt"}})}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        // The user stops right after the job started, before its outcome is in.
        AgentLoop *l = loop.get();
        bed.startJobs(l, [l] { l->stop(); });
        loop->send(QStringLiteral("чети"));
        // Does not wait for the script to be used up as the other tests do: after a stop the
        // closing "ок" may never be asked for.
        QVERIFY(bed.spin([&] { return !l->hasJob() && l->status() != AgentLoop::Running; }));
        // Lets the worker finish and then delivers what it posted. Without these two steps the
        // test could pass simply because the late outcome had not arrived yet.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QString reply = FolderToolBed::replyTo(*l, QStringLiteral("toolu_1"));
        // The text of the file must not get into the reply; the call is answered with the note
        // about the stop instead.
        QVERIFY2(!reply.contains(QStringLiteral("текст")), qPrintable(reply));
        QVERIFY2(reply.startsWith(QStringLiteral("Спряно от потребителя")), qPrintable(reply));
    }

    // Both loops share one bed and use the same call id toolu_1, so an outcome that went to the
    // wrong loop would show as the other file's text.
    void twoLoopsReadAtTheSameTime()
    {
        FolderToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.txt"), "първи");
        bed.tree.file(QStringLiteral("Проект/b.txt"), "втори");
        FakeScript s1, s2;
        s1.calls({{"read_folder_file", obj({{"path", "Оферти/a.txt"}})}}).reply(QStringLiteral("ок"));
        s2.calls({{"read_folder_file", obj({{"path", "Проект/b.txt"}})}}).reply(QStringLiteral("ок"));
        auto l1 = bed.loop(s1);
        auto l2 = bed.loop(s2);
        bed.startJobs(l1.get());
        bed.startJobs(l2.get());
        // Both messages are sent before the first spin, so neither read is waited for before the
        // other is asked for.
        l1->send(QStringLiteral("1"));
        l2->send(QStringLiteral("2"));
        QVERIFY(bed.spin([&] {
            return l1->status() == AgentLoop::Idle && l2->status() == AgentLoop::Idle && s1.steps.isEmpty()
                   && s2.steps.isEmpty();
        }));
        // A reply begins with a header line, so only its end is compared with the content of the
        // file.
        QVERIFY(FolderToolBed::replyTo(*l1, QStringLiteral("toolu_1")).endsWith(QStringLiteral("първи")));
        QVERIFY(FolderToolBed::replyTo(*l2, QStringLiteral("toolu_1")).endsWith(QStringLiteral("втори")));
    }
};

ZMO_TEST(TestFolderJobs)
#include "tst_folderjobs.moc"
