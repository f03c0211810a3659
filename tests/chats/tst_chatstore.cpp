// The chats folder and the chat list's date texts.
#include "core/fileio.h"
#include "models/chatstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

// Checks how ChatStore names, saves, loads and removes chat files, and which texts chatTimeGroup
// and chatTimeLabel give for a date. Each test of the store works in its own TempDataRoot, so the
// tests share no files. The date tests pass the current day in as an argument, which keeps the
// expected texts the same whenever they run. Most cases are rows of a _data slot, which Qt runs
// before the test of the same name and whose columns QFETCH reads back by name.
class TestChatStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathFor_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "n0a9_Z-x" << "/n0a9_Z-x.json";
        QTest::newRow("slash and space") << "a/b c" << "/a_b_c.json";
        // Both dots and the slash each become an underscore, so an id that looks like a path still
        // names a file directly inside the chats folder.
        QTest::newRow("parent") << "../x" << "/___x.json";
        // Replacement counts characters and not UTF-8 bytes: three Cyrillic letters give three
        // underscores, not six. Non-ASCII letters do not count as letters here.
        QTest::newRow("non-ASCII letter") << "чат" << "/___.json";
    }
    void pathFor()
    {
        QFETCH(QString, id);
        QFETCH(QString, file);
        TempDataRoot root;
        const ChatStore store(root.chatsDir());
        QCOMPARE(store.pathFor(id), root.chatsDir() + file);
    }

    void loadAllTakesVersionOneObjectsOnly()
    {
        TempDataRoot root;
        root.writeFile("chats/good.json", R"({"version":1,"id":"good"})");
        root.writeFile("chats/v2.json", R"({"version":2,"id":"v2"})");
        // The version has to be the number 1; the text "1" is passed over.
        root.writeFile("chats/vtext.json", R"({"version":"1","id":"vtext"})");
        root.writeFile("chats/noversion.json", R"({"id":"nov"})");
        // The object inside would qualify, but the top level of the file is an array.
        root.writeFile("chats/array.json", R"([{"version":1,"id":"arr"}])");
        root.writeFile("chats/broken.json", R"({"version":1,"id":)");
        // The content is valid, so the extension alone keeps this file out.
        root.writeFile("chats/other.txt", R"({"version":1,"id":"txt"})");
        const QList<QJsonObject> all = ChatStore(root.chatsDir()).loadAll();
        // One result out of seven files also shows that a broken or foreign file does not stop the
        // good one from loading.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().value("id").toString(), QStringLiteral("good"));
    }

    void saveWritesCompactJsonAndRemoveDeletes()
    {
        TempDataRoot root;
        const ChatStore store(root.chatsDir());
        QString error;
        // The slash matters: the file becomes a_b.json while the id stored inside must stay a/b,
        // since it cannot be recovered from the file name.
        QVERIFY(store.save(QJsonObject{{"version", 1}, {"id", "a/b"}, {"meta", QJsonObject{{"x", 1}}}}, &error));
        bool ok = false;
        const QString text = readTextFile(root.chatsDir() + "/a_b.json", &ok);
        QVERIFY(ok);
        // Looking for blanks is a fair test of compactness because no key or value saved above
        // contains one.
        QVERIFY(!text.contains('\n') && !text.contains(' '));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value("id").toString(), QStringLiteral("a/b"));
        // Removal takes the chat id and maps it to the file as saving does.
        QVERIFY(store.remove("a/b"));
        QVERIFY(!QFile::exists(root.chatsDir() + "/a_b.json"));
    }

    void saveIntoMissingFolderFails()
    {
        TempDataRoot root;
        ChatStore store(root.chatsDir());
        store.setDir(root.path() + "/missing");
        // Shows that setDir does not create the folder, so the save below really meets a missing
        // one.
        QVERIFY(!QFile::exists(root.path() + "/missing"));
        QString error;
        QVERIFY(!store.save(QJsonObject{{"version", 1}, {"id", "x"}}, &error));
        QVERIFY(!error.isEmpty());
    }

    void timeGroup_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("group");
        QTest::newRow("today") << QDate(2025, 3, 12) << "Днес";
        // Dates after the current day, and the invalid date in the next row, fall into the group
        // for today.
        QTest::newRow("future") << QDate(2025, 3, 20) << "Днес";
        QTest::newRow("invalid") << QDate() << "Днес";
        QTest::newRow("yesterday") << QDate(2025, 3, 11) << "Вчера";
        QTest::newRow("this Monday") << QDate(2025, 3, 10) << "Тази седмица";
        // Weeks start on Monday: 9 March is only three days before Wednesday 12 March, yet belongs
        // to the week before.
        QTest::newRow("last Sunday") << QDate(2025, 3, 9) << "Миналата седмица";
        QTest::newRow("last Monday") << QDate(2025, 3, 3) << "Миналата седмица";
        // The Sunday before last week's Monday, 3 March, is the first day that falls through to
        // the month group.
        QTest::newRow("this month") << QDate(2025, 3, 2) << "Този месец";
        QTest::newRow("February") << QDate(2025, 2, 28) << "Февруари";
        QTest::newRow("January") << QDate(2025, 1, 1) << "Януари";
        QTest::newRow("last year") << QDate(2024, 12, 31) << "Декември 2024";
        // Same month number as the current day, so the year must be compared too.
        QTest::newRow("March last year") << QDate(2024, 3, 12) << "Март 2024";
    }
    void timeGroup()
    {
        QFETCH(QDate, date);
        QFETCH(QString, group);
        QCOMPARE(chatTimeGroup(date, QDate(2025, 3, 12)), group);
    }

    void timeGroupEarlyInWeekAndMonth()
    {
        // Monday 2025-03-03: the day before is last week, the first of the
        // month is last week too, February is a month name.
        const QDate monday(2025, 3, 3);
        // 2 March lies in the week of 24 February, so yesterday has to be tested before last week.
        QCOMPARE(chatTimeGroup(QDate(2025, 3, 2), monday), QStringLiteral("Вчера"));
        QCOMPARE(chatTimeGroup(QDate(2025, 2, 24), monday), QStringLiteral("Миналата седмица"));
        QCOMPARE(chatTimeGroup(QDate(2025, 2, 23), monday), QStringLiteral("Февруари"));
    }

    void timeLabel_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << QDateTime(QDate(2025, 3, 12), QTime(9, 5)) << "09:05";
        QTest::newRow("yesterday") << QDateTime(QDate(2025, 3, 11), QTime(23, 0)) << "вчера";
        QTest::newRow("Monday") << QDateTime(QDate(2025, 3, 10), QTime(8, 0)) << "пн";
        // Outside the current week the label turns into day and month; the year is added only when
        // it differs, as in the next row.
        QTest::newRow("last Sunday") << QDateTime(QDate(2025, 3, 9), QTime(8, 0)) << "09.03";
        QTest::newRow("last year") << QDateTime(QDate(2024, 12, 31), QTime(8, 0)) << "31.12.2024";
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void timeLabel()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, label);
        QCOMPARE(chatTimeLabel(when, QDate(2025, 3, 12)), label);
    }

    void weekdayNames()
    {
        // Sunday 2025-03-16: every day of its week has its short name.
        const QStringList names = {"пн", "вт", "ср", "чт", "пт"};
        // Runs from Monday 10 to Friday 14 March. Saturday 15 is the day before the reference
        // Sunday and so takes the label for yesterday, which is why the list has five names.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(chatTimeLabel(QDateTime(QDate(2025, 3, 10 + i), QTime(12, 0)), QDate(2025, 3, 16)),
                     names.at(i));
    }
};
ZMO_TEST(TestChatStore)

#include "tst_chatstore.moc"
