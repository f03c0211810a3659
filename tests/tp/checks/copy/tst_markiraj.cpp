/*
 * Checks how foreign lines are marked in a text, listed when a change brings them in, and removed
 * again. One water main sentence and its marker serve nearly all rows, set against a scope whose
 * bill has only excavation. Marking is tested first on single lines, where the marker must not
 * break the markup, and then on a whole text, where comments and scope comments matter. The
 * listing and the removal work on whole texts too, and they treat some lines differently from the
 * marking.
 */
#include "domains/tp/checks/foreigncontent.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A bill without pipes: every line about a new water main is foreign.
tp::Obhvat waterScope()
{
    // The expert list is empty and the object is blank, so nothing but the bill decides whether a
    // water main belongs to the order.
    return tp::obhvatOtTekst(QStringLiteral("Изкоп\n"), QStringLiteral("Договор"), QString(), false, {},
                             QString());
}

// The sentence has 26 characters, which the length rows in newLines_data use to fill lines up to
// 90 and 120.
const QString kWater = QStringLiteral("Полагане на нов водопровод");
// A water main finding has no correct name, so its marker holds the kind alone and is the same
// wherever the sentence stands.
const QString kMark = QStringLiteral("⟦ЧУЖДО: водопровод⟧");

} // namespace

class TestMarkirajChuzhdo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("marked");
        const QString w = kWater;
        const QString m = kMark;
        // The marker goes behind the list sign and all blanks after it. Put in front, it would
        // turn the item into an ordinary paragraph.
        QTest::newRow("list item, three blanks") << "-   " + w << "-   " + m + " " + w;
        QTest::newRow("numbered item") << "2. " + w << "2. " + m + " " + w;
        QTest::newRow("item with a parenthesis") << "10) " + w << "10) " + m + " " + w;
        QTest::newRow("lettered item") << "б) " + w << "б) " + m + " " + w;
        // The marker goes inside the cell, after the border and its blanks, so that the row still
        // begins with a border and keeps its columns.
        QTest::newRow("table row") << "|  " + w + " | м |" << "|  " + m + " " + w + " | м |";
        // A check marker gives way to the foreign marker, and the blank before it goes too, so the
        // cell does not end up with a double blank.
        QTest::newRow("table row with a check") << "| " + w + " ⟦ПРОВЕРИ⟧ | м |"
                                                << "| " + m + " " + w + " | м |";
        // In a heading the marker comes last, so the heading text still begins right after the
        // number signs.
        QTest::newRow("heading with a check") << "## " + w + " ⟦ПРОВЕРИ⟧" << "## " + w + " " + m;
        // The foreign words are in the file name, which has to stay as it is for the picture to
        // load. The marker therefore goes into the empty caption.
        QTest::newRow("picture without caption") << "![](" + w + ".png)" << "![" + m + " ](" + w + ".png)";
        // An existing caption is trimmed when the marker is put before it, while the indent of the
        // line is kept.
        QTest::newRow("picture with caption") << "  ![ " + w + " ](a.png)" << "  ![" + m + " " + w + "](a.png)";
        QTest::newRow("bold line") << "**" + w + "**" << m + " **" + w + "**";
        // Removing the check marker from the middle leaves one blank out of the three around it.
        QTest::newRow("indented paragraph with a check")
            << "    " + w + " ⟦ПРОВЕРИ⟧  тук" << "    " + m + " " + w + " тук";
        QTest::newRow("inside a measure block") << w << m + " " + w;
        // Includes, block openers, table rules and comments are syntax that a marker would damage.
        // The fifth line already has a foreign marker, and it is not given a second one even
        // though its kind is a different one.
        const QStringList stays{"{{tablica: " + w + "}}", "::: мярка " + w, "| --- | :-: |",
                                "<!-- " + w + " -->", "- ⟦ЧУЖДО: шлака⟧ " + w, "   ", "Изкоп"};
        for (const QString &line : stays)
            QTest::newRow(qPrintable(QStringLiteral("stays: ") + line)) << line << line;
    }
    void placement()
    {
        QFETCH(QString, line);
        QFETCH(QString, marked);
        // Starting from a value that no result can have shows that the call writes the count even
        // when it marks nothing.
        int count = -1;
        QCOMPARE(tp::markirajChuzhdo(line, waterScope(), &count), marked);
        QCOMPARE(count, line == marked ? 0 : 1);
    }

    // Lines keep their number and order, comments stay whole, and a second
    // pass changes nothing.
    void wholeText()
    {
        // The sentence stands at index 3 inside a comment, at 5 as a paragraph, at 7 in a measure
        // block, at 9 in a one-line comment and at 10 in a table. Only 5, 7 and 10 may be marked,
        // which gives the count of 3.
        const QString text = QStringList{
            QStringLiteral("# Глава"), QString(), "<!--", kWater, "-->", kWater,
            QStringLiteral("::: мярка"), "-   " + kWater, QStringLiteral(":::"), "<!-- " + kWater + " -->",
            "|  " + kWater + " | м |", QStringLiteral("Изкоп"), QString()}.join(QLatin1Char('\n'));
        int count = -1;
        const QString marked = tp::markirajChuzhdo(text, waterScope(), &count);
        QCOMPARE(count, 3);
        const QStringList lines = marked.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), text.split(QLatin1Char('\n')).size());
        QCOMPARE(lines.at(3), kWater);
        QCOMPARE(lines.at(5), kMark + " " + kWater);
        QCOMPARE(lines.at(7), "-   " + kMark + " " + kWater);
        QCOMPARE(lines.at(10), "|  " + kMark + " " + kWater + " | м |");
        // The marked text goes in again. Marked lines are left alone, so repeated runs cannot pile
        // up markers.
        int again = -1;
        QCOMPARE(tp::markirajChuzhdo(marked, waterScope(), &again), marked);
        QCOMPARE(again, 0);
        // A scope comment in the chapter puts the group into the order.
        const QString allowed = text + QStringLiteral("\n<!-- в обхвата: водопровод — КСС, поз. 12 -->");
        // The scope comment is the last line, yet it clears lines far above it. Groups must
        // therefore be collected from the whole text before the first line is judged.
        QCOMPARE(tp::markirajChuzhdo(allowed, waterScope(), &again), allowed);
        QCOMPARE(again, 0);
        QCOMPARE(tp::markirajChuzhdo(QString(), waterScope(), &again), QString());
    }

    void newLines_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("entries");
        // The part of an entry after the quoted line: the kind, the matched words and the reason.
        // It does not depend on the filler added to the line.
        const QString reason = QStringLiteral(": водопровод („Полагане на нов водопровод“) — видът работа го "
                                              "няма в КСС на поръчката");
        QStringList five;
        for (int i = 1; i <= 5; ++i)
            five << QStringLiteral("%1 %2").arg(kWater).arg(i);
        // Five foreign lines against a limit of 3 give the first three in text order, with no note
        // about the rest.
        QTest::newRow("limit") << QString() << five.join(QLatin1Char('\n')) << 3
                               << QStringList{"„" + five.at(0) + "“" + reason, "„" + five.at(1) + "“" + reason,
                                              "„" + five.at(2) + "“" + reason};
        // 94 filler letters bring the line to 120. The entry quotes its first 90 characters and an
        // ellipsis, while the next row shows that a line of exactly 90 gets no ellipsis.
        const QString l120 = kWater + QString(120 - kWater.size(), QLatin1Char('x'));
        QTest::newRow("120 characters quoted as 90")
            << QString() << l120 << 6 << QStringList{"„" + l120.left(90) + "…“" + reason};
        const QString l90 = kWater + QString(90 - kWater.size(), QLatin1Char('x'));
        QTest::newRow("90 characters quoted whole") << QString() << l90 << 6 << QStringList{"„" + l90 + "“" + reason};
        // The sentence changes its place and its indent but was there before. Lines are compared
        // by trimmed content, not by position.
        QTest::newRow("moved line is not new") << kWater + "\nИзкоп" << "Изкоп\n   " + kWater + "  " << 6
                                               << QStringList{};
        // An include is reported here although markirajChuzhdo leaves it unmarked. The commented
        // line and the line that already has a marker are not reported.
        QTest::newRow("comment skipped, include tested")
            << QString() << "<!--\n" + kWater + "\n-->\n{{" + kWater + "}}\n" + kMark + " " + kWater << 6
            << QStringList{"„{{" + kWater + "}}“" + reason};
        // The permission is found in the text after the change, so a change can bring in a group
        // together with its ground.
        QTest::newRow("allowed after the change")
            << QString() << kWater + "\n<!-- в обхвата: водопровод -->" << 6 << QStringList{};
    }
    void newLines()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, limit);
        QFETCH(QStringList, entries);
        QCOMPARE(tp::noviChuzhdiRedove(before, after, waterScope(), limit), entries);
    }

    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("no markers") << QStringLiteral("a\n\nb\n") << QStringLiteral("a\n\nb\n");
        // The whole line goes, not just its marker, and this holds inside comments as well. The
        // comment signs and the final line break remain.
        QTest::newRow("marked lines, comment too")
            << "a\n" + kMark + " b\n<!--\n- " + kMark + " c\n-->\n" << QStringLiteral("a\n<!--\n-->\n");
    }
    void strip()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(tp::bezChuzhdiRedove(text), stripped);
    }

    void explanation()
    {
        const QString text = tp::chuzhdoPoyasnenie();
        // The exact length pins the whole text, so any rewording needs a new number here. The two
        // checks below cover the literal forms that a reader of the explanation has to copy.
        QCOMPARE(text.size(), 392);
        QVERIFY(text.contains(QStringLiteral("(new: \"\")")));
        QVERIFY(text.contains(QStringLiteral("„<!-- в обхвата: <група> — <основание: документ, точка> -->“")));
    }
};
ZMO_TEST(TestMarkirajChuzhdo)

#include "tst_markiraj.moc"
