/*
 * Tests how tp::PositionEdit finds the block of one position in a chapter's Markdown-like text and
 * rewrites a single part of it. Each case goes through the same calls: find() selects the block,
 * setPart() gives a numbered part its new text, moveSections() sorts out sections that belong
 * elsewhere, and chapterText() returns the result. The table-driven tests compare the found line
 * and kind, or the whole rebuilt text. The last two tests feed a rebuilt chapter back into a
 * second edit, so the output must also be readable as input.
 */
#include "domains/tp/writing/positionblocks.h"
#include "support/testmain.h"

#include <QTest>

// QTest's data table stores its values as QVariant, so the enum is declared as a metatype before
// addColumn and QFETCH use it below.
Q_DECLARE_METATYPE(tp::PositionKind)

namespace tst_positionedit_detail {

// The trailing numbers are zero-based line indexes, the same counting that start() reports. Adding
// or removing a line here shifts the expected values in findsTheBlock_data().
const QString kTwoCards = QStringLiteral("# Т\n"                            // 0
                                         "\n"                               // 1
                                         "### Изкоп (поз. 1.2.1)\n"         // 2
                                         "\n"                               // 3
                                         "#### Изкоп ръчно (поз. 1.2.1, 1.2.3)\n" // 4
                                         "Текст.\n"                         // 5
                                         "### Позиция 5\n"                  // 6
                                         "**Съдържание на дейността.**\n"   // 7
                                         "#### Насип (поз. 1.2.4–1.2.9)\n"  // 8
                                         "### Позиция 6 – „Бетон“\n"        // 9
                                         "**3) Използвана механизация**\n"  // 10
                                         "#### Бетон (поз. 6)\n");          // 11

// The rebuilt chapter text after one part is set.
QString filled(const QString &chapter, const QString &position, int part, const QString &text,
               tp::PositionEdit *edit = nullptr)
{
    // Callers that only need the text leave edit null and this local one is used. A caller that
    // passes its own can still query movedInto() and notCarried() afterwards.
    tp::PositionEdit own;
    tp::PositionEdit &e = edit ? *edit : own;
    // A failed find yields a marker string, so a comparison with the expected text fails visibly
    // instead of continuing without a block.
    if (!e.find(chapter, position))
        return QStringLiteral("(няма)");
    e.setPart(part, text, QString());
    // Runs after setPart(), because the sections to be moved are those inside the text just set.
    e.moveSections({part}, {part});
    return e.chapterText();
}

} // namespace tst_positionedit_detail

using namespace tst_positionedit_detail;

class TestPositionEdit : public QObject
{
    Q_OBJECT

private slots:
    void findsTheBlock_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("start");
        QTest::addColumn<tp::PositionKind>("kind");
        QTest::newRow("the deepest card wins") << QStringLiteral("1.2.1") << 4 << tp::PositionKind::Card;
        QTest::newRow("listed with another") << QStringLiteral("1.2.3") << 4 << tp::PositionKind::Card;
        QTest::newRow("a range is no card") << QStringLiteral("1.2.5") << -1 << tp::PositionKind::Card;
        QTest::newRow("an activity block") << QStringLiteral("5") << 6 << tp::PositionKind::Activity;
        QTest::newRow("activity before its card") << QStringLiteral("6") << 9 << tp::PositionKind::Old;
    }

    void findsTheBlock()
    {
        QFETCH(QString, position);
        QFETCH(int, start);
        QFETCH(tp::PositionKind, kind);
        tp::PositionEdit edit;
        QCOMPARE(edit.find(kTwoCards, position), start >= 0);
        // Without a block there is no start or kind to compare.
        if (start < 0)
            return;
        QCOMPARE(edit.start(), start);
        QCOMPARE(edit.kind(), kind);
    }

    void placesNewText_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("block");
        const QString card = QStringLiteral("### Бетон (поз. 2.1)\n\n#### Материали и изисквания към тях\n"
                                            "Материали по анализите: бетон.\n\n⟦МАТЕРИАЛИ 2.1⟧\n");
        // The card holds only the materials part, so the six parts after it must be added, each
        // with its title and a placeholder marker.
        const QString rest = QStringLiteral("\n\n#### Условие за започване\n⟦УСЛОВИЕ 2.1⟧\n\n#### Технология на "
                                            "изпълнение\n⟦ТЕХНОЛОГИЯ 2.1⟧\n\n#### Технологични прекъсвания и "
                                            "атмосферни условия\n⟦ПРЕКЪСВАНИЯ 2.1⟧\n\n#### Допустими отклонения\n"
                                            "⟦ДОПУСКИ 2.1⟧\n\n#### Контрол и приемане\n⟦КОНТРОЛ 2.1⟧\n\n"
                                            "#### Безопасност\n⟦БЕЗОПАСНОСТ 2.1⟧\n");
        // Part 1 is missing as well and is inserted ahead of part 2. The facts line under the
        // materials title stays, while the marker below it gives way to the new text.
        const QString head = QStringLiteral("### Бетон (поз. 2.1)\n\n#### Обхват\n⟦ОБХВАТ 2.1⟧\n\n"
                                            "#### Материали и изисквания към тях\nМатериали по анализите: бетон.\n\n");
        QTest::newRow("plain title line dropped, facts kept")
            << card << QStringLiteral("2.1") << 2 << QStringLiteral("\nМатериали и изисквания към тях:\nБетон C25/30.")
            << head + QStringLiteral("Бетон C25/30.") + rest;
        QTest::newRow("bold title with text after it")
            << card << QStringLiteral("2.1") << 2 << QStringLiteral("**Материали и изисквания към тях:** бетон")
            << head + QStringLiteral("бетон") + rest;
        // A level 3 heading inside the text would stand at the card's own level, so it is turned
        // into a bold line.
        QTest::newRow("headings become lead lines")
            << card << QStringLiteral("2.1") << 2 << QStringLiteral("### Бетон\nКлас C25/30.")
            << head + QStringLiteral("**Бетон**\nКлас C25/30.") + rest;
        // Part 4 is the last of an activity's four parts. Its old text goes, the first new line
        // stays beside the bold title, and the missing parts 2 and 3 are added before it.
        QTest::newRow("activity performers keep their lead line")
            << QStringLiteral("### Позиция 6 – „Бетон“\n\nПродължителност 5 дни.\n\n**Съдържание на дейността.**\n"
                              "⟦СЪДЪРЖАНИЕ 6⟧\n\n**Изпълнители.** Бригада.\n")
            << QStringLiteral("6") << 4 << QStringLiteral("Звено от трима.\nВтори ред.")
            << QStringLiteral("### Позиция 6 – „Бетон“\nПродължителност 5 дни.\n\n**Съдържание на дейността.**\n"
                              "⟦СЪДЪРЖАНИЕ 6⟧\n\n**Фактори за навременно и качествено изпълнение.**\n⟦ФАКТОРИ 6⟧\n\n"
                              "**Функции на ръководния състав.**\n⟦ФУНКЦИИ 6⟧\n\n**Изпълнители.** Звено от трима.\n"
                              "Втори ред.\n");
        // A card at level 5 or 6 gets its missing part titles as bold lead
        // lines, so that they never close the card itself.
        QTest::newRow("deep card")
            << QStringLiteral("###### Знаци (поз. 9.1)\n") << QStringLiteral("9.1") << 1 << QStringLiteral("Пътни знаци.")
            << QStringLiteral("###### Знаци (поз. 9.1)\n\n**Обхват**\nПътни знаци.\n\n**Материали и изисквания към "
                              "тях**\n⟦МАТЕРИАЛИ 9.1⟧\n\n**Условие за започване**\n⟦УСЛОВИЕ 9.1⟧\n\n**Технология на "
                              "изпълнение**\n⟦ТЕХНОЛОГИЯ 9.1⟧\n\n**Технологични прекъсвания и атмосферни условия**\n"
                              "⟦ПРЕКЪСВАНИЯ 9.1⟧\n\n**Допустими отклонения**\n⟦ДОПУСКИ 9.1⟧\n\n**Контрол и приемане**"
                              "\n⟦КОНТРОЛ 9.1⟧\n\n**Безопасност**\n⟦БЕЗОПАСНОСТ 9.1⟧\n");
    }

    void placesNewText()
    {
        QFETCH(QString, chapter);
        QFETCH(QString, position);
        QFETCH(int, part);
        QFETCH(QString, text);
        QFETCH(QString, block);
        QCOMPARE(filled(chapter, position, part, text), block);
    }

    void filledDeepCardIsFoundAgain()
    {
        const QString once = filled(QStringLiteral("# Т\n\n###### Знаци (поз. 9.1)\n"), QStringLiteral("9.1"), 1,
                                    QStringLiteral("Първо."));
        // The second pass must recognise the bold title written by the first; otherwise the title
        // would appear twice.
        const QString twice = filled(once, QStringLiteral("9.1"), 1, QStringLiteral("Второ."));
        QCOMPARE(twice.count(QStringLiteral("**Обхват**")), 1);
        QVERIFY(twice.contains(QStringLiteral("**Обхват**\nВторо.\n")));
    }

    // Sections of a part's text that belong to other parts move there when
    // those hold only facts and markers; the experts' roles are left out.
    void movesForeignSections()
    {
        // Only part 7 exists here, holding just its marker, so it can receive a section. The
        // heading after the card checks that the rest of the chapter survives.
        const QString card = QStringLiteral("# Т\n\n### Кофраж (поз. 3.1)\n\n#### Контрол и приемане\n⟦КОНТРОЛ 3.1⟧\n\n"
                                            "## Следващ\n");
        tp::PositionEdit edit;
        const QString text = filled(card, QStringLiteral("3.1"), 4,
                                    QStringLiteral("**Стъпка 1 – монтаж**\nМонтира се.\n**Контрол и приемане**\n"
                                                   "Проверка на вертикалността.\n**Участие и отговорности на "
                                                   "ключовите експерти**\nТехническият ръководител."),
                                    &edit);
        QVERIFY(text.contains(QStringLiteral("#### Технология на изпълнение\n**Стъпка 1 – монтаж**\nМонтира се.\n\n")));
        QVERIFY(text.contains(QStringLiteral("#### Контрол и приемане\nПроверка на вертикалността.\n\n#### Безопасност\n⟦БЕЗОПАСНОСТ 3.1⟧\n\n"
                                               "## Следващ\n")));
        QVERIFY(!text.contains(QStringLiteral("Техническият ръководител")));
        // Control and acceptance is the seventh title in card order, hence "7" for a section that
        // arrived in the text of part 4.
        QCOMPARE(edit.movedInto(), QStringList{QStringLiteral("7")});
        QCOMPARE(edit.notCarried(), QStringList{QStringLiteral("Участие и отговорности на ключовите експерти")});

        tp::PositionEdit again;
        QVERIFY(again.find(text, QStringLiteral("3.1")));
        // Part 7 now holds real text from the first edit, so the same section is reported as not
        // carried and the earlier text remains.
        again.setPart(4, QStringLiteral("**Контрол и приемане**\nДруго."), QString());
        again.moveSections({4}, {4});
        QCOMPARE(again.notCarried(), QStringList{QStringLiteral("Контрол и приемане (част 7 вече има текст)")});
        QVERIFY(again.chapterText().contains(QStringLiteral("Проверка на вертикалността.")));
    }
};

ZMO_TEST(TestPositionEdit)

#include "tst_positionedit.moc"
