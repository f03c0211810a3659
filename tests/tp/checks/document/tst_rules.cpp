/*
 * Pins the exact findings of the tp::p5 document checks: kind, severity, place, text and order,
 * compared as lists of strings built with line(). Most tests hand a text or a list of paragraphs
 * to a single check through run(), with a Vhod holding only the settings that the case needs.
 * fileProperties() and throughTheDriver() instead write a real package into the temporary
 * directory and call tp::p5::proveri(), so they cover reading and the order of the checks too.
 * Rows expecting an empty list matter as much as the others, since they mark where a rule must
 * stay silent.
 */
#include "checkrun.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using docxpaket::Docx;
using docxpaket::p;

using p5test::abzac;
using p5test::line;
using p5test::run;

// Qt Test runs each _data slot before the slot of the same name and then calls that slot once per
// row. Columns are fetched by name and type, so a change to addColumn must be repeated in the
// matching QFETCH. Q_OBJECT in a .cpp file is also why the .moc file is included at the end.
class TestP5Pravila : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One object serves all the rows, so this counter keeps growing and gives each
    // fileProperties() row a package of its own in m_dir.
    int m_count = 0;

private Q_SLOTS:
    void fileProperties_data()
    {
        QTest::addColumn<QStringList>("props"); // file, element, value triples
        // This column and the next go to Vhod::svoi and Vhod::chuzhdi. A name from the first makes
        // a value acceptable, a name from the second makes it an error.
        QTest::addColumn<QStringList>("svoi");
        QTest::addColumn<QStringList>("chuzhdi");
        QTest::addColumn<QStringList>("findings");
        const QString vid = QStringLiteral("Свойства на файла");
        // The title lacks the name „Тест“ and still passes: a generic title needs no own name, and
        // capitals make no difference to it.
        QTest::newRow("generic title") << QStringList{"core", "dc:title", "Техническо ПРЕДЛОЖЕНИЕ"} << QStringList{"Тест"}
                                       << QStringList() << QStringList();
        QTest::newRow("generic beginning, more on the line")
            << QStringList{"core", "dc:title", "Предложение за изпълнение на поръчка 5"} << QStringList() << QStringList()
            << QStringList();
        // The exemption for a generic beginning ends at the line break. With a second line the
        // value is reported, and the finding quotes it whole, break included.
        QTest::newRow("generic beginning, a second line")
            << QStringList{"core", "dc:title", "Предложение за изпълнение\nна Ремонт"} << QStringList() << QStringList()
            << QStringList{line(vid, tp::p5::kVnimanie,
                                "„Предложение за изпълнение\nна Ремонт“ – провери дали е на ТАЗИ поръчка/участник",
                                "свойства на файла (title)")};
        QTest::newRow("a title of another order")
            << QStringList{"core", "dc:title", "Ремонт на ДГ „Слънце“"} << QStringList{"Тест"} << QStringList()
            << QStringList{line(vid, tp::p5::kVnimanie,
                                "„Ремонт на ДГ „Слънце““ – провери дали е на ТАЗИ поръчка/участник",
                                "свойства на файла (title)")};
        // „Тест“ is found in „ТЕСТ ЕООД“, so own names are matched without regard to case and as
        // part of a longer value.
        QTest::newRow("own name in other case")
            << QStringList{"app", "Company", "ТЕСТ ЕООД"} << QStringList{"Тест"} << QStringList() << QStringList();
        // Long values are cut in the finding. "python-docx " takes 12 characters, so 68 of the 100
        // letters remain and the quoted part is 80 long.
        QTest::newRow("generator trace")
            << QStringList{"core", "cp:keywords", "python-docx " + QString(100, u'я')} << QStringList() << QStringList()
            << QStringList{line(vid, tp::p5::kGreshka, "„python-docx " + QString(68, u'я') + "“ – служебен текст",
                                "свойства на файла (keywords)")};
        // The same trace as above in a property the check does not look at gives nothing, so the
        // search is bound to certain property names.
        QTest::newRow("trace outside the examined names")
            << QStringList{"app", "Template", "python-docx"} << QStringList() << QStringList() << QStringList();
        // Two hits of one foreign name, in different case, make one finding for the property. Its
        // text is the whole value and its kind is the foreign-name one, not that of the other
        // rows.
        QTest::newRow("foreign name twice in the creator")
            << QStringList{"core", "dc:creator", "Пловдив и ПЛОВДИВ"} << QStringList() << QStringList{"Пловдив"}
            << QStringList{line("Чуждо име", tp::p5::kGreshka, "Пловдив и ПЛОВДИВ", "свойства на файла (creator)")};
        // Application is set first but reported second: the order of findings is fixed by the
        // check and not by the order in the package.
        QTest::newRow("application stamp comes last")
            << QStringList{"app", "Application", "Microsoft Macintosh Word", "app", "Company", "Друга фирма"}
            << QStringList{"Тест"} << QStringList()
            << QStringList{line(vid, tp::p5::kVnimanie, "„Друга фирма“ – провери дали е на ТАЗИ поръчка/участник",
                                "свойства на файла (Company)"),
                           line(vid, tp::p5::kVnimanie, "Microsoft Macintosh Word", "свойства на файла (Application)")};
        // Unlike titles and names, the application stamp is compared with case.
        QTest::newRow("stamp in lower case") << QStringList{"app", "Application", "microsoft macintosh word"}
                                             << QStringList() << QStringList() << QStringList();
    }

    // Through the whole run on a real package: the properties come from
    // docProps, and no other check speaks on the plain body.
    void fileProperties()
    {
        QFETCH(QStringList, props);
        QFETCH(QStringList, svoi);
        QFETCH(QStringList, chuzhdi);
        QFETCH(QStringList, findings);
        // sadarzhanie() has to stay in the body. throughTheDriver() builds one without it and gets
        // a „Съдържание“ finding, which would break the rows here.
        Docx docx(p(QStringLiteral("Обща част.")) + p5test::sadarzhanie());
        // Walks the triples: six strings give i = 0 and i = 3. The bound i + 2 leaves out an
        // incomplete triple at the end instead of reading past the list.
        for (int i = 0; i + 2 < props.size(); i += 3)
            docx.svoistvo(props.at(i), props.at(i + 1), props.at(i + 2));
        tp::p5::Vhod vhod;
        vhod.docx = m_dir.filePath(QStringLiteral("sv%1.docx").arg(++m_count));
        vhod.svoi = svoi;
        vhod.chuzhdi = chuzhdi;
        // QVERIFY leaves the slot on failure, so the run below never starts on a package that was
        // not written.
        QVERIFY(docxpaket::zapishi(vhod.docx, docx.paket()));
        const tp::p5::Rezultat r = tp::p5::proveri(vhod);
        QStringList out;
        // The joined layout must equal that of line(), although line() takes the text before the
        // place. Nothing is sorted, so the order of findings is tested as well.
        for (const tp::p5::Nahodka &n : r.nahodki)
            out << QStringList{n.vid, n.tezhest, n.kade, n.tekst}.join(QStringLiteral(" | "));
        QCOMPARE(out, findings);
    }

    // The words mix look-alike Latin and Cyrillic letters on purpose. Retyping one in a single
    // alphabet leaves the row looking the same but takes away what it tests.
    void mixedAlphabets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("task"); // a schedule task name; empty for no schedule
        QTest::addColumn<QStringList>("findings");
        const QString err = QStringLiteral("Смесени азбуки");
        const QString rev = QStringLiteral("Смесени азбуки (като в КСС)");
        QTest::newRow("Latin o in a Cyrillic word")
            << "Полагане на бетoн" << QString()
            << QStringList{line(err, tp::p5::kGreshka, "„бетoн“: Полагане на бетoн")};
        // The same text as in the row above, but the word now stands in a schedule task. The
        // finding stays, with another kind and as a warning instead of an error.
        QTest::newRow("verbatim from the schedule")
            << "Полагане на бетoн" << "Полагане на бетoн"
            << QStringList{line(rev, tp::p5::kVnimanie,
                                "„бетoн“ – дословно от наименованието в графика/КСС: Полагане на бетoн")};
        // This row and the next fix how far case may differ. „БЕТOН“ in the schedule covers
        // „бетoн“ but not „Бетoн“, so a plain case-insensitive comparison would be wrong: it would
        // turn the next row's error into a warning.
        QTest::newRow("schedule in capitals, proposal in lower case")
            << "бетoн" << "БЕТOН" << QStringList{line(rev, tp::p5::kVnimanie, "„бетoн“ – дословно от наименованието в графика/КСС: бетoн")};
        QTest::newRow("schedule in capitals, proposal capitalised")
            << "Бетoн" << "БЕТOН" << QStringList{line(err, tp::p5::kGreshka, "„Бетoн“: Бетoн")};
        // „kW-часа“ has both alphabets, but on different sides of a hyphen, and is not reported.
        QTest::newRow("single-alphabet words") << "Iз-1971, 30 MPa, kW-часа, бетон C25/30" << QString()
                                               << QStringList();
        // Two equal strings are expected because each occurrence is reported. Merging duplicates
        // would fail this row.
        QTest::newRow("every occurrence")
            << "Pемонт и Pемонт" << QString()
            << QStringList{line(err, tp::p5::kGreshka, "„Pемонт“: Pемонт и Pемонт"),
                           line(err, tp::p5::kGreshka, "„Pемонт“: Pемонт и Pемонт")};
    }

    void mixedAlphabets()
    {
        QFETCH(QString, text);
        QFETCH(QString, task);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // Without a task the schedule keeps its default state. Otherwise it is the smallest one
        // the rows need: a „zadachi“ array with one object that has an „ime“.
        if (!task.isEmpty())
            vhod.grafik = QJsonObject{{"zadachi", QJsonArray{QJsonObject{{"ime", task}}}}};
        QCOMPARE(run(tp::p5::proveriAzbuki, text, vhod), findings);
    }

    // Words of the bill of quantities count as well, read through the run's
    // reader.
    void mixedAlphabetsFromTheBill()
    {
        const QString kss = m_dir.filePath(QStringLiteral("kss.txt"));
        QFile f(kss);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("1. Полагане на бетoн м3 12\n").toUtf8());
        // The file must be closed before run(), since QFile buffers writes and the check opens the
        // path on its own. Vhod::grafik is left unset, so the warning below can come only from
        // this file.
        f.close();
        tp::p5::Vhod vhod;
        vhod.kss = kss;
        QCOMPARE(run(tp::p5::proveriAzbuki, QStringLiteral("Полагане на бетoн"), vhod),
                 QStringList{line(QStringLiteral("Смесени азбуки (като в КСС)"), tp::p5::kVnimanie,
                                  QStringLiteral("„бетoн“ – дословно от наименованието в графика/КСС: Полагане на бетoн"))});
    }

    // Covers ordinals and fractional counts together, as one check reports both. The corrected
    // form in a finding always has a hyphen and the ending that fits the number.
    void numberWriting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        const QString ord = QStringLiteral("Поредно числително");
        QTest::newRow("no hyphen, right ending") << "3ти етап"
                                                 << QStringList{line(ord, tp::p5::kGreshka, "„3ти“ → „3-ти“: 3ти етап")};
        // Both faults are mended in one suggestion: the hyphen is added and the ending changed, so
        // „2ви“ becomes „2-ри“ and not „2-ви“.
        QTest::newRow("no hyphen, wrong ending") << "2ви етап"
                                                 << QStringList{line(ord, tp::p5::kGreshka, "„2ви“ → „2-ри“: 2ви етап")};
        QTest::newRow("space and hyphen") << "5 -ти ден"
                                          << QStringList{line(ord, tp::p5::kGreshka, "„5 -ти“ → „5-и“: 5 -ти ден")};
        // The ending does not follow from the last digit alone: 11 takes „и“, while 21 in the row
        // of right forms takes „ви“.
        QTest::newRow("hyphen, wrong ending") << "11-ти клас"
                                              << QStringList{line(ord, tp::p5::kGreshka, "„11-ти“ → „11-и“: 11-ти клас")};
        QTest::newRow("glued и") << "5и ден" << QStringList{line(ord, tp::p5::kGreshka, "„5и“ → „5-и“: 5и ден")};
        QTest::newRow("right forms") << "21-ви ден, 3-ти етап, 5-и ден, 100-ен ден и 2-рият ред" << QStringList();
        // A space without a hyphen means the conjunction, so „5 и ден“ passes while the glued „5и
        // ден“ above does not.
        QTest::newRow("number and the word и") << "5 и ден" << QStringList();
        // The word after the number decides whether the rule applies at all. Before „вариант“ even
        // the form without a hyphen is left alone, though „3ти етап“ is an error.
        QTest::newRow("noun outside the list") << "3-ти вариант и 3ти вариант" << QStringList();
        QTest::newRow("five digits") << "12345ти ден" << QStringList();
        // The ordinal stands last in the text but is reported first, so ordinals are handled
        // before counts. The quoted „2.0 работник“ stops at the stem although the text has
        // „работника“.
        QTest::newRow("fractional counts, ordinals first")
            << "3,0 бр. и 2.0 работника за 3ти етап"
            << QStringList{line(ord, tp::p5::kGreshka, "„3ти“ → „3-ти“: 3,0 бр. и 2.0 работника за 3ти етап"),
                           line("Дробна бройка", tp::p5::kGreshka, "„3,0 бр.“: 3,0 бр. и 2.0 работника за 3ти етап"),
                           line("Дробна бройка", tp::p5::kGreshka, "„2.0 работник“: 3,0 бр. и 2.0 работника за 3ти етап")};
        // A count is reported for a single zero after the separator, as in „3,0“ above. A real
        // fraction, a whole number and „2.00“ pass.
        QTest::newRow("whole and real counts") << "3,5 бр., 30 бр. и 2.00 бр." << QStringList();
    }

    void numberWriting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QCOMPARE(run(tp::p5::proveriPoredniIDrobni, text), findings);
    }

    void decimalPoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("point before a unit")
            << "1.5 м" << QStringList{line("Десетична точка", tp::p5::kVnimanie, "„1.5 м“ → запетая: 1.5 м")};
        // Each number gets a finding of its own, while the text after the colon is the whole
        // paragraph both times.
        QTest::newRow("cubic metres and tonnes")
            << "2.25 м3 и 0.5 т"
            << QStringList{line("Десетична точка", tp::p5::kVnimanie, "„2.25 м3“ → запетая: 2.25 м3 и 0.5 т"),
                           line("Десетична точка", tp::p5::kVnimanie, "„0.5 т“ → запетая: 2.25 м3 и 0.5 т")};
        // Numbers after „т.“ and „чл.“ are references to points and articles, so the point in them
        // stays right even when a letter that could be a unit follows.
        QTest::newRow("after a reference") << "т. 1.5 м и чл. 3.2 т" << QStringList();
        // Each part breaks one condition: „мм“ is not an accepted unit, „1,5“ already has a comma,
        // and „1.2.3“ is a section number from which „2.3 м“ must not be picked out.
        QTest::newRow("not a unit, a comma, three parts") << "1.5 мм, 1,5 м и 1.2.3 м" << QStringList();
    }

    void decimalPoint()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QCOMPARE(run(tp::p5::proveriDesetichnaTochka, text), findings);
    }

    void category_data()
    {
        QTest::addColumn<QString>("kategoria");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QStringList>("notes");
        const QString vid = QStringLiteral("Категория/въвеждане");
        const QString permit = QStringLiteral("След завършване ще се издаде Разрешение за ползване на строежа.");
        // For this category the permit is the error and the certificate is the right document. The
        // row for category 2 below expects the reverse.
        QTest::newRow("permit at category V")
            << "V" << permit
            << QStringList{line(vid, tp::p5::kGreshka,
                                "при V категория: „Разрешение за ползване“ – само удостоверение за въвеждане в "
                                "експлоатация (чл. 177, ал. 3 ЗУТ): " + permit)}
            << QStringList();
        // The setting is trimmed and shown in capitals, so " iv " appears as IV. The phrase is
        // found in any case but quoted as written.
        QTest::newRow("trimmed, any case") << " iv " << "разрешение за ползване"
                                           << QStringList{line(vid, tp::p5::kGreshka,
                                                               "при IV категория: „разрешение за ползване“ – само "
                                                               "удостоверение за въвеждане в експлоатация (чл. 177, "
                                                               "ал. 3 ЗУТ): разрешение за ползване")}
                                           << QStringList();
        // None of these may count: a permit for something else, a permit offered as an alternative
        // to the certificate, a negated act, and „165“, which merely begins with 16.
        QTest::newRow("other permits, alternative, negated")
            << "IV"
            << "Разрешение за ползване (РП); разрешение за ползване на пътя; удостоверение за въвеждане в експлоатация "
               "или разрешение за ползване; Не се съставя Акт обр. 16; Акт 165"
            << QStringList() << QStringList();
        // An Arabic numeral is accepted and behaves like its Roman form, but the message repeats
        // it as given: „4“, not IV.
        QTest::newRow("act 16 forms")
            << "4" << "Протокол обр. №16"
            << QStringList{line(vid, tp::p5::kGreshka,
                                "при 4 категория: „Протокол обр. №16“ – само удостоверение за въвеждане в "
                                "експлоатация (чл. 177, ал. 3 ЗУТ): Протокол обр. №16")}
            << QStringList();
        // Only the mention outside the brackets is reported. The excerpt shows this: it reaches 40
        // characters back from the phrase, which starts at offset 46, so the first 6 characters
        // are dropped and replaced by an ellipsis.
        QTest::newRow("certificate at category 2")
            << "2" << "(удостоверение за въвеждане в експлоатация) и удостоверение за въвеждане в експлоатация"
            << QStringList{line(vid, tp::p5::kGreshka,
                                "при 2 категория се издава Разрешение за ползване (ДНСК): …оверение за въвеждане в "
                                "експлоатация) и удостоверение за въвеждане в експлоатация")}
            << QStringList();
        // In category VI a negated mention is reported as well, unlike in IV above, but only as a
        // warning.
        QTest::newRow("category VI, negated too")
            << "VI" << "не е нужно разрешение за ползване"
            << QStringList{line(vid, tp::p5::kVnimanie,
                                "при VI категория строежът не се въвежда в експлоатация – проверете текста: не е нужно "
                                "разрешение за ползване")}
            << QStringList();
        // The value must be the bare numeral. With a word after it the check gives a note instead
        // of findings, so a mistyped option does not pass for a clean document.
        QTest::newRow("not recognised") << "IV категория" << permit << QStringList()
                                        << QStringList{"ВНИМАНИЕ: --kategoria „IV категория“ не е разпозната (I, II, "
                                                       "III, IV, V или VI) – проверката за категорията не е направена."};
    }

    void category()
    {
        QFETCH(QString, kategoria);
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QFETCH(QStringList, notes);
        tp::p5::Vhod vhod;
        vhod.kategoria = kategoria;
        // run() fills this list with the notes of the check. It is compared in each row, so an
        // unexpected note fails even where the findings are right.
        QStringList got;
        QCOMPARE(run(tp::p5::proveriKategoria, text, vhod, &got), findings);
        QCOMPARE(got, notes);
    }

    void procurement_data()
    {
        QTest::addColumn<QString>("vazlagane");
        QTest::addColumn<QString>("protokol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QStringList>("notes");
        const QString vid = QStringLiteral("Вид на възлагането");
        const QString prot2 = QStringLiteral(
            "Протокол обр. 2 за откриване на строителна площадка и определяне на строителна линия и ниво");
        // The start of prot2 as a finding shows it: the 15 characters of „Протокол обр. 2“, 40
        // more after them, then an ellipsis. Changing prot2 means changing this too.
        const QString excerpt = QStringLiteral("Протокол обр. 2 за откриване на строителна площадка и о…");
        // One sentence breaks two rules, for the construction line and for the protocol form, and
        // gives two warnings with excerpts around different places.
        QTest::newRow("repair, no protocol")
            << " REMONT " << QString() << prot2
            << QStringList{line(vid, tp::p5::kVnimanie,
                                "ремонт в съществуващи граници – обикновено Протокол обр. 2а, без строителна линия и "
                                "ниво; ако договорът изисква обр. 2 – подайте --protokol 2: …на строителна площадка и "
                                "определяне на строителна линия и ниво"),
                           line(vid, tp::p5::kVnimanie,
                                "при ремонт обикновено е Протокол обр. 2а – провери договора: " + excerpt)}
            << QStringList();
        // An explicit protocol overrides what is usual for the kind: both warnings of the row
        // above vanish and the mention of 2а becomes the error.
        QTest::newRow("repair, contract asks form 2")
            << "remont" << "2" << prot2 + ". Протокол обр. 2а"
            << QStringList{line(vid, tp::p5::kGreshka,
                                "договорът изисква Протокол обр. 2: …не на строителна линия и ниво. Протокол обр. 2а")}
            << QStringList();
        // The form may be given with a Latin letter and still accepts the Cyrillic 2а in the text.
        // The one error is for the plain 2.
        QTest::newRow("new, contract asks 2a in Latin")
            << "nov" << "2a" << "Протокол обр. 2 и Протокол обр. 2а"
            << QStringList{line(vid, tp::p5::kGreshka,
                                "договорът изисква Протокол обр. 2а: Протокол обр. 2 и Протокол обр. 2а")}
            << QStringList();
        // Two findings for three candidates: „нефургон“ has the word inside it, not at its start,
        // and is passed over.
        QTest::newRow("assignment letter, cabins")
            << "vazlagatelno" << QString() << "фургони, нефургон, битови контейнери"
            << QStringList{line(vid, tp::p5::kGreshka,
                                "възлагателно писмо/текущ ремонт – мобилни екипи, без фургони и временна база: "
                                "фургони, нефургон, битови контейнери"),
                           line(vid, tp::p5::kGreshka,
                                "възлагателно писмо/текущ ремонт – мобилни екипи, без фургони и временна база: "
                                "фургони, нефургон, битови контейнери")}
            << QStringList();
        // The digit 2 must stand alone as the form number. Forms 2.1 and 22, and a 2 with a
        // separate letter after it, are not taken for form 2.
        QTest::newRow("protocol forms PROT2 refuses")
            << "remont" << QString() << "Протокол обр. 2.1, протокол образец № 22 и протокол обр. 2 а"
            << QStringList() << QStringList();
        QTest::newRow("unknown kind") << "xyz" << QString() << prot2 << QStringList()
                                      << QStringList{"ВНИМАНИЕ: --vazlagane „xyz“ не е разпознат (nov, remont, "
                                                     "vazlagatelno, dostavka) – проверката за вида на възлагането не е "
                                                     "направена."};
        // With a protocol given, its rule works even though the kind is unknown, and the note from
        // the row above is not expected.
        QTest::newRow("unknown kind with a protocol")
            << "xyz" << "2" << "обр.2a"
            << QStringList{line(vid, tp::p5::kGreshka, "договорът изисква Протокол обр. 2: обр.2a")} << QStringList();
    }

    void procurement()
    {
        QFETCH(QString, vazlagane);
        QFETCH(QString, protokol);
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QFETCH(QStringList, notes);
        tp::p5::Vhod vhod;
        vhod.vazlagane = vazlagane;
        vhod.protokol = protokol;
        QStringList got;
        QCOMPARE(run(tp::p5::proveriVazlagane, text, vhod, &got), findings);
        QCOMPARE(got, notes);
    }

    // The contract's protocol changes the rules of one run only.
    void procurementRulesPerRun()
    {
        tp::p5::Vhod vhod;
        vhod.vazlagane = QStringLiteral("nov");
        vhod.protokol = QStringLiteral("2а");
        QCOMPARE(run(tp::p5::proveriVazlagane, QStringLiteral("обр. 2а"), vhod), QStringList());
        // Reuses the same Vhod with only the protocol removed. If the first run had left its
        // exception behind, the form would still be accepted here and the size would be 0.
        vhod.protokol.clear();
        QCOMPARE(run(tp::p5::proveriVazlagane, QStringLiteral("обр. 2а"), vhod).size(), 1);
    }

    void forbidden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        const QString vid = QStringLiteral("Забранен израз");
        QTest::newRow("marker") << "!!!" << QStringList{line(vid, tp::p5::kGreshka, "необработен маркер: !!!")};
        // A reference to a standard beside the vague phrase makes it acceptable. The next row has
        // the phrase without one and gets a warning.
        QTest::newRow("next to a standard") << "…съгласно БДС EN 206 и други подобни" << QStringList();
        QTest::newRow("vague phrase alone")
            << "Материали и други подобни"
            << QStringList{line(vid, tp::p5::kVnimanie, "общ израз вместо изброяване: Материали и други подобни")};
        // The quotation mark is never closed, yet the phrase after it already counts as quoted.
        QTest::newRow("inside an open quotation") << "„Така виж по-горе" << QStringList();
        // After C++ escaping the text holds the path first with two backslashes and then with one.
        // The paragraph gets one finding.
        QTest::newRow("local paths")
            << "C:\\\\Users и C:\\Users"
            << QStringList{line(vid, tp::p5::kGreshka, "локален път към файл: C:\\\\Users и C:\\Users")};
        QTest::newRow("dots before a page number") << "...... 12" << QStringList();
        // The threshold lies between this row and the one above: six dots before a number are a
        // leader in a contents list, seven are a blank to fill in.
        QTest::newRow("seven dots before a number")
            << "....... 12" << QStringList{line(vid, tp::p5::kGreshka, "празно място за попълване: ....... 12")};
        // The word opens the second line and not the paragraph, so line starts inside a paragraph
        // count too. With a number, as in „Таблица 3:“ below, it is an ordinary caption.
        QTest::newRow("Markdown table line")
            << "Текст\nТаблица: Обобщение"
            << QStringList{line(vid, tp::p5::kGreshka, "Markdown ред „Таблица:“ в текста: Текст\nТаблица: Обобщение")};
        QTest::newRow("caption without description")
            << "Фигура 3. фигура 3"
            << QStringList{line(vid, tp::p5::kGreshka, "надпис на фигура без описание: Фигура 3. фигура 3")};
        QTest::newRow("described caption, XXL, numbered table") << "Фигура 3. План; XXL; Таблица 3: Обобщение"
                                                                << QStringList();
        // „xx“ stands between the two markers but is reported after both: all hits of one pattern
        // come before those of the next. The two equal findings must both remain.
        QTest::newRow("paragraph by paragraph, table order, no merging")
            << "!!! xx !!!"
            << QStringList{line(vid, tp::p5::kGreshka, "необработен маркер: !!! xx !!!"),
                           line(vid, tp::p5::kGreshka, "необработен маркер: !!! xx !!!"),
                           line(vid, tp::p5::kGreshka, "незаменен шаблон: !!! xx !!!")};
    }

    void forbidden()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QCOMPARE(run(tp::p5::proveriZabraneni, text), findings);
    }

    void volume_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("pages"); // -1: no page counter, -2: a counter that cannot count
        QTest::addColumn<QStringList>("findings");
        const QString unknown = line("Обем", tp::p5::kVnimanie, "броят на страниците не е определен – провери ръчно",
                                     "документ");
        // A limit of 0 switches the check off, however many pages there are.
        QTest::newRow("no limit") << 0 << 500 << QStringList();
        // The limit itself is still allowed; the first error comes at 51 pages in the next row.
        QTest::newRow("at the limit") << 50 << 50 << QStringList();
        QTest::newRow("over the limit")
            << 50 << 51
            << QStringList{line("Обем", tp::p5::kGreshka, "51 страници при ограничение 50 (01, раздел 12)", "документ")};
        QTest::newRow("no page counter") << 50 << -1 << QStringList{unknown};
        QTest::newRow("counter gives nothing") << 50 << -2 << QStringList{unknown};
    }

    void volume()
    {
        QFETCH(int, limit);
        QFETCH(int, pages);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // No such file is created. The name only has to reach the counter below, which stands in
        // for real page counting.
        vhod.docx = QStringLiteral("tp.docx");
        vhod.ogranichenieStranici = limit;
        // For -1 the function stays unset, which is a different case from a counter that returns
        // nothing, though both must give the same warning.
        if (pages != -1)
            vhod.broiStranici = [pages](const QString &path) -> std::optional<int> {
                // Checking the path proves that the check hands over Vhod::docx. Any other path
                // would give the unknown-count warning and fail the rows at 50 and 51 pages.
                if (pages < 0 || path != QLatin1String("tp.docx"))
                    return std::nullopt;
                return pages;
            };
        QCOMPARE(run(tp::p5::proveriObem, {abzac(QStringLiteral("Текст"))}, vhod), findings);
    }

    void pageNumbersAndFidic()
    {
        // Only the first paragraph is a leftover page number. The next ones each miss one
        // condition: five digits, a letter, a table cell, a footer, alternative text. The last two
        // test the term, which must be found in a footer as well, but not in lower case, in
        // capitals, in the plural or inside a longer word.
        const QList<tp::p5::Abzac> abzaci{
            abzac(QStringLiteral(" 12 ")),
            abzac(QStringLiteral("12345")),
            abzac(QStringLiteral("12а")),
            abzac(QStringLiteral("12"), QStringLiteral("таблица"), QStringLiteral("word/document.xml"), true),
            abzac(QStringLiteral("12"), QStringLiteral("footer1"), QStringLiteral("word/footer1.xml")),
            abzac(QStringLiteral("12"), QStringLiteral("текст (алтернативен текст)")),
            abzac(QStringLiteral("Инженерът одобрява. Инженера"), QStringLiteral("footer1"),
                  QStringLiteral("word/footer1.xml")),
            abzac(QStringLiteral("инженерът, ИНЖЕНЕР, Инженери, Инженерство и главният инженер")),
        };
        // The number is quoted without its spaces. The two forms of the term give separate
        // findings in text order, each with the footer as its place.
        QCOMPARE(run(tp::p5::proveriOstatatsi, abzaci),
                 (QStringList{line("Остатък от източника", tp::p5::kGreshka,
                                   "абзац само с число „12“ – номер на страница от PDF"),
                              line("Термин по ФИДИК", tp::p5::kVnimanie,
                                   "„Инженерът“ – само при договор по ФИДИК; при договор по ЗУТ – строителният "
                                   "надзор/Възложителят: Инженерът одобрява. Инженера",
                                   "footer1"),
                              line("Термин по ФИДИК", tp::p5::kVnimanie,
                                   "„Инженера“ – само при договор по ФИДИК; при договор по ЗУТ – строителният "
                                   "надзор/Възложителят: Инженерът одобрява. Инженера",
                                   "footer1")}));
    }

    // The checks run from the driver in its order on a real package, and
    // their notes reach the result.
    void throughTheDriver()
    {
        tp::p5::Vhod vhod;
        vhod.docx = m_dir.filePath(QStringLiteral("drv.docx"));
        // This value and the next are unknown on purpose: each makes its check leave a note and no
        // finding.
        vhod.kategoria = QStringLiteral("IV категория");
        vhod.vazlagane = QStringLiteral("xyz");
        // A limit without a page counter brings the „Обем“ warning, which shows where that check
        // stands in the order.
        vhod.ogranichenieStranici = 10;
        // The short body sets off three checks at once: the Latin letter in the first word, the
        // decimal point before a unit and the marker. Leaving out sadarzhanie() adds „Съдържание“.
        QVERIFY(docxpaket::zapishi(vhod.docx, Docx(p(QStringLiteral("Бетoн 1.5 м !!!"))).paket()));
        const tp::p5::Rezultat r = tp::p5::proveri(vhod);
        QStringList vidove;
        for (const tp::p5::Nahodka &n : r.nahodki)
            vidove << n.vid;
        // Compares kinds only, since the wording is covered by the tests above. A new check in the
        // driver that reacts to this body has to be added here in its place.
        QCOMPARE(vidove, (QStringList{"Смесени азбуки", "Десетична точка", "Обем", "Забранен израз", "Съдържание"}));
        // Must come before the at() calls: QCOMPARE leaves the slot when the size is wrong, so
        // they never index past the end.
        QCOMPARE(r.belezhki.size(), 2);
        QVERIFY(r.belezhki.at(0).startsWith(QStringLiteral("ВНИМАНИЕ: --kategoria „IV категория“")));
        QVERIFY(r.belezhki.at(1).startsWith(QStringLiteral("ВНИМАНИЕ: --vazlagane „xyz“")));
    }
};

ZMO_TEST(TestP5Pravila)

#include "tst_rules.moc"
