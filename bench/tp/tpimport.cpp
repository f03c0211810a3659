// Benchmark of the two long inputs of a finished proposal: cutting the text
// of a 400-page PDF (50 lines a page) at 200 headings that it never holds,
// and regime B's count of places to fill in over 200 000 dots in a row. The
// baselines, measured in the same run, split the same text into trimmed
// lines, and count the dots with a plain loop. Prints: name value unit
// baseline ratio; times are medians.
#include "bench/benchstats.h"
#include "domains/tp/assembly/tpimport.h"
#include "domains/tp/regimeb.h"

#include <cstdio>

namespace {

QString pages(int count)
{
    QString text;
    for (int p = 1; p <= count; ++p) {
        text += QStringLiteral("\n--- стр. %1 ---\n").arg(p);
        for (int l = 0; l < 50; ++l)
            text += QStringLiteral("Ред %1 от страница %2: изкопите се изпълняват с багер и се укрепват при "
                                   "нужда.\n")
                        .arg(l)
                        .arg(p);
    }
    return text;
}

} // namespace

int main()
{
    const QString text = pages(400);
    QStringList headings;
    for (int h = 1; h <= 200; ++h)
        headings << QStringLiteral("Изискване номер %1 на методиката за оценка").arg(h);
    qsizetype parts = 0;
    const double splitMs = bench::medianMs(5, [&] { parts = tp::splitPlainText(text, headings).size(); });
    qsizetype kept = 0;
    const double linesMs = bench::medianMs(5, [&] {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = line.trimmed();
        kept = lines.size();
    });
    std::printf("# 400 pages, %lld lines, %lld parts\n", static_cast<long long>(kept), static_cast<long long>(parts));
    std::printf("splitPlainText_400_pages %.1f ms %.2f %.1f\n", splitMs, linesMs,
                linesMs > 0 ? splitMs / linesMs : 0.0);

    const QString dots(200'000, QLatin1Char('.'));
    QString places;
    const double countMs = bench::medianMs(5, [&] {
        places = tp::avtoRezultati({}, dots, {}).value(QStringLiteral("О4")).belezhki.value(0);
    });
    qsizetype plain = 0;
    const double loopMs = bench::medianMs(5, [&] {
        plain = 0;
        for (const QChar c : dots)
            plain += c == QLatin1Char('.') ? 1 : 0;
    });
    std::printf("# %s; %lld dots\n", qPrintable(places), static_cast<long long>(plain));
    std::printf("rezhimB_O4_200000_dots %.1f ms %.2f %.1f\n", countMs, loopMs, loopMs > 0 ? countMs / loopMs : 0.0);
    return 0;
}
