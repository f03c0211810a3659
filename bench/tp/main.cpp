// Benchmark of tp::parseChapter on a generated chapter of about 1 MB (UTF-8)
// that holds every construct of the markup: headings of all levels,
// paragraphs, nested lists, pipe tables, pictures, includes, measure and
// framed boxes with labelled paragraphs, position lists, comments, rules,
// markers and faulty lines. The baseline, measured in the same run, is a bare
// line splitter: the same text split into lines, each trimmed and tested for
// emptiness. Prints one line per figure: name value unit baseline ratio; times
// are medians.
#include "bench/benchstats.h"
#include "domains/tp/chapters/chapters.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString section(int k)
{
    QString s;
    s += QStringLiteral("## Раздел %1\n\n").arg(k);
    s += QStringLiteral("Текстът на раздела описва организацията на работата, виж фиг. %1 и "
                        "таблицата по-долу ⟦ПРОВЕРИ⟧.\n\n").arg(k);
    s += QStringLiteral("### Подраздел %1.1\n"
                        "- първа точка на списъка\n"
                        "\t- вложена точка\n"
                        "\t\t1. дълбока точка\n"
                        "а) буквена точка\n\n").arg(k);
    s += QStringLiteral("| Дейност | Срок | Бележка |\n|---|:---:|---|\n"
                        "| Изкоп | 10 | ръчно \\| машинно |\n| Насип | 5 | ⟦ПОПЪЛНИ⟧ |\n\n");
    s += QStringLiteral("![Изкоп на траншея](snimki/s%1.png){w=12,5}\n"
                        "{{tablica: etap-%1.json}}\n{{vkluchi: chast-%1.md}}\n\n").arg(k);
    s += QStringLiteral("::: мярка Мярка %1\n**Цел на мярката:** навременно изпълнение\n"
                        "Срок: 10 дни\nОтнася се за позиции: 1.%1; 2.%1\n- 3.%1 Изкоп\n:::\n\n").arg(k);
    s += QStringLiteral("::: каре Важно\nТ.е.: обикновен ред в карето\n:::\n\n");
    s += QStringLiteral("#### Стъпка %1\n##### Детайл\n<!-- page -->\n<!-- бележка\nна два реда -->\n"
                        "---\n⟦ТЕХНОЛОГИЯ %1⟧ ⟦ЧУЖДО: стар обект⟧\n![без път]\n:::\n\n").arg(k);
    return s;
}

QString generate(qsizetype bytes)
{
    QString text = QStringLiteral("# Организация на изпълнението\n\n");
    for (int k = 1; text.toUtf8().size() < bytes; ++k) {
        for (int j = 0; j < 50; ++j)
            text += section(k * 50 + j);
    }
    return text;
}

int splitLines(const QString &text)
{
    int count = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        count += line.trimmed().isEmpty() ? 0 : 1;
    return count;
}

} // namespace

int main()
{
    const QString text = generate(1 << 20);
    const double mb = double(text.toUtf8().size()) / (1 << 20);
    volatile int sink = 0;
    const int reps = 9;
    const double base = bench::medianMs(reps, [&] { sink = sink + splitLines(text); });
    const double parse = bench::medianMs(reps, [&] {
        const tp::Chapter ch = tp::parseChapter(text, 1);
        sink = sink + int(ch.blocks.size()) + ch.markers;
    });
    const double speed = mb / (parse / 1000.0);
    const double baseSpeed = mb / (base / 1000.0);
    std::printf("parseChapter_1MB %.1f MB/s %.1f %.3f\n", speed, baseSpeed, speed / baseSpeed);
    return 0;
}
