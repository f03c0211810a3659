// The parameter rows of the order hub under QAbstractItemModelTester: a new
// read of the parameters changes the rows in place, so the rows that stay
// are never removed and made again.
#include "qml/paramrowsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// A parameter in the form setParams takes. The kind is the same throughout, so test rows differ by
// label, value and hint.
QVariantMap param(const QString &label, const QString &value, const QString &hint = QString())
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("value"), value },
             { QStringLiteral("hint"), hint }, { QStringLiteral("kind"), QStringLiteral("text") } };
}

// Reads a role through index and data, as a view does, so the order of the rows is checked along
// with their texts.
QStringList column(const ParamRowsModel &model, int role)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data(role).toString();
    return out;
}

} // namespace

// The label acts as the identity of a row: a known label keeps its row, whatever its value or
// place, and a new label gets a new row.
class TestParamRows : public QObject
{
    Q_OBJECT

private slots:
    void updatesInPlace_data()
    {
        // The last three columns count signals, not rows, so they also fix how the model groups
        // its changes.
        QTest::addColumn<QVariantList>("next");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("changed");

        const QVariantList base { param("Обект", "Детска градина"), param("Срок", ""), param("Гаранция", "5") };
        QTest::newRow("same") << base << QStringList { "Обект", "Срок", "Гаранция" }
                              << QStringList { "Детска градина", "", "5" } << 0 << 0 << 0;
        QTest::newRow("one value") << QVariantList { param("Обект", "Училище"), param("Срок", ""), param("Гаранция", "5") }
                                   << QStringList { "Обект", "Срок", "Гаранция" }
                                   << QStringList { "Училище", "", "5" } << 0 << 0 << 1;
        // "Срок" goes and "Възложител" takes its place. The labels differ, so this is a removal
        // and an insertion, not a changed value.
        QTest::newRow("added and removed")
            << QVariantList { param("Обект", "Детска градина"), param("Възложител", "Община"), param("Гаранция", "5") }
            << QStringList { "Обект", "Възложител", "Гаранция" } << QStringList { "Детска градина", "Община", "5" }
            << 1 << 1 << 0;
        // Rows that change places must not be removed and inserted again, hence three zeros for a
        // new order.
        QTest::newRow("reordered") << QVariantList { param("Гаранция", "5"), param("Обект", "Детска градина"), param("Срок", "") }
                                   << QStringList { "Гаранция", "Обект", "Срок" }
                                   << QStringList { "5", "Детска градина", "" } << 0 << 0 << 0;
        // A blank label makes no row, and of two equal labels the first wins, so "друго" is
        // dropped without a data change. The one removal is "Гаранция".
        QTest::newRow("blank and repeated labels")
            << QVariantList { param("", "x"), param("Обект", "Детска градина"), param("Обект", "друго"), param("Срок", "") }
            << QStringList { "Обект", "Срок" } << QStringList { "Детска градина", "" } << 1 << 0 << 0;
        // Three rows leave in three signals, one for each.
        QTest::newRow("none") << QVariantList {} << QStringList {} << QStringList {} << 3 << 0 << 0;
    }

    void updatesInPlace()
    {
        QFETCH(QVariantList, next);
        ParamRowsModel model;
        // Attached while the model is still empty, so that it also follows the first fill.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Must stay equal to base in the data function, since the expected counts are differences
        // from these rows.
        model.setParams({ param("Обект", "Детска градина"), param("Срок", ""), param("Гаранция", "5") });

        // The spies start after the first fill, so its insertions are not counted.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setParams(next);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        QCOMPARE(column(model, ParamRowsModel::LabelRole), labels);
        QCOMPARE(column(model, ParamRowsModel::ValueRole), values);
        QTEST(int(removed.size()), "removed");
        QTEST(int(inserted.size()), "inserted");
        QTEST(int(changed.size()), "changed");
        // A reset would give the right labels and values too, but views would lose their rows; the
        // other checks on content would not notice.
        QCOMPARE(reset.size(), 0);
    }

    void hintChangeIsDataChange()
    {
        ParamRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setParams({ param("Срок", "") });
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Label and value stay as they were, so the single signal comes from the hint alone.
        model.setParams({ param("Срок", "", "в дни") });
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(0).data(ParamRowsModel::HintRole).toString(), QStringLiteral("в дни"));
        QCOMPARE(model.roleNames().value(ParamRowsModel::ValueRole), QByteArray("value"));
    }
};

QTEST_APPLESS_MAIN(TestParamRows)
#include "tst_paramrows.moc"
