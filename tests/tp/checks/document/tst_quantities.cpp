/*
 * Checks how amounts, bare numbers and units are read from Bulgarian text. Mentions are flattened
 * to strings with value, kind, label and place, so one comparison covers their order too, while
 * bare numbers are compared as a set. The remaining tests call the smaller helpers for number
 * parts and number words directly, and then the length cap that both readers keep.
 */
#include "domains/tp/checks/document/quantities.h"
#include "support/testmain.h"

#include <QTest>

using tp::p5::Kolichestvo;

class TestP5Kolichestva : public QObject
{
    Q_OBJECT

    // "stoinost vid etiket nachalo-krai" per mention.
    static QStringList opis(const QList<Kolichestvo> &list)
    {
        QStringList out;
        for (const Kolichestvo &q : list)
            out << QStringLiteral("%1 %2 %3 %4-%5")
                       .arg(QString::number(q.stoinost), q.vid, q.etiket, QString::number(q.nachalo),
                            QString::number(q.krai));
        return out;
    }

private Q_SLOTS:
    void quantities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("mentions");
        // Places are half-open: "1 250,5 м2" starts at 5 and ends before 15. A comma or point must
        // follow a lone т; the point is part of the mention, which ends at 28, the comma is not.
        // The final "4 т" has neither and is dropped.
        QTest::newRow("amounts; a bare т is no tonnage")
            << "Площ 1 250,5 м2 и 12 т, 3 т. и 4 т"
            << QStringList{"1250.5 kol м2 5-15", "12 kol т 18-22", "3 kol т 24-28"};
        QTest::newRow("unit glued or after one blank") << "25м2 и 25 м2 и 25  м2"
                                                       << QStringList{"25 kol м2 0-4", "25 kol м2 7-12"};
        QTest::newRow("metres, not millimetres") << "10 метра, 10 мм, 10 м²"
                                                 << QStringList{"10 kol м 0-8", "10 kol м2 17-22"};
        // An en dash marks a range and its upper end is read; after a hyphen the 10 is not taken.
        QTest::newRow("en dash and hyphen") << "5–10 м; 5-10 м" << QStringList{"10 kol м 2-6"};
        // Four decimals void the whole number; the reader must not fall back to "3456 м" either.
        QTest::newRow("three decimals at most") << "12,3456 м" << QStringList();
        // Mentions come in the order of the passes, not of the text: digits with objects, digits
        // with days, number words, then "ден N", whose place covers the number alone.
        QTest::newRow("number words and objects, then days before numbers")
            << "два надземни етажа, 5 етажа, пет БЛОКА и три улици; ден 5 до ден 12, 30 календарни дни"
            << QStringList{"5 obekt етаж 20-27", "30 dni дни 69-86", "2 obekt етаж 0-18", "5 obekt сграда 29-38",
                           "3 obekt участък 41-50", "5 dni дни 56-57", "12 dni дни 65-67"};
        // „дни“ serves both the 25 before it and the 30 after it, so mentions may rest on the same
        // word.
        QTest::newRow("a place read twice") << "25 дни 30" << QStringList{"25 dni дни 0-6", "30 dni дни 7-9"};
        QTest::newRow("only blanks") << "   " << QStringList();
    }

    void quantities()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, mentions);
        QCOMPARE(opis(tp::p5::kolichestva(text)), mentions);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("numbers");
        // A grouped number yields its whole value and its separate groups, and fractions end at
        // two decimals.
        QTest::newRow("grouped digits and a long fraction") << "1 200 лв. и 3,1415926" << QList<double>{1200, 1, 200, 3.14};
        QTest::newRow("concrete class") << "C20/25" << QList<double>{20, 25};
        QTest::newRow("fraction cut to six digits") << "0,1234567" << QList<double>{0.12};
        QTest::newRow("points in a row") << "1.2.3" << QList<double>{1.2, 3};
        // „петдесет“ gives neither 50 nor the 5 it begins with: a number word must stand alone.
        QTest::newRow("words") << "Пет и петдесет" << QList<double>{5};
        QTest::newRow("no-break separators") << u"2\u202F500\u00A0000"_qs << QList<double>{2500000, 2, 500, 0};
        QTest::newRow("only blanks") << "  " << QList<double>();
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, numbers);
        // A set compares doubles exactly, so the reader must produce the very value nearest to
        // 3.14, not one slightly beside it.
        QCOMPARE(tp::p5::chislaVTekst(text), QSet<double>(numbers.cbegin(), numbers.cend()));
    }

    void units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("capital") << " М2 " << "м2";
        QTest::newRow("points at the end") << "кв.м." << "м2";
        QTest::newRow("space") << "кв м" << "м2";
        // The Latin letter looks the same but is not accepted; an unknown unit gives an empty
        // string.
        QTest::newRow("Latin m") << "m2" << "";
        QTest::newRow("pieces") << "бр." << "бр";
        QTest::newRow("pieces in words") << "броя" << "бр";
        QTest::newRow("tonnes") << "тона" << "т";
        QTest::newRow("litres") << "литра" << "л";
        QTest::newRow("not a unit") << "м.л." << "";
    }

    void units()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QCOMPARE(tp::p5::normalnaEdinica(text), unit);
    }

    void numberFromParts()
    {
        QCOMPARE(tp::p5::chisloOtChasti(QStringLiteral("1 250"), QStringLiteral("5"), true), std::optional<double>(1250.5));
        QCOMPARE(tp::p5::chisloOtChasti(QStringLiteral("007"), QString(), false), std::optional<double>(7));
        // Binary 2.675 lies just under the half, and the expected result is 2.67, not 2.68.
        QCOMPARE(tp::p5::chisloOtChasti(QStringLiteral("2"), QStringLiteral("675"), true), std::optional<double>(2.67));
        // Digits other than ASCII ones are digits to the patterns, not to the reader.
        QCOMPARE(tp::p5::chisloOtChasti(u"\u0663"_qs, QString(), false), std::nullopt);
        QCOMPARE(tp::p5::stoinostNaDuma(QStringLiteral("ЧЕТИРИМА")), 4);
        // An unknown word gives 0, so 0 means "no number" here.
        QCOMPARE(tp::p5::stoinostNaDuma(QStringLiteral("сто")), 0);
        // Alternatives are tried from left to right, so the longest must come first or „четири“
        // would match inside „четиринадесет“. With false the words keep their counting order.
        QVERIFY(tp::p5::izrazDumi(true).startsWith(QStringLiteral("четиринадесет|")));
        QVERIFY(tp::p5::izrazDumi(false).startsWith(QStringLiteral("един|една|едно|два|")));
    }

    // A long text is read only up to its cap: a number past it is not seen.
    void longTextIsCapped()
    {
        // The letters and " 5 м2 " fill the cap to the last character, so the cut falls just
        // before "и 7 м2".
        const QString text = QString(tp::p5::kMaxTekstZaChisla - 6, u'а') + QStringLiteral(" 5 м2 и 7 м2");
        QCOMPARE(opis(tp::p5::kolichestva(text)).size(), 1);
        QVERIFY(!tp::p5::chislaVTekst(text).contains(7));
    }
};

ZMO_TEST(TestP5Kolichestva)

#include "tst_quantities.moc"
