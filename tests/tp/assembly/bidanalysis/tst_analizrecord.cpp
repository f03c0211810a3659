/*
 * Tests the text form of the analysis record and the summaries made from it. Small builders make
 * findings and parts, render turns a record into Markdown, and parse reads it back, so most
 * expectations are either exact text or fields after a round trip. The normalising functions for
 * severity, kind and quotes are tested on their own with tables of rows. The rest checks how
 * findings are counted, worded and listed, from the one-line summary to the full summary block.
 */
#include "domains/tp/assembly/bidanalysis.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::analiz;

namespace analizrecord {

// Fills the fields a finding needs and leaves the risk empty, so a test that wants one sets it
// itself. Without an id the finding is as one not yet numbered.
Nahodka finding(const QString &title, const QString &severity, const QString &id = QString())
{
    Nahodka n;
    n.id = id;
    n.zaglavie = title;
    n.tezhest = severity;
    n.kade = QStringLiteral("ТП, т. 2");
    n.sashtnost = QStringLiteral("„60 дни“ срещу „90 дни“");
    n.preporaka = QStringLiteral("Да се уеднакви срокът.");
    return n;
}

// The part gets a scope and a reference but no list of checks; tests that need checks add them to
// the result.
Chast part(int nomer, const QList<Nahodka> &findings)
{
    Chast c;
    c.nomer = nomer;
    c.obhvat = QStringLiteral("Графикът срещу ТП");
    c.etalon = QStringLiteral("ТП");
    c.nahodki = findings;
    return c;
}

} // namespace analizrecord

using namespace analizrecord;

class TestAnalizRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with "_data" adds. The
    // C strings are stored as QString, which is why the columns and QFETCH use that type.
    void severity_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("capital") << "Висока" << "висока";
        QTest::newRow("with a word after") << "ВИСОКА ТЕЖЕСТ" << "висока";
        // Other genders of the adjective are brought to the feminine form that agrees with
        // "тежест", the one that the record stores.
        QTest::newRow("neuter") << "средно" << "средна";
        QTest::newRow("masculine") << "ИНФОРМАТИВЕН" << "информативна";
        QTest::newRow("spaces") << "  ниска " << "ниска";
        // "нисък" parts from "ниска" after "нис", so it is not taken for a form of it and gives an
        // empty result, the same as an unknown word.
        QTest::newRow("short word needs the whole word") << "нисък" << "";
        QTest::newRow("unknown") << "голяма" << "";
    }
    void severity()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normTezhest(in), out);
    }

    void kind_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The result is the kind in its fixed spelling, not the input with its spaces tidied: "тс
        // на апи" comes back with its capitals.
        QTest::newRow("case ignored") << "тс на апи" << "ТС на АПИ";
        QTest::newRow("spaces collapse") << "  линеен   график " << "линеен график";
        // Leaving out a word is not forgiven, and neither is a mere beginning such as "друг"; both
        // give an empty string.
        QTest::newRow("no prefix match") << "ТС АПИ" << "";
        QTest::newRow("partial") << "друг" << "";
    }
    void kind()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normVid(in), out);
    }

    void quote_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        // Punctuation, spaces, line breaks and case do not count: the quote comes down to
        // "общачастраздел1", and so does the matching stretch of the text, though a dash and two
        // line breaks stand in it.
        QTest::newRow("case, dash and line break")
            << "„Обща част, раздел 1“" << "Увод\nОБЩА ЧАСТ –\nРаздел 1\nи още" << true;
        // The quote has eleven letters once the marks are dropped and the text holds exactly
        // those, yet it is refused as too short to prove anything.
        QTest::newRow("eleven letters never") << "А.б-в г,д е:ж з и й к!!!" << "абвгдежзийк" << false;
        // The quote equals the text, but only four digits are left to compare, so length is
        // measured after the marks are dropped.
        QTest::newRow("twelve raw characters, few letters") << "1 - 2 - 3 - 4" << "1 - 2 - 3 - 4" << false;
        QTest::newRow("latin and digits") << "Section 12, Part B" << "see SECTION 12 part b here" << true;
        QTest::newRow("absent") << "Линеен календарен график" << "Ценово предложение" << false;
        // Both sides hold the same words, but the letters must follow one another in the same
        // order.
        QTest::newRow("order of words matters") << "раздел 1 обща част" << "Обща част, раздел 1" << false;
    }
    void quote()
    {
        QFETCH(QString, quote);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(citatVTeksta(quote, text), found);
    }

    // An empty text reads as an empty record, not as a failure. Rendering it gives the title
    // alone: an object name of spaces adds no "Обект:" line, and no summary is written.
    void emptyRecord()
    {
        const Analiz a = parse(QString());
        QVERIFY(a.dokumenti.isEmpty() && a.chasti.isEmpty());
        QCOMPARE(render(a, QStringLiteral("  ")), QStringLiteral("# Анализ на техническото предложение\n"));
        QCOMPARE(obobshtenieRed(a), QStringLiteral("без констатации в 0 анализа"));
    }

    // What render writes, parse reads back: texts in their written form,
    // positional ids, normalised severities.
    void renderThenParse()
    {
        Analiz a;
        a.dokumenti = {{QStringLiteral("тп.docx"), QStringLiteral("техническо предложение"),
                        QStringLiteral("ТЕХНИЧЕСКО\nПРЕДЛОЖЕНИЕ за изпълнение")},
                       {QStringLiteral("тс.pdf"), QStringLiteral("ТС на АПИ"), QStringLiteral("Обща част, раздел 1")}};
        // The title has a line break, the id is not the one its position gives, and the place
        // below has outer spaces and a blank line. Each of these must come back changed by the
        // round trip.
        Nahodka first = finding(QStringLiteral("Срокът\nсе различава"), QStringLiteral("висока"), QStringLiteral("В-07"));
        first.kade = QStringLiteral("  ТП, стр. 3\n\n   График, ред 12  ");
        first.risk = QStringLiteral("Отстраняване");
        Nahodka second = finding(QStringLiteral("Механизацията"), QStringLiteral("ниска"));
        // A risk of spaces only counts as none: no "Риск:" line is written for it, and it reads
        // back empty.
        second.risk = QStringLiteral("   ");
        Chast one = part(1, {first, second});
        one.obhvat = QStringLiteral("ТП и график\nред по ред");
        one.chisti = {{QStringLiteral("Срокове — етапи"), QStringLiteral("съвпадат")},
                      {QStringLiteral("Бригади"), QString()}};
        Chast two = part(2, {});
        two.chisti = {{QStringLiteral("Методиката"), QStringLiteral("наред")}};
        a.chasti = {one, two};

        const QString text = render(a, QStringLiteral("Път\nIII-5"));
        // The object name stands on one line, so its line break has become a space.
        QVERIFY(text.contains(QStringLiteral("\nОбект: Път III-5\n")));
        QVERIFY(!text.contains(QStringLiteral("Риск:  ")));
        const Analiz b = parse(text);

        QCOMPARE(b.dokumenti.size(), 2);
        QCOMPARE(b.dokumenti.at(0).fayl, QStringLiteral("тп.docx"));
        QCOMPARE(b.dokumenti.at(0).citat, QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ за изпълнение"));
        QCOMPARE(b.dokumenti.at(1).vid, QStringLiteral("ТС на АПИ"));
        QCOMPARE(b.chasti.size(), 2);
        const Chast &r1 = b.chasti.at(0);
        QCOMPARE(r1.nomer, 1);
        // Unlike a title, a scope keeps its line breaks.
        QCOMPARE(r1.obhvat, QStringLiteral("ТП и график\nред по ред"));
        QCOMPARE(r1.etalon, QStringLiteral("ТП"));
        QCOMPARE(r1.nahodki.size(), 2);
        // The finding went in as "В-07"; render numbers headings by position, so it is read back
        // as "В-01", and the second one, which had no id, as "В-02".
        QCOMPARE(r1.nahodki.at(0).id, QStringLiteral("В-01"));
        QCOMPARE(r1.nahodki.at(0).zaglavie, QStringLiteral("Срокът се различава"));
        QCOMPARE(r1.nahodki.at(0).tezhest, QStringLiteral("висока"));
        // Each line of the place is trimmed and the blank line between them is gone.
        QCOMPARE(r1.nahodki.at(0).kade, QStringLiteral("ТП, стр. 3\nГрафик, ред 12"));
        QCOMPARE(r1.nahodki.at(0).risk, QStringLiteral("Отстраняване"));
        QCOMPARE(r1.nahodki.at(0).preporaka, QStringLiteral("Да се уеднакви срокът."));
        QCOMPARE(r1.nahodki.at(1).id, QStringLiteral("В-02"));
        QCOMPARE(r1.nahodki.at(1).risk, QString());
        QCOMPARE(r1.chisti.size(), 2);
        // A check holding " — " is split at its first one.
        QCOMPARE(r1.chisti.at(0), Proverka(QStringLiteral("Срокове"), QStringLiteral("етапи — съвпадат")));
        // A check without a result is written as its bare name, with no dash after it, and so
        // reads back with an empty second half.
        QCOMPARE(r1.chisti.at(1), Proverka(QStringLiteral("Бригади"), QString()));
        QVERIFY(text.contains(QStringLiteral("\n- Бригади\n")));
        const Chast &r2 = b.chasti.at(1);
        QCOMPARE(r2.nomer, 2);
        QVERIFY(r2.nahodki.isEmpty());
        QCOMPARE(r2.chisti, QList<Proverka>({{QStringLiteral("Методиката"), QStringLiteral("наред")}}));
        // What was read once writes and reads back unchanged.
        const QString again = render(b, QStringLiteral("Път III-5"));
        // The first pass may change texts and ids, but from then on writing and reading must
        // settle. Otherwise each save of an untouched document would alter it.
        QCOMPARE(render(parse(again), QStringLiteral("Път III-5")), again);
        // A part without findings keeps its reference as written.
        QCOMPARE(parse(again).chast(2)->etalon, QStringLiteral("ТП"));
    }

    // One text made of odd cases for the reader. It is lenient: what it can't place is passed over
    // and the rest is still read. Refusing a bad document is left to the validation of the
    // document type.
    void readingRules()
    {
        const Analiz a = parse(QStringLiteral(
            "# Анализ на техническото предложение\n"
            "## Документи\n"
            "- a.pdf — ТС на АПИ — „Обща част“\n"
            "- b.pdf — чертеж — „x“\n"
            "## Анализ 2. Противоречия\n"
            "Обхват: първи ред\n"
            "втори ред\n"
            "Тежест: висока\n"
            "продължение след тежест\n"
            "### Д-05. Първа\n"
            "Обхват: не е на находката\n"
            "Тежест: ниска\n"
            "Тежест: средна\n"
            "Къде: ТП\n"
            "\n"
            "стр. 4\n"
            "### Проверки без открити противоречия\n"
            "- А — Б — В\n"
            "Къде: пропуска се\n"
            "## Анализ 12. Не е част\n"
            "### В-01. Изгубена\n"
            "## Анализ 4. Четвърта\n"
            "### С-01. Втора\n"
            "## Анализ 1\n"));
        // The line for b.pdf is dropped because "чертеж" is not one of the known kinds.
        QCOMPARE(a.dokumenti.size(), 1);
        QCOMPARE(a.dokumenti.at(0).citat, QStringLiteral("Обща част"));
        // Parts 2, 4 and 1 are kept, and heading 12 is not taken for part 1 with a stray digit.
        // Part 4 is read too, although validation refuses it.
        QCOMPARE(a.chasti.size(), 3);
        // Part 1 comes last in the text but first in the list, so parts are ordered by number. Its
        // heading has no title, which does no harm.
        QCOMPARE(a.chasti.at(0).nomer, 1);
        const Chast *d = a.chast(2);
        // A failed QVERIFY leaves the slot, so the pointer is not used below when the part is
        // absent.
        QVERIFY(d);
        // The scope goes on over the second line and ends at "Тежест:", a field that has no place
        // before the first finding; the line after that is not added either. The "Обхват:" inside
        // the finding leaves the part's scope alone.
        QCOMPARE(d->obhvat, QStringLiteral("първи ред\nвтори ред"));
        // "В-01" under heading 12 does not slip into this part, although it is the last valid part
        // before that heading.
        QCOMPARE(d->nahodki.size(), 1);
        // The reader keeps the id as written, even for a first finding numbered 05; only render
        // renumbers.
        QCOMPARE(d->nahodki.at(0).id, QStringLiteral("Д-05"));
        // When a field is repeated, the later value wins.
        QCOMPARE(d->nahodki.at(0).tezhest, QStringLiteral("средна"));
        // A blank line does not end a field, so "стр. 4" still belongs to the place.
        QCOMPARE(d->nahodki.at(0).kade, QStringLiteral("ТП\nстр. 4"));
        // After the checks heading the last finding is closed: the "Къде:" line there is neither a
        // check nor a new place for Д-05.
        QCOMPARE(d->chisti, QList<Proverka>({{QStringLiteral("А"), QStringLiteral("Б — В")}}));
        QCOMPARE(a.chast(4)->nahodki.size(), 1);
        QCOMPARE(a.chast(3), nullptr);
    }

    void oneLineSummary()
    {
        Analiz a;
        a.chasti = {part(1, {finding(QStringLiteral("Х"), QStringLiteral("ниска"))}), part(2, {})};
        QCOMPARE(obobshtenieRed(a), QStringLiteral("1 констатация в 2 анализа: 1 с ниска тежест"));
        // The finding with no severity is left out of the count. There are now four findings in
        // the two parts, but the line says 3: two high and one low.
        a.chasti[1].nahodki = {finding(QStringLiteral("А"), QStringLiteral("висока")),
                               finding(QStringLiteral("Б"), QStringLiteral("висока")),
                               finding(QStringLiteral("В"), QString())};
        QCOMPARE(obobshtenieRed(a),
                 QStringLiteral("3 констатации в 2 анализа: 2 с висока тежест, 1 с ниска тежест"));
    }

    // Counts agree with their nouns at 1, 2, 5 and 21, and "със" stands
    // before "средна".
    void countedSummary_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("result");
        QTest::newRow("1") << 1 << "1 констатация в 1 анализ: 1 със средна тежест"
                           << "Обобщен резултат от 1 проверка: 1 констатация в 1 анализ: 1 със средна тежест.";
        QTest::newRow("2") << 2 << "2 констатации в 2 анализа: 2 със средна тежест"
                           << "Обобщен резултат от 2 проверки: 2 констатации в 2 анализа: 2 със средна тежест.";
        QTest::newRow("5") << 5 << "5 констатации в 5 анализа: 5 със средна тежест"
                           << "Обобщен резултат от 5 проверки: 5 констатации в 5 анализа: 5 със средна тежест.";
        QTest::newRow("21") << 21 << "21 констатации в 21 анализа: 21 със средна тежест"
                            << "Обобщен резултат от 21 проверки: 21 констатации в 21 анализа: 21 със средна тежест.";
    }

    void countedSummary()
    {
        QFETCH(int, n);
        QFETCH(QString, line);
        QFETCH(QString, result);
        Analiz a;
        // Part numbers run up to 21 here; the summaries count the entries of the list and do not
        // ask whether such an analysis exists.
        for (int i = 0; i < n; ++i)
            a.chasti << part(i + 1, {finding(QStringLiteral("Х"), QStringLiteral("средна"))});
        QCOMPARE(obobshtenieRed(a), line);
        QVERIFY2(obobshtenie(a).contains(result), qPrintable(obobshtenie(a)));
        Analiz none;
        for (int i = 0; i < n; ++i)
            none.chasti << part(i + 1, {});
        // The expected text is cut from the row. For "1 констатация в 1 анализ: …" fields 3 to 4
        // between spaces are "1 анализ:", and the part before the colon is "1 анализ".
        QCOMPARE(obobshtenieRed(none), QStringLiteral("без констатации в ") + line.section(QLatin1Char(' '), 3, 4).section(QLatin1Char(':'), 0, 0));
    }

    // The verdict follows the highest severity; the road-agency line stands
    // while analysis 3 is missing.
    void verdict_data()
    {
        QTest::addColumn<QStringList>("severities");
        QTest::addColumn<int>("third");
        QTest::addColumn<QString>("verdict");
        // The high finding stands second, so a verdict taken from the first finding alone would
        // fail. In the third column 0 means that analysis 3 is not in the record.
        QTest::newRow("high") << QStringList{"ниска", "висока"} << 0
                              << "Оценка: в офертата има противоречия с висока тежест — преди подаване те трябва да се отстранят в оригиналния документ.";
        QTest::newRow("medium") << QStringList{"средна", "информативна"} << 3
                                << "Оценка: няма противоречия с висока тежест; констатациите със средна тежест могат да доведат до искане на разяснения — препоръчва се да се отстранят.";
        // A finding without severity does not raise the verdict.
        QTest::newRow("low only") << QStringList{"ниска", ""} << 3
                                  << "Оценка: не са открити противоречия с висока или средна тежест.";
    }
    void verdict()
    {
        QFETCH(QStringList, severities);
        QFETCH(int, third);
        QFETCH(QString, verdict);
        QList<Nahodka> findings;
        // The list's size before the append gives the id: В-01, then В-02.
        for (const QString &s : severities)
            findings << finding(QStringLiteral("Н"), s, QStringLiteral("В-0%1").arg(findings.size() + 1));
        Analiz a;
        a.chasti = {part(1, findings)};
        if (third)
            a.chasti << part(3, {});
        const QString block = obobshtenie(a);
        QVERIFY(block.endsWith(QLatin1Char('\n')));
        // The line break in front makes sure that the verdict starts a line of its own.
        QVERIFY2(block.contains(QLatin1Char('\n') + verdict), qPrintable(block));
        // Comparing with the condition tests both ways: the sentence must stand in the row without
        // part 3 and must be absent in the others.
        QCOMPARE(block.contains(QStringLiteral("\n\nСравнение с Техническата спецификация на АПИ не е правено — тя не е сред качените документи.\n")),
                 third == 0);
        // The road agency's document recorded, its analysis not yet written.
        a.dokumenti = {{QStringLiteral("ts.pdf"), QStringLiteral("ТС на АПИ"), QStringLiteral("Техническа спецификация")}};
        // The same record with the road agency's file listed: the sentence that it was not
        // uploaded would now be untrue, so another one takes its place, again only while part 3 is
        // missing.
        const QString recorded = obobshtenie(a);
        QVERIFY(!recorded.contains(QStringLiteral("не е сред качените документи")));
        QCOMPARE(recorded.contains(QStringLiteral("\n\nСравнение с Техническата спецификация на АПИ още не е правено — "
                                                  "тя е сред качените документи, но анализ 3 не е записан.\n")),
                 third == 0);
    }

    // The severity tables list only high and medium findings, by their stored
    // ids; the per-part columns count every recognised severity.
    void summaryTables()
    {
        Analiz a;
        a.chasti = {part(1, {finding(QStringLiteral("Висока | с черта"), QStringLiteral("висока"), QStringLiteral("В-01")),
                             finding(QStringLiteral("Ниска"), QStringLiteral("ниска"), QStringLiteral("В-03")),
                             finding(QStringLiteral("Празна"), QString(), QStringLiteral("В-04"))}),
                    part(2, {finding(QStringLiteral("Средна"), QStringLiteral("средна"), QStringLiteral("Д-01"))})};
        const QString block = obobshtenie(a);
        QVERIFY(block.startsWith(QStringLiteral("## Обобщение\n\nОбобщен резултат от 2 проверки: 3 констатации в 2 анализа: "
                                                "1 с висока тежест, 1 със средна тежест, 1 с ниска тежест.\n\n"
                                                "Таблица: Констатации по анализи и тежест\n")));
        // The columns are high, medium, low, informative and total. Part 1 has three findings but
        // a total of 2, since В-04 has no severity.
        QVERIFY(block.contains(QStringLiteral("| 1. Вътрешни противоречия в офертата | 1 | 0 | 1 | 0 | 2 |\n")));
        QVERIFY(block.contains(QStringLiteral("| 2. Противоречия с документацията на поръчката | 0 | 1 | 0 | 0 | 1 |\n")));
        QVERIFY(block.contains(QStringLiteral("| **Общо** | **1** | **1** | **1** | **0** | **3** |\n\n")));
        // A "|" in a title would open another table cell, so it is written as "/".
        QVERIFY(block.contains(QStringLiteral("Таблица: Констатации с висока тежест — поправят се първи\n| № | Констатация | Препоръка |\n|---|---|---|\n"
                                              "| В-01 | Висока / с черта | Да се уеднакви срокът. |\n\n")));
        QVERIFY(block.contains(QStringLiteral("Таблица: Констатации със средна тежест\n| № | Констатация | Препоръка |\n|---|---|---|\n"
                                              "| Д-01 | Средна | Да се уеднакви срокът. |\n\n")));
        // The low finding and the one without severity are counted or passed over above, but
        // neither is listed by id.
        QVERIFY(!block.contains(QStringLiteral("В-03")));
        QVERIFY(!block.contains(QStringLiteral("В-04")));
    }

    // A hand-edited document with a finding removed: the summary keeps the
    // stored ids, the headings are numbered by position.
    void idsAfterAHandEdit()
    {
        Analiz a;
        a.chasti = {part(1, {finding(QStringLiteral("А"), QStringLiteral("висока"), QStringLiteral("В-01")),
                             finding(QStringLiteral("Б"), QStringLiteral("висока"), QStringLiteral("В-03"))})};
        const QString text = render(a, QString());
        QVERIFY(text.contains(QStringLiteral("| В-03 | Б |")));
        QVERIFY(text.contains(QStringLiteral("### В-02. Б")));
        // Once the text is read back, the id comes from the heading, so the finding stored as В-03
        // is В-02 from here on.
        QCOMPARE(parse(text).chasti.at(0).nahodki.at(1).id, QStringLiteral("В-02"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included here, after the
// class; without it the meta-object would be missing at link time.
ZMO_TEST(TestAnalizRecord)
#include "tst_analizrecord.moc"
