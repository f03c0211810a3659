// Benchmark of lkg::mspXml, the schedule as MS Project XML, on a generated
// plan of 5 000 rows (a branch every 25 rows, activities and milestones under
// them) with 10 000 links of the four types, five working days a week, so that
// every row is placed on working days and every lag counted in them. The
// baseline, measured in the same run, is a bare QXmlStreamWriter loop that
// writes as many tasks with as many elements, links and custom field values
// of the same lengths, with nothing computed. Prints one line per figure:
// name value unit baseline ratio; times are medians of several runs.
#include "domains/lkg/files/files.h"
#include "bench/benchstats.h"

#include <QXmlStreamWriter>

#include <cstdio>
#include <random>

namespace {

constexpr int kRows = 5000;

lkg::Plan makePlan()
{
    std::mt19937 rng(7);
    lkg::Plan plan;
    plan.object = QStringLiteral("Генериран обект");
    plan.startDate = QDate(2025, 3, 3);
    plan.workDays = 5;
    plan.term = 900;
    plan.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        lkg::Row r;
        r.number = i + 1;
        if (i % 25 == 0) {
            r.kind = lkg::RowKind::Branch;
            r.description = QStringLiteral("Етап %1").arg(i / 25 + 1);
            plan.rows.append(r);
            continue;
        }
        r.level = 2;
        r.kind = i % 10 == 9 ? lkg::RowKind::Milestone : lkg::RowKind::Activity;
        r.description = QStringLiteral("Дейност %1 по КСС").arg(i + 1);
        r.start = 1 + int(rng() % 800);
        r.days = r.kind == lkg::RowKind::Milestone ? 0 : 1 + int(rng() % 20);
        r.end = r.kind == lkg::RowKind::Milestone ? r.start : r.start + r.days - 1;
        r.workers = 1 + int(rng() % 8);
        r.quantity = 1 + rng() % 500;
        r.hasQuantity = true;
        r.norm = 0.25 * (1 + rng() % 12);
        r.hasNorm = true;
        r.unit = QStringLiteral("м2");
        r.basis = QStringLiteral("КСС поз. %1").arg(i + 1);
        r.resources = QStringLiteral("Багер [1]; Общ работник [%1]").arg(r.workers);
        r.materials = QStringLiteral("Бетон; Арматура");
        plan.rows.append(r);
    }
    // Two links a row to earlier rows, 10 000 in all.
    int links = 0;
    for (int i = 1; i < kRows && links < 2 * kRows; ++i) {
        for (int k = 0; k < 2 && links < 2 * kRows; ++k, ++links)
            plan.rows[i].links.append({ 1 + int(rng() % i), lkg::LinkType(rng() % 4), 0 });
    }
    for (int i = 1; links < 2 * kRows; i = i % (kRows - 1) + 1, ++links)
        plan.rows[i].links.append({ 1 + int(rng() % i), lkg::LinkType::FS, 0 });
    return plan;
}

// The same number of tasks, elements, links and values, with fixed texts.
QByteArray bareLoop(int tasks)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Project"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.microsoft.com/project"));
    w.writeStartElement(QStringLiteral("Tasks"));
    const QString name = QStringLiteral("Дейност 1234 по КСС");
    const QString date = QStringLiteral("2025-03-03T08:00:00");
    const QString field = QStringLiteral("188743731");
    const QString value = QStringLiteral("КСС поз. 1234");
    for (int t = 0; t < tasks; ++t) {
        w.writeStartElement(QStringLiteral("Task"));
        for (int e = 0; e < 44; ++e)
            w.writeTextElement(QStringLiteral("Element"), e < 4 ? date : QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("Name"), name);
        for (int l = 0; l < 2; ++l) {
            w.writeStartElement(QStringLiteral("PredecessorLink"));
            for (int e = 0; e < 5; ++e)
                w.writeTextElement(QStringLiteral("LinkField"), QStringLiteral("4800"));
            w.writeEndElement();
        }
        for (int a = 0; a < 32; ++a) {
            w.writeStartElement(QStringLiteral("ExtendedAttribute"));
            w.writeTextElement(QStringLiteral("FieldID"), field);
            w.writeTextElement(QStringLiteral("Value"), value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace

int main()
{
    const lkg::Plan plan = makePlan();
    int links = 0;
    for (const lkg::Row &r : plan.rows)
        links += int(r.links.size());
    qsizetype written = 0, bare = 0;
    const double ms = bench::medianMs(7, [&] { written = lkg::mspXml(plan, QString()).size(); });
    const double base = bench::medianMs(7, [&] { bare = bareLoop(kRows + 1).size(); });
    std::printf("# %d rows, %d links; mspXml wrote %.1f MB, the bare loop %.1f MB\n", kRows, links,
        double(written) / 1e6, double(bare) / 1e6);
    std::printf("mspXml_%d %.1f ms %.1f %.2f\n", kRows, ms, base, base > 0 ? ms / base : 0.0);
    const double perMb = ms / (double(written) / 1e6);
    const double basePerMb = base / (double(bare) / 1e6);
    std::printf("mspXml_per_MB %.2f ms %.2f %.2f\n", perMb, basePerMb,
        basePerMb > 0 ? perMb / basePerMb : 0.0);
    return 0;
}
