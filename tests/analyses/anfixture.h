#pragma once
#include "domains/an/book.h"
#include "ordertools/fixture.h"

#include <QJsonObject>
#include <QTest>

// The bill of the analyses tests: three positions, two with a unit price.
inline const QByteArray kAnKssCsv("№;Наименование;Мярка;Количество;Ед. цена\n"
                                  "1;Разваляне на настилка;м2;120;8,50\n"
                                  "2;Зидария с тухли;м2;45;\n"
                                  "3;Шпакловка по стени;м2;300;9,90\n");

inline QStringList analysisCodes(const an::Book &book)
{
    QStringList out;
    for (const an::Analysis &a : book.analyses)
        out << a.code;
    return out;
}

// Sets the order's hourly rate as the agent does.
inline void setHourlyRate(OrderToolsFixture &f, const QJsonValue &rate)
{
    const ToolResult r = f.run(QStringLiteral("update_order_params"),
                               QJsonObject{{"values", QJsonObject{{"hourly_rate", rate}}},
                                           {"base_version", f.store->version(f.order, "params")}});
    QVERIFY2(!r.isError, qPrintable(r.text));
}
