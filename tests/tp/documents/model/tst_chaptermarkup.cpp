/*
 * Feeds literal Bulgarian chapter texts to tp::parseChapter and checks both sides of its result:
 * the issues it reports, and the blocks, outline and counts it builds. The table-driven slots take
 * their rows from the _data slot of the same name, and Qt Test runs the slot once per row. The
 * remaining slots parse one text each and index its blocks by position, so adding or moving a line
 * in such a text shifts the indexes and line numbers expected below it. The slots share no data,
 * and their order doesn't matter.
 */
#include "chaptertestutil.h"
#include "domains/tp/chapters/chapters.h"
#include "support/testmain.h"

#include <QTest>
#include <QtConcurrent>

// The findings of the chapter parser ("line code", in order) and the
// blocks it reads, over literal texts.
class TestChapterMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findings_data()
    {
        // The column names and types must agree with the QFETCH calls in findings(), and the
        // columns have to exist before the first row is added.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("issues");
        // Streamed values are checked against the column type, so the empty expectation has to be
        // a QStringList.
        const auto none = QStringList();
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blank lines only") << "\n  \n\t\n" << none;
        // A comment ahead of the title doesn't count as content, so no-title stays away; the
        // paragraph in the next row does bring it.
        QTest::newRow("comment then title") << "<!-- page -->\n# A\nтекст" << none;
        QTest::newRow("paragraph first") << "текст\n# A" << QStringList{"1 no-title"};
        // Going from level 2 to level 4 skips a level and is reported, while going back from 4 to
        // 1 is not.
        QTest::newRow("level 2 first, jump") << "## A\n#### B\n# C"
                                            << QStringList{"1 no-title", "2 heading-jump"};
        // One heading can carry two findings: seven marks are too many, and the heading also lands
        // more than one level below "# A".
        QTest::newRow("seven marks") << "# A\n####### Дълбоко"
                                     << QStringList{"2 heading-level", "2 heading-jump"};
        // The line is still taken as a heading despite the missing space. That is why no-title
        // follows: the text begins at level 2.
        QTest::newRow("no space") << "##Заглавие" << QStringList{"1 heading-space", "1 no-title"};
        // The parser numbers headings itself, as headings() shows, so a number typed into the
        // heading text is reported.
        QTest::newRow("numbered by hand") << "# A\n## 3.2 Текст" << QStringList{"2 heading-number"};
        QTest::newRow("empty heading") << "# A\n## " << QStringList{"2 heading-empty"};
        QTest::newRow("measure without title, closed at once")
            << "# A\n::: мярка\n:::" << QStringList{"2 measure-title", "2 box-empty"};
        QTest::newRow("box closed by a heading")
            << "::: каре Т\n## H" << QStringList{"1 box-unclosed", "1 no-title", "1 box-empty"};
        // The box word is matched without regard to case.
        QTest::newRow("capital word opens a measure") << "# A\n::: Мярка М\nтекст\n:::" << none;
        QTest::newRow("unknown box word")
            << "# A\n::: бележка\n:::" << QStringList{"2 box-unknown", "2 box-empty"};
        QTest::newRow("stray fence") << "# A\n:::" << QStringList{"2 box-stray"};
        // An opening line ends the box before it, so boxes don't nest. The last fence closes the
        // second box, which leaves one finding, on the line of the first.
        QTest::newRow("box before the next box")
            << "# A\n::: каре Т\nx\n::: мярка М\ny\n:::" << QStringList{"2 box-unclosed"};
        QTest::newRow("box open at the end") << "# A\n::: каре Т\nтекст" << QStringList{"2 box-unclosed"};
        QTest::newRow("table include") << "# A\n{{tablica: etap-1.json}}" << none;
        // Spaces around the word and the file name are allowed, and neither the word nor the
        // extension depends on case.
        QTest::newRow("table include in capitals") << "# A\n{{ TABLICA : Etap-1.JSON }}" << none;
        QTest::newRow("table include not json")
            << "# A\n{{tablica: etap-1.csv}}" << QStringList{"2 include-ext"};
        // The required extension depends on the directive: json for tablica, md for vkluchi.
        QTest::newRow("text include not md")
            << "# A\n{{vkluchi: a.txt}}" << QStringList{"2 include-ext"};
        QTest::newRow("include out of its folder")
            << "# A\n{{tablica: ../x.json}}" << QStringList{"2 include-path"};
        QTest::newRow("include without file") << "# A\n{{tablica}}" << QStringList{"2 include-empty"};
        QTest::newRow("unknown include") << "# A\n{{foo}}" << QStringList{"2 include-unknown"};
        // A marker standing in for the file name gets its own finding alone. It doesn't end in
        // .json, yet include-ext must not be added.
        QTest::newRow("include file is a marker")
            << "# A\n{{tablica: ⟦ГРАФИК етап 1⟧}}" << QStringList{"2 marker-schedule"};
        QTest::newRow("include not closed")
            << "# A\n{{tablica: a.json" << QStringList{"2 include-syntax"};
        QTest::newRow("picture") << "# A\n![Изкоп](snimki/a.png){w=12,5}" << none;
        QTest::newRow("picture without caption")
            << "# A\n![](snimki/a.png)" << QStringList{"2 image-caption"};
        QTest::newRow("picture without path")
            << "# A\n![Изкоп]()" << QStringList{"2 image-path"};
        QTest::newRow("picture absolute") << "# A\n![a](/abs.png)" << QStringList{"2 image-path"};
        // A drive letter makes the path unacceptable even without a slash after the colon.
        QTest::newRow("picture with a drive") << "# A\n![a](C:x.png)" << QStringList{"2 image-path"};
        QTest::newRow("picture without brackets") << "# A\n![Изкоп]" << QStringList{"2 image-syntax"};
        // A table needs the dashed row under its first row to have a header; a single row gives
        // table-header.
        QTest::newRow("one-row table") << "# A\n| a | b |" << QStringList{"2 table-header"};
        QTest::newRow("short row")
            << "# A\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 |" << QStringList{"5 table-columns"};
        // The missing colon is a finding, but the numbers are still read; positions() checks that.
        QTest::newRow("positions without colon")
            << "# A\nОтнася се за позиции 12; 14" << QStringList{"2 positions-colon"};
        // After the colon a list is looked for past the blank line. A paragraph comes instead, so
        // the finding goes to the opening line.
        QTest::newRow("positions without any")
            << "# A\nОтнася се за позиции:\n\nтекст" << QStringList{"2 positions-empty"};
        QTest::newRow("figure number") << "# A\nВиж фиг. 3 по-долу." << QStringList{"2 figure-number"};
        QTest::newRow("figure number in an item")
            << "# A\n- по Таблица № 2" << QStringList{"2 figure-number"};
        // The letters "фиг" sit in the middle of a word here, so they aren't a reference although
        // a number follows the word.
        QTest::newRow("letter before фиг") << "# A\nконфигурация 3" << none;
        // Two references on one line give one finding, which keeps a dense line from flooding the
        // list.
        QTest::newRow("one figure warning a line")
            << "# A\nфиг. 1 и табл. 2" << QStringList{"2 figure-number"};
        QTest::newRow("include inside a paragraph")
            << "# A\nТекст {{tablica: a.json}}" << QStringList{"2 include-inline"};
        QTest::newRow("picture inside a paragraph")
            << "# A\nТекст ![a](b.png)" << QStringList{"2 image-inline"};
        QTest::newRow("unclosed marker") << "# A\nтекст ⟦ПРОВЕРИ" << QStringList{"2 marker-unclosed"};
        // Text inside a comment is not searched for markers, whether they are closed or, as here,
        // left open.
        QTest::newRow("unclosed marker in a comment") << "# A\n<!--\nтекст ⟦\n-->" << none;
        QTest::newRow("comment not closed")
            << "# A\n<!-- бележка\nтекст" << QStringList{"2 comment-unclosed"};
        QTest::newRow("photo placeholder")
            << "# A\n[Място за снимка]" << QStringList{"2 photo-placeholder"};
        // Findings on the same line keep the order in which the markers stand in the text.
        QTest::newRow("markers in order")
            << "# A\nТекст ⟦ПРОВЕРИ⟧ и ⟦ЧУЖДО: x⟧"
            << QStringList{"2 marker-check", "2 marker-foreign"};
        QTest::newRow("marker in a comment") << "# A\n<!-- ⟦ПРОВЕРИ⟧ -->" << none;
        // A line that can't be read as a picture gives its syntax finding alone; the marker inside
        // it is not reported as well.
        QTest::newRow("marker on a bad line")
            << "# A\n![⟦ПРОВЕРИ⟧]" << QStringList{"2 image-syntax"};
        QTest::newRow("findings sorted by line, stable")
            << "::: каре\n# A\nтекст ⟦\n"
            << QStringList{"1 box-unclosed", "1 no-title", "1 box-empty", "3 marker-unclosed"};
    }
    // The whole list is compared, so an extra finding fails a row just as a missing or misplaced
    // one does.
    void findings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, issues);
        const tp::Chapter ch = tp::parseChapter(text, 1);
        QCOMPARE(issueCodes(ch.issues), issues);
    }

    // The wording shown to the user is fixed here letter by letter, with the values filled into
    // it. A row names one code, since its text may give other findings too.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The numbers are the two heading levels: 4 from "#### B" and 2 from "## A" before it.
        QTest::newRow("jump") << "## A\n#### B\n# C" << "heading-jump"
                              << "Заглавие от 4 ниво след заглавие от 2 ниво — пропуснато ниво.";
        // The message gives the level as typed, 7, beside the level the parser uses instead, 5.
        QTest::newRow("level") << "# A\n####### Дълбоко" << "heading-level"
                               << "Заглавие от 7 ниво → ниво 5 (както в сглобяването на DOCX; "
                                  "допустими са до 5 — #####).";
        QTest::newRow("space") << "##Заглавие" << "heading-space" << "Липсва интервал след „##“.";
        QTest::newRow("include path")
            << "{{tablica: ../x.json}}" << "include-path"
            << "Пътят „../x.json“ трябва да е относителен — без „..“ и без абсолютен път.";
        // The directive is quoted without its inner spaces: "{{ foo }}" in the text becomes
        // "{{foo}}" in the message.
        QTest::newRow("include unknown")
            << "{{ foo }}" << "include-unknown"
            << "Непозната директива „{{foo}}“ — допустими са {{tablica: име.json}} и "
               "{{vkluchi: име.md}}.";
        QTest::newRow("include empty") << "{{vkluchi:}}" << "include-empty"
                                       << "„{{vkluchi: …}}“ няма име на файл.";
        QTest::newRow("box before heading")
            << "::: каре Т\n## H" << "box-unclosed"
            << "„::: каре“ не е затворено с „:::“ преди заглавието на ред 2.";
        QTest::newRow("box before box")
            << "::: каре Т\n::: мярка М\n:::" << "box-unclosed"
            << "„::: каре“ не е затворено с „:::“ преди следващото каре (ред 2).";
        // With the end of the text closing the box there is no later line to name, so this wording
        // has none.
        QTest::newRow("box at the end") << "::: мярка М\nтекст" << "box-unclosed"
                                        << "„::: мярка“ не е затворено с „:::“.";
        // The same text as in the heading row above, asked for its other finding.
        QTest::newRow("box empty") << "::: каре Т\n## H" << "box-empty" << "Празно „::: каре“.";
        // The first row sets the width, 2, and the last one has 3 cells.
        QTest::newRow("columns") << "| a | b |\n|---|---|\n| 1 | 2 | 3 |" << "table-columns"
                                 << "Редът има 3 колони, а първият — 2.";
        QTest::newRow("figure") << "Виж фиг. 3 по-долу." << "figure-number"
                                << "„фиг. 3“ — в текста без номер на фигура или таблица "
                                   "(„схемата по-долу“, „таблицата по-долу“); номерата слага Word.";
        QTest::newRow("picture path") << "![a](/abs.png)" << "image-path"
                                      << "Пътят на снимката „/abs.png“ трябва да е относителен — "
                                         "без „..“ и без абсолютен път.";
    }
    // issueMessage() returns an empty string when the code is absent. The expected messages are
    // not empty, so a finding that disappears fails here too.
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QCOMPARE(issueMessage(tp::parseChapter(text, 1).issues, code), message);
    }

    void headings()
    {
        // The second argument, 4, is the number the chapter starts from. The five headings cover a
        // missing title, a skipped level, too many marks and a missing space.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("## A\n#### B\n# C\n"
                                                               "####### Дълбоко\n##Заглавие"),
                                                4);
        QStringList numbers;
        for (const tp::OutlineEntry &e : ch.outline)
            numbers << e.number;
        // A skipped level counts as 1. "## A" comes before a title and takes 4, giving 4.1; "####
        // B" fills level 3 and becomes 4.1.1.1. "# C" moves on to 5. The seven marks become level
        // 5 and fill levels 2 to 4, giving 5.1.1.1.1. That filled-in 5.1 is why the last heading
        // is 5.2 and not 5.1.
        QCOMPARE(numbers, QStringList({"4.1.", "4.1.1.1.", "5.", "5.1.1.1.1.", "5.2."}));
        QCOMPARE(ch.blocks.at(3).level, 5);
        QCOMPARE(ch.blocks.at(3).text, QStringLiteral("Дълбоко"));
        // The missing space costs a finding but not the heading: its level comes from the marks,
        // and they are cut from the text.
        QCOMPARE(ch.blocks.at(4).level, 2);
        QCOMPARE(ch.blocks.at(4).text, QStringLiteral("Заглавие"));
        QCOMPARE(ch.headings, 5);
    }

    void boxes()
    {
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("::: каре Т\n## H\n"       // 1-2
                                                               "::: мярка Мярка 1\n"      // 3
                                                               "**Цел на мярката:** цел\n" // 4
                                                               "Срок: 10 дни\n"           // 5
                                                               "Т.е.: х\n"                // 6
                                                               "срок: 5 дни\n"            // 7
                                                               "**Обхват** : всичко\n"    // 8
                                                               ":::\n"                    // 9
                                                               "Срок: 10 дни"),           // 10
                                                1);
        // The frame, the heading, the measure and the last paragraph. The five lines inside the
        // measure are its children and don't appear at the top level.
        QCOMPARE(ch.blocks.size(), 4);
        const tp::Block &frame = ch.blocks.at(0);
        QCOMPARE(frame.kind, int(tp::Block::Box));
        QCOMPARE(frame.label, QStringLiteral("каре"));
        QCOMPARE(frame.text, QStringLiteral("Т"));
        QCOMPARE(frame.endLine, 1);
        const tp::Block &measure = ch.blocks.at(2);
        QCOMPARE(measure.text, QStringLiteral("Мярка 1"));
        // A box closed by a fence includes the line of the fence.
        QCOMPARE(measure.endLine, 9);
        QStringList labels, texts;
        for (const tp::Block &b : measure.children) {
            labels << b.label;
            texts << b.text;
        }
        // A label is cut from the text at its colon, and the colon of a bold label may stand
        // inside or after the asterisks. "Т.е.:" and the lower-case "срок:" are ordinary words, so
        // those two lines stay whole with an empty label.
        QCOMPARE(labels, QStringList({"Цел на мярката", "Срок", "", "", "Обхват"}));
        QCOMPARE(texts, QStringList({"цел", "10 дни", "Т.е.: х", "срок: 5 дни", "всичко"}));
        QVERIFY(ch.blocks.at(3).label.isEmpty()); // no label outside a box
        // A measure and a frame are counted apart: each box here adds to one of the two counts.
        QCOMPARE(ch.measures, 1);
        QCOMPARE(ch.boxes, 1);
        // Five paragraphs inside the measure and one after it. Adjacent text lines are not joined,
        // and the children of a box are counted too.
        QCOMPARE(ch.paragraphs, 6);
    }

    void includesAndPictures()
    {
        // Each of the six lines gives one block, so line n is block n - 1.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("{{tablica: etap-1.json}}\n"
                                                               "{{tablica}}\n"
                                                               "{{foo}}\n"
                                                               "{{vkluchi: ../a.md}}\n"
                                                               "![Изкоп](snimki/a.png){w=12,5}\n"
                                                               "![ Изкоп ]( snimki/b.png )"),
                                                1);
        QCOMPARE(ch.tables, 2);   // the empty tablica counts
        QCOMPARE(ch.includes, 1); // an unsafe vkluchi counts too
        const tp::Block &inc = ch.blocks.at(0);
        QCOMPARE(inc.kind, int(tp::Block::Include));
        QCOMPARE(inc.label, QStringLiteral("tablica"));
        QCOMPARE(inc.path, QStringLiteral("etap-1.json"));
        // An unknown directive is kept as a block with its word as the label, but adds to neither
        // count above.
        QCOMPARE(ch.blocks.at(2).label, QStringLiteral("foo"));
        const tp::Block &pic = ch.blocks.at(4);
        QCOMPARE(pic.kind, int(tp::Block::Image));
        QCOMPARE(pic.text, QStringLiteral("Изкоп"));
        QCOMPARE(pic.path, QStringLiteral("snimki/a.png"));
        // The width is written with a decimal comma, "12,5", and must be read as 12.5.
        QCOMPARE(pic.width, 12.5);
        // Spaces just inside the brackets and parentheses are not part of the path.
        QCOMPARE(ch.blocks.at(5).path, QStringLiteral("snimki/b.png"));
        // Zero stands for a picture with no width given.
        QCOMPARE(ch.blocks.at(5).width, 0.0);
        QCOMPARE(ch.images, 2);
    }

    void badLines()
    {
        // A stray fence, a picture without a path part and an include without its closing braces.
        // Each stays in the chapter as a Bad block, so the broken line isn't lost.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral(":::\n  ![Изкоп]\n{{tablica: a"), 1);
        QCOMPARE(ch.blocks.size(), 3);
        for (const tp::Block &b : ch.blocks)
            QCOMPARE(b.kind, int(tp::Block::Bad));
        QCOMPARE(ch.blocks.at(1).text, QStringLiteral("  ![Изкоп]")); // the raw line
        // A bad line is not counted as what it tried to be, neither the picture nor the tablica.
        QCOMPARE(ch.images, 0);
        QCOMPARE(ch.tables, 0);
    }

    void tables()
    {
        // In the parsed text the first row holds \| and the third x\y. The backslash goes when it
        // escapes a pipe and stays before another character.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("| a | b \\| c |\n"
                                                               "| --- | :---: |\n"
                                                               "| 1 | x\\y |\n"
                                                               "текст\n"
                                                               "| сам |"),
                                                1);
        const tp::Block &t = ch.blocks.at(0);
        QCOMPARE(t.kind, int(tp::Block::Table));
        QVERIFY(t.hasHeader);
        // The dashed line is taken into the block but not into its rows: three source lines, two
        // rows.
        QCOMPARE(t.endLine, 3);
        QCOMPARE(t.rows, QList<QStringList>({{"a", "b | c"}, {"1", "x\\y"}}));
        QCOMPARE(ch.blocks.at(1).kind, int(tp::Block::Paragraph));
        // The paragraph splits the tables. The lone row after it makes a table of its own, without
        // a header.
        QVERIFY(!ch.blocks.at(2).hasHeader);
        QCOMPARE(ch.blocks.at(2).rows, QList<QStringList>({{"сам"}}));
        QCOMPARE(ch.tables, 2);
    }

    void positions()
    {
        // Two ways of giving positions: on the same line, split at semicolons, or as a list below
        // the colon. The second opening also uses the singular and a small first letter.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("Отнася се за позиции 12; 14\n" // 1
                                                               "отнася се за позиция:\n"       // 2
                                                               "\n"                            // 3
                                                               "- 3.1 Изкоп\n"                 // 4
                                                               "Текст"),                       // 5
                                                1);
        QCOMPARE(ch.blocks.size(), 3);
        QCOMPARE(ch.blocks.at(0).positions, QStringList({"12", "14"}));
        QCOMPARE(ch.blocks.at(0).endLine, 1);
        const tp::Block &listed = ch.blocks.at(1);
        QCOMPARE(listed.kind, int(tp::Block::Positions));
        // A listed position keeps the whole text of the item, not just its number.
        QCOMPARE(listed.positions, QStringList({"3.1 Изкоп"}));
        QCOMPARE(listed.endLine, 4);
        QCOMPARE(ch.blocks.at(2).kind, int(tp::Block::Paragraph));
        QCOMPARE(ch.blocks.at(2).line, 5);
        // The count is of positions and not of blocks: 12 and 14 from the first, 3.1 from the
        // second.
        QCOMPARE(ch.positions, 3);
    }

    void lists()
    {
        // One list mixing bullet signs, numbering styles and indents, with a blank line inside;
        // then a paragraph, a second list and a rule.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("- едно\n"      // 1
                                                               "\n"            // 2
                                                               "\t* две\n"     // 3
                                                               "        1. три\n" // 4
                                                               "            а) четири\n" // 5
                                                               "  • пет\n"     // 6
                                                               "Текст\n"       // 7
                                                               "2) шест\n"     // 8
                                                               "---"),         // 9
                                                1);
        QCOMPARE(ch.blocks.size(), 4);
        const tp::Block &first = ch.blocks.at(0);
        QCOMPARE(first.kind, int(tp::Block::List));
        QCOMPARE(first.endLine, 6);
        QStringList markers, texts;
        QList<int> levels, lines;
        for (const tp::ListItem &item : first.items) {
            markers << item.marker;
            texts << item.text;
            levels << item.level;
            lines << item.line;
        }
        // The dash, the asterisk and the bullet all come out as "•", while "1." and "а)" are kept
        // as typed.
        QCOMPARE(markers, QStringList({"•", "•", "1.", "а)", "•"}));
        QCOMPARE(texts, QStringList({"едно", "две", "три", "четири", "пет"}));
        // A tab and two spaces both give level 1. Eight spaces give 2, and twelve go no deeper.
        QCOMPARE(levels, QList<int>({0, 1, 2, 2, 1}));
        QCOMPARE(lines, QList<int>({1, 3, 4, 5, 6}));
        QCOMPARE(ch.blocks.at(2).kind, int(tp::Block::List)); // a paragraph ends the list
        QCOMPARE(ch.blocks.at(2).items.first().marker, QStringLiteral("2)"));
        QCOMPARE(ch.blocks.at(3).kind, int(tp::Block::Rule));
    }

    void commentsAndCounts()
    {
        // Blocks by index: the heading 0, the comment 1, the paragraph 2, the list 3, the table 4,
        // the include 5, the rule 6 and the last paragraph 7.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("# Глава*\n"          // 1
                                                               "<!-- бележка\n"      // 2
                                                               "## скрито\n"         // 3
                                                               "-->\n"               // 4
                                                               "**Дебел** текст\n"   // 5
                                                               "- ab\n"              // 6
                                                               "| x | y |\n"         // 7
                                                               "{{tablica: t.json}}\n" // 8
                                                               "***\n"               // 9
                                                               "\\newpage"),         // 10
                                                1);
        const tp::Block &comment = ch.blocks.at(1);
        QCOMPARE(comment.kind, int(tp::Block::Comment));
        QCOMPARE(comment.text, QStringLiteral("<!-- бележка\n## скрито\n-->"));
        QCOMPARE(comment.endLine, 4);
        // The "## скрито" inside the comment is not a heading.
        QCOMPARE(ch.headings, 1);
        // Three asterisks alone make a rule and not a bullet or bold text.
        QCOMPARE(ch.blocks.at(6).kind, int(tp::Block::Rule));
        // A backslash command has no meaning to the parser and stays ordinary text, which is why
        // its 8 characters enter the sum below.
        QCOMPARE(ch.blocks.at(7).kind, int(tp::Block::Paragraph));
        // "Глава" 5 + "Дебел текст" 11 + "ab" 2 + "x" "y" 2 + "\newpage" 8
        QCOMPARE(ch.chars, 28);
        QCOMPARE(ch.paragraphs, 2);
    }

    // The parser keeps no state between calls: parses on pool threads agree
    // with one on this thread.
    void parsesOnPoolThreads()
    {
        // The text sets off many different checks, so that state kept by one of them would be
        // likely to show.
        const QString text = QStringLiteral("# А\n- едно ⟦ПРОВЕРИ⟧\n| а | б |\n|---|---|\n| 1 |\n"
                                            "::: мярка\nСрок: 5 дни\n![](../a.png)\n## Б\n"
                                            "Отнася се за позиции 1; 2\nфиг. 3\n");
        const QStringList expected = issueCodes(tp::parseChapter(text, 2).issues);
        // Guards the comparison below: if the text gave few or no findings, equal lists would
        // prove little.
        QVERIFY(expected.size() > 5);
        // The parentheses matter: they make 64 entries of the value 2, where braces would make a
        // list of the two numbers. The call returns when the last parse is done, so capturing the
        // text by reference is sound.
        const QList<QStringList> results =
            QtConcurrent::blockingMapped(QList<int>(64, 2), [&text](int number) {
                return issueCodes(tp::parseChapter(text, number).issues);
            });
        // The comparison waits until the results are back on the test thread: QCOMPARE leaves the
        // function with a plain return, which doesn't fit a lambda returning a list.
        for (const QStringList &codes : results)
            QCOMPARE(codes, expected);
    }

    void empty()
    {
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("\n\n"), 1);
        QVERIFY(ch.blocks.isEmpty());
        QVERIFY(ch.issues.isEmpty());
        // Counts don't go below zero, so a zero sum means each of the ten is zero.
        QCOMPARE(ch.chars + ch.headings + ch.paragraphs + ch.images + ch.tables + ch.includes
                     + ch.measures + ch.boxes + ch.positions + ch.markers,
                 0);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it.
ZMO_TEST(TestChapterMarkup)
#include "tst_chaptermarkup.moc"
