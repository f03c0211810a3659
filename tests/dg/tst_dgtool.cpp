/*
 * Runs the lkg_diagrams tool against an order in a test store and checks both the reply and the
 * settings document it leaves behind. A schedule must be built first; the tool then merges its
 * JSON parameters into the stored dg::Meta, writes a new version when something changed and
 * answers with the report. The tests read version, summary and settings back from the store, so
 * they see what was saved and not just what was said.
 */
#include "domains/dg/meta.h"
#include "lkg/lkgtoolsfixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString kLkd = QStringLiteral("lkd");

class DgFixture : public LkgFixture
{
public:
    ToolResult diagrams(const char *json) const { return call(QStringLiteral("lkg_diagrams"), json); }
    // Parses the stored text anew at each call, so a Meta taken before a tool call does not follow
    // later writes.
    dg::Meta meta() const { return dg::parse(store->document(order, kLkd)); }
    // Stays 0 until the settings are first written, which is how a refused call is shown to have
    // left no trace.
    int version() const { return store->version(order, kLkd); }
};

} // namespace

class TestDgTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSchedule()
    {
        // The fixture is deliberately left without build(), so the tool has no schedule to draw
        // from.
        DgFixture f;
        const ToolResult r = f.diagrams("{}");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма линеен график — сглоби го с lkg_build."));
        QCOMPARE(f.version(), 0);
    }

    // The first call writes the defaults; a call without parameters then
    // writes nothing; a changed month is held to 31.
    void firstCallAndMonth()
    {
        DgFixture f;
        f.build();
        ToolResult r = f.diagrams("{}");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.version(), 1);
        QCOMPARE(f.lastSummary(kLkd), QStringLiteral("диаграми към графика"));
        // The stored text must equal the rendered defaults exactly, so a later change of a default
        // shows up here too.
        QCOMPARE(f.store->document(f.order, kLkd), dg::render(dg::Meta()));
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Диаграми към графика (lkd, версия 1).\n"
                     "Хоризонт: 60 дни · R_макс 6 · R_ср 5,77 · К1 0,96 · К2 0,92\n\n"
                     "Работна ръка по специалности (макс. едновременно):\n- Общ работник: 6\n")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("\nКажи на потребителя за бутоните „Отвори диаграмите“ и „Запази в "
                                               "Excel…“ (графикът с всички диаграми по образеца на фирмата).")));
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 (QStringList{QStringLiteral("open-lkd"), QStringLiteral("save-lkg-xlsx")}));
        // One trade takes the singular form, in line with the single trade listed in the report
        // above.
        QVERIFY2(r.detail.startsWith(QStringLiteral("1 специалност · ")), qPrintable(r.detail));

        r = f.diagrams("{}");
        QVERIFY(!r.isError);
        QCOMPARE(f.version(), 1);

        // The tool clamps 45 to 31 and saves it. The text parser treats such a value differently:
        // it reports an error and keeps 30.
        r = f.diagrams(R"({"month_days":45})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.version(), 2);
        QVERIFY(f.store->document(f.order, kLkd).contains(QStringLiteral("\nМесец, дни: 31\n")));
        QCOMPARE(f.lastSummary(kLkd), QStringLiteral("уточнения на диаграмите"));
        QVERIFY(r.text.startsWith(QStringLiteral("Диаграми към графика (lkd, версия 2).\n")));
    }

    // Materials merge by name key; groups are replaced whole and dropped
    // when they name no machine; payments are taken as given.
    void merges()
    {
        DgFixture f;
        f.build();
        // Spaces around and inside names are tidied. The blank material, the blank machine name,
        // the group without a name and the group without machines must all leave nothing behind.
        ToolResult r = f.diagrams(R"({"materials":[{"name":"Бетон  C25/30","supplier":" Бетонов възел ","lead_days":3},
                                                   {"name":"  "}],
                                      "machine_groups":[{"group":"Багер","names":["Багер JCB"," "]},
                                                        {"group":" ","names":["Кран"]},{"group":"Кран","names":[]}],
                                      "payments":"ksa"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The lower-case name finds the stored material and changes its delivery alone: supplier,
        // lead of 3 days and first spelling stay. Groups and payments are not mentioned and so
        // stay as well. Sand is new and starts with an empty supplier and lead -1.
        r = f.diagrams(R"({"materials":[{"name":"бетон c25/30","delivery":"еднократно"},{"name":"Пясък","delivery":"авто"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        dg::Meta m = f.meta();
        QCOMPARE(m.payments, QStringLiteral("ksa"));
        QCOMPARE(m.groups, (QList<dg::Group>{{QStringLiteral("Багер"), {QStringLiteral("Багер JCB")}}}));
        QCOMPARE(m.materials,
                 (QList<dg::Material>{{QStringLiteral("Бетон C25/30"), QStringLiteral("Бетонов възел"), 3, dg::Delivery::Once},
                                      {QStringLiteral("Пясък"), QString(), -1, dg::Delivery::Auto}}));
        // The missing machine is noted in the report.
        QVERIFY(r.text.contains(QStringLiteral("наименования, които ги няма в графика: Багер JCB.")));

        // An empty list is not the same as a missing one: it clears the groups, and that counts as
        // a change and makes version 3.
        r = f.diagrams(R"({"machine_groups":[]})");
        QVERIFY(!r.isError);
        QCOMPARE(f.version(), 3);
        QVERIFY(f.meta().groups.isEmpty());
    }

    // Machines of the schedule without a group are listed for the agent;
    // those of a "—" group count as grouped.
    void ungroupedMachines()
    {
        DgFixture f;
        f.writeAnalyses();
        f.build();
        lkg::Plan p = f.plan();
        int i = 0;
        // The empty body is intended: the loop just moves i to the row of position "1". The check
        // after it stops the test before an index past the end is used.
        for (; i < p.rows.size() && p.rows.at(i).kssPosition != QLatin1String("1"); ++i) {
        }
        QVERIFY(i < p.rows.size());
        p.rows[i].resources = QStringLiteral("Багер[2]; Лаптоп; Самосвал");
        // The tool reads the schedule from the store, so the changed row has to be written back
        // before the call.
        QVERIFY(f.store->write(f.order, QStringLiteral("lkg"), lkg::render(p), QStringLiteral("тест"), QString(), 1,
                               nullptr));
        ToolResult r = f.diagrams(R"({"machine_groups":[{"group":"—","names":["самосвал"]}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const int at = r.text.indexOf(QStringLiteral("\nНаименования на машини без група ("));
        QVERIFY2(at >= 0, qPrintable(r.text));
        // Cuts out the single line that lists the names, skipping the line break found at its
        // start. Names elsewhere in the report can then neither satisfy nor spoil the checks
        // below.
        const QString list = r.text.mid(at + 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(list.contains(QStringLiteral("Багер")), qPrintable(list));
        // The tipper counts as grouped through "—", matched despite its lower case. The laptop is
        // in no group, but is not listed because it does not count as a machine.
        QVERIFY2(!list.contains(QStringLiteral("Самосвал")) && !list.contains(QStringLiteral("Лаптоп")), qPrintable(list));
        QVERIFY(r.text.contains(list + QStringLiteral("\nОбедини еднаквите по предназначение с machine_groups "
                                                      "(наименованията — точно така).\n")));
    }

    void lockKey()
    {
        DgFixture f;
        Tool *tool = f.registry.find(QStringLiteral("lkg_diagrams"));
        QVERIFY(tool);
        ToolContext context;
        context.orderId = QStringLiteral("o1");
        // Without parameters the call names no document to lock; with one it names the order and
        // the settings document, joined by a slash.
        QCOMPARE(tool->writesDocument(QJsonObject(), context), QString());
        QCOMPARE(tool->writesDocument(QJsonObject{{"payments", "none"}}, context), QStringLiteral("o1/lkd"));
    }
};

ZMO_TEST(TestDgTool)
#include "tst_dgtool.moc"
