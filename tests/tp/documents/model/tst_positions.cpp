/*
 * Tests for the positions of a bill of quantities and for reading bills and schedules out of an
 * order. The first class works in memory: it selects positions by text, gives repeated numbers
 * their own ids, writes the chapter skeletons and finds ids again in headings and in the basis of
 * a task. The second class sets up a temporary data root with an order store and checks loading
 * from files, including files that are absent or unreadable. Selections are compared as indexes
 * into Kss::positions, which start at 0, while the numbers in a selection text start at 1.
 */
#include "app/wiring.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/kss/bill.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/positionskeletons.h"
#include "domains/tp/schedule/scheduleload.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Builds a position with just the fields that selection looks at. The name is derived from the id,
// so a skeleton heading for id 9 reads „Позиция 9 – Позиция 9“ unless the test sets another name.
// No quantity is set.
tp::KssPosition selPosition(const QString &id, int n, const QString &group)
{
    tp::KssPosition p;
    p.id = id;
    p.n = n;
    p.group = group;
    p.name = QStringLiteral("Позиция ") + id;
    return p;
}

// Ids 1.1, 1.2.1, 1.2.2, 1.3, 2.1 numbered 1 to 5; the first three earthworks.
tp::Kss selBill()
{
    // The id and the number differ on purpose for the entries: 1.3 has number 4 and index 3, so a
    // mix-up of the three shows in the results. The last position has no group.
    tp::Kss kss;
    const QString earth = QStringLiteral("Земни работи");
    kss.positions = {selPosition(QStringLiteral("1.1"), 1, earth),
                     selPosition(QStringLiteral("1.2.1"), 2, earth),
                     selPosition(QStringLiteral("1.2.2"), 3, earth),
                     selPosition(QStringLiteral("1.3"), 4, QStringLiteral("Бетон")),
                     selPosition(QStringLiteral("2.1"), 5, QString())};
    return kss;
}

} // namespace

class TestKssPositions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void select_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QList<int>>("indexes");
        // The word for everything is accepted with blanks around it and a capital letter, and
        // gives the same as an empty selection.
        QTest::newRow("all") << QStringLiteral(" Всички ") << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("empty") << QString() << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("an id") << QStringLiteral("1.3") << QList<int>{3};
        // No position has the id 1.2, so the positions under it are taken: 1.2.1 and 1.2.2, at
        // indexes 1 and 2.
        QTest::newRow("under a number") << QStringLiteral("1.2") << QList<int>{1, 2};
        // A range of ids covers the stretch of the bill between the two positions, ends included,
        // whichever end is named first.
        QTest::newRow("dotted range backwards") << QStringLiteral("1.3–1.1") << QList<int>{0, 1, 2, 3};
        QTest::newRow("dotted range") << QStringLiteral("1.1-1.3") << QList<int>{0, 1, 2, 3};
        // Neither end is the id of a position, and the answer is empty rather than a guess at the
        // nearest one.
        QTest::newRow("dotted range, missing end") << QStringLiteral("1.2–9.9") << QList<int>{};
        // Whole numbers are compared with the position's number: 4 to 2 means numbers 2, 3 and 4,
        // which are indexes 1, 2 and 3.
        QTest::newRow("number range") << QStringLiteral("4 - 2") << QList<int>{1, 2, 3};
        QTest::newRow("number range, em dash") << QStringLiteral("1—2") << QList<int>{0, 1};
        // Numbers in a list that no position has are passed over: 9 is dropped, while 2 and 5
        // still give indexes 1 and 4.
        QTest::newRow("number list") << QStringLiteral("2, 5,9") << QList<int>{1, 4};
        // The first number does not fit in a 32-bit int. It is dropped like an unknown number and
        // the rest of the list still counts.
        QTest::newRow("number too large") << QStringLiteral("99999999999, 1") << QList<int>{0};
        QTest::newRow("group part") << QStringLiteral("земни") << QList<int>{0, 1, 2};
        // The match also works the other way round, with the group's title inside the selection.
        // The position without a group must stay out of it, although an empty string is contained
        // in any text.
        QTest::newRow("group within the text") << QStringLiteral("бетон и кофраж") << QList<int>{3};
        QTest::newRow("nothing") << QStringLiteral("покриви") << QList<int>{};
    }
    void select()
    {
        QFETCH(QString, selection);
        QFETCH(QList<int>, indexes);
        QCOMPARE(selBill().select(selection), indexes);
    }

    void selectIdBeforeNumbers()
    {
        // Ids and numbers overlap here: 5 is the id of the positions at indexes 2 and 3 and also
        // the number of the one at index 1.
        tp::Kss kss;
        kss.positions = {selPosition(QStringLiteral("1.2.10"), 1, QString()),
                         selPosition(QStringLiteral("1.20"), 5, QString()),
                         selPosition(QStringLiteral("5"), 7, QString()),
                         selPosition(QStringLiteral("5"), 8, QString())};
        // A position under 1.2 has to continue with a dot, so 1.2.10 is taken and 1.20 is not,
        // although both begin with the same characters.
        QCOMPARE(kss.select(QStringLiteral("1.2")), (QList<int>{0}));
        // An id wins over the number, and only its first position is taken.
        QCOMPARE(kss.select(QStringLiteral("5")), (QList<int>{2}));
        // No position has the id 1, so the number decides and gives index 0. Reading it as the
        // start of an id would also have taken 1.20.
        QCOMPARE(kss.select(QStringLiteral("1")), (QList<int>{0}));
    }

    void repeatedNumbersGetOwnIds()
    {
        // The first row is the header that names the columns; the thirteen data rows after it
        // carry the same number.
        QList<QStringList> rows{{QStringLiteral("№"), QStringLiteral("Наименование"),
                                 QStringLiteral("Мярка"), QStringLiteral("Количество")}};
        for (int i = 0; i < 13; ++i)
            rows << QStringList{QStringLiteral("5"), QStringLiteral("Изкоп %1").arg(i),
                                QStringLiteral("м3"), QStringLiteral("10")};
        const tp::Kss kss = tp::parseKssTable(rows, nullptr, 0);
        QStringList ids;
        for (const tp::KssPosition &p : kss.positions)
            ids << p.id;
        // The first position keeps the number, and the next ten get the letters а to к without й.
        // After that the last letter is kept and counted on: 5к2, 5к3. Distinct ids matter because
        // selecting by id takes only the first match.
        QCOMPARE(ids, (QStringList{"5", "5а", "5б", "5в", "5г", "5д", "5е", "5ж", "5з", "5и", "5к",
                                   "5к2", "5к3"}));
    }

    void skeletons()
    {
        tp::Kss kss;
        kss.file = QStringLiteral("КСС.xlsx");
        tp::KssPosition p = selPosition(QStringLiteral("7"), 7, QStringLiteral("Пътни работи"));
        p.name = QStringLiteral("Полагане на бордюри");
        // The quantity is printed only together with hasQty. This position has both; the second
        // one sets neither, so its heading ends after the name.
        p.qty = 120;
        p.hasQty = true;
        p.unit = QStringLiteral("м");
        tp::KssPosition q = selPosition(QStringLiteral("8"), 8, QString());
        q.name = QStringLiteral("Почистване");
        tp::KssPosition r = selPosition(QStringLiteral("9"), 9, QStringLiteral("Пътни работи"));
        r.qty = 12.5;
        r.hasQty = true;
        r.unit = QStringLiteral("м2");
        kss.positions = {p, q, r};

        const QString comment = QStringLiteral(
            "<!-- Скелетът „Позиция N – …“ от КСС (КСС.xlsx): N е № на позицията; блоковете 1)–7) "
            "са по метода (раздел 5) — маркерите се заменят с текста от базата за ТОЗИ обект "
            "(fill_position). Еднакви технологии могат да се съберат в една позиция: „Отнася се за "
            "позиции“ изрежда всяка. -->");
        // The indexes 5 and -1 lie outside the list of three positions. They are passed over,
        // which the count of three headings below confirms.
        const QString text = tp::kssPositionsText(kss, {0, 5, -1, 1, 2}, {});
        QVERIFY(text.startsWith(comment + QStringLiteral("\n\n<!-- Пътни работи -->\n\n"
                                                         "### Позиция 7 – Полагане на бордюри – 120 м\n"
                                                         "Отнася се за позиции:\n"
                                                         "- Полагане на бордюри – 120 м\n\n"
                                                         "**1) Технология на изпълнение**\n⟦ТЕХНОЛОГИЯ 7⟧\n")));
        // The number of the position is added to each block's marker: the table's ⟦КОНТРОЛ⟧
        // becomes ⟦КОНТРОЛ 7⟧.
        QVERIFY(text.contains(QStringLiteral("**7) Контрол по изпълнение и начин на отчитане**\n⟦КОНТРОЛ 7⟧\n")));
        // The ungrouped position gives no comment; the next grouped one gives its group again.
        QCOMPARE(text.count(QStringLiteral("<!-- Пътни работи -->")), 2);
        QVERIFY(text.contains(QStringLiteral("### Позиция 8 – Почистване\nОтнася се за позиции:\n- Почистване\n")));
        // The quantity 12.5 is written with a decimal comma, and 120 above without decimals.
        QVERIFY(text.contains(QStringLiteral("### Позиция 9 – Позиция 9 – 12,5 м2\n")));
        QVERIFY(text.endsWith(QStringLiteral("⟦КОНТРОЛ 9⟧\n")));
        QCOMPARE(text.count(QStringLiteral("### Позиция")), 3);

        // The third argument names numbers to leave out. With the only chosen position left out,
        // the opening comment and one newline remain.
        QCOMPARE(tp::kssPositionsText(kss, {0}, {7}), comment + QLatin1Char('\n'));
        // Skipped positions leave no group comment behind.
        QVERIFY(!tp::kssPositionsText(kss, {0, 2}, {7, 9}).contains(QStringLiteral("<!-- Пътни")));
    }

    // A file name or a group title holding "-->" does not end the skeleton's
    // comments early: each comment ends at its line's end, and the chapter
    // reads no stray text out of it.
    void commentsHoldArrows()
    {
        tp::Kss kss;
        kss.file = QStringLiteral("КСС-->нова.xlsx");
        tp::KssPosition p = selPosition(QStringLiteral("7"), 7, QStringLiteral("Пътни --> работи --->"));
        p.name = QStringLiteral("Бордюри");
        kss.positions = {p};
        const QString text = tp::kssPositionsText(kss, {0}, {});
        // A blank is put between the dashes and the >, so the file name stays readable but no
        // longer closes the comment.
        QVERIFY(text.contains(QStringLiteral("КСС-- >нова.xlsx")));
        QVERIFY(text.contains(QStringLiteral("<!-- Пътни -- > работи --- > -->")));
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // The first --> of a comment line must be its last three characters, which proves that
            // nothing inside the line ends the comment before that.
            if (line.startsWith(QStringLiteral("<!--")))
                QCOMPARE(line.indexOf(QStringLiteral("-->")), line.size() - 3);
        }
        // Reads the skeleton back through the chapter parser. Had a comment ended early, the
        // remainder of the group's title would turn up as a paragraph.
        const tp::Chapter chapter = tp::parseChapter(QStringLiteral("# Глава\n\n") + text, 1);
        for (const tp::Block &b : chapter.blocks)
            QVERIFY2(b.kind != tp::Block::Paragraph || !b.text.contains(QStringLiteral("работи")), qPrintable(b.text));
    }

    void idsInHeadings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("dotted and lettered") << QStringLiteral("### Изкопни работи (поз. 1.2, 1.3, 5а)")
                                             << QStringList{"1.2", "1.3", "5а"};
        // Only the two ends written in the heading are returned; 4, 5 and 6 are not filled in.
        QTest::newRow("range") << QStringLiteral("## Бетон (поз. 3–7)") << QStringList{"3", "7"};
        // A letter after the number must be lower case. With a capital the whole entry is ignored,
        // and 5 is not returned in its place.
        QTest::newRow("capital letter") << QStringLiteral("## Кофраж (поз. 5А)") << QStringList{};
        QTest::newRow("not a heading") << QStringLiteral("Текст (поз. 4)") << QStringList{};
        // Within one heading the last parenthesis counts, so 1 is ignored and 2 is taken; the
        // later heading adds 3.
        QTest::newRow("last parenthesis only")
            << QStringLiteral("# А (поз. 1) и Б (поз. 2)\nтекст\n## В (поз. 3)") << QStringList{"2", "3"};
    }
    void idsInHeadings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        // Compared as sets, so the order of the ids in a row has no meaning.
        QCOMPARE(tp::kssIdsInText(text), QSet<QString>(ids.cbegin(), ids.cend()));
    }

    void idFromBasis_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("id");
        QTest::newRow("поз.") << QStringLiteral("поз. 1.2") << QStringLiteral("1.2");
        QTest::newRow("Позиция") << QStringLiteral("Позиция 3") << QStringLiteral("3");
        QTest::newRow("по КСС №") << QStringLiteral("по КСС № 4.1") << QStringLiteral("4.1");
        QTest::newRow("КСС, поз.") << QStringLiteral("КСС, поз. 5") << QStringLiteral("5");
        // A dotted number is accepted without any word before it, and the point at its end is
        // dropped.
        QTest::newRow("dotted with a point") << QStringLiteral("2.3.1.") << QStringLiteral("2.3.1");
        // A whole number with nothing before it is too ambiguous to be an id, so the result is
        // empty; with „поз.“ before it the number would be accepted.
        QTest::newRow("whole number alone") << QStringLiteral("7") << QString();
        // The plural is not one of the accepted words, so the number after it is not taken.
        QTest::newRow("позиции") << QStringLiteral("позиции 3") << QString();
    }
    void idFromBasis()
    {
        QFETCH(QString, basis);
        QFETCH(QString, id);
        QCOMPARE(tp::kssIdFromBasis(basis), id);
    }

    void shorten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // 82 characters with the blank at index 41, past the middle of a length of 60: the cut is
        // made at the blank and the word stays whole.
        const QString spaceAt41 = QString(41, QLatin1Char('a')) + QLatin1Char(' ') + QString(40, QLatin1Char('b'));
        // Here the blank is at index 20, in the first half. Cutting there would lose too much, so
        // the text is cut at 60 inside the word.
        const QString spaceAt20 = QString(20, QLatin1Char('a')) + QLatin1Char(' ') + QString(60, QLatin1Char('b'));
        QTest::newRow("short enough") << QStringLiteral("Изкоп") << 5 << QStringLiteral("Изкоп");
        QTest::newRow("space in the second half") << spaceAt41 << 60 << spaceAt41.left(41) + QStringLiteral("…");
        QTest::newRow("space in the first half") << spaceAt20 << 60 << spaceAt20.left(60) + QStringLiteral("…");
        // The length does not include the ellipsis: three letters are kept and the result has four
        // characters.
        QTest::newRow("space at the length") << QStringLiteral("абв где") << 3 << QStringLiteral("абв…");
    }
    void shorten()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(tp::shortenText(text, length), expected);
    }
};
ZMO_TEST(TestKssPositions)

class TestStoredScheduleAndInputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedSchedule()
    {
        // Declared before the store so that it is destroyed after it; the store works in a
        // directory of this root.
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Тест"));
        // A new order has no schedule file yet, and that gives an empty schedule, not a failure.
        // An unknown order and a null store below are treated alike.
        QVERIFY(tp::loadSchedule(&store, order).tasks.isEmpty());
        const QString rel = QStringLiteral("orders/%1/документи/тп/grafik/schedule.json").arg(order);
        root.writeFile(rel, R"({"zaglavie": "График", "zadachi": [{"n": 1, "ime": "Изкоп", "nivo": 1},
                                {"n": 2, "ime": "Насип", "nivo": 1}]})");
        const tp::Schedule loaded = tp::loadSchedule(&store, order);
        QCOMPARE(loaded.tasks.size(), 2);
        QCOMPARE(loaded.title, QStringLiteral("График"));
        QVERIFY(tp::loadSchedule(&store, QStringLiteral("няма-я")).tasks.isEmpty());
        QVERIFY(tp::loadSchedule(nullptr, order).tasks.isEmpty());
        // Overwrites the schedule that was just read. The empty result shows that broken JSON
        // gives no tasks and that the earlier content is not returned again.
        root.writeFile(rel, "{not json");
        QVERIFY(tp::loadSchedule(&store, order).tasks.isEmpty());
    }

    void scheduleFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("schedule");
        // The suffix is compared without regard to case, and the file need not exist.
        QTest::newRow("xml") << QStringLiteral("/a/plan.XML") << true;
        QTest::newRow("mpp") << QStringLiteral("plan.mpp") << true;
        QTest::newRow("zm7autosave") << QStringLiteral("x.zm7autosave") << true;
        QTest::newRow("zm4") << QStringLiteral("x.zm4") << true;
        QTest::newRow("csv") << QStringLiteral("x.csv") << true;
        QTest::newRow("docx") << QStringLiteral("x.docx") << false;
        // The name equals a suffix but has no dot, so it has no suffix at all.
        QTest::newRow("no suffix") << QStringLiteral("xlsx") << false;
    }
    void scheduleFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, schedule);
        QCOMPARE(tp::isScheduleFile(path), schedule);
    }

    // A bill in a CSV file is still the bill while schedule files read no
    // tasks, also under a title line that has no semicolons of its own.
    void billFromCsvInput_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("header first") << QByteArray();
        // The title has two commas and no semicolon, while the table below it is split at
        // semicolons. Its first line is therefore no guide to the separator.
        QTest::newRow("title line") << QByteArray("Количествена сметка, обект Училище, гр. Бургас\n\n");
    }
    void billFromCsvInput()
    {
        QFETCH(QByteArray, title);
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Тест"));
        const QString csv = root.writeFile(QStringLiteral("src/КСС.csv"),
                                           title + "№;Наименование;Мярка;Количество\n1;Изкоп;м3;10\n"
                                                   "2;Насип;м3;4\n");
        QString error;
        // addInput returns something non-empty on success; on failure the error text is shown in
        // the test's output.
        QVERIFY2(!store.addInput(order, csv, &error).isEmpty(), qPrintable(error));
        QString readError;
        // CSV is also a schedule suffix, so the file may be tried as a schedule first. That
        // attempt must give no tasks and say why, after which the same file is read as a bill.
        QVERIFY(tp::readScheduleFile(csv, &readError).tasks.isEmpty());
        QVERIFY(!readError.isEmpty());
        const tp::Kss kss = tp::loadKss(&store, order, false);
        QCOMPARE(kss.positions.size(), 2);
        // Number 2 is found at index 1, so neither the title nor the header was counted as a
        // position.
        QCOMPARE(kss.select(QStringLiteral("2")), (QList<int>{1}));
    }
};
// Both classes share the one moc include below, since moc writes a single output for the whole
// source file.
ZMO_TEST(TestStoredScheduleAndInputs)

#include "tst_positions.moc"
