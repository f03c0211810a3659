/*
 * Tests two ways of comparing a text with its sources: by hashed pairs of word stems from one
 * sentence, and by whole sentences that reappear verbatim. The pair tests go from single lines to
 * the copies of one variant and to the library hook. The sentence tests cover reading and caching
 * the sources, splitting a chapter into blocks, picking blocks with much verbatim text and
 * describing one in a line. Tests that need files or documents build their own StyleBed.
 */
#include "stylebed.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/stylesources.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Expected pairs are given as text, two stems in sort order with a space between them, and hashed
// here with a fixed seed. The comparison holds only while tp::dvoikiNa uses the same form and
// seed.
QSet<unsigned long> pairHashes(const QStringList &texts)
{
    QSet<unsigned long> out;
    for (const QString &t : texts)
        out.insert(static_cast<unsigned long>(qHash(t, size_t(55297))));
    return out;
}

const QString kFirst = QStringLiteral("Изкопът се изпълнява с багер до проектната кота на обекта.");
const QString kSecond = QStringLiteral("Насипът се уплътнява на пластове с вибрационен валяк.");
const QString kThird = QStringLiteral("Основата се подравнява ръчно преди полагането на бетона.");

// Rewrites a file with the same size and modification time.
void rewriteInPlace(const QString &path, const QString &text)
{
    // The time is read before WriteOnly truncates the file and put back last, as writing would
    // change it again. The second open uses ReadWrite because that mode does not truncate.
    const QDateTime time = QFileInfo(path).lastModified();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.size(), 0);
    file.write(text.toUtf8());
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestSourcePairs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairs()
    {
        // Longer words are cut to their first five letters, and the two stems of a pair stand in
        // sort order whatever their order in the text. Three stems give three pairs; the short
        // „на“ gives no stem.
        QCOMPARE(tp::dvoikiNa(QStringLiteral("Разработване на технологична програма.")),
                 pairHashes({"прогр разра", "прогр техно", "разра техно"}));
        // Short words, case and repetition; "технологична" and "технология" share a stem.
        QCOMPARE(tp::dvoikiNa(QStringLiteral("ТЕХНОЛОГИЯ и технологична ПРОГРАМА за програма")),
                 pairHashes({"прогр техно"}));
        QVERIFY(tp::dvoikiNa(QStringLiteral("Една дума има тук.")).isEmpty());
        // A semicolon ends a sentence; a no-break space after it does not.
        QCOMPARE(tp::dvoikiNa(QStringLiteral("Бетон полагане; валяк уплътнява")),
                 pairHashes({"бетон полаг", "валяк уплът"}));
        QCOMPARE(tp::dvoikiNa(QStringLiteral("Бетон полагане;\u00a0валяк")).size(), 3);
        // Each line holds two words that would pair in plain text, so an empty result means that
        // the line was skipped for its marker and not for lack of stems.
        for (const char *line : {"| Бетон полагане |", "## Бетон полагане", "![Бетон полагане](a.png)",
                                 "<!-- Бетон полагане -->", "{{Бетон полагане}}", "::: каре Бетон полагане",
                                 "Таблица: Бетон полагане"})
            QVERIFY2(tp::dvoikiNa(QString::fromUtf8(line)).isEmpty(), line);
        QVERIFY(tp::dvoikiNa(QStringLiteral("Бетон\nполагане")).isEmpty());
    }

    // Twenty distinct stems: only the twelve first in sort order pair up.
    void twelveStems()
    {
        QStringList stems;
        for (char c = 'a'; c < 'a' + 20; ++c)
            stems << QString(5, QLatin1Char(c));
        // Reversed input tells sort order from text order: the first twelve in the text would be
        // ttttt down to iiiii, while aaaaa to lllll are expected. Twelve stems give 12 * 11 / 2 =
        // 66 pairs.
        QStringList reversed = stems;
        std::reverse(reversed.begin(), reversed.end());
        QStringList texts;
        for (int i = 0; i < 12; ++i)
            for (int j = i + 1; j < 12; ++j)
                texts << stems.at(i) + QLatin1Char(' ') + stems.at(j);
        const QSet<unsigned long> pairs = tp::dvoikiNa(reversed.join(QLatin1Char(' ')));
        QCOMPARE(pairs.size(), 66);
        QCOMPARE(pairs, pairHashes(texts));
    }

    void coverage_data()
    {
        QTest::addColumn<QList<unsigned long>>("a");
        QTest::addColumn<QList<unsigned long>>("b");
        QTest::addColumn<int>("share");
        // The result is the share of a that is also in b, cut to a whole number: 2 of 3 gives 66.
        // An empty a counts as fully covered, even by an empty b.
        QTest::newRow("two of three") << QList<unsigned long>{1, 2, 3} << QList<unsigned long>{2, 3, 9} << 66;
        QTest::newRow("empty a") << QList<unsigned long>{} << QList<unsigned long>{} << 100;
        QTest::newRow("empty b") << QList<unsigned long>{1} << QList<unsigned long>{} << 0;
    }

    void coverage()
    {
        QFETCH(QList<unsigned long>, a);
        QFETCH(QList<unsigned long>, b);
        QFETCH(int, share);
        QCOMPARE(tp::pokritie(QSet<unsigned long>(a.begin(), a.end()),
                              QSet<unsigned long>(b.begin(), b.end())),
                 share);
    }

    // The sentences are read again only when a copy or a base chapter changes.
    void sourceSentencesCache()
    {
        StyleBed bed;
        QVERIFY(tp::iztochnikIzrechenia(bed.store.get(), bed.order).isEmpty());
        QVERIFY(tp::iztochnikIzrechenia(bed.store.get(), QStringLiteral("няма")).isEmpty());
        QVERIFY(tp::iztochnikIzrechenia(nullptr, bed.order).isEmpty());
        bed.writeTpFile(QStringLiteral("stari/baza-412.md"), kFirst);
        const QSet<unsigned long> first = tp::izrecheniaNa(kFirst);
        QCOMPARE(tp::iztochnikIzrechenia(bed.store.get(), bed.order), first);
        // The later write of kSecond must change the file size, so that it is noticed even if the
        // modification time happens to be the same.
        QVERIFY(kSecond.toUtf8().size() != kFirst.toUtf8().size());
        const QString sameSize = kFirst.left(kFirst.size() - 5) + QStringLiteral("къща.");
        QCOMPARE(sameSize.toUtf8().size(), kFirst.toUtf8().size());
        // Same size and time but other text: the old result is still expected, which shows that
        // the kept sentences are used without comparing the content.
        rewriteInPlace(bed.tpPath(QStringLiteral("stari/baza-412.md")), sameSize);
        QCOMPARE(tp::iztochnikIzrechenia(bed.store.get(), bed.order), first);
        bed.writeTpFile(QStringLiteral("stari/baza-412.md"), kSecond);
        QCOMPARE(tp::iztochnikIzrechenia(bed.store.get(), bed.order), tp::izrecheniaNa(kSecond));
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("# Основа\n") + kThird);
        QCOMPARE(tp::iztochnikIzrechenia(bed.store.get(), bed.order),
                 tp::izrecheniaNa(kSecond + QLatin1Char('\n') + kThird));
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("# Основа\n") + kFirst);
        QCOMPARE(tp::iztochnikIzrechenia(bed.store.get(), bed.order),
                 tp::izrecheniaNa(kSecond + QLatin1Char('\n') + kFirst));
    }

    void variantPairs()
    {
        StyleBed bed;
        QVERIFY(tp::dvoikiNaVariant(bed.store.get(), bed.order, 412).isEmpty());
        bed.writeTpFile(QStringLiteral("stari/baza-412.md"), kFirst);
        bed.writeTpFile(QStringLiteral("stari/baza-412-2.1.md"), kSecond);
        // The id 4120 begins with the same digits but is another variant, so a plain prefix match
        // on baza-412 would wrongly add this text. The copy baza-412-2.1 does belong to 412.
        bed.writeTpFile(QStringLiteral("stari/baza-4120.md"), kThird);
        QCOMPARE(tp::dvoikiNaVariant(bed.store.get(), bed.order, 412),
                 tp::dvoikiNa(kFirst + QLatin1Char('\n') + kSecond));
        bed.writeTpFile(QStringLiteral("stari/baza-412-2.1.md"), kThird + QLatin1Char(' '));
        QCOMPARE(tp::dvoikiNaVariant(bed.store.get(), bed.order, 412),
                 tp::dvoikiNa(kFirst + QLatin1Char('\n') + kThird));
    }

    // The library's pairs are kept as first computed; without the hook
    // nothing is computed or kept.
    void libraryPairs()
    {
        const qint64 n = 987654;
        tp::setBaseVariantText({});
        QVERIFY(tp::dvoikiNaBazata(n).isEmpty());
        tp::setBaseVariantText([](qint64 id) { return id == 987654 ? kFirst : QString(); });
        // The empty answer given without a hook must not have been kept, or this would fail. After
        // the next hook change the pairs of kFirst are still expected, because the id already has
        // its result.
        QCOMPARE(tp::dvoikiNaBazata(n), tp::dvoikiNa(kFirst));
        tp::setBaseVariantText([](qint64) { return kSecond; });
        QCOMPARE(tp::dvoikiNaBazata(n), tp::dvoikiNa(kFirst));
        // The hook outlives this test, so it is cleared for the ones that run later.
        tp::setBaseVariantText({});
    }

    void blocks()
    {
        // Heading lines 3 and 9; a comment spans lines 5–6 and does not
        // carry over into the next block.
        const QString text = QStringLiteral("# Земни работи\n%1\n## Изкоп\n%2\n<!--\n%3\n-->\n%3\n"
                                            "## Насип\n%1 Кратко.\n<!-- стил: оставен -->\n")
                                 .arg(kFirst, kSecond, kThird);
        const QList<tp::StilBlok> blocks =
            tp::stilBlokove(text, 2, tp::izrecheniaNa(kFirst + QLatin1Char('\n') + kSecond));
        QCOMPARE(blocks.size(), 3);
        const tp::StilBlok &intro = blocks.at(0);
        QCOMPARE(intro.nomer, QStringLiteral("2"));
        QCOMPARE(intro.otRed, 2);
        QCOMPARE(intro.doRed, 2);
        QCOMPARE(intro.doslovni, intro.znaci);
        const tp::StilBlok &dig = blocks.at(1);
        QCOMPARE(dig.nomer, QStringLiteral("2.1"));
        QCOMPARE(dig.zaglavie, QStringLiteral("Изкоп"));
        // The range runs from the line after the heading to the line before the next one, with the
        // comment inside it. The commented copy of kThird adds no characters: kSecond has 53 and
        // the open kThird 55, so 108 are counted and 53 are verbatim.
        QCOMPARE(std::make_pair(dig.otRed, dig.doRed), std::make_pair(4, 8));
        QCOMPARE(dig.znaci, int(kSecond.size() + kThird.size()));
        QCOMPARE(dig.doslovni, int(kSecond.size()));
        const tp::StilBlok &fill = blocks.at(2);
        QCOMPARE(std::make_pair(fill.otRed, fill.doRed), std::make_pair(10, 12));
        QVERIFY(fill.stilBelezhka);
        QVERIFY(!dig.stilBelezhka);
        QVERIFY(tp::stilBlokove(text, 2, {}).at(1).doslovni == 0);
    }

    void blockLine()
    {
        tp::StilBlok b;
        b.nomer = QStringLiteral("3.2");
        b.zaglavie = QStringLiteral("Организация");
        b.otRed = 11;
        b.doRed = 19;
        b.znaci = 600;
        b.doslovni = 450;
        // The percentage is verbatim over all characters: 450 of 600 is 75.
        QCOMPARE(tp::zaStilRed(b),
                 QStringLiteral("3.2 „Организация“ — 75 % дословно от източника (450 зн., редове 11–19)"));
        b.zaglavie = QStringLiteral("д").repeated(90);
        QVERIFY(tp::zaStilRed(b).startsWith(QStringLiteral("3.2 „") + QStringLiteral("д").repeated(70) + "“ — "));
        b.nomer.clear();
        // With no characters at all the share is given as 0, without dividing by zero, although
        // 450 verbatim ones are still set.
        b.znaci = 0;
        QVERIFY(tp::zaStilRed(b).startsWith(
            QStringLiteral("текстът преди първото заглавие — 0 % дословно от източника")));
    }

    void picking()
    {
        const auto block = [](int verbatim, int all, bool note) {
            tp::StilBlok b;
            b.nomer = QString::number(verbatim);
            b.znaci = all;
            b.doslovni = verbatim;
            b.stilBelezhka = note;
            return b;
        };
        // The last two arguments are the least share in percent and the least number of verbatim
        // characters, both inclusive: 400 of 800 is exactly 50 % and is picked. 800 of 1700 is 47
        // %, 390 is below 400, and the block of 1000 is left out for its note. The picked blocks
        // keep their input order.
        const QList<tp::StilBlok> picked = tp::zaStil(
            {block(400, 800, false), block(800, 1700, false), block(390, 400, false),
             block(1000, 1000, true), block(500, 500, false)},
            50, 400);
        QStringList numbers;
        for (const tp::StilBlok &b : picked)
            numbers << b.nomer;
        QCOMPARE(numbers, QStringList({"400", "500"}));
    }
};

ZMO_TEST(TestSourcePairs)
#include "tst_sourcepairs.moc"
