/*
 * Feeds free Bulgarian wording to the recognisers of the proposal's order parameters and checks
 * two results: whether the text is recognised, and which choice lands in the output argument. The
 * table-driven tests call the recognisers directly. The last test reaches them through a
 * ParamsDocument built with tp::paramsRecognisers(), where a value that is not recognised becomes
 * an error message naming its line and the accepted wordings.
 */
#include "domains/tp/knowledge/library.h"
#include "domains/tp/documents/modes.h"
#include "domains/tp/orderhooks.h"
#include "orders/paramsdocument.h"
#include "support/testmain.h"

#include <QTest>

class TestTpRecognisers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void variant_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("variantB");
        // Letter case, outer spaces and repeated inner spaces do not matter: this must match like
        // a plain "вариант Б".
        QTest::newRow("вариант Б") << "  Вариант   Б " << true << true;
        QTest::newRow("вариант „А“") << "вариант „А“" << true << false;
        // The Latin letter and straight quotes count the same as the Cyrillic letter in Bulgarian
        // quotes.
        QTest::newRow("latin quoted") << "variant 'b'" << true << true;
        QTest::newRow("single letter") << "a" << true << false;
        QTest::newRow("бърз") << "бързият" << true << true;
        QTest::newRow("основен") << "основният" << true << false;
        QTest::newRow("основен вариант") << "Основен вариант" << true << false;
        QTest::newRow("основно ТП") << "основно ТП" << true << false;
        // "А" alone means the first variant and "бърз" alone means the second. Naming both is a
        // contradiction, so the text is refused instead of the first match winning.
        QTest::newRow("both named") << "вариант А, бърз" << false << false;
        // The variant letter must stand alone; the "а" that begins "ат" does not count.
        QTest::newRow("letter inside a word") << "вариант ат" << false << false;
        QTest::newRow("neither") << "вариант В" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void variant()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QFETCH(bool, variantB);
        // Unrecognised rows expect false too, so they prove only that a failed match does not
        // leave the flag true.
        bool flag = false;
        QCOMPARE(tp::nameriVid(text, &flag), recognised);
        QCOMPARE(flag, variantB);
    }

    void approvalsAndStyle_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("flag");
        // The flag means something different for each recogniser: for "odobr" true is working
        // without stops, for "stil" true is the single style.
        QTest::newRow("без спиране") << "odobr" << "Без спиране" << true << true;
        QTest::newRow("starts with без") << "odobr" << "без" << true << true;
        QTest::newRow("с одобрение") << "odobr" << "с одобрение" << true << false;
        QTest::newRow("одобрение alone") << "odobr" << " Одобрение " << true << false;
        QTest::newRow("approval unknown") << "odobr" << "понякога" << false << false;
        QTest::newRow("както е в източника") << "stil" << "както е в източника" << true << false;
        // "без" alone settles the approvals question with true, but here the same opening word
        // belongs to keeping the source's wording, so the flag is false.
        QTest::newRow("без пренапис is the source's") << "stil" << "без пренаписване" << true << false;
        QTest::newRow("единен стил") << "stil" << "Единен стил" << true << true;
        QTest::newRow("style unknown") << "stil" << "красив" << false << false;
    }
    void approvalsAndStyle()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QFETCH(bool, flag);
        bool out = false;
        // Any value of which other than "odobr" goes to the style recogniser, so a mistyped key in
        // a new row would quietly test the wrong function.
        const bool r = which == QLatin1String("odobr") ? tp::nameriOdobrenia(text, &out)
                                                       : tp::nameriStil(text, &out);
        QCOMPARE(r, recognised);
        QCOMPARE(out, flag);
    }

    void source_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<int>("source");
        QTest::newRow("папката") << "Папката" << true << int(tp::biblioteka::Papka);
        QTest::newRow("наши") << "нашите разработки" << true << int(tp::biblioteka::Papka);
        QTest::newRow("шаблоните") << "шаблоните на програмата" << true << int(tp::biblioteka::Shabloni);
        QTest::newRow("смесено") << "смесено" << true << int(tp::biblioteka::Smeseno);
        QTest::newRow("и двете") << "и двете" << true << int(tp::biblioteka::Smeseno);
        // Naming both sources is an answer here, not a contradiction as with the variants: it
        // gives Smeseno without the word "смесено".
        QTest::newRow("folder and templates") << "папката и базата" << true << int(tp::biblioteka::Smeseno);
        // -1 is the value source() starts from, so this row requires that a failed match leave the
        // output as it was.
        QTest::newRow("nothing") << "не знам" << false << -1;
    }
    void source()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QFETCH(int, source);
        auto out = static_cast<tp::biblioteka::Iztochnik>(-1);
        QCOMPARE(tp::biblioteka::nameriIztochnik(text, &out), recognised);
        QCOMPARE(int(out), source);
        // The output pointer is optional: a caller that only wants to know whether the text is
        // recognised may pass null.
        QCOMPARE(tp::biblioteka::nameriIztochnik(text, nullptr), recognised);
    }

    void hooksCheckTheParameters()
    {
        const ParamsDocument doc(tp::paramsRecognisers());
        QStringList errors;
        doc.parse(QStringLiteral("# Параметри на поръчката\n\n"
                                             "Източник на ТП: папката\n"
                                             "Вид на ТП: вариант Б\n"
                                             "Одобрения на ТП: без спиране\n"
                                             "Стил на ТП: единен стил\n"),
                              &errors);
        // The list must be empty before it is reused below, so the second comparison sees only the
        // second text's errors.
        QCOMPARE(errors, QStringList());
        doc.parse(QStringLiteral("Източник на ТП: оттук\n"
                                             "Вид на ТП: вариант В\n"
                                             "Одобрения на ТП: понякога\n"
                                             "Стил на ТП: красив\n"),
                              &errors);
        // One message for each bad value, in text order: parsing goes on after the first error.
        // This text has no heading, so its numbering starts at the first parameter.
        QCOMPARE(errors,
                 QStringList({QStringLiteral("ред 1: „Източник на ТП“ е „шаблоните на програмата“, „папката“ или „смесено“"),
                              QStringLiteral("ред 2: „Вид на ТП“ е „вариант А“ или „вариант Б“"),
                              QStringLiteral("ред 3: „Одобрения на ТП“ е „с одобрение“ или „без спиране“"),
                              QStringLiteral("ред 4: „Стил на ТП“ е „единен стил“ или „както е в източника“")}));
    }
};

// The .moc file included after this holds the meta-object code that Q_OBJECT needs for a class
// declared in a .cpp file; without it the test does not link.
ZMO_TEST(TestTpRecognisers)
#include "tst_recognisers.moc"
