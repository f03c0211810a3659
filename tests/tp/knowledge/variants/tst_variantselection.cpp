/*
 * Checks how knowledge-base variants are scored against a requirement and how the outcome is
 * printed as a Markdown report. The first tests build corpus entries by hand, give them to
 * scoringBase for the parts that do not depend on a requirement, then to scoreVariants for the
 * ranked rows. The later ones call izberi, which goes from folders to finished report, on the
 * texts of KbaseFixture, so their expected counts and rows must follow any change in that fixture.
 */
#include "domains/tp/knowledge/variantselection.h"
#include "kbasefixture.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTest>

using namespace tp::varianti;

namespace {

CorpusEntry handEntry(const QString &kindText, const QSet<QString> &kinds)
{
    CorpusEntry e;
    e.relPath = QStringLiteral("t.md");
    e.kindText = kindText;
    e.kinds = kinds;
    e.chars = 1000;
    return e;
}

// Keeps the given order, so index i of the list is also index i of ScoringBase::fixed in the
// checks below.
CorpusPtr corpusOf(const QList<CorpusEntry> &entries)
{
    auto c = std::make_shared<Corpus>();
    c->variants = entries;
    return c;
}

// The table rows (lines beginning "| 1 |", "| 2 |" …) of the section that
// starts at the given heading line.
QStringList rowsUnder(const QString &report, const QString &heading)
{
    const QStringList lines = report.split(QLatin1Char('\n'));
    QStringList rows;
    static const QRegularExpression row(QStringLiteral("^\\| \\d+ \\|"));
    // indexOf gives -1 for an absent heading. The + 1 makes that 0 and i > 0 then skips the loop,
    // so the result is empty instead of rows from the report's top.
    for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size(); ++i) {
        // A heading of any level ends the section, so the rows of a ## requirement do not include
        // those of its ### sub-points.
        if (lines.at(i).startsWith(QLatin1Char('#')))
            break;
        if (row.match(lines.at(i)).hasMatch())
            rows.append(lines.at(i));
    }
    return rows;
}

// A different five-letter word for each i from 0 to 899: 0 gives "ааост", 31 "ббост", 150 "еаост".
// Roots are cut at five letters, so each word is its own root.
QString syllable(int i)
{
    return QString(QChar(0x0430 + i / 30)) + QChar(0x0430 + i % 30) + QStringLiteral("ост");
}

} // namespace

class TestIzbor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixedParts()
    {
        CorpusEntry e;
        e.chars = 120000;
        QCOMPARE(volumeFactorOf(e), 1.0);
        e.chars = 120001;
        QCOMPARE(volumeFactorOf(e), 0.85);

        e.chars = 1000;
        e.garbage = 9;
        QCOMPARE(cleanlinessOf(e), 0.6); // capped at 0.4, not 0.9
        e.chars = 10000;
        e.garbage = 2;
        QVERIFY(qAbs(cleanlinessOf(e) - 0.96) < 1e-12);
        // The loss is taken off quality: 0.4 less the full cap of 0.4 leaves 0.
        e.quality = 0.4;
        e.garbage = 200;
        QCOMPARE(cleanlinessOf(e), 0.0);

        e.chars = 40000;
        e.headingCount = 8;
        e.images = 1;
        e.tableLines = 18;
        QVERIFY(qAbs(completenessOf(e) - 1.0) < 1e-12);
        // The length part is 0.5 × 1 / log10(40000), with 1 where log10(5) would give about 0.7.
        // The heading part is 0.25 × 2 / 8 = 0.0625, and zero images and table lines add nothing.
        e.chars = 5;
        e.headingCount = 2;
        e.images = 0;
        e.tableLines = 0;
        QVERIFY(qAbs(completenessOf(e) - (0.5 / 4.6020599913279625 + 0.0625)) < 1e-12);
    }

    // Qt Test runs kind() once for each row. A matching word gives 1.0. With no words asked for,
    // or no match on an entry without kinds, the score is a neutral 0.6. No match on an entry that
    // has another kind gives 0.15.
    void kind_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("kindText");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<double>("score");
        QTest::newRow("no kind") << QStringList{} << "улица" << QStringList{"път"} << 0.6;
        QTest::newRow("shared class") << QStringList{"вик"} << "ВиК мрежи" << QStringList{"вик"} << 1.0;
        QTest::newRow("short word stands alone") << QStringList{"вик"} << "Ремонт на викове" << QStringList{} << 0.6;
        // Long words are compared by their first five letters: "водоп" starts "Водопроводна", and
        // that match wins although the entry's class is "път".
        QTest::newRow("prefix of five") << QStringList{"водопроводи"} << "Водопроводна мрежа"
                                        << QStringList{"път"} << 1.0;
        QTest::newRow("prefix starts a word") << QStringList{"сграда"} << "пристроена сградна част"
                                              << QStringList{} << 1.0;
        QTest::newRow("prefix inside a word") << QStringList{"сграда"} << "пресградна" << QStringList{} << 0.6;
        QTest::newRow("other kind") << QStringList{"водопровод"} << "улица" << QStringList{"път"} << 0.15;
    }
    void kind()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, kindText);
        QFETCH(QStringList, kinds);
        QFETCH(double, score);
        const ScoringBase base =
            scoringBase(corpusOf({handEntry(kindText, QSet<QString>(kinds.cbegin(), kinds.cend()))}),
                        words, QString());
        QCOMPARE(base.fixed.at(0).kind, score);
    }

    // kss is the share of the kept bill roots that occur in the entry's textRoots. The bill has
    // 151 different roots and the 150 most frequent are kept, wherever they stand in the text.
    void billRoots()
    {
        // 150 roots twice each, one more once, first of all: it is the one cut.
        QStringList words{syllable(150)};
        for (int i = 0; i < 150; ++i)
            words << syllable(i) << syllable(i);
        CorpusEntry cut = handEntry(QString(), {});
        cut.textRoots = {syllable(150)};
        CorpusEntry kept = handEntry(QString(), {});
        kept.textRoots = {syllable(0), syllable(1), syllable(150)};
        const ScoringBase base = scoringBase(corpusOf({cut, kept}), {}, words.join(u' '));
        QCOMPARE(base.fixed.at(0).kss, 0.0);
        QCOMPARE(base.fixed.at(1).kss, 2.0 / 150.0);
        // With no bill to compare, even this entry gets the middle value 0.5.
        QCOMPARE(scoringBase(corpusOf({cut}), {}, QString()).fixed.at(0).kss, 0.5);
    }

    void coverageThresholdAndOwnBonus()
    {
        QSet<QString> whole;
        for (int i = 0; i < 20; ++i)
            whole.insert(syllable(i));
        // A QSet has no defined order, so it is copied once to a list and the slices of 1, 5 and 3
        // roots out of 20 are taken from that.
        const QList<QString> roots(whole.cbegin(), whole.cend());
        CorpusEntry listed = handEntry(QString(), {});
        listed.fileRoots = {roots.at(0)};                                  // f 0.05
        listed.headingRoots = QSet<QString>(roots.cbegin(), roots.cbegin() + 5); // h 0.25
        CorpusEntry dropped = listed;
        dropped.headingRoots = QSet<QString>(roots.cbegin(), roots.cbegin() + 3); // h 0.15
        CorpusEntry own = listed;
        own.own = true;
        const ScoringBase base = scoringBase(corpusOf({listed, dropped, own}), {}, QString());
        const QList<VariantScore> rows = scoreVariants(base, whole, {}, {});
        QCOMPARE(rows.size(), 2);
        // The own entry is last in the corpus but first in the result. Rows point into
        // base.corpus, so the corpus has to outlive them.
        QCOMPARE(rows.at(0).entry, &base.corpus->variants.at(2));
        // The two entries have equal roots, so the difference is the bonus alone, 2 points of the
        // total.
        QVERIFY(qAbs(rows.at(0).total - rows.at(1).total - 2.0) < 1e-9);
        QVERIFY(qAbs(rows.at(1).subPointScore - 0.25) < 1e-9); // no sub-points: the heading coverage
    }

    void failures()
    {
        KbaseFixture lib;
        QString error;
        // Folders and requirements are both missing, and the message is about the requirements:
        // that check comes first. A failure gives an empty report and a text in error.
        QCOMPARE(izberi({}, {}, {}, &error), QString());
        QCOMPARE(error, QStringLiteral("Няма изисквания („# …“ в iziskvania.md или теми)."));
        QCOMPARE(izberi({lib.techRoot() + QStringLiteral("/nope")}, {Iziskvane{QStringLiteral("хидроизолация"), {}, {}}},
                        {}, &error),
                 QString());
        QCOMPARE(error, QStringLiteral("Няма варианти в базата."));
    }

    void reportOfTheFixture()
    {
        KbaseFixture lib;
        QList<Iziskvane> reqs = parseIziskvania(requirementsText());
        // A title of stop words leaves no roots to score by, so it must get no section. The
        // sub-point added next tests the same one level down.
        reqs.append(Iziskvane{QStringLiteral("като изпълнението"), {QStringLiteral("със")}, {}});
        reqs[1].subPoints.append(QStringLiteral("като тези"));
        IzberiOptions o;
        o.variantLabel = [](const QString &, const QString &rel, int n) {
            return rel == QStringLiteral("05-hidroizolacia.md") && n == 1 ? QStringLiteral("база: 7") : QString();
        };
        const QString report = izberi({lib.content()}, reqs, o);
        const QStringList lines = report.split(QLatin1Char('\n'));
        // The 32 counts the variants looked at in the fixture, not the rows printed. Without a
        // kind or a bill the header shows dashes.
        QCOMPARE(lines.mid(0, 4), (QStringList{
                                      QStringLiteral("# Избор на варианти от базата – 32 варианта прегледани"),
                                      QString(), QStringLiteral("Вид обект: — · КСС: —"), QString()}));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("Оценка 0–100 = покритие на думите на изискването (25)")));
        QVERIFY(report.endsWith(QStringLiteral("\n\n")));

        const QString first = QStringLiteral("## Технология на изпълнение на хидроизолацията");
        QCOMPARE(lines.at(lines.indexOf(first) + 2), QStringLiteral("Цяло изискване:"));
        const QStringList top = rowsUnder(report, first);
        // With o.top left at its default, the whole requirement gets three rows and a sub-point
        // two.
        QCOMPARE(top.size(), 3);
        static const QRegularExpression rank1(QStringLiteral("^\\|\\s*1\\s*\\|\\s*(\\d+)\\s*\\|\\s*`([^`]+)`\\s*#(\\d+)"));
        const QRegularExpressionMatch m = rank1.match(top.at(0));
        QVERIFY2(m.hasMatch(), qPrintable(top.at(0)));
        QCOMPARE(m.captured(2), QStringLiteral("05-hidroizolacia.md"));
        QVERIFY2(top.at(0).contains(QStringLiteral("` #1 · база: 7 – Технология на полагане на хидроизолация на покрива | "
                                                   "сграда енергийна / Саниране на училище в Стара Загора | Word | 2 400 | 2 | ")),
                 qPrintable(top.at(0)));
        QCOMPARE(rowsUnder(report, QStringLiteral("### Полагане на хидроизолация на покрива")).size(), 2);
        QCOMPARE(rowsUnder(report, QStringLiteral("### Временно строителство и складиране")).size(), 2);
        QVERIFY(!report.contains(QStringLiteral("## като изпълнението")));
        QVERIFY(!report.contains(QStringLiteral("### като тези")));
    }

    void kindBillAndTop()
    {
        KbaseFixture lib;
        IzberiOptions o;
        o.kindWords = {QStringLiteral("водопровод")};
        o.kssText = QStringLiteral("Земни работи\nПолагане на ПЕВП тръби\nИзкоп");
        o.kssSource = QStringLiteral("КСС.xlsx");
        o.top = 50;
        const QString report = izberi({lib.content()}, {Iziskvane{QStringLiteral("Технология"), {}, {}}}, o);
        QVERIFY(report.contains(QStringLiteral("\nВид обект: водопровод · КСС: КСС.xlsx\n")));
        const QStringList rows = rowsUnder(report, QStringLiteral("## Технология"));
        QVERIFY2(rows.size() > 10, qPrintable(report)); // every row, more than a tool would allow
        // Variants of the order's kind come first; another kind scores 0.15.
        QVERIFY2(rows.at(0).contains(QStringLiteral("водопровод / ")), qPrintable(rows.at(0)));
        QVERIFY(report.contains(QStringLiteral(" | 0.15 | ")));
    }

    void weakBestGetsTheNote()
    {
        KbaseFixture lib;
        const QString report = izberi({lib.content()},
                                      {Iziskvane{QStringLiteral("Лабораторни изпитвания на бетон, асфалт и кофраж"), {}, {}}}, {});
        QVERIFY(report.contains(QStringLiteral("\n> Най-добрата оценка е под 60 – няма вариант, който покрива "
                                               "изискването цяло: главата се сглобява от вариантите по подточки "
                                               "(по-долу), всеки поема своята подточка.\n")));
        // This title does have roots, but no variant covers them. The section therefore stays,
        // with a sentence in it, while a title without roots gets no section.
        const QString none = izberi({lib.content()}, {Iziskvane{QStringLiteral("Космически полети"), {}, {}}}, {});
        QVERIFY(none.contains(QStringLiteral("\n## Космически полети\n\nНяма подходящ вариант – пише се по метода (01) и "
                                             "картата на вида.\n")));
    }
};

ZMO_TEST(TestIzbor)
#include "tst_variantselection.moc"
