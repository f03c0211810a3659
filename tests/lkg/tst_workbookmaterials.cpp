#include "lkg/workbookfixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace wbtest;

namespace materialstest {

// A material used on the days first … last; a negative quantity is none.
dg::MaterialFlow material(const QString &name, double quantity, const QList<int> &deliveries, int first, int last,
                          int days)
{
    dg::MaterialFlow m;
    m.name = name;
    m.unit = QStringLiteral("м3");
    m.hasQuantity = quantity >= 0;
    m.quantity = std::max(quantity, 0.0);
    m.supplier = QStringLiteral("Бетонов възел");
    m.leadDays = 2;
    m.deliveries = deliveries;
    m.positions = {QStringLiteral("2.1"), QStringLiteral("2.4")};
    m.perDay = QList<double>(days + 1, 0.0);
    for (int d = first; d <= last; ++d)
        m.perDay[d] = m.hasQuantity ? quantity / (last - first + 1) : 0.000000001;
    return m;
}

// A book of diagrams over `days` days with the materials given.
QString writeMaterials(const QTemporaryDir &dir, int days, const QList<dg::MaterialFlow> &materials,
                       bool fromAnalyses = true)
{
    const lkg::Plan p = plan(days, 7, {});
    dg::Diagrams d = dg::compute(p, nullptr, nullptr, dg::Meta());
    d.hasAnalyses = fromAnalyses;
    d.materials = materials;
    return writeDiagrams(dir, p, d);
}

} // namespace materialstest

using namespace materialstest;

// The materials sheet: its sections, grid and bands.
class TestLkgWorkbookMaterials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No materials: the headers, the two section titles, the day scale and
    // the frozen panes, nothing else.
    void noMaterials()
    {
        QTemporaryDir dir;
        const QString path = writeMaterials(dir, 12, {});
        const Saved m = saved(path, 4);
        QCOMPARE(m.value("A2"), QStringLiteral("ГРАФИК НА ДОСТАВКИТЕ И РАЗХОДА НА МАТЕРИАЛИТЕ"));
        QCOMPARE(m.value("A3"), QStringLiteral("Обект: Училище"));
        QVERIFY(m.value("A4").startsWith(QStringLiteral("Количествата са по нормите на разход от анализите")));
        QCOMPARE(m.value("A8"), QStringLiteral("№"));
        QCOMPARE(m.value("I8"), QStringLiteral("Позиции по КСС"));
        QCOMPARE(m.look("I8").fill, QStringLiteral("1F4E79"));
        QCOMPARE(m.value("J6"), QStringLiteral("М1"));
        QCOMPARE(m.value("U8"), QStringLiteral("12"));
        QCOMPARE(m.value("A9"), QStringLiteral("СЕКЦИЯ 1 – ДОСТАВКИ"));
        QCOMPARE(m.look("A9").fill, QStringLiteral("D6DCE4"));
        QCOMPARE(m.value("A11"), QStringLiteral("СЕКЦИЯ 2 – ВЛАГАНЕ (дневно количество)"));
        QVERIFY(!m.cells.contains(QStringLiteral("A10")));
        QVERIFY(!m.cells.contains(QStringLiteral("A12")));
        const QStringList merged = merges(path, 4);
        QVERIFY(merged.contains(QStringLiteral("A4:AN4")));
        QVERIFY(merged.contains(QStringLiteral("A9:I9")));
        QVERIFY(merged.contains(QStringLiteral("A11:I11")));
        QCOMPARE(attributes(sheetXml(path, 4), QStringLiteral("pane"), QStringLiteral("topLeftCell")),
                 QStringList{QStringLiteral("J9")});
        QCOMPARE(attributes(sheetXml(path, 4), QStringLiteral("pane"), QStringLiteral("xSplit")),
                 QStringList{QStringLiteral("9")});
    }

    // Five materials over 60 days: the deliveries marked in section 1, the
    // bands and their live sums in section 2.
    void fiveMaterials()
    {
        QList<dg::MaterialFlow> list{material(QStringLiteral("Бетон C25/30"), 2.34567, {3, 10, 65}, 5, 7, 60)};
        for (int k = 2; k <= 5; ++k)
            list << material(QStringLiteral("Материал %1").arg(k), 10 * k, {}, k, k + 2, 60);
        QTemporaryDir dir;
        const Saved m = saved(writeMaterials(dir, 60, list), 4);
        // Section 1, row 10.
        QCOMPARE(m.value("A10"), QStringLiteral("1"));
        QCOMPARE(m.value("B10"), QStringLiteral("Бетон C25/30"));
        QCOMPARE(m.value("C10"), QStringLiteral("м3"));
        QCOMPARE(m.value("D10"), QStringLiteral("2.346"));
        QCOMPARE(m.look("D10").format, QStringLiteral("#,##0.0##"));
        QCOMPARE(m.value("E10"), QStringLiteral("Бетонов възел"));
        QCOMPARE(m.value("F10"), QStringLiteral("2"));
        // A delivery past the last day is counted and listed, not marked.
        QCOMPARE(m.value("G10"), QStringLiteral("3"));
        QCOMPARE(m.value("H10"), QStringLiteral("3, 10, 65"));
        QCOMPARE(m.value("I10"), QStringLiteral("2.1, 2.4"));
        QCOMPARE(m.value("L10"), QStringLiteral("▼"));
        QCOMPARE(m.look("L10").color, QStringLiteral("C00000"));
        QVERIFY(m.look("L10").bold);
        QCOMPARE(m.value("S10"), QStringLiteral("▼"));
        int marks = 0;
        for (auto it = m.cells.cbegin(); it != m.cells.cend(); ++it)
            marks += it->value == QStringLiteral("▼") ? 1 : 0;
        QCOMPARE(marks, 2);
        QVERIFY(!m.cells.contains(QStringLiteral("BR10")));
        QVERIFY(m.cells.contains(QStringLiteral("BQ10")));
        // Without deliveries: 0, an empty list, no mark.
        QCOMPARE(m.value("G11"), QStringLiteral("0"));
        QVERIFY(m.value("H11").isEmpty());
        // Section 2 from row 17.
        QCOMPARE(m.value("A16"), QStringLiteral("СЕКЦИЯ 2 – ВЛАГАНЕ (дневно количество)"));
        QCOMPARE(m.value("B17"), QStringLiteral("Бетон C25/30"));
        QCOMPARE(m.formula("D17"), QStringLiteral("SUM(J17:BQ17)"));
        QCOMPARE(m.look("D17").format, QStringLiteral("#,##0.0##"));
        // The band: days 5 to 7 (N … P), each day's share rounded.
        QCOMPARE(m.value("N17"), QStringLiteral("0.782"));
        QCOMPARE(m.look("N17").fill, QStringLiteral("C6EFCE"));
        QCOMPARE(m.look("N17").color, QStringLiteral("006100"));
        QCOMPARE(m.look("N17").format, QStringLiteral("0.0#"));
        QCOMPARE(m.value("P17"), QStringLiteral("0.782"));
        QVERIFY(m.look("M17").fill.isEmpty());
        QVERIFY(m.look("Q17").fill.isEmpty());
        // The cached total is what the sum of the written days gives.
        QCOMPARE(m.value("D17"), QStringLiteral("2.346"));
        // 40 over three days: 13,333 a day sums to 39,999.
        QCOMPARE(m.formula("D20"), QStringLiteral("SUM(J20:BQ20)"));
        QCOMPARE(m.value("D20"), QStringLiteral("39.999"));
        QCOMPARE(m.value("D13"), QStringLiteral("40"));
    }

    // Without analyses: no quantities, a band of empty green cells, the
    // shorter note.
    void withoutAnalyses()
    {
        QTemporaryDir dir;
        const QString path = writeMaterials(dir, 10, {material(QStringLiteral("Пясък"), -1, {2}, 3, 4, 5)}, false);
        const Saved m = saved(path, 4);
        QCOMPARE(m.value("A4"), QStringLiteral("Без анализи на единичните цени — материалите са по колоната "
                                               "„Материали“ на графика, без количества; лентата е периодът на "
                                               "влагане."));
        QCOMPARE(m.value("D10"), QStringLiteral("—"));
        QCOMPARE(m.value("K10"), QStringLiteral("▼"));
        QCOMPARE(m.value("D13"), QStringLiteral("—"));
        QVERIFY(m.formula("D13").isEmpty());
        for (const char *ref : {"L13", "M13"}) {
            QVERIFY(m.cells.contains(QString::fromLatin1(ref)));
            QVERIFY(m.value(ref).isEmpty());
            QCOMPARE(m.look(ref).fill, QStringLiteral("C6EFCE"));
        }
        QVERIFY(m.look("N13").fill.isEmpty());
        // A day past the end of the daily list reads 0: an empty day cell.
        QVERIFY(m.cells.contains(QStringLiteral("S13")));
    }
};

ZMO_TEST(TestLkgWorkbookMaterials)
#include "tst_workbookmaterials.moc"
