/*
 * Checks the functions that prepare chapter text for the list of open work and for the comparison
 * of sentences. The tests call them directly with strings, without an order or a store. One group
 * covers how a long line is cut around its marker and how such lines are counted and listed; the
 * other covers how a line is split into normalised sentences and hashed. The expected cuts rest on
 * character positions, so the lengths of the sample words matter.
 */
#include "domains/tp/checks/stylesources.h"
#include "support/testmain.h"

#include <QTest>

using Regions = QList<QPair<int, int>>;

namespace {

const QString kCheck = QStringLiteral("⟦ПРОВЕРИ⟧");

// The number makes each line unique, which lets listLimit tell whether a particular line is in the
// list.
QString lineOf(int n)
{
    return QStringLiteral("Ред с маркер %1 ⟦ПРОВЕРИ⟧").arg(n);
}

// The common beginning for a single check marker on one line. It ends with the bullet, so a row
// adds just the line number and text.
const QString kLead = QStringLiteral(
    "Остава за решаване: 1 маркер (ПРОВЕРИ × 1) — на 1 ред. Следващите (текстът е както е в "
    "главата — откъсът за edit_chapter се взима оттук, без да четеш главата наново):\n- ");

} // namespace

class TestWorkingList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected cut begins a third of the width before the anchor, moves back to the start of a
    // word, and takes width characters from there. Dots stand at an end where text was left out. A
    // position of -1 lets the function look for the anchor itself.
    void lineCut_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cut");
        const QString shortLine = QStringLiteral("  Кратък ред ⟦ПРОВЕРИ⟧  ");
        // The trimmed line has 20 characters and fits into 40, so the given position plays no part
        // and no dots are added.
        QTest::newRow("short line whole") << shortLine << 5 << 40 << shortLine.trimmed();
        // 42 words of six letters and one more word: the marker stands at 300;
        // the cut starts at 180, inside a word that begins at 175.
        QString words = QStringLiteral("аааааа ").repeated(42) + QStringLiteral("бббббб");
        // The text after the marker is long: the line has 609 characters and the cut ends at 175 +
        // 360 = 535, hence the dots on both sides.
        const QString marked = words + kCheck + QStringLiteral(" я").repeated(150);
        QTest::newRow("marker at 300")
            << marked << -1 << 360 << QStringLiteral("…") + marked.mid(175, 360) + QStringLiteral("…");
        // The line has 349 characters. The start 300 - 100 = 200 moves back to the word at 196,
        // and the 300 characters from there reach past the end, so no dots follow.
        const QString tail = words + kCheck + QStringLiteral(" я").repeated(20);
        QTest::newRow("no trailing dots at the end")
            << tail << -1 << 300 << QStringLiteral("…") + tail.mid(196);
        // A word of 200 letters: the start moves back at most 30 characters.
        const QString longWord = QStringLiteral("ц").repeated(250) + QStringLiteral(" ") +
                                 QStringLiteral("д").repeated(49) + kCheck + QStringLiteral(" я").repeated(150);
        // The start 180 lies in the run of one letter that begins at 0. It stops at 180 - 30 =
        // 150, in the middle of the word.
        QTest::newRow("at most 30 back")
            << longWord << -1 << 360 << QStringLiteral("…") + longWord.mid(150, 360) + QStringLiteral("…");
        const QString plain = QStringLiteral("дума ").repeated(100);
        // With neither marker nor designation the cut starts at the beginning of the line. Its 50
        // characters end in a blank, which stays before the dots.
        QTest::newRow("no anchor") << plain << -1 << 50 << plain.trimmed().left(50) + QStringLiteral("…");
        const QString early = QStringLiteral("Начало ⟦ПРОВЕРИ⟧ ") + QStringLiteral("дума ").repeated(100);
        // The marker stands at 7, and 7 - 20 would be negative; the start is held at 0 and gets no
        // dots.
        QTest::newRow("marker near the start") << early << -1 << 60 << early.left(60) + QStringLiteral("…");
        // The designation stands at 300 and 300 - 30 = 270 is already the start of a word, so
        // nothing moves.
        const QString named = QStringLiteral("дума ").repeated(60) + QStringLiteral("[УЧАСТНИК] изпълнява") +
                              QStringLiteral(" край").repeated(60);
        QTest::newRow("designation anchors")
            << named << -1 << 90 << QStringLiteral("…") + named.mid(270, 90) + QStringLiteral("…");
        // A given position replaces the search: 100 - 10 = 90, again the start of a word.
        QTest::newRow("given position")
            << plain << 100 << 30 << QStringLiteral("…") + plain.mid(90, 30) + QStringLiteral("…");
    }

    void lineCut()
    {
        QFETCH(QString, line);
        QFETCH(int, position);
        QFETCH(int, width);
        QFETCH(QString, cut);
        QCOMPARE(tp::redZaSpisak(line, position, width), cut);
    }

    // The regions limit the list to ranges of lines, counted from 1 and with both ends included;
    // no regions means the whole text. When nothing is left to decide, the result is an empty
    // string without the introduction.
    void list_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Regions>("regions");
        QTest::addColumn<QString>("list");
        QTest::newRow("nothing left") << QStringLiteral("# Глава\nТекст.\n") << Regions()
                                      << QString();
        QTest::newRow("one check")
            << QStringLiteral("# Глава\n\nТекст ⟦ПРОВЕРИ⟧ тук.") << Regions()
            << kLead + QStringLiteral("ред 3: Текст ⟦ПРОВЕРИ⟧ тук.");
        // A marker with a known kind in front counts under that kind, and the two with free
        // content count together as others. The designation loses its number. Four finds on one
        // line still give one listed line.
        QTest::newRow("kinds and designations on one line")
            << QStringLiteral("⟦ЧУЖДО: км 2+300⟧ [УЧАСТНИК 2] и ⟦5 дни⟧ ⟦ниво⟧")
            << Regions()
            << QStringLiteral("Остава за решаване: 3 маркера (ДРУГИ × 2, ЧУЖДО × 1) и 1 обозначение "
                              "([УЧАСТНИК] × 1) — на 1 ред. Следващите (текстът е както е в главата "
                              "— откъсът за edit_chapter се взима оттук, без да четеш главата "
                              "наново):\n- ред 1: ⟦ЧУЖДО: км 2+300⟧ [УЧАСТНИК 2] и ⟦5 дни⟧ ⟦ниво⟧");
        QTest::newRow("comment lines skipped")
            << QStringLiteral("<!-- ⟦ПРОВЕРИ⟧ -->\n[ОБЕКТ]") << Regions()
            << QStringLiteral("Остава за решаване: 1 обозначение ([ОБЕКТ] × 1) — на 1 ред. "
                              "Следващите (текстът е както е в главата — откъсът за edit_chapter "
                              "се взима оттук, без да четеш главата наново):\n- ред 2: [ОБЕКТ]");
        QTest::newRow("regions")
            << QStringLiteral("⟦ПРОВЕРИ⟧ едно\nдве\n⟦ПРОВЕРИ⟧ три\n⟦ПРОВЕРИ⟧ четири")
            << Regions{{2, 3}}
            << QStringLiteral("Остава за решаване в обхвата ти: 1 маркер (ПРОВЕРИ × 1) — на 1 ред. "
                              "Следващите (текстът е както е в главата — откъсът за edit_chapter "
                              "се взима оттук, без да четеш главата наново):\n- ред 3: ⟦ПРОВЕРИ⟧ три");
        QTest::newRow("outside every region") << QStringLiteral("⟦ПРОВЕРИ⟧\nтекст")
                                              << Regions{{2, 2}} << QString();
    }

    void list()
    {
        QFETCH(QString, text);
        // The alias is needed here: QFETCH is a macro, and the comma inside QPair<int, int> would
        // split its argument.
        QFETCH(Regions, regions);
        QFETCH(QString, list);
        QCOMPARE(tp::rabotenSpisak(text, regions, 12), list);
    }

    // Twelve of fifteen lines are listed and the rest only counted.
    void listLimit()
    {
        QStringList lines;
        for (int n = 1; n <= 15; ++n)
            lines << lineOf(n);
        const QString list = tp::rabotenSpisak(lines.join(QLatin1Char('\n')), {}, 12);
        QVERIFY(list.startsWith(
            QStringLiteral("Остава за решаване: 15 маркера (ПРОВЕРИ × 15) — на 15 реда. ")));
        QVERIFY(list.contains(QStringLiteral("- ред 12: ") + lineOf(12) + QLatin1Char('\n')));
        QVERIFY(!list.contains(lineOf(13)));
        QVERIFY(list.endsWith(QStringLiteral("\n… и още 3 реда — идват със следващия запис.")));
        // Exactly twelve lines fill the list, so the note about further lines must not appear.
        QVERIFY(!tp::rabotenSpisak(lines.mid(0, 12).join(QLatin1Char('\n')), {}, 12)
                     .contains(QStringLiteral("и още")));
    }

    // A sentence is returned in lower case, without emphasis, bullet, numbering or markers, but
    // with its closing sign. Pieces under 40 characters are dropped; the sample sentence has 47.
    void sentences_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("sentences");
        const QString s = QStringLiteral("Изкопът се изпълнява с багер до проектната кота");
        const QString lower = s.toLower();
        QTest::newRow("plain") << s << QStringList{lower};
        QTest::newRow("bold and italics") << QStringLiteral("**Изкопът** се _изпълнява_ с багер до проектната кота")
                                          << QStringList{lower};
        QTest::newRow("bullet") << QStringLiteral("  • ") + s << QStringList{lower};
        QTest::newRow("en dash") << QStringLiteral("– ") + s << QStringList{lower};
        QTest::newRow("number") << QStringLiteral("12) ") + s << QStringList{lower};
        QTest::newRow("letter") << QStringLiteral("б. ") + s << QStringList{lower};
        QTest::newRow("marker removed") << QStringLiteral("Изкопът се ⟦ПРОВЕРИ⟧ изпълнява с багер до проектната кота")
                                        << QStringList{lower};
        // The semicolon ends a sentence as well. The middle piece has 9 characters and falls out,
        // while the repeated sentence is returned twice, as the signs at its ends differ.
        QTest::newRow("two sentences, one short")
            << s + QStringLiteral("; кратко е. ") + s + QStringLiteral("!")
            << QStringList{lower + QStringLiteral(";"), lower + QStringLiteral("!")};
        QTest::newRow("39 characters") << QStringLiteral("а").repeated(39) << QStringList();
        QTest::newRow("40 characters") << QStringLiteral("а").repeated(40)
                                       << QStringList{QStringLiteral("а").repeated(40)};
    }

    void sentences()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, sentences);
        QCOMPARE(tp::izrecheniaNaRed(line), sentences);
    }

    // Lines without prose give no hashes; the same sentence, however marked
    // up, gives the same one.
    void sentenceHashes()
    {
        const QString s = QStringLiteral("Изкопът се изпълнява с багер до проектната кота.");
        const QSet<unsigned long> plain = tp::izrecheniaNa(s);
        QCOMPARE(plain.size(), 1);
        // Capitals, bullet and bold signs must not change the hash, or copied text would no longer
        // be recognised after a change of formatting.
        QCOMPARE(tp::izrecheniaNa(QStringLiteral("- **") + s.toUpper() + QStringLiteral("**")), plain);
        // The sentence alone would give a hash, so the prefix is what excludes the line: headings,
        // tables, pictures, comments and blocks are not prose.
        for (const char *prefix : {"# ", "| ", "![", "<!-- ", "{{", "::: ", "Таблица: "})
            QVERIFY2(tp::izrecheniaNa(QString::fromUtf8(prefix) + s).isEmpty(), prefix);
        QVERIFY(tp::izrecheniaNa(QStringLiteral("---")).isEmpty());
        // Each line is taken by itself. The two halves have 28 and 29 characters, both under 40,
        // though joined they would be long enough.
        QCOMPARE(tp::izrecheniaNa(QStringLiteral("Изкопът се изпълнява с багер\nдо проектната кота на "
                                                 "обекта."))
                     .size(),
                 0);
    }
};

ZMO_TEST(TestWorkingList)
#include "tst_workinglist.moc"
