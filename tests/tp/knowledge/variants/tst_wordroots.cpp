/*
 * Checks how free text is cut into word roots and how the text listing the requirements is parsed
 * into Iziskvane records, mostly at the edges: stop words, odd letters, empty headings and stray
 * lines.
 */
#include "domains/tp/knowledge/wordroots.h"
#include "support/testmain.h"

#include <QTest>

using tp::varianti::Iziskvane;

class TestKoreni : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A root is the first five letters, in lower case, of a run of at least four letters. Stop
    // words are dropped by their whole form before the cut: "поръчката" goes, while "поръчка"
    // gives "поръч".
    void roots_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("roots");
        QTest::newRow("five letters") << "Полагане на хидроизолация" << QStringList{"полаг", "хидро"};
        QTest::newRow("stop words only") << "като изпълнението" << QStringList{};
        QTest::newRow("short words") << "при на от във" << QStringList{};
        QTest::newRow("own root") << "кран тръба" << QStringList{"кран", "тръба"};
        QTest::newRow("техн whole, longer cut") << "техн технология" << QStringList{"техно"};
        QTest::newRow("hyphen and digits split") << "бетон-помпа B25 ab12" << QStringList{"бетон", "помпа"};
        QTest::newRow("capitals fold") << "ПОКРИВ Покрив покрив" << QStringList{"покри", "покри", "покри"};
        QTest::newRow("whole forms only") << "поръчката поръчка" << QStringList{"поръч"};
        QTest::newRow("letters outside the ranges split") << "сѝна éclair" << QStringList{"clair"};
        QTest::newRow("latin") << "Concrete pump" << QStringList{"concr", "pump"};
    }
    void roots()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, roots);
        QCOMPARE(QStringList(tp::varianti::koreni(text)), roots);
        // koreni keeps order and repeats, while the set folds them: three times "покри" becomes
        // one.
        QCOMPARE(tp::varianti::rootSet(text), QSet<QString>(roots.cbegin(), roots.cend()));
    }

    void requirements()
    {
        // Lines before the first "# " title are dropped, and so are ### headings, plain notes and
        // a # without a space. An empty title or sub-point still makes a record, but empty parts
        // of a ; list do not. What follows "Рискове:" joins the same attributes list.
        const QList<Iziskvane> list = tp::varianti::parseIziskvania(QStringLiteral(
            "## преди първото\nАтрибути: пропуснат\n# Първо изискване \r\n## Подточка едно\r\n"
            "##   \n### дълбоко\n  АТРИБУТИ : a;;b ; \nРискове: наводнение\nаспекти:\nбележка\n"
            "#Без интервал\n# \n## към празното\n"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).title, QStringLiteral("Първо изискване"));
        QCOMPARE(list.at(0).subPoints, (QList<QString>{QStringLiteral("Подточка едно"), QString()}));
        QCOMPARE(list.at(0).attributes,
                 (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("наводнение")}));
        QCOMPARE(list.at(1).title, QString());
        QCOMPARE(list.at(1).subPoints, QList<QString>{QStringLiteral("към празното")});
        QVERIFY(tp::varianti::parseIziskvania(QStringLiteral("## само подточка\n")).isEmpty());
    }
};

ZMO_TEST(TestKoreni)
#include "tst_wordroots.moc"
