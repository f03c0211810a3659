/*
 * Drives the tools create_chapter, edit_chapter and move_section through a ChapterBed and checks
 * both their Bulgarian replies and what is left in the order. Each tool test builds its own bed
 * and does its own setup, so it can state exact version numbers. Inputs come from two small JSON
 * builders or are written inline, go in through run(), and are then compared with the document
 * text, its version or the order's files. Two functions are also called directly: tp::chapterArg
 * for the accepted chapter names and tp::readSource for a repeated reading of a library source.
 */
#include "chapterbed.h"

#include "domains/tp/writing/chapterframe.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString kChapter = QStringLiteral("tp/glava-01");
// The name is made of the variant number and the section that variantSource() sends, 12 and 2.1.
// Change them together.
const QString kCopy = QStringLiteral("документи/тп/stari/baza-12-2.1.md");
const QString kSources = QStringLiteral("документи/тп/iztochnici.md");

// One replacement in chapter "1", which the tools resolve to tp/glava-01. QJsonObject::insert
// overwrites an existing key, so callers can add base_version or put in another chapter
// afterwards.
QJsonObject edit(const QString &oldText, const QString &newText)
{
    return {{QStringLiteral("chapter"), QStringLiteral("1")},
            {QStringLiteral("edits"),
             QJsonArray{QJsonObject{{QStringLiteral("old"), oldText},
                                    {QStringLiteral("new"), newText}}}}};
}

QJsonObject variantSource(const QString &drugVid = QString())
{
    QJsonObject source{{QStringLiteral("baza"), 12}, {QStringLiteral("section"), QStringLiteral("2.1")}};
    // Without a reason the key is left out, not sent empty. librarySourceOfOtherKind() needs both
    // forms: the call without the key is refused, the one with it goes through.
    if (!drugVid.isEmpty())
        source.insert(QStringLiteral("drug_vid"), drugVid);
    return {{QStringLiteral("requirement"), 1}, {QStringLiteral("sources"), QJsonArray{source}}};
}

} // namespace

class TestChapterTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createChapter()
    {
        ChapterBed bed;
        // No sources are passed, so the new chapter holds just the requirement's title and one
        // placeholder. That is why the reply counts 1 marker to resolve and 0 characters from a
        // base.
        const ToolResult made = bed.run(QStringLiteral("create_chapter"), {{"requirement", 1}});
        QVERIFY2(!made.isError, qPrintable(made.text));
        QCOMPARE(bed.doc(kChapter), QStringLiteral("# Концепция и подход\n\n⟦ОПИСАНИЕ⟧\n"));
        QVERIFY(made.text.startsWith(QStringLiteral("Създадена. Глава „tp/glava-01“ — версия 1; ")));
        QVERIFY(made.text.contains(QStringLiteral("\nМаркери ⟦…⟧ за решаване: 1 (")));
        QVERIFY2(made.text.contains(QStringLiteral(
                     "\nОт основата: 0 знака (контролът на обема е спрямо тях).\nСъдържание:\n"
                     "1. Концепция и подход\nСледва:")),
                 qPrintable(made.text));
        QCOMPARE(bed.store->history(bed.order, kChapter).last().toObject().value("summary").toString(),
                 QStringLiteral("нова глава"));

        // The chapter exists by now, so the same call must fail and point to the editing tools.
        const ToolResult again = bed.run(QStringLiteral("create_chapter"), {{"requirement", 1}});
        QVERIFY(again.isError);
        QCOMPARE(again.text, QStringLiteral("Глава „tp/glava-01“ вече има — редактирайте я с "
                                            "edit_chapter / insert_block / move_section."));
        // The bed's order has one requirement. The reply gives both that count and the number
        // asked for.
        const ToolResult five = bed.run(QStringLiteral("create_chapter"), {{"requirement", 5}});
        QCOMPARE(five.text, QStringLiteral("Изискванията са 1 — няма изискване 5."));
    }

    void createChapterWithoutRequirements()
    {
        ChapterBed bed;
        // The bed starts with a requirements document, as createChapter() shows, so it has to be
        // removed to reach this reply.
        QVERIFY(bed.store->remove(bed.order, QStringLiteral("tp/iziskvania"), QStringLiteral("тест")));
        QCOMPARE(bed.run(QStringLiteral("create_chapter"), {{"requirement", 1}}).text,
                 QStringLiteral("Няма изисквания — първо write_requirements."));
    }

    void editChapter()
    {
        ChapterBed bed;
        QVERIFY(!bed.run(QStringLiteral("create_chapter"), {{"requirement", 1}}).isError);
        // The placeholder left by create_chapter is the text to replace. This takes the chapter
        // from version 1 to 2, and the checks below count from there.
        const ToolResult done = bed.run(QStringLiteral("edit_chapter"),
                                        edit(QStringLiteral("⟦ОПИСАНИЕ⟧"),
                                             QStringLiteral("Подходът е поетапен.")));
        QVERIFY2(!done.isError, qPrintable(done.text));
        QVERIFY2(done.text.startsWith(QStringLiteral(
                     "Заменени откъси: 1 от 1 промени. Глава „tp/glava-01“ — версия 2; ")),
                 qPrintable(done.text));

        const ToolResult missing = bed.run(QStringLiteral("edit_chapter"),
                                           edit(QStringLiteral("несъществуващ откъс тук"), "x"));
        QVERIFY(missing.isError);
        QVERIFY2(missing.text.startsWith(QStringLiteral(
                     "Нищо не е записано:\n- Промяна 1: откъсът „несъществуващ откъс тук“ го "
                     "няма в главата (разлика от 1–2 букви")),
                 qPrintable(missing.text));
        // The failed edit was the only one in its call, so no version 3 may appear. The stale
        // check below also needs the current version to be 2.
        QCOMPARE(bed.version(kChapter), 2);

        // A stale version of the main agent is refused; a sub-agent always
        // works against the current one.
        QJsonObject stale = edit(QStringLiteral("поетапен"), QStringLiteral("поетапен и ясен"));
        // Version 1 was current until the replacement above, so this input is exactly one version
        // behind.
        stale.insert(QStringLiteral("base_version"), 1);
        const ToolResult refused = bed.run(QStringLiteral("edit_chapter"), stale);
        QVERIFY(refused.isError);
        QVERIFY2(refused.text.startsWith(QStringLiteral(
                     "Документът „Глава 01“ е променен междувременно (текуща версия 2, прочетена 1). ")),
                 qPrintable(refused.text));
        // The same stale input is sent again, and only the scope differs. The refusal wrote
        // nothing, so the excerpt "поетапен" is still there to be found and the edit can produce
        // version 3.
        const QJsonObject scope{{QStringLiteral("chapter"), kChapter}, {QStringLiteral("whole"), true}};
        const ToolResult sub = bed.run(QStringLiteral("edit_chapter"), stale, scope);
        QVERIFY2(!sub.isError, qPrintable(sub.text));
        QCOMPARE(bed.version(kChapter), 3);
    }

    void editChapterKeepsGoodEdits()
    {
        ChapterBed bed;
        bed.writeDoc(kChapter, QStringLiteral("# Концепция и подход\n\nПърви ред.\n\n"
                                              "![Снимка](img/a.png)\n"));
        QJsonObject input{{QStringLiteral("chapter"), QStringLiteral("tp/glava-01")}};
        // Only the second of the three edits matches. One applied edit is enough for the call to
        // succeed, unlike in editChapter(), where the single edit fails and the whole call is an
        // error. The third excerpt deliberately looks like the "Промяна 1" prefix of a failure
        // line.
        input.insert(QStringLiteral("edits"),
                     QJsonArray{QJsonObject{{"old", "липсващ откъс тук"}, {"new", "x"}},
                                QJsonObject{{"old", "![Снимка](img/a.png)"}, {"new", ""}},
                                QJsonObject{{"old", "Промяна 1 липсва"}, {"new", "x"}}});
        const ToolResult r = bed.run(QStringLiteral("edit_chapter"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Заменени откъси: 1 от 3 промени.")));
        // Only the leading number is the edit's own; the quoted excerpt stays.
        QVERIFY2(r.text.contains(QStringLiteral("\n- Промяна 3: откъсът „Промяна 1 липсва“")),
                 qPrintable(r.text));
        // An empty replacement deletes the picture line, and the reply must say how many pictures
        // went and which.
        QVERIFY(r.text.contains(QStringLiteral("\nВНИМАНИЕ: промените махат 1 снимка: img/a.png.")));
        QVERIFY(r.text.contains(QStringLiteral(
            "\nНЕ са приложени (повторете ги с точния текст от главата):\n- Промяна 1: ")));
        QVERIFY(!bed.doc(kChapter).contains(QStringLiteral("img/a.png")));
    }

    // Qt Test runs chapterArg() once per row. Accepted forms all end as "tp/glava-" with two
    // digits, so "3", "03" and "glava-3" mean the same chapter; an empty id means the name was not
    // accepted.
    void chapterArg_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("id");
        QTest::newRow("spaces around") << " tp/glava-3 " << "tp/glava-03";
        QTest::newRow("two digits") << "03" << "tp/glava-03";
        QTest::newRow("without tp/") << "glava-3" << "tp/glava-03";
        QTest::newRow("plain number") << "3" << "tp/glava-03";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("three digits") << "tp/glava-100" << "";
        QTest::newRow("base chapter") << "tp/osnova-03" << "";
    }
    void chapterArg()
    {
        QFETCH(QString, given);
        QFETCH(QString, id);
        QCOMPARE(tp::chapterArg({{QStringLiteral("chapter"), given}}), id);
    }

    void missingChapter()
    {
        ChapterBed bed;
        QJsonObject input = edit("a", "b");
        // Replaces the "1" set by edit(). chapterArg() yields an empty id for this name, yet the
        // reply has to quote the name as it was given.
        input.insert(QStringLiteral("chapter"), QStringLiteral("tp/osnova-03"));
        QCOMPARE(bed.run(QStringLiteral("edit_chapter"), input).text,
                 QStringLiteral("Няма глава „tp/osnova-03“ — създава се с create_chapter."));
    }

    void librarySource()
    {
        ChapterBed bed;
        // One call must leave three traces: the source's text in the chapter, a copy in the order,
        // and a single line in the list of sources.
        const ToolResult r = bed.run(QStringLiteral("create_chapter"), variantSource());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(bed.doc(kChapter).contains(QStringLiteral("асфалтополагач")));
        QVERIFY(!bed.orderFile(kCopy).isEmpty());
        QCOMPARE(bed.orderFile(kSources).count(QStringLiteral("→ baza-12-2.1.md (")), 1);
        // A second reading replaces the entry instead of adding one.
        QString label;
        QString error;
        QList<QString> names;
        QVERIFY(!tp::readSource(bed.store.get(), bed.order, variantSource()["sources"][0].toObject(),
                                &label, &error, &names, nullptr, nullptr, nullptr)
                     .isEmpty());
        QCOMPARE(bed.orderFile(kSources).count(QStringLiteral("→ baza-12-2.1.md (")), 1);
        // The line ties the origin, file and number, to the name of the copy in the order.
        QVERIFY(bed.orderFile(kSources).contains(QStringLiteral(
            "- pateki.md #3 → baza-12-2.1.md (")));
    }

    void librarySourceOfOtherKind()
    {
        ChapterBed bed;
        // Turns the order into a water supply one, while variant 12 comes from a road order. The
        // mismatch is what triggers the refusal.
        bed.setParams({QStringLiteral("Обект: Реконструкция на водопровод и канализация")});
        const ToolResult r = bed.run(QStringLiteral("create_chapter"), variantSource());
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Вариант 12 е от поръчка за „пътища/улици/асфалт“, а тази е за "
                     "„ВиК/водопровод/канализация“ — ")),
                 qPrintable(r.text));
        // Version 0 means that the chapter was not created, so the refusal left no half-made
        // document.
        QCOMPARE(bed.version(kChapter), 0);
        // The same source is accepted once a reason is given, and the reason is kept in the list
        // of sources next to the foreign kind.
        const ToolResult taken = bed.run(QStringLiteral("create_chapter"),
                                         variantSource(QStringLiteral("същата технология")));
        QVERIFY2(!taken.isError, qPrintable(taken.text));
        QVERIFY(bed.orderFile(kSources).contains(QStringLiteral(
            " | друг вид (пътища/улици/асфалт), взет: същата технология**")));
    }

    void moveSection()
    {
        ChapterBed bed;
        // The headings carry no numbers of their own. Their position makes "Първи" 1.1 and "Втори"
        // 1.2, and the input below refers to them that way.
        bed.writeDoc(kChapter, QStringLiteral("# Концепция и подход\n\n## Първи\n\nА.\n\n## Втори\n\nБ.\n"));
        const QJsonObject input{{"chapter", "1"}, {"section", "1.2"}, {"target", "1.1"},
                                {"where", "преди"}};
        const ToolResult r = bed.run(QStringLiteral("move_section"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Разделът е преместен. Глава „tp/glava-01“")));
        // Numbers follow the new order, so the moved section is now 1.1 and the other one 1.2.
        QVERIFY2(r.text.endsWith(QStringLiteral(
                     "\nНовото съдържание:\n1. Концепция и подход\n  1.1. Втори\n  1.2. Първи")),
                 qPrintable(r.text));
        // Looks at the stored text too, since the listing above is only the tool's reply.
        QVERIFY(bed.doc(kChapter).indexOf(QStringLiteral("Втори")) < bed.doc(kChapter).indexOf(QStringLiteral("Първи")));
        // No chapter 2 was written in this bed. The reply quotes the "2" as given, not as
        // tp/glava-02.
        const QJsonObject missing{{"chapter", "2"}, {"section", "1.2"}, {"target", "1.1"},
                                  {"where", "след"}};
        QCOMPARE(bed.run(QStringLiteral("move_section"), missing).text,
                 QStringLiteral("Няма глава „2“."));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included in the same file, after the
// class.
ZMO_TEST(TestChapterTools)
#include "tst_chaptertools.moc"
