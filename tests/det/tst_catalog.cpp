// The material and block catalogue: its three resources, the search, the
// completion of drawings from it, and the tool that shows it to the model.
#include "domains/det/catalog.h"
#include "domains/det/materialstool.h"
#include "domains/det/textform.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace cattest {

// Keeps the order of the list, so a comparison with the result checks the order of the materials
// as well as which ones were found.
QStringList idsOf(const QList<det::Material> &materials)
{
    QStringList ids;
    for (const det::Material &m : materials)
        ids << m.id;
    return ids;
}

// Builds a new tool and a default context for each call, so no test depends on a tool object that
// an earlier call has used.
ToolResult runTool(const QJsonObject &input)
{
    DetailMaterialsTool tool;
    return tool.run(input, ToolContext());
}

} // namespace cattest

using namespace cattest;

// The expected numbers are pinned to the built-in resources, and several tests repeat them. A new
// material changes the 201 in three tests and the count of its category; a new thermal insulation
// also changes the 18 in both data tables and the 19 lines of the tool's answer. The search
// functions and the tool are tested apart, so a failure in the tool tests alone points at how the
// answer is written.
class TestDetCatalog : public QObject
{
    Q_OBJECT

private slots:
    void resourcesHoldTheWholeCatalogue()
    {
        const QList<det::Material> &all = det::catalog();
        QCOMPARE(all.size(), 201);
        // The order matters twice: the list is compared as a whole, and the counts below are
        // matched to it by position.
        const QStringList categories{
            QStringLiteral("Бетон и стоманобетон"), QStringLiteral("Зидарии"),
            QStringLiteral("Мазилки, шпакловки и бои"), QStringLiteral("Замазки и подови основи"),
            QStringLiteral("Топлоизолации"), QStringLiteral("Хидроизолации"),
            QStringLiteral("Фолиа и разделителни слоеве"), QStringLiteral("Покривни покрития"),
            QStringLiteral("Дърво и плочи на дървесна основа"), QStringLiteral("Метали"),
            QStringLiteral("Сухо строителство"), QStringLiteral("Облицовки и настилки"),
            QStringLiteral("Стъкло и дограма"), QStringLiteral("Уплътнители, лепила и крепежи"),
            QStringLiteral("Почви и насипи"), QStringLiteral("Пътища и външни настилки"),
            QStringLiteral("Инсталации")};
        QCOMPARE(det::catalogCategories(), categories);
        // One count per category, in the same order. They add up to 201, so together with the size
        // check above no material can be in a category outside the list.
        const QList<int> counts{11, 11, 10, 9, 18, 17, 11, 12, 14, 13, 9, 13, 8, 12, 12, 10, 11};
        for (int i = 0; i < categories.size(); ++i) {
            // The total is the number of matches before the limit is applied. It comes back
            // through the pointer, so the returned list itself is not needed here.
            int total = 0;
            (void)det::searchCatalog(QString(), categories[i], 1000, &total);
            QVERIFY2(total == counts[i], qPrintable(categories[i]));
        }

        // Only capital hex digits pass: #FFF1BF matches, #fff1bf does not.
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
        QSet<QString> ids;
        for (const det::Material &m : all) {
            // "None" has to be among the known patterns too, since the material "render" below
            // carries it.
            QVERIFY2(det::patterns().contains(m.pattern), qPrintable(m.id));
            QVERIFY2(colour.match(m.fill).hasMatch(), qPrintable(m.id));
            // The pattern colour may be left empty, the fill may not.
            QVERIFY2(m.patternColor.isEmpty() || colour.match(m.patternColor).hasMatch(), qPrintable(m.id));
            QVERIFY2(!m.name.isEmpty() && m.weight > 0 && m.patternScale > 0, qPrintable(m.id));
            ids.insert(m.id);
        }
        // A set drops duplicates, so a size equal to the number of materials proves that no id
        // occurs twice.
        QCOMPARE(ids.size(), 201);

        QFile file(QStringLiteral(":/chertezhi/materials.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts the lines of the raw file that split into eight fields, that is, hold seven bars.
        // Lines starting with # are left out, so a bar in a comment does not count; each true
        // condition adds 1.
        int eighth = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            eighth += !line.startsWith(u'#') && line.split(u'|').size() == 8;
        QCOMPARE(eighth, 33);

        // The starter set is a list of ids, so each one must lead to a material; the lookup gives
        // null for an id it does not know.
        const QStringList starter = det::starterIds();
        QCOMPARE(starter.size(), 22);
        for (const QString &id : starter)
            QVERIFY2(det::catalogMaterial(id), qPrintable(id));

        QFile blocks(QStringLiteral(":/chertezhi/blocks.txt"));
        QVERIFY(blocks.open(QIODevice::ReadOnly));
        // The block file is written in the same text form as a drawing. It is parsed here directly
        // to see the parser's messages, of which there must be none, and to compare the result
        // with the blocks the catalogue hands out.
        QList<QString> messages;
        const det::Document parsed = det::parseDocument(QString::fromUtf8(blocks.readAll()), &messages);
        QCOMPARE(messages, QList<QString>());
        QStringList blockIds;
        for (const det::Block &b : det::standardBlocks()) {
            blockIds << b.id;
            QVERIFY(!b.shapes.isEmpty());
        }
        QCOMPARE(blockIds, (QStringList{QStringLiteral("pipe-110"), QStringLiteral("roof-drain"),
                                        QStringLiteral("leaf-guard"), QStringLiteral("anchor"),
                                        QStringLiteral("angle-50")}));
        QCOMPARE(parsed.blocks, det::standardBlocks());

        QCOMPARE(det::catalogMaterial(QStringLiteral("concrete"))->patternScale, 1.0);
        QCOMPARE(det::catalogMaterial(QStringLiteral("lean-concrete"))->patternScale, 1.4);
        const det::Material *render = det::catalogMaterial(QStringLiteral("render"));
        QCOMPARE(render->pattern, QStringLiteral("None"));
        QVERIFY(render->patternColor.isEmpty());
        // Lookup by id is case-sensitive, for materials and blocks alike, while the search finds
        // "xps" for the query "XPS".
        QVERIFY(!det::catalogMaterial(QStringLiteral("XPS")));
        QVERIFY(det::standardBlock(QStringLiteral("anchor")));
        QVERIFY(!det::standardBlock(QStringLiteral("Anchor")));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("ids"); // empty: only the total is compared
        QTest::addColumn<int>("total");
        QTest::newRow("вата") << QStringLiteral("вата") << QString() << 60
                              << QStringList{QStringLiteral("wool"), QStringLiteral("glass-wool"),
                                             QStringLiteral("wool-board")}
                              << 3;
        QTest::newRow("capitals") << QStringLiteral("XPS") << QString() << 60 << QStringList{QStringLiteral("xps")}
                                  << 1;
        // Each word of the query must match: "мембрана" alone finds 11 materials, and adding
        // "битумна" narrows them to 2.
        QTest::newRow("both words") << QStringLiteral("мембрана битумна") << QString() << 60
                                    << QStringList{QStringLiteral("bitumen"), QStringLiteral("bitumen-top")} << 2;
        QTest::newRow("мембрана") << QStringLiteral("мембрана") << QString() << 60 << QStringList() << 11;
        // An empty query with a category gives the whole category, here all 18, and the case of
        // its name does not matter.
        QTest::newRow("category in lower case")
            << QString() << QStringLiteral("топлоизолации") << 60 << QStringList() << 18;
        // The limit cuts the list and not the total: 7 materials match, 2 are returned.
        QTest::newRow("limit") << QStringLiteral("мембрана") << QStringLiteral("Хидроизолации") << 2
                               << QStringList{QStringLiteral("bitumen"), QStringLiteral("bitumen-top")} << 7;
        // Query and category narrow together: "вата" finds 3 materials, but none of them among the
        // metals.
        QTest::newRow("words and category")
            << QStringLiteral("вата") << QStringLiteral("Метали") << 60 << QStringList() << 0;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(int, limit);
        QFETCH(QStringList, ids);
        QFETCH(int, total);
        // Starts at a value no row expects, so a search that fails to write the total is noticed.
        int found = -1;
        const QList<det::Material> result = det::searchCatalog(query, category, limit, &found);
        QCOMPARE(found, total);
        // With 7 matches and a limit of 2 the size must be 2; with 3 matches and a limit of 60 it
        // must be 3.
        QCOMPARE(result.size(), std::min(total, limit));
        if (!ids.isEmpty())
            QCOMPARE(idsOf(result), ids);
    }

    // A limited search must return the head of the full result, not some other choice from it, and
    // report the same total of 5.
    void limitKeepsFileOrder()
    {
        int total = 0;
        const QList<det::Material> all = det::searchCatalog(QStringLiteral("профил"), QString(), 60, &total);
        QCOMPARE(total, 5);
        const QList<det::Material> two = det::searchCatalog(QStringLiteral("профил"), QString(), 2, &total);
        QCOMPARE(total, 5);
        QCOMPARE(idsOf(two), idsOf(all).mid(0, 2));
        QCOMPARE(idsOf(two), (QStringList{QStringLiteral("swelling-tape"), QStringLiteral("aluminium-profile")}));
    }

    void completion()
    {
        // The material has an id, a number and a legend text but no name, which is what makes it a
        // candidate for completion. The layers have no thickness; "nothing" is in no material
        // list, "pipe-110" is used twice and "unknown-block" is in no base.
        const QString text = QStringLiteral(
            "# Детайл: проба\n"
            "## Материали\n"
            "- xps №4: — текст за легендата\n"
            "## Изглед a: А ; мащаб=10 ; място=100,100\n"
            "слой xps: 0,0 100,0\n"
            "слой nothing: 0,50 100,50\n"
            "блок pipe-110: 0,0\n"
            "блок pipe-110: 200,0\n"
            "блок unknown-block: 300,0\n"
            "## Блок b: Б\n"
            "слой xps: 0,0 10,0\n");
        det::Document doc = det::parseDocument(text, nullptr);
        QStringList applied, missing;
        det::applyCatalog(&doc, &applied, &missing);

        const det::Material &xps = doc.materials[0];
        // What the drawing states itself, the number and the legend text, survives; the fields
        // after these two are filled from the catalogue.
        QCOMPARE(xps.number, 4);
        QCOMPARE(xps.description, QStringLiteral("текст за легендата"));
        QCOMPARE(xps.name, QStringLiteral("XPS (екструдиран полистирен)"));
        QCOMPARE(xps.fill, QStringLiteral("#FFF1BF"));
        QCOMPARE(xps.pattern, QStringLiteral("Insulation"));
        QCOMPARE(xps.patternColor, QStringLiteral("#C9A227"));
        QCOMPARE(xps.weight, 0.25);
        QCOMPARE(xps.thickness, 100.0);
        QCOMPARE(xps.category, QStringLiteral("Топлоизолации"));

        const det::View *view = doc.view(QStringLiteral("a"));
        // A layer in a view takes the usual thickness of its material, 100 for xps. The layer
        // "nothing" has no material to take it from and stays at 0, and so does the xps layer
        // inside the block definition.
        QCOMPARE(view->shapes[0].thickness, 100.0);
        QCOMPARE(view->shapes[1].thickness, 0.0);
        QCOMPARE(doc.block(QStringLiteral("b"))->shapes[0].thickness, 0.0);

        // The drawing's own block "b" stays first and "pipe-110" is appended once although it is
        // placed twice; "unknown-block" adds nothing.
        QCOMPARE(doc.blocks.size(), 2);
        QCOMPARE(doc.blocks[1], *det::standardBlock(QStringLiteral("pipe-110")));
        QCOMPARE(applied, (QStringList{QStringLiteral("материал „xps“ — XPS (екструдиран полистирен) (от базата)"),
                                       QStringLiteral("блок „pipe-110“ — Тръба DN 110 (разрез) (от базата)")}));
        // Only listed materials without a name can be reported as missing, so neither the layer
        // "nothing" nor the block "unknown-block" appears here.
        QVERIFY(missing.isEmpty());

        // A material with a name of its own keeps it, although its id is in the base.
        const det::Document own = det::parseDocument(QStringLiteral("## Материали\n- xps: Моят XPS ; шарка=Dots\n"), nullptr);
        // Works on a copy, so that the document as parsed remains for the comparison. Both output
        // lists may be null.
        det::Document completed = own;
        det::applyCatalog(&completed, nullptr, nullptr);
        QCOMPARE(completed, own);

        det::Document unknown = det::parseDocument(QStringLiteral("## Материали\n- nosuch №1: — т\n"), nullptr);
        det::applyCatalog(&unknown, nullptr, &missing);
        // The list was empty before this call, as checked above, so it holds the one id that
        // neither has a name nor is in the base. Its material is left unnamed.
        QCOMPARE(missing, QStringList{QStringLiteral("nosuch")});
        QVERIFY(unknown.materials[0].name.isEmpty());
    }

    // An empty input gives the overview, checked by line position: the heading at 0, 17 categories
    // at 1 to 17, a blank, a heading at 19, the 22 starter materials at 20 to 41, a blank, a
    // heading at 43, the 5 blocks at 44 to 48, a blank and the patterns at 50, which makes 51
    // lines. One more category or starter material moves every index after it.
    void toolOverview()
    {
        const ToolResult r = runTool({});
        QVERIFY(!r.isError);
        QCOMPARE(r.detail, QStringLiteral("201 материала · 17 категории"));
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines[0], QStringLiteral("Категории (201 материала):"));
        // Captures the number in brackets at the end of a category line; the sum of these must
        // give the whole catalogue.
        static const QRegularExpression count(QStringLiteral("^- .+ \\((\\d+)\\)$"));
        int sum = 0;
        for (int i = 1; i <= 17; ++i) {
            const QRegularExpressionMatch m = count.match(lines[i]);
            QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
            sum += m.captured(1).toInt();
        }
        QCOMPARE(sum, 201);
        QCOMPARE(lines[18], QString());
        QCOMPARE(lines[19], QStringLiteral("Началният набор (най-ползваните):"));
        QCOMPARE(lines[20], QStringLiteral("- concrete: Стоманобетон · шарка Concrete · обичайно 160 mm"));
        QCOMPARE(lines[41], QStringLiteral("- sealant: Уплътнителен шнур с кит · обичайно 10 mm"));
        QCOMPARE(lines[42], QString());
        QVERIFY(lines[43].startsWith(QStringLiteral("Готови блокове (вмъкват се с „блок ид: x,y")));
        QCOMPARE(lines[44], QStringLiteral("- pipe-110: Тръба DN 110 (разрез)"));
        QCOMPARE(lines[49], QString());
        QVERIFY(lines[50].startsWith(QStringLiteral("Шарки за собствен материал: Diagonal, BackDiagonal, ")));
        // Cuts off the heading and counts the names between the commas.
        QCOMPARE(lines[50].mid(QStringLiteral("Шарки за собствен материал: ").size()).split(QStringLiteral(", ")).size(),
                 31);
        QCOMPARE(lines.size(), 51);
    }

    void toolSearch_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QStringList>("first"); // the first lines of the answer
        // Headings count as lines: 18 materials under one category make 19 lines, and 11 under two
        // make 13.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("detail");
        QTest::newRow("category in lower case")
            << QJsonObject{{QStringLiteral("category"), QStringLiteral("топлоизолации")}}
            << QStringList{QStringLiteral("Топлоизолации:"),
                           QStringLiteral("- xps: XPS (екструдиран полистирен) · шарка Insulation · обичайно 100 mm")}
            << 19 << QStringLiteral("18 намерени");
        // The blanks around the query are ignored. The material has the pattern "None", so its
        // line leaves out the pattern part altogether.
        QTest::newRow("render without a hatch")
            << QJsonObject{{QStringLiteral("query"), QStringLiteral(" фасадна ")}}
            << QStringList{QStringLiteral("Мазилки, шпакловки и бои:"),
                           QStringLiteral("- render: Фасадна тънкослойна мазилка · обичайно 3 mm")}
            << 2 << QStringLiteral("1 намерени");
        QTest::newRow("two headings")
            << QJsonObject{{QStringLiteral("query"), QStringLiteral("мембрана")}}
            << QStringList{QStringLiteral("Хидроизолации:")} << 13 << QStringLiteral("11 намерени");
        // Finding nothing is not an error: the answer is one line telling the model how to
        // describe the material in the drawing itself.
        QTest::newRow("nothing")
            << QJsonObject{{QStringLiteral("query"), QStringLiteral("унобтаниум")}}
            << QStringList{QStringLiteral("Няма такъв материал в базата. Опишете го в чертежа: „- ид №N: Име — текст "
                                          "за легендата ; запълване=#RRGGBB ; шарка=… ; дебелина=mm“.")}
            << 1 << QStringLiteral("0 намерени");
    }
    void toolSearch()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QStringList, first);
        QFETCH(int, lines);
        QFETCH(QString, detail);
        const ToolResult r = runTool(input);
        QVERIFY(!r.isError);
        const QStringList got = r.text.split(u'\n');
        // Only the opening lines are compared word for word; the rest is covered by the number of
        // lines.
        QCOMPARE(got.mid(0, first.size()), first);
        QCOMPARE(got.size(), lines);
        QCOMPARE(r.detail, detail);
    }

    void toolHeadingsAndRest()
    {
        const ToolResult membranes = runTool({{QStringLiteral("query"), QStringLiteral("мембрана")}});
        QStringList headings;
        // Every line that is not a material is taken for a heading. This works because the 11
        // matches stay under the tool's limit of 60, so no closing line about further results
        // follows.
        for (const QString &line : membranes.text.split(u'\n'))
            if (!line.startsWith(u'-'))
                headings << line;
        QCOMPARE(headings, (QStringList{QStringLiteral("Хидроизолации:"),
                                        QStringLiteral("Фолиа и разделителни слоеве:")}));

        // The total is asked from the search rather than written down, so this test survives
        // additions to the catalogue. It only needs more than 60 matches, or nothing would be cut
        // off.
        int total = 0;
        (void)det::searchCatalog(QStringLiteral("а"), QString(), 60, &total);
        QVERIFY(total > 60);
        const ToolResult many = runTool({{QStringLiteral("query"), QStringLiteral("а")}});
        const QStringList lines = many.text.split(u'\n');
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^- "))).size(), 60);
        // The closing line names only what was left out, while the detail gives the full total:
        // with 75 matches they would say 15 and 75.
        QCOMPARE(lines.last(), QStringLiteral("… още %1 — стеснете търсенето.").arg(total - 60));
        QCOMPARE(many.detail, QStringLiteral("%1 намерени").arg(total));
    }

    // An unknown category is an error, unlike a search without results, and the message lists the
    // valid names so that the model can choose again. The name is quoted without the blanks around
    // it.
    void toolRefusesAnUnknownCategory()
    {
        const ToolResult r = runTool({{QStringLiteral("category"), QStringLiteral(" Бетони ")}});
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Няма категория „Бетони“. Категориите са: Бетон и стоманобетон; "
                                                 "Зидарии; ")));
        QVERIFY(r.text.endsWith(QStringLiteral("; Инсталации.")));
        QCOMPARE(r.detail, r.text);
    }

    void toolTitleAndBase()
    {
        DetailMaterialsTool tool;
        // The title quotes the query as given, even when it is blanks only, although running the
        // tool with the same input gives the overview. Without a query the category is quoted
        // instead.
        QCOMPARE(tool.title({{QStringLiteral("query"), QStringLiteral("  ")}}), QStringLiteral("Търси материал „  “"));
        QCOMPARE(tool.title({{QStringLiteral("category"), QStringLiteral("Метали")}}),
                 QStringLiteral("Търси материал „Метали“"));
        QCOMPARE(tool.title({}), QStringLiteral("Гледа базата с материали"));
        QCOMPARE(tool.sections(), QStringLiteral("08"));
        // Blanks only: the overview.
        QCOMPARE(runTool({{QStringLiteral("query"), QStringLiteral("  ")}}).detail,
                 QStringLiteral("201 материала · 17 категории"));
    }
};

ZMO_TEST(TestDetCatalog)
#include "tst_catalog.moc"
