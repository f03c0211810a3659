/*
 * Runs tp::runCheck over short chapter texts to test the rules that read content: positions
 * against schedule and bill, deadline, category, protocols, norms, declarations, guarantee terms,
 * unsourced technology, leftover names and requirement items. withChapters supplies a base input,
 * a test sets the fields its rule reads, and the report is filtered by code. Several tests then
 * change the same input and run the check again, to show what makes an issue go away.
 */
#include "domains/tp/checks/ruleset.h"
#include "rulesfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Chapters are numbered from 1 in the order of the texts. The schedule is left empty, so
// no-schedule is reported unless a test adds tasks. The bill text holds one position per line, and
// the chapters' position lists are compared with it.
tp::CheckInput withChapters(const QStringList &texts)
{
    tp::CheckInput in;
    in.category = QStringLiteral("III");
    in.deadlineDays = 60;
    in.kssText = QStringLiteral("Изкоп\nПолагане на бордюри\n");
    for (int i = 0; i < texts.size(); ++i)
        in.chapters << chapter(i + 1, texts.at(i));
    return in;
}

const QString kBorders = QStringLiteral("Полагане на бордюри");

} // namespace

class TestRuleSetContent : public QObject
{
    Q_OBJECT

private slots:
    void uncoveredTasks()
    {
        // The quantity after either kind of dash, even one with a space between thousands such as
        // 1 250,50, must be cut off before the lookup, as both "Изкоп" lines are accepted. "Насип"
        // is not in the bill and is reported with its unfilled marker kept in the name.
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\nОтнася се за позиции:\n- Изкоп – 1 250,50 м3\n"
                                                         "- Изкоп - 12 м3\n- Насип ⟦ПОПЪЛНИ⟧\n")});
        // A group row has a name and quantity that no chapter covers, but it must not be reported:
        // groups are headings in the schedule, not work to describe.
        tp::ScheduleTask group = task(1, QStringLiteral("Пътни работи"), 5, QStringLiteral("м"));
        group.group = true;
        // Tasks 12 and 15 share a name and unit, so they merge into one finding with both numbers
        // and the sum 100 + 20.5, printed with a decimal comma as 120,5. "Изкоп" is covered by the
        // chapter, and "Демонтаж" has quantity 0 and is passed over.
        in.schedule.tasks << group << task(12, kBorders, 100, QStringLiteral("м"))
                          << task(13, QStringLiteral("Изкоп"), 40, QStringLiteral("м3"))
                          << task(14, QStringLiteral("Демонтаж"), 0, QStringLiteral("м"))
                          << task(15, kBorders, 20.5, QStringLiteral("м"));
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> uncovered = issuesWith(report, QStringLiteral("position-uncovered"));
        QCOMPARE(uncovered.size(), 1);
        QCOMPARE(uncovered.first().message,
                 QStringLiteral("„Полагане на бордюри“ (№ 12, 15 — общо 120,5 м) няма технология — не е в „Отнася се "
                                "за позиции“ в никоя глава."));
        const QList<tp::CheckIssue> kss = issuesWith(report, QStringLiteral("kss-position"));
        QCOMPARE(kss.size(), 1);
        QCOMPARE(kss.first().message, QStringLiteral("Позицията „Насип ⟦ПОПЪЛНИ⟧“ я няма дословно в КСС."));
        QCOMPARE(kss.first().line, 3);
        QVERIFY(!codesOf(report).contains(QStringLiteral("no-schedule")));
    }

    void billWithoutSchedule()
    {
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\nОтнася се за позиции:\n- Изкоп\n")});
        // With no schedule, coverage is checked against the bill's positions instead. The borders
        // are listed twice and give two issues, so these are not merged by name as schedule tasks
        // are.
        in.kssPositions = {QStringLiteral("Изкоп"), kBorders, kBorders};
        const tp::CheckReport report = tp::runCheck(in);
        QCOMPARE(issuesWith(report, QStringLiteral("kss-uncovered")).size(), 2);
        QCOMPARE(issuesWith(report, QStringLiteral("no-schedule")).size(), 1);

        // With the bill gone as well there is nothing to compare with, so the position named in
        // the chapter must not be reported as absent from it. Just the two notices about the
        // missing inputs remain.
        in.kssText.clear();
        in.kssPositions.clear();
        QStringList codes = codesOf(tp::runCheck(in));
        codes.removeIf([](const QString &c) { return c != QLatin1String("no-schedule") && c != QLatin1String("no-kss")
                                                     && !c.contains(QLatin1String("kss")) && !c.contains(QLatin1String("uncovered")); });
        QCOMPARE(codes, (QStringList{"no-schedule", "no-kss"}));
    }

    void deadline()
    {
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\nТекст.\n\nСрокът за изпълнение е 45 (четиридесет и пет) "
                                                         "календарни дни.\n\nСрок 60 календарни дни. Срок 7 календарни дни.\n")});
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("deadline"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().line, 5);
        QVERIFY(found.first().error);
        QCOMPARE(found.first().message, QStringLiteral("Срок 45 календарни дни, а по поръчката е 60."));
    }

    void category_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        // The category is read as a Roman numeral in either letter case, also inside brackets as
        // in "Трета (III)". A category written just in words is not understood and counts as none
        // given. The permit wording in the chapter is a fault for IV but not for III or VI.
        QTest::newRow("iv") << QStringLiteral("iv") << QStringList{"category-permit", "category-permit"};
        QTest::newRow("III") << QStringLiteral("Трета (III)") << QStringList{};
        QTest::newRow("VI") << QStringLiteral("VI") << QStringList{"category-vi"};
        QTest::newRow("words") << QStringLiteral("четвърта") << QStringList{"no-category"};
    }

    void category()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        // The second mention has a double space and a small first letter, while the first starts
        // with a capital. The "iv" row expects two permit issues from this text.
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\nСлед Разрешение за ползване и въвеждане в "
                                                         "експлоатация.\n\nВтори път: разрешение  за ползване; "
                                                         "въвеждане в експлоатация.\n")});
        in.category = category;
        QStringList codes = codesOf(tp::runCheck(in));
        codes.removeIf([](const QString &c) { return !c.startsWith(QLatin1String("category")) && c != QLatin1String("no-category"); });
        QCOMPARE(codes, expected);
    }

    void protocolAndRegulation()
    {
        // Chapter 2 has a form number without the word for protocol, and chapter 3 names other
        // forms; neither may be quoted as a side of the conflict. The clash is between "обр. 2" in
        // chapter 1 and "образец № 2а" in chapter 4, which must be read as the same kind of
        // reference despite the different spelling.
        tp::CheckInput in = withChapters({QStringLiteral("# Първа\n\nСъставя се протокол обр. 2 за откриване.\n"),
                                          QStringLiteral("# Втора\n\nобр. 2а без думата.\n"),
                                          QStringLiteral("# Трета\n\nПротокол обр. 2б и протокол обр. 2/3. По 305/2011.\n"),
                                          QStringLiteral("# Четвърта\n\nТекст.\n\nПодписва се протокол образец № 2а.\n")});
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> found = issuesWith(report, QStringLiteral("protocol-mixed"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().message,
                 QStringLiteral("Протоколът за откриване е и „обр. 2“ (tp/glava-01, ред 3: „Съставя се протокол обр. 2“), "
                                "и „обр. 2а“ (tp/glava-04, ред 5: „Подписва се протокол образец № 2а“) — навсякъде "
                                "както го назовава договорът."));
        QCOMPARE(issuesWith(report, QStringLiteral("regulation")).size(), 1);
        // The regulation issue comes from 305/2011 in chapter 3. Naming 2024/3110 in chapter 1
        // clears it, so the rule looks at the proposal as a whole and not chapter by chapter.
        in.chapters.first().text += QStringLiteral("Регламент (ЕС) 2024/3110.\n");
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("regulation")).isEmpty());
    }

    void unsourcedCitations()
    {
        QString first;
        // Gives 61 different standards, 2001 to 2061, one per line, which is one more than the
        // rule reports.
        for (int i = 0; i < 61; ++i)
            first += QStringLiteral("По БДС EN %1.\n").arg(2001 + i);
        tp::CheckInput in = withChapters({first, QStringLiteral("# Втора\n\nПо БДС EN 2001 и Наредба № 3/2005, "
                                                                "Наредба № 7 и БДС EN 206.\n")});
        // An empty key list means there are no source documents to compare with, so nothing may be
        // reported.
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("norm-unsourced")).isEmpty());
        // A regulation must match when the year is on one side only: the text has № 3/2005 against
        // the key nar:3, and № 7 against nar:7/2001. All citations of chapter 2 except 2001 are
        // therefore covered.
        in.normKeys = {QStringLiteral("std:206"), QStringLiteral("nar:3"), QStringLiteral("nar:7/2001")};
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("norm-unsourced"));
        QCOMPARE(found.size(), 60);
        QCOMPARE(found.last().doc, QStringLiteral("tp/glava-01"));
        QCOMPARE(found.last().line, 60);
        QVERIFY(found.first().message.startsWith(QStringLiteral("„БДС EN 2001“ го няма във входящите документи")));

        // Leaves 2001 in chapter 2 as the one citation without a key. The normKnown callback
        // accepts it, which shows that it can clear a norm that the keys do not hold.
        in.chapters.first().text = QStringLiteral("# Първа\n");
        in.normKnown = [](const tp::NormCitation &c) { return c.key == QLatin1String("std:2001"); };
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("norm-unsourced")).isEmpty());
    }

    void declaration_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("hint");
        // The limit is 1500 characters: 1499 is reported and 1500 is not. The hint is the part of
        // the message that depends on the heading, and an empty hint means no issue is expected.
        QTest::newRow("thin declaration") << QStringLiteral("Декларация за задълженията") << 1499
                                          << QStringLiteral("текстът на декларацията");
        QTest::newRow("full declaration") << QStringLiteral("Декларация за задълженията") << 1500 << QString();
        QTest::newRow("article 102") << QStringLiteral("Информация по чл. 102 ЗОП") << 1499
                                     << QStringLiteral("отговорът на въпроса по чл. 102");
    }

    void declaration()
    {
        QFETCH(QString, heading);
        QFETCH(int, chars);
        QFETCH(QString, hint);
        const QString head = QStringLiteral("# ") + heading + QStringLiteral("\n\n");
        // The title counts towards the chapter's length, so it is measured first and the filler
        // makes up the rest to reach exactly the row's number.
        const int headChars = tp::parseChapter(head, 1).chars;
        tp::CheckInput in = withChapters({head + filler(chars - headChars) + QLatin1Char('\n')});
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("declaration-thin"));
        QCOMPARE(found.size(), hint.isEmpty() ? 0 : 1);
        if (!hint.isEmpty())
            QVERIFY(found.first().message.startsWith(
                QStringLiteral("Декларативната глава е само %1 знака — напишете я изцяло: %2").arg(chars).arg(hint)));
    }

    void guaranteeChapter()
    {
        const QString text = QStringLiteral(
            "# Гаранционно поддържане\n\n## Мониторинг и огледи\n\nТекст.\n\n## Отстраняване на дефекти\n\n"
            "Гаранционният срок е 5 години за пътя, а за знаците 3 години.\n\n## Уведомяване на Възложителя\n\n"
            "| Вид работа | Гаранционен срок |\n|---|---|\n| Изкоп | 5 г. |\n| Насип | 5 г. |\n");
        tp::CheckInput in = withChapters({text});
        const tp::CheckReport report = tp::runCheck(in);
        QCOMPARE(issuesWith(report, QStringLiteral("guarantee-terms")).size(), 1);
        const QList<tp::CheckIssue> sections = issuesWith(report, QStringLiteral("guarantee-sections"));
        QCOMPARE(sections.size(), 1);
        QVERIFY(sections.first().message.startsWith(QStringLiteral(
            "Гаранционната глава няма раздел за: времевия план за мобилизация — от уведомлението до отстраняването, "
            "в договорния срок — по метода")));
        const QList<tp::CheckIssue> years = issuesWith(report, QStringLiteral("guarantee-years"));
        // The sentence also says "3 години", yet one issue is expected, quoting the first term
        // found.
        QCOMPARE(years.size(), 1);
        QVERIFY(years.first().message.startsWith(QStringLiteral("„5 години“ — гаранционен срок в години")));
        QCOMPARE(years.first().line, 9);

        // The text ends with a table row, so the appended line continues the same table. Three
        // rows of terms are enough to clear the issue.
        in.chapters.first().text = text + QStringLiteral("| Бордюри | 5 г. |\n");
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("guarantee-terms")).isEmpty());
        // A guarantee heading at second level does not make this a guarantee chapter; the rule
        // goes by the chapter's title.
        in.chapters.first().text = QStringLiteral("# Организация\n\n## Гаранционно поддържане\n\nТекст.\n");
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("guarantee-terms")).isEmpty());
    }

    void unsourcedTechnology()
    {
        // The first comment breaks across lines and has a run of spaces, all of which must shrink
        // to single spaces in the message. Each finding is named after the nearest heading above
        // it, so the second one takes the section's title and not the chapter's.
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\n<!-- Без източник:   технологията\nе по памет -->\n\n"
                                                         "## Полагане на бордюри\n\n<!-- без източник -->\n")});
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("no-source"));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).line, 3);
        QCOMPARE(found.at(0).message, QStringLiteral("„Глава“ — Без източник: технологията е по памет: написано без "
                                                     "вариант в базата — прегледайте технологията (числата, нормите, "
                                                     "последователността)."));
        QVERIFY(found.at(1).message.startsWith(QStringLiteral("„Полагане на бордюри“ — без източник: ")));
    }

    void foreignNames()
    {
        tp::CheckInput in = withChapters({QStringLiteral("# Глава\n\nТекст.\n\nОбект Сопот и Ив и Карлово Юг; сопот.\n")});
        // Three cases in one list: " Сопот " must be trimmed before the search, the two-letter
        // "Ив" is ignored although the text has it, and "Карлово" is dropped because it is part of
        // an own name. The small-letter "сопот" adds no second issue.
        in.foreignNames = {QStringLiteral(" Сопот "), QStringLiteral("Ив"), QStringLiteral("Карлово")};
        in.ownNames = {QStringLiteral("Община Карлово")};
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("foreign-name"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().line, 5);
        QCOMPARE(found.first().message, QStringLiteral("„Сопот“ е име от стария обект — пренапишете за тази поръчка."));
    }

    void requirementItems()
    {
        tp::CheckInput in = withChapters({QStringLiteral("# Изискване\n\nМерки за ЗАЩИТА на почвата.\n")});
        tp::Requirement r;
        r.title = QStringLiteral("Изискване");
        // The first attribute is found in spite of the capitals in the chapter, the second is
        // truly absent, and "2,5 точки" is absent too but must not be reported, as it is a score
        // and not a measure.
        r.attributes = {QStringLiteral("защита на почвата"), QStringLiteral("контрол на шума"), QStringLiteral("2,5 точки")};
        tp::Requirement sub;
        // The risk hangs on a subpoint and not on the requirement itself, so the rule has to
        // descend into subpoints to report it.
        sub.risks = {QStringLiteral("Забава на доставките")};
        r.subpoints << sub;
        in.requirements.items << r;
        in.haveRequirements = true;
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> attributes = issuesWith(report, QStringLiteral("attribute-missing"));
        QCOMPARE(attributes.size(), 1);
        QCOMPARE(attributes.first().message, QStringLiteral("Атрибутът „контрол на шума“ го няма дословно в главата "
                                                            "(мерките — с атрибутите от методиката)."));
        QCOMPARE(issuesWith(report, QStringLiteral("risk-missing")).size(), 1);
    }
};

ZMO_TEST(TestRuleSetContent)
#include "tst_rulesetcontent.moc"
