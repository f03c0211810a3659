// write_inquiry through the executor over a real order: a bill of two parts
// ("КСС.csv") and a contract ("dogovor.docx") attached; refusals that write
// nothing, the report, replacing, positions entered by hand, and figures from
// a stand-in source of drawings.
#include "domains/zap/inquiry.h"
#include "domains/zap/inquirytool.h"
#include "ordertools/fixture.h"
#include "support/docxpaket.h"
#include "support/testmain.h"
#include "zapfixture.h"

#include <QJsonArray>
#include <QTest>

using namespace zap;

namespace {

// Positions 2.1–2.3 under "Покрив", 3.1 and 3.2 under "Фасада".
const QByteArray kBill = "№;Наименование;Мярка;Количество\n"
                         "КСС № 2;Покрив;;\n"
                         "1;Битумна мембрана;м2;540\n"
                         "2;Грунд;кг;120,5\n"
                         "3;Обшивка на борда;м;64\n"
                         "КСС № 3;Фасада;;\n"
                         "1;Топлоизолация;м2;800\n"
                         "2;Мазилка;м2;800\n";

// Taken word for word from the contract's one paragraph, since a quote is looked up in the text of
// its file. If the two drift apart, the calls built on roof() get a З-01 problem they don't
// expect.
const QString kQuote = QStringLiteral("поддържа чистотата на строителната площадка");

QByteArray contract()
{
    return docxpaket::Docx(docxpaket::p(QStringLiteral("Чл. 12. Подизпълнителят поддържа чистотата на "
                                                       "строителната площадка всеки ден.")))
        .paket();
}

// The defaults make an obligation that passes every check, so a refusal row replaces just the
// argument it is about. The same four keys serve for an entry of iziskvania too.
QJsonObject obligation(const QString &tekst, const QString &citat = kQuote,
                       const QString &fayl = QStringLiteral("dogovor.docx"))
{
    return {{"tekst", tekst}, {"osnovanie", "Договор, чл. 12"}, {"fayl", fayl}, {"citat", citat}};
}

// The inquiry of the examples: three positions of the roof, one obligation.
QJsonObject roof()
{
    // The range "2.1-2.3" stands for three of the bill's five rows, which keeps the inquiry below
    // the whole bill. Figures, requirements and a drawings list are left out, and
    // writtenThenReplaced relies on that for its two warnings.
    return {{"ime", "pokriv"},
            {"predmet", "Хидроизолация на покрив"},
            {"obhvat", "Хидроизолация на плоския покрив с мембрана, без обшивките."},
            {"pozicii", QJsonArray{"2.1-2.3"}},
            {"zadalzhenia", QJsonArray{obligation("Подизпълнителят поддържа площадката чиста всеки ден.")}}};
}

// Replaces whole top-level keys and merges nothing inside them: a new "zadalzhenia" drops the
// obligation of roof(). It can't remove a key, so a case that needs no bill numbers passes an
// empty "pozicii" array.
QJsonObject with(QJsonObject input, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        input.insert(it.key(), it.value());
    return input;
}

// Builds the complete refusal text, one "- " line for each problem. The results are compared as
// whole strings, so the problems must be passed in the order the tool reports them.
QString refused(const QStringList &problems)
{
    return QStringLiteral("Запитването не е записано:\n- ") + problems.join(QStringLiteral("\n- "));
}

// An order with the bill and the contract attached.
struct BilledOrder
{
    OrderToolsFixture f;
    // The id that attach() gave the contract; positionsAndQuotes names the file by it instead of
    // by its name.
    QString contractId;
    BilledOrder()
    {
        f.attach(QStringLiteral("КСС.csv"), kBill);
        contractId = f.attach(QStringLiteral("dogovor.docx"), contract());
    }
    // A failed load only logs a warning and s is returned as it stands, so the caller's own
    // comparisons have to catch it.
    Stored stored(const QString &name = QStringLiteral("pokriv")) const
    {
        Stored s;
        if (!loadOne(f.store.get(), f.order, name, &s))
            qWarning("no inquiry %s", qPrintable(name));
        return s;
    }
};

det::StoredDrawing drawingSheet(double w, double h)
{
    det::StoredDrawing d;
    d.document.sheetWidth = w;
    d.document.sheetHeight = h;
    return d;
}

// Names its source by "chertezh" alone. A figure takes either a drawn scheme or a cut-out from the
// project, so adding "sglobka" here would turn it into the "both sources" refusal.
QJsonObject schemeFigure(const QString &drawing, const QString &caption = QStringLiteral("Схема на улука"))
{
    return {{"nadpis", caption}, {"chertezh", drawing}, {"poyasnenie", "Наклонът към воронките и връзките."}};
}

} // namespace

// Each test builds its own order, and a data-driven test builds a new one for every row, so
// versions and attached files never carry over from one case to the next.
class TestZapTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Refusals: nothing is written, every problem is listed.
    void refusals_data()
    {
        // Each row is laid over the valid roof(), so the expected text holds only the problems
        // that the change itself brings in.
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("error");
        // Expected without refused(): a bad name is answered by this sentence alone, with no
        // heading and no list of problems.
        const QString badName = "Името е с малки латински букви, цифри и тирета, до 40 знака: stb-konstrukcia.";
        QTest::newRow("name with a hyphen first") << QJsonObject{{"ime", "-pokriv"}} << badName;
        QTest::newRow("capitals") << QJsonObject{{"ime", "Pokriv"}} << badName;
        // One character over the limit of 40; the letters themselves are allowed, so only the
        // length can be the cause.
        QTest::newRow("41 characters") << QJsonObject{{"ime", QString(41, 'a')}} << badName;
        QTest::newRow("every position") << QJsonObject{{"pozicii", QJsonArray{"Всички"}}}
                                        << refused({"„Всички“: запитването е за една част от обекта — посочи "
                                                    "позициите или групите ѝ"});
        // The word for everything is refused even beside a valid number, and the message repeats
        // it as it was typed. "2.1" adds no problem of its own.
        QTest::newRow("all") << QJsonObject{{"pozicii", QJsonArray{"ALL", "2.1"}}}
                             << refused({"„ALL“: запитването е за една част от обекта — посочи позициите или "
                                         "групите ѝ"});
        // No word for "all" here: the group gives 2.1, 2.2 and 2.3, the range gives 3.1 and 3.2,
        // and 3 + 2 is the whole bill. The check therefore has to look at the rows chosen, not at
        // the wording.
        QTest::newRow("all five rows") << QJsonObject{{"pozicii", QJsonArray{"Покрив", "3.1-3.2"}}}
                                       << refused({"избрани са всички позиции на КСС — запитването е за една част "
                                                   "от обекта, не за целия"});
        QTest::newRow("no such position")
            << QJsonObject{{"pozicii", QJsonArray{"9.9", "2.1"}}}
            << refused({"„9.9“: няма такава позиция или група в КСС — номерата са от kss_positions"});
        QTest::newRow("no positions") << QJsonObject{{"pozicii", QJsonArray{}}}
                                      << refused({"липсват позициите (pozicii) — номерата им от КСС"});
        // The "pozicii" of roof() stay in the input, so the one problem is that hand-entered rows
        // come on top of an attached bill.
        QTest::newRow("by hand beside the bill")
            << QJsonObject{{"rachni_pozicii", QJsonArray{QJsonObject{{"ime", "Мембрана"}, {"mqrka", "м2"},
                                                                     {"kolichestvo", 10}}}}}
            << refused({"има прикачена КСС (КСС.csv) — позициите се дават с pozicii (номерата от нея), не на ръка"});
        QTest::newRow("quote not in the file")
            << QJsonObject{{"zadalzhenia", QJsonArray{obligation("Почиства.", "поддържа реда в склада всеки ден")}}}
            << refused({"З-01: цитатът не е в „dogovor.docx“ — препиши откъса дословно от файла (read_input)"});
        // "поддържа чис" does stand in the contract, but it has only 8 + 3 = 11 letters. A quote
        // this short is refused with the same message as one that isn't found.
        QTest::newRow("quote of 11 letters")
            << QJsonObject{{"zadalzhenia", QJsonArray{obligation("Почиства.", "поддържа чис")}}}
            << refused({"З-01: цитатът не е в „dogovor.docx“ — препиши откъса дословно от файла (read_input)"});
        // The spaces around the name are gone in the message, so the name is trimmed before the
        // lookup. With no file to search, the quote isn't reported as a second problem.
        QTest::newRow("file not uploaded")
            << QJsonObject{{"zadalzhenia", QJsonArray{obligation("Почиства.", kQuote, " dogovor.pdf ")}}}
            << refused({"З-01 (задължението): „dogovor.pdf“ не е сред качените файлове"});
        // The second line is indented, which must not hide that it begins like the field "Цитат:".
        QTest::newRow("a line like a field")
            << QJsonObject{{"zadalzhenia", QJsonArray{obligation("Почиства площадката.\n  Цитат: x")}}}
            << refused({"З-01: ред в текста започва като поле или заглавие — преформулирай го"});
        // Requirements are numbered with И, obligations with З; the check on line beginnings is
        // the same for both.
        QTest::newRow("a line like a heading")
            << QJsonObject{{"iziskvania", QJsonArray{obligation("# Мембрана")}}}
            << refused({"И-01: ред в текста започва като поле или заглавие — преформулирай го"});
        // The first obligation is valid, so the number З-02 shows that entries are counted by
        // their place in the list, not by the problems found.
        QTest::newRow("advance")
            << QJsonObject{{"zadalzhenia", QJsonArray{obligation("Почиства."), obligation("аванс 30 %")}}}
            << refused({"З-02: търговско условие (плащане, аванс, неустойка, удръжка, гаранция за изпълнение, "
                        "цена) — в запитването не се пише"});
        // The scope and the terms share one message, which names neither field alone and, unlike
        // the one for obligations, doesn't list the price.
        QTest::newRow("payment in the terms")
            << QJsonObject{{"srokove", "Плащането е до 30 дни."}}
            << refused({"в обхвата или сроковете има търговско условие (плащане, аванс, неустойка, удръжка, "
                        "гаранция за изпълнение) — такива в запитването не се пишат"});
        // Free-text fields have no number, so the problem begins with the key of the field; the
        // next row shows the same for "srokove".
        QTest::newRow("scope with a heading line")
            << QJsonObject{{"obhvat", "Хидроизолация на плоския покрив с мембрана.\n## Без обшивките"}}
            << refused({"obhvat: ред в текста започва като поле или заглавие — преформулирай го"});
        QTest::newRow("terms with a title line")
            << QJsonObject{{"srokove", "# Запитване за оферта: друго"}}
            << refused({"srokove: ред в текста започва като поле или заглавие — преформулирай го"});
        QTest::newRow("drawings list")
            << QJsonObject{{"chertezhi", QJsonArray{QJsonObject{{"fayl", "plan.pdf"}, {"opisanie", "План"}}}}}
            << refused({"чертежи: „plan.pdf“ не е сред качените файлове"});
        // Fixes the order of the list: positions first, then the obligation, with its quote before
        // its commercial condition. One entry can give two problems, and the first one found
        // doesn't stop the checks.
        QTest::newRow("several at once")
            << QJsonObject{{"pozicii", QJsonArray{"9.9"}},
                           {"zadalzhenia", QJsonArray{obligation("Плащане след акт.", "нещо друго съвсем")}}}
            << refused({"„9.9“: няма такава позиция или група в КСС — номерата са от kss_positions",
                        "З-01: цитатът не е в „dogovor.docx“ — препиши откъса дословно от файла (read_input)",
                        "З-01: търговско условие (плащане, аванс, неустойка, удръжка, гаранция за изпълнение, "
                        "цена) — в запитването не се пише"});
    }
    void refusals()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, error);
        BilledOrder o;
        const ToolResult r = o.f.run("write_inquiry", with(roof(), changes));
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
        // Version 0 means that the order has no document under this key, so the refused call left
        // nothing behind.
        QCOMPARE(o.f.store->version(o.f.order, "zapitvane/pokriv"), 0);
    }

    void writtenThenReplaced()
    {
        BilledOrder o;
        // The name is passed with spaces around it, yet the actions, stored() and the history
        // below all use the bare "pokriv".
        ToolResult r = o.f.run("write_inquiry", with(roof(), {{"ime", "  pokriv "}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList text = r.text.split('\n');
        QCOMPARE(text.first(), QStringLiteral("Запитването „Хидроизолация на покрив“ е записано: 3 позиции (КСС.csv), "
                                              "1 задължения, 0 технически изисквания, 0 фигури, 0 чертежа в списъка."));
        // Both warnings come from what roof() leaves out: no drawings are attached and no
        // requirements are given. Neither one stops the writing.
        QCOMPARE(text.mid(1), (QStringList{
            "ВНИМАНИЕ: запитването е без детайли и схеми — няма прикачени чертежи. Кажи го на потребителя и го "
            "помоли за чертежите на тази част.",
            "ВНИМАНИЕ: няма технически изисквания — ако спецификацията или проектът имат изисквания за тези работи, "
            "добави ги.",
            "Кажи на потребителя накратко какво влиза в запитването и за бутоните: „Отвори запитването“, „Запази в "
            "Word…“ и „Бланка за оферта в Excel…“. Ти не записваш файлове."}));
        QCOMPARE(r.detail, QStringLiteral("3 позиции · 1 задължения · 0 фигури"));
        QCOMPARE(r.ui, (QVariantMap{{"actions", QVariantList{"open-zapitvane:pokriv", "save-zapitvane-docx:pokriv",
                                                             "save-zapitvane-xlsx:pokriv"}}}));
        QVERIFY(r.images.isEmpty());

        const Stored s = o.stored();
        QCOMPARE(s.version, 1);
        QCOMPARE(s.zap.predmet, QStringLiteral("Хидроизолация на покрив"));
        // Nothing in the call names the object, so this value can't have come from the input.
        QCOMPARE(s.zap.obekt, QStringLiteral("Тест"));
        QCOMPARE(s.zap.iztochnik, QStringLiteral("КСС.csv"));
        // The number joins the section and the row: row 1 under "КСС № 2" becomes 2.1. The group
        // joins the section's two cells with a dash, and the bill's "120,5" is read with a decimal
        // comma as 120.5.
        QCOMPARE(s.zap.pozicii,
                 (QList<Pozicia>{{"2.1", "Битумна мембрана", "м2", 540, "КСС № 2 – Покрив"},
                                 {"2.2", "Грунд", "кг", 120.5, "КСС № 2 – Покрив"},
                                 {"2.3", "Обшивка на борда", "м", 64, "КСС № 2 – Покрив"}}));
        QCOMPARE(s.zap.zadalzhenia,
                 (QList<Zadalzhenie>{{"З-01", "Подизпълнителят поддържа площадката чиста всеки ден.",
                                      "Договор, чл. 12", "dogovor.docx", kQuote}}));
        QCOMPARE(o.f.store->history(o.f.order, "zapitvane/pokriv").last().toObject().value("summary").toString(),
                 QStringLiteral("запитване: 3 позиции, 1 задължения, 0 фигури"));

        // The same name in the same order replaces the inquiry instead of adding another: the text
        // says so and the version goes from 1 to 2. The new "pozicii" stands in for the old range,
        // hence one position.
        r = o.f.run("write_inquiry", with(roof(), {{"pozicii", QJsonArray{"2.2"}}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Запитването „Хидроизолация на покрив“ е заменено: 1 позиции")),
                 qPrintable(r.text));
        QCOMPARE(o.stored().version, 2);
    }

    // A row named twice, or by its group and itself, is taken once, in the
    // bill's order; a quote is matched on its letters and digits only; a file
    // is found by its id too and stored under its name.
    void positionsAndQuotes()
    {
        BilledOrder o;
        const ToolResult r = o.f.run(
            "write_inquiry",
            with(roof(), {{"pozicii", QJsonArray{"3.2", "2.1", "3.2", "Фасада"}},
                          {"zadalzhenia", QJsonArray{obligation("Почиства.", "ПОДДЪРЖА чистотата, на строителната — "
                                                                             "площадка", o.contractId)}}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const Stored s = o.stored();
        QStringList numbers;
        for (const Pozicia &p : s.zap.pozicii)
            numbers << p.nomer;
        // "3.2" is named twice and comes again with "Фасада", which adds 3.1. That leaves three
        // rows, and 2.1 moves to the front although it was named second.
        QCOMPARE(numbers, (QStringList{"2.1", "3.1", "3.2"}));
        QCOMPARE(s.zap.zadalzhenia.first().fayl, QStringLiteral("dogovor.docx"));
    }

    // A PDF among the inputs asks for figures; without one the inquiry is
    // written with a warning.
    void drawingsAskForFigures()
    {
        BilledOrder o;
        o.f.attach("plan.pdf", zapfix::planPdf());
        const ToolResult r = o.f.run("write_inquiry", roof());
        QVERIFY(r.isError);
        // Only the beginning is compared, because the message goes on after these words.
        QVERIFY2(r.text.startsWith(refused({"липсват детайлите и схемите (figuri) — те са най-важната част на "
                                            "запитването: намери чертежите"})),
                 qPrintable(r.text));
        QCOMPARE(o.f.store->version(o.f.order, "zapitvane/pokriv"), 0);
    }

    // Without a bill the positions are entered by hand.
    void positionsByHand_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("error"); // empty: written
        // The line break and the extra spaces in the name shrink to single spaces, giving "Битумна
        // мембрана" in the stored position.
        QTest::newRow("by hand")
            << QJsonObject{{"pozicii", QJsonArray{}},
                           {"rachni_pozicii", QJsonArray{QJsonObject{{"ime", " Битумна\n мембрана "}, {"mqrka", "м2"},
                                                                     {"kolichestvo", 12.5}},
                                                         QJsonObject{{"ime", "Грунд"}, {"mqrka", "кг"},
                                                                     {"kolichestvo", 3}}}}}
            << QString();
        QTest::newRow("numbers without a bill")
            << QJsonObject{{"pozicii", QJsonArray{"2.1"}}}
            << refused({"няма прикачена КСС — позициите се дават с rachni_pozicii (наименование, мярка, количество "
                        "от чертежите) или помоли потребителя да я прикачи"});
        QTest::newRow("nothing") << QJsonObject{{"pozicii", QJsonArray{}}} << refused({"липсват позициите"});
        // The input check stops this one before the tool's own checks, so the text has another
        // form, gives the path to the value, and says nothing of the "pozicii" that are also
        // there.
        QTest::newRow("a quantity of 0")
            << QJsonObject{{"rachni_pozicii", QJsonArray{QJsonObject{{"ime", "Грунд"}, {"mqrka", "кг"},
                                                                     {"kolichestvo", 0}}}}}
            << QStringLiteral("Невалиден вход за „write_inquiry“ — rachni_pozicii[0].kolichestvo: под минимума.");
    }
    void positionsByHand()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, error);
        OrderToolsFixture f;
        f.attach(QStringLiteral("dogovor.docx"), contract());
        const ToolResult r = f.run("write_inquiry", with(roof(), changes));
        // A written inquiry is compared as an empty text, so one line covers both outcomes, and an
        // unexpected refusal shows its message.
        QCOMPARE(r.isError ? r.text : QString(), error);
        if (r.isError)
            return;
        Stored s;
        QVERIFY(loadOne(f.store.get(), f.order, "pokriv", &s));
        QCOMPARE(s.zap.iztochnik, QStringLiteral("въведени на ръка — няма прикачена КСС"));
        // Without a bill the rows are numbered 1, 2 in the order they were entered, and their
        // group stays empty.
        QCOMPARE(s.zap.pozicii, (QList<Pozicia>{{"1", "Битумна мембрана", "м2", 12.5, ""}, {"2", "Грунд", "кг", 3, ""}}));
    }

    // Six drawn schemes: pictures and text lines for the first four, card
    // lines for all six.
    void figurePreviews()
    {
        BilledOrder o;
        zapfix::FakeSourcesInstalled src;
        QJsonArray figures;
        for (int i = 1; i <= 6; ++i) {
            src.fake->drawings.insert(QStringLiteral("s%1").arg(i), drawingSheet(420, 297));
            figures << schemeFigure(QStringLiteral("s%1").arg(i), QStringLiteral("Схема %1").arg(i));
        }
        const ToolResult r = o.f.run("write_inquiry", with(roof(), {{"figuri", figures}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.images.size(), 4);
        // The picture is 1400 pixels wide and keeps the sheet's proportions: 1400 × 297 / 420 =
        // 990.
        QCOMPARE(QImage::fromData(r.images.first()).size(), QSize(1400, 990));
        QCOMPARE(r.lines.size(), 6);
        QCOMPARE(r.lines.last(), QStringLiteral("Ф-06: Схема 6"));
        QVERIFY(r.text.contains(QStringLiteral("\nФ-04 „Схема 4“ — схема, начертана за запитването\n")));
        QVERIFY(!r.text.contains(QStringLiteral("Ф-05 „")));
        QVERIFY(r.text.contains(QStringLiteral("\nКартинките са фигурите, както ще влязат в Word (първите 4). Провери")));
        QCOMPARE(r.detail, QStringLiteral("3 позиции · 1 задължения · 6 фигури"));
        // The limit of four holds for the previews only; the sixth figure, at index 5, is stored
        // like the others.
        QCOMPARE(o.stored().zap.figuri.at(5).chertezh, QStringLiteral("s6"));
    }

    void figureProblems_data()
    {
        QTest::addColumn<QJsonArray>("figures");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such drawing")
            << QJsonArray{schemeFigure("ulk"), schemeFigure("nyama")}
            << refused({"Ф-02: няма чертеж „nyama“ — начертай го с write_drawing"});
        QTest::newRow("both sources")
            << QJsonArray{QJsonObject{{"nadpis", "Улук"}, {"chertezh", "ulk"}, {"sglobka", "m"},
                                      {"poyasnenie", "Наклонът към воронките и връзките."}}}
            << refused({"Ф-01: фигурата е или изрезка от проекта (sglobka, list, izrezka), или начертана схема "
                        "(chertezh) — точно едно от двете"});
        QTest::newRow("explanation with a label line")
            << QJsonArray{QJsonObject{{"nadpis", "Улук"}, {"chertezh", "ulk"},
                                      {"poyasnenie", "Наклонът към воронките.\nИзточник: друг чертеж"}}}
            << refused({"Ф-01: ред в текста започва като поле или заглавие — преформулирай го"});
    }
    void figureProblems()
    {
        QFETCH(QJsonArray, figures);
        QFETCH(QString, error);
        BilledOrder o;
        zapfix::FakeSourcesInstalled src;
        src.fake->drawings.insert("ulk", drawingSheet(420, 297));
        const ToolResult r = o.f.run("write_inquiry", with(roof(), {{"figuri", figures}}));
        QCOMPARE(r.text, error);
    }

    // The lock key and the title the step card shows.
    void keyAndTitle()
    {
        WriteInquiryTool tool;
        ToolContext c;
        c.orderId = QStringLiteral("o1");
        QCOMPARE(tool.writesDocument({{"ime", " pokriv "}}, c), QStringLiteral("o1/zapitvane/pokriv"));
        // The subject has 69 + 3 = 72 characters and the title keeps the first 70, which are the
        // 69 letters and "б". Nothing is added to mark the cut.
        QCOMPARE(tool.title({{"predmet", QString(69, u'а') + "бвг"}}), "Запитване: " + QString(69, u'а') + "б");
        // Unlike the name in the lock key, the subject isn't trimmed here: one space belongs to
        // the prefix and the next to the value.
        QCOMPARE(tool.title({{"predmet", " Покрив "}}), QStringLiteral("Запитване:  Покрив "));
        // Neither "pozicii" nor "rachni_pozicii" is required, since which of them is needed
        // depends on whether a bill is attached. The tool checks that itself.
        QCOMPARE(tool.schema().value("required").toArray(),
                 (QJsonArray{"ime", "predmet", "obhvat", "zadalzhenia"}));
    }

    void noOrder()
    {
        // The fixture has an order, but the call runs under an id that isn't its own, and the
        // answer is a plain sentence, not a list of problems.
        OrderToolsFixture f;
        QCOMPARE(f.runIn(QStringLiteral("nyama"), "write_inquiry", roof()).text,
                 QStringLiteral("Този чат не е свързан с поръчка."));
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc include below must stay, or its meta-object
// code is not built in.
ZMO_TEST(TestZapTool)

#include "tst_inquirytool.moc"
