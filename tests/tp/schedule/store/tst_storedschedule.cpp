/*
 * Checks how an order's stored schedule, manifest and deadline are read back, and when the
 * schedule is parsed anew. Each test makes its own SchedBed, puts files or a parameter into it and
 * then calls the tp functions with the bed's store and order. The parse counter takes neither
 * store nor order, so the tests that use it read it first and check only its growth. Missing,
 * broken or unknown input is expected to give an empty result or 0.
 */
#include "schedbed.h"

#include "domains/tp/schedule/schedulejson.h"
#include "domains/tp/schedule/scheduleload.h"
#include "support/testmain.h"

#include <QFile>

#include <thread>
#include <vector>

namespace {

// Goes through tp::scheduleToJson, so the bytes have the form that loadSchedule reads. Tasks are
// numbered from 1.
QByteArray scheduleBytes(const QString &title, int tasks)
{
    tp::Schedule s;
    s.title = title;
    for (int i = 1; i <= tasks; ++i)
        s.tasks.append(schedTask(i, QStringLiteral("Дейност %1").arg(i)));
    return QJsonDocument(tp::scheduleToJson(s)).toJson();
}

} // namespace

class TestStoredSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An unchanged file is parsed once; a rewrite of another size is read again.
    void cachedLoading()
    {
        SchedBed bed;
        const int before = tp::detail::scheduleParseCount();
        QVERIFY(tp::loadSchedule(bed.store.get(), bed.order).tasks.isEmpty());
        QCOMPARE(tp::detail::scheduleParseCount(), before); // no file: nothing read or cached
        bed.put(QStringLiteral("schedule.json"), scheduleBytes(QStringLiteral("Първи"), 2));
        tp::Schedule first = tp::loadSchedule(bed.store.get(), bed.order);
        QCOMPARE(first.tasks.size(), 2);
        first.tasks.clear(); // the caller's copy; the cache keeps its own
        const tp::Schedule again = tp::loadSchedule(bed.store.get(), bed.order);
        QCOMPARE(again.tasks.size(), 2);
        QCOMPARE(again.title, QStringLiteral("Първи"));
        QCOMPARE(tp::detail::scheduleParseCount(), before + 1);
        // Both titles take the same number of bytes in UTF-8, so it is the third task that makes
        // this file larger than the cached one.
        bed.put(QStringLiteral("schedule.json"), scheduleBytes(QStringLiteral("Втори"), 3));
        const tp::Schedule third = tp::loadSchedule(bed.store.get(), bed.order);
        QCOMPARE(third.tasks.size(), 3);
        QCOMPARE(third.title, QStringLiteral("Втори"));
        QCOMPARE(tp::detail::scheduleParseCount(), before + 2);
    }

    // grafik.json is the reader's form: it is never read as the schedule.
    void onlyTheReadersFormIsNoSchedule()
    {
        SchedBed bed;
        // The content is a valid schedule, so the empty result below can come only from the file
        // name.
        bed.put(QStringLiteral("grafik.json"), scheduleBytes(QStringLiteral("Чужд"), 2));
        QVERIFY(tp::loadSchedule(bed.store.get(), bed.order).tasks.isEmpty());
        bed.put(QStringLiteral("schedule.json"), "{not json");
        const tp::Schedule broken = tp::loadSchedule(bed.store.get(), bed.order);
        QVERIFY(broken.tasks.isEmpty());
        QVERIFY(broken.title.isEmpty());
    }

    // The files and the parameter are all in place, so the empty results and zeros come from the
    // null store or the unknown order. The last two checks show that the manifest and the deadline
    // are found for the known order.
    void unknownOrders()
    {
        SchedBed bed;
        bed.put(QStringLiteral("schedule.json"), scheduleBytes(QStringLiteral("Г"), 1));
        bed.put(QStringLiteral("opis.json"), R"({"title": "Г"})");
        bed.setParam(QStringLiteral("Срок за изпълнение, дни"), QStringLiteral("90"));
        QVERIFY(tp::loadSchedule(nullptr, bed.order).tasks.isEmpty());
        QVERIFY(tp::loadSchedule(bed.store.get(), QStringLiteral("няма")).tasks.isEmpty());
        QVERIFY(tp::scheduleManifest(nullptr, bed.order).isEmpty());
        QVERIFY(tp::scheduleManifest(bed.store.get(), QStringLiteral("няма")).isEmpty());
        QCOMPARE(tp::orderDeadline(nullptr, bed.order), 0);
        QCOMPARE(tp::orderDeadline(bed.store.get(), QStringLiteral("няма")), 0);
        QCOMPARE(tp::orderDeadline(bed.store.get(), bed.order), 90);
        QCOMPARE(tp::scheduleManifest(bed.store.get(), bed.order).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Г"));
    }

    // Loads from several threads at once all see the schedule, parsed once.
    void concurrentLoads()
    {
        SchedBed bed;
        bed.put(QStringLiteral("schedule.json"), scheduleBytes(QStringLiteral("Общ"), 40));
        const int before = tp::detail::scheduleParseCount();
        // -1 marks a slot that no thread has filled. Each thread writes its own element, so the
        // vector needs no lock.
        std::vector<int> sizes(8, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { sizes[i] = int(tp::loadSchedule(bed.store.get(), bed.order).tasks.size()); });
        // Joining must come before the checks: it makes the threads' writes visible here, and
        // destroying a std::thread that is still joinable ends the program.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(sizes, std::vector<int>(8, 40));
        QCOMPARE(tp::detail::scheduleParseCount(), before + 1);
    }

    void brokenManifest()
    {
        SchedBed bed;
        QVERIFY(tp::scheduleManifest(bed.store.get(), bed.order).isEmpty());
        bed.put(QStringLiteral("opis.json"), "[1, 2");
        QVERIFY(tp::scheduleManifest(bed.store.get(), bed.order).isEmpty());
    }

    // The whole trimmed value must be an integer that fits an int: "120 дни" gives 0, not 120. A
    // negative number passes through unchanged, and 3000000000 is above 2147483647, so it gives 0.
    void deadline_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("days");
        QTest::newRow("spaces around") << QStringLiteral(" 120 ") << 120;
        QTest::newRow("followed by a word") << QStringLiteral("120 дни") << 0;
        QTest::newRow("negative") << QStringLiteral("-5") << -5;
        QTest::newRow("beyond 32 bits") << QStringLiteral("3000000000") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("decimal") << QStringLiteral("12,5") << 0;
    }
    void deadline()
    {
        QFETCH(QString, value);
        QFETCH(int, days);
        SchedBed bed;
        // A missing parameter and an unreadable one both give 0, so the result alone can't tell
        // them apart.
        QCOMPARE(tp::orderDeadline(bed.store.get(), bed.order), 0); // no parameter yet
        bed.setParam(QStringLiteral("Срок за изпълнение, дни"), value);
        QCOMPARE(tp::orderDeadline(bed.store.get(), bed.order), days);
    }
};
ZMO_TEST(TestStoredSchedule)

#include "tst_storedschedule.moc"
