/*
 * Tests the guards that stop a chapter write from throwing away text taken from the library. Most
 * of the work is in building texts with exact amounts: sentences of a fixed length for the limit
 * in characters, and unique word pairs for the limit in percent. A test stores the source text
 * under the order, writes the chapter once, and then offers a reduced version to
 * writeChapterChecked. The helper functions for word pairs, coverage and generic names are checked
 * on their own.
 */
#include "chapterbed.h"

#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/stylesources.h"
#include "support/testmain.h"

#include <QTest>

namespace {

const QString kGuarded = QStringLiteral("tp/glava-01");
const QString kGuardTitle = QStringLiteral("# Концепция и подход\n\n");

// A sentence of exactly `length` characters, told apart by its first word.
QString sentence(const QString &tag, int length)
{
    // The filler is longer than needed and is cut to length - 1, which leaves room for the full
    // stop: a tag of one letter and length 100 give the tag, a blank, 97 filler letters and the
    // stop.
    return (tag + QStringLiteral(" ") + QString(length, QChar(u'б'))).left(length - 1)
           + QLatin1Char('.');
}

// A five-letter word of its own for every number.
QString word(int k)
{
    // Twenty letters serve as the digits of a number in base 20, lowest digit first. Four digits
    // keep 160000 numbers apart: 0 gives жаааа and 21 gives жббаа.
    static const QString letters = QStringLiteral("абвгдежзиклмнопрстуф");
    QString w = QStringLiteral("ж");
    for (int i = 0; i < 4; ++i, k /= 20)
        w += letters.at(k % 20);
    return w;
}

// Sentences [from, to) of two words each: one word pair per sentence.
QString pairLines(int from, int to)
{
    // Sentence i uses words 2i and 2i + 1, so no word occurs in two sentences and each sentence
    // adds exactly one pair. The range from 0 to 30 is thus contained in 0 to 100 and covers 30 %
    // of it.
    QString out;
    for (int i = from; i < to; ++i)
        out += word(2 * i) + QLatin1Char(' ') + word(2 * i + 1) + QStringLiteral(".\n");
    return out;
}

} // namespace

class TestChapterGuards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unifiedStyle_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("moreMarks");
        QTest::addColumn<QString>("refusal");
        // Three sentences of 100 and one of 99 stay one below the limit of 400. The next row swaps
        // the 99 for another 100 and reaches it.
        QTest::newRow("399 lost") << QStringList{"а", "б", "в", "д"} << true << QString();
        QTest::newRow("400 lost") << QStringList{"а", "б", "в", "г"} << true
                                  << QStringLiteral("Нищо не е записано: записът маха намерен текст "
                                                    "от базата (400 знака) ");
        // The same loss passes when the new text has no additional mark saying that a passage
        // lacks a source; the guard needs both conditions.
        QTest::newRow("400 lost, no new mark") << QStringList{"а", "б", "в", "г"} << false << QString();
    }
    void unifiedStyle()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, moreMarks);
        QFETCH(QString, refusal);
        ChapterBed bed;
        bed.setParams({QStringLiteral("Стил на ТП: единен")});
        const QMap<QString, int> lengths{{"а", 100}, {"б", 100}, {"в", 100}, {"г", 100}, {"д", 99}};
        QString source;
        QString kept;
        // QMap runs through its keys in sorted order, so source and kept list the sentences in the
        // same order and differ just by the dropped ones.
        for (auto it = lengths.cbegin(); it != lengths.cend(); ++it) {
            source += sentence(it.key(), it.value()) + QLatin1Char('\n');
            if (!dropped.contains(it.key()))
                kept += sentence(it.key(), it.value()) + QLatin1Char('\n');
        }
        // The sentences must be on file as library text, otherwise their removal would not count
        // as a loss of found text.
        bed.writeOrderFile(QStringLiteral("документи/тп/stari/baza-12.md"), source);
        bed.writeDoc(kGuarded, kGuardTitle + source);
        const QString own = moreMarks ? QStringLiteral("<!-- без източник: нищо в базата -->\n")
                                      : QString();
        const ToolResult r = tp::writeChapterChecked(bed.context(), kGuarded,
                                                     kGuardTitle + kept + own + QStringLiteral("Свой текст.\n"),
                                                     QStringLiteral("тест"), 1, QStringLiteral("Тест."),
                                                     0, QString());
        QCOMPARE(r.isError, !refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QVERIFY2(r.text.startsWith(refusal), qPrintable(r.text));
            QCOMPARE(bed.version(kGuarded), 1);
        }
    }

    void mandatoryBase_data()
    {
        QTest::addColumn<int>("pairs");  // word pairs of the variant
        QTest::addColumn<int>("before"); // of them, held by the current text
        QTest::addColumn<int>("after");  // and by the new one
        QTest::addColumn<QString>("refusal");
        // The guard acts when the chapter held at least 30 % of the variant's pairs before and
        // would hold less afterwards. The rows test both sides of that limit.
        QTest::newRow("30 to 29") << 100 << 30 << 29
                                  << QStringLiteral("Нищо не е записано: записът изхвърля "
                                                    "съдържанието на материал от базата — база: 12 "
                                                    "(от 30 % на 29 %). ");
        QTest::newRow("29 before") << 100 << 29 << 0 << QString();
        QTest::newRow("30 after") << 100 << 60 << 30 << QString();
        // A variant with 59 pairs is too small for the guard: even going from full coverage to
        // none is accepted.
        QTest::newRow("59 pairs never guarded") << 59 << 59 << 0 << QString();
    }
    void mandatoryBase()
    {
        QFETCH(int, pairs);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, refusal);
        ChapterBed bed;
        bed.writeOrderFile(QStringLiteral("документи/тп/stari/baza-12.md"), pairLines(0, pairs));
        // Makes sure that the invented words really give one pair per sentence. If two of them
        // fell together, the percentages in the rows would no longer be right.
        QCOMPARE(tp::dvoikiNaVariant(bed.store.get(), bed.order, 12).size(), pairs);
        bed.writeDoc(kGuarded, kGuardTitle + pairLines(0, before));
        // Ties the variant to the chapter as one of its sources. This has to happen before the
        // guarded write, which looks for the sources whose content is being dropped.
        tp::addChapterBase(bed.store.get(), bed.order, kGuarded, 500,
                           QStringLiteral("база: 12 „Пътища“ (pateki.md)"));
        const ToolResult r = tp::writeChapterChecked(bed.context(), kGuarded,
                                                     kGuardTitle + pairLines(0, after),
                                                     QStringLiteral("тест"), 1,
                                                     QStringLiteral("Тест."), 0, QString());
        QCOMPARE(r.isError, !refusal.isEmpty());
        if (!refusal.isEmpty())
            QVERIFY2(r.text.startsWith(refusal), qPrintable(r.text));
        QCOMPARE(bed.version(kGuarded), refusal.isEmpty() ? 2 : 1);
    }

    // Three significant words in a sentence make 3 * 2 / 2 = 3 pairs, as the short word between
    // them is left out.
    void wordPairs()
    {
        // Stems sorted, each pair once; short words, headings and tables give nothing.
        QCOMPARE(tp::dvoikiNa(QStringLiteral("Разработване на технологична програма.")).size(), 3);
        QCOMPARE(tp::dvoikiNa(QStringLiteral("# Разработване технологична\n| Разработване | програма |")).size(), 0);
        // Coverage of nothing is 100 by agreement, so an empty source never looks lost and there
        // is no division by zero. Below, one of three gives 33.
        QCOMPARE(tp::pokritie({}, {1}), 100);
        QCOMPARE(tp::pokritie({1, 2, 3}, {1}), 33);
    }

    // A name is generic when it points to no particular firm or place. Quotation marks, a trailing
    // comma and the full stops of an abbreviation must not hide that, and a name with no letters
    // at all is generic too.
    void genericNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("generic");
        QTest::newRow("legal form") << "ООД" << true;
        QTest::newRow("quoted authority") << "„Общината“," << true;
        QTest::newRow("dotted abbreviation") << "П.У.С.О." << true;
        QTest::newRow("phrase") << "Агенция пътна инфраструктура" << true;
        QTest::newRow("street name") << "Речна улица" << false;
        QTest::newRow("dash only") << "-" << true;
        QTest::newRow("hyphenated firm") << "Енерго-Про" << false;
    }
    void genericNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, generic);
        QCOMPARE(tp::genericForeignName(name), generic);
    }
};

ZMO_TEST(TestChapterGuards)
#include "tst_chapterguards.moc"
