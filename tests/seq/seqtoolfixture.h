#pragma once
#include "domains/lkg/plan.h"
#include "domains/seq/report.h"
#include "ordertools/fixture.h"

#include <QTest>

// A plan of 30 days: plaster 1–10, latex paint (by default 5–24, so that it
// overlaps the plaster's drying) and a fence without workers 1–30.
inline lkg::Plan seqPlan(int paintFrom = 5, int paintTo = 24)
{
    lkg::Plan plan;
    plan.term = 30;
    const auto row = [&plan](int number, const QString &description, int workers, int from, int to) {
        lkg::Row r;
        r.number = number;
        r.description = description;
        r.workers = workers;
        r.start = from;
        r.end = to;
        r.days = to - from + 1;
        plan.rows << r;
    };
    row(1, QStringLiteral("Вътрешни мазилки"), 2, 1, 10);
    row(2, QStringLiteral("Боядисване с латекс"), 2, paintFrom, paintTo);
    row(3, QStringLiteral("Монтаж на ограда"), 0, 1, 30);
    return plan;
}

// An MS Project XML schedule of plaster and paint, two weeks from 03.03.2025.
inline const QByteArray kSeqProjectXml(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">"
    "<Name>План</Name><StartDate>2025-03-03T08:00:00</StartDate><Tasks>"
    "<Task><UID>1</UID><ID>1</ID><Name>Вътрешни мазилки</Name><OutlineLevel>1</OutlineLevel>"
    "<Start>2025-03-03T08:00:00</Start><Finish>2025-03-12T17:00:00</Finish><Duration>PT80H0M0S</Duration></Task>"
    "<Task><UID>2</UID><ID>2</ID><Name>Боядисване с латекс</Name><OutlineLevel>1</OutlineLevel>"
    "<Start>2025-03-05T08:00:00</Start><Finish>2025-03-20T17:00:00</Finish><Duration>PT96H0M0S</Duration></Task>"
    "</Tasks></Project>\n");

class SeqFixture : public OrderToolsFixture
{
public:
    ToolResult check(const char *json) const { return run(QStringLiteral("check_sequence"), jsonObject(json)); }

    // Stores the plan as the order's next schedule version.
    void writePlan(const lkg::Plan &plan = seqPlan())
    {
        QString error;
        QVERIFY2(store->write(order, QStringLiteral("lkg"), lkg::render(plan), QStringLiteral("тест"),
                              QStringLiteral("график"), store->version(order, QStringLiteral("lkg")), &error),
                 qPrintable(error));
    }

    seq::Report report() const { return seq::loadReport(store.get(), order); }
    int version() const { return store->version(order, QStringLiteral("ptg")); }
};
