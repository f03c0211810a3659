// The inquiry's text form, names and quantity text, and its document kind in
// a real order store.
#include "domains/zap/inquiry.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"
#include "zapfixture.h"

#include <QFile>
#include <QTest>

using namespace zap;

namespace {

// An inquiry with every part filled, in the form the tool writes.
Zapitvane fullInquiry()
{
    // The scope is set again in the exact form parse() gives back, without stray blanks, so that
    // roundTrip() can compare the two structs field for field. A value the text form would
    // normalise does not belong here; such values go to normalisedOnTheWay().
    Zapitvane z = zapfix::roofInquiry();
    z.obhvat = QStringLiteral("Цялата хидроизолация\nбез ламарините");
    z.srok_oferta = QStringLiteral("15.05.2025");
    z.validnost = QStringLiteral("60 дни");
    z.kontakt = QStringLiteral("инж. Петров, 0888 123 456");
    // The empty line between the two dates must survive reading, so a blank line does not end a
    // section.
    z.srokove = QStringLiteral("Начало: 01.06.2025\n\nКрай: 30.06.2025");
    // 0.125 has three decimals, which is as many as the text form keeps, so the number comes back
    // equal. A fourth decimal would be rounded and break the comparison in roundTrip().
    z.pozicii << Pozicia{QStringLiteral("2.2"), QStringLiteral("Грунд"), QStringLiteral("кг"), 0.125, QString()};
    z.zadalzhenia = {{QStringLiteral("З-01"), QStringLiteral("Подизпълнителят осигурява\nскеле по фасадата."),
                      QStringLiteral("Договор, чл. 5"), QStringLiteral("dogovor.pdf"),
                      QStringLiteral("изпълнителят осигурява скеле")}};
    z.iziskvania = {{QStringLiteral("И-01"), QStringLiteral("Мембрана с дебелина 4 мм."),
                     QStringLiteral("Спецификация, т. 3.2"), QStringLiteral("tehnicheska.docx"),
                     QStringLiteral("дебелина не по-малка от 4 мм")}};
    // One figure for each kind of source: the first gives an assembly with sheet 1 and clip 2, the
    // second a drawing's name. Neither has both, because a figure with both loses one of them on
    // the way through the text.
    z.figuri = {{QStringLiteral("Ф-01"), QStringLiteral("Обшивка при борда"), QStringLiteral("m"), 1, 2, {},
                 QStringLiteral("Как се обръща мембраната\nпо борда.")},
                {QStringLiteral("Ф-02"), QStringLiteral("Схема на улука"), {}, 0, 0, QStringLiteral("ulk"),
                 QStringLiteral("Наклон към воронките.")}};
    // Page 0 means that no page is given: the first line is written with "стр. 3", the second
    // without a page, and reading turns the absent page back into 0.
    z.chertezhi = {{QStringLiteral("plan.pdf"), 3, QStringLiteral("Разрез")},
                   {QStringLiteral("detaili.pdf"), 0, QStringLiteral("Всички детайли")}};
    return z;
}

} // namespace

class TestZapText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderOfTheExample()
    {
        const QString text = render(zapfix::roofInquiry());
        // The whole text is compared, so this also shows that empty parts leave no heading behind:
        // with no obligations, figures or terms in the example, only the scope and the positions
        // are written.
        QCOMPARE(text, QStringLiteral("# Запитване за оферта: Хидроизолация на покрив\n\nОбект: Училище\n\n"
                                      "## Обхват\n\nЦялата хидроизолация\nбез ламарините\n\n## Позиции\n\n"
                                      "Източник: КСС.csv\n| № | Наименование | М-ка | К-во | Група |\n"
                                      "|---|---|---|---|---|\n| 2.1 | Битумна мембрана | м2 | 540 | Покрив |\n"));
        // Reading back gives the fixture with its scope as the text shows it, so the scope is the
        // one field set anew before the structs are compared.
        Zapitvane expected = zapfix::roofInquiry();
        expected.obhvat = QStringLiteral("Цялата хидроизолация\nбез ламарините");
        QCOMPARE(parse(text), expected);
    }

    // Every part written and read back; a second render gives the same text.
    void roundTrip()
    {
        const Zapitvane z = fullInquiry();
        const QString text = render(z);
        QCOMPARE(parse(text), z);
        // Comparing the texts as well covers a field that the comparison of the structs might pass
        // over.
        QCOMPARE(render(parse(text)), text);
        // These lines are pinned word for word because a round trip alone would still pass if
        // render() and parse() changed their wording together.
        QVERIFY(text.contains(QStringLiteral("Източник: сглобка m, лист 1, изрезка 2\n")));
        QVERIFY(text.contains(QStringLiteral("- plan.pdf, стр. 3 — Разрез\n- detaili.pdf — Всички детайли\n")));
    }

    // What the text form normalises: one-line values, cells, quantities, a
    // figure with both sources, empty fields.
    void normalisedOnTheWay()
    {
        Zapitvane z = zapfix::roofInquiry();
        // The line break, the double blank and the blanks at both ends all go: the subject comes
        // back as "Покрив и улуци", on one line. The object below is nothing but blanks and comes
        // back empty.
        z.predmet = QStringLiteral("  Покрив\r\nи  улуци ");
        z.obekt = QStringLiteral("   ");
        // A bar or a line break inside a cell would split the table row, so the bar becomes a
        // slash and the break a blank. The second position has no name and is dropped, which is
        // why one position is expected below.
        z.pozicii = {{QStringLiteral("1"), QStringLiteral("Лента | обръщане\nпо борда"), QStringLiteral("м"),
                      12.34567, QStringLiteral("A|B")},
                     {QStringLiteral("2"), QString(), QStringLiteral("м"), 1, QString()}};
        // This figure names both an assembly and a drawing. The assembly wins and the drawing's
        // name is lost, as the two last checks show.
        z.figuri = {{QStringLiteral("Ф-01"), QStringLiteral("Х"), QStringLiteral("m"), 1, 1, QStringLiteral("d"),
                     QString()}};
        const Zapitvane back = parse(render(z));
        QCOMPARE(back.predmet, QStringLiteral("Покрив и улуци"));
        QCOMPARE(back.obekt, QString());
        QCOMPARE(back.pozicii.size(), 1);
        QCOMPARE(back.pozicii.first().ime, QStringLiteral("Лента / обръщане по борда"));
        QCOMPARE(back.pozicii.first().grupa, QStringLiteral("A/B"));
        // 12.34567 is written as "12,346", rounded to three decimals, and that text is what is
        // read back.
        QCOMPARE(back.pozicii.first().kolichestvo, 12.346);
        QCOMPARE(back.figuri.first().sglobka, QStringLiteral("m"));
        QCOMPARE(back.figuri.first().chertezh, QString());
    }

    // The form has a decimal comma, up to three decimals with the closing zeros cut off, and no
    // grouping of thousands. The row with 10 guards the cutting: zeros may go after the comma, but
    // "10" must not shrink to "1". The row with -0.0004 guards the rounding, which reaches zero
    // and must then drop the minus.
    void kolText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << 12.5 << "12,5";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("zeros of the integer part") << 10.0 << "10";
        QTest::newRow("three decimals") << 0.1234 << "0,123";
        QTest::newRow("negative") << -2.75 << "-2,75";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("tiny") << 0.0004 << "0";
        QTest::newRow("tiny negative has no sign") << -0.0004 << "0";
        QTest::newRow("no grouping") << 1234567.5 << "1234567,5";
    }
    void kolText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(zap::kol(value), text);
    }

    // The rows fix the rule: 1 to 40 characters, small Latin letters, digits and hyphens, with no
    // hyphen at the start. The lengths 40 and 41 stand on both sides of the limit. The row with a
    // line feed matters because "$" in a regular expression also matches before a final line feed,
    // so a pattern closed that way would let "a\n" through.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("example") << "stb-konstrukcia" << true;
        QTest::newRow("one letter") << "a" << true;
        QTest::newRow("digit first") << "1-etap" << true;
        QTest::newRow("40 characters") << QString(40, QLatin1Char('a')) << true;
        QTest::newRow("41 characters") << QString(41, QLatin1Char('a')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hyphen first") << "-a" << false;
        QTest::newRow("capital") << "A1" << false;
        QTest::newRow("underscore") << "a_b" << false;
        QTest::newRow("Cyrillic") << "покрив" << false;
        QTest::newRow("line feed after") << "a\n" << false;
        QTest::newRow("path") << "a/b" << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(validName(name), valid);
    }

    // nameOf() undoes docId() and answers with an empty string when the prefix differs, even in
    // the case of one letter, or when nothing follows it. Callers can therefore take an empty name
    // as "not an inquiry".
    void ids()
    {
        QCOMPARE(docId(QStringLiteral("proba")), QStringLiteral("zapitvane/proba"));
        QCOMPARE(nameOf(QStringLiteral("zapitvane/proba")), QStringLiteral("proba"));
        QCOMPARE(nameOf(QStringLiteral("zapitvane/")), QString());
        QCOMPARE(nameOf(QStringLiteral("Zapitvane/proba")), QString());
        QCOMPARE(nameOf(QStringLiteral("ksa")), QString());
    }

    // The words are found in either case, in inflected forms and with a double blank inside a
    // phrase, but not in the middle of a word: "Предавансово" contains "аванс" and is still not a
    // match. A guarantee counts when it is for performance; a guarantee of 10 years on the work is
    // technical text.
    void commercialTerms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("payment") << "Плащането е в 30-дневен срок." << true;
        QTest::newRow("advance") << "Авансът е 20 %." << true;
        QTest::newRow("advance inside a word") << "Предавансово" << false;
        QTest::newRow("penalty") << "неустойка от 0,5 % на ден" << true;
        QTest::newRow("guarantee") << "Гаранция  за добро изпълнение" << true;
        QTest::newRow("contract price") << "ЦЕНАТА НА ДОГОВОРА" << true;
        QTest::newRow("remuneration") << "възнаграждението" << true;
        QTest::newRow("technical text") << "Полагане на мембрана с гаранция 10 години." << false;
    }
    void commercialTerms()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(targovskoUslovie(text), found);
    }

    // How single lines are read, each against a small text around it.
    void reading()
    {
        // The sections hold lines that look like something else, so that the place of a line
        // decides its meaning. "Обект:" before the first section is the object, and the same label
        // inside the scope is ordinary text. The title line is recognised even inside the scope
        // and is taken out of it without ending it.
        const Zapitvane z = parse(QStringLiteral(
            "Обект: Училище\n"
            "## Обхват\n\n"
            "Обект: Детска градина\n"
            "# Запитване за оферта: Покрив\n"
            "\n"
            "втори ред\n"
            "## Позиции\n"
            "| № | Наименование | М-ка | К-во | Група |\n"
            "|---|---|---|---|---|\n"
            "| 1 | Мембрана | м2 | 1 234,5 | |\n"
            "| 2 | Грунд | кг | 1\u00A0234,5 |\n"
            "| 3 | Лента | м | 1.234,5 | |\n"
            "| 4 |  | м | 5 | |\n"
            "## Задължения\n"
            "Основание: преди първия запис\n"
            "### И-01\n"
            "Задължение: Скеле\n"
            "по фасадата\n"
            "Цитат: „„вътрешни““\n"
            "## Детайли и схеми\n"
            "### Ф-01\n"
            "Източник: сглобка две думи, лист 1, изрезка 1\n"
            "Пояснение: първи\n"
            "втори\n"
            "## Чертежи към запитването\n"
            "- plan.pdf, стр. 3 — Разрез\n"
            "- plan.pdf — Целият\n"
            "- без тире\n"));
        QCOMPARE(z.predmet, QStringLiteral("Покрив"));
        QCOMPARE(z.obekt, QStringLiteral("Училище"));
        QCOMPARE(z.obhvat, QStringLiteral("Обект: Детска градина\n\nвтори ред"));
        // Four rows are given; the fourth has an empty name and is left out.
        QCOMPARE(z.pozicii.size(), 3);
        // A plain blank and a no-break blank are both accepted between the thousands. The second
        // row is also one cell short, which leaves its group empty instead of losing the row.
        QCOMPARE(z.pozicii.at(0).kolichestvo, 1234.5);
        QCOMPARE(z.pozicii.at(1).kolichestvo, 1234.5);
        QCOMPARE(z.pozicii.at(1).grupa, QString());
        // A dot between the thousands is not accepted: "1.234,5" gives 0 and the position stays,
        // so the quantity is not silently read as some other number.
        QCOMPARE(z.pozicii.at(2).kolichestvo, 0.0);
        // The section decides the kind of a record, not its id: "И-01" stands under the
        // obligations and becomes an obligation.
        QCOMPARE(z.zadalzhenia.size(), 1);
        QCOMPARE(z.iziskvania.size(), 0);
        QCOMPARE(z.zadalzhenia.first().id, QStringLiteral("И-01"));
        // The line with a basis came before the first "###" heading, when there was no record to
        // hold it, so it is passed over and does not reach the record that follows.
        QCOMPARE(z.zadalzhenia.first().osnovanie, QString());
        QCOMPARE(z.zadalzhenia.first().tekst, QStringLiteral("Скеле\nпо фасадата"));
        // One pair of quotation marks is taken off, the pair that the text form puts around a
        // quote. The inner pair belongs to the quote and stays.
        QCOMPARE(z.zadalzhenia.first().citat, QStringLiteral("„вътрешни“"));
        QCOMPARE(z.figuri.size(), 1);
        QCOMPARE(z.figuri.first().nadpis, QString());
        // An assembly's name with a blank in it does not fit the form of the source line, so both
        // sources stay empty; the rest of the figure is read as usual.
        QCOMPARE(z.figuri.first().sglobka, QString());
        QCOMPARE(z.figuri.first().chertezh, QString());
        QCOMPARE(z.figuri.first().poyasnenie, QStringLiteral("първи\nвтори"));
        // The line without a dash between the file and its description is not a drawing and is
        // left out; the one without a page gets page 0.
        QCOMPARE(z.chertezhi.size(), 2);
        QCOMPARE(z.chertezhi.at(0), (ChertezhRed{QStringLiteral("plan.pdf"), 3, QStringLiteral("Разрез")}));
        QCOMPARE(z.chertezhi.at(1).stranica, 0);
    }

    // A scope line written as a heading starts a section when read back.
    void headingInsideTheScope()
    {
        Zapitvane z = zapfix::roofInquiry();
        // render() writes the scope as it is, so its second line becomes a real section heading in
        // the text. parse() ends the scope there, and "Влиза:" is what remains of it.
        z.obhvat = QStringLiteral("Влиза:\n## Позиции");
        const Zapitvane back = parse(render(z));
        QCOMPARE(back.obhvat, QStringLiteral("Влиза:"));
    }
};

class TestZapDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kind()
    {
        OrderToolsFixture f;
        const DocumentType *t = f.store->type(QStringLiteral("zapitvane/proba"));
        QVERIFY(t);
        QCOMPARE(t->id(), QStringLiteral("zapitvane"));
        QCOMPARE(t->title(), QStringLiteral("Запитване към подизпълнител"));
        QCOMPARE(t->icon(), QStringLiteral("contact_mail"));
        QCOMPARE(t->fileName(QStringLiteral("zapitvane/proba")), QStringLiteral("запитвания/proba.md"));
        QCOMPARE(t->titleFor(QStringLiteral("zapitvane/proba")), QStringLiteral("Запитване „proba“"));
        // Ownership needs the prefix with its slash, in small letters; the bare word is not a
        // document of this kind.
        QVERIFY(!t->owns(QStringLiteral("zapitvane")));
        QVERIFY(!t->owns(QStringLiteral("Zapitvane/a")));
    }

    void refusedWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        Zapitvane incomplete = zapfix::roofInquiry();
        // Of the obligation's fields only the quote is empty, yet the message names all four,
        // since one wording serves whichever of them is absent.
        incomplete.zadalzhenia = {{QStringLiteral("З-01"), QStringLiteral("Скеле"), QStringLiteral("чл. 5"),
                                   QStringLiteral("dogovor.pdf"), QString()}};
        Figura noSource;
        noSource.id = QStringLiteral("Ф-01");
        noSource.nadpis = QStringLiteral("Борд");
        incomplete.figuri = {noSource};
        // Both messages are compared whole: the store puts the document's title in front, and the
        // faults follow in one line, divided by semicolons, so a writer learns of them together
        // and not one per attempt.
        QTest::newRow("obligation without a quote, figure without a source")
            << render(incomplete)
            << "Документът „Запитване proba“ не е записан: З-01: липсва текстът, основанието, източникът или "
               "цитатът; Ф-01: фигурата е с надпис и с източник — „сглобка <име>, лист N, изрезка M“ или "
               "„чертеж <име>“.";
        QTest::newRow("no title, no positions")
            << "## Обхват\n\nвсичко\n"
            << "Документът „Запитване proba“ не е записан: Липсва заглавният ред „# Запитване за оферта: …“; "
               "Запитването няма позиции.";
    }
    void refusedWrites()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        OrderToolsFixture f;
        QString why;
        QVERIFY(!f.store->write(f.order, QStringLiteral("zapitvane/proba"), text, QStringLiteral("тест"),
                                QString(), 0, &why));
        QCOMPARE(why, error);
        // Version 0 means that nothing was stored under this id.
        QCOMPARE(f.store->version(f.order, QStringLiteral("zapitvane/proba")), 0);
    }

    // A name that would leave the inquiries' folder or hide its file is not a
    // document id the store takes.
    void unsafeNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << "zapitvane/../params";
        QTest::newRow("hidden") << "zapitvane/.x";
        QTest::newRow("no name") << "zapitvane/";
    }
    void unsafeNames()
    {
        QFETCH(QString, id);
        OrderToolsFixture f;
        QString why;
        // The text is a valid inquiry, so the refusal can come from the id alone.
        QVERIFY(!f.store->write(f.order, id, render(zapfix::roofInquiry()), QStringLiteral("тест"), QString(), 0,
                                &why));
        QVERIFY2(why.startsWith(QStringLiteral("Недопустим идентификатор")), qPrintable(why));
    }

    void writtenAndLoaded()
    {
        OrderToolsFixture f;
        const QString text = render(zapfix::roofInquiry());
        QString why;
        // "b-pokriv" is written before "a-fasada" so that the order of the loaded list shows
        // sorting by name and not the order of writing.
        QVERIFY2(f.store->write(f.order, QStringLiteral("zapitvane/b-pokriv"), text, QStringLiteral("тест"),
                                QString(), 0, &why),
                 qPrintable(why));
        QVERIFY(f.store->write(f.order, QStringLiteral("zapitvane/a-fasada"), text, QStringLiteral("тест"),
                               QString(), 0, &why));
        Zapitvane changed = zapfix::roofInquiry();
        changed.kontakt = QStringLiteral("инж. Петров");
        // The number before the error pointer is the version the writer started from: 0 for a new
        // document, 1 here, because this replaces the first version. The document is at version 2
        // afterwards.
        QVERIFY(f.store->write(f.order, QStringLiteral("zapitvane/b-pokriv"), render(changed),
                               QStringLiteral("тест"), QString(), 1, &why));
        QFile file(f.store->orderDir(f.order) + QStringLiteral("/документи/запитвания/a-fasada.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file on disk holds the rendered text unchanged, in UTF-8.
        QCOMPARE(QString::fromUtf8(file.readAll()), text);

        const QList<Stored> all = loadAll(f.store.get(), f.order);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).name, QStringLiteral("a-fasada"));
        QCOMPARE(all.at(1).id, QStringLiteral("zapitvane/b-pokriv"));
        QCOMPARE(all.at(1).version, 2);
        QCOMPARE(all.at(1).zap.kontakt, QStringLiteral("инж. Петров"));

        Stored one;
        QVERIFY(loadOne(f.store.get(), f.order, QStringLiteral("a-fasada"), &one));
        QCOMPARE(one.version, 1);
        // Without a place for the result, loadOne() just tells whether the inquiry exists. Names
        // differ by case, so "A-fasada" is not found.
        QVERIFY(!loadOne(f.store.get(), f.order, QStringLiteral("A-fasada")));
        // An unknown order and a null store both give an empty list, so a caller need not check
        // for either first.
        QVERIFY(loadAll(f.store.get(), QStringLiteral("nyama")).isEmpty());
        QVERIFY(loadAll(nullptr, f.order).isEmpty());
    }
};

// Both classes carry Q_OBJECT inside a .cpp file, so the .moc include below has to stay after
// them; without it their meta-object code is not built and linking fails.
ZMO_TEST(TestZapText)
ZMO_TEST(TestZapDocument)

#include "tst_inquiry.moc"
