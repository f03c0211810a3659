/*
 * Checks the text side of the search: words are cut to stems, stems become full-text expressions,
 * and source texts are mapped to kinds of object that are then ranked against an order. queryTerms
 * builds on the same stemming, and its output has the form ftsQuery takes. recordKinds prefers
 * kinds declared in the source line and otherwise finds them in the text, as objectKinds does. The
 * ranking rows check kindMatch, kindRank and kindNote on the same pair of lists. No files or
 * database are needed.
 */
#include "domains/base/terms.h"
#include "support/testmain.h"

#include <QTest>

using namespace base;

class TstBaseTerms : public QObject
{
    Q_OBJECT
private slots:
    void stemming_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("minLen");
        QTest::addColumn<QString>("stem");
        QTest::newRow("покривите") << "покривите" << 4 << "покрив";
        QTest::newRow("покриви") << "покриви" << 4 << "покрив";
        // Removing "ове" leaves exactly four letters, which minLen still allows.
        QTest::newRow("мостове") << "мостове" << 4 << "мост";
        // "на" is tried before the shorter "а", so the stem is "бето" and not "бетон".
        QTest::newRow("бетона: на before а") << "бетона" << 4 << "бето";
        // Without "ища" only three letters would remain, under the minimum of 4, so the next
        // ending that fits, "а", is removed instead.
        QTest::newRow("пътища: ища too long") << "пътища" << 4 << "пътищ";
        QTest::newRow("училищата") << "училищата" << 4 << "учил";
        QTest::newRow("ремонт") << "ремонт" << 4 << "ремонт";
        QTest::newRow("вода") << "вода" << 4 << "вода";
        // Removing "и" would leave two letters, fewer than the 3 asked for, so the word stays
        // whole.
        QTest::newRow("ски at minLen 3") << "ски" << 3 << "ски";
        // Endings are matched in lower case only, so a caller has to lower-case the word first.
        QTest::newRow("capital ending") << "покривИТЕ" << 4 << "покривИТЕ";
    }
    void stemming()
    {
        QFETCH(QString, word);
        QFETCH(int, minLen);
        QFETCH(QString, stem);
        // Qualified because the fetched variable stem hides the function of the same name.
        QCOMPARE(base::stem(word, minLen), stem);
    }

    void terms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("stop words") << "и на за" << QStringList{};
        // Single letters are dropped in either case, but a single digit is kept as a term.
        QTest::newRow("one letters, a digit stays") << "б в 7 Я" << QStringList{"7"};
        // The hyphen separates words, and capitals are lowered before stemming. A repeated stem is
        // kept once, at the place where it first occurred.
        QTest::newRow("same stem once") << "Покриви, покривите; ремонт-ремонт"
                                        << QStringList{"покрив", "ремонт"};
    }
    void terms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(queryTerms(text, 4), terms);
    }

    void ftsExpressions()
    {
        const QStringList t{QStringLiteral("покрив"), QStringLiteral("ремонт")};
        // The star after the quotes makes each stem a prefix, so "покрив" also finds "покривите".
        QCOMPARE(ftsQuery(t, false), QStringLiteral("\"покрив\"* OR \"ремонт\"*"));
        QCOMPARE(ftsQuery(t, true), QStringLiteral("\"покрив\"* AND \"ремонт\"*"));
        // A quote inside a term is removed, since it would end the quoted string early and break
        // the expression.
        QCOMPARE(ftsQuery({QStringLiteral("по\"крив")}, false), QStringLiteral("\"покрив\"*"));
        // The brackets matter: AND binds tighter than OR in FTS5, so without them the source
        // condition would apply to "ремонт" alone. Source words are joined with AND even when the
        // terms use OR.
        QCOMPARE(ftsQuery(t, false, {QStringLiteral("русе"), QStringLiteral("2020")}),
                 QStringLiteral("(\"покрив\"* OR \"ремонт\"*) AND source : (\"русе\"* AND \"2020\"*)"));
    }

    void objectKindsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("street, roof, school")
            << "ремонт на улица и покрива на училище"
            << QStringList{"пътища/улици/асфалт", "покрив", "STEM/училище/детска градина"};
        QTest::newRow("път as a word") << "Ремонт на път" << QStringList{"пътища/улици/асфалт"};
        // "път" has to stand as a word, so a longer word that begins with it does not count as a
        // road.
        QTest::newRow("пътека is no road") << "пътека в парка" << QStringList{};
        QTest::newRow("ВиК lower-cased") << "Реконструкция на ВиК мрежа"
                                         << QStringList{"ВиК/водопровод/канализация"};
    }
    void objectKindsOfText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, kinds);
        QCOMPARE(objectKinds(text), kinds);
    }

    void declaredKinds()
    {
        Record r;
        // Blank parts between commas and the catch-all "сграда/друго" are dropped, leaving one
        // kind. The list ends at the next "|".
        r.source = QStringLiteral("Поръчка | вид: покрив, сграда/друго, , | ид: 3");
        QCOMPARE(recordKinds(r), QStringList{QStringLiteral("покрив")});
        r.source = QStringLiteral("Поръчка | вид: сграда/друго");
        QVERIFY(recordKinds(r).isEmpty());
        r.source = QStringLiteral("вид: покрив — ремонт на улица");
        // Without "|" before "вид:" the kinds come from the table.
        QCOMPARE(recordKinds(r), (QStringList{QStringLiteral("пътища/улици/асфалт"),
                                              QStringLiteral("покрив")}));
    }

    void ranking_data()
    {
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("match");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("note");
        const QString roof = QStringLiteral("покрив");
        const QString repair = QStringLiteral("текущ ремонт/рамково");
        const QString eng = QStringLiteral("инженеринг/проектиране");
        const QString facade = QStringLiteral("фасада/саниране/ЕЕ");
        const QString road = QStringLiteral("пътища/улици/асфалт");
        // A repair kind alone says nothing about the object, so it neither matches nor conflicts:
        // match 0, rank 100, and no remark in the note.
        QTest::newRow("generic only") << QStringList{repair} << QStringList{roof} << 0 << 100
                                      << repair;
        // The rank starts from (match + 1) * 100, here 300, and gains 20 because both sides
        // include repair.
        QTest::newRow("repair bonus") << QStringList{repair, roof}
                                      << QStringList{repair, roof} << 2 << 320
                                      << repair + ", покрив (като поръчката)";
        // Engineering that the order lacks does not lower the match from 2, but it costs 50
        // points: 300 - 50 = 250.
        QTest::newRow("engineering minus") << QStringList{roof, eng} << QStringList{roof} << 2
                                           << 250 << roof + ", " + eng + " (като поръчката)";
        // Without order kinds there is nothing to compare, so the minus is not applied and the
        // rank stays at 100.
        QTest::newRow("engineering, no order kinds") << QStringList{roof, eng} << QStringList{}
                                                     << 0 << 100 << roof + ", " + eng;
        // The roof agrees but the facade is not in the order, which makes the match partial: (1 +
        // 1) * 100 = 200.
        QTest::newRow("partly") << QStringList{roof, facade} << QStringList{roof} << 1 << 200
                                << roof + ", " + facade + " (отчасти като поръчката)";
        // Only a known and different kind gives -1. It ranks at 0, below records whose kind is
        // unknown, which get 100 as in the next row.
        QTest::newRow("other") << QStringList{road} << QStringList{roof} << -1 << 0
                               << road + " (друг вид обект)";
        QTest::newRow("no record kinds") << QStringList{} << QStringList{roof} << 0 << 100
                                         << QString();
    }
    void ranking()
    {
        QFETCH(QStringList, record);
        QFETCH(QStringList, order);
        QFETCH(int, match);
        QFETCH(int, rank);
        QFETCH(QString, note);
        QCOMPARE(kindMatch(record, order), match);
        QCOMPARE(kindRank(record, order), rank);
        QCOMPARE(kindNote(record, order), note);
    }
};

ZMO_TEST(TstBaseTerms)
#include "tst_baseterms.moc"
