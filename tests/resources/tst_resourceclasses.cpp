/*
 * Checks how Bulgarian resource texts are split into names with counts, how single names are
 * sorted into people, machines, tools and staff, and how a whole row yields one number of workers.
 * Qt Test calls a slot ending in _data first and then runs its partner once per row, with QFETCH
 * reading the columns by name. Parsed lists are flattened to one string, so an expected list is a
 * plain literal. Each test builds its own input and depends on no other test's result.
 */
#include "domains/resources/resourceclasses.h"
#include "support/testmain.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace tp::g5;

namespace {
// "Багер:2|Ръчни инструменти": names with their counts, where present.
QString listText(const QList<Resurs> &list)
{
    // An entry without a count is written as the bare name, so "Багер:1|Самосвал" tells a missing
    // count from a count of one. QString::number drops trailing zeros, which gives 2 as "2" and
    // 1.5 as "1.5".
    QStringList parts;
    for (const Resurs &r : list)
        parts << (r.broi ? r.ime + QLatin1Char(':') + QString::number(*r.broi) : r.ime);
    return parts.join(QLatin1Char('|'));
}
} // namespace

class TestG5Resursi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Worker threads may be the first to use the patterns: many threads start
    // at once and all agree with each other and with the expected counts.
    void firstUseOnManyThreads()
    {
        // Qt Test runs slots in the order of declaration, so this one stays first: after another
        // test the patterns would already have been used on the main thread.
        SurovRed row;
        row.rabotnici_text = QStringLiteral("Работник 3 бр.; Бояджия 2 бр.");
        // The workers come to 3 + 2 from the first text and 4 from the crew here, 9 in all; the
        // digger, the laptop and the expert add nobody. Read as a plain list, this text has three
        // entries.
        row.mehanizacia_text = QStringLiteral("Багер 1 бр.; Бригада 4 бр.; Лаптоп [1]");
        row.eksperti = QStringLiteral("Технически ръководител");
        // Both vectors get their full size before the threads start, so each thread writes to its
        // own element without a lock and nothing is reallocated. A slot left at -1 shows that its
        // thread stored no result.
        std::vector<double> counts(8, -1.0);
        std::vector<int> machines(8, -1);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // The index is captured by value because the loop changes it while the threads run;
            // the rest is captured by reference and must outlive them.
            threads.emplace_back([&, i] {
                counts[i] = tp::g5::samoRabotnici(row);
                machines[i] = int(tp::g5::parseResursi(row.mehanizacia_text, false).size());
            });
        }
        // Joining makes the results visible here, and destroying a thread that is still joinable
        // would end the program.
        for (std::thread &t : threads)
            t.join();
        // The comparisons wait until after the joins: a failing QCOMPARE returns from the
        // function, which inside the lambda would leave only the lambda.
        for (std::size_t i = 0; i < counts.size(); ++i) {
            QCOMPARE(counts[i], 9.0);
            QCOMPARE(machines[i], 3);
        }
    }

    void classes_data()
    {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        // The predicate and the name together form the row's label, so a failure shows which
        // question was asked about which name. The predicate key must be one that classes() knows.
        auto row = [](const char *predicate, const char *name, bool expected) {
            QTest::addRow("%s %s", predicate, name)
                << QString::fromUtf8(predicate) << QString::fromUtf8(name) << expected;
        };
        // General hand tools and inventory match, even with a trailing full stop. Surveying, GPS
        // and laser instruments do not, although two of them share the word for instruments.
        row("ruchni", "Ръчни инструменти", true);
        row("ruchni", "Инвентар.", true);
        row("ruchni", "Геодезически инструменти", false);
        row("ruchni", "GPS инструмент", false);
        row("ruchni", "Лазерен нивелир", false);

        // Case is ignored and "бус" counts only as a whole word: it is found inside "Товарен бус
        // 3,5 т" but not in "Бусола".
        row("ofis", "Лаптоп", true);
        row("ofis", "ЛЕК АВТОМОБИЛ", true);
        row("ofis", "Почистваща техника", true);
        row("ofis", "бус", true);
        row("ofis", "Товарен бус 3,5 т", true);
        row("ofis", "Бусола", false);
        row("ofis", "Багер", false);

        // The same name is asked both ways where the narrow reading differs: quality control is an
        // expert only in the wide one. "Митрополит" contains the letters "итр" and must not pass
        // for "ИТР".
        row("ekspert-wide", "Контрол на качеството", true);
        row("ekspert-narrow", "Контрол на качеството", false);
        row("ekspert-wide", "Технически ръководител", true);
        row("ekspert-narrow", "Технически ръководител", true);
        row("ekspert-narrow", "ИТР", true);
        row("ekspert-narrow", "Митрополит", false);

        // After a comma the operator is a person named separately; after "с" (with) he belongs to
        // the machine, and the entry stays a machine. "Техника" must not match as "Техник".
        row("chovek", "Оператор", true);
        row("chovek", "Общ работник", true);
        row("chovek", "Техник", true);
        row("chovek", "ВиК", true);
        row("chovek", "ВиК - специалист", true);
        row("chovek", "Багер, оператор", true);
        row("chovek", "Багер с оператор", false);
        row("chovek", "Кран с машинист", false);
        row("chovek", "Техника", false);

        // Strict and loose part on "Контролен уред", a device: the loose reading accepts it by its
        // first word, the strict one refuses it.
        row("teh-strict", "Работник по контрол", true);
        row("teh-strict", "Геодезист", true);
        row("teh-strict", "Технически персонал", true);
        row("teh-strict", "Охрана", true);
        row("teh-strict", "Контролен уред", false);
        row("teh-loose", "Контролен уред", true);
        row("teh-loose", "Геодезист", true);
        row("teh-loose", "Охрана", true);
        row("teh-loose", "Бояджия", false);

        // A count may still be attached to the name, as in "Общ работник[2]". "персонал" alone
        // does not decide: helpers are workers, technical staff are not.
        row("rabotnik", "Бригада", true);
        row("rabotnik", "Помощен персонал", true);
        row("rabotnik", "Общ работник[2]", true);
        row("rabotnik", "Технически персонал", false);
        row("rabotnik", "Технически ръководител", false);
        row("rabotnik", "Самосвал", false);
    }
    void classes()
    {
        QFETCH(QString, predicate);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        bool got = false;
        // An unknown key ends in QFAIL, because got would otherwise stay false and a mistyped row
        // expecting false would pass.
        if (predicate == u"ruchni")
            got = eRuchniInstrumenti(name);
        else if (predicate == u"ofis")
            got = eOfisTehnika(name);
        else if (predicate == u"ekspert-wide")
            got = eEkspert(name, false);
        else if (predicate == u"ekspert-narrow")
            got = eEkspert(name, true);
        else if (predicate == u"chovek")
            got = eChovek(name);
        else if (predicate == u"teh-strict")
            got = eTehPersonal(name, true);
        else if (predicate == u"teh-loose")
            got = eTehPersonal(name, false);
        else if (predicate == u"rabotnik")
            got = eRabotnikResurs(name);
        else
            QFAIL("unknown predicate");
        QCOMPARE(got, expected);
    }

    // A hostile cell: only its beginning is looked at, and quickly.
    void longNames()
    {
        const QString filler(200000, QChar(u'а'));
        QVERIFY(eOfisTehnika(QStringLiteral("Лаптоп ") + filler));
        QVERIFY(!eOfisTehnika(filler + QStringLiteral(" лаптоп")));
        QVERIFY(!eRabotnikResurs(filler + QStringLiteral(" бригада")));
        // A surrogate pair across the cut is not split.
        const QString pairAtCut = QString(1999, QChar(u'а')) + QStringLiteral("\U0001F600") + QStringLiteral("лаптоп");
        // The 1999 letters put the two halves of the pair at UTF-16 units 2000 and 2001, and the
        // keyword behind them must stay unseen.
        QVERIFY(!eOfisTehnika(pairAtCut));
        const QString digits = QString(100000, QChar(u'1'));
        QCOMPARE(parseResursi(digits + QStringLiteral(" x"), false).size(), 1);
    }

    void resourceLists_data()
    {
        // String literals streamed into a row are stored as QString, matching the column type.
        // countOne goes to parseResursi as its second argument.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("countOne");
        QTest::addColumn<QString>("list");
        QTest::newRow("brackets") << "Багер [2]; Самосвал [1,5]" << false << "Багер:2|Самосвал:1.5";
        QTest::newRow("бр. and parentheses on lines") << "Багер 2 бр.\nСамосвал (3)" << false << "Багер:2|Самосвал:3";
        QTest::newRow("count first, x count") << "2 бр. Багер; Кран x 1" << false << "Багер:2|Кран:1";
        // The first "х" is the Cyrillic letter, while the row above uses the Latin one; they look
        // alike, so retyping either could lose its case.
        QTest::newRow("Cyrillic х and ×") << "Кран х 2; 3 × Валяк" << false << "Кран:2|Валяк:3";
        QTest::newRow("per cent") << "Работник [50%]" << false << "Работник:0.5";
        QTest::newRow("dash count") << "Кран – 1,25" << false << "Кран:1.25";
        QTest::newRow("colon count") << "Кран: 2" << false << "Кран:2";
        QTest::newRow("броя in parentheses") << "Автокран (2 броя)" << false << "Автокран:2";
        // QString::number would print 0.3333 in full, so the expected 0.333 shows that the parser
        // itself rounds to three decimals.
        QTest::newRow("three decimals kept") << "Багер 0,3333 бр." << false << "Багер:0.333";
        // The uncounted mention does not add one: the result is 2, not 3.
        QTest::newRow("missing count taken from later")
            << "Багер; Багер 2 бр." << false << "Багер:2";
        QTest::newRow("same name summed, first spelling kept")
            << "Багер 1 бр.; багер 2 бр." << false << "Багер:3";
        // One count in square brackets makes the other entries count as 1 even with countOne
        // false; the next row exempts hand tools from this.
        QTest::newRow("bracket count gives others one") << "Багер [1]; Самосвал" << false << "Багер:1|Самосвал:1";
        QTest::newRow("hand tools get no default count")
            << "Багер [1]; Ръчни инструменти" << false << "Багер:1|Ръчни инструменти";
        QTest::newRow("no counts") << "Багер; Самосвал" << false << "Багер|Самосвал";
        QTest::newRow("count one") << "Багер; Самосвал" << true << "Багер:1|Самосвал:1";
        QTest::newRow("no-break spaces and trailing dash") << "Багер\u00A0–\u00A02;\r\nВаляк –" << false
                                                         << "Багер:2|Валяк";
        QTest::newRow("empty pieces") << "; ;" << true << "";
        QTest::newRow("empty text") << "" << true << "";
        QTest::newRow("punctuation pieces skipped") << "Багер; - ; .,; Валяк" << false << "Багер|Валяк";
        // 400 nines exceed the range of a double, so the piece is kept whole as a name without a
        // count.
        QTest::newRow("digits too long for a number") << QString(400, QChar(u'9')) + " бр. Багер" << false
                                                      << QString(400, QChar(u'9')) + " бр. Багер";
    }
    void resourceLists()
    {
        QFETCH(QString, text);
        QFETCH(bool, countOne);
        QFETCH(QString, list);
        QCOMPARE(listText(tp::g5::parseResursi(text, countOne)), list);
    }

    void workersOfRow_data()
    {
        QTest::addColumn<QString>("specialnost");
        QTest::addColumn<QString>("rabotnici");
        QTest::addColumn<QString>("mehanizacia");
        QTest::addColumn<QString>("eksperti");
        QTest::addColumn<QString>("kvo");
        QTest::addColumn<double>("hora");    // below 0: none
        QTest::addColumn<bool>("fiksirani");
        QTest::addColumn<double>("result");
        QTest::newRow("workers counted") << "" << "Работник 3 бр.; Бояджия 2 бр." << "" << "" << "" << -1.0
                                         << false << 5.0;
        // One uncounted worker makes the sum of 3 unusable, so hora decides; without hora, as in
        // the next row, the result is 0 and not the partial sum.
        QTest::newRow("a worker uncounted: hora") << "" << "Работник 3 бр.; Бояджия" << "" << "" << "" << 4.0
                                                  << false << 4.0;
        QTest::newRow("a worker uncounted, no hora") << "" << "Работник 3 бр.; Бояджия" << "" << "" << "" << -1.0
                                                     << false << 0.0;
        QTest::newRow("crew among machinery") << "" << "" << "Багер 1 бр.; Бригада 4 бр." << "" << "" << -1.0
                                              << false << 4.0;
        QTest::newRow("trades and machinery summed") << "Зидар 2 бр." << "" << "Багер [1]; Бригада [3]" << ""
                                                     << "" << -1.0 << false << 5.0;
        QTest::newRow("staff in trades not counted") << "Технически ръководител 1 бр.; Зидар 2 бр." << "" << ""
                                                     << "" << "" << -1.0 << false << 2.0;
        // The quantity here is only spaces and counts as none, so hora 6 is ignored; with "12" in
        // the next row it is used.
        QTest::newRow("experts only, no quantity") << "" << "" << "" << "Технически ръководител; Инженер"
                                                   << "  " << 6.0 << false << 0.0;
        QTest::newRow("experts only, with quantity") << "" << "" << "" << "Технически ръководител" << "12"
                                                     << 6.0 << false << 6.0;
        // A painter among the experts is a worker without a count, so the 2 masons are not enough
        // and hora gives 3.
        QTest::newRow("worker among experts is uncounted") << "" << "Зидар 2 бр." << "" << "Бояджия\nИнженер"
                                                           << "" << 3.0 << false << 3.0;
        QTest::newRow("machines only") << "" << "" << "Багер 2 бр." << "" << "" << 2.0 << false << 2.0;
        QTest::newRow("nothing") << "" << "" << "" << "" << "" << -1.0 << false << 0.0;
        // A fixed hora overrides the 3 counted workers, and when it is missing the result is 0
        // rather than a return to counting.
        QTest::newRow("hora fixed") << "" << "Работник 3 бр." << "" << "" << "" << 7.0 << true << 7.0;
        QTest::newRow("fixed without hora") << "" << "Работник 3 бр." << "" << "" << "" << -1.0 << true << 0.0;
    }
    void workersOfRow()
    {
        QFETCH(QString, specialnost);
        QFETCH(QString, rabotnici);
        QFETCH(QString, mehanizacia);
        QFETCH(QString, eksperti);
        QFETCH(QString, kvo);
        QFETCH(double, hora);
        QFETCH(bool, fiksirani);
        QFETCH(double, result);
        SurovRed row;
        row.specialnost = specialnost;
        row.rabotnici_text = rabotnici;
        row.mehanizacia_text = mehanizacia;
        row.eksperti = eksperti;
        row.kvo = kvo;
        // A negative value leaves row.hora unset, which differs from setting it to 0.
        if (hora >= 0)
            row.hora = hora;
        row.hora_fiksirani = fiksirani;
        QCOMPARE(tp::g5::samoRabotnici(row), result);
    }

    // Machinery read as a resource list gives uncounted crews the count 1.
    void machineryAsResourceList()
    {
        SurovRed row;
        row.mehanizacia_text = QStringLiteral("Багер; Бригада");
        row.hora = 9;
        QCOMPARE(tp::g5::samoRabotnici(row), 9.0);
        // Only the flag changes between the two checks: the crew now has a count of 1, so the sum
        // is usable and hora 9 is no longer needed.
        row.mehanizacia_resursi = true;
        QCOMPARE(tp::g5::samoRabotnici(row), 1.0);
    }
};

ZMO_TEST(TestG5Resursi)
#include "tst_resourceclasses.moc"
