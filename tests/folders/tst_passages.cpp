/*
 * Checks the text search of delo step by step: a query is split into folded terms, the terms are
 * looked up in folded text parts, the hits become excerpts, and a position becomes a readable
 * place label. The tests share one route: find folds the parts and collects hits and counts, and
 * excerptTexts hands that result on together with the unfolded parts. Slots ending in _data feed
 * rows to the slot named before the suffix.
 */
#include "folders/delo.h"
#include "folders/passages.h"
#include "support/testmain.h"

#include <QTest>

namespace {

struct Found
{
    QList<delo::FoldedPart> folded;
    QList<delo::Hit> hits;
    QList<int> counts;
};

// The counts come back through the pointer, in the order of terms, with 0 for a term that is not
// found.
Found find(const QStringList &parts, const QStringList &terms)
{
    Found f;
    f.folded = delo::foldParts(parts);
    f.hits = delo::findHits(f.folded, terms, &f.counts);
    return f;
}

QStringList excerptTexts(const QStringList &parts, const QStringList &terms, int before, int after,
                         int most)
{
    const Found f = find(parts, terms);
    QStringList out;
    // The unfolded parts go in beside the folded ones because an excerpt keeps the original
    // spelling: the capital of „Увод“ survives although the search ignores case.
    for (const delo::Excerpt &x : delo::pickExcerpts(parts, f.folded, f.hits, before, after, most))
        out << x.text;
    return out;
}

} // namespace

class TestPassages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryTerms_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("phrase and stem") << "„срок за изпълнение“ гаранци."
                                         << QStringList{"срок за изпълнение", "гаранци"};
        // Case and runs of spaces are folded as in the searched text, or the phrase could not
        // match it. A bracket in front of a word stays part of the term.
        QTest::newRow("straight quotes, inner spaces") << "\"Срок   за\" (гаранция"
                                                       << QStringList{"срок за", "(гаранция"};
        QTest::newRow("too short") << "и ж" << QStringList{};
        QTest::newRow("duplicates") << "Бетон бетон" << QStringList{"бетон"};
        // Latin letters that look Cyrillic become Cyrillic: B, e, t and o change, while n has no
        // such twin and stays Latin.
        QTest::newRow("Latin look-alikes") << "C30/37 Beton!" << QStringList{"с30/37", "ветоn"};
        QStringList fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen << QStringLiteral("дума%1").arg(i);
        // Terms past the twelfth are dropped: дума0 to дума11 stay, дума12 to дума14 go.
        QTest::newRow("15 words") << fifteen.join(QLatin1Char(' ')) << fifteen.mid(0, 12);
    }
    void queryTerms()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        QCOMPARE(delo::queryTerms(query), terms);
    }

    // A term counts where a word begins with it.
    void wordStarts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("capital, inflected") << "гаранци" << "Гаранцията е дадена." << 1;
        QTest::newRow("after a bracket") << "гаранци" << "(гаранция)" << 1;
        QTest::newRow("inside a word") << "гаранци" << "банковагаранция" << 0;
        QTest::newRow("number before comma") << "12" << "12,5 м" << 1;
        QTest::newRow("number after minus") << "12" << "-12 °C" << 1;
        QTest::newRow("number inside a word") << "12" << "А12" << 0;
        QTest::newRow("Latin query, Cyrillic text") << "C30/37" << "бетон С30/37" << 1;
        QTest::newRow("Cyrillic query, Latin text") << "С30/37" << "beton C30/37" << 1;
        QTest::newRow("phrase over lines") << "„срок за изпълнение“" << "срок  за\n   изпълнение: 30 дни" << 1;
        // The term itself begins with a minus, so the letter before it does not rule the hit out,
        // as it does for 12 in А12.
        QTest::newRow("term not starting a word") << "-12" << "а-12 б-12" << 2;
    }
    void wordStarts()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, count);
        const Found f = find({text}, delo::queryTerms(query));
        QCOMPARE(f.counts, QList<int>{count});
        QCOMPARE(f.hits.size(), count);
    }

    void countsPastStoredHits()
    {
        QString text;
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral("бетон ");
        // The text is 500 × 6 = 3000 units long, so the cut at 1500 falls between two words and
        // leaves 250 whole ones in each part.
        const Found f = find({text.left(text.size() / 2), text.mid(text.size() / 2)},
                             {QStringLiteral("бетон"), QStringLiteral("кофраж")});
        QCOMPARE(f.counts, (QList<int>{500, 0}));
        // Counting goes on after the stored hits stop at 400. One part holds only 250, so the
        // stored hits span both and the loop below also checks the step from part 0 to part 1.
        QCOMPARE(f.hits.size(), 400);
        for (int i = 1; i < f.hits.size(); ++i) {
            const delo::Hit &a = f.hits.at(i - 1);
            const delo::Hit &b = f.hits.at(i);
            QVERIFY(a.part < b.part || (a.part == b.part && a.pos < b.pos));
        }
    }

    void excerpts_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("excerpts");
        const QString filler(300, QLatin1Char('x'));
        // The hit stands at 51, less than 90 from the start, and the text ends within 170 of it,
        // so neither side gets an ellipsis.
        QTest::newRow("from the start, to the end")
            << QStringList{QStringLiteral("Увод %1 бетон край").arg(QString(45, QLatin1Char('y')))}
            << QStringList{"бетон"}
            << QStringList{QStringLiteral("Увод %1 бетон край").arg(QString(45, QLatin1Char('y')))};
        QTest::newRow("page mark removed")
            << QStringList{QStringLiteral("--- стр. 1 ---\nначало бетон\n--- стр. 2 ---\nкофраж")}
            << QStringList{"бетон"} << QStringList{"начало бетон кофраж"};
        // Two terms 40 units apart: the first hit's window takes both and
        // the second hit's window, overlapping it, is not taken.
        QTest::newRow("window with both terms wins")
            << QStringList{filler + QStringLiteral(" бетон ") + QString(33, QLatin1Char('z'))
                           + QStringLiteral(" кофраж ") + filler}
            << QStringList{"бетон", "кофраж"}
            << QStringList{QStringLiteral("…%1 бетон %2 кофраж %3…")
                               .arg(QString(89, QLatin1Char('x')), QString(33, QLatin1Char('z')),
                                    QString(128, QLatin1Char('x')))};
    }
    void excerpts()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, terms);
        QFETCH(QStringList, excerpts);
        // A window runs from 90 units before the hit's start to 170 past its end. In the row with
        // two terms бетон takes 301 to 305, so the window is 211 to 476: 89 x before it and, with
        // the last filler starting at 348, 128 x at the end.
        QCOMPARE(excerptTexts(parts, terms, 90, 170, 3), excerpts);
    }

    // The best windows are taken, at most `most`, and come out in reading
    // order.
    void excerptsRankedThenInOrder()
    {
        const QString gap(500, QLatin1Char('x'));
        const QStringList parts{QStringLiteral("бетон ") + gap + QStringLiteral(" бетон кофраж ") + gap
                                + QStringLiteral(" кофраж")};
        // Only one excerpt is allowed, and the middle one must win for holding both terms,
        // although a бетон comes earlier in the text.
        const QStringList got = excerptTexts(parts, {"бетон", "кофраж"}, 10, 20, 1);
        QCOMPARE(got.size(), 1);
        QVERIFY(got.first().contains(QStringLiteral("бетон кофраж")));
        const Found f = find(parts, {"бетон", "кофраж"});
        const QList<delo::Excerpt> all = delo::pickExcerpts(parts, f.folded, f.hits, 10, 20, 5);
        // Four hits give three excerpts, since the middle кофраж lies inside the window of the
        // бетон before it.
        QCOMPARE(all.size(), 3);
        for (int i = 1; i < all.size(); ++i)
            QVERIFY(all.at(i - 1).pos < all.at(i).pos);
        // The pos of an excerpt is that of its hit, 507 here, not the window's start ten units
        // earlier.
        QCOMPARE(all.at(1).pos, parts.first().indexOf(QStringLiteral("бетон кофраж")));
    }

    void placeLabel_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("label");
        const QStringList three{"начало", "текст\n--- стр. 7 ---\nтекст", "още текст"};
        // Parts are counted from 0 in the call and from 1 in the label. A page mark stays in force
        // in later parts until another mark follows.
        QTest::newRow("mark of an earlier part") << three << 2 << 3 << "стр. 7, част 3";
        QTest::newRow("before the first mark") << three << 1 << 2 << "част 2";
        QTest::newRow("one part without marks") << QStringList{"текст"} << 0 << 3 << "";
        const QStringList sheets{"## Лист: КСС (12 реда)\n1: а | б\n\n## Лист: Сметка 2 (3 реда)\n1: в",
                                 "--- стр. 14 ---\nтекст"};
        QTest::newRow("sheet") << sheets << 0 << 25 << "лист „КСС“, част 1";
        // The second heading starts at 33 and its line ends at 59, so 60 is the first character
        // below it. The row count in brackets is left out of the label, but the 2 belongs to the
        // name.
        QTest::newRow("second sheet") << sheets << 0 << 60 << "лист „Сметка 2“, част 1";
        QTest::newRow("page in second part") << sheets << 1 << 20 << "стр. 14, част 2";
    }
    void placeLabel()
    {
        QFETCH(QStringList, parts);
        QFETCH(int, part);
        QFETCH(int, pos);
        QFETCH(QString, label);
        // The number of parts decides whether the label names the part: with a single part and no
        // marks it is empty.
        QCOMPARE(delo::placeLabel(delo::partMarks(parts), part, pos, int(parts.size())), label);
    }
};

ZMO_TEST(TestPassages)
#include "tst_passages.moc"
