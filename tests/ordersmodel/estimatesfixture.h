#pragma once
// The estimate documents of the orders model's estimate views: an analyses
// book, a bill of quantities, a priced bill with every price source and the
// tables of a comparison.
#include "fixture.h"

#include "domains/kc/priced.h"

#include <QFile>

// One analysis of the book's text form: the code, name, group and unit,
// further heading lines ("Количество: 45", "Цел: 20") and the resource
// lines in the order given ("Труд | Общ работник | 1 | 1 |").
struct AnalysisText
{
    QString code;
    QString name;
    QString group;
    QStringList head;
    QStringList lines;
};

// The book with overheads 100 / 10 / 30 %, profit 12 %, the given hourly
// rate and the price list below, and the analyses in the order given.
inline QString ksaText(const QList<AnalysisText> &analyses, const QString &rate = QStringLiteral("12,5"))
{
    QString s = QStringLiteral("# КСС с анализи\n\n## Параметри\n"
                               "Допълнителни разходи върху труда, %: 100\n"
                               "Допълнителни разходи върху материалите, %: 10\n"
                               "Допълнителни разходи върху механизацията, %: 30\n"
                               "Печалба, %: 12\nЧасова ставка, €/ч.ч.: %1\nМашиносмяна, ч: 8\n\n"
                               "## Труд\n| Код | Наименование | Мярка |\n|---|---|---|\n"
                               "| Т01 | Изолировчик | ч.ч. |\n| Т02 | Общ работник | ч.ч. |\n\n"
                               "## Материали\n| Код | Наименование | Мярка | Цена, € |\n|---|---|---|---|\n"
                               "| М01 | Мембрана | м2 | 16,03 |\n| М02 | Летви | м | 2,5 |\n\n"
                               "## Механизация\n| Код | Наименование | Мярка | Цена, € |\n|---|---|---|---|\n"
                               "| Мх01 | Кран | мсм | 40 |\n\n## Анализи\n")
                    .arg(rate);
    for (const AnalysisText &a : analyses) {
        s += QStringLiteral("\n### [%1] %2\n").arg(a.code, a.name);
        if (!a.group.isEmpty())
            s += QStringLiteral("Група: %1\n").arg(a.group);
        s += QStringLiteral("Мярка: м2\n");
        for (const QString &h : a.head)
            s += h + QLatin1Char('\n');
        s += QStringLiteral("| Вид | Ресурс | РН | К | Бележка |\n|---|---|---|---|---|\n");
        for (const QString &l : a.lines)
            s += QStringLiteral("| %1 |\n").arg(l);
    }
    return s;
}

// At the rate of 12,50: 1.1 costs 19,75 against its target of 20; 1.2
// (lines machinery, labour, material, labour; one partial) 65,82, its
// target; 2.1 28,00 and 2.2 14,00, both without machinery; 9.9 28,00 and
// no KSS position.
inline AnalysisText membrane()
{
    return {QStringLiteral("1.1"), QStringLiteral("Хидроизолация с мембрана"), QStringLiteral("Покрив"),
            {QStringLiteral("Количество: 100"), QStringLiteral("Цел: 20")},
            {QStringLiteral("Материали | Мембрана | 1 | 1 |")}};
}

inline AnalysisText battens()
{
    return {QStringLiteral("1.2"), QStringLiteral("Обшивка с летви"), QStringLiteral("Покрив"),
            {QStringLiteral("Цел: 65,82")},
            {QStringLiteral("Механизация | Кран | 0,01 | 1 |"), QStringLiteral("Труд | Изолировчик | 1,5 | 1,2 |"),
             QStringLiteral("Материали | Летви | 3 | 1 | частично"), QStringLiteral("Труд | Общ работник | 0,2 | 1 |")}};
}

inline AnalysisText masonry()
{
    return {QStringLiteral("2.1"), QStringLiteral("Зидария"), QStringLiteral("Стени"),
            {QStringLiteral("Количество: 45")},
            {QStringLiteral("Труд | Общ работник | 1 | 1 |")}};
}

inline AnalysisText plaster()
{
    return {QStringLiteral("2.2"), QStringLiteral("Мазилка"), QStringLiteral("Стени"),
            {QStringLiteral("Количество: 10")},
            {QStringLiteral("Труд | Общ работник | 0,5 | 1 |")}};
}

inline AnalysisText outsideKss()
{
    return {QStringLiteral("9.9"), QStringLiteral("Анализ извън КСС"), QStringLiteral("Стени"), {},
            {QStringLiteral("Труд | Общ работник | 1 | 1 |")}};
}

inline QList<AnalysisText> fiveAnalyses()
{
    return {membrane(), battens(), masonry(), plaster(), outsideKss()};
}

// The bill: 1.1 and 1.2 under "Покрив › Хидроизолация", 2.1 and 2.3 (no
// analysis) under "Стени".
inline const QByteArray kRoofKssCsv("№;Наименование;Мярка;Количество;Ед. цена\n"
                                    ";Покрив › Хидроизолация;;;\n"
                                    "1.1;Хидроизолация с мембрана;м2;100;\n"
                                    "1.2;Обшивка с летви;м2;50;\n"
                                    ";Стени;;;\n"
                                    "2.1;Зидария;м2;45;\n"
                                    "2.3;Боядисване;м2;80;\n");

// Compares the value at a path of a view (valueAt) as JSON.
inline void compareAt(const QVariant &view, const QString &path, const QVariant &value)
{
    const QVariant actual = valueAt(view, path);
    QVERIFY2(sameValue(actual, value), qPrintable(path + QStringLiteral(": ") + shown(actual) + " != " + shown(value)));
}

// Attaches a file with these bytes to the order and waits for its text.
inline bool attachFile(ModelFixture &f, const QString &orderId, const QString &name, const QByteArray &bytes)
{
    const QString dir = f.root.path() + QStringLiteral("/входящи");
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QString error;
    const QString input = f.store().addInput(orderId, file.fileName(), &error);
    if (input.isEmpty())
        qWarning("%s", qPrintable(error));
    f.store().waitForExtractions();
    return !input.isEmpty();
}

inline kc::Position pricedPosition(const QString &number, kc::Source source, double price, double qty,
                                   double estimate = -1, const QString &basis = QString())
{
    kc::Position p;
    p.number = number;
    p.name = QStringLiteral("Позиция ") + number;
    p.unit = QStringLiteral("м2");
    p.source = source;
    p.quantity = qty > 0 ? qty : 0;
    p.hasQuantity = qty > 0;
    p.unitPrice = price > 0 ? price : 0;
    p.hasUnitPrice = price > 0;
    p.estimate = estimate > 0 ? estimate : 0;
    p.hasEstimate = estimate > 0;
    p.basis = basis;
    return p;
}

inline kc::Position groupRow(const QString &path)
{
    kc::Position g;
    g.isGroup = true;
    g.name = path;
    return g;
}

// A priced bill with every price source: 1.1 from the analysis (19,75 ×
// 10), 3.1 from earlier estimates, 3.2 a market estimate, 3.3 a manual
// price over an estimate from earlier estimates, 3.4 distributed, 3.5 an
// event, 3.6 without a price and 3.7 a price without quantity; the target
// 1 234,50. Its sum is 332,50.
inline kc::Priced everySourceBill()
{
    kc::Priced bill;
    bill.targetTotal = 1234.5;
    bill.positions << groupRow(QStringLiteral("Покрив › Хидроизолация"))
                   << pricedPosition(QStringLiteral("1.1"), kc::Source::Analysis, 19.75, 10)
                   << pricedPosition(QStringLiteral("3.1"), kc::Source::Library, 10, 5, 10,
                                     QStringLiteral("По сметки: оферта.xlsx"))
                   << groupRow(QStringLiteral("Стени"))
                   << pricedPosition(QStringLiteral("3.2"), kc::Source::Estimate, 20, 2, 20, QStringLiteral("пазар"))
                   << pricedPosition(QStringLiteral("3.3"), kc::Source::Manual, 12, 1, 8,
                                     QStringLiteral("По сметки: стара.xlsx"))
                   << pricedPosition(QStringLiteral("3.4"), kc::Source::Distributed, 33, 1, 30, QStringLiteral("пазар"))
                   << pricedPosition(QStringLiteral("3.5"), kc::Source::Event, 0, 0)
                   << pricedPosition(QStringLiteral("3.6"), kc::Source::None, 0, 3)
                   << pricedPosition(QStringLiteral("3.7"), kc::Source::Estimate, 7, 0, 7, QStringLiteral("пазар"));
    return bill;
}
