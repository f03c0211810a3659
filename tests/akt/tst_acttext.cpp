// The act text: written and read back, its reader's messages, table rows and
// separators, and the skeleton of a form.
#include "akt/akttest.h"
#include "support/roundtrip.h"
#include "support/testmain.h"

#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "domains/akt/validation.h"

using akt::Act;
using akt::Attachment;

namespace {

// Puts a newline between the parts and one after the last, so {"a", "b"} gives "a\nb\n" and an
// empty part gives a blank line. The closing newline matters: renderAct() ends its text with one,
// and the texts are compared whole.
QString lines(const QStringList &parts)
{
    return parts.join(u'\n') + u'\n';
}

} // namespace

// Qt Test calls each private slot by itself; a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. The tests share no members, only the catalogue
// set at the start, so each one parses the form it needs.
class TestActText : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots. If the catalogue cannot be set, Qt Test skips the tests instead
    // of letting them fail one by one for the same reason.
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void roundTrip()
    {
        // The form is needed for writing as well as for validation: the act's tables hold only
        // rows, so the column headings in the expected text can come only from the form.
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        Act act;
        act.form = QStringLiteral("2");
        act.number = 1;
        act.date = QStringLiteral("5.3.2025");
        act.name = QStringLiteral("Откриване");
        // Repeats the header date because the reader fills this field from "Дата:" in the header;
        // without it the act read back would have one field more. The expected text shows the date
        // once, in the header and not under "## Полета".
        act.fields.insert(QStringLiteral("Дата"), act.date);
        // The newline in the value becomes a second line indented by two spaces, which the reader
        // joins back to the value.
        act.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Жилищна сграда\nул. „Роза“ 5"));
        // The part of the key before the slash picks the heading: "I/Адрес" is written as "Адрес"
        // under "## Раздел I".
        act.fields.insert(QStringLiteral("I/Адрес"), QStringLiteral("ул. „Роза“ 5"));
        act.fields.insert(QStringLiteral("II/Линия"), QStringLiteral("по ПУП"));
        // A bar inside a cell would split it in two, so it is written as a\|b and must come back
        // as a|b.
        act.tables.insert(QStringLiteral("II/Котировка"), {{QStringLiteral("1"), QStringLiteral("a|b"), QStringLiteral("12.50")}});
        Attachment drawing;
        drawing.kind = Attachment::Drawing;
        drawing.file = QStringLiteral("plan.pdf");
        drawing.page = 2;
        // The order is x, y, width, height. The fraction in 300.5 has to survive the text, while
        // whole numbers are written without a decimal point.
        drawing.region = QRectF(10, 20, 300.5, 150);
        drawing.sketch = QStringLiteral("Скица на строежа");
        drawing.caption = QStringLiteral("ос А");
        // The kind is left at its default, which is written as "- документ:" with the caption
        // alone.
        Attachment document;
        document.caption = QStringLiteral("Разрешение за строеж № 5");
        act.attachments = {drawing, document};
        act.sources = {QStringLiteral("Разрешение за строеж")};

        const QString text = akt::renderAct(act, form);
        QCOMPARE(text, lines({QStringLiteral("# Протокол обр. 2 № 1 — Откриване"),
                              QStringLiteral("Образец: 2"),
                              QStringLiteral("Номер: 1"),
                              QStringLiteral("Дата: 5.3.2025"),
                              QStringLiteral("Наименование: Откриване"),
                              QString(),
                              QStringLiteral("## Полета"),
                              QStringLiteral("Строеж: Жилищна сграда"),
                              QStringLiteral("  ул. „Роза“ 5"),
                              QString(),
                              QStringLiteral("## Раздел I"),
                              QStringLiteral("Адрес: ул. „Роза“ 5"),
                              QString(),
                              QStringLiteral("## Раздел II"),
                              QStringLiteral("Линия: по ПУП"),
                              QString(),
                              QStringLiteral("## Таблица II/Котировка"),
                              QStringLiteral("| № | Кота на терена | Кота на изкопа |"),
                              QStringLiteral("|---|---|---|"),
                              QStringLiteral("| 1 | a\\|b | 12.50 |"),
                              QString(),
                              QStringLiteral("## Приложения"),
                              QStringLiteral("- чертеж: plan.pdf, стр. 2, участък 10 20 300.5 150, в Скица на строежа — ос А"),
                              QStringLiteral("- документ: Разрешение за строеж № 5"),
                              QString(),
                              QStringLiteral("## Източници"),
                              QStringLiteral("- Разрешение за строеж")}));

        QList<QString> errors;
        const Act back = akt::parseAct(text, &errors);
        // The messages are compared first: a line the reader refused is reported with its own
        // message here, before it shows up as a missing value below.
        QCOMPARE(errors, QList<QString>());
        QCOMPARE(back.fields, act.fields);
        QCOMPARE(back.tables, act.tables);
        QCOMPARE(back.attachments.first().region, act.attachments.first().region);
        // A failure here says only that the acts differ; the narrower comparisons above name the
        // part that went wrong.
        QVERIFY(back == act);
        QCOMPARE(akt::validateAct(back, form), QStringList());
    }

    // A drawing's name is written as it is, whatever placeholders it holds.
    void attachmentNamesWithPlaceholders_data()
    {
        QTest::addColumn<QString>("file");
        // With chained QString::arg() calls, a name put in first is searched again by the next
        // call: "%1, стр. %2" with this name and page 3 would end as "план 3.pdf, стр. %2".
        QTest::newRow("%1") << QStringLiteral("план %1.pdf");
        QTest::newRow("%2 before %1") << QStringLiteral("%2 план %1.pdf");
        // Formatting in the printf manner would shrink the two percent signs to one, so the name
        // would no longer match the file.
        QTest::newRow("%%") << QStringLiteral("100%% план.pdf");
    }
    void attachmentNamesWithPlaceholders()
    {
        QFETCH(QString, file);
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        Act act;
        act.form = QStringLiteral("2");
        act.number = 1;
        Attachment drawing;
        drawing.kind = Attachment::Drawing;
        drawing.file = file;
        drawing.page = 3;
        act.attachments = {drawing};
        const QString text = akt::renderAct(act, form);
        // The expected piece is joined with + and not with arg(), so the placeholders in the name
        // cannot disturb the expectation itself.
        QVERIFY2(text.contains(QStringLiteral("- чертеж: ") + file + QStringLiteral(", стр. 3")), qPrintable(text));
        QList<QString> errors;
        const Act back = akt::parseAct(text, &errors);
        // value(0) gives a default attachment when the list is empty, so a drawing that was not
        // read fails the comparison instead of stopping the program on a bad index.
        QCOMPARE(back.attachments.value(0).file, file);
        QCOMPARE(back.attachments.value(0).page, 3);
    }

    // One reading and writing gives the text that reads back to itself.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        Act act;
        act.form = QStringLiteral("2");
        act.number = 1;
        act.date = QStringLiteral("5.3.2025");
        // The name, a field, the file and the caption each carry a percent sequence, so one act
        // tries placeholders in several places of the text at once.
        act.name = QStringLiteral("Откриване %1");
        act.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Сграда %2\nул. „Роза“ 5"));
        act.fields.insert(QStringLiteral("II/Линия"), QStringLiteral("по ПУП"));
        act.tables.insert(QStringLiteral("II/Котировка"), {{QStringLiteral("1"), QStringLiteral("a|b"), QStringLiteral("12.50")}});
        Attachment drawing;
        drawing.kind = Attachment::Drawing;
        drawing.file = QStringLiteral("план %1.pdf");
        drawing.page = 2;
        drawing.region = QRectF(10, 20, 300.5, 150);
        drawing.caption = QStringLiteral("ос %%");
        act.attachments = {drawing};
        const QString good = akt::renderAct(act, form);
        QTest::newRow("act") << good;
        // The rendered act is the starting text for the added rows. The column has to be declared
        // before this call, since the rows go into the same table and are read by
        // stableRoundTrip() as "text".
        roundtrip::addRandomRows(good, 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        // The messages are collected and dropped: a text the reader complains about still yields
        // an act, and that act must be stable when written and read again.
        const auto read = [](const QString &t) {
            QList<QString> errors;
            return akt::parseAct(t, &errors);
        };
        // The starting text need not equal its rendering, unlike in texts(); the demand applies
        // from the first rendering on.
        ROUNDTRIP_VERIFY_STABLE(text, read, [&form](const Act &a) { return akt::renderAct(a, form); });
    }

    // One text per act shape, read and written back unchanged.
    void texts_data()
    {
        QTest::addColumn<QString>("formTemplate");
        QTest::addColumn<QString>("text");
        // The sections keep their own "Дата" even where it equals the header date, as in section
        // I. Only the common "Дата" is left to the header.
        QTest::newRow("form 2 with sections")
            << akttest::sectionedTemplate()
            << lines({"# Протокол обр. 2 № 1", "Образец: 2", "Номер: 1", "Дата: 5.3.2025", "Само раздели: I, II", "",
                      "## Полета", "Строеж: Жилищна сграда", "Забележка: без", "", "## Раздел I", "Дата: 5.3.2025",
                      "Адрес: ул. „Роза“ 5", "", "## Раздел II", "Дата: 6.3.2025", "Линия: по ПУП", "  и по скица",
                      "Геодезист към надзора: инж. Петров"});
        QTest::newRow("form 4")
            << akttest::plainTemplate(QStringLiteral("4"))
            << lines({"# Заповедна книга № 1", "Образец: 4", "Номер: 1", "Дата: 10.02.2025", "", "## Полета",
                      "Строеж: Жилищна сграда", "Възложител: Община Пловдив"});
        // The row "| -- | Няма | - |" has to survive as data: one cell holds a word, so the row is
        // no separator although the others are hyphens.
        QTest::newRow("form 12 with a table")
            << akttest::plainTemplate(QStringLiteral("12"))
            << lines({"# Акт обр. 12 № 3 — Покрив", "Образец: 12", "Номер: 3", "Дата: 5.3.2025", "Наименование: Покрив",
                      "", "## Полета", "Възложител: Община", "Място: покрив", "", "## Таблица СМР",
                      "| № | Наименование | Мярка |", "|---|---|---|", "| 1 | Хидроизолация | м2 |",
                      "| -- | Няма | - |", "", "## Приложения", "- документ: Сертификат на мембраната", "",
                      "## Източници", "- Проект, част Архитектура"});
    }
    void texts()
    {
        QFETCH(QString, formTemplate);
        QFETCH(QString, text);
        const akt::Form form = akt::parseForm(formTemplate, nullptr);
        QList<QString> errors;
        const Act act = akt::parseAct(text, &errors);
        QCOMPARE(errors, QList<QString>());
        QCOMPARE(act.form, form.id);
        // Holds only for text already in the written form: header lines, fields, sections and
        // tables in the order renderAct() uses, with no blank line too many. A new row has to
        // follow that order.
        QCOMPARE(akt::renderAct(act, form), text);
        QCOMPARE(akt::validateAct(act, form), QStringList());
    }

    void readerMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("unknown section, its lines dropped")
            << lines({"Образец: 5", "Номер: 1", "Дата: 1.1.2025", "", "## Полета", "Строеж: x", "## Бележки",
                      "без двоеточие"})
            << QStringList{"Ред 7: непознат раздел „Бележки“ — разделите са „Полета“, „Раздел …“, „Таблица …“, "
                           "„Приложения“, „Източници“."};
        QTest::newRow("section without an id")
            << QStringLiteral("## Раздел")
            << QStringList{"Ред 1: непознат раздел „Раздел“ — разделите са „Полета“, „Раздел …“, „Таблица …“, "
                           "„Приложения“, „Източници“."};
        // The line has the right "name: value" shape; it is refused because the header takes a
        // fixed set of names, so a field placed before "## Полета" is reported and not taken.
        QTest::newRow("unknown header key")
            << QStringLiteral("Образец: 5\nОбект: x")
            << QStringList{"Ред 2: непознато в заглавието „Обект“ — там са Образец, Номер, Дата, Наименование, "
                           "Само раздели; полетата са в „## Полета“."};
        QTest::newRow("header line without a colon")
            << QStringLiteral("Образец 5") << QStringList{"Ред 1: очаква се „Име: стойност“ — „Образец 5“"};
        // The colon alone does not make a field when text follows it directly. A colon at the end
        // of the line is accepted, as "Строеж:" in headerAndFields() shows.
        QTest::newRow("field without a space after the colon")
            << QStringLiteral("## Полета\nСтроеж:Къща")
            << QStringList{"Ред 2: очаква се „Поле: стойност“ (продължението — с два интервала отпред) — „Строеж:Къща“"};
        QTest::newRow("table line without a bar")
            << QStringLiteral("## Таблица СМР\nред") << QStringList{"Ред 2: в таблицата се очаква ред „| … | … |“"};
        // The page is a required part of a drawing line, while the region, the sketch and the
        // caption may be left out.
        QTest::newRow("drawing without a page")
            << QStringLiteral("## Приложения\n- чертеж: plan.pdf")
            << QStringList{"Ред 2: приложението е „- чертеж: файл.pdf, стр. N[, участък x y w h][, в <скица>] — "
                           "надпис“ или „- документ: …“"};
        QTest::newRow("capitalised keyword")
            << QStringLiteral("## Приложения\r\n\r\n- Документ: разрешение")
            << QStringList{"Ред 3: приложението е „- чертеж: файл.pdf, стр. N[, участък x y w h][, в <скица>] — "
                           "надпис“ или „- документ: …“"};
    }
    void readerMessages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        QList<QString> got;
        // The act is ignored here; the whole list of messages is compared, so an extra message
        // fails the row just as a missing one does.
        akt::parseAct(text, &got);
        QCOMPARE(got, errors);
    }

    void headerAndFields()
    {
        Act act = akt::parseAct(QStringLiteral("Образец: обр. 2A\nНомер: 3б\nДата: 5.3.2025\n"
                                               "Само раздели: I,, II, ,III\nСамо раздели: IV\n"
                                               "## Полета\nСтроеж:\n  ред 1\n\n  ред 2\n"
                                               "## Раздел II\n  Дата: 6.3.2025"),
                                nullptr);
        // The prefix "обр." is dropped and the letter becomes small, so that differently typed
        // forms give one id.
        QCOMPARE(act.form, QStringLiteral("2а"));
        // "3б" is not a whole number and is read as 0, the same value an act without a number has.
        QCOMPARE(act.number, 0);
        // "I,, II, ,III" shows the order of steps: the nothing between two commas is dropped
        // before trimming, while the lone space is trimmed afterwards and stays as an empty entry.
        // The second "Само раздели:" line adds IV instead of replacing the list.
        QCOMPARE(act.onlySections, (QStringList{"I", "II", "", "III", "IV"}));
        // A value may start on the line after its name, and the blank line between the two
        // continuation lines adds nothing.
        QCOMPARE(act.fields.value(QStringLiteral("Строеж")), QStringLiteral("ред 1\nред 2"));
        // An indented line continues a field only when one is open. Right after a heading there is
        // none, so this one is read as a field of section II.
        QCOMPARE(act.fields.value(QStringLiteral("II/Дата")), QStringLiteral("6.3.2025"));
        // The header date gives the field.
        QCOMPARE(act.fields.value(QStringLiteral("Дата")), QStringLiteral("5.3.2025"));

        act = akt::parseAct(QStringLiteral("Образец: Непознат\n## Полета\nДата: 1.2.2025"), nullptr);
        // A form that is not recognised is kept as written, so a caller can quote it in a message.
        // The date goes the other way here: with none in the header, the common field supplies it.
        QCOMPARE(act.form, QStringLiteral("Непознат"));
        QCOMPARE(act.date, QStringLiteral("1.2.2025"));

        // An empty text gives a default act, and the reader accepts a null list of messages.
        QCOMPARE(akt::parseAct(QString(), nullptr), Act());
    }

    // Only a row whose every cell is a run of hyphens is a separator.
    void separators_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("none mark in the first cell") << "| -- | 2 | м |" << QList<QStringList>{{"--", "2", "м"}};
        // An empty cell is not a run of hyphens, so this row is kept even though its other cell
        // holds nothing but one.
        QTest::newRow("single hyphens with an empty cell") << "| - | |" << QList<QStringList>{{"-", ""}};
        QTest::newRow("separator") << "|---|---|---|" << QList<QStringList>();
        // Colons at either end of the hyphens are allowed, and one hyphen is enough between them.
        QTest::newRow("alignment") << "| :--- | ---: | :-: |" << QList<QStringList>();
        QTest::newRow("hyphen runs") << "| -- | -- | -- |" << QList<QStringList>();
        QTest::newRow("empty cell between bars") << "| a || b |" << QList<QStringList>{{"a", "", "b"}};
        // The text ends in \|, so the last bar belongs to the cell and the row has no closing bar;
        // it is read all the same.
        QTest::newRow("escaped bar at the end") << "| a | b\\|" << QList<QStringList>{{"a", "b|"}};
    }
    void separators()
    {
        QFETCH(QString, row);
        QFETCH(QList<QStringList>, rows);
        // A separator before the header row keeps the wait for it.
        const Act act = akt::parseAct(QStringLiteral("## Таблица СМР\n|---|---|\n| № | Наименование | Мярка |\n")
                                          + row,
                                      nullptr);
        // The first row that is not a separator is taken as the heading and left out of the
        // result. value() gives an empty list for a missing table too, so the separator rows do
        // not tell an empty table from an absent one.
        QCOMPARE(act.tables.value(QStringLiteral("СМР")), rows);
    }

    void tablesAndDrawings()
    {
        const Act act = akt::parseAct(
            lines({"## Таблица СМР", "| a |", "| 1 |", "## Таблица СМР", "| a |", "| 2 |", "## Приложения",
                   "- чертеж: plan.pdf, стр. 0", "- чертеж: a, b.pdf, стр. 3, участък 1 2 - 4 — надпис"}),
            nullptr);
        // A second table of the same name replaces the first, so the row "1" is gone. Neither
        // table has a separator, and the heading "a" is still left out.
        QCOMPARE(act.tables.value(QStringLiteral("СМР")), QList<QStringList>{{"2"}});
        QCOMPARE(act.attachments.size(), 2);
        // Page 0 is read as it stands; the reader asks for a number but does not check its range.
        QCOMPARE(act.attachments.at(0).page, 0);
        // The comma inside the name does not end it; the name runs up to the ", стр." part.
        QCOMPARE(act.attachments.at(1).file, QStringLiteral("a, b.pdf"));
        // The hyphen in place of the width is read as 0, and the height after it stays in its own
        // place.
        QCOMPARE(act.attachments.at(1).region, QRectF(1, 2, 0, 4));
        QCOMPARE(act.attachments.at(1).caption, QStringLiteral("надпис"));

        // A region of no width is not written.
        Act out;
        Attachment drawing;
        drawing.kind = Attachment::Drawing;
        drawing.file = QStringLiteral("plan.pdf");
        drawing.region = QRectF(12.34, 5, 0, 10);
        out.attachments = {drawing};
        // The newline right after the page shows that no region follows it. The page was not set,
        // so "стр. 1" also shows the default, and an empty form is enough to write attachments.
        QVERIFY(akt::renderAct(out, akt::Form()).contains(QStringLiteral("\n- чертеж: plan.pdf, стр. 1\n")));
    }

    void skeleton()
    {
        const akt::Form form = akt::parseForm(akttest::plainTemplate(QStringLiteral("12")), nullptr);
        // Unlike renderAct(), the skeleton keeps the empty name line and lists the form's fields
        // with nothing after the colon, so that they can be filled in. The table gets its heading
        // and separator but no rows.
        QCOMPARE(akt::renderSkeleton(Act(), form),
                 lines({"# Акт обр. 12 № 0", "Образец: 12", "Номер: 0", "Дата: ", "Наименование: ", "", "## Полета",
                        "Номер на акта:", "Строеж:", "Възложител:", "Място:", "Бележка:", "", "## Таблица СМР",
                        "| № | Наименование | Мярка |", "|---|---|---|"}));
        // A common part of only "Дата" has no "## Полета".
        const akt::Form dateOnly = akt::parseForm(QStringLiteral("@образец 3\nНа {Дата} г."), nullptr);
        QVERIFY(!akt::renderSkeleton(Act(), dateOnly).contains(QStringLiteral("## Полета")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or its meta-object is not linked.
ZMO_TEST(TestActText)
#include "tst_acttext.moc"
