#include "chapterfixture.h"
#include "domains/tp/checks/cardchecks.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/testmain.h"
#include "tp/documents/model/chaptertestutil.h"

#include <QMap>
#include <QTest>

using PartSizes = QList<QPair<int, int>>; // card part number, characters

namespace {

// A technology card in the heading form: one subsection per part, holding a
// paragraph of the given size and then the extra text of that part.
QString card(const QString &title, const PartSizes &parts, const QMap<int, QString> &extra = {})
{
    // Part numbers count from 1 while the list of card parts counts from 0, hence the "part - 1"
    // below. A part number outside the list would stop the test in at().
    QString text = QStringLiteral("## ") + title + QStringLiteral("\n\n");
    for (const auto &[part, chars] : parts) {
        text += QStringLiteral("### ") + tp::cardParts().at(part - 1).title + QStringLiteral("\n\n");
        // With size 0 the part keeps its heading but gets no filler, so its body is just the extra
        // text, or nothing at all.
        if (chars > 0)
            text += filler(chars) + QStringLiteral("\n\n");
        text += extra.value(part);
    }
    return text;
}

// Every part of a card, the technology part of `tech` characters and the
// others sharing `rest`.
PartSizes allParts(int tech, int rest)
{
    // The division is integral: a rest of 3500 gives the seven other parts 500 characters each, so
    // allParts(3500, 3500) makes a card of 7000. A rest that is not a multiple of 7 would lose the
    // remainder.
    PartSizes parts;
    for (int k = 1; k <= 8; ++k)
        parts << qMakePair(k, k == 4 ? tech : rest / 7);
    return parts;
}

// Satisfies the number check for crew, machines and productivity, which leaves tolerances as the
// one thing siteNumbers varies. The three list items give the technology part three steps.
const QString kNumbers = QStringLiteral(
    "Звено от 4 работници и Валяк – 1 бр. с производителност 300 м2/ден.\n\n- а\n- б\n- в\n\n");

// An opening paragraph as the writing tool writes it, then its text.
QString opening(int number, const QString &title, int chars)
{
    // The bold line is a paragraph of its own, and the filler after it is what counts toward the
    // size of the block.
    return QStringLiteral("**%1) %2:**\n\n").arg(number).arg(title) + filler(chars)
           + QStringLiteral("\n\n");
}

tp::Block block(int kind, const QString &text, int level = 0)
{
    tp::Block b;
    b.kind = kind;
    b.text = text;
    b.level = level;
    return b;
}

} // namespace

// QTest calls the private slots as tests and pairs a slot with the one of the same name ending in
// _data, so both names have to be changed together.
class TestCardChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void positionMissingBlocks()
    {
        // Built block by block: the opening paragraph as a plain paragraph.
        tp::Chapter built;
        // Block 1 gets 650 characters, above its minimum of 600, so the one issue expected
        // concerns the blocks that are not there.
        built.blocks << block(tp::Block::Heading, QStringLiteral("Позиция 5 – Изкоп"), 4)
                     << block(tp::Block::Paragraph, QStringLiteral("1) Технология на изпълнение:"))
                     << block(tp::Block::Paragraph, filler(650));
        // A block built by hand has no place in a text. Setting the line here shows that the issue
        // takes its number from the position heading: 9 gives "9 position-blocks".
        built.blocks[0].line = 9;
        const QList<tp::Issue> issues = tp::checkPositionBlocks(built);
        QCOMPARE(issueCodes(issues), QStringList{"9 position-blocks"});
        QCOMPARE(issues.first().severity, 1);
        // Names blocks 2 to 7 in order and leaves out block 1, which the plain paragraph opened
        // even without bold marks.
        QCOMPARE(issues.first().message,
                 QStringLiteral("„Позиция 5“: липсват блоковете по метода (раздел 5): 2) Етапи на "
                                "изпълнение; 3) Използвана механизация; 4) Материали; 5) Участие и "
                                "отговорности на ключовите експерти; 6) Мерки по ЗБУТ и околна среда; "
                                "7) Контрол по изпълнение и начин на отчитане. Попълнете ги с "
                                "fill_position (позицията и текста на всеки блок)."));
        // The same position as the writing tool writes it, in bold.
        const tp::Chapter parsed = chapterOf(QStringLiteral(
            "#### Позиция 5 – Изкоп\n\n**1) Технология на изпълнение:**\n\n") + filler(650));
        QCOMPARE(tp::checkPositionBlocks(parsed).size(), 1);
        QCOMPARE(tp::checkPositionBlocks(parsed).first().message, issues.first().message);
    }

    void positionThinBlocks()
    {
        // Both openings lack the closing colon and still count. Nothing follows either one, so
        // blocks 3 and 4 exist with 0 characters, while 1, 2, 5, 6 and 7 are absent.
        const tp::Chapter ch = chapterOf(QStringLiteral(
            "### Позиция 5 – Изкоп\n\n**3) Използвана механизация**\n\n**4) Материали**\n\n"));
        const QList<tp::Issue> issues = tp::checkPositionBlocks(ch);
        // The absent blocks share one issue, which comes first; the thin blocks get one each, in
        // block order. All three carry the line of the position heading.
        QCOMPARE(issueCodes(issues),
                 (QStringList{"3 position-blocks", "3 position-thin", "3 position-thin"}));
        // Index 2 is block 3, as the list counts from 0. Taking the hint from the list keeps the
        // test in step when its text changes.
        QCOMPARE(issues.at(1).message,
                 QStringLiteral("„Позиция 5“: блок 3) Използвана механизация — 0 знака (")
                     + tp::positionBlocks().at(2).hint
                     + QStringLiteral(") — допишете с fill_position по метода."));
        QVERIFY(issues.at(2).message.startsWith(QStringLiteral("„Позиция 5“: блок 4) Материали — 0 знака")));
    }

    void positionScan_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("codes");
        // The seven blocks, block 1 and block 7 of the given sizes.
        const auto blocks = [](int first, int last) {
            // Block 3 holds only the 13 characters of one machine with its count, and the
            // "complete" row passes with it, so its minimum is far below that of block 1.
            return opening(1, QStringLiteral("Технология на изпълнение"), first)
                   + opening(2, QStringLiteral("Етапи на изпълнение"), 200)
                   + QStringLiteral("**3) Използвана механизация:**\n\nБагер – 1 бр.\n\n")
                   + opening(4, QStringLiteral("Материали"), 120)
                   + opening(5, QStringLiteral("Участие на експертите"), 200)
                   + opening(6, QStringLiteral("Мерки по ЗБУТ"), 200)
                   + opening(7, QStringLiteral("Контрол"), last);
        };
        const QString heading = QStringLiteral("### Позиция 5 – Изкоп\n\n");
        // Text with no numbered opening is not taken for a position written in blocks, so nothing
        // is reported absent.
        QTest::newRow("no opening paragraph") << heading + filler(900) << QStringList();
        QTest::newRow("complete") << heading + blocks(600, 200) << QStringList();
        // Blocks 1 and 7 of 10 characters would be thin under a recognised heading. No issue means
        // that the lower-case word is not recognised.
        QTest::newRow("lower-case word") << "### позиция 5 – Изкоп\n\n" + blocks(10, 10)
                                         << QStringList();
        // One character under the 600 of block 1. The issue also proves that bold marks around the
        // position name do not hide the heading.
        QTest::newRow("bold heading") << "### **Позиция 5** – Изкоп\n\n" + blocks(599, 200)
                                      << QStringList{"3 position-thin"};
        // Block 7 stays at 100 characters and is thin, because the 900 after the next heading of
        // equal level belong to position 6. That position has no opening and adds no issue.
        QTest::newRow("same level ends the scan")
            << heading + blocks(600, 100) + "### Позиция 6 – Насип\n\n" + filler(900)
            << QStringList{"3 position-thin"};
        // The same 100 characters as in the row above, but the text under a deeper heading still
        // goes to block 7 and lifts it over its minimum.
        QTest::newRow("deeper heading does not end the scan")
            << heading + blocks(600, 100) + "#### Още\n\n" + filler(900) << QStringList();
        // If the second opening restarted the count, block 1 would drop from 600 to 10 characters
        // and be reported thin.
        QTest::newRow("two openings of one block add")
            << heading + blocks(600, 200) + opening(1, QStringLiteral("Технология"), 10)
            << QStringList();
        // Written plainly, the opening line reads as a numbered list item; it
        // opens its block all the same, and the items after it count.
        QTest::newRow("plain numbered line opens its block")
            << heading + "1) Технология на изпълнение:\n\n" + filler(650) << QStringList{"3 position-blocks"};
        // Both openings sit in one list with no text between them, so block 1 stays empty and the
        // 650 characters go to block 2. The first code covers blocks 3 to 7, the second is block
        // 1.
        QTest::newRow("plain numbered lines, thin block")
            << heading + "1) Технология на изпълнение:\n2) Етапи на изпълнение:\n\n" + filler(650)
            << QStringList{"3 position-blocks", "3 position-thin"};
        // The paragraph of 300 is too short alone; with the list item of 310 the block reaches 610
        // and passes 600. Only the absent blocks 3 to 7 remain.
        QTest::newRow("list items count toward the open block")
            << heading + "1) Технология на изпълнение:\n\n" + filler(300) + "\n\n- " + filler(310)
                   + "\n\n2) Етапи на изпълнение:\n\n" + filler(200)
            << QStringList{"3 position-blocks"};
    }
    void positionScan()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, codes);
        QCOMPARE(issueCodes(tp::checkPositionBlocks(chapterOf(body))), codes);
    }

    void cardDepthShortfall()
    {
        const QString title = QStringLiteral("Изкоп на траншеи (поз. 1.1, 1.2, 1.3)");
        // Three references in the title ask for 7500 characters, of which 3000 in the technology
        // part, and 5 steps. The card has 3500 + 7 × 500 = 7000 in all, so it falls short by 500.
        const QList<tp::Issue> issues = tp::checkTechCards(chapterOf(card(title, allParts(3500, 3500))));
        QCOMPARE(issueCodes(issues), (QStringList{"3 card-depth", "3 card-numbers"}));
        // The technology part has more than enough characters, 3500 against 3000, and is named all
        // the same because it has no steps.
        QCOMPARE(issues.at(0).message,
                 QStringLiteral("„Изкоп на траншеи (поз. 1.1, 1.2, 1.3)“ — основен вид работа: по "
                                "образеца поне 7500 знака в картата (сега 7000); технология 3000 знака "
                                "в 5 стъпки (сега 3500 знака, 0 стъпки). Добавете за ТОЗИ обект: всяка "
                                "стъпка с машините, дебелините, режимите и проверката ѝ; материалите с "
                                "класа и стандарта; конкретните допуски с числа; контрола (какво, с "
                                "какво, кой, документът) и безопасността на операцията; снимките от "
                                "базата под стъпките. Не повтаряйте общи текстове от други карти."));
        // Plain filler has no crew, machine counts, productivity or tolerances, so all four are
        // listed.
        QCOMPARE(issues.at(1).message,
                 QStringLiteral("„Изкоп на траншеи (поз. 1.1, 1.2, 1.3)“ — липсват звеното (брой и "
                                "специалности), машините с бройки („Валяк – 1 бр.“), "
                                "производителността на звеното (м²/ден, м/ден, бр./ден), допуските с "
                                "числа (±… мм, …%). Картата е за "
                                "ТОЗИ обект: стъпките с ресурса им, звеното и машините с бройки, "
                                "производителността (при рамков договор тя заменя количествата), "
                                "допуските от ТС с числа."));
        // A marker left in the card stops the depth and number checks.
        const QString marked = card(title, allParts(3500, 3500),
                                    {{1, QStringLiteral("⟦ПРОВЕРИ⟧\n\n")}});
        // This card differs from the one above only by the marker in part 1, and both issues are
        // gone.
        QCOMPARE(issueCodes(tp::checkTechCards(chapterOf(marked))), QStringList());
    }

    void minorWorkNeedsLess()
    {
        // Three references again, but for minor work the card needs just 3000 characters whatever
        // their number, so 7000 is enough and the message speaks of the technology part alone. Its
        // 3500 characters pass 1200; the lack of steps is what triggers the issue.
        const QList<tp::Issue> issues = tp::checkTechCards(chapterOf(
            card(QStringLiteral("Полагане на хоризонтална маркировка (поз. 1.1, 1.2, 1.3)"),
                 allParts(3500, 3500))));
        const QString depth = issueMessage(issues, QStringLiteral("card-depth"));
        QVERIFY2(depth.contains(QStringLiteral("— дребен вид работа: по образеца поне технология 1200 "
                                               "знака в 3 стъпки (сега 3500 знака, 0 стъпки).")),
                 qPrintable(depth));
    }

    void techCardProblems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // empty: no "tech-card"
        const QString t = QStringLiteral("Изкоп (поз. 1.1)");
        // Element 0 is part 1, since allParts adds the parts in order. The two copies sit on
        // either side of the limit of 60 characters.
        PartSizes thin59 = allParts(2000, 3500);
        thin59[0].second = 59;
        PartSizes thin60 = allParts(2000, 3500);
        thin60[0].second = 60;
        QTest::newRow("59 characters") << card(t, thin59) << "формални са: Обхват — 59 знака";
        // The technology part here is 2000 characters without a single step and is not reported,
        // whereas 1300 characters in two steps are, further down. The step minimum therefore does
        // not apply to a long enough text.
        QTest::newRow("60 characters") << card(t, thin60) << "";
        // Without a technology part a card is still accepted when four parts hold 4000 characters
        // together; the second list has 3999.
        const PartSizes four = {{1, 1000}, {2, 1000}, {6, 1000}, {7, 1000}};
        const PartSizes short4 = {{1, 1000}, {2, 1000}, {6, 1000}, {7, 999}};
        QTest::newRow("no technology, 4000 in 4 points") << card(t, four) << "";
        // Parts 3, 5 and 8 are absent as well, yet the message names only the technology.
        QTest::newRow("no technology, 3999")
            << card(t, short4) << "липсват частите: Технология на изпълнение";
        // Size 0 leaves the list items as the whole technology text. Both rows add up to 1300
        // characters, 650 + 650 and 434 + 433 + 433, so only the number of steps differs.
        const PartSizes techInSteps = {{1, 1500}, {2, 1500}, {4, 0}};
        QTest::newRow("technology in 2 steps")
            << card(t, techInSteps, {{4, "- " + filler(650) + "\n- " + filler(650) + "\n\n"}})
            << "формални са: Технология на изпълнение — 1300 знака, 2 стъпки (поне 1200 знака и 3 "
               "стъпки)";
        QTest::newRow("technology in 3 steps")
            << card(t, techInSteps,
                    {{4, "- " + filler(434) + "\n- " + filler(433) + "\n- " + filler(433) + "\n\n"}})
            << "";
    }
    void techCardProblems()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const QString message = issueMessage(tp::checkTechCards(chapterOf(text)), "tech-card");
        // An empty expectation means that no such issue may exist. Returning here matters, as the
        // comparison below would demand the fixed beginning and end of a message.
        if (problem.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            return;
        }
        QCOMPARE(message, QStringLiteral("„Изкоп (поз. 1.1)“: ") + problem
                              + QStringLiteral(" — технологичната карта на вида работа (8 части; "
                                               "технологията — стъпка по стъпка, от базата с числата "
                                               "на обекта; fill_position с номера по КСС)."));
    }

    void siteNumbers_data()
    {
        QTest::addColumn<QString>("tolerances");
        QTest::addColumn<QString>("lacking"); // empty: no "card-numbers"
        // A card without part 6 is not asked for tolerances.
        QTest::newRow("no tolerance part") << QString() << "";
        // The digits in the name of a standard do not count as a tolerance.
        QTest::newRow("standard without a number") << "Допуските са по БДС EN 13108.\n\n"
                                                   << "„Изкоп (поз. 1.1)“ — липсват допуските с числа "
                                                      "(±… мм, …%). Картата";
        QTest::newRow("plus-minus") << "Котата ± 10 мм.\n\n" << "";
        // A bare limit in words passes, with neither a plus-minus sign nor a unit.
        QTest::newRow("not more than") << "Не повече от 5 на участък.\n\n" << "";
    }
    void siteNumbers()
    {
        QFETCH(QString, tolerances);
        QFETCH(QString, lacking);
        PartSizes parts = {{1, 1000}, {2, 1000}, {3, 1000}, {4, 2000}, {7, 1000}};
        QMap<int, QString> extra{{4, kNumbers}};
        // Part 6 is added after part 7, so it also comes later in the text. Parts are told apart
        // by their headings, not by their order.
        if (!tolerances.isEmpty()) {
            parts << qMakePair(6, 100);
            extra.insert(6, tolerances);
        }
        const QString message = issueMessage(
            tp::checkTechCards(chapterOf(card(QStringLiteral("Изкоп (поз. 1.1)"), parts, extra))),
            "card-numbers");
        // Comparing the beginning is enough: the tolerances follow directly after the title and
        // the advice directly after them, so nothing else can be listed as lacking.
        if (lacking.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.startsWith(lacking), qPrintable(message));
    }

    void longTitleCut()
    {
        // 6 + 103 + 11 = 120 characters. The messages must quote the first 90 and close the
        // quotation mark there, which cuts off the reference.
        const QString title = QStringLiteral("Изкоп ") + QString(103, QChar(u'х'))
                              + QStringLiteral(" (поз. 1.1)");
        QCOMPARE(title.size(), 120);
        // An empty technology part makes sure that there are issues to look at.
        const QList<tp::Issue> issues = tp::checkTechCards(chapterOf(card(title, allParts(0, 3500))));
        // With an empty list the loop below would pass without testing anything.
        QVERIFY(!issues.isEmpty());
        for (const tp::Issue &issue : issues)
            QVERIFY(issue.message.startsWith(QStringLiteral("„") + title.left(90) + QStringLiteral("“")));
    }

    void cardDepth_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("positions");
        QTest::addColumn<bool>("minor");
        QTest::addColumn<int>("cardChars");
        QTest::addColumn<int>("techChars");
        QTest::addColumn<int>("techSteps");
        // Four positions would ask for 9000 characters in ordinary work; minor work stays at 3000,
        // 1200 and 3.
        QTest::newRow("road marking") << "Полагане на хоризонтална маркировка" << 4 << true << 3000 << 1200 << 3;
        QTest::newRow("sign") << "Монтаж на пътен знак" << 1 << true << 3000 << 1200 << 3;
        QTest::newRow("signs") << "Монтаж на пътни знаци" << 3 << true << 3000 << 1200 << 3;
        QTest::newRow("the signs") << "Демонтаж на знаците" << 1 << true << 3000 << 1200 << 3;
        QTest::newRow("tape") << "Лентата за маркиране" << 1 << true << 3000 << 1200 << 3;
        QTest::newRow("hauling first") << "1. Извозване на земни маси" << 2 << true << 3000 << 1200 << 3;
        QTest::newRow("spill-over, not minor") << "Разливна дренажна тръба" << 0 << false << 4500 << 2000 << 5;
        // No reference counts the same as one.
        QTest::newRow("0 positions") << "Изкоп" << 0 << false << 4500 << 2000 << 5;
        QTest::newRow("1 position") << "Изкоп" << 1 << false << 4500 << 2000 << 5;
        // From one position on, each further one adds 1500 characters to the card and 500 to the
        // technology part. The technology part stops growing at 3000 with three positions, the
        // card at 12000 with six, and the steps stay at 5.
        QTest::newRow("2 positions") << "Изкоп" << 2 << false << 6000 << 2500 << 5;
        QTest::newRow("3 positions") << "Изкоп" << 3 << false << 7500 << 3000 << 5;
        QTest::newRow("4 positions") << "Изкоп" << 4 << false << 9000 << 3000 << 5;
        QTest::newRow("5 positions") << "Изкоп" << 5 << false << 10500 << 3000 << 5;
        QTest::newRow("6 positions") << "Изкоп" << 6 << false << 12000 << 3000 << 5;
        QTest::newRow("40 positions") << "Изкоп" << 40 << false << 12000 << 3000 << 5;
    }
    void cardDepth()
    {
        QFETCH(QString, title);
        QFETCH(int, positions);
        QFETCH(bool, minor);
        QFETCH(int, cardChars);
        QFETCH(int, techChars);
        QFETCH(int, techSteps);
        const tp::CardDepth depth = tp::cardDepth(title, positions);
        QCOMPARE(depth.minor, minor);
        QCOMPARE(depth.cardChars, cardChars);
        QCOMPARE(depth.techChars, techChars);
        QCOMPARE(depth.techSteps, techSteps);
    }

    void cardImages()
    {
        // Four cards of equal size, of which only the first should lead to a question: the second
        // has an image, the third is about mounting sign boards and the fourth holds a caption
        // marker.
        const QString text = card(QStringLiteral("Изкоп (поз. 1.1)"), allParts(2000, 3500))
                             + card(QStringLiteral("Насип (поз. 1.2)"), allParts(2000, 3500),
                                    {{4, QStringLiteral("![Схема](s.png)\n\n")}})
                             + card(QStringLiteral("Монтаж на табели (поз. 1.3)"), allParts(2000, 3500))
                             + card(QStringLiteral("Бетон (поз. 1.4)"), allParts(2000, 3500),
                                    {{4, QStringLiteral("⟦НАДПИС⟧\n\n")}});
        const tp::Chapter ch = chapterOf(text);
        // Without a lookup function the check reports nothing.
        QVERIFY(tp::checkCardImages(ch, {}).isEmpty());
        QStringList asked;
        // The lookup records the titles it is asked about, which shows that the other three cards
        // are dropped before the base is consulted. Answering true means that the base has images.
        const QList<tp::Issue> issues = tp::checkCardImages(ch, [&asked](const QString &title) {
            asked << title;
            return true;
        });
        QCOMPARE(asked, QStringList{"Изкоп (поз. 1.1)"});
        QCOMPARE(issueCodes(issues), QStringList{"3 card-image"});
        QCOMPARE(issues.first().message,
                 QStringLiteral("„Изкоп (поз. 1.1)“ е без снимка, а в базата има за този вид работа — "
                                "fill_position ги предлага; по образеца (ТП „МИРТА“: 74 снимки в "
                                "технологията) снимката е под стъпката, която показва."));
        // When the base has nothing to offer, a card without images is no issue.
        QVERIFY(tp::checkCardImages(ch, [](const QString &) { return false; }).isEmpty());
    }

    void partSourcesAndStats()
    {
        // Parts 3, 6 and 8 are left out on purpose. Part 2 carries a base comment, part 5 a
        // marker, and part 4 two steps and an image.
        const QString text = card(QStringLiteral("Изкоп (поз. 1.1, 1.2)"),
                                  {{1, 300}, {2, 0}, {4, 1300}, {5, 0}, {7, 200}},
                                  {{2, QStringLiteral("<!-- от базата: 7 -->\n\n") + filler(40) + "\n\n"},
                                   {5, QStringLiteral("⟦ПРОВЕРИ⟧ без източник, кратко.\n\n")},
                                   {4, QStringLiteral("- а\n- б\n\n![Схема](s.png)\n\n")}});
        const tp::Chapter ch = chapterOf(text);
        const QList<tp::CardPartSource> sources = tp::cardPartSources(ch);
        QList<int> parts;
        for (const tp::CardPartSource &s : sources)
            parts << s.part;
        // Sources are listed for these five parts even when the card lacks them, as with 6 and 8;
        // parts 1, 3 and 4 are not listed.
        QCOMPARE(parts, (QList<int>{2, 5, 6, 7, 8}));
        QCOMPARE(sources.at(0).card, QStringLiteral("Изкоп (поз. 1.1, 1.2)"));
        // The line is that of the card heading, not of the part.
        QCOMPARE(sources.at(0).line, 3);
        // The 40 characters of part 2 are enough to be substantial; the 21 that part 5 has beside
        // its marker are not.
        QVERIFY(sources.at(0).fromBase && sources.at(0).substantial && !sources.at(0).noSource);
        QVERIFY(!sources.at(1).fromBase && !sources.at(1).substantial && sources.at(1).noSource);
        QVERIFY(!sources.at(2).substantial);
        QVERIFY(sources.at(3).substantial);

        const QList<tp::TechCardStat> stats = tp::techCardStats(ch);
        QCOMPARE(stats.size(), 1);
        const tp::TechCardStat &stat = stats.first();
        // Counts the parts present in the card: 1, 2, 4, 5 and 7.
        QCOMPARE(stat.parts, 5);
        // 1300 of filler and the two one-letter list items; the image adds nothing.
        QCOMPARE(stat.techChars, 1302);
        QCOMPARE(stat.techSteps, 2);
        // The 21 are the text of part 5 without its marker, and the base comment in part 2 is not
        // counted either.
        QCOMPARE(stat.chars, 300 + 40 + 1302 + 21 + 200);
        QCOMPARE(stat.images, 1);
        // One base comment in any part, here part 2, marks the whole card.
        QVERIFY(stat.fromBase);
        QCOMPARE(stat.positions, (QStringList{"1.1", "1.2"}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class is declared, or its meta-object code would be undefined at link time.
ZMO_TEST(TestCardChecks)
#include "tst_cardchecks.moc"
