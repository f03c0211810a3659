/*
 * Tests the scope findings: cards compared with the unit price analyses, position numbers compared
 * with the bill of quantities, key experts, the organisation scheme, declared scope and generic
 * names. Card tests pass a chapter and parsed analyses straight to tp::analysisTechIssues; the
 * others run tp::addScopeFindings with an OrderBed that supplies the parameters and files.
 * Expected codes carry the line after an at sign, so the line breaks in the sample texts are part
 * of what is tested.
 */
#include "orderbed.h"

#include "domains/tp/checks/stylesources.h"
#include "support/testmain.h"

namespace {

// Two analyses of asphalt laying, both with a roller.
an::Sourced asphaltAnalyses()
{
    // The names in the analyses repeat those of the resource lists above them. Position 1.2 has
    // both machines and 1.3 only the roller, while the asphalt concrete is in both.
    const QString text = QStringLiteral(
        "## Параметри\nЧасова ставка, €/ч.ч.: 15\n"
        "## Труд\n| Т01 | Асфалтаджия | ч.ч. |\n"
        "## Материали\n| М01 | Асфалтобетон | т | 120,00 |\n"
        "## Механизация\n| Мх01 | Валяк вибрационен | мсм | 90,00 |\n| Мх02 | Асфалтополагач | мсм | 150,00 |\n"
        "## Анализи\n"
        "### [1.2] Полагане на износващ пласт\nМярка: м2\n"
        "| Труд | Асфалтаджия | 0,1 | | |\n| Материали | Асфалтобетон | 0,1 | | |\n"
        "| Механизация | Валяк вибрационен | 0,01 | | |\n| Механизация | Асфалтополагач | 0,01 | | |\n"
        "### [1.3] Полагане на биндер\nМярка: м2\n"
        "| Труд | Асфалтаджия | 0,1 | | |\n| Материали | Асфалтобетон | 0,12 | | |\n"
        "| Механизация | Валяк вибрационен | 0,01 | | |\n");
    an::Sourced s;
    s.book = an::parse(text);
    // The message of a finding quotes this source name in brackets.
    s.source = QStringLiteral("КСС с анализи");
    return s;
}

// The document is named tp/glava-03 whatever the text; the other fields of the input stay at their
// defaults.
tp::CheckInput chapterInput(const QString &text)
{
    tp::CheckInput in;
    tp::ChapterEntry e;
    e.id = QStringLiteral("tp/glava-03");
    e.text = text;
    in.chapters << e;
    return in;
}

// Starts with a line break because it is appended directly to a heading. The level 5 heading stays
// inside a level 4 card, while the level 3 heading ends it, so the roller named after that does
// not count as described in the card.
const QString kCardBody = QStringLiteral(
    "\n##### Технология на изпълнение\n\nАсфалтобетонът се полага с асфалтополагач на два пласта.\n\n"
    "### Следващ раздел\n\nВаляк вибрационен\n");

} // namespace

class TestScopeFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the first heading is taken as a card with an analysis to follow. Level 3 is not a card
    // level, text after the closing bracket stops the match, and position 9.9 has no analysis to
    // compare with.
    void cardsAgainstAnalyses_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("level 4") << QStringLiteral("#### Полагане на асфалтобетон (поз. 1.2, 1.3)")
                                 << QStringList{QStringLiteral("card-analysis@3")};
        QTest::newRow("level 3") << QStringLiteral("### Полагане на асфалтобетон (поз. 1.2, 1.3)") << QStringList();
        QTest::newRow("quantity after") << QStringLiteral("#### Полагане на асфалтобетон (поз. 1.2, 1.3) – 250 м²")
                                        << QStringList();
        QTest::newRow("no analysis") << QStringLiteral("#### Полагане на асфалтобетон (поз. 9.9)") << QStringList();
    }
    void cardsAgainstAnalyses()
    {
        QFETCH(QString, heading);
        QFETCH(QStringList, codes);
        const tp::CheckInput in = chapterInput(QStringLiteral("# Пътни работи\n\n") + heading + kCardBody);
        QCOMPARE(issueCodes(tp::analysisTechIssues(in, asphaltAnalyses())), codes);
    }

    // The roller named once for both positions; a repeated and an empty
    // reference; a long name cut to 80 characters.
    void cardAnalysisMessage()
    {
        const tp::CheckInput in = chapterInput(
            QStringLiteral("# Пътни работи\n\n#### Полагане на асфалтобетон (поз. 1.2, 1.3)") + kCardBody
            + QStringLiteral("\n#### %1 (поз. 1.2; ;1.2)\n\nАсфалтополагач.\n").arg(QString(90, QChar(u'я'))));
        const QList<tp::CheckIssue> issues = tp::analysisTechIssues(in, asphaltAnalyses());
        // Neither card mentions the asphalt worker listed under labour, and no finding is expected
        // for that: the comparison here concerns machines and materials.
        QCOMPARE(issueCodes(issues), (QStringList{QStringLiteral("card-analysis@3"), QStringLiteral("card-analysis@12"),
                                                  QStringLiteral("card-analysis-mat@12")}));
        // A missing machine is an error, a missing material only a warning.
        QVERIFY(issues.at(0).error && !issues.at(2).error);
        QCOMPARE(issues.at(0).message,
                 QStringLiteral("„Полагане на асфалтобетон“ (поз. 1.2, 1.3): картата не описва механизацията по "
                                "анализа на единичната цена (КСС с анализи): Валяк вибрационен — технологията "
                                "трябва да следва анализа (друга машина/метод е друга цена); опишете я в "
                                "„Технология на изпълнение“ или уточнете анализа."));
        // The reference 1.2; ;1.2 loses its empty piece but keeps the repetition, so it is printed
        // as 1.2, 1.2. Of the 90 letters in the name 80 remain.
        QVERIFY(issues.at(1).message.startsWith(
            QStringLiteral("„%1“ (поз. 1.2, 1.2): картата не описва").arg(QString(80, QChar(u'я')))));
    }

    // An empty message means that no finding is expected. A finding needs a heading that matches
    // the start of one position's name and a number that belongs to another position.
    void kssNumbers_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong number")
            << QStringLiteral("#### Изкоп на земни почви (поз. 5)")
            << QStringLiteral("„Изкоп на земни почви“ е поз. 3 по КСС, не поз. 5 (поз. 5 е „Доставка на бетон“) "
                              "— номерата точно като в КСС.");
        // The quantity stands before the bracket here and is cut from the name, so the message is
        // the same as in the row above.
        QTest::newRow("quantity tail")
            << QStringLiteral("#### Изкоп на земни почви – 120 м3 (поз. 5)")
            << QStringLiteral("„Изкоп на земни почви“ е поз. 3 по КСС, не поз. 5 (поз. 5 е „Доставка на бетон“) "
                              "— номерата точно като в КСС.");
        // The single word also begins the name of position 3, but it is too short to identify a
        // position.
        QTest::newRow("short key") << QStringLiteral("#### Изкоп (поз. 5)") << QString();
        // Number 99 is not in the table, so there is no other position to name and this rule stays
        // silent.
        QTest::newRow("unknown number") << QStringLiteral("#### Изкоп на земни почви (поз. 99)") << QString();
        QTest::newRow("trailing dot") << QStringLiteral("#### Изкоп на земни почви (поз. 5.)") << QString();
        QTest::newRow("right number") << QStringLiteral("#### Изкоп на земни почви (поз. 3)") << QString();
    }
    void kssNumbers()
    {
        QFETCH(QString, heading);
        QFETCH(QString, message);
        OrderBed bed;
        // Position 3 has a longer name than the headings, so the match has to work on the
        // beginning of the name.
        const QByteArray csv = "№;Наименование;Мярка;Количество\n3;Изкоп на земни почви с багер;м3;10\n"
                               "5;Доставка на бетон;м3;4\n";
        bed.addFile(QStringLiteral("КСС.csv"), csv);
        tp::CheckReport report;
        tp::addScopeFindings(bed.store.get(), bed.order,
                             chapterInput(QStringLiteral("# Глава\n\n") + heading + QStringLiteral("\n\nТекст.\n")),
                             report);
        // Other scope findings may be in the report; the filter keeps this test to the position
        // numbers.
        const QList<tp::CheckIssue> found = withCode(report.issues, QStringLiteral("kss-number"));
        if (message.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(issueCodes(found), QStringList{QStringLiteral("kss-number@3")});
        QCOMPARE(found.first().message, message);
    }

    void keyExperts()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Ключови експерти"), QStringLiteral("Ръководител на обекта")}});
        const tp::CheckInput in = chapterInput(QStringLiteral(
            "# Организация\n\nКлючовите експерти са:\n- Ръководител на обекта – по договора\n\n"
            "- Технически ръководител\nТова изречение завършва списъка, защото не е елемент.\n"
            "- Главен инженер\n"));
        tp::CheckReport report;
        tp::addScopeFindings(bed.store.get(), bed.order, in, report);
        QCOMPARE(issueCodes(report.issues), QStringList{QStringLiteral("foreign-scope@6")});
        QCOMPARE(report.issues.first().message,
                 QStringLiteral("Чуждо съдържание — експерт („Технически ръководител“): ключовите експерти по "
                                "договора са „Ръководител на обекта“ — само те, със същите наименования."));
    }

    // An expert the detector of foreign lines names too is reported once.
    void keyExpertOutsideAList()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Ключови експерти"), QStringLiteral("Ръководител на обекта")}});
        // There is no list here and the title has the definite article, so the expert must be
        // recognised in running text and in an inflected form.
        const tp::CheckInput in = chapterInput(QStringLiteral("# Организация\n\nТехническият ръководител води дневника.\n"));
        tp::CheckReport report;
        tp::addScopeFindings(bed.store.get(), bed.order, in, report);
        QCOMPARE(issueCodes(report.issues), QStringList{QStringLiteral("foreign-scope@3")});
        QVERIFY(report.issues.first().message.startsWith(QStringLiteral("Чуждо съдържание — експерт („")));
    }

    // A mention of the scheme, a comment, a marked line, and the picture
    // that removes the finding.
    void organisationScheme()
    {
        OrderBed bed;
        const QString text = QStringLiteral(
            "# Организация\n\n<!-- съгласно организационната схема\n-->\n"
            "Съгласно организационната схема ръководителят отговаря.\n");
        tp::CheckReport report;
        tp::addScopeFindings(bed.store.get(), bed.order, chapterInput(text), report);
        QCOMPARE(issueCodes(report.issues), QStringList{QStringLiteral("org-scheme-missing@5")});

        tp::CheckInput in = chapterInput(text);
        tp::ChapterEntry picture;
        picture.id = QStringLiteral("tp/glava-04");
        picture.text = QStringLiteral("![Организационна схема на обекта](схема.png)\n");
        // The picture is in another chapter than the mention, so the search for it has to cover
        // all chapters of the input.
        in.chapters << picture;
        // A new report is needed because findings are appended; the first one already holds an
        // issue.
        tp::CheckReport withPicture;
        tp::addScopeFindings(bed.store.get(), bed.order, in, withPicture);
        QVERIFY(withPicture.issues.isEmpty());
    }

    void declaredScope()
    {
        OrderBed bed;
        tp::CheckReport report;
        tp::addScopeFindings(bed.store.get(), bed.order,
                             chapterInput(QStringLiteral("# Глава\n<!-- в обхвата: пътни работи — по договора -->\n")),
                             report);
        QCOMPARE(issueCodes(report.issues), QStringList{QStringLiteral("scope-allowed@1")});
        QVERIFY(report.issues.first().message.contains(QStringLiteral("пътни работи")));
        tp::CheckReport none;
        // Without chapters there is nothing to report, not even for the missing scheme or experts.
        tp::addScopeFindings(bed.store.get(), bed.order, tp::CheckInput(), none);
        QVERIFY(none.issues.isEmpty());
    }

    // True means the word is too general to serve as a foreign name. Dots, quotation marks and a
    // trailing comma do not hide a generic word, and an empty text or a lone dash counts as
    // generic too.
    void genericNames_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("generic");
        QTest::newRow("В и К") << QStringLiteral("В и К") << true;
        QTest::newRow("ООД") << QStringLiteral("ООД") << true;
        QTest::newRow("П.У.С.О.") << QStringLiteral("П.У.С.О.") << true;
        QTest::newRow("quoted") << QStringLiteral("„Общината“,") << true;
        QTest::newRow("agency") << QStringLiteral("Агенция пътна инфраструктура") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("dash") << QStringLiteral(" – ") << true;
        QTest::newRow("Енергопро") << QStringLiteral("Енергопро") << true;
        // The hyphen makes the difference: the joined spelling in the row above is generic and
        // this one is not.
        QTest::newRow("Енерго-Про") << QStringLiteral("Енерго-Про") << false;
        QTest::newRow("Речна улица") << QStringLiteral("Речна улица") << false;
    }
    void genericNames()
    {
        QFETCH(QString, word);
        QFETCH(bool, generic);
        QCOMPARE(tp::genericForeignName(word), generic);
    }
};

ZMO_TEST(TestScopeFindings)

#include "tst_scopefindings.moc"
