/*
 * Tests the pricing of analyses from text to result: a small book is written as Markdown, parsed,
 * and then priced, rendered, reconciled with a target price or checked for mistakes. Expected
 * figures are exact cents, so they depend on where each rounding happens. Reconciling rewrites the
 * norms of the analysis it is given, so those tests work on a copy and price it both before and
 * after. The checks compare whole message lists, which fixes the wording and the order too.
 */
#include "domains/an/book.h"
#include "domains/an/pricing.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A brick wall: two labour lines, brick, mortar with a coefficient, a mixer.
const char *const kWall = "## Параметри\nЧасова ставка, €/ч.ч.: 15\n"
                          "## Труд\n| Т01 | Зидар | ч.ч. |\n| Т02 | Общ работник | ч.ч. |\n"
                          "## Материали\n| М01 | Тухла | бр | 0,42 |\n| М02 | Разтвор | м3 | 95,00 |\n"
                          "## Механизация\n| Мх01 | Бъркачка | мсм | 60,00 |\n"
                          "## Анализи\n### [2.1] Зидария\nМярка: м2\n"
                          "| Труд | Зидар | 1,1 | 1 | |\n| Труд | Общ работник | 0,4 | | |\n"
                          "| Материали | Тухла | 52 | | |\n| Материали | Разтвор | 0,06 | 1,05 | |\n"
                          "| Механизация | Бъркачка | 0,015 | | |\n";

// Parse messages are only printed, and the test goes on, so a later mismatch appears in the log
// next to its likely cause. Tests that expect messages call an::parse themselves.
an::Book bookOf(const QString &text)
{
    an::Book book = an::parse(text);
    if (!book.messages.isEmpty())
        qWarning("%s", qPrintable(book.messages.join(QLatin1Char('\n'))));
    return book;
}

// Puts the result in a fixed order that the expected lists in compute_data follow by position; a
// figure added or moved here must be added or moved there.
QList<double> figures(const an::Computation &c)
{
    return {c.labour,    c.materials, c.machinery, c.overheadLabour, c.overheadMaterials, c.overheadMachinery,
            c.direct,    c.overheads, c.cost,      c.profit,         c.unitPrice,         c.manHours};
}

// Collects the norms in line order, without coefficients, to show which lines reconciling has
// changed.
QList<double> norms(const an::Analysis &a)
{
    QList<double> out;
    for (const an::Line &l : a.lines)
        out << l.norm;
    return out;
}

} // namespace

class TestAnPricing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void compute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("expected");
        // Each line is rounded before it is summed: labour 16.50 + 6.00 = 22.50, materials 21.84 +
        // 5.99 = 27.83, machinery 0.90. Overheads of 100, 10 and 20 % add 22.50, 2.78 and 0.18, so
        // the cost is 76.69; 10 % profit is 7.67 and the price 84.36. These percentages apply
        // because the text sets none.
        QTest::newRow("brick wall") << QString::fromUtf8(kWall)
                                    << QList<double>{22.50, 27.83, 0.90, 22.50, 2.78, 0.18,
                                                     51.23, 25.46, 76.69, 7.67, 84.36, 1.5};
        // Labour is priced by the hourly rate even though the name is in no list: 2 × 10 = 20,
        // doubled by overheads to 40, plus 4 profit. A material that is not listed adds 0 and does
        // not stop the computation.
        QTest::newRow("one labour line, a missing material")
            << "## Параметри\nЧасова ставка, €/ч.ч.: 10\n## Анализи\n### [1] Работа\n"
               "| Труд | Когото и да е | 2 | 1 | |\n| Материали | Няма я | 3 | | |"
            << QList<double>{20, 0, 0, 20, 0, 0, 20, 20, 40, 4, 44, 2};
        QTest::newRow("no lines") << "## Анализи\n### [1] Празен"
                                  << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // 333.33 × 0.0125 × 3 = 12.499875 becomes 12.50 first, and the 12.5 % overhead is taken
        // from that: 1.5625, so 1.56. With zero profit the price equals the cost, 14.06.
        QTest::newRow("own parameters, machinery per shift")
            << "## Параметри\nДопълнителни разходи върху механизацията, %: 12,5\nПечалба, %: 0\n"
               "## Механизация\n| | Багер | мсм | 333,33 |\n## Анализи\n### [1] Изкоп\n"
               "| Мх | Багер | 0,0125 | 3 | |"
            << QList<double>{0, 0, 12.5, 0, 0, 1.56, 12.5, 1.56, 14.06, 0, 14.06, 0};
    }
    void compute()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, expected);
        const an::Book book = bookOf(text);
        QCOMPARE(figures(an::compute(book, book.analyses.first())), expected);
    }

    void renderShowsComputedPrice()
    {
        const an::Book book = bookOf(QString::fromUtf8(kWall));
        // The source text holds no unit price, so render must have computed it. The line breaks in
        // the searched text make sure that it stands on a line of its own.
        QVERIFY(an::render(book).contains(QStringLiteral("\nЕдинична цена: 84,36 (изчислена)\n")));
    }

    void reconcile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("target"); // negative: no target
        QTest::addColumn<QList<double>>("norms");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("message");
        const QString wall = QString::fromUtf8(kWall);
        const QList<double> wallNorms = {1.1, 0.4, 52, 0.06, 0.015};
        // Labour has to become 20.52, and 20.52 / 22.50 gives the factor 0.912. The smaller norm
        // is scaled to 0.3648, worth 5.47; the largest line takes the remaining 15.05, and 15.05 /
        // 15 is 1.0033, not the plain product 1.0032.
        QTest::newRow("wall to 80") << wall << 80.0 << QList<double>{1.0033, 0.3648, 52, 0.06, 0.015} << 0.912
                                    << 80.0 << QString();
        // Labour of 25.06 gives 89.99 and 25.07 gives 90.01, so no whole cent of labour hits
        // 90.00. Both are one cent off, and the higher price is taken.
        QTest::newRow("wall to 90, cent skipped")
            << wall << 90.0 << QList<double>{1.2253, 0.4457, 52, 0.06, 0.015} << 1.1142 << 90.01
            << "Целта 90,00 е недостижима само с труд (закръгленията на ДР и печалбата прескачат "
               "стотинката); най-близко 90,01. Питай потребителя дали да се изравни с 0,0001 мсм в "
               "механизацията.";
        QTest::newRow("no target") << wall << -1.0 << wallNorms << 1.0 << 84.36 << QString();
        // Without labour the price is already 34.86 (31.69 plus 3.17 profit), above the target of
        // 20, so the norms must stay untouched.
        QTest::newRow("materials alone above the target")
            << wall << 20.0 << wallNorms << 1.0 << 84.36
            << "Материалите и механизацията сами надвишават целта — крайната цена не може да се "
               "постигне с труд ≥ 0.";
        // The boundary case: the target equals the price without labour, so a factor of 0 is a
        // valid answer and gives no message.
        QTest::newRow("materials alone meet the target")
            << wall << 34.86 << QList<double>{0, 0, 52, 0.06, 0.015} << 0.0 << 34.86 << QString();
        const QString single = QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 12\n## Анализи\n"
                                              "### [1] Работа\n| Труд | Работник | 1 | | |\n");
        // One cent of labour counts twice through overheads and again in the profit, so the price
        // moves in jumps: 2272.72 gives 4999.98 and 2272.73 gives 5000.01, the nearer one. The
        // norm is 2272.73 / 12 = 189.3942.
        QTest::newRow("large target, one line") << single << 5000.0 << QList<double>{189.3942} << 189.3942
                                                << 5000.01
                                                << "Целта 5000,00 е недостижима само с труд (закръгленията на "
                                                   "ДР и печалбата прескачат стотинката); най-близко 5000,01. "
                                                   "Питай потребителя дали да се изравни с 0,0001 мсм в "
                                                   "механизацията.";
        const QString even = QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 1\nПечалба, %: 0\n"
                                            "## Анализи\n### [1] Работа\n| Труд | Работник | 1 | | |\n");
        // With rate 1 and no profit the price is twice the labour: 5.00 gives 10.00 and 5.01 gives
        // 10.02, both one cent from the target.
        QTest::newRow("equally far: the price above wins")
            << even << 10.01 << QList<double>{5.01} << 5.01 << 10.02
            << "Целта 10,01 е недостижима само с труд (закръгленията на ДР и печалбата прескачат "
               "стотинката); най-близко 10,02. Питай потребителя дали да се изравни с 0,0001 мсм в "
               "механизацията.";
        const QString twoLines = QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Анализи\n"
                                                "### [1] Работа\n| Труд | А | 1 | 1 | |\n| Труд | Б | 1 | 2 | |\n");
        // Labour must be 54.55 against 45 before, a factor of 1.2122. The second line, with
        // coefficient 2, becomes 36.37; the first takes the remaining 18.18, and 18.18 / 15 =
        // 1.212.
        QTest::newRow("equal largest norms: the first line carries the rest")
            << twoLines << 120.0 << QList<double>{1.212, 1.2122} << 1.2122 << 120.01
            << "Целта 120,00 е недостижима само с труд (закръгленията на ДР и печалбата прескачат "
               "стотинката); най-близко 120,01. Питай потребителя дали да се изравни с 0,0001 мсм в "
               "механизацията.";
        // replace edits the string in place, so it works on a copy and leaves the wall text
        // intact.
        const QString noRate = QString(wall).replace(QStringLiteral("ч.ч.: 15"), QStringLiteral("ч.ч.: 0"));
        // With a zero rate labour costs nothing whatever its norms, so the price cannot leave
        // 34.86.
        QTest::newRow("no hourly rate")
            << noRate << 50.0 << QList<double>{1, 0.4, 52, 0.06, 0.015} << 1.0 << 34.86
            << "Целта 50,00 е недостижима само с труд (закръгленията на ДР и печалбата прескачат "
               "стотинката); най-близко 34,86. Питай потребителя дали да се изравни с 0,0001 мсм в "
               "механизацията.";
    }
    void reconcile()
    {
        QFETCH(QString, text);
        QFETCH(double, target);
        QFETCH(QList<double>, norms);
        QFETCH(double, factor);
        QFETCH(double, after);
        QFETCH(QString, message);
        const an::Book book = bookOf(text);
        an::Analysis a = book.analyses.first();
        a.hasTarget = target >= 0;
        a.target = target >= 0 ? target : 0;
        // Has to be computed before the call below, which changes the norms in a.
        const double before = an::compute(book, a).unitPrice;
        const an::Reconciliation r = an::reconcile(book, a);
        QCOMPARE(r.hasTarget, target >= 0);
        QCOMPARE(r.before, before);
        // The :: is needed because the fetched variable of the same name hides the helper
        // function.
        QCOMPARE(::norms(a), norms);
        QCOMPARE(r.factor, factor);
        QCOMPARE(r.after, after);
        // Pricing the changed analysis again proves that the reported price is the one the new
        // four-decimal norms really give.
        QCOMPARE(an::compute(book, a).unitPrice, after);
        // Rounded because subtracting two prices leaves binary noise: 90.01 - 90 is not exactly
        // 0.01. A positive difference means the price ended above the target.
        QCOMPARE(r.difference, target >= 0 ? an::round2(after - target) : 0.0);
        QCOMPARE(r.message, message);
    }

    void reconcileWithoutLabour_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("difference");
        QTest::addColumn<bool>("message");
        QTest::newRow("met") << 26.42 << 0.0 << false;
        QTest::newRow("missed") << 30.0 << -3.58 << true;
    }
    void reconcileWithoutLabour()
    {
        QFETCH(double, target);
        QFETCH(double, difference);
        QFETCH(bool, message);
        // The target in the text only marks the analysis as having one; each row then puts its own
        // value in its place.
        const an::Book book = bookOf(QStringLiteral("## Материали\n| | Тухла | бр | 0,42 |\n## Анализи\n"
                                                    "### [1] Зид\nЦел: 1\n| М | Тухла | 52 | | |\n"));
        an::Analysis a = book.analyses.first();
        a.target = target;
        const an::Reconciliation r = an::reconcile(book, a);
        // Bricks alone: 21.84 + 2.18 overhead + 2.40 profit. With no labour line to adjust, the
        // price and the norm stay as they are whether or not the target is met.
        QCOMPARE(r.after, 26.42);
        QCOMPARE(r.difference, difference);
        QCOMPARE(a.lines.first().norm, 52.0);
        QCOMPARE(r.message, message ? QStringLiteral("Няма труд — крайната цена не може да се изравни само с труд.")
                                    : QString());
    }

    void checkParsedBook()
    {
        // check receives nothing but the book, so the errors found while reading must travel
        // inside it. Their line numbers count from 1 and include the headings.
        const an::Book book = an::parse(QStringLiteral(
            "# КСС с анализи\n## Параметри\nПечалба, %: 12,5\nМашиносмяна, ч: седем\n## Материали\n"
            "| М01 | Пясък | м3 |\n## Анализи\n### [2.1] Зидария\nЦел: х"));
        const an::Issues issues = an::check(book);
        QCOMPARE(issues.errors, (QStringList{"ред 4: „седем“ не е число", "ред 6: цената на „Пясък“ не е число",
                                             "ред 9: целевата цена не е число"}));
        QCOMPARE(issues.warnings, (QStringList{"„Пясък“ е без цена.", "[2.1] няма ресурси."}));
    }

    void checkRules()
    {
        // Five letters longer than the 60 that the message about a missing number quotes, so the
        // cut is tested.
        const QString longName(65, QChar(u'д'));
        const an::Book book = an::parse(QStringLiteral(
            "## Параметри\nМашиносмяна, ч: 7,5\n"
            "## Труд\n| | Машинист на кран | |\n| | Зидар | |\n"
            "## Материали\n| | Тухла | бр | 0,5 |\n| | ТУХЛА | бр | 0,6 |\n| | Болт | бр. | 0 |\n"
            "## Механизация\n| | Кран | маш.ч | 100 |\n"
            "## Анализи\n### [1] Първи\n| Труд | Зидар | 1 | | |\n| Материали | Тухла | 0,5 | | |\n"
            "| Материали | Тухла | 0,5 | 2 | |\n| Материали | Тухла | 0,5 | | частично |\n"
            "| Материали | Пирон | -1 | 0 | |\n### [1] Втори\n### [ ] %1\n### [ ] Четвърти\n")
                                           .arg(longName));
        // Shows that the text reads without complaint, negative norm and zero coefficient
        // included, so the errors below come from the rules of check itself.
        QVERIFY(book.messages.isEmpty());
        const an::Issues issues = an::check(book);
        // Resources come first, then the analyses in book order, and the missing hourly rate last.
        // Names are compared without regard to case, and two analyses with an empty number also
        // count as duplicates of each other.
        const QStringList errors = {
            "Ресурсът „ТУХЛА“ (Материали) е записан два пъти — един ресурс, една цена.",
            "[1] ресурсът „Пирон“ го няма в списъка „Материали“ (връзката е по наименование — точно "
            "както в списъка).",
            "[1] отрицателна РН на „Пирон“.",
            "[1] коефициентът на „Пирон“ трябва да е положителен.",
            "Анализът [1] е записан два пъти.",
            QStringLiteral("Анализ без номер по КСС („%1“).").arg(longName.left(60)),
            "Анализ без номер по КСС („Четвърти“).",
            "Анализът [] е записан два пъти.",
            "Няма часова ставка — попитайте потребителя (ask_user) и я запишете (update_order_params, "
            "hourly_rate).",
        };
        // Of the three half-brick lines only the first is reported: the second comes to 0.5 × 2 =
        // 1, and the third is marked as partial. The 7,5 in the machinery warning is the shift
        // length set in the text.
        const QStringList warnings = {
            "„Машинист на кран“ е в труда — машинистът е включен в цената на машиносмяната и не се "
            "добавя отделно (правило 2).",
            "„Болт“ е без цена.",
            "Механизацията „Кран“ е в „маш.ч“ — остойностява се в мсм (1 мсм = 7,5 ч; машиночасове ÷ 7,5).",
            "[1] дробна бройка „Тухла“ = 0,5 бр (цяло изделие е цяло число за единица от анализа; при "
            "частична употреба — partial: true)",
            "[1] няма ресурси.",
            "[] няма ресурси.",
            "[] няма ресурси.",
        };
        QCOMPARE(issues.errors, errors);
        QCOMPARE(issues.warnings, warnings);
    }

    void fractionalPieces_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("warned");
        QTest::newRow("half a piece") << "| М | Болт | 0,5 | | |" << true;
        QTest::newRow("coefficient makes it whole") << "| М | Болт | 0,5 | 2 | |" << false;
        // Taken as 0, the coefficient would make the quantity 0, a whole number, and hide the half
        // piece; counted as 1 it leaves 0.5 and the warning.
        QTest::newRow("coefficient 0 counts as 1") << "| М | Болт | 0,5 | 0 | |" << true;
        QTest::newRow("partial") << "| М | Болт | 0,5 | | Частично |" << false;
        QTest::newRow("not a piece unit") << "| М | Пясък | 0,5 | | |" << false;
        // A material missing from the list has no unit to judge by, so nothing is said about its
        // quantity here.
        QTest::newRow("unknown material") << "| М | Винт | 0,5 | | |" << false;
        // At four decimals 2.00004 is 2.0000, a whole number of pieces.
        QTest::newRow("below a norm's precision") << "| М | Болт | 2,00004 | | |" << false;
    }
    void fractionalPieces()
    {
        QFETCH(QString, row);
        QFETCH(bool, warned);
        // The row is appended last, so it is the only line of the analysis and the number of
        // warnings can only be about it.
        const an::Book book = bookOf(QStringLiteral("## Материали\n| | Болт | БР | 1 |\n| | Пясък | м3 | 1 |\n"
                                                    "## Анализи\n### [7] Монтаж\n")
                                     + row);
        QCOMPARE(an::checkQuantities(book, book.analyses.first()).size(), warned ? 1 : 0);
    }
};

ZMO_TEST(TestAnPricing)
#include "tst_anpricing.moc"
