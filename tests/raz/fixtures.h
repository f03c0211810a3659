/*
 * Builds small registers, bills and plans in memory, so that the tests need no files. The line and
 * invoice builders feed a register, the position builder feeds the fixed bill, and the plan
 * helpers turn table rows into text and then into a parsed plan. The computation is then run over
 * the three together. Expected values in the tests depend on the numbers and on the order of the
 * positions here, so a change to the bill shifts indexes, needs and costs there.
 */
#pragma once
// Registers, bills and plans of the cost distribution tests, built in code.
#include "domains/fak/register.h"
#include "domains/kss/bill.h"
#include "domains/raz/plantext.h"

#include <QStringList>

namespace razfix {

// A quantity of 0 means the line has none, so hasQty is false and a real quantity of zero can't be
// expressed. An empty name becomes "Ред" with the line's number.
inline fak::Line line(
    int no, double value, double qty = 0, const QString &unit = {}, const QString &name = {})
{
    fak::Line l;
    l.no = no;
    l.value = value;
    l.qty = qty;
    l.hasQty = qty != 0;
    l.unit = unit;
    l.name = name.isEmpty() ? QStringLiteral("Ред %1").arg(no) : name;
    return l;
}

// The number is the id without its first character: "Ф3" gives "3". The base is stored whether or
// not there are lines.
inline fak::Invoice invoice(const QString &id, const QList<fak::Line> &lines, double base = 0,
    const QString &currency = QStringLiteral("EUR"))
{
    fak::Invoice inv;
    inv.id = id;
    inv.number = id.mid(1);
    inv.supplier = QStringLiteral("Доставчик %1").arg(id);
    inv.currency = currency;
    inv.base = base;
    inv.lines = lines;
    return inv;
}

// A negative quantity still counts as present, which the deduction in bill() relies on, while a
// price counts only above 0.
inline tp::KssPosition position(const QString &number, int n, const QString &name,
    const QString &unit, double qty, double price, const QString &group = {})
{
    tp::KssPosition p;
    p.number = number;
    p.id = number;
    p.n = n;
    p.name = name;
    p.unit = unit;
    p.qty = qty;
    p.hasQty = qty != 0;
    p.price = price;
    p.hasPrice = price > 0;
    p.group = group;
    return p;
}

// Positions "1" (10 м3) and "2" (30 м3) with prices; the group "Кофражи" of
// 1.1 to 1.3, of which 1.3 has no quantity; "3" without a price; "4", a
// deduction with a negative quantity.
inline tp::Kss bill()
{
    // Results refer to positions by their index in this list, not by number: "1" is 0, "2" is 1,
    // "1.1" is 2 and "4" is 6. Append new positions at the end, and adjust the tests that expect
    // seven.
    tp::Kss kss;
    kss.positions
        << position(QStringLiteral("1"), 1, QStringLiteral("Изкоп"), QStringLiteral("м3"), 10, 5)
        << position(QStringLiteral("2"), 2, QStringLiteral("Бетон"), QStringLiteral("м3"), 30, 100)
        << position(QStringLiteral("1.1"), 0, QStringLiteral("Кофраж"), QStringLiteral("м2"), 20,
               12, QStringLiteral("Кофражи"))
        << position(QStringLiteral("1.2"), 0, QStringLiteral("Арматура"), QStringLiteral("кг"), 500,
               2, QStringLiteral("Кофражи"))
        << position(QStringLiteral("1.3"), 0, QStringLiteral("Хидроизолация"), QStringLiteral("м2"),
               0, 8, QStringLiteral("Кофражи"))
        << position(QStringLiteral("3"), 3, QStringLiteral("Мазилка"), QStringLiteral("м2"), 40, 0)
        << position(
               QStringLiteral("4"), 4, QStringLiteral("Приспадане"), QStringLiteral("м3"), -5, 100);
    return kss;
}

// The plan text of these table rows, under fixed headers.
inline QString planText(const QStringList &materials, const QStringList &lines,
    const QStringList &positions, const QStringList &unallocated = {})
{
    // All four sections are written even when their lists are empty. Rows go in exactly as given,
    // so a caller can leave out trailing cells or pass a faulty row on purpose.
    QStringList t { QStringLiteral("## Материали"),
        QStringLiteral("| М | Материал | Мярка | Ключ | Заложена цена |"),
        QStringLiteral("|---|---|---|---|---|") };
    t << materials << QString() << QStringLiteral("## Фактури")
      << QStringLiteral("| Ред | М | Коеф. |") << QStringLiteral("|---|---|---|") << lines
      << QString() << QStringLiteral("## Позиции") << QStringLiteral("| М | Позиция | Норма |")
      << QStringLiteral("|---|---|---|") << positions << QString()
      << QStringLiteral("## Неразпределени") << QStringLiteral("| Ред | Причина |")
      << QStringLiteral("|---|---|") << unallocated;
    return t.join(QLatin1Char('\n'));
}

// Parser messages are not collected here. A test that must know the text parsed without complaint
// calls raz::parse with a list itself.
inline raz::Plan plan(const QStringList &materials, const QStringList &lines,
    const QStringList &positions, const QStringList &unallocated = {})
{
    return raz::parse(planText(materials, lines, positions, unallocated));
}

} // namespace razfix
