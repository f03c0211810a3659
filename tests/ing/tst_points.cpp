/*
 * Checks, wholly in memory, how the text of an assignment turns into points and what is then
 * worked out from them: places, ids kept over a new reading, id ranges, unanswered references,
 * numbers in a quote and the summary line. A slot ending in _data fills a table, and QTest runs
 * the slot of the same name once for each of its rows, which fetches the columns by name. Small
 * helpers build points and plans and reduce results to lists of strings, so that a failed
 * comparison shows readable text. The slots share no state and may run in any order.
 */
#include "domains/ing/points.h"
#include "domains/ing/tools.h"
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Each point as "place | text".
QStringList placed(const QList<ing::Point> &points)
{
    QStringList out;
    for (const ing::Point &p : points)
        out << p.place + QStringLiteral(" | ") + p.text;
    return out;
}

// Point is filled by position and its members here are all strings, so a change of their order
// would still compile and quietly shift the values. The section stays empty and the place is the
// same for all points made here.
ing::Point filePoint(const QString &id, const QString &file, const QString &text, const QString &kind = QString(),
                 const QString &note = QString())
{
    return ing::Point{id, file, QString(), QStringLiteral("абз. 1"), kind, text, note};
}

// A plan of the points Т1 … Тn.
ing::Plan pointsUpTo(int n)
{
    // Ids run without gaps from Т1, so n is also the largest id; the tests of new ids and of range
    // ends rest on that. With n = 0 the plan stays empty.
    ing::Plan plan;
    for (int i = 1; i <= n; ++i)
        plan.points << filePoint(QStringLiteral("Т%1").arg(i), QStringLiteral("z.pdf"), QStringLiteral("Точка %1.").arg(i));
    return plan;
}

// Some slots hold a local list of the same name, which hides this function; they reach it as
// ::ids.
QStringList ids(const QList<ing::Point> &points)
{
    QStringList out;
    for (const ing::Point &p : points)
        out << p.id;
    return out;
}

// Both ends are included: idRange(2, 5) gives Т2, Т3, Т4, Т5. A start past the end gives an empty
// list.
QStringList idRange(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("Т%1").arg(i);
    return out;
}

} // namespace

class TestIngPoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitPoints_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // QFETCH must name the same type again.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QStringList>("points");

        // Shows how a place is nested. Bullets hang on the paragraph before them, a numbered item
        // opens a level under the heading and a lettered one a level under the item. The last line
        // starts its count afresh under item 1, so it is "т. 3.2, 1, абз. 1" although the heading
        // already had a first paragraph.
        QTest::newRow("heading, paragraph, bullets, numbered and lettered items")
            << "# 3.2 Изисквания към изпълнението\nИзпълнителят осигурява достъп.\n• първо изискване\n"
               "• второ изискване\n1. Доставка на оборудването;\nа) монтаж на оборудването\nСроковете са по график."
            << false
            << QStringList{"т. 3.2 | 3.2 Изисквания към изпълнението",
                           "т. 3.2, абз. 1 | Изпълнителят осигурява достъп.",
                           "т. 3.2, абз. 1, булет 1 | • първо изискване",
                           "т. 3.2, абз. 1, булет 2 | • второ изискване",
                           "т. 3.2, 1 | 1. Доставка на оборудването;",
                           "т. 3.2, 1, б. „а“ | а) монтаж на оборудването",
                           "т. 3.2, 1, абз. 1 | Сроковете са по график."};
        // With no number to cite, the heading's own text in quotation marks takes the place of "т.
        // N".
        QTest::newRow("heading without a number")
            << "ТЕХНИЧЕСКО ЗАДАНИЕ\nОбщи условия." << false
            << QStringList{"„ТЕХНИЧЕСКО ЗАДАНИЕ“ | ТЕХНИЧЕСКО ЗАДАНИЕ", "„ТЕХНИЧЕСКО ЗАДАНИЕ“, абз. 1 | Общи условия."};
        // Only the citation is cut, to 39 characters and an ellipsis; the text of the point stays
        // whole.
        QTest::newRow("long heading cited shortened")
            << "# Изисквания към изпълнението на строително-монтажните работи\nТекст." << false
            << QStringList{"„Изисквания към изпълнението на строител…“ | Изисквания към изпълнението на "
                           "строително-монтажните работи",
                           "„Изисквания към изпълнението на строител…“, абз. 1 | Текст."};
        // The same 121 letters serve two rows: alone they make a paragraph, after "#" a heading.
        // The marker thus overrides the length.
        const QString upper121(121, QChar(0x0416));
        QTest::newRow("upper case line of 121 characters is a paragraph")
            << upper121 << false << QStringList{"абз. 1 | " + upper121};
        QTest::newRow("... and a heading after \"#\"")
            << "# " + upper121 << false
            << QStringList{"„" + QString(39, QChar(0x0416)) + "…“ | " + upper121};
        // This row and the next differ only in the pdf flag. A line break of a DOCX ends a
        // paragraph, while in a PDF it may be mere wrapping, so there the lower-case start counts
        // as a continuation.
        QTest::newRow("docx: a lower-case line stands alone")
            << "Първи абзац.\nвтори абзац" << false << QStringList{"абз. 1 | Първи абзац.", "абз. 2 | втори абзац"};
        QTest::newRow("pdf: a lower-case line joins")
            << "Първи абзац.\nвтори абзац" << true << QStringList{"абз. 1 | Първи абзац. втори абзац"};
        QTest::newRow("pdf: an upper-case line after a full stop does not")
            << "Първи абзац.\nВтори абзац." << true << QStringList{"абз. 1 | Първи абзац.", "абз. 2 | Втори абзац."};
        // Neither first line ends in a full stop, so the sentence is still open and takes in the
        // next line even though that begins with a digit. An open sentence outweighs the blank
        // line in the second half.
        QTest::newRow("pdf: an open sentence goes on, over a blank line too")
            << "Срокът е до\n30 дни след подписване.\nСрокът е до\n\n30 дни след подписване." << true
            << QStringList{"абз. 1 | Срокът е до 30 дни след подписване.",
                           "абз. 2 | Срокът е до 30 дни след подписване."};
        // Here the full stop closed the sentence, so the blank line does separate, even before a
        // lower-case letter. Without the blank line the same two lines join, as shown above.
        QTest::newRow("pdf: a blank line after a full stop ends the paragraph")
            << "Първи абзац.\n\nвтори абзац" << true << QStringList{"абз. 1 | Първи абзац.", "абз. 2 | втори абзац"};
        // Five forms of page number go, and the paragraph count passes over them: the last line is
        // paragraph 2. The flag is false, so this is not confined to PDFs.
        QTest::newRow("page numbers dropped")
            << "Първи абзац.\nстр. 4 от 20\nСтр 4\n--- стр. 3 ---\n3 / 12\n7\nВтори абзац." << false
            << QStringList{"абз. 1 | Първи абзац.", "абз. 2 | Втори абзац."};
        // The same number 1 is read three ways. Upper case makes a heading, a sentence with its
        // full stop an item under it, and a short line without one a heading again. Two points end
        // up with the place "т. 1", so a place can't serve as a key.
        QTest::newRow("upper case heading, numbered item, numbered heading")
            << "1. ИЗИСКВАНИЯ:\n1. Изпълнителят доставя материалите.\n1. Общи положения" << false
            << QStringList{"т. 1 | 1. ИЗИСКВАНИЯ:", "т. 1, 1 | 1. Изпълнителят доставя материалите.",
                           "т. 1 | 1. Общи положения"};
        // A single number is cited under the current heading, "т. 3.2, 4", while 3.2.4 already
        // carries its whole path and is cited alone.
        QTest::newRow("item numbers under a numbered heading")
            << "3.2 Изисквания\n4. Доставка на материалите.\n3.2.4 Доставка на материалите." << false
            << QStringList{"т. 3.2 | 3.2 Изисквания", "т. 3.2, 4 | 4. Доставка на материалите.",
                           "т. 3.2.4 | 3.2.4 Доставка на материалите."};
        QTest::newRow("item number before any heading; without its full stop a heading")
            << "4. Доставка на материалите.\n4. Доставка на материалите" << false
            << QStringList{"т. 4 | 4. Доставка на материалите.", "т. 4 | 4. Доставка на материалите"};
        // The first row of the table is all upper case and would otherwise look like a heading;
        // the cell separators decide first.
        QTest::newRow("table rows are paragraphs, never headings")
            << "2 Изисквания\nИЗКОП | М3 | 120\nИзвозване | м3 | 120" << false
            << QStringList{"т. 2 | 2 Изисквания", "т. 2, абз. 1 | ИЗКОП | М3 | 120",
                           "т. 2, абз. 2 | Извозване | м3 | 120"};
        // The two dropped lines must not move the count either, or the last paragraph would be
        // cited as the fourth instead of the second.
        QTest::newRow("fewer than three letters: no point, no count")
            << "Първи абзац.\n1.2.\n-\nВтори абзац." << false
            << QStringList{"абз. 1 | Първи абзац.", "абз. 2 | Втори абзац."};
        // The private-use character is replaced by an ordinary bullet and a blank is put after it.
        // With no paragraph before it, the place is the bullet alone.
        QTest::newRow("bullet of a symbol font")
            << QStringLiteral("\uF0B7Изкоп на ръка") << false << QStringList{"булет 1 | • Изкоп на ръка"};
        // Taken alone, "2.3 м височина." begins like a numbered line. The open sentence before it
        // has to be looked at first, or the height of a fence would become a point number.
        QTest::newRow("pdf: a numbered line wrapped from an open sentence joins")
            << "Оградата е с\n2.3 м височина." << true << QStringList{"абз. 1 | Оградата е с 2.3 м височина."};
        // The limit of the joining rule: a heading in upper case isn't swallowed by the unfinished
        // sentence before it. The Roman number is cited like an Arabic one.
        QTest::newRow("pdf: a heading ends an open paragraph")
            << "Изпълнителят доставя\nII. ГАРАНЦИИ\nСрок пет години." << true
            << QStringList{"абз. 1 | Изпълнителят доставя", "т. II | II. ГАРАНЦИИ", "т. II, абз. 1 | Срок пет години."};
    }
    void splitPoints()
    {
        QFETCH(QString, text);
        QFETCH(bool, pdf);
        QFETCH(QStringList, points);
        const QList<ing::Point> split = ing::splitPoints(text, pdf, QStringLiteral("zadanie"));
        // The whole list is compared first, so a wrong number of points fails here and the loop
        // below looks only at the fields this comparison leaves out.
        QCOMPARE(placed(split), points);
        for (const ing::Point &p : split) {
            QCOMPARE(p.file, QStringLiteral("zadanie"));
            // Splitting gives no ids; they come from mergePoints, which knows the plan's earlier
            // ones. Kind and note also start empty.
            QVERIFY(p.id.isEmpty() && p.kind.isEmpty() && p.note.isEmpty());
        }
    }

    // Items, letters and bullets change the place but not the section. Text before the first
    // heading has an empty section, and the heading, at index 1, counts itself as its own section.
    void sectionIsTheLastHeading()
    {
        const QList<ing::Point> split = ing::splitPoints(
            QStringLiteral("Въведение.\n# 3.2 Изисквания към изпълнението\nИзпълнителят осигурява достъп.\n"
                           "• първо изискване\n1. Доставка на оборудването;\nа) монтаж\nСроковете са по график."),
            false, QString());
        // Must come before first() and at(): a failed QCOMPARE leaves the slot, so a short list is
        // never indexed.
        QCOMPARE(split.size(), 7);
        QCOMPARE(split.first().section, QString());
        for (qsizetype i = 1; i < split.size(); ++i)
            QCOMPARE(split.at(i).section, QStringLiteral("3.2 Изисквания към изпълнението"));
    }

    // A line of at most 99 characters seen three times is a running head of
    // a PDF, dropped everywhere; a longer one, and any line of a DOCX, stays.
    void runningHeads_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("dropped");
        // The other two rows each change one thing against this one, first the length and then the
        // format, so a failure shows which condition broke.
        QTest::newRow("99, pdf") << 99 << true << true;
        QTest::newRow("100, pdf") << 100 << true << false;
        QTest::newRow("99, docx") << 99 << false << false;
    }
    void runningHeads()
    {
        QFETCH(int, length);
        QFETCH(bool, pdf);
        QFETCH(bool, dropped);
        // The fixed words with their blanks take 19 characters and the full stop one, hence length
        // - 20 fillers: 79 for a line of 99. The full stop also keeps the next line from joining
        // in the PDF rows.
        const QString head = QStringLiteral("Обществена поръчка ") + QString(length - 20, QChar(u'ж')) + u'.';
        // Guards the arithmetic above; after a change of the fixed words the rows would otherwise
        // test the wrong side of the limit.
        QCOMPARE(head.size(), length);
        const QString text = QStringList{head, "Първи абзац.", head, "Втори абзац.", head, "Трети абзац."}.join('\n');
        const QStringList texts = [&] {
            QStringList out;
            for (const ing::Point &p : ing::splitPoints(text, pdf, QString()))
                out << p.text;
            return out;
        }();
        // All three copies go, the first included. The inner parentheses keep the commas of the
        // list from being taken for macro arguments.
        if (dropped)
            QCOMPARE(texts, (QStringList{"Първи абзац.", "Втори абзац.", "Трети абзац."}));
        else
            QCOMPARE(texts, (QStringList{head, "Първи абзац.", head, "Втори абзац.", head, "Трети абзац."}));
    }

    // The plan: Т1 of b.pdf, Т2 and Т3 of a.docx, Т4 of b.pdf.
    void mergePoints_data()
    {
        QTest::addColumn<QStringList>("texts"); // the new reading of a.docx
        QTest::addColumn<int>("vanished");
        QTest::addColumn<QStringList>("ids");
        // Texts are matched without regard to case, and a run of blanks or a no-break space equals
        // one blank, so all ids stay.
        QTest::newRow("unchanged, other case and spaces")
            << QStringList{"ПЪРВИ  абзац.", "Втори\u00A0абзац."} << 0 << QStringList{"Т1", "Т2", "Т3", "Т4"};
        // Т3 finds no equal text and vanishes. Its successor gets Т5, one past the largest id of
        // the whole plan, so that an old id never comes to mean a new text.
        QTest::newRow("one paragraph changed")
            << QStringList{"Първи абзац.", "Втори абзац, променен."} << 1 << QStringList{"Т1", "Т2", "Т5", "Т4"};
        // An old point can be claimed only once: the first copy takes Т2, the second finds nothing
        // left and gets Т5, and Т3 still matches. Nothing has vanished.
        QTest::newRow("a text twice: the second gets a new id")
            << QStringList{"Първи абзац.", "Първи абзац.", "Втори абзац."} << 0
            << QStringList{"Т1", "Т2", "Т5", "Т3", "Т4"};
        QTest::newRow("all gone") << QStringList{"Друго."} << 2 << QStringList{"Т1", "Т5", "Т4"};
    }
    void mergePoints()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, vanished);
        QFETCH(QStringList, ids);
        ing::Plan plan;
        // Points of b.pdf stand on both sides of a.docx, so the expected ids also show that the
        // new reading goes where the old one stood and not to the end.
        plan.points = {filePoint("Т1", "b.pdf", "Заглавие на b."),
                       filePoint("Т2", "a.docx", "Първи абзац.", ing::kPointWork, "няма позиция"),
                       filePoint("Т3", "a.docx", "Втори абзац.", ing::kPointNoWork),
                       filePoint("Т4", "b.pdf", "Край на b.")};
        const ing::Plan before = plan;
        QList<ing::Point> reading;
        for (const QString &t : texts) {
            ing::Point p;
            p.file = QStringLiteral("a.docx");
            // Unlike the "абз. 1" of the plan, so the check below can tell that a kept point took
            // the place from the new reading.
            p.place = QStringLiteral("т. 9");
            p.text = t;
            reading << p;
        }
        // Changes the plan in place and returns how many points of this file were not found again;
        // the copy taken above is what the loop compares with.
        QCOMPARE(ing::mergePoints(plan, reading, QStringLiteral("a.docx")), vanished);
        QCOMPARE(::ids(plan.points), ids);
        for (const ing::Point &p : plan.points) {
            const int old = before.pointIndex(p.id);
            if (p.file != QStringLiteral("a.docx")) {
                // A whole-point comparison: merging one file must leave the points of the others
                // untouched.
                QCOMPARE(p, before.points.at(old));
            } else if (old >= 0) { // kept: kind and note of the earlier reading, place and text of the new
                QCOMPARE(p.kind, before.points.at(old).kind);
                QCOMPARE(p.note, before.points.at(old).note);
                QCOMPARE(p.place, QStringLiteral("т. 9"));
            } else {
                QVERIFY(p.kind.isEmpty() && p.note.isEmpty());
            }
        }
    }

    void mergeOfANewFileAppends()
    {
        ing::Plan plan = pointsUpTo(3);
        // "Точка 1." is also the text of Т1, but in z.pdf. Matching stays within one file, so it
        // becomes Т4 here, and nothing counts as vanished.
        QList<ing::Point> reading = ing::splitPoints(QStringLiteral("Точка 1.\nНова."), false, QStringLiteral("c.docx"));
        QCOMPARE(ing::mergePoints(plan, reading, QStringLiteral("c.docx")), 0);
        QCOMPARE(::ids(plan.points), (QStringList{"Т1", "Т2", "Т3", "Т4", "Т5"}));
        QCOMPARE(plan.points.at(3).file, QStringLiteral("c.docx"));
    }

    void expandPoints_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("error");
        // Parts are handled from left to right and the ids found before the bad one stay in the
        // list, so a caller has to look at the result before using the list.
        QTest::newRow("reversed") << "Т1, Т5-Т3" << 40 << false << QStringList{"Т1"} << "Обратен обхват „Т5-Т3“.";
        QTest::newRow("Latin T, en dash, no second letter") << "T2 – 5" << 40 << true << idRange(2, 5) << "";
        QTest::newRow("lower-case letter") << "т5" << 40 << false << QStringList() << "„т5“ не е точка (Т12 или Т1-Т25).";
        QTest::newRow("range past the end") << "Т1-Т100" << 40 << true << idRange(1, 40) << "";
        // The written end is the largest int; a loop up to it would run for billions of steps and
        // overflow its counter. The walk stops at Т5, the plan's last point.
        QTest::newRow("huge range walks to the largest point") << "Т3-Т2147483647" << 5 << true << idRange(3, 5) << "";
        // A range is cut to what exists, as in the two rows above, but a point named singly must
        // be there.
        QTest::newRow("absent single") << "Т41" << 40 << false << QStringList() << "Няма точка Т41.";
        QTest::newRow("leading zeros") << "Т007" << 40 << true << QStringList{"Т7"} << "";
        QTest::newRow("empty parts dropped") << "Т1,,Т2;" << 40 << true << QStringList{"Т1", "Т2"} << "";
        // Splitting leaves " " after the comma. That is not an empty part like those in the row
        // above; it is trimmed only afterwards and so reported as „“.
        QTest::newRow("a part of blanks") << "Т1, " << 40 << false << QStringList{"Т1"}
                                          << "„“ не е точка (Т12 или Т1-Т25).";
        QTest::newRow("given order, repeats kept") << "Т3; Т1-Т2, Т3" << 5 << true
                                                  << QStringList{"Т3", "Т1", "Т2", "Т3"} << "";
        QTest::newRow("empty") << "" << 5 << true << QStringList() << "";
    }
    void expandPoints()
    {
        QFETCH(QString, ranges);
        QFETCH(int, points);
        QFETCH(bool, ok);
        QFETCH(QStringList, ids);
        QFETCH(QString, error);
        QStringList got;
        QString message;
        QCOMPARE(ing::expandPoints(ranges, pointsUpTo(points), &got, &message), ok);
        QCOMPARE(got, ids);
        QCOMPARE(message, error);
    }

    void expandSkipsGapsInARange()
    {
        // Points that vanish leave gaps in the numbering, so a range has to pass over them, while
        // Т2 asked for alone still fails.
        ing::Plan plan = pointsUpTo(5);
        plan.points.removeAt(1); // Т2
        QStringList got;
        QVERIFY(ing::expandPoints(QStringLiteral("Т1-Т9"), plan, &got));
        QCOMPARE(got, (QStringList{"Т1", "Т3", "Т4", "Т5"}));
        QVERIFY(!ing::expandPoints(QStringLiteral("Т2"), plan, &got)); // no message pointer
    }

    void referenceCandidates_data()
    {
        QTest::addColumn<QStringList>("texts"); // points Т1, Т2 … placed "абз. 1"
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("refs"); // "ref @ where"
        const QString annex = QStringLiteral("Изпълнението е съгласно Приложение № 3.");
        QTest::newRow("annex nowhere") << QStringList{annex} << QStringList()
                                       << QStringList{"Приложение № 3 @ Т1 (абз. 1)"};
        // The file name answers the reference although it lacks the "№".
        QTest::newRow("annex as an input") << QStringList{annex} << QStringList{"Приложение 3 - КСС.xlsx"}
                                           << QStringList();
        QTest::newRow("annex heading") << QStringList{annex, "Приложение № 3. Количествена сметка"}
                                       << QStringList() << QStringList();
        // Two near misses in one row: a point that begins with 3 but doesn't say it is an annex,
        // and a file whose number merely begins with 3.
        QTest::newRow("a bare number does not head an annex")
            << QStringList{annex, "3. Количествена сметка"} << QStringList{"Приложение 30.pdf"}
            << QStringList{"Приложение № 3 @ Т1 (абз. 1)"};
        // For a section the bare number at the head of a point is enough, unlike for an annex.
        QTest::newRow("roman section with its heading")
            << QStringList{"Виж раздел IV.", "IV. Изисквания"} << QStringList() << QStringList();
        // Section 5 is named in three points but reported once, at the first; the results follow
        // the order in which the references first appear.
        QTest::newRow("one reference, placed at its first point")
            << QStringList{"Виж раздел 5.", "Съгласно раздел 5 и глава 2.", "Важи и раздел 5."} << QStringList()
            << QStringList{"раздел 5 @ Т1 (абз. 1)", "глава 2 @ Т2 (абз. 1)"};
        QTest::newRow("a letter after the number") << QStringList{"Съгласно част 2а."} << QStringList() << QStringList();
        // The words "РАЗДЕЛ 3" at the head of this point are themselves read as a reference, and
        // the point may not serve as its own answer. The next row adds 3.1, which does.
        QTest::newRow("a heading does not answer itself")
            << QStringList{"РАЗДЕЛ 3. ИЗИСКВАНИЯ"} << QStringList() << QStringList{"РАЗДЕЛ 3 @ Т1 (абз. 1)"};
        QTest::newRow("a subheading answers it")
            << QStringList{"РАЗДЕЛ 3. ИЗИСКВАНИЯ", "3.1 Общи изисквания"} << QStringList() << QStringList();
    }
    void referenceCandidates()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, refs);
        QList<ing::Point> points;
        for (int i = 0; i < texts.size(); ++i)
            points << filePoint(QStringLiteral("Т%1").arg(i + 1), QStringLiteral("z.pdf"), texts.at(i));
        QStringList got;
        for (const ing::MissingRef &m : ing::referenceCandidates(points, inputs)) {
            QVERIFY(m.note.isEmpty());
            got << m.ref + QStringLiteral(" @ ") + m.where;
        }
        QCOMPARE(got, refs);
    }

    void numberInQuote_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<bool>("found");
        QTest::newRow("grouped with blanks") << 95000.0 << "до 95 000 лв." << true;
        QTest::newRow("grouped, decimal comma") << 1250000.0 << "1 250 000,00 лв. без ДДС" << true;
        QTest::newRow("no-break spaces") << 870.5 << "870,50\u00A0€" << true;
        QTest::newRow("points between groups") << 1250000.0 << "1.250.000 лв." << false;
        // 812.404 and 812.4 are 0.004 apart, under half a cent; in the next row the gap is a whole
        // cent.
        QTest::newRow("within half a cent") << 812.4 << "812,404 €" << true;
        QTest::newRow("a cent off") << 870.0 << "869,99 €" << false;
        QTest::newRow("minus separates") << 5.0 << "-5 дни" << true;
        // Blanks between digits are dropped whatever the size of the groups, so these digits read
        // as 1020.
        QTest::newRow("two numbers, one blank") << 1020.0 << "10 20" << true;
        // Zero is asked for on purpose: a quote without digits must not pass for a zero.
        QTest::newRow("no number") << 0.0 << "без стойност" << false;
    }
    void numberInQuote()
    {
        QFETCH(double, value);
        QFETCH(QString, quote);
        QFETCH(bool, found);
        QCOMPARE(ing::numberInQuote(value, quote), found);
    }

    void engineeringSummary_data()
    {
        QTest::addColumn<bool>("positions");
        QTest::addColumn<double>("estimated");
        QTest::addColumn<QString>("line");
        // The three kinds add up to the total, 0 + 30 + 18 = 48; the 2 in brackets are part of the
        // 30.
        const QString counts = QStringLiteral(
            "Точки: 48 — неразгледани 0, работа 30 (без позиция и без причина 2), без работа 18.");
        // 812.40 / 870 = 0.9338, shown as 93,4 %. Without an estimated value there is nothing to
        // divide by and the share is left out; without positions the total goes too.
        QTest::newRow("total and share") << true << 870.0
                                         << counts + " Общо без ДДС: 812,40 € (93,4 % от прогнозната).";
        QTest::newRow("no estimated value") << true << 0.0 << counts + " Общо без ДДС: 812,40 €.";
        QTest::newRow("no priced bill") << false << 870.0 << counts;
    }
    void engineeringSummary()
    {
        QFETCH(bool, positions);
        QFETCH(double, estimated);
        QFETCH(QString, line);
        // 30 work points (28 cited, 2 without position or note), 18 without work.
        ing::Plan plan;
        ing::Item item{QStringLiteral("1"), QStringLiteral("смр"), {}, ing::kDirect, {}, {}, {}};
        for (int i = 1; i <= 48; ++i) {
            const QString id = QStringLiteral("Т%1").arg(i);
            plan.points << filePoint(id, "z.pdf", "Точка.", i <= 30 ? ing::kPointWork : ing::kPointNoWork);
            // The item cites Т1 to Т28. Т29 and Т30 are work with neither a position nor a note,
            // which makes the 2 of the expected line.
            if (i <= 28)
                item.basis << id;
        }
        plan.items << item;
        plan.hasEstimatedValue = estimated > 0;
        plan.estimatedValue = estimated;
        kc::Priced priced;
        if (positions) {
            // 2 × 406.20 = 812.40. Both flags are set beside the numbers; when this block is
            // skipped, the bill has no positions.
            kc::Position p;
            p.number = QStringLiteral("1");
            p.quantity = 2;
            p.hasQuantity = true;
            p.unitPrice = 406.2;
            p.hasUnitPrice = true;
            priced.positions << p;
        }
        // The leading :: is needed because the slot bears the same name and would be found first.
        QCOMPARE(::engineeringSummary(plan, priced), line);
    }
};

ZMO_TEST(TestIngPoints)
#include "tst_points.moc"
