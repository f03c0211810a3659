#pragma once
#include "domains/lkg/document.h"
#include "ordertools/fixture.h"

#include <QJsonDocument>

// The bill of the schedule tools' tests: three positions, no groups.
inline const QByteArray kLkgKssCsv("№;Наименование;Мярка;Количество;Ед. цена\n"
                                   "1;Разваляне на настилка;м2;120;8,50\n"
                                   "2;Зидария с тухли;м2;45;\n"
                                   "3;Шпакловка по стени;м2;300;9,90\n");

// An analysis for position 3 only: one labourer and one material.
inline const char *const kLkgPlastering =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],)"
    R"("materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";

// An order with the bill attached, as the schedule tools find it.
class LkgFixture : public OrderToolsFixture
{
public:
    LkgFixture() { attach(QStringLiteral("КСС.csv"), kLkgKssCsv); }

    ToolResult call(const QString &tool, const char *json) const { return run(tool, jsonObject(json)); }

    // The order's analyses for position 3, written as the agent does.
    void writeAnalyses()
    {
        const ToolResult rate = run(QStringLiteral("update_order_params"),
                                    QJsonObject{{"values", QJsonObject{{"hourly_rate", 15}}},
                                                {"base_version", store->version(order, "params")}});
        QVERIFY2(!rate.isError, qPrintable(rate.text));
        const ToolResult r = run(QStringLiteral("write_analyses"), jsonObject(kLkgPlastering));
        QVERIFY2(!r.isError, qPrintable(r.text));
    }

    // A schedule of 60 days from 02.03.2026.
    void build()
    {
        const ToolResult r = call(QStringLiteral("lkg_build"),
                                  R"({"base_version":0,"srok":60,"start_date":"02.03.2026"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
    }

    lkg::Plan plan(int *version = nullptr) const { return lkg::loadPlan(store.get(), order, version); }

    QString lastSummary(const QString &docId) const
    {
        return store->history(order, docId).last().toObject().value(QStringLiteral("summary")).toString();
    }
};
