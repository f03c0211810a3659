/*
 * Checks the tidying of text copied from a knowledge base: section numbers and measure labels are
 * dropped from line starts, and lines in capitals are turned into sentence case. chistiKopiran()
 * does this line by line and also reports how many lines it changed. samoGlavni() tells whether a
 * line counts as written in capitals, and izrechenieOtGlavni() does the change of case; both are
 * tested directly as well. Cleaning an already cleaned text must change nothing.
 */
#include "domains/tp/knowledge/copycleaning.h"
#include "support/testmain.h"

#include <QTest>

class TestChistiKopiran : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("count");
        auto row = [](const char *name, const QString &text, const QString &cleaned, int count) {
            QTest::newRow(name) << text << cleaned << count;
        };
        // Three of the four lines change. The first loses its number and its capitals but counts
        // once. „1. Изкоп“ stays because a number with one part is an ordinary list number.
        row("the base's habits",
            QStringLiteral("## 2.3. ОРГАНИЗАЦИЯ НА СТРОИТЕЛНАТА ПЛОЩАДКА\n**Мярка 3.2: Контрол на бетона**\n"
                           "ПОЛАГАНЕ НА БОРДЮРИ В С. ЛОЗЕН И ГР. БАНКЯ\n1. Изкоп"),
            QStringLiteral("## Организация на строителната площадка\n**Контрол на бетона**\n"
                           "Полагане на бордюри в с. Лозен и гр. Банкя\n1. Изкоп"),
            3);
        // The number is dropped only before a capital letter.
        row("number before a lower-case word", QStringLiteral("## 2.3. изкоп"), QStringLiteral("## 2.3. изкоп"), 0);
        row("bold with a three-part number", QStringLiteral("**1.4.2 Изкоп**"), QStringLiteral("**Изкоп**"), 1);
        row("bulleted number", QStringLiteral("  - 2.1. Изкоп"), QStringLiteral("  - Изкоп"), 1);
        row("measure in capitals with №", QStringLiteral("МЯРКА № 4 – Контрол"), QStringLiteral("Контрол"), 1);
        row("measure, then a heading in capitals", QStringLiteral("### Мярка 5. ОБЩИ ИЗИСКВАНИЯ"),
            QStringLiteral("### Общи изисквания"), 1);
        row("abbreviations, Latin, ВиК, markers and designations",
            QStringLiteral("# МОНТАЖ НА ВИК МРЕЖИ ПО ЗБУТ ЗА [ОБЕКТ] И BIM ⟦ПОПЪЛНИ: СРОК⟧"),
            QStringLiteral("# Монтаж на ВиК мрежи по ЗБУТ за [ОБЕКТ] и BIM ⟦ПОПЪЛНИ: СРОК⟧"), 1);
        // The stops inside „Ж.К.“ do not begin a sentence, so the place word goes to small
        // letters, while the one after „ЛЮЛИН“ does and „Изкоп“ keeps its capital.
        row("place words and sentence ends", QStringLiteral("ДОСТАВКА ЗА Ж.К. ЛЮЛИН. ИЗКОП НА ТРАСЕТО"),
            QStringLiteral("Доставка за ж.к. Люлин. Изкоп на трасето"), 1);
        row("few letters stay in capitals", QStringLiteral("ЗБУТ И ОВК"), QStringLiteral("ЗБУТ И ОВК"), 0);
        // Every kind of line here carries text that would change on a plain line. The comment
        // spread over three lines shows that its middle line is protected too, so being inside a
        // comment is remembered from line to line.
        const QString untouched = QStringLiteral(
            "| 2.3. ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА |\n{{tablica: 2.3. ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА}}\n"
            "::: мярка 2.3. ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА\n  ![2.3. ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА](a.png)\n"
            "<!--\n2.3. ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА\n-->\n<!-- 2.3. Изкоп -->\n\n");
        row("tables, includes, fences, pictures, comments", untouched, untouched, 0);
        // A comment closed on its own line must end that protection at once, so the next line is
        // cleaned.
        row("after a comment", QStringLiteral("<!-- а -->\n2.3. Изкоп"), QStringLiteral("<!-- а -->\nИзкоп"), 1);
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QFETCH(int, count);
        // The starting value of -1 cannot be mistaken for a real count, so it shows that the
        // function writes the result. The second call must bring it down to 0.
        int changed = -1;
        QCOMPARE(tp::chistiKopiran(text, &changed), cleaned);
        QCOMPARE(changed, count);
        QCOMPARE(tp::chistiKopiran(cleaned, &changed), cleaned);
        QCOMPARE(changed, 0);
    }

    // The two percentage rows have 20 letters each: 17 capitals give 85 % and pass, 16 give 80 %
    // and fail. Share alone is not enough, as a line with only one long word fails even when
    // wholly in capitals.
    void capitals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("capitals");
        QTest::newRow("heading") << QStringLiteral("ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА") << true;
        QTest::newRow("one long word") << QStringLiteral("ОРГАНИЗАЦИЯТА НА ВСИ") << false;
        QTest::newRow("85 %") << QStringLiteral("ААААААААААААА ббб ББББ") << true;
        QTest::newRow("80 %") << QStringLiteral("АААААААААААА бббб ББББ") << false;
        QTest::newRow("Latin") << QStringLiteral("QUALITY CONTROL PLAN") << true;
        // With the marker left out only „Изкоп“ remains; counted in, its capitals would outweigh
        // the rest.
        QTest::newRow("markers left out") << QStringLiteral("Изкоп ⟦ПОПЪЛНИ: СРОК НА ОБЕКТА ЗА ИЗПЪЛНЕНИЕ⟧") << false;
    }
    void capitals()
    {
        QFETCH(QString, text);
        QFETCH(bool, capitals);
        QCOMPARE(tp::samoGlavni(text), capitals);
    }

    // The dash and spaces at the start are kept and the first letter after them stays a capital.
    // „ул.“ becomes small in mid-sentence, but „Кв.“ keeps its capital after the exclamation mark,
    // and the names after both stay capitalised.
    void sentenceCase()
    {
        QCOMPARE(tp::izrechenieOtGlavni(QStringLiteral(" – ОБЩИНА СОФИЯ, УЛ. ВИТОША! КВ. ЛОЗЕНЕЦ")),
                 QStringLiteral(" – Община София, ул. Витоша! Кв. Лозенец"));
    }
};
ZMO_TEST(TestChistiKopiran)

#include "tst_copycleaning.moc"
