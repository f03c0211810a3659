// The rows model of the sessions list: a new whole list changes only the
// rows that differ, and rows changed one at a time, under the item-model
// tester.
#include "qml/sessionrowsmodel.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows from "id" or "id=title" words.
QVariantList rowsOf(const QString &words)
{
    QVariantList rows;
    // Empty parts are skipped, so "" gives an empty list and not one row with an empty id.
    for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString id = w.section(QLatin1Char('='), 0, 0);
        // Without "=" the title is the id itself. Otherwise it is everything after the first "=":
        // "a=Ново" gives id "a" and title "Ново".
        rows.append(QVariantMap{{"id", id}, {"title", w.contains('=') ? w.section('=', 1) : id}});
    }
    return rows;
}

} // namespace

class TestSessionRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // From one list to the next: the rows that stay keep their model rows
    // (persistent indexes follow them), and only the changes the lists
    // differ by are signalled.
    void setRowsChangesWhatDiffers_data()
    {
        // The four numbers count signals, not rows. A run of neighbours is removed with one
        // signal, as in "run deleted" with b and c, while "filled" expects one insertion for each
        // of its two rows.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");
        QTest::newRow("same") << "h a b" << "h a b" << 0 << 0 << 0 << 0;
        QTest::newRow("one to the top") << "h a b c" << "h c a b" << 0 << 0 << 1 << 0;
        QTest::newRow("title changed") << "h a b" << "h a=Ново b" << 0 << 0 << 0 << 1;
        QTest::newRow("one deleted") << "h a b c" << "h a c" << 0 << 1 << 0 << 0;
        QTest::newRow("run deleted") << "h a b c d" << "h d" << 0 << 1 << 0 << 0;
        QTest::newRow("one new") << "h a" << "n h a" << 1 << 0 << 0 << 0;
        // An id may occur twice, so it can't serve as a unique key. Two moves are enough: c goes
        // to place 1, giving h c a g b h, then the second h goes to place 2.
        QTest::newRow("repeated ids") << "h a g b h c" << "h c h a g b" << 0 << 0 << 2 << 0;
        QTest::newRow("emptied") << "h a" << "" << 0 << 1 << 0 << 0;
        QTest::newRow("filled") << "" << "h a" << 2 << 0 << 0 << 0;
    }
    void setRowsChangesWhatDiffers()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        SessionRowsModel model;
        // Watches the model through all the changes below and turns a broken signal or index rule
        // into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(from));
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.count(); ++i)
            kept.append(model.index(i));
        // The spies start after the first setRows, so only the step from one list to the other is
        // counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.setRows(rowsOf(to));
        QCOMPARE(model.rows(), rowsOf(to));
        QTEST(int(inserted.count()), "inserted");
        QTEST(int(removed.count()), "removed");
        QTEST(int(moved.count()), "moved");
        QTEST(int(changed.count()), "changed");
        // A reset would give the right rows too, but a view would lose its place and the
        // persistent indexes would become invalid.
        QCOMPARE(reset.count(), 0);
        const QStringList before = from.split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < kept.size(); ++i) {
            // The index of a removed row becomes invalid. One that survives must still lead to the
            // id it was taken from; the title is left out, since it may have changed.
            if (!kept.at(i).isValid())
                continue;
            const QString id = model.data(kept.at(i), SessionRowsModel::RowRole).toMap().value("id").toString();
            QCOMPARE(id, before.at(i).section('=', 0, 0));
        }
    }

    // Single changes at places out of range change nothing; a row equal to
    // the one in place is no change.
    void singleChanges()
    {
        SessionRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(&model, &SessionRowsModel::countChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRows(rowsOf("a b c"));
        model.move(0, 2);
        model.move(1, 1);
        // Three rows have places 0 to 2, so 3 is out of range. Only the first move counts: a b c
        // becomes b c a.
        model.move(0, 3);
        QCOMPARE(model.rows(), rowsOf("b c a"));
        // Inserting at the place just past the last row is allowed and appends; place 5 with four
        // rows is not.
        model.insertAt(3, rowsOf("d").first().toMap());
        model.insertAt(5, rowsOf("e").first().toMap());
        model.removeAt(0);
        model.removeAt(-1);
        QCOMPARE(model.rows(), rowsOf("c a d"));
        model.replace(1, rowsOf("a").first().toMap());
        QCOMPARE(changed.count(), 0);
        model.replace(1, rowsOf("a=А").first().toMap());
        model.replace(3, rowsOf("x").first().toMap());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.get(1).value("title").toString(), QStringLiteral("А"));
        QVERIFY(model.get(7).isEmpty());
        // One each for setRows, the insertion of d and the removal of b. setRows reports its three
        // new rows once, and moves, replacements and ignored calls report nothing.
        QCOMPARE(counted.count(), 3);
        // Delegates reach the row under this name, so changing it would break them without an
        // error here in C++.
        QCOMPARE(model.roleNames().value(SessionRowsModel::RowRole), QByteArray("modelData"));
    }
};

ZMO_TEST(TestSessionRows)

#include "tst_sessionrows.moc"
