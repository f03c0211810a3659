// The token-usage summary over the usage log.
#include "core/clock.h"
#include "llm/usagelog.h"
#include "models/usagestats.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Checks what UsageStats::summary() reports for hand-written usage logs: totals, lists by model
// and by chat, and a series of day or month bars. A UsageBed writes the rows to a JSON file, names
// that file in an environment variable and fixes the clock; the tests then compare the returned
// maps. Periods count back from this fixed day, itself included, so the expected dates and labels
// follow from it. The last test feeds the log through record() instead and watches the revision.
const QDate Today(2025, 3, 12);

// Builds one row of the log file, standing for a single request. A row's total is the sum of its
// four token counts: 100, 50, 300 and 100 make the 550 expected for chat "a" below.
QJsonObject usageRow(const QDate &day, const QString &chat, qint64 input, qint64 output = 0,
                qint64 cacheRead = 0, qint64 cacheWrite = 0, const QString &model = "m1")
{
    return {{"day", day.toString(Qt::ISODate)}, {"provider", "anthropic"}, {"model", model},
            {"chat", chat}, {"requests", 1}, {"input", input}, {"output", output},
            {"cacheRead", cacheRead}, {"cacheWrite", cacheWrite}};
}

// A usage log file in a temporary folder (ZMO_USAGE_FILE), "today" fixed,
// and the statistics over it with the chat titles of a table.
struct UsageBed
{
    TempDataRoot root;
    zclock::Override clock{[] { return QDateTime(Today, QTime(10, 0)); }};
    QHash<QString, QString> chats;
    UsageLog log;
    // Declared last so that it is destroyed first: it was given a pointer to log, and its title
    // callback reads chats.
    std::unique_ptr<UsageStats> stats;

    explicit UsageBed(const QJsonArray &rows = {}, const QJsonObject &titles = {})
    {
        const QString file = root.writeFile(
            "usage.json",
            QJsonDocument(QJsonObject{{"version", 1}, {"rows", rows}, {"titles", titles}}).toJson());
        // The log member is already constructed at this point, so the bed relies on the variable
        // being read later than in the log's constructor.
        qputenv("ZMO_USAGE_FILE", file.toUtf8());
        UsageStats::Names names;
        // Looks in chats at the time of the call, so a test may add titles after building the bed.
        // A chat missing there gives an empty string, which the summary shows as a deleted chat.
        names.chatTitle = [this](const QString &chat) { return chats.value(chat); };
        names.providerName = [](const QString &p) { return p == "anthropic" ? QStringLiteral("Claude") : QString(); };
        // The empty name for a model other than m1 lets a test see the summary fall back to the
        // model's id.
        names.modelName = [](const QString &, const QString &m) {
            return m == "m1" ? QStringLiteral("Модел 1") : QString();
        };
        stats = std::make_unique<UsageStats>(&log, names);
    }
    // The variable belongs to the whole process, so it must not outlive the bed whose temporary
    // file it names.
    ~UsageBed() { qunsetenv("ZMO_USAGE_FILE"); }
};

QVariantMap at(const QVariantList &list, int i)
{
    return list.at(i).toMap();
}

} // namespace

class TestUsageStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyLog_data()
    {
        // The third column, outside, counts the leading bars that lie before the period. Short
        // periods are padded to 14 bars, so 7 days leave 14 - 7 = 7 outside, while 30 days fill 30
        // bars. Period 0 means the whole log, which for an empty log comes down to today.
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("outside");
        QTest::newRow("everything") << 0 << 14 << 13;
        QTest::newRow("today") << 1 << 14 << 13;
        QTest::newRow("week") << 7 << 14 << 7;
        QTest::newRow("month") << 30 << 30 << 0;
    }
    void emptyLog()
    {
        QFETCH(int, days);
        QFETCH(int, bars);
        QFETCH(int, outside);
        UsageBed bed;
        QCOMPARE(bed.stats->revision(), 1);
        const QVariantMap s = bed.stats->summary(days);
        QCOMPARE(s.value("empty").toBool(), true);
        QCOMPARE(s.value("since").toString(), QString());
        QVERIFY(s.value("models").toList().isEmpty());
        QVERIFY(s.value("tasks").toList().isEmpty());
        QCOMPARE(s.value("total").toMap().value("total").toDouble(), 0.0);
        const QVariantList series = s.value("days").toList();
        QCOMPARE(series.size(), bars);
        for (int i = 0; i < series.size(); ++i)
            QCOMPARE(at(series, i).value("inPeriod").toBool(), i >= outside);
        // The series runs from the oldest day to today, so the last bar is today and the one
        // before it yesterday.
        QCOMPARE(at(series, series.size() - 1).value("label").toString(), QStringLiteral("12.03"));
        QCOMPARE(at(series, series.size() - 1).value("tip").toString(), QStringLiteral("днес, 12.03"));
        QCOMPARE(at(series, series.size() - 2).value("tip").toString(), QStringLiteral("11.03.2025"));
    }

    void totalsModelsAndTasks()
    {
        // With a 7-day period, 6 to 12 March, the first three rows count. The row of 20 days ago
        // is too old, and the one dated two days ahead must not leak into the totals.
        UsageBed bed({usageRow(Today, "a", 100, 50, 300, 100), usageRow(Today.addDays(-3), "b", 1000),
                 usageRow(Today.addDays(-3), "", 10, 0, 0, 0, "m2"), usageRow(Today.addDays(-20), "a", 7),
                 usageRow(Today.addDays(2), "a", 5000)},
                {{"b", "Старо име"}});
        bed.chats.insert("a", "Чат А");
        const QVariantMap s = bed.stats->summary(7);
        const QVariantMap total = s.value("total").toMap();
        QCOMPARE(total.value("requests").toDouble(), 3.0);
        // 550 for "a", 1000 for "b" and 10 for the row without a chat.
        QCOMPARE(total.value("total").toDouble(), 1560.0);
        // The share is taken of the input side alone: 100 + 300 + 100 + 1000 + 10 = 1510, without
        // the 50 output tokens.
        QCOMPARE(total.value("cacheShare").toDouble(), 300.0 / 1510.0);
        // The date comes from the oldest row of the whole log, 20 days back, not from the start of
        // the period.
        QCOMPARE(s.value("since").toString(), QStringLiteral("20.02.2025"));
        QCOMPARE(s.value("empty").toBool(), false);

        const QVariantList models = s.value("models").toList();
        QCOMPARE(models.size(), 2);
        QCOMPARE(at(models, 0).value("name").toString(), QStringLiteral("Модел 1"));
        QCOMPARE(at(models, 0).value("provider").toString(), QStringLiteral("Claude"));
        QCOMPARE(at(models, 0).value("total").toDouble(), 1550.0);
        QCOMPARE(at(models, 1).value("name").toString(), QStringLiteral("m2"));

        const QVariantList tasks = s.value("tasks").toList();
        QCOMPARE(tasks.size(), 3);
        // Tasks are ordered by total, largest first. Chat "b" is absent from chats, so its title
        // comes from the log's own titles and the note marks it as deleted.
        QCOMPARE(at(tasks, 0).value("title").toString(), QStringLiteral("Старо име"));
        QCOMPARE(at(tasks, 0).value("note").toString(), QStringLiteral("чатът е изтрит"));
        QCOMPARE(at(tasks, 0).value("last").toString(), QStringLiteral("09.03.2025"));
        QCOMPARE(at(tasks, 1).value("title").toString(), QStringLiteral("Чат А"));
        QCOMPARE(at(tasks, 1).value("note").toString(), QString());
        // Still today, although "a" also has a row dated 14 March.
        QCOMPARE(at(tasks, 1).value("last").toString(), QStringLiteral("днес"));
        QCOMPARE(at(tasks, 1).value("share").toDouble(), 550.0 / 1560.0);
        QCOMPARE(at(tasks, 2).value("title").toString(), QStringLiteral("По-ранни заявки"));
        QCOMPARE(at(tasks, 2).value("note").toString(), QStringLiteral("преди разбивката по задачи"));
        // The chat's current title is kept in the log.
        QCOMPARE(bed.log.title("a"), QStringLiteral("Чат А"));
    }

    void deletedChatWithoutTitle()
    {
        // Neither chats nor the log's titles know this chat, so a fixed title stands in, while the
        // id is still handed out.
        UsageBed bed({usageRow(Today, "gone", 5)});
        const QVariantMap task = at(bed.stats->summary(1).value("tasks").toList(), 0);
        QCOMPARE(task.value("title").toString(), QStringLiteral("Изтрит чат"));
        QCOMPARE(task.value("note").toString(), QStringLiteral("чатът е изтрит"));
        QCOMPARE(task.value("chat").toString(), QStringLiteral("gone"));
    }

    void outputOnlyHasNoCacheShare()
    {
        // With no input tokens the share would divide by zero; the summary has to give 0 instead.
        UsageBed bed({usageRow(Today, "a", 0, 40)});
        QCOMPARE(bed.stats->summary(1).value("total").toMap().value("cacheShare").toDouble(), 0.0);
    }

    void wholeLogSeries_data()
    {
        QTest::addColumn<int>("firstDaysAgo");
        QTest::addColumn<int>("bars");
        QTest::addColumn<bool>("monthly");
        QTest::newRow("5 days") << 5 << 14 << false;
        QTest::newRow("62 days") << 62 << 63 << false;
        // Counting both ends, 62 days ago makes 63 daily bars, the longest daily series tested;
        // one day more switches to months.
        QTest::newRow("63 days") << 63 << 3 << true; // 2025-01-08: January to March
    }
    void wholeLogSeries()
    {
        QFETCH(int, firstDaysAgo);
        QFETCH(int, bars);
        QFETCH(bool, monthly);
        UsageBed bed({usageRow(Today.addDays(-firstDaysAgo), "a", 10), usageRow(Today, "a", 1)});
        const QVariantList series = bed.stats->summary(0).value("days").toList();
        QCOMPARE(series.size(), bars);
        if (monthly) {
            QCOMPARE(at(series, 0).value("label").toString(), QStringLiteral("яну"));
            QCOMPARE(at(series, 0).value("tip").toString(), QStringLiteral("яну 2025 г."));
            QCOMPARE(at(series, 0).value("total").toDouble(), 10.0);
            QCOMPARE(at(series, 2).value("inPeriod").toBool(), true);
        } else {
            // Index of the first bar inside the period: 14 - 1 - 5 = 8 for the row of 5 days ago,
            // and 63 - 1 - 62 = 0, where no earlier bar exists to check.
            const int outside = bars - 1 - firstDaysAgo;
            QCOMPARE(at(series, outside).value("total").toDouble(), 10.0);
            QCOMPARE(at(series, outside).value("inPeriod").toBool(), true);
            if (outside > 0)
                QCOMPARE(at(series, outside - 1).value("inPeriod").toBool(), false);
        }
    }

    void monthlyBarHoldsTheWholeMonth()
    {
        // A 100-day period starts on 2024-12-03; December's bar also holds
        // the first two days.
        UsageBed bed({usageRow(QDate(2024, 12, 1), "a", 3), usageRow(QDate(2024, 12, 20), "a", 4)});
        const QVariantMap s = bed.stats->summary(100);
        const QVariantMap december = at(s.value("days").toList(), 0);
        QCOMPARE(december.value("tip").toString(), QStringLiteral("дек 2024 г."));
        QCOMPARE(december.value("total").toDouble(), 7.0);
        // The total keeps to the exact period and leaves out the 3 tokens of 1 December, so the
        // bars may add up to more than it.
        QCOMPARE(s.value("total").toMap().value("total").toDouble(), 4.0);
    }

    void recordedTurnStoresTitleAndRaisesRevision()
    {
        UsageBed bed;
        bed.chats.insert("c", "Задача");
        QSignalSpy changed(bed.stats.get(), &UsageStats::changed);
        llm::Usage u;
        u.input = 10;
        bed.log.record("c", "anthropic", "m1", u);
        // A fresh bed starts at revision 1. Recording the turn also stores the chat's title, yet
        // the two together raise the revision once and emit one signal.
        QCOMPARE(bed.stats->revision(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bed.log.title("c"), QStringLiteral("Задача"));
        bed.stats->clear();
        QCOMPARE(bed.stats->revision(), 3);
        QVERIFY(bed.log.rows().isEmpty());
    }
};
ZMO_TEST(TestUsageStats)

#include "tst_usagestats.moc"
