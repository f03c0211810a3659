// The five act tools over the stub catalogue and an order in a real store:
// for each tool, its input and the order's documents against the text, the
// error flag, the detail, the card lines and the buttons; what set_site_data
// and write_act store; the titles and lock names the executor asks for.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/acttools.h"
#include "domains/akt/crosscheck.h"
#include "domains/akt/identity.h"
#include "domains/akt/regulationtext.h"
#include "domains/akt/sitedata.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using akttest::actText;

namespace {

// Any name not listed here gives the check tool, so a mistyped name in a row runs check_acts
// instead of failing at once. The caller owns the tool.
std::unique_ptr<Tool> makeTool(const QString &name)
{
    if (name == u"act_forms")
        return std::make_unique<ActFormsTool>();
    if (name == u"set_site_data")
        return std::make_unique<SetSiteDataTool>();
    if (name == u"write_act")
        return std::make_unique<WriteActTool>();
    if (name == u"delete_act")
        return std::make_unique<DeleteActTool>();
    return std::make_unique<CheckActsTool>();
}

// Text that is not a valid JSON object gives an empty object without a word, so a typo in a row
// shows up as a tool run with no input.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// set_site_data and write_act both take their document under the key "text".
QJsonObject textInput(const QString &text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

// Ends in a newline, so a row can append a further heading such as "## Лица" directly. The
// category is there because check_acts needs it to name the mandatory forms.
const QString kSite = QStringLiteral("## Строеж\nСтроеж: Склад\nКатегория: IV\n");

} // namespace

// Most behaviour is covered by the table of run(), where each row builds a fresh order, runs one
// tool and compares its result. The separate slots look at what one result cannot show: stored
// text and versions, exact findings, and the title and lock worked out before a run.
class TestActTools : public QObject
{
    Q_OBJECT

    // One order with the given documents (id, text, id, text …).
    struct Order
    {
        akttest::ActsOrder acts;
        ToolContext context;
        // The context points into the store that acts owns, so the Order has to outlive each use
        // of its context.
        explicit Order(const QStringList &docs)
        {
            // Takes the list in pairs; a last id without a text is ignored. A document that cannot
            // be written gives only a warning, and the test goes on without it.
            for (qsizetype i = 0; i + 1 < docs.size(); i += 2)
                if (!acts.write(docs.at(i), docs.at(i + 1)))
                    qWarning("the fixture's document %s was not written", qPrintable(docs.at(i)));
            context.orderId = acts.order;
            context.store = acts.store.get();
            context.by = QStringLiteral("тест");
        }
    };

private slots:
    void initTestCase()
    {
        // The catalogue and the text root are shared by all slots and have to be set before the
        // first row: the rows expect the stub's forms and a quoted point of the regulation.
        QVERIFY(akttest::useStubCatalogue());
        naredbi::setTextRoot(QStringLiteral(AKT_TEXTS_DIR "/naredbi"));
    }
    // The root is kept outside this class, so it is reset once the tests are done.
    void cleanupTestCase() { naredbi::setTextRoot(QString()); }

    // textStart and has are matched as parts of the text. The detail is compared in full unless it
    // is empty or ends in a space, so a row can leave out counts it does not want to fix.
    void run_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("textStart"); // the text begins with it
        QTest::addColumn<QStringList>("has");   // and holds each of these
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("actions");

        const QString no = QStringLiteral("Чатът не е към поръчка.");
        const QString act12 = actText(QStringLiteral("12"), 1, QStringLiteral("5.3.2024"));
        const QString act12b = actText(QStringLiteral("12"), 2, QStringLiteral("6.3.2024"));

        // act_forms
        QTest::newRow("forms: the list")
            << "act_forms" << false << QStringList() << QJsonObject() << false
            << "Образците по Наредба № 3 (приложенията към чл. 7, ал. 3):\n— обр. 1 —  ()\n— обр. 2 — "
            << QStringList{"\n— обр. 2а — ", "\n— обр. 17 — ",
                           "\n\nЗадължителни (чл. 2, ал. 2): I–III категория — "}
            << "18 образеца" << QStringList();
        // The acts are named by title and number after the list. The count in the detail is of
        // forms, so it stays the same with two acts in the order.
        QTest::newRow("forms: the list names the order's acts")
            << "act_forms" << true << QStringList{"akt/12-01", act12, "akt/12-02", act12b} << QJsonObject()
            << false << "Образците по Наредба № 3"
            << QStringList{"Останалите — при необходимост (чл. 2, ал. 3).\nВ поръчката: Акт обр. 12 № 1, Акт обр. 12 № 2"}
            << "18 образеца" << QStringList();
        // The form is quoted as it was typed, and the detail of an error repeats the whole text.
        QTest::newRow("forms: unknown form")
            << "act_forms" << false << QStringList() << json(R"({"form":"ПРИЛОЖЕНИЕ 19"})") << true
            << "Няма образец „ПРИЛОЖЕНИЕ 19“ — образците са 1, 2, 2а, 3–17 (act_forms без form дава списъка)."
            << QStringList()
            << "Няма образец „ПРИЛОЖЕНИЕ 19“ — образците са 1, 2, 2а, 3–17 (act_forms без form дава списъка)."
            << QStringList();
        QTest::newRow("forms: date not дд.мм.гггг")
            << "act_forms" << true << QStringList() << json(R"({"form":"12","date":"2024-02-01"})") << true
            << "Датата е дд.мм.гггг." << QStringList() << "Датата е дд.мм.гггг." << QStringList();
        // The spaces around 12 are trimmed before the form is looked up. No order is needed to
        // show a form and quote the point that calls for it.
        QTest::newRow("forms: one form without an order quotes its point")
            << "act_forms" << false << QStringList() << json(R"({"form":" 12 ","date":"1.2.2024"})") << false
            << "Образец 12 — "
            << QStringList{"\n\nСъставя се (чл. 7, ал. 3, т. 12):\n12. дванадесета точка за образец дванадесет;"}
            << "обр. 12 —  (чл. 7, ал. 3, т. 12)" << QStringList();
        // The order holds an act of form 2, yet the skeleton gets number 1: forms 2 and 2а are
        // numbered apart. The letter typed in the input is brought to the catalogue's own
        // spelling.
        QTest::newRow("forms: skeleton without site data")
            << "act_forms" << true << QStringList{"akt/2-01", actText("2", 1, QString())}
            << json(R"({"form":"2a"})") << false << "Образец 2а"
            << QStringList{"Скелет за write_act (номер 1, „Строеж и участници“ още няма — set_site_data; "
                           "празни полета: 0):\n```\n"}
            << "обр. 2а —  ()" << QStringList();
        // With numbers 1 and 3 taken the next is 4, one past the highest, and the gap at 2 is not
        // filled. Two fields come from the site data, the site's name and the surveyor; the
        // category fills none in this form.
        QTest::newRow("forms: skeleton from the site data, next number")
            << "act_forms" << true
            << QStringList{"akt-danni", kSite + "## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"
                                                "| Геодезист към надзора | Мария Иванова | |\n",
                           "akt/2-01", actText("2", 1, QString()), "akt/2-03", actText("2", 3, QString())}
            << json(R"({"form":"2","date":"4.3.2024"})") << false << "Образец 2 — ПРОБЕН ПРОТОКОЛ С РАЗДЕЛИ"
            << QStringList{"Скелет за write_act (номер 4, от „Строеж и участници“: 2 полета; празни полета: 7):\n```\n",
                           "Номер: 4\n", "Строеж: Склад", "Геодезист към надзора: Мария Иванова",
                           "\n```\nПразните полета се пишат в „## Полета“ / „## Раздел …“ като „Име: стойност“; "
                           "непопълненото остава с точки за попълване на ръка."}
            << "обр. 2 — ПРОБЕН ПРОТОКОЛ С РАЗДЕЛИ ()" << QStringList();

        // set_site_data
        QTest::newRow("site: keys that are no field")
            << "set_site_data" << true << QStringList()
            << textInput("## Строеж\nСтроеж: Склад\nЦвят на фасадата: сив\nКатегория: IV\n") << false
            << "„Строеж и участници“ е записан: 3 данни, 0 лица.\nНе са поле в нито един образец (няма да се "
               "попълват сами): Цвят на фасадата"
            << QStringList() << "3 данни · 0 лица" << QStringList();
        // The category counts only as a line under "## Строеж". A role of that name is an ordinary
        // person here, so it is listed as matching no field and the category is still reported as
        // absent.
        QTest::newRow("site: persons only, no category, a role named Категория")
            << "set_site_data" << true << QStringList()
            << textInput("## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"
                         "| Геодезист към надзора | Мария Иванова | |\n| Категория | IV | |\n")
            << false
            << "„Строеж и участници“ е записан: 0 данни, 2 лица.\nНе са поле в нито един образец (няма да се "
               "попълват сами): Категория\nНяма „Категория:“ (I–VI) — без нея задължителните образци не се проверяват."
            << QStringList() << "0 данни · 2 лица" << QStringList();
        // A heading with nothing under it counts as an empty document and is an error, so it
        // cannot replace stored data with nothing.
        QTest::newRow("site: empty")
            << "set_site_data" << true << QStringList() << textInput("## Строеж\n") << true
            << "Документът е празен — „## Строеж“ и „## Лица“." << QStringList()
            << "Документът е празен — „## Строеж“ и „## Лица“." << QStringList();
        QTest::newRow("site: a bad line")
            << "set_site_data" << true << QStringList() << textInput("## Строеж\nСтроеж Склад\n") << true
            << "Нищо не е записано:\n- Ред 2: очаква се „Име: стойност“" << QStringList()
            << "Нищо не е записано:\n- Ред 2: очаква се „Име: стойност“" << QStringList();
        QTest::newRow("site: no order")
            << "set_site_data" << false << QStringList() << textInput(kSite) << true << no << QStringList() << no
            << QStringList();

        // write_act
        QTest::newRow("write: unknown form, other problems unreported")
            << "write_act" << true << QStringList() << textInput("Образец: 21\nДата: 2024\nнещо\n") << true
            << "Липсва или е непознат „Образец:“ („21“) — образците са 1, 2, 2а, 3–17." << QStringList()
            << "Липсва или е непознат „Образец:“ („21“) — образците са 1, 2, 2а, 3–17." << QStringList();
        // Number 0 asks for the next free one: 1 and 2 are taken, so the act becomes № 3 and its
        // id akt/12-03, padded to two digits.
        QTest::newRow("write: number 0 takes the next")
            << "write_act" << true << QStringList{"akt/12-01", act12, "akt/12-02", act12b}
            << textInput("Образец: 12\nНомер: 0\nДата: 7.3.2024\n") << false
            << "Акт обр. 12 № 3 е записан (akt/12-03).\nКак изглежда (без празните редове):\n" << QStringList()
            << "Акт обр. 12 № 3" << QStringList{"open-akt"};
        // Writing a number that exists is allowed and reported as a replacement. The name, when
        // there is one, follows the number in the detail.
        QTest::newRow("write: the same number replaces")
            << "write_act" << true << QStringList{"akt/12-03", actText("12", 3, "7.3.2024")}
            << textInput("Образец: 12\nНомер: 3\nДата: 8.3.2024\nНаименование: Кофраж\n") << false
            << "Акт обр. 12 № 3 е заменен (akt/12-03)." << QStringList() << "Акт обр. 12 № 3 — Кофраж"
            << QStringList{"open-akt"};
        QTest::newRow("write: parse messages before validation problems")
            << "write_act" << true << QStringList()
            << textInput("Образец: 2\nНомер: 1\nДата: 2024-03-01\nнещо без двоеточие\n") << true
            << "Нищо не е записано:\n- Ред 4: " << QStringList{"\n- Датата „2024-03-01“ трябва да е дд.мм.гггг."}
            << "" << QStringList();
        QTest::newRow("write: no order")
            << "write_act" << false << QStringList() << textInput("Образец: 12\n") << true << no << QStringList() << no
            << QStringList();

        // delete_act
        QTest::newRow("delete: no such act")
            << "delete_act" << true << QStringList{"akt/12-01", act12} << json(R"({"form":"12","number":7})")
            << true << "Няма Акт обр. 12 № 7." << QStringList() << "Няма Акт обр. 12 № 7." << QStringList();
        // The id is rebuilt from the form and the number, so 12 and 3 find akt/12-03.
        QTest::newRow("delete: an act")
            << "delete_act" << true << QStringList{"akt/12-03", actText("12", 3, "7.3.2024")}
            << json(R"({"form":"12","number":3})") << false << "Акт обр. 12 № 3 е изтрит." << QStringList()
            << "Акт обр. 12 № 3 е изтрит." << QStringList();
        // The stored id has the Cyrillic letter and the input the Latin one; the form has to be
        // normalised before the id is built, or the act would not be found.
        QTest::newRow("delete: form 2a in Latin")
            << "delete_act" << true << QStringList{"akt/2а-01", actText("2а", 1, QString())}
            << json(R"({"form":"2a","number":1})") << false << "Протокол обр. 2а № 1 е изтрит." << QStringList()
            << "Протокол обр. 2а № 1 е изтрит." << QStringList();
        // An unknown form is refused before any act is looked for, with a message that leaves out
        // the number.
        QTest::newRow("delete: unknown form")
            << "delete_act" << true << QStringList() << json(R"({"form":"99","number":1})") << true
            << "Непознат образец." << QStringList() << "Непознат образец." << QStringList();

        // check_acts
        QTest::newRow("check: no acts")
            << "check_acts" << true << QStringList{"akt-danni", kSite} << QJsonObject() << false
            << "В поръчката още няма актове.\nВНИМАНИЕ: Задължителни за 4 категория по чл. 2, ал. 2, още не съставени: "
            << QStringList() << "0 акта · грешки 0 · внимание 1" << QStringList();
        // The second act has a name and no date, which shows both variants of the list line. The
        // detail ends in a space, so the number of errors is left open.
        QTest::newRow("check: acts")
            << "check_acts" << true
            << QStringList{"akt-danni", kSite, "akt/12-01", act12, "akt/12-02",
                           actText("12", 2, QString(), "Наименование: Кофраж\n")}
            << QJsonObject() << false
            << "— Акт обр. 12 № 1 · 5.3.2024\n— Акт обр. 12 № 2 — Кофраж · без дата\n"
            << QStringList{"\nКажи на потребителя за бутоните под инструмента: „Отвори актовете“ и „Запази в Word…“ "
                           "(всички актове, празните полета — с точки за попълване на ръка). Ти не записваш файлове."}
            << "2 акта · грешки " << QStringList{"open-akt", "save-akt-docx", "save-akt-act"};
        QTest::newRow("check: no order")
            << "check_acts" << false << QStringList() << QJsonObject() << true << no << QStringList() << no
            << QStringList();
    }
    void run()
    {
        QFETCH(QString, tool);
        QFETCH(bool, withOrder);
        QFETCH(QStringList, docs);
        QFETCH(QJsonObject, input);
        QFETCH(bool, isError);
        QFETCH(QString, textStart);
        QFETCH(QStringList, has);
        QFETCH(QString, detail);
        QFETCH(QStringList, actions);

        Order o(docs);
        // An empty context has neither an order id nor a store, which is how a tool sees a chat
        // outside an order. The documents were still written, but the tool cannot reach them.
        if (!withOrder)
            o.context = ToolContext();
        const ToolResult r = makeTool(tool)->run(input, o.context);
        // The text is checked before the error flag, so a tool that fails unexpectedly prints its
        // own message instead of just a wrong flag.
        QVERIFY2(r.text.startsWith(textStart), qPrintable(r.text));
        for (const QString &part : has)
            QVERIFY2(r.text.contains(part), qPrintable(r.text));
        QCOMPARE(r.isError, isError);
        QVERIFY2(r.detail.startsWith(detail), qPrintable(r.detail));
        // "2 акта · грешки " ends in a space and is only a prefix, while "18 образеца" has to
        // match in full. An empty detail accepts anything, since every string starts with it.
        if (!detail.endsWith(u' ') && !detail.isEmpty())
            QCOMPARE(r.detail, detail);
        // A missing "actions" entry reads as an empty list, so the rows without buttons pass
        // whether the key is absent or empty.
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(), actions);
        QVERIFY(r.images.isEmpty());
    }

    // The stored text is the canonical rendering; an unchanged text adds no
    // version.
    void siteDataStored()
    {
        Order o({});
        SetSiteDataTool tool;
        // The order of the two lines and the extra spaces differ from the rendering, so storing
        // the input as it came would be noticed.
        const QString input = QStringLiteral("## Строеж\nКатегория: IV\nСтроеж:   Склад\n");
        QVERIFY(!tool.run(textInput(input), o.context).isError);
        int version = 0;
        const QString stored = o.acts.store->document(o.acts.order, QStringLiteral("akt-danni"), &version);
        QCOMPARE(stored, akt::renderSiteData(akt::parseSiteData(input, nullptr)));
        // Guards the comparison above: if the input were already canonical, it would hold even for
        // a tool that stores raw text.
        QVERIFY(stored != input);
        QCOMPARE(version, 1);
        // The input differs from what is stored, but its rendering does not, so the comparison has
        // to be made on the rendering for the version to stay at 1.
        QVERIFY(!tool.run(textInput(input), o.context).isError);
        QCOMPARE(o.acts.store->version(o.acts.order, QStringLiteral("akt-danni")), 1);
    }

    // write_act lists the findings of the act it wrote, and only those; its
    // preview stops at 2 500 characters.
    void writeFindingsAndPreview()
    {
        // The act already in the order has no date; whatever the check finds about it must stay
        // out of the answer to writing another act.
        Order o({QStringLiteral("akt/12-01"), actText(QStringLiteral("12"), 1, QString())});
        WriteActTool tool;
        // Longer than the preview limit of 2500, so the preview is sure to be cut.
        const QString longValue(3000, u'ж');
        const ToolResult r = tool.run(
            textInput(actText(QStringLiteral("2"), 1, QString(), QStringLiteral("## Полета\nСтроеж: ") + longValue)),
            o.context);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QStringList expected;
        // The expected lines come from the same check, run after the write so that it sees the new
        // act, and filtered by its id. The order of the findings is kept.
        for (const akt::Finding &f : akt::checkActs(o.acts.store.get(), o.acts.order))
            if (f.docId == u"akt/2-01")
                expected << (f.error ? QStringLiteral("ГРЕШКА: ") : QStringLiteral("ВНИМАНИЕ: ")) + f.message;
        // Without at least one finding the comparison below would say nothing about how findings
        // are listed.
        QVERIFY(!expected.isEmpty());
        const QString marker = QStringLiteral("\nКак изглежда (без празните редове):\n");
        const qsizetype at = r.text.indexOf(marker);
        // Needed before the text is split: with the marker missing the position would be -1, and
        // left() would then return the whole text.
        QVERIFY(at > 0);
        // Equality and not a search: a finding about the other act, or any extra line before the
        // preview, fails here.
        QCOMPARE(r.text.left(at), QStringLiteral("Протокол обр. 2 № 1 е записан (akt/2-01).\n") + expected.join(u'\n'));
        // The preview takes exactly 2500 characters, any mark of the cut included, and nothing may
        // follow it.
        QCOMPARE(r.text.mid(at + marker.size()).size(), 2500);
        // The summary of an act without a name is its title.
        const QJsonArray history = o.acts.store->history(o.acts.order, QStringLiteral("akt/2-01"));
        QVERIFY(!history.isEmpty());
        // toJson() writes Cyrillic as plain UTF-8 and not as escapes, so the title can be searched
        // for as bytes in the whole history.
        QVERIFY(QJsonDocument(history).toJson().contains("Протокол обр. 2 № 1"));
    }

    // check_acts shows at most eight findings on the card, all in the text.
    void checkCardLines()
    {
        QStringList docs;
        // Six acts without a date or fields are enough to bring more findings than the card can
        // show.
        for (int n = 1; n <= 6; ++n)
            docs << akt::actDocId(QStringLiteral("2"), n) << actText(QStringLiteral("2"), n, QString());
        Order o(docs);
        const QList<akt::Finding> findings = akt::checkActs(o.acts.store.get(), o.acts.order);
        // With eight findings or fewer the limit would not be reached, and the checks below would
        // pass without testing it.
        QVERIFY(findings.size() > 8);
        const ToolResult r = CheckActsTool().run(QJsonObject(), o.context);
        // The card takes the first eight in the order of the check. The last finding lies beyond
        // them, so finding it in the text shows that the text is not cut.
        QCOMPARE(r.lines.size(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(r.lines.at(i), findings.at(i).message);
        QVERIFY(r.text.contains(findings.last().message));
    }

    // The title is made from the input alone, while the lock may also look into the order. That is
    // why a number still to be given appears in the lock and not in the title.
    void titlesAndLocks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lock"); // after "ORDER/"; "-" for none
        QTest::newRow("forms") << "act_forms" << QJsonObject() << "Образците по Наредба № 3" << "-";
        // The title shows the form untrimmed, hence the two spaces; a tool that only reads asks
        // for no lock.
        QTest::newRow("forms, raw form") << "act_forms" << json(R"({"form":" 2a"})") << "Образец  2a" << "-";
        QTest::newRow("site") << "set_site_data" << textInput("x") << "Строеж и участници" << "akt-danni";
        // The order in titlesAndLocks() holds numbers 1 and 2, so the lock is already on
        // akt/12-03, the document that the run would write.
        QTest::newRow("write, next number") << "write_act" << textInput("Образец: 12\nНомер: 0\n")
                                            << "Записва акт обр. 12" << "akt/12-03";
        // No number at all works like 0. The order has no act of form 4, so the lock is on number
        // 1.
        QTest::newRow("write, order book") << "write_act" << textInput("Образец: 4\n")
                                           << "Записва заповедна книга обр. 4" << "akt/4-01";
        QTest::newRow("write, numbered") << "write_act" << textInput("Образец: 2а\nНомер: 5\n")
                                         << "Записва Протокол обр. 2а № 5" << "akt/2а-05";
        // Without a form there is no document id to lock, even though the number is given.
        QTest::newRow("write, no form") << "write_act" << textInput("Номер: 5\n") << "Записва акт" << "-";
        // The title keeps the letter as typed, but the lock uses the catalogue's spelling.
        // Otherwise deleting and writing the same act could take two different locks.
        QTest::newRow("delete") << "delete_act" << json(R"({"form":"2a","number":3})") << "Изтрива акт обр. 2a № 3"
                                << "akt/2а-03";
        // A form that is not in the catalogue gives no id and so no lock; run() then answers with
        // an error and changes nothing.
        QTest::newRow("delete, unknown form")
            << "delete_act" << json(R"({"form":"x","number":3})") << "Изтрива акт обр. x № 3" << "-";
        QTest::newRow("check") << "check_acts" << QJsonObject() << "Проверка на актовете" << "-";
    }
    void titlesAndLocks()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, title);
        QFETCH(QString, lock);
        Order o({QStringLiteral("akt/12-01"), actText(QStringLiteral("12"), 1, QString()), QStringLiteral("akt/12-02"),
                 actText(QStringLiteral("12"), 2, QString())});
        const std::unique_ptr<Tool> t = makeTool(tool);
        QCOMPARE(t->title(input), title);
        // The lock begins with the order's id, so equal document ids in two orders do not block
        // each other. The "-" of the table stands for an empty string.
        QCOMPARE(t->writesDocument(input, o.context), lock == u"-" ? QString() : o.acts.order + u'/' + lock);
    }
};

ZMO_TEST(TestActTools)
#include "tst_acttools.moc"
