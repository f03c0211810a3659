#pragma once
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

// Test edits of an order's documents, written as "тест" past the locks.
namespace orderedits {

// Writes `text` as the current version of the document.
inline void writeDoc(OrderStore *store, const QString &order, const QString &docId,
                     const QString &text)
{
    QString error;
    QVERIFY2(store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                   store->version(order, docId), &error),
             qPrintable(error));
}

// Sets the parameters given as "Ключ: стойност" lines; the others stay.
inline void setParams(OrderStore *store, const QString &order, const QStringList &lines)
{
    QMap<QString, QString> params =
        ParamsDocument::parse(store->document(order, QStringLiteral("params")));
    for (const QString &line : lines)
        params.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(),
                      line.section(QLatin1Char(':'), 1).trimmed());
    writeDoc(store, order, QStringLiteral("params"), ParamsDocument::render(params));
}

} // namespace orderedits
