/*
 * Runs markup chapters through the converter and compares the resulting body elements, warnings
 * and errors. The early tests take one construct or failure at a time, while the later ones
 * convert several chapters on one fixture, because section orientation, caption numbers and
 * messages carry over in its state and result. Errors therefore have to be cleared between steps
 * that check them. The last test assembles one chapter with many constructs into a whole document
 * and compares three of its parts with stored files.
 */
#include "docxtestutil.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QTest>

using docxtest::para;

// The chapter converter: the line constructs, sections, comments, includes
// and where caption lines go.
class TestV5Convert : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void constructs_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<QStringList>("warnings");
        const auto s = [](const char *t) { return QString::fromUtf8(t); };
        // The first letter of a heading is capitalised.
        QTest::newRow("heading") << s("# увод") << QStringList {para(s("Heading1"), s("Увод"))} << QStringList();
        // Heading levels stop at 5. The warning quotes the text as it was typed, before the
        // capital is applied.
        QTest::newRow("six") << s("###### x") << QStringList {para(s("Heading5"), s("X"))}
                             << QStringList {s("Заглавие ниво 6 → ниво 5: x")};
        QTest::newRow("bullet continued") << s("- точка\n  продължение")
                                          << QStringList {para(s("ListBullet"), s("точка продължение"))} << QStringList();
        // No indent is level 1, two spaces or a tab level 2, four spaces level 3. The three bullet
        // signs are equivalent.
        QTest::newRow("bullet levels") << s("* а\n  - б\n\t- в\n    • г")
                                       << QStringList {para(s("ListBullet"), s("а")), para(s("ListBullet2"), s("б")),
                                                       para(s("ListBullet2"), s("в")), para(s("ListBullet3"), s("г"))}
                                       << QStringList();
        // A lower-case letter with a bracket or a number with a dot starts an item. A capital
        // letter does not, so the third line continues the second item, and the typed numbering
        // stays in the text.
        QTest::newRow("numbered") << s("а) първо\n2. второ\nА) трето")
                                  << QStringList {para(s("Nomeriran"), s("а) първо")),
                                                  para(s("Nomeriran"), s("2. второ А) трето"))}
                                  << QStringList();
        QTest::newRow("capital letter is text") << s("А) първо") << QStringList {para(QString(), s("А) първо"))}
                                                << QStringList();
        // Quote lines are not joined: each becomes its own paragraph, and a doubled sign counts as
        // one.
        QTest::newRow("note") << s(">> бележка\n> втора")
                              << QStringList {para(s("Zabelezhka"), s("бележка")), para(s("Zabelezhka"), s("втора"))}
                              << QStringList();
        // Inside an open item a caption line is plain continuation text, unlike a heading, which
        // ends the item in the next row.
        QTest::newRow("caption line inside item") << s("- точка\nТаблица 3. Обем")
                                                  << QStringList {para(s("ListBullet"), s("точка Таблица 3. Обем"))}
                                                  << QStringList();
        QTest::newRow("item ends at a construct") << s("- точка\n## Дял")
                                                  << QStringList {para(s("ListBullet"), s("точка")),
                                                                  para(s("Heading2"), s("Дял"))}
                                                  << QStringList();
        // The rule and the comments write nothing, yet they still keep the two texts in separate
        // paragraphs.
        QTest::newRow("rule and comments") << s("а\n---\n<!-- стил: x -->\n<!--\nскрито\n-->\nб")
                                           << QStringList {para(QString(), s("а")), para(QString(), s("б"))}
                                           << QStringList();
        const QString pageBreak = QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr><w:r><w:br w:type="page"/></w:r></w:p>)");
        // Both spellings give the same paragraph, and two in a row are not merged.
        QTest::newRow("page breaks") << s("а\n<!-- page -->\n\\newpage") << QStringList {para(QString(), s("а")), pageBreak, pageBreak}
                                     << QStringList();
        // An unknown block kind or double-brace command is ordinary text, so its lines are joined
        // with spaces and no error is raised.
        QTest::newRow("other text") << s("::: друго\n{{нещо}}\n:::")
                                    << QStringList {para(QString(), s("::: друго {{нещо}} :::"))} << QStringList();
    }
    void constructs()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, body);
        QFETCH(QStringList, warnings);
        docxtest::V5Fixture f;
        QCOMPARE(f.convert(markup), body);
        QCOMPARE(f.result.warnings, warnings);
        QVERIFY(f.result.errors.isEmpty());
    }

    // The landscape comment ends the portrait section at the next content
    // line; the heading before it moves into the new section.
    void orientation()
    {
        docxtest::V5Fixture f;
        // Taken before the conversion, which replaces the state's section properties with those of
        // the new section.
        const QString portrait = f.state->sectPr;
        QVERIFY(portrait.contains(QStringLiteral("<w:footerReference")));
        const QStringList body = f.convert(QStringLiteral("## Етапи\n<!-- landscape -->\n\nТекст"));
        QCOMPARE(body.size(), 3);
        // In WordprocessingML the last paragraph of a section holds that section's properties, so
        // the break carries the portrait ones and the heading follows it.
        QCOMPARE(body.at(0), QStringLiteral("<w:p><w:pPr>%1</w:pPr></w:p>").arg(portrait));
        QCOMPARE(body.at(1), para(QStringLiteral("Heading2"), QStringLiteral("Етапи")));
        QCOMPARE(body.at(2), para(QString(), QStringLiteral("Текст")));
        QVERIFY(f.state->landscape);
        // A4 in twips, with width and height swapped against the portrait size checked further
        // down.
        QVERIFY(f.state->sectPr.contains(QStringLiteral(R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)")));
        // A section without references of its own takes the headers and footers of the section
        // before it.
        QVERIFY(!f.state->sectPr.contains(QStringLiteral("Reference")));
        // There are 567 twips to a centimetre; adding 0.5 before the cast rounds to the nearest.
        QCOMPARE(int(f.state->textWidthCm * 567 + 0.5), 14287);

        // The next chapter starts portrait: the break carries the landscape
        // section; a chapter ending on the comment writes nothing.
        const QString landscape = f.state->sectPr;
        QCOMPARE(f.convert(QStringLiteral("Друг")).first(), QStringLiteral("<w:p><w:pPr>%1</w:pPr></w:p>").arg(landscape));
        QVERIFY(f.state->sectPr.contains(QStringLiteral(R"(<w:pgSz w:w="11906" w:h="16838"/>)")));
        // The one element is the page break. It does not count as content, so the wanted landscape
        // section is never opened.
        QCOMPARE(f.convert(QStringLiteral("<!-- landscape -->\n<!-- page -->")).size(), 1);
        QVERIFY(!f.state->landscape);
    }

    void unclosed_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("elements");
        // The error gives the line where the block opens, with blank lines counted. The unclosed
        // block writes nothing, so the one element is the paragraph before it.
        QTest::newRow("box") << QStringLiteral("а\n\n::: каре Заглавие\nтекст")
                             << QStringLiteral("tp/glava-01, ред 3: незатворен блок „::: каре“ (липсва ред „:::“).") << 1;
        QTest::newRow("measure kind lower-cased") << QStringLiteral("::: МЯРКА М1\n**а:** б")
                                                  << QStringLiteral("tp/glava-01, ред 1: незатворен блок „::: мярка“ (липсва ред „:::“).") << 0;
        // An unclosed comment swallows the rest of the chapter, so the last line is missing from
        // the body.
        QTest::newRow("comment") << QStringLiteral("а\n<!-- бележка\nб")
                                 << QStringLiteral("tp/glava-01, ред 2: незатворен коментар „<!--“ (липсва „-->“).") << 1;
    }
    void unclosed()
    {
        QFETCH(QString, markup);
        QFETCH(QString, error);
        QFETCH(int, elements);
        docxtest::V5Fixture f;
        QCOMPARE(f.convert(markup).size(), elements);
        QCOMPARE(f.result.errors, QStringList {error});
    }

    void includes()
    {
        docxtest::V5Fixture f;
        // The file includes itself. The inner include is refused the first time it is met, so the
        // heading comes out once and there is one error.
        f.file(QStringLiteral("a.md"), "# сам\n{{vkluchi: a.md}}");
        f.file(QStringLiteral("glavi/b.md"), "<!-- landscape -->\nвътре");
        // Spaces around the keyword and the colon are allowed.
        QCOMPARE(f.convert(QStringLiteral("{{ vkluchi : a.md }}")).size(), 1);
        QCOMPARE(f.result.errors, QStringList {QStringLiteral("„a.md“: вмъкването е твърде дълбоко (кръг?).")});
        // The include stack and the depth counter must unwind after a refusal too, or later
        // includes would start from a wrong depth.
        QVERIFY(f.state->openIncludes.isEmpty());
        QCOMPARE(f.state->includeDepth, 0);

        // Messages pile up across conversions, so the list is emptied before the next exact
        // comparison.
        f.result.errors.clear();
        const QStringList body = f.convert(QStringLiteral("{{vkluchi: glavi/b.md}}\nслед\n\n{{vkluchi: няма.md}}"));
        QCOMPARE(f.result.errors, QStringList {QStringLiteral("Липсва файлът за вмъкване „няма.md“.")});
        // The include's landscape ends with it: back to portrait at "след".
        QCOMPARE(body.size(), 4);
        // Elements 0 and 2 are the section breaks into landscape and back.
        QCOMPARE(body.at(1), para(QString(), QStringLiteral("вътре")));
        QCOMPARE(body.at(3), para(QString(), QStringLiteral("след")));
        QVERIFY(!f.state->landscape);

        // Without a resolver an include gives the same error as a file that is not found, even for
        // a name that worked before.
        f.input.resolveFile = nullptr;
        f.result.errors.clear();
        QVERIFY(f.convert(QStringLiteral("{{vkluchi: a.md}}")).isEmpty());
        QCOMPARE(f.result.errors, QStringList {QStringLiteral("Липсва файлът за вмъкване „a.md“.")});
    }

    // Table caption lines: above a pipe table or a measure, moved above the
    // table just written, or left as bold text with a warning.
    void tableCaptions()
    {
        // One fixture serves the whole test, so the table numbers run on from one conversion to
        // the next.
        docxtest::V5Fixture f;
        const QString table = QStringLiteral("| а | б |\n|---|---|\n| 1 | 2 |");
        // A blank line and a comment between the caption and its table do not part them.
        QStringList body = f.convert(QStringLiteral("Таблица 2. Обем\n\n<!-- x -->\n") + table);
        QVERIFY(body.at(0).contains(QStringLiteral("<w:t xml:space=\"preserve\">. Обем</w:t>")));
        QVERIFY(body.at(1).startsWith(QStringLiteral("<w:tbl>")));

        body = f.convert(table + QStringLiteral("\nТаблица: След"));
        QVERIFY(body.at(0).contains(QStringLiteral(". След")));
        // The typed caption has no number; the counter supplies 2, as this is the second captioned
        // table.
        QVERIFY(body.at(0).contains(QStringLiteral(">2</w:t>")));
        QVERIFY(body.at(1).startsWith(QStringLiteral("<w:tbl>")));

        body = f.convert(QStringLiteral("Табл. 5: Мерки\n::: мярка М1\n**Срок:** 1 ден\n:::"));
        QVERIFY(body.at(0).contains(QStringLiteral(". Мерки")));
        QVERIFY(body.at(1).startsWith(QStringLiteral("<w:tbl>")));
        // Three captions were numbered 1, 2 and 3, whatever number was typed: the last one said 5.
        QCOMPARE(f.state->tableNo, 3);
        QVERIFY(f.result.warnings.isEmpty());

        body = f.convert(QStringLiteral("текст\n\nТаблица 2. Обем\n::: каре\nа\n:::"));
        QCOMPARE(f.result.warnings,
                 QStringList {QStringLiteral("tp/glava-01, ред 3: надпис на таблица без таблица („Обем“) — оставен като текст; "
                                             "добавете таблицата или махнете реда.")});
        // Just the caption's words remain, in bold and without the typed label and number, and the
        // table counter does not move.
        QCOMPARE(body.at(1), QStringLiteral(R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Обем</w:t></w:r></w:p>)"));
        QCOMPARE(f.state->tableNo, 3);
    }

    // Figure caption lines: before a picture, after one with a provisional
    // caption, after one with a final caption, and with no picture.
    void figureCaptions()
    {
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("a.png"), 10, 10);
        // The first caption waits over the blank line for its picture. The second picture has its
        // own caption in the brackets, so the line after it is dropped without a warning. That
        // leaves two pictures, two captions and the text.
        QStringList body = f.convert(QStringLiteral("Фигура 3: Схема\n\n![](a.png)\n![Своя](a.png)\nФиг. 9 - Излишен\nтекст"));
        QCOMPARE(body.size(), 5);
        QVERIFY(body.at(1).contains(QStringLiteral(". Схема")));
        QVERIFY(body.at(3).contains(QStringLiteral(". Своя")));
        QCOMPARE(body.at(4), para(QString(), QStringLiteral("текст")));
        QVERIFY(f.result.warnings.isEmpty());

        body = f.convert(QStringLiteral("Вижте ![x](a.png) и ![y](a.png){w=8}\nФигура 1. Без"));
        // Pictures inside a sentence split it: text, picture, caption, text, picture, caption. The
        // caption line that follows adds no seventh element.
        QCOMPARE(body.size(), 6);
        QCOMPARE(body.at(0), para(QString(), QStringLiteral("Вижте")));
        QCOMPARE(body.at(3), para(QString(), QStringLiteral("и")));
        // One centimetre is 360000 EMU, so a width of 8 cm is 2880000; the picture is square, so
        // the height is equal.
        QVERIFY(body.at(4).contains(QStringLiteral(R"(<wp:extent cx="2880000" cy="2880000"/>)")));
        QVERIFY(f.result.warnings.isEmpty());

        body = f.convert(QStringLiteral("а\nФигура 2. Сама"));
        // The leftover figure caption stays a paragraph apart from the text above it and, unlike a
        // table caption, is not bold.
        QCOMPARE(body, (QStringList {para(QString(), QStringLiteral("а")), para(QString(), QStringLiteral("Сама"))}));
        QCOMPARE(f.result.warnings,
                 QStringList {QStringLiteral("tp/glava-01, ред 2: надпис на фигура без фигура („Сама“) — оставен като текст; "
                                             "добавете фигурата или махнете реда.")});
    }

    // A chapter with every construct, assembled whole: the body and the
    // relationships against the files kept beside this test
    // (ZMO_UPDATE_GOLDEN=1 rewrites them).
    void golden_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        QTest::newRow("document") << QStringLiteral("word/document.xml") << QStringLiteral("chapter-document.xml");
        QTest::newRow("rels") << QStringLiteral("word/_rels/document.xml.rels") << QStringLiteral("chapter-document.xml.rels");
        QTest::newRow("types") << QStringLiteral("[Content_Types].xml") << QStringLiteral("chapter-content-types.xml");
    }
    void golden()
    {
        QFETCH(QString, part);
        QFETCH(QString, file);
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("snimki/plosht.png"), 1200, 800);
        // Tall and narrow: at the 5 cm width asked for in the chapter, its proportions alone would
        // make it 100 cm high.
        f.picture(QStringLiteral("snimki/detail.jpg"), 100, 2000, "JPG");
        f.file(QStringLiteral("glavi/dop.md"), "### допълнение\nВмъкнат текст.");
        // The rows come in both accepted shapes, a plain array of cells and an object with its
        // cells and a group flag.
        f.file(QStringLiteral("grafik/etap-1.json"),
               R"({"koloni":["№","Дейност"],"shirini":[1,3],"zaglavie":"Етап 1",)"
               R"("redove":[["1","Изкоп"],{"kletki":["","Общо"],"grupa":true}]})");
        // A copy, so the chapter is added without changing the fixture's own input.
        tp::AssembleInput in = f.input;
        in.chapters.append({QStringLiteral("tp/glava-01"), 1, QString::fromUtf8(kEveryConstruct)});
        const tp::AssembleResult r = tp::assembleDocxV5(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Placements are counted, not files: one picture is used twice and the other once. The
        // same repetition causes the warning below.
        QCOMPARE(r.images, 3);
        // The pipe table, the JSON table, the measure and the box.
        QCOMPARE(r.tables, 4);
        QCOMPARE(r.warnings, QStringList {QStringLiteral("Една и съща снимка е поставена повече от веднъж: plosht.png ×2")});
        // The produced part is put in canonical form before the comparison; an empty result means
        // that it matches the stored file.
        const QString diff = golden::compare(QStringLiteral(ZMO_TPDOCX_GOLDEN), file,
                                             golden::canonicalXml(docxtest::part(r.docx, part).toUtf8()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

private:
    // The order matters: the pipe table and the JSON table lie in the landscape section, one
    // figure caption stands before its picture and the other after, and the include comes between
    // the box and the page break. The doubled backslash is one in the markup and keeps the pipe
    // inside its cell. A change here also changes the stored files.
    static constexpr const char *kEveryConstruct =
        "# увод в организацията\n"
        "Текст с **удебелено** и *наклонено*\n"
        "на два реда.\n\n"
        "- точка\n  продължение\n    - вложена\n"
        "а) първо\n"
        "> бележка\n\n"
        "## Етапи\n"
        "<!-- landscape -->\n"
        "Таблица 1. Етапи\n"
        "| Етап | Описание |\n|---|---|\n| 1 | Подготовка \\| разчистване |\n\n"
        "{{tablica: grafik/etap-1.json}}\n"
        "<!-- portrait -->\n"
        "Фигура 1: Площадка\n\n"
        "![](snimki/plosht.png)\n"
        "![⟦НАДПИС⟧](snimki/detail.jpg){w=5}\n"
        "Фигура 2. Детайл\n\n"
        "Табл. 3: Мерки\n"
        "::: мярка МЯРКА 1: Контрол\n**Срок:** 10 дни\n**Отговорник**: техник\n:::\n"
        "::: каре Специфика\nТекст в каре.\n- с точка\n:::\n"
        "{{vkluchi: glavi/dop.md}}\n"
        "<!-- page -->\n"
        "Вижте ![x](snimki/plosht.png){w=3} тук.\n"
        "---\n"
        "Край.";
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp.
ZMO_TEST(TestV5Convert)
#include "tst_v5convert.moc"
