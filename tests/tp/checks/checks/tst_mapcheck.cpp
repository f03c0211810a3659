/*
 * Checks what tp::checkMap reports about a map of chapters, topics, notes and requirements. The
 * maps are short texts that go through tp::parseMap first, so line numbers in the expected issues
 * count from the start of those texts. A test fills just the part of tp::MapContext it is about,
 * such as experts, requirements or the lookup callbacks, and the parts left empty switch their
 * checks off. The helpers reduce the issues to short strings, so that code, line, order and number
 * are compared in one step.
 */
#include "domains/tp/checks/mapcheck.h"
#include "domains/tp/documents/mapthemes.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Turns the issues into strings such as „map-places@1“. Comparing the whole list catches an extra
// issue or a changed order as well as a wrong line.
QStringList codes(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << QStringLiteral("%1@%2").arg(i.code).arg(i.line);
    return out;
}

// The list of missing places out of the "map-places" message; "-" for none.
QString missingOf(const QList<tp::Issue> &issues)
{
    // The first „map-places“ issue decides and later ones are not looked at.
    for (const tp::Issue &i : issues) {
        if (i.code != QLatin1String("map-places"))
            continue;
        // The list starts after the closing quote, bracket, colon and space, four characters,
        // hence the + 4, and runs up to „. Добавете“. A change to either piece of the message
        // wording breaks this cut.
        const qsizetype from = i.message.indexOf(QStringLiteral("“): ")) + 4;
        return i.message.mid(from, i.message.indexOf(QStringLiteral(". Добавете")) - from);
    }
    return QStringLiteral("-");
}

// The expected list is built from the tp::mapPlaces() table itself, in table order and with the
// punctuation of the message. Rows therefore name just the places that are covered, and a new
// organisation place needs no change here. The titles in the argument must match the table
// exactly, otherwise the place stays in the list.
QString organisationPlacesExcept(const QStringList &left)
{
    QStringList items;
    for (const tp::MapPlace &p : tp::mapPlaces()) {
        // The two-argument arg() fills both marks in one pass, so a percent sign inside a title is
        // not taken for a mark.
        if (p.kind == QLatin1String("organizacia") && !left.contains(p.title))
            items << QStringLiteral("%1 (база: %2)").arg(p.title, p.base);
    }
    return items.join(QStringLiteral("; "));
}

// Makes requirements titled „Изискване 1“ to „Изискване N“, counted from 1, so that the number in
// a message can be compared with the title beside it.
tp::Requirements requirements(int count)
{
    tp::Requirements r;
    for (int i = 1; i <= count; ++i)
        r.items.append(tp::Requirement{QStringLiteral("Изискване %1").arg(i), i, {}, {}, {}, {}, {}});
    return r;
}

} // namespace

class TestMapCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void places_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("missing");
        // The one topic covers the place „етапи и подход за изпълнение“, which is why the rows
        // below leave out at least that place.
        const QString org = QStringLiteral("## Организация на изпълнението\n- Подход и етапи → ново: x\n");
        const QString approach = QStringLiteral("етапи и подход за изпълнение");
        const QString guarantee = QStringLiteral("гаранционно поддържане");
        QTest::newRow("every other organisation place") << org << organisationPlacesExcept({approach});
        // A note with „без“ removes the place it names from the missing list, just as a topic
        // would.
        QTest::newRow("a negating note excuses")
            << org + "бележка: без гаранционно поддържане — не се изисква\n"
            << organisationPlacesExcept({approach, guarantee});
        // The note names the acceptance place but does not negate it, so the place is still
        // reported.
        QTest::newRow("a note that says where excuses nothing")
            << org + "бележка: приемане е в глава 4\n" << organisationPlacesExcept({approach});
        QTest::newRow("no kind, no places") << "## Разни\n- Подход → ново: x\n" << "-";
        // A topic counts for the organisation places even when it stands in another chapter,
        // provided that chapter has no kind of its own.
        QTest::newRow("a chapter without kind covers organisation places")
            << org + "## Разни\n- Гаранционно поддържане → ново: x\n"
            << organisationPlacesExcept({approach, guarantee});
        // Here the same topic stands in a chapter that has its own kind, and does not count for
        // organisation. The other topics fill the places of the communication chapter, so that the
        // organisation ones alone remain in the message.
        QTest::newRow("a communication chapter does not")
            << org + "## Комуникация\n- Гаранционно поддържане; възложител; надзор; проектант; "
                     "дружества; отчети → ново: x\n"
            << organisationPlacesExcept({approach});
    }
    void places()
    {
        QFETCH(QString, map);
        QFETCH(QString, missing);
        // With an empty context there are no experts, requirements or callbacks, so the places are
        // the one thing left to report.
        const QList<tp::Issue> issues = tp::checkMap(tp::parseMap(map), {});
        QCOMPARE(missingOf(issues), missing);
        if (missing != QLatin1String("-")) {
            QCOMPARE(codes(issues), QStringList{"map-places@1"});
            QVERIFY(issues.first().message.startsWith(
                QStringLiteral("Картата няма темите по образеца на умението (ТП „")));
            QVERIFY(issues.first().message.endsWith(
                QStringLiteral("ако мястото наистина не се изисква — „бележка: без <мястото> — "
                               "<причината>“.")));
        }
    }

    void keyExperts_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("experts");
        QTest::addColumn<QString>("missing");
        // The leading line break lets this text stand alone or follow another chapter, as in the
        // last row.
        const QString team = QStringLiteral("\n## Организация и ключов екип\n- Разпределение → ново: x\n");
        const QString leader = QStringLiteral("ключовият експерт „Технически ръководител“ — свой раздел "
                                              "(функции, отговорности и действия по етапите на "
                                              "графика; база: 12)");
        // The expert is the sole missing item, so this chapter with its one topic leaves no other
        // place open. That makes „-“ a fair expectation for the rows which add the expert.
        QTest::newRow("named nowhere") << team << QStringList{"Технически ръководител"} << leader;
        // Upper case, the run of three blanks and the quotes must not prevent the match with
        // „Технически ръководител“.
        QTest::newRow("a topic in quotes covers")
            << team + "- „ТЕХНИЧЕСКИ   ръководител“ (ключов експерт) → ново: x\n"
            << QStringList{"Технически ръководител"} << "-";
        QTest::newRow("a negating note excuses")
            << team + "бележка: технически ръководител не се изисква\n"
            << QStringList{"Технически ръководител"} << "-";
        // An expert with a name as short as „КСС-1“ is not demanded, although the map does not
        // mention it.
        QTest::newRow("short names pass") << team << QStringList{"КСС-1"} << "-";
        // The abbreviation stands for the long title; a plain text comparison would not find one
        // in the other.
        QTest::newRow("ЗБУТ covers the health coordinator")
            << team + "- ЗБУТ → ново: x\n"
            << QStringList{"Координатор по здравословни и безопасни условия на труд"} << "-";
        // Experts are asked for only when the map has a team chapter. The listed topics satisfy
        // the communication chapter, so „-“ really comes from the missing team chapter.
        QTest::newRow("no team chapter") << "## Комуникация\n- възложител; надзор; проектант; "
                                            "дружества; отчети → ново: x\n"
                                         << QStringList{"Технически ръководител"} << "-";
        // The first chapter lists the organisation topics but nothing about labour or machines.
        // That place is covered by „работна ръка“ in the team chapter, which therefore also counts
        // for organisation.
        QTest::newRow("work force in a team chapter covers the machinery place")
            << "## Работна програма\n- подход; характеристика; подготовка; площадка; охрана; "
               "доставки; технологията; качество; безопасност; приемане; гаранции; критичен път → ново: x\n"
               + team + "- работна ръка → ново: x\n"
            << QStringList() << "-";
    }
    void keyExperts()
    {
        QFETCH(QString, map);
        QFETCH(QStringList, experts);
        QFETCH(QString, missing);
        tp::MapContext context;
        context.experts = experts;
        QCOMPARE(missingOf(tp::checkMap(tp::parseMap(map), context)), missing);
    }

    void sources()
    {
        const tp::Map map = tp::parseMap(QStringLiteral(
            "## Разни\n- Т → основа: tp/osnova-04 › 3.3\n- В → база: 9\n"));
        tp::MapContext context;
        // No callback is set yet: a source that cannot be looked up is accepted and the empty
        // std::function is not called.
        QVERIFY(tp::checkMap(map, context).isEmpty());
        context.hasDocument = [](const QString &) { return false; };
        context.variantExists = [](qint64 v) { return v != 9; };
        QList<tp::Issue> issues = tp::checkMap(map, context);
        QCOMPARE(codes(issues), (QStringList{"map-base-missing@2", "map-variant-missing@3"}));
        QCOMPARE(issues.at(0).message,
                 QStringLiteral("Няма tp/osnova-04 — първо се разлага основата (decompose_base)."));
        QCOMPARE(issues.at(1).message, QStringLiteral("Вариант 9 няма в базата."));
        context.hasDocument = [](const QString &id) { return id == QLatin1String("tp/osnova-04"); };
        context.hasSection = [](const QString &, const QString &section) { return section == "3.2."; };
        issues = tp::checkMap(map, context);
        QCOMPARE(codes(issues), (QStringList{"map-base-section@2", "map-variant-missing@3"}));
        // The two stops are the section number with its own stop and the end of the sentence.
        QCOMPARE(issues.at(0).message, QStringLiteral("В tp/osnova-04 няма раздел 3.3.."));
    }

    void themesFromTheBase_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("found");
        // A topic marked just as new, on a theme that the base does cover; the rows differ in
        // where it stands.
        const QString quality = QStringLiteral("- Контрол на качеството → ново: по образец\n");
        QTest::newRow("only new") << "## Разни\n" + quality << QStringList{"map-theme-base@2"};
        // The two blanks before the topic make it a child of the one above. Variant 7 comes from a
        // 14- file, the prefix of the quality theme, so the parent's source is enough for the
        // child.
        QTest::newRow("under a topic from the theme's file")
            << "## Разни\n- Качество → база: 7\n  " + quality << QStringList();
        QTest::newRow("under a topic from another file")
            << "## Разни\n- Качество → база: 8\n  " + quality << QStringList{"map-theme-base@3"};
        // A topic with a base source of its own passes even though variant 8 is in a 16- file: the
        // file is not compared here, unlike for a parent.
        QTest::newRow("own source") << "## Разни\n- Контрол на качеството → база: 8\n" << QStringList();
        QTest::newRow("declaration chapter") << "## Декларация за участие\n" + quality
                                             << QStringList();
        // hasBaseFile knows the prefix 14- alone, so no base text can be demanded for the
        // guarantees theme.
        QTest::newRow("prefix not in the base") << "## Разни\n- Гаранции → ново: x\n" << QStringList();
    }
    void themesFromTheBase()
    {
        QFETCH(QString, map);
        QFETCH(QStringList, found);
        tp::MapContext context;
        context.hasBaseFile = [](const QString &prefix) { return prefix == QLatin1String("14-"); };
        context.variantFile = [](qint64 v) {
            return v == 7 ? QStringLiteral("baza/14-kachestvo.md") : QStringLiteral("baza/16-sreda.md");
        };
        const QList<tp::Issue> issues = tp::checkMap(tp::parseMap(map), context);
        QCOMPARE(codes(issues), found);
        if (found.size() == 1 && found.first() == QLatin1String("map-theme-base@2")) {
            QCOMPARE(issues.first().message,
                     QStringLiteral("Темата „Контрол на качеството“ (качество и контрол) е само „ново“ — "
                                    "по метода (раздел 2) се взема от базата, файл 14-…: намерете "
                                    "вариантите с search_base / list_variants и ги посочете („база: "
                                    "N“), после ги пренесете с insert_block."));
        }
    }

    void variantVolume_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("expected");
        const QString one = QStringLiteral("- ЗБУТ → база: 412\n");
        // Variant 412 has 1000 characters against a usual 3000, less than the half of 1500, so it
        // is small. The suggested ones have 2400, which is 80 % of 3000, and rank 100; the next
        // two rows miss one of these limits by one and the warning disappears.
        QTest::newRow("small") << one << 2400 << 100
                               << "Темата „ЗБУТ“ е от база: 412 (1000 знака) — под половината от "
                                  "обичайния вариант във файла 17-zbut (~3000 знака). Обемът на темата "
                                  "се мери спрямо обичайния за файла, затова изберете пълен вариант за "
                                  "същия вид обект (не най-малкия), напр. база: 500 „Пълен“ (2400 "
                                  "знака, училища); база: 501 „Пълен“ (2400 знака); база: 502 „Пълен“ "
                                  "(2400 знака).";
        QTest::newRow("suggestion for other objects") << one << 2400 << 99 << "";
        QTest::newRow("suggestion too short") << one << 2399 << 100 << "";
        // The files 17-zbut.md and 17-zbut-2.md belong to one family, so the sizes are added: 1000
        // + 600 = 1600, above the half of 1500.
        QTest::newRow("one family over two files is not small")
            << "- ЗБУТ → база: 412; база: 413\n" << 2400 << 100 << "";
    }
    void variantVolume()
    {
        QFETCH(QString, topic);
        QFETCH(int, chars);
        QFETCH(int, rank);
        QFETCH(QString, expected);
        tp::MapContext context;
        context.variantFile = [](qint64 v) {
            return v == 413 ? QStringLiteral("b/17-zbut-2.md") : QStringLiteral("b/17-zbut.md");
        };
        context.variantChars = [](qint64 v) { return v == 413 ? 600 : 1000; };
        context.familyMedian = [](const QString &file) { return file.contains("17-zbut") ? 3000 : 0; };
        context.suggestions = [chars, rank](const QString &, const QString &) {
            QList<tp::BaseSuggestion> list;
            // The variant already in the topic comes first and is the longest and best ranked, yet
            // must not be proposed again.
            list.append({412, 5000, QStringLiteral("Вече избран"), {}, 200});
            // Five variants qualify, 500 to 504, but the expected message names three. Only 500
            // has an object kind; for the others the comma and the kind are left out.
            for (qint64 v = 500; v < 505; ++v)
                list.append({v, chars, QStringLiteral("Пълен"), v == 500 ? QStringLiteral("училища")
                                                                        : QString(), rank});
            return list;
        };
        const QList<tp::Issue> issues = tp::checkMap(tp::parseMap("## Разни\n" + topic), context);
        QCOMPARE(issues.isEmpty() ? QString() : issues.first().message, expected);
        if (!expected.isEmpty())
            QCOMPARE(codes(issues), QStringList{"map-variant-small@2"});
    }

    void requirements()
    {
        // The leading :: is needed because the slot of the same name hides the helper inside the
        // class.
        const tp::Requirements three = ::requirements(3);
        tp::MapContext context;
        // The context keeps a pointer, so the requirements must live until the last checkMap()
        // call that uses them.
        context.requirements = &three;
        QCOMPARE(codes(tp::checkMap(tp::parseMap(QString()), context)),
                 (QStringList{"map-requirement-missing@1", "map-requirement-missing@1",
                              "map-requirement-missing@1"}));
        const tp::Requirements five = ::requirements(5);
        context.requirements = &five;
        const QList<tp::Issue> issues = tp::checkMap(
            tp::parseMap(QStringLiteral("\n## Глава\nизискване: 7\n- т → ново: x\n")), context);
        QCOMPARE(codes(issues).size(), 6);
        QCOMPARE(codes(issues).last(), QStringLiteral("map-requirement-range@2"));
        QCOMPARE(issues.last().message, QStringLiteral("Изискване 7 не съществува — в изискванията има 5."));
        QCOMPARE(issues.at(2).message,
                 QStringLiteral("Изискване 3 „Изискване 3“ не е в картата — всяко изискване е глава."));
    }

    void subpoints_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("distributed");
        // The doubled blank must be collapsed before the comparison.
        QTest::newRow("topic") << "- мерки за опазване на  околната среда → ново: x" << true;
        // A note distributes a subpoint as well as a topic does, and case does not matter.
        QTest::newRow("note") << "бележка: МЕРКИ за опазване на околната среда" << true;
        // Part of the subpoint's wording is not enough; the topic has to contain the full text.
        QTest::newRow("elsewhere") << "- мерки за опазване → ново: x" << false;
    }
    void subpoints()
    {
        QFETCH(QString, line);
        QFETCH(bool, distributed);
        tp::Requirements r = ::requirements(1);
        // The quotes and the final stop belong to the requirement text. They are ignored when
        // matching but kept in the message, hence the doubled quotes there.
        r.items[0].subpoints.append(tp::Requirement{
            QStringLiteral("„Мерки за опазване на околната среда.“"), 2, {}, {}, {}, {}, {}});
        tp::MapContext context;
        context.requirements = &r;
        const QList<tp::Issue> issues =
            tp::checkMap(tp::parseMap("## Разни\nизискване: 1\n" + line + "\n"), context);
        QCOMPARE(codes(issues), distributed ? QStringList() : QStringList{"map-subpoint@1"});
        if (!distributed)
            QCOMPARE(issues.first().message,
                     QStringLiteral("Подточката „„Мерки за опазване на околната среда.““ на изискване 1 "
                                    "не е разпределена в тема."));
    }
};

ZMO_TEST(TestMapCheck)
#include "tst_mapcheck.moc"
