/*
 * Calls seq::loadSource on a fresh order store in each test and compares what comes back: the
 * schedule, the description of the source and the error text. The source name picks the path:
 * "lkg" or an empty name reads the schedule stored in the order, any other name used here is
 * looked up among the order's attached inputs. The two texts are preset before most calls, so the
 * tests also see which of them a call leaves alone.
 */
#include "domains/seq/source.h"
#include "seqtoolfixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>

namespace {
// Marks an output as not written. An empty string could not show this, because a call that clears
// the text would look the same.
const QString kUntouched = QStringLiteral("(непроменен)");
}

// The schedule to check: the own one or an attached file.
class TestSeqSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownSchedule()
    {
        SeqFixture f;
        QString description = kUntouched;
        QString error;
        // Nothing is stored yet, so the call fails with an error, a default schedule and no
        // description.
        tp::Schedule s = seq::loadSource(f.store.get(), f.order, QStringLiteral("lkg"), &description, &error);
        QCOMPARE(error, QStringLiteral("По поръчката няма линеен график, направен в програмата — посочете прикачен "
                                       "график."));
        QCOMPARE(s, tp::Schedule());
        QCOMPARE(description, kUntouched);

        // Three writes make versions 1 to 3, with painting starting on day 5, 6 and 7. The first
        // day 7 expected below therefore proves that the latest version is read.
        for (int i = 0; i < 3; ++i)
            f.writePlan(seqPlan(5 + i, 24));
        // The first call left its message here; without this reset the check after the second call
        // could not tell success from failure.
        error = kUntouched;
        s = seq::loadSource(f.store.get(), f.order, QString(), &description, &error);
        QCOMPARE(description, QStringLiteral("графикът на програмата (версия 3)"));
        QCOMPARE(error, kUntouched);
        QCOMPARE(s.tasks.size(), 3);
        QCOMPARE(s.tasks.at(1).firstDay, 7);
        QCOMPARE(s.deadline, 30);
    }

    // A stored schedule whose text holds no rows (written past the store).
    void ownScheduleWithoutRows()
    {
        SeqFixture f;
        // Writing a normal plan first creates the document as version 1; its file is then
        // overwritten in place, so the version stays 1.
        f.writePlan();
        lkg::Plan empty;
        empty.term = 30;
        QFile file(f.store->docPath(f.order, QStringLiteral("lkg")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lkg::render(empty).toUtf8());
        file.close();
        QString description;
        QString error;
        const tp::Schedule s = seq::loadSource(f.store.get(), f.order, QStringLiteral("lkg"), &description, &error);
        QVERIFY(s.tasks.isEmpty());
        QCOMPARE(error, QStringLiteral("графикът няма дейности."));
        QCOMPARE(description, QStringLiteral("графикът на програмата (версия 1)"));
    }

    void attached_data()
    {
        QTest::addColumn<QString>("attach"); // file attached, empty: none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("error");
        QTest::newRow("not attached") << QString() << QByteArray() << 0 << kUntouched
                                      << QStringLiteral("Няма входящ документ „plan.xml“.");
        // Success fills the description and leaves the error alone; the row above does the
        // reverse.
        QTest::newRow("MS Project XML") << QStringLiteral("plan.xml") << kSeqProjectXml << 2
                                        << QStringLiteral("„plan.xml“ (MS Project XML)") << kUntouched;
        // The reader's own reason after the input's name.
        QTest::newRow("no tasks") << QStringLiteral("plan.csv") << QByteArray("№;Наименование;Дни\n") << 0
                                  << QStringLiteral("„plan.csv“ ()") << QStringLiteral("„plan.csv“: Графикът няма дейности.");
    }
    void attached()
    {
        QFETCH(QString, attach);
        QFETCH(QByteArray, bytes);
        QFETCH(int, tasks);
        QFETCH(QString, description);
        QFETCH(QString, error);
        SeqFixture f;
        if (!attach.isEmpty())
            QVERIFY(!f.attach(attach, bytes).isEmpty());
        QString d = kUntouched;
        QString e = kUntouched;
        // The row without an attachment still needs a name to ask for.
        const QString name = attach.isEmpty() ? QStringLiteral("plan.xml") : attach;
        const tp::Schedule s = seq::loadSource(f.store.get(), f.order, name, &d, &e);
        QCOMPARE(s.tasks.size(), tasks);
        QCOMPARE(d, description);
        QCOMPARE(e, error);
    }

    // An input record whose file leads out of the order folder is not read,
    // even when a schedule lies there.
    void fileOutsideTheOrder()
    {
        SeqFixture f;
        // The file holds a readable schedule of two tasks, so an empty result comes from the
        // refused path and not from bad content.
        const QString outside = f.root.writeFile(QStringLiteral("outside/plan.xml"), kSeqProjectXml);
        QVERIFY(QFile::exists(outside));
        f.setInputRecords(QJsonArray{QJsonObject{{"id", "i1"}, {"name", "plan.xml"},
                                                 {"file", "../../outside/plan.xml"}}});
        QString error;
        // The description is optional: a null pointer is passed for it.
        const tp::Schedule s = seq::loadSource(f.store.get(), f.order, QStringLiteral("plan.xml"), nullptr, &error);
        QVERIFY(s.tasks.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("„plan.xml“: Недопустимо име")), qPrintable(error));
    }
};

ZMO_TEST(TestSeqSource)
#include "tst_source.moc"
