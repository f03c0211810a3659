#pragma once
#include "app/wiring.h"
#include "core/fileio.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/kss/schedule.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// An orders folder wired as the program wires it, with one order "Тест".
struct SchedBed
{
    SchedBed()
        : store(std::make_unique<OrderStore>(root.ordersDir()))
    {
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Тест"));
    }

    QString dir() const { return tp::grafikDir(store.get(), order); }

    // Writes a file of the schedule folder, folders made as needed.
    void put(const QString &name, const QByteArray &bytes) const
    {
        root.writeFile(QStringLiteral("orders/%1/документи/тп/grafik/%2").arg(order, name), bytes);
    }
    void putJson(const QString &name, const QJsonObject &object) const
    {
        put(name, QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    QJsonObject readJson(const QString &name) const
    {
        QFile f(dir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // Sets an order parameter in the parameters file itself: a file edited
    // by hand may hold values that the document kind would refuse.
    void setParam(const QString &label, const QString &value) const
    {
        QMap<QString, QString> params = ParamsDocument::parse(store->document(order, QStringLiteral("params")));
        params.insert(label, value);
        QString error;
        QVERIFY2(writeFileViaTemp(store->docPath(order, QStringLiteral("params")),
                                  ParamsDocument::render(params).toUtf8(), &error),
                 qPrintable(error));
    }

    // Writes a document past the proposal's guards (map before chapters …).
    void writeDoc(const QString &docId, const QString &text) const
    {
        QString error;
        QVERIFY2(store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                       store->version(order, docId), &error),
                 qPrintable(error));
    }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;
};

// A task of a test schedule; the tree comes from the levels.
inline tp::ScheduleTask schedTask(int n, const QString &name, int level = 1, bool group = false,
                                  const QString &wbs = QString())
{
    tp::ScheduleTask t;
    t.n = n;
    t.name = name;
    t.level = level;
    t.group = group;
    t.wbs = wbs;
    return t;
}

// Two level-1 groups: "Подготвителни работи" (WBS 1) with one activity and
// "Изкопни и насипни работи" (WBS 2) with two, the second with a quantity.
inline tp::Schedule twoGroups()
{
    tp::Schedule s;
    s.tasks = {schedTask(1, QStringLiteral("Подготвителни работи"), 1, true, QStringLiteral("1")),
               schedTask(2, QStringLiteral("Геодезическо трасиране"), 2, false, QStringLiteral("1.1")),
               schedTask(3, QStringLiteral("Изкопни и насипни работи"), 1, true, QStringLiteral("2")),
               schedTask(4, QStringLiteral("Изкоп"), 2, false, QStringLiteral("2.1")),
               schedTask(5, QStringLiteral("Насип"), 2, false, QStringLiteral("2.2"))};
    s.tasks[3].unit = QStringLiteral("м3");
    s.tasks[3].quantity = 120;
    int day = 1;
    for (tp::ScheduleTask &t : s.tasks) {
        if (t.group)
            continue;
        t.days = 2;
        t.firstDay = day;
        t.lastDay = day + 1;
        day += 2;
    }
    s.days = day - 1;
    tp::buildTaskTree(s);
    return s;
}

// The "file" of every entry of a manifest list, in order.
inline QStringList entryFiles(const QJsonArray &entries)
{
    QStringList out;
    for (const QJsonValue &v : entries)
        out << v.toObject().value(QStringLiteral("file")).toString();
    return out;
}
