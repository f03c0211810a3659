// The PIPSMR books, their search and their tools over three synthetic books
// of the same syntax (texts/pipsmr): К001, К007 with a decomposed "й" and
// К008 with an article number in two documents and several table captions.
#include "support/testmain.h"

#include "domains/akt/rulebooks.h"
#include "domains/akt/rulebooktools.h"
#include "domains/akt/rulesearch.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Checks the rule-book library and its two tools against a small folder of books that init() sets
// as the root before each test. Most tests come in pairs: a _data() slot fills a table, and the
// slot of the same name runs once for every row of it. The root is shared by the whole process, so
// the tests that move it rely on init(), or at the end on cleanupTestCase(), to put it back.
// Expected texts are spelled out, so a change of wording in the library or in the books has to be
// made here too.
const pipsmr::Book &book(const char *code)
{
    // The codes are narrow literals holding Cyrillic letters, so they must be decoded as UTF-8;
    // read as Latin-1 they would match no book.
    const pipsmr::Book *b = pipsmr::findBook(QString::fromUtf8(code));
    Q_ASSERT(b);
    return *b;
}

QJsonObject json(const QString &text)
{
    // Input that does not parse gives an empty object, so a typing slip in a row's JSON runs the
    // tool without arguments instead of stopping here.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Used twice: as the end of the overview and as the end of the tool's answer for an unknown book,
// which carries the overview after its error line. A change of this sentence must keep both in
// step.
const QString kOverviewEnd = QStringLiteral(
    "Липсва К006 (няма я в папката). Съдържанието на книга — pipsmr с book; търсене — search_pipsmr.");

} // namespace

class TestRuleBooks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a _data() slot before init() runs for its rows, so the root is set here as
    // well and is in place from the very first table on.
    void initTestCase() { init(); }
    // AKT_TEXTS_DIR has to be a string literal, since it is joined with "/pipsmr" at compile time.
    // Running before every row also undoes the root left behind by realBooks().
    void init() { pipsmr::setRoot(QStringLiteral(AKT_TEXTS_DIR "/pipsmr")); }
    // An empty root means the books among the resources, the same state realBooks() asks for.
    void cleanupTestCase() { pipsmr::setRoot(QString()); }

    void findBook_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // The Latin K is taken for the Cyrillic one, the blank is dropped and 8 is padded to three
        // digits, which gives К008.
        QTest::newRow("Latin K, blank") << "K 8" << "К008";
        // Leading zeros do not count towards the number: 0008 is 8, hence К008, although four
        // digits were typed.
        QTest::newRow("zeros") << "0008" << "К008";
        QTest::newRow("small Cyrillic") << "к08" << "К008";
        // Part of a title is enough and case does not matter: "земни" finds "Земни работи".
        QTest::newRow("title") << "земни" << "К001";
        // The stored title spells й as и plus a combining breve, two characters against one here,
        // so the title lookup finds nothing. The text search is more lenient; see the "крайният"
        // row of search_data().
        QTest::newRow("composed й is not the stored title") << "Бояджийски" << "";
        QTest::newRow("four digits") << "1000" << "";
        QTest::newRow("blank") << "  " << "";
    }
    void findBook()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        const pipsmr::Book *b = pipsmr::findBook(text);
        // A null pointer is turned into an empty code, so a row with an empty second column
        // expects that no book is found.
        QCOMPARE(b ? b->code : QString(), code);
    }

    void sectionsAndUnits()
    {
        // К007 has content before its first heading: that is section 1.
        const QList<pipsmr::Section> s = pipsmr::sections(book("К007"));
        // Four sections come from three headings, because the text before the first heading counts
        // as one.
        QCOMPARE(s.size(), 4);
        QCOMPARE(s.at(0).title, QStringLiteral("(начало)"));
        // A heading with nothing under it still makes a section with no lines. Dropping it would
        // shift the numbers of the sections after it, and references such as р4 would point
        // elsewhere.
        QCOMPARE(s.at(2).lines.size(), 0);
        // К001 has none: its first heading is section 1.
        QCOMPARE(pipsmr::sections(book("К001")).at(0).title, QStringLiteral("Раздел I. Общи положения"));
        QStringList labels;
        for (const pipsmr::Unit &u : pipsmr::units(book("К001")))
            labels << u.label;
        QCOMPARE(labels, QStringList({"чл. 1", "чл. 2", "чл. 3", "чл. 4", "р2"}));
        const QString toc = pipsmr::tableOfContents(book("К007"));
        // section(u'\n', 1) leaves out the title line and compares the rest. The range "чл. 5–3"
        // shows that article numbers are not sorted, and the empty section gets no range at all.
        QCOMPARE(toc.section(u'\n', 1),
                 QStringLiteral("р1 (начало)\nр2 Раздел I. Подготовка — чл. 1\nр3 Раздел II. Празен\n"
                                "р4 Раздел III. Приемане — чл. 5–3"));
        // The four tables are the captions 3, № 3, 35 and 3а, which the excerpt rows below ask for
        // one by one.
        QVERIFY(pipsmr::tableOfContents(book("К008")).contains(QStringLiteral("р1 Раздел I. Първи документ — чл. 1–12 (таблици: 4)")));
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        // Extra blanks around and inside the reference are ignored, and the full word "Раздел"
        // means the same as "р".
        QTest::newRow("section") << "К001" << "  Раздел   2 "
                                 << "К001 — Земни работи, р2: Раздел II. Уплътняване\n"
                                    "Общ ред в началото на раздела с дебелина 10 см.\n"
                                    "Чл. 4. Уплътняване на пластове; зида се отделно."
                                 << "";
        // Sections count from 1, so 0 is out of range, and the message names the valid range of
        // the book.
        QTest::newRow("section 0") << "К001" << "р0" << "" << "К001 има раздели р1–р2 (вж. „съдържание“).";
        // A Latin r is not accepted for the Cyrillic р, unlike the Latin K in a book code.
        QTest::newRow("Latin r") << "К001" << "r5" << ""
                                 << "Не разбирам „r5“ — пиши „съдържание“, „р5“, „чл. 12“, „чл. 12, ал. 2“ или "
                                    "„таблица 3“.";
        // Both articles are returned under a line that counts them. The expected text has no line
        // break, so the slot compares that first line only.
        QTest::newRow("article in two documents") << "К008" << "чл. 12"
                                                  << "В книгата има 2 члена с този номер (в различни документи):" << "";
        // Asking for paragraph 2 settles which of the two articles is meant, so one passage comes
        // back without the counting line. The long form "член" and a missing comma are accepted
        // too.
        QTest::newRow("paragraph in one of them") << "К008" << "член 12 ал 2"
                                                  << "К008 — Мазачески работи, чл. 12, ал. 2 (р1 Раздел I. Първи "
                                                     "документ):\n(2) Втора алинея на член дванадесет в първия "
                                                     "документ."
                                                  << "";
        QTest::newRow("no article") << "К008" << "чл. 99" << ""
                                    << "В К008 няма чл. 99 (вж. „съдържание“; в разпознатия текст номерацията "
                                       "понякога липсва — ползвай търсене).";
        // The number is matched as a whole: "Таблица 3" and "Таблица № 3" both answer, while 35
        // and 3а do not. The two passages are parted by a blank line, and the note under the first
        // table belongs to it.
        QTest::newRow("tables 3") << "К008" << "таблица 3"
                                  << "К008 — Мазачески работи, р1 Раздел I. Първи документ:\nТаблица 3\n| Вид | "
                                     "Дебелина |\n|---|---|\n| вар | 10 см |\nЗабележка: стойностите са примерни.\n\n"
                                     "К008 — Мазачески работи, р1 Раздел I. Първи документ:\nТаблица № 3 Втори "
                                     "надпис\n| а | б |"
                                  << "";
        // The ending "\n## " is a marker for the slot below and no part of the expected passage.
        QTest::newRow("table 35") << "К008" << "табл. № 35"
                                  << "К008 — Мазачески работи, р1 Раздел I. Първи документ:\nТаблица 35\n| д | е |\n"
                                     "## "
                                  << "";
        // The letter belongs to the number, so 3а finds its own table and not the two numbered 3.
        QTest::newRow("table 3а") << "К008" << "таблица 3а"
                                  << "К008 — Мазачески работи, р1 Раздел I. Първи документ:\nТаблица 3а\n| в | г |\n## "
                                  << "";
        QTest::newRow("no table") << "К008" << "таблица 4" << ""
                                  << "В К008 няма надпис „Таблица 4“ (някои таблици нямат номер — виж раздела).";
    }
    void excerpt()
    {
        QFETCH(QString, code);
        QFETCH(QString, reference);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QString message;
        const QString got = pipsmr::excerpt(book(code.toUtf8().constData()), reference, &message);
        // Compared in every row, so a successful excerpt must also leave the message empty.
        QCOMPARE(message, error);
        // The marker is four characters long: a line break, two hashes and a blank. What remains
        // must equal the whole result, so a passage that ran on into the text after the table
        // would fail.
        if (answer.endsWith(QStringLiteral("\n## ")))
            QCOMPARE(got, answer.chopped(4));
        else if (answer.contains(u'\n'))
            QCOMPARE(got, answer);
        else
            QCOMPARE(got.section(u'\n', 0, 0), answer);
    }

    void searchTerms_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms");
        // The ending "ите" is cut, so other forms of the word can match the same stem.
        QTest::newRow("plural with article") << "стените" << QStringList{"стен"};
        QTest::newRow("article ът") << "Бетонът" << QStringList{"бетон"};
        QTest::newRow("а") << "покрива" << QStringList{"покрив"};
        // Four letters are too few to lose an ending, while "покрива" with seven loses its last
        // one.
        QTest::newRow("too short to cut") << "зида" << QStringList{"зида"};
        // Both "чл" and "12" have two characters and are dropped, which leaves no terms at all;
        // the "phrase only" row of search_data() shows what a search does then.
        QTest::newRow("only short words") << "чл. 12" << QStringList{};
        QTest::newRow("quotes and punctuation") << "„мазилката“, (вода)" << QStringList{"мазилк", "вода"};
    }
    void searchTerms()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        QCOMPARE(pipsmr::searchTerms(query), terms);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("hits"); // book and label
        QTest::addColumn<int>("total");
        // With no terms left, the phrase itself is looked for. К001 чл. 1 is a hit although its
        // label is another one, so the text of a unit counts and not just its label. К008 appears
        // twice, once for each of its documents.
        QTest::newRow("phrase only") << "чл. 12" << 20 << QStringList{"К001 чл. 1", "К008 чл. 12", "К008 чл. 12"} << 3;
        QTest::newRow("three terms, one missing") << "стените бетонът покрива" << 20
                                                  << QStringList{"К001 чл. 2", "К001 чл. 3"} << 2;
        // Typed with Latin c and m, the query still finds the Cyrillic "10 см" in the text of the
        // books.
        QTest::newRow("Latin look-alikes") << "10 cm" << 20 << QStringList{"К001 р2", "К008 чл. 12"} << 2;
        QTest::newRow("composed й finds decomposed") << "крайният" << 20 << QStringList{"К007 чл. 1"} << 1;
        // The total counts all matches, 12 here, and not just the five that are returned.
        QTest::newRow("cut to max") << "контрол" << 5
                                    << QStringList{"К008 чл. 20", "К008 чл. 21", "К008 чл. 22", "К008 чл. 23",
                                                   "К008 чл. 24"}
                                    << 12;
        QTest::newRow("max 0") << "контрол" << 0 << QStringList{} << 12;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(int, max);
        QFETCH(QStringList, hits);
        QFETCH(int, total);
        // Starts at a value no row expects, so a search that never writes the total fails the
        // comparison.
        int found = -1;
        QStringList got;
        // The empty second argument searches all books, which is why one row can give hits from
        // both К001 and К008.
        for (const pipsmr::Hit &h : pipsmr::search(query, QString(), max, &found))
            got << h.book + u' ' + h.label;
        QCOMPARE(got, hits);
        QCOMPARE(found, total);
    }

    void pipsmrTool_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text"); // the beginning of the text
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("failed");
        QTest::newRow("list") << "pipsmr" << "{}" << "ПИПСМР — правилниците за изпълнение и приемане на СМР"
                              << "3 книги" << false;
        QTest::newRow("table of contents") << "pipsmr" << R"({"book":"8"})"
                                           << "К008 — Мазачески работи: съдържание (рN — раздел; чл. N — член)\n"
                                           << "К008 — Мазачески работи: съдържание (рN — раздел; чл. N — член)" << false;
        // The error line is followed by the overview, so whoever asked can pick a book that
        // exists. The slot checks the end of that overview separately.
        QTest::newRow("no book") << "pipsmr" << R"({"book":"К006"})" << "Няма книга „К006“.\nПИПСМР — " << "" << true;
        QTest::newRow("bad ref") << "pipsmr" << R"({"book":"К001","ref":"r5"})"
                                 << "Не разбирам „r5“ — пиши „съдържание“, „р5“, „чл. 12“, „чл. 12, ал. 2“ или "
                                    "„таблица 3“."
                                 << "" << true;
        // The book is found by part of its title. The expected text stops inside the second hit,
        // since only the beginning is compared.
        QTest::newRow("search, cut") << "search_pipsmr" << R"({"query":"контрол","book":"мазачески","max":2})"
                                     << "12 места (първите 2):\n"
                                        "— К008, чл. 20 (Раздел II. Втори документ): Чл. 20. Контрол на слоя номер "
                                        "20 по образец.\n— К008, чл. 21"
                                     << "12 места" << false;
        // Finding nothing is a normal answer with advice and not an error, whereas the unknown
        // book in the next row is an error.
        QTest::newRow("search, other book") << "search_pipsmr" << R"({"query":"контрол","book":"земни"})"
                                            << "Няма намерено. Опитай с корена на думата, с по-малко думи или в друга "
                                               "книга (pipsmr без book дава списъка)."
                                            << "няма" << false;
        QTest::newRow("search, no book") << "search_pipsmr" << R"({"query":"контрол","book":"К006"})"
                                         << "Няма книга „К006“." << "Няма книга „К006“." << true;
    }
    void pipsmrTool()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(bool, failed);
        PipsmrTool books;
        SearchPipsmrTool search;
        // Any tool name other than "pipsmr" runs the search tool.
        const ToolResult r = tool == QLatin1String("pipsmr") ? books.run(json(input), {}) : search.run(json(input), {});
        QCOMPARE(r.isError, failed);
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        // The detail is compared for successful runs only, so its column has no effect in the
        // failing rows.
        if (!failed)
            QCOMPARE(r.detail, detail);
        if (input.contains(QStringLiteral("К006")) && tool == QLatin1String("pipsmr"))
            QVERIFY(r.text.endsWith(kOverviewEnd));
        // The warning that the text is for reference closes what is quoted from a book. The plain
        // list of books, asked for with "{}", is left out of this check.
        if (!failed && tool == QLatin1String("pipsmr") && input != QLatin1String("{}"))
            QVERIFY(r.text.endsWith(QStringLiteral(
                "\n[ПИПСМР — разпознат текст, само за справка; провери дали разпоредбата е в сила.]")));
    }

    void overview()
    {
        // The breve of К007 is written as an escape so that an editor cannot silently compose the
        // letter. К009 is named as left out, so it is not among the three books the tool counts.
        QCOMPARE(pipsmr::overview(),
                 QStringLiteral("ПИПСМР — правилниците за изпълнение и приемане на СМР (разпознат текст от печатното "
                                "издание; само за справки):\n— К001 — Земни работи (2 раздела)\n— К007 — "
                                "Бояджии\u0306ски работи (4 раздела)\n— К008 — Мазачески работи (2 раздела)\n(К009 — "
                                "Облицовъчни работи (тестов ред): не е включена — дубликат на К008 (тестов ред))\n")
                     + kOverviewEnd);
    }

    // The books among the resources, when they are there.
    void realBooks()
    {
        pipsmr::setRoot(QString());
        // Builds without these resources skip the test instead of failing it.
        if (pipsmr::books().isEmpty())
            QSKIP("the PIPSMR books are not among the resources (resources/naredbi/pipsmr/kNNN.md)");
        QCOMPARE(pipsmr::books().size(), 18);
        QCOMPARE(PipsmrTool().run(json(QStringLiteral("{}")), {}).detail, QStringLiteral("18 книги"));
        QVERIFY(pipsmr::overview().contains(QStringLiteral("\n(К009 — ")));
    }

    void missingBooks()
    {
        // The folder is removed when this function returns, so the root must not stay on it;
        // cleanupTestCase() moves it away.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        pipsmr::setRoot(empty.path());
        const ToolResult r = PipsmrTool().run(json(QStringLiteral("{}")), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Книгите на ПИПСМР липсват в инсталацията."));
        // Without books the search tool gives the same detail as for a query with no hits, while
        // the other tool reports an error.
        QCOMPARE(SearchPipsmrTool().run(json(QStringLiteral(R"({"query":"бетон"})")), {}).detail,
                 QStringLiteral("няма"));
    }
};

ZMO_TEST(TestRuleBooks)
#include "tst_rulebooks.moc"
