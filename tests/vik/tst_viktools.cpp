// set_vik_pages, set_vik_scope and set_vik_trenches through the executor
// over a real store: one table per tool of input → text, error flag and
// detail, and what the saved book holds.
#include "domains/vik/document.h"
#include "support/testmain.h"
#include "vikorder.h"

#include <QtTest>

namespace viktools {

// One table row. The fields follow the order of the braces in the tables (input, error, text,
// detail), so a new field has to go at the end or every row shifts.
struct Row
{
    QByteArray input;
    bool error = false;
    QString text;
    QString detail;
};

// Declares the columns and fills them, so it belongs in a _data slot and is called once there. The
// streamed values have to match the columns in order and type, because QTest checks them at run
// time and not when compiling.
void addRows(const QList<std::pair<const char *, Row>> &rows)
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail"); // empty: not compared
    for (const auto &[name, row] : rows)
        QTest::newRow(name) << row.input << row.error << row.text << row.detail;
}

// Runs the row's call and compares; a refusal leaves the version as it was.
void checkRow(const VikOrder &f, const QString &tool, int versionBefore)
{
    // QFETCH finds a column by the variable's name, so these names and the ones in addRows change
    // together.
    QFETCH(QByteArray, input);
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    // Text that is not valid JSON parses to a null document, whose object() is empty. A typo in a
    // row therefore shows up as the tool's answer to empty input, not as a parse error.
    const ToolResult r = f.run(tool, QJsonDocument::fromJson(input).object());
    // A failing QCOMPARE returns from this helper only, not from the slot that called it. The
    // callers make checkRow their last statement, so nothing runs on after a failure.
    QCOMPARE(r.isError, error);
    // A trailing "…" in the expected text of a successful row means "starts with": chopped(1)
    // drops that character and the rest is the prefix. "… общо описани 1 от 12.…" is thus compared
    // up to "12." and leaves the longer report open. Refusals are compared in full.
    if (text.endsWith(QStringLiteral("…")) && !error)
        QVERIFY2(r.text.startsWith(text.chopped(1)), qPrintable(r.text));
    else
        QCOMPARE(r.text, text);
    // The check applies to refusals too: the blank set row of the scope table expects its message
    // in the detail as well as in the text.
    if (!detail.isEmpty())
        QCOMPARE(r.detail, detail);
    // After a success only a step back of the version is ruled out. The exact number of saves is
    // pinned in pagesDescribed, scopeReplaced and the seeding call of trenches.
    if (error)
        QCOMPARE(f.version(), versionBefore);
    else
        QVERIFY(f.version() >= versionBefore);
}

// The line of the trench that trenches() seeds before each row. What the seed leaves out appears
// as its default: a dash for the backfill material, delivery as its source, no shoring and 0 %
// manual excavation.
const QString kT1 = QStringLiteral(
    "Т1 · водопровод (по допускане) · B 0,8 m · подложка 10 cm · засипка: — (доставка) · укрепване: "
    "няма · ръчен изкоп 0 %");

} // namespace viktools

using namespace viktools;

// QTest pairs a slot with the _data slot of the same name and runs it once per row. Each test
// builds its own VikOrder, so no row sees what another one saved and the rows can be reordered
// freely.
class TestVikTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Elements are numbered from 1 in the messages, and one refusal gathers the faults of all
    // elements. In the second row element 1 is good and elements 2, 3 and 4 are each reported, yet
    // nothing is saved, since the version must stay 0. A reversed range such as 5–3 counts as
    // outside the file. The successful rows show that the file may be named without its extension
    // and that a "to" equal to the page is one page.
    void pages_data()
    {
        // Head of a refusal together with the dash of its first fault; the rows add the further
        // dashes themselves.
        const QString bad = QStringLiteral("Описът не е записан:\n- ");
        addRows({
            {"range beyond the file, not a PDF",
             {R"({"pages":[{"file":"plan.pdf","page":2,"to":13,"kind":"plan"},{"file":"items.xlsx","page":1,"kind":"other"}]})",
              true,
              bad + "pages[1]: „plan.pdf“ е с 12 страници — 2–13 е извън тях.\n- pages[2]: „items.xlsx“ не е PDF "
                    "чертеж — в описа са само страниците на прикачените PDF.",
              {}}},
            {"one page beyond, no such file, bad kind after a good element",
             {R"({"pages":[{"file":"plan.pdf","page":1,"kind":"plan"},{"file":"plan.pdf","page":13,"kind":"plan"},)"
              R"({"file":"x.pdf","page":1,"kind":"plan"},{"file":"plan.pdf","page":5,"to":3,"kind":"plan"}]})",
              true,
              bad + "pages[2]: „plan.pdf“ е с 12 страници — 13 е извън тях.\n- pages[3]: няма прикачен файл "
                    "„x.pdf“ (list_drawings показва чертежите).\n- pages[4]: „plan.pdf“ е с 12 страници — 5–3 е "
                    "извън тях.",
              {}}},
            {"routes on a detail",
             {R"({"pages":[{"file":"plan.pdf","page":1,"kind":"detail","routes":["Кл.1"]}]})", true,
              bad + "pages[1]: routes са за страница с надлъжен профил, а видът е „детайл“.", {}}},
            {"routes over a range",
             {R"({"pages":[{"file":"plan.pdf","page":1,"to":2,"kind":"profile","routes":["Кл.1"]}]})", true,
              bad + "pages[1]: трасетата се казват страница по страница — без to.", {}}},
            {"blank routes are no routes",
             {R"({"pages":[{"file":"plan","page":3,"to":3,"kind":"other","routes":["  "]}]})", false,
              "Описани са 1 страници; общо описани 1 от 12.…",
              "1 от 12 страници · профили 0 · ситуации 0 · монтажни планове 0"}},
            {"a detail range",
             {R"({"pages":[{"file":"plan.pdf","page":1,"to":4,"kind":"detail"}]})", false,
              "Описани са 4 страници; общо описани 4 от 12.…",
              "4 от 12 страници · профили 0 · ситуации 0 · монтажни планове 0"}},
        });
    }
    void pages()
    {
        // The 12 pages are the ones the messages quote. The second file is there to be an
        // attachment that is not a PDF, which gets a different message from a name that is not
        // attached at all.
        VikOrder f;
        f.addPdf(QStringLiteral("plan.pdf"), 12);
        f.addInput(QStringLiteral("items.xlsx"), "PK stub");
        checkRow(f, QStringLiteral("set_vik_pages"), 0);
    }

    // A run of calls: what each page holds after them, the lines and the
    // text with its routes on several pages and what the inventory leaves.
    void pagesDescribed()
    {
        VikOrder f;
        f.addPdf(QStringLiteral("plan.pdf"), 12);
        // The input mixes what has to be tidied: spaces around and inside the title, a blank
        // route, a route given twice, a route in another letter case on page 8, and page 1
        // described twice with different kinds.
        ToolResult r = f.call(QStringLiteral("set_vik_pages"),
                              R"({"pages":[{"file":"plan.pdf","page":7,"kind":"profile","title":"  Профил  1 ",)"
                              R"("routes":["Кл.1"," ","Кл.1","Кл. 2"],"note":"бележка"},)"
                              R"({"file":"plan.pdf","page":8,"kind":"profile","routes":["кл.1"]},)"
                              R"({"file":"plan.pdf","page":1,"kind":"plan"},{"file":"plan.pdf","page":1,"kind":"assembly"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QStringList text = r.text.split(QLatin1Char('\n'));
        // The two counts differ on purpose: four elements were taken, but two of them name page 1,
        // so three distinct pages of the 12 are described.
        QCOMPARE(text.value(0), QStringLiteral("Описани са 4 страници; общо описани 3 от 12."));
        // Page 7 gives "Кл.1" and "Кл. 2" and page 8 gives "кл.1". Letter case does not make a new
        // route, so the inventory has two. Page 1 counts once, under its last kind: no plans and
        // one assembly page.
        QCOMPARE(text.value(1), QStringLiteral("По вид: надлъжни профили 2 (трасета по описа 2, записани 0) · "
                                               "ситуации 0 · монтажни планове 1 · детайли 0 · друго 0."));
        QCOMPARE(text.value(2), QStringLiteral("На повече от една страница (едно трасе — един запис с "
                                               "write_vik_route, километражът продължава): „Кл.1“ — стр. 7, 8."));
        // The blank line parts the summary from the list of what remains. value() also gives an
        // empty string past the end, so it is the next check that proves the text goes on.
        QCOMPARE(text.value(3), QString());
        QCOMPARE(text.value(4), QStringLiteral("По описа остава:"));
        QVERIFY(text.value(5).startsWith(QStringLiteral("- Неописани страници")));
        // Undescribed pages are 12 − 3 = 9. The profile line counts two pages and, separately, two
        // distinct routes.
        QCOMPARE(r.lines, (QStringList{"Надлъжни профили — 2 (трасета 2)", "Ситуации — 0", "Монтажни планове — 1",
                                       "Детайли — 0", "Друго — 0", "Неописани — 9"}));
        // One call is one save, however many elements it holds.
        QCOMPARE(f.version(), 1);
        // The book is loaded from the store again, so the checks below cover what was saved and
        // not just what the reply claimed.
        vik::Book book = vik::load(f.store.get(), f.order);
        QVERIFY(book.pagesListed);
        // The inventory has an entry for each page of the PDF, described or not. With a single PDF
        // attached, page n sits at index n − 1, which the at() calls below rely on.
        QCOMPARE(book.pages.size(), 12);
        const vik::PageEntry seven = book.pages.at(6);
        QCOMPARE(seven.kind, vik::PageKind::Profile);
        QCOMPARE(seven.title, QStringLiteral("Профил 1"));
        // The blank and the repeated route are gone; the order and the spelling of the first
        // mention stay.
        QCOMPARE(seven.routes, (QStringList{"Кл.1", "Кл. 2"}));
        QCOMPARE(seven.note, QStringLiteral("бележка"));
        // The later of two elements for the same page wins: plan first, assembly second.
        QCOMPARE(book.pages.at(0).kind, vik::PageKind::Assembly);

        // Described again without title and note: both cleared; the pages
        // not named keep what they had.
        r = f.call(QStringLiteral("set_vik_pages"), R"({"pages":[{"file":"plan.pdf","page":7,"kind":"profile"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        book = vik::load(f.store.get(), f.order);
        QCOMPARE(book.pages.at(6).title, QString());
        QCOMPARE(book.pages.at(6).note, QString());
        // The routes go the same way as title and note: an element replaces the whole entry of its
        // page.
        QVERIFY(book.pages.at(6).routes.isEmpty());
        // The page keeps its own spelling, although the summary listed it together with "Кл.1".
        QCOMPARE(book.pages.at(7).routes, QStringList{"кл.1"});

        // Every page described, no profile or plan left to do.
        r = f.call(QStringLiteral("set_vik_pages"), R"({"pages":[{"file":"plan.pdf","page":1,"to":12,"kind":"other"}]})");
        text = r.text.split(QLatin1Char('\n'));
        // The range overwrites the earlier profile and assembly pages as well. Pages of kind
        // "other" ask for no further work, so the list of what remains gives way to this sentence.
        QCOMPARE(text.last(), QStringLiteral("По описа няма необработено: всяка страница е описана, профилите са "
                                             "преписани, листовете — калибрирани."));
        // With no undescribed page left, the sixth line is dropped and the five kinds remain.
        QCOMPARE(r.lines.size(), 5);
    }

    // Thirteen routes each on two pages: the first twelve are named.
    void routesOnSeveralPagesCut()
    {
        VikOrder f;
        f.addPdf(QStringLiteral("big.pdf"), 26);
        QStringList pages;
        // i / 2 + 1 is integer division, so neighbouring pages share a route: i = 0 and 1 give Р1
        // on pages 1 and 2, i = 24 and 25 give Р13 on pages 25 and 26.
        for (int i = 0; i < 26; ++i)
            pages << QStringLiteral(R"({"file":"big.pdf","page":%1,"kind":"profile","routes":["Р%2"]})")
                         .arg(i + 1)
                         .arg(i / 2 + 1);
        const ToolResult r = f.run(QStringLiteral("set_vik_pages"),
                                   QJsonDocument::fromJson(("{\"pages\":[" + pages.join(',') + "]}").toUtf8()).object());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Index 2 is the line about routes on more than one page, after the count and the line by
        // kind.
        const QString line = r.text.split(QLatin1Char('\n')).value(2);
        QVERIFY(line.contains(QStringLiteral("„Р1“ — стр. 1, 2; „Р2“ — стр. 3, 4;")));
        // Р12 comes from i = 22 and 23, hence pages 23 and 24. The ellipsis before the full stop
        // marks the cut, and Р13 is not named.
        QVERIFY(line.endsWith(QStringLiteral("„Р12“ — стр. 23, 24 ….")));
    }

    // With no PDF attached at all, the answer is one general message and not the per-element "не е
    // PDF" that the same element gets in the pages table, where a PDF is attached too.
    void pagesWithoutDrawings()
    {
        VikOrder f;
        f.addInput(QStringLiteral("items.xlsx"), "PK stub");
        const ToolResult r =
            f.call(QStringLiteral("set_vik_pages"), R"({"pages":[{"file":"items.xlsx","page":1,"kind":"other"}]})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма прикачени PDF чертежи — помоли потребителя да ги прикачи (от закачена "
                                        "папка — attach_from_folder)."));
        QCOMPARE(f.version(), 0);
    }

    // Blank list entries are dropped, and runs of whitespace in the others, line breaks included,
    // become one space. The set is only trimmed at its ends: "  листове 1\n и 2 " keeps its inner
    // line break. The detail counts the set with the entries, so one set, one missing and one
    // assumption make 3. A blank set refuses the whole call, even with a valid entry beside it.
    void scope_data()
    {
        addRows({
            {"set, blank and real texts",
             {R"({"set":"12 листа; водопровод и канализация","missing":["  ","профил на клон 3"],"assumptions":["пътна   конструкция 0,4 m"]})",
              false,
              "Обхватът е записан:\n- Комплект: 12 листа; водопровод и канализация\n- Липсва: профил на клон 3\n- "
              "Допускане: пътна конструкция 0,4 m",
              "3 бележки"}},
            {"only the set, with a line break",
             {R"({"set":"  листове 1\n и 2 ","excluded":["сградни\nинсталации"]})", false,
              "Обхватът е записан:\n- Комплект: листове 1\n и 2\n- Извън: сградни инсталации", "2 бележки"}},
            {"blank set",
             {R"({"set":"  ","missing":["профил"]})", true, "set — кои листове са в комплекта и кои мрежи обхваща.",
              "set — кои листове са в комплекта и кои мрежи обхваща."}},
        });
    }
    void scope()
    {
        // No file is attached: the scope can be written for an order without drawings.
        VikOrder f;
        checkRow(f, QStringLiteral("set_vik_scope"), 0);
    }

    // The scope is replaced whole; the document holds each entry on one
    // line.
    void scopeReplaced()
    {
        VikOrder f;
        QVERIFY(!f.call(QStringLiteral("set_vik_scope"),
                        R"({"set":"а\nб","missing":["първо","второ"],"assumptions":["д"]})").isError);
        // The second call leaves assumptions out altogether, which clears them just as the new
        // missing list replaces the old one.
        QVERIFY(!f.call(QStringLiteral("set_vik_scope"), R"({"set":"нов","missing":["трето"]})").isError);
        const vik::Book book = vik::load(f.store.get(), f.order);
        QCOMPARE(vik::scopeLines(book), (QStringList{"Комплект: нов", "Липсва: трето"}));
        // Looks at the stored text too, since a leftover entry could be passed over by the loader
        // and stay unnoticed.
        QVERIFY(!f.stored().contains(QStringLiteral("първо")));
        QCOMPARE(f.version(), 2);
    }

    // Each row runs on a book that already holds the seeded Т1. That is why successful replies
    // list it unless the row replaces or deletes it, and why a refused row must leave the version
    // at 1. In "delete twice" the first delete would succeed alone, but the failing second one
    // refuses the call as a whole.
    void trenches_data()
    {
        // Head of a successful reply, which lists all trenches of the book and not just the ones
        // given in the call.
        const QString ok = QStringLiteral("Траншеите са записани:\n- ");
        // Ids match without regard to case or outer spaces: "т1" replaces Т1 in its place and
        // brings its new spelling. Deletes come before additions, so a Т1 deleted and given again
        // lands after Т5. Of two widths for DN 200 the later, 0.8, wins, and the list is sorted by
        // DN. A shoring depth of −1 counts as none, and 33.33 % becomes 33.3. Zero is accepted for
        // width_plus_m and bedding_cm but not for a plain width.
        addRows({
            {"a trench by its sheet",
             {R"({"trenches":[{"id":"Т2","name":"канализация в улица","file":"plan.pdf","page":5,"width_plus_m":0.6,)"
              R"("bedding_cm":15,"backfill":"пясък","shoring":"tight","shoring_from_m":1.5,"manual_pct":20}]})",
              false,
              ok + kT1 + "\n- Т2 · канализация в улица · B D+0,6 m · подложка 15 cm · засипка: пясък (доставка) · "
                         "укрепване: плътно над 1,5 m · ръчен изкоп 20 %",
              "2 траншеи"}},
            {"two width forms",
             {R"({"trenches":[{"id":"Т2","name":"к","assumed":true,"width_m":0.8,"widths":[{"dn":200,"width_m":0.8}],"bedding_cm":10}]})",
              true, "Т2: ширината се дава по ЕДИН начин — width_m, widths или width_plus_m.", {}}},
            {"no width form",
             {R"({"trenches":[{"id":"Т2","name":"к","assumed":true,"bedding_cm":10}]})", true,
              "Т2: ширината се дава по ЕДИН начин — width_m, widths или width_plus_m.", {}}},
            {"delete what is not there",
             {R"({"delete":["т1","Т9"]})", true, "Няма траншея „Т9“.", {}}},
            {"delete twice", {R"({"delete":["Т1"," т1 "]})", true, "Няма траншея „ т1 “.", {}}},
            {"no sheet, not assumed",
             {R"({"trenches":[{"id":" Т3 ","name":"к","width_m":0.8,"bedding_cm":10}]})", true,
              "Т3: file — листът с типовия напречен профил. Ако в проекта няма такъв лист — assumed: true "
              "(размерите са по записката, по надписите в профилите или потвърдени от потребителя) и го запиши в "
              "обхвата.",
              {}}},
            {"no such sheet",
             {R"({"trenches":[{"id":"Т3","name":"к","file":"x.pdf","width_m":0.8,"bedding_cm":10}]})", true,
              "Т3: Няма прикачен файл „x.pdf“ (list_drawings показва чертежите; от закачена папка — "
              "attach_from_folder).",
              {}}},
            {"no id", {R"({"trenches":[{"id":"  ","name":"к","assumed":true,"width_m":1,"bedding_cm":10}]})", true,
                       "Траншея без означение (id: Т1, Т2…).", {}}},
            {"width 0", {R"({"trenches":[{"id":"Т3","name":"к","assumed":true,"width_m":0,"bedding_cm":10}]})", true,
                         "Т3: ширината трябва да е над 0 (в метри: 80 cm → 0,8).", {}}},
            {"width D-0.1",
             {R"({"trenches":[{"id":"Т3","name":"к","assumed":true,"width_plus_m":-0.1,"bedding_cm":10}]})", true,
              "Т3: ширината трябва да е над 0 (в метри: 80 cm → 0,8).", {}}},
            {"width per DN of 0",
             {R"({"trenches":[{"id":"Т3","name":"к","assumed":true,"widths":[{"dn":200,"width_m":0}],"bedding_cm":10}]})",
              true, "Т3: ширината за Ø200 трябва да е над 0 (в метри).", {}}},
            {"negative sand",
             {R"({"trenches":[{"id":"Т3","name":"к","assumed":true,"width_m":1,"bedding_cm":10,"sand_over_cm":-5}]})",
              true, "Т3: подложката и пясъкът са в cm, без минус.", {}}},
            {"neither trenches nor delete", {R"({"trenches":[]})", true,
                                             "Подай trenches (за добавяне или замяна) или delete.", {}}},
            {"widths, sand, deduction, a replaced trench in its place",
             {R"({"trenches":[{"id":"т1","name":"  нов   водопровод ","file":" plan.pdf ","widths":[{"dn":300,"width_m":1},)"
              R"({"dn":200,"width_m":0.7},{"dn":200,"width_m":0.8}],"bedding_cm":10,"sand_over_cm":30,"backfill_from":"trench",)"
              R"("shoring":"open","shoring_from_m":-1,"top_cut_m":0.45,"manual_pct":33.33},)"
              R"({"id":"Т4","name":"дренаж","assumed":true,"width_plus_m":0,"bedding_cm":0}]})",
              false,
              ok + "т1 · нов водопровод · B 200=0,8; 300=1 m · подложка 10 cm · пясък до 30 cm над тръбата · засипка: — "
                   "(от изкопа) · укрепване: неплътно · изкопът се брои от кота пътна конструкция (−0,45 m) · ръчен "
                   "изкоп 33,3 %\n- Т4 · дренаж (по допускане) · B D+0 m · подложка 0 cm · засипка: — (доставка) · "
                   "укрепване: няма · ръчен изкоп 0 %",
              "2 траншеи"}},
            {"deleted and given again", {R"({"delete":["Т1"],"trenches":[{"id":"Т5","name":"а","assumed":true,"width_m":1,"bedding_cm":5},)"
                                         R"({"id":"Т1","name":"б","assumed":true,"width_m":1,"bedding_cm":5}]})",
                                         false,
                                         ok + "Т5 · а (по допускане) · B 1 m · подложка 5 cm · засипка: — (доставка) · "
                                              "укрепване: няма · ръчен изкоп 0 %\n- Т1 · б (по допускане) · B 1 m · "
                                              "подложка 5 cm · засипка: — (доставка) · укрепване: няма · ръчен изкоп 0 %",
                                         "2 траншеи"}},
            {"only deleted", {R"({"delete":[" т1"]})", false, ok, "0 траншеи"}},
        });
    }
    void trenches()
    {
        VikOrder f;
        f.addPdf(QStringLiteral("plan.pdf"), 12);
        // The seed is marked assumed, so it needs no sheet. The PDF is attached for the rows that
        // name one.
        const ToolResult seeded = f.call(
            QStringLiteral("set_vik_trenches"),
            R"({"trenches":[{"id":"Т1","name":"водопровод","assumed":true,"width_m":0.8,"bedding_cm":10}]})");
        // Pins kT1 against the real reply first, so a changed format fails here and not as a
        // puzzling difference in a row.
        QCOMPARE(seeded.text, QStringLiteral("Траншеите са записани:\n- ") + kT1);
        QCOMPARE(f.version(), 1);
        checkRow(f, QStringLiteral("set_vik_trenches"), 1);
    }

    // What the saved book holds of a trench, read back from the document.
    void trenchStored()
    {
        VikOrder f;
        // The file is attached with a capital letter and an extension, while the call below says
        // just "plan".
        f.addPdf(QStringLiteral("Plan.pdf"), 12);
        const ToolResult r = f.call(QStringLiteral("set_vik_trenches"),
                                    R"({"trenches":[{"id":"Т2","name":"к","file":"plan","width_m":0.8,)"
                                    R"("bedding_cm":10,"sand_over_cm":30,"manual_pct":33.33,"shoring_from_m":-1,"note":" а  б "}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const vik::Book book = vik::load(f.store.get(), f.order);
        QCOMPARE(book.trenches.size(), 1);
        const vik::Trench &t = book.trenches.first();
        // The trench keeps the attachment's real name, not the spelling of the call, and page 1
        // when no page was given.
        QCOMPARE(t.file, QStringLiteral("Plan.pdf"));
        QCOMPARE(t.page, 1);
        QVERIFY(!t.assumed);
        // Lengths are given to the tool in cm and held in the book in metres: 10 → 0.1 and 30 →
        // 0.3.
        QCOMPARE(t.bedding, 0.1);
        QCOMPARE(t.sandOver, 0.3);
        QCOMPARE(t.manualPct, 33.3);
        // The given −1 is held as 0. For doubles QCOMPARE is a relative comparison, which against
        // 0.0 accepts nothing but an exact zero.
        QCOMPARE(t.shoringFrom, 0.0);
        QCOMPARE(t.note, QStringLiteral("а б"));
    }

    // Titles are built from the raw input without any checks: empty elements are counted, the
    // leading space of " Т1" stays, and a missing id leaves nothing after the comma. Without
    // trenches the title has no colon.
    void titles_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("title");
        // QTest stores a streamed C string as a QString, which fits the tool and title columns;
        // the input needs its explicit QByteArray.
        QTest::newRow("pages") << "set_vik_pages" << QByteArray(R"({"pages":[{},{}]})") << "Опис на страниците: 2";
        QTest::newRow("scope") << "set_vik_scope" << QByteArray("{}") << "Обхват на количествата";
        QTest::newRow("trenches without id") << "set_vik_trenches"
                                             << QByteArray(R"({"trenches":[{"id":" Т1"},{}]})")
                                             << "Типови траншеи:  Т1, ";
        QTest::newRow("no trenches") << "set_vik_trenches" << QByteArray(R"({"delete":["Т1"]})") << "Типови траншеи";
    }
    void titles()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, input);
        QFETCH(QString, title);
        VikOrder f;
        // Asks the registered tool for its title directly; the call itself is not run and nothing
        // is attached or saved.
        QCOMPARE(f.registry.find(tool)->title(QJsonDocument::fromJson(input).object()), title);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it,
// as the next line does.
ZMO_TEST(TestVikTools)
#include "tst_viktools.moc"
