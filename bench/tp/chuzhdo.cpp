// Benchmark of marking foreign content: a generated chapter of 20 000 lines
// (headings, list items, table rows and paragraphs, one line in eight foreign)
// is marked against an order's scope with a bill, inputs, classes and key
// experts. The baseline, measured in the same run, splits the same text into
// lines, trims each and joins them again. Prints: name value unit baseline
// ratio.
#include "bench/benchstats.h"
#include "domains/tp/checks/foreigncontent.h"

#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace {

QString chapter(int lines)
{
    static const QStringList plain{
        QStringLiteral("Изкопът се изпълнява на участъци с дължина до 50 м съгласно ТС."),
        QStringLiteral("-   Доставка на бордюри от бетон С20/25 до обекта с камион."),
        QStringLiteral("| Изкоп | м3 | 120 | багер |"),
        QStringLiteral("Ръководителят на обекта приема всеки завършен участък."),
        QStringLiteral("### Организация на строителната площадка"),
        QStringLiteral("Отговорникът по качеството проверява материалите ⟦ПРОВЕРИ⟧ при доставка."),
        QString()};
    static const QStringList foreign{
        QStringLiteral("Полагане на нов водопровод от PE100 тръби."),
        QStringLiteral("-   Бордюрите се полагат върху бетон C30/37 от км 14+200."),
        QStringLiteral("Техническият ръководител води линейния календарен график."),
        QStringLiteral("| Макадам | м2 | 40 | валяк |")};
    QRandomGenerator random(11);
    QStringList out;
    for (int i = 0; i < lines; ++i) {
        const bool isForeign = random.bounded(8) == 0;
        const QStringList &from = isForeign ? foreign : plain;
        out << from.at(random.bounded(from.size()));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

int main()
{
    const int lines = 20'000;
    const QString text = chapter(lines);
    tp::Obhvat scope = tp::obhvatOtTekst(
        QStringLiteral("Изкоп\nБордюри от бетон С20/25\nТротоари\n"), QStringLiteral("Договор за ремонт"),
        QStringLiteral("Начало км 12+345, край км 13+100. Бетон С20/25."), false,
        {QStringLiteral("Ръководител на обекта"), QStringLiteral("Отговорник по качеството")},
        QStringLiteral("Ремонт на улица"));
    tp::zadaiKlasove(scope, QStringLiteral("Бордюри от бетон С20/25"));

    int marked = 0;
    const double markMs = bench::medianMs(5, [&] { tp::markirajChuzhdo(text, scope, &marked); });
    qsizetype kept = 0;
    const double splitMs = bench::medianMs(5, [&] {
        QStringList parts = text.split(QLatin1Char('\n'));
        for (QString &line : parts)
            line = line.trimmed();
        kept = parts.join(QLatin1Char('\n')).size();
    });
    std::printf("# %d lines, %d marked, %lld characters kept by the baseline\n", lines, marked,
                static_cast<long long>(kept));
    const double rate = lines / (markMs / 1000.0);
    const double baseline = lines / (splitMs / 1000.0);
    std::printf("markirajChuzhdo %.0f lines/s %.0f %.4f\n", rate, baseline, baseline > 0 ? rate / baseline : 0.0);
    return 0;
}
