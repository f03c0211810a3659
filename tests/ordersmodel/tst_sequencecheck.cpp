// The sequence check view, the user's marks on its findings and its save.
#include "fixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

namespace {

// The check of checkText() with its source read from an attached file.
QString fileCheckText()
{
    // If the source line were not found, the text would come back unchanged without an error; the
    // "file" row of keys() would then fail, since it expects plan.mpp.
    return checkText().replace(QStringLiteral("Източник: графикът на програмата"),
                               QStringLiteral("Източник: файл: plan.mpp"));
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Each run builds its own ModelFixture, so marks and versions from one row never reach another.
// The names in QFETCH must match the column names exactly.
class TestSequenceCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the check ("own", "file", "-" none, "?" an unknown order), a
    // path into the view and its value.
    void keys_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("path");
        // The value is a QVariant so that one table can hold numbers, texts and whole maps.
        QTest::addColumn<QVariant>("value");
        // With an empty path the row describes the whole view. An unknown order gives an empty
        // map, while a known order without a check gives "exists" set to false, so the two cases
        // stay distinct.
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no check") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        // The third finding is an error as well, but it is closed, so only one error counts as
        // open.
        QTest::newRow("open errors") << "own" << "errors" << QVariant(1);
        QTest::newRow("open warnings") << "own" << "warnings" << QVariant(1);
        QTest::newRow("closed") << "own" << "closed" << QVariant(1);
        // Positions in the path count from 0 and the finding's own "no" from 1, so findings.2 is
        // number 3. The whole map is compared, so a new key in a finding breaks this row.
        QTest::newRow("closed still listed") << "own" << "findings.2"
                                             << QVariant(QVariantMap{{"no", 3},
                                                                     {"sev", "error"},
                                                                     {"code", "deadline"},
                                                                     {"n", 0},
                                                                     {"n2", 0},
                                                                     {"text", "Срокът е надхвърлен."},
                                                                     {"status", "не е проблем: склад"},
                                                                     {"model", false}});
        // An empty status is what marks a finding as open.
        QTest::newRow("open finding") << "own" << "findings.0.status" << QVariant("");
        QTest::newRow("related activity") << "own" << "findings.0.n2" << QVariant(3);
        QTest::newRow("warning") << "own" << "findings.1.sev" << QVariant("warn");
        QTest::newRow("own schedule") << "own" << "source" << QVariant("графикът на програмата");
        // The stored line reads "файл: plan.mpp"; the view gives the file name without the prefix.
        QTest::newRow("file") << "file" << "source" << QVariant("plan.mpp");
        QTest::newRow("deadline") << "own" << "deadline" << QVariant(10);
        QTest::newRow("checked") << "own" << "checked" << QVariant("03.03.2025 10:00");
        QTest::newRow("activities") << "own" << "activities" << QVariant(8);
    }

    void keys()
    {
        QFETCH(QString, check);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        QString id = QStringLiteral("нищо");
        if (check != u"?")
            id = f.newOrder();
        if (check == u"own" || check == u"file")
            QVERIFY(f.write(id, QStringLiteral("ptg"), check == u"own" ? checkText() : fileCheckText()));
        const QVariantMap view = f.model->sequenceCheck(id);
        // A view with a check has exactly ten keys, so a key added to it must be counted here. The
        // two rows without a check compare their whole view instead.
        if (view.value(QStringLiteral("exists")).toBool())
            QCOMPARE(view.size(), 10);
        const QVariant actual = valueAt(view, path);
        QVERIFY2(sameValue(actual, value), shown(actual) + " != " + shown(value));
    }

    // Each row: the finding's number, the reason, the version the caller
    // read (0: not given; "stale": 2 after the agent wrote 3), the answer,
    // and the status and summary written (none when nothing is written).
    void accept_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("summary");
        const QString none = QStringLiteral("Няма такава констатация.");
        // The reason is trimmed and its inner runs of blanks shrink to one. Finding 3 is already
        // closed with the reason "склад", so this row also shows that a new mark replaces the old
        // one.
        QTest::newRow("mark") << 3 << "  договорено   с надзора " << false << ""
                              << "не е проблем (потребител): договорено с надзора" << "не е проблем [3]";
        QTest::newRow("mark an open one") << 1 << "склад" << false << "" << "не е проблем (потребител): склад"
                                          << "не е проблем [1]";
        // A reason of blanks and tabs only counts as empty: it clears the status of the closed
        // finding and is recorded as a reopening.
        QTest::newRow("blanks reopen") << 3 << " \t " << false << "" << "" << "отново открита [3]";
        // The check has three findings, so valid numbers run from 1 to 3; 0, -1 and 4 get the same
        // answer and write nothing.
        QTest::newRow("zero") << 0 << "x" << false << none << "" << "";
        QTest::newRow("negative") << -1 << "x" << false << none << "" << "";
        QTest::newRow("past the last") << 4 << "x" << false << none << "" << "";
        QTest::newRow("written meanwhile") << 3 << "x" << true << "променен междувременно" << "" << "";
    }

    void accept()
    {
        QFETCH(int, no);
        QFETCH(QString, reason);
        QFETCH(bool, stale);
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, summary);
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.write(id, QStringLiteral("ptg"), checkText()));
        // Rows that are not stale pass -1, and their marks go through without a version conflict.
        int shownVersion = -1;
        if (stale) {
            // The view showed version 2; the agent has run the check again since.
            QVERIFY(f.write(id, QStringLiteral("ptg"), fileCheckText()));
            // The version is read between the two writes, so the next write leaves it one behind.
            // That write puts checkText() back, so finding 3 is there as in the other rows and
            // only the version can cause the refusal.
            shownVersion = f.store().version(id, QStringLiteral("ptg"));
            QVERIFY(f.write(id, QStringLiteral("ptg"), checkText()));
        }
        // Taken after the extra writes of a stale row, so that the comparisons below measure
        // acceptFinding() alone.
        const int before = f.store().version(id, QStringLiteral("ptg"));
        const QString text = f.store().document(id, QStringLiteral("ptg"));
        const QString got = f.model->acceptFinding(id, no, reason, shownVersion);
        if (answer.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(answer), qPrintable(got));
        // An empty summary marks a row that must write nothing: neither the version nor the text
        // may move.
        if (summary.isEmpty()) {
            QCOMPARE(f.store().version(id, QStringLiteral("ptg")), before);
            QCOMPARE(f.store().document(id, QStringLiteral("ptg")), text);
            return;
        }
        // One mark makes exactly one new version, and its entry is the last in the history.
        QCOMPARE(f.store().version(id, QStringLiteral("ptg")), before + 1);
        const QJsonObject last = f.store().history(id, QStringLiteral("ptg")).last().toObject();
        QCOMPARE(last.value(QStringLiteral("summary")).toString(), summary);
        QCOMPARE(last.value(QStringLiteral("by")).toString(), QStringLiteral("потребител"));
        const QVariantMap view = f.model->sequenceCheck(id);
        // The number turns into a position: finding 3 is read from findings.2.status.
        QCOMPARE(valueAt(view, QStringLiteral("findings.%1.status").arg(no - 1)).toString(), status);
        // Nothing else of the check changes.
        QCOMPARE(valueAt(view, QStringLiteral("findings.1.status")).toString(), QString());
        // Closing a finding only changes its status; it stays in the list, so there are still
        // three.
        QCOMPARE(view.value(QStringLiteral("findings")).toList().size(), 3);
    }

    // Each row: whether the order has a check ("?" unknown order) and the
    // refusal ("" a written workbook).
    void save_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("error");
        // The empty error also stands for success: the checks below expect a file exactly when it
        // is empty.
        QTest::newRow("written") << "own" << "";
        QTest::newRow("no check") << "-" << "Още няма проверка на графика.";
        QTest::newRow("unknown order") << "?" << "Няма такава поръчка.";
    }

    void save()
    {
        QFETCH(QString, check);
        QFETCH(QString, error);
        ModelFixture f;
        QString id = QStringLiteral("нищо");
        if (check != u"?")
            id = f.newOrder();
        if (check == u"own")
            QVERIFY(f.write(id, QStringLiteral("ptg"), checkText()));
        // The base is given without an extension, as the save adds ".xlsx" itself.
        const QString base = f.root.path() + QStringLiteral("/проверка");
        const QVariantMap r = f.model->saveSequenceCheck(id, QUrl::fromLocalFile(base));
        QCOMPARE(r.value(QStringLiteral("error")).toString(), error);
        QCOMPARE(QFile::exists(base + QStringLiteral(".xlsx")), error.isEmpty());
        // The unknown order is checked through the model only; the tool is tried on real orders.
        if (check == u"?")
            return;
        // The same document is saved again through the tool, which must succeed or refuse as the
        // model did and with the same words.
        const ToolResult tool = f.saveFile(id, QStringLiteral("ptg"), QString(), QStringLiteral("проверка"));
        QCOMPARE(tool.isError, !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(tool.text, error);
        QCOMPARE(QFile::exists(f.outDir() + QStringLiteral("/проверка.xlsx")), error.isEmpty());
    }
};

ZMO_TEST(TestSequenceCheck)
#include "tst_sequencecheck.moc"
