// Benchmark of excerpt edits: a generated chapter of about 60 000 characters
// (sentences of made-up Cyrillic words with common short words between them)
// gets 30 edits whose excerpts each carry one misspelt long word, so that
// neither the verbatim nor the loose search finds them and every edit goes
// through the near search. The baseline, measured in the same run, applies the
// same 30 edits with their excerpts copied exactly. Prints: name value unit
// baseline ratio.
#include "bench/benchstats.h"
#include "domains/tp/chapters/excerptedits.h"

#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace {

QString madeUpWord(QRandomGenerator &random)
{
    static const QString consonants = QStringLiteral("бвгдзклмнпрстфхчш");
    static const QString vowels = QStringLiteral("аеиоуъ");
    QString word;
    const int syllables = 2 + random.bounded(3);
    for (int s = 0; s < syllables; ++s)
        word += QString(consonants.at(random.bounded(consonants.size()))) + vowels.at(random.bounded(vowels.size()));
    return word;
}

// Sentences of ten to sixteen words, one a line in paragraphs of four.
QStringList sentences(int chars, QRandomGenerator &random)
{
    static const QStringList small{QStringLiteral("и"), QStringLiteral("на"), QStringLiteral("с"),
                                   QStringLiteral("за"), QStringLiteral("от"), QStringLiteral("се")};
    QStringList out;
    int total = 0;
    while (total < chars) {
        QStringList words;
        const int n = 10 + random.bounded(7);
        for (int w = 0; w < n; ++w)
            words << (random.bounded(3) == 0 ? small.at(random.bounded(small.size())) : madeUpWord(random));
        words.first()[0] = words.first().at(0).toUpper();
        out << words.join(QLatin1Char(' ')) + QLatin1Char('.');
        total += int(out.last().size()) + 1;
    }
    return out;
}

// The excerpt of a sentence with one letter of its first long word changed.
QString misspelt(const QString &sentence)
{
    QStringList words = sentence.split(QLatin1Char(' '));
    for (QString &w : words) {
        if (w.size() >= 6) {
            w[2] = w.at(2) == u'а' ? u'о' : u'а';
            break;
        }
    }
    QString out = words.mid(0, 9).join(QLatin1Char(' '));
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

} // namespace

int main()
{
    QRandomGenerator random(7);
    const QStringList lines = sentences(60'000, random);
    QString chapter = QStringLiteral("# Глава\n\n");
    for (int i = 0; i < lines.size(); ++i)
        chapter += lines.at(i) + (i % 4 == 3 ? QStringLiteral("\n\n") : QStringLiteral("\n"));

    QList<tp::Edit> near;
    QList<tp::Edit> exact;
    const int step = int(lines.size()) / 30;
    for (int e = 0; e < 30; ++e) {
        const QString &sentence = lines.at(e * step);
        const QString excerpt = sentence.split(QLatin1Char(' ')).mid(0, 9).join(QLatin1Char(' '));
        near.append(tp::Edit{misspelt(sentence), QStringLiteral("Нов текст %1").arg(e), false});
        exact.append(tp::Edit{excerpt, QStringLiteral("Нов текст %1").arg(e), false});
    }

    int applied = 0;
    QList<QString> notes;
    QString error;
    const double nearMs = bench::medianMs(7, [&] {
        notes.clear();
        if (tp::applyEdits(chapter, near, &error, &applied, &notes).isNull())
            std::printf("# near edits failed: %s\n", qPrintable(error));
    });
    int exactApplied = 0;
    const double exactMs = bench::medianMs(7, [&] {
        if (tp::applyEdits(chapter, exact, &error, &exactApplied, nullptr).isNull())
            std::printf("# verbatim edits failed: %s\n", qPrintable(error));
    });
    std::printf("# %lld characters, %d near places with %lld notes, %d verbatim places\n",
                static_cast<long long>(chapter.size()), applied, static_cast<long long>(notes.size()),
                exactApplied);
    std::printf("applyEdits_near30 %.2f ms %.2f %.1f\n", nearMs, exactMs, exactMs > 0 ? nearMs / exactMs : 0.0);
    return 0;
}
