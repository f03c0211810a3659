/*
 * Checks the functions that gather proposal content from an order, called directly and not through
 * a tool. Each test fills an order with documents, attachments or schedule files, passes the store
 * and the order id to the function, and compares what comes back. The results cover the base
 * sources of a chapter, the input texts, the issues of the map check and the chapter control.
 */
#include "tptoolsbed.h"

#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/checks/mapcheckorder.h"
#include "domains/tp/documents/mapsources.h"
#include "domains/tp/documents/ordertexts.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Flattens a source to variant and topic, as in "7 Б", so one list comparison covers content and
// order.
QStringList sourcesText(const QList<tp::IztochnikPoKarta> &sources)
{
    QStringList out;
    for (const tp::IztochnikPoKarta &s : sources)
        out << QStringLiteral("%1 %2").arg(s.baza).arg(s.tema);
    return out;
}

// Joins the code and the line of an issue, as in "chapter-include@5", leaving the message out of
// the comparison.
QStringList codes(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << i.code + QLatin1Char('@') + QString::number(i.line);
    return out;
}

} // namespace

class TestOrderContent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mapSources_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QStringList>("sources");
        // Both chapters claim requirement 2, and the later one wins, so variant 5 is not returned.
        // In that chapter 7 is kept under its first topic only, and the source numbered 0 is
        // dropped, which leaves 7 and 8.
        const QString two = QStringLiteral(
            "## Първа\nизискване: 2\n- А → база: 5\n## Втора\nизискване: 2\n- Б → база: 7; ново: x\n"
            "- В → база: 8; база: 7\n  - Г → база: 0\n");
        QTest::newRow("last chapter of the requirement") << two << 2
                                                         << QStringList{"7 Б", "8 В"};
        // The number asked for is that of the requirement, not the position of the chapter: a
        // first chapter exists, but it does not answer requirement 1.
        QTest::newRow("no such requirement") << two << 1 << QStringList();
        QTest::newRow("below 1") << two << 0 << QStringList();
    }
    void mapSources()
    {
        QFETCH(QString, map);
        QFETCH(int, chapter);
        QFETCH(QStringList, sources);
        TpToolsBed bed;
        bed.writeDoc(QStringLiteral("tp/karta"), map);
        QCOMPARE(sourcesText(tp::iztochniciPoKartata(bed.store.get(), bed.order, chapter)), sources);
        // Without a store the result is an empty list.
        QVERIFY(tp::iztochniciPoKartata(nullptr, bed.order, chapter).isEmpty());
    }

    void inputTextsAndScheduleFolder()
    {
        TpToolsBed bed;
        bed.attach(QStringLiteral("методика.txt"), QStringLiteral("Концепция и подход"));
        // An attachment with no text is left out, so three files give two texts.
        bed.attach(QStringLiteral("празен.txt"), QString());
        bed.attach(QStringLiteral("указания.txt"), QStringLiteral("Указания"));
        const QList<tp::NamedText> texts = tp::inputTexts(bed.store.get(), bed.order);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0).name, QStringLiteral("методика.txt"));
        // Trimmed, so the comparison does not depend on white space around the extracted text.
        QCOMPARE(texts.at(0).text.trimmed(), QStringLiteral("Концепция и подход"));
        QCOMPARE(texts.at(1).name, QStringLiteral("указания.txt"));
        QVERIFY(tp::inputTexts(bed.store.get(), QStringLiteral("няма")).isEmpty());
        QCOMPARE(tp::grafikDir(bed.store.get(), bed.order),
                 bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/grafik"));
        QVERIFY(tp::grafikDir(nullptr, bed.order).isEmpty());
    }

    // The key experts of the schedule, each once, reach the map check.
    void expertsOfTheSchedule()
    {
        TpToolsBed bed;
        bed.writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Ключов екип\nТекст.\n"));
        // The same expert is written with doubled spaces in one task and single spaces in the
        // other, next to a blank entry and names with outer spaces. The names have to be
        // normalised before duplicates can be recognised.
        bed.writeOrderFile(
            QStringLiteral("документи/тп/grafik/schedule.json"),
            R"({"zadachi":[{"n":1,"ime":"Изкоп","eksperti":"Технически ръководител;Инженер  по  качеството"},
                           {"n":2,"ime":"Насип","eksperti":" ;Инженер по качеството; Технически ръководител "}]})");
        // The map has a topic for one of the two experts, so only the other may be reported.
        const tp::Map map = tp::parseMap(
            QStringLiteral("## Ключов екип\nизискване: 1\n- Технически ръководител → ново: свое\n"));
        const QList<tp::Issue> issues = tp::checkMapInOrder(bed.store.get(), bed.order, map, {});
        QString messages;
        for (const tp::Issue &i : issues)
            messages += i.message + QLatin1Char('\n');
        QVERIFY2(messages.contains(QStringLiteral("„Инженер по качеството“")), qPrintable(messages));
        QVERIFY2(!messages.contains(QStringLiteral("„Технически ръководител“")), qPrintable(messages));
        // Two tasks name this expert in two spellings, and one message is expected.
        QCOMPARE(messages.count(QStringLiteral("„Инженер по качеството“")), 1);
    }

    // The chapter is checked against the requirement of its number, and its
    // includes are looked up in the proposal's folders.
    void chapterControl()
    {
        TpToolsBed bed;
        bed.writeDoc(QStringLiteral("tp/iziskvania"), oneRequirement());
        bed.writeOrderFile(QStringLiteral("документи/тп/glavi/ima.md"), "текст");
        const QString body = QStringLiteral("\n{{vkluchi: ima.md}}\n\n{{vkluchi: nyama.md}}\n\n"
                                            "{{tablica: ⟦ТАБЛИЦА⟧.json}}\n");
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Друго заглавие\n") + body);
        // The text is the same as in chapter 1, but there is no requirement 2 to compare the title
        // with. The title issue therefore appears for the first chapter only.
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Друго заглавие\n") + body);
        const tp::ChapterControl first =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), true);
        QCOMPARE(codes(first.issues), (QStringList{"chapter-title@1", "chapter-include@5"}));
        QCOMPARE(first.issues.last().message,
                 QStringLiteral("„nyama.md“ го няма — таблиците и текстовете се генерират от графика "
                                "(import_schedule, schedule_table)."));
        const tp::ChapterControl beyond =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-02"), true);
        QCOMPARE(codes(beyond.issues), QStringList{"chapter-include@5"});
        QCOMPARE(beyond.markers, 1);
        // The missing include and the open marker keep the chapter from being ready.
        QVERIFY(!beyond.ready());
        const tp::ChapterControl missing =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-05"), true);
        // A chapter that is not stored gives an empty control with no issues, so an empty issue
        // list alone does not show that the chapter exists.
        QCOMPARE(missing.chars, 0);
        QVERIFY(missing.issues.isEmpty());
    }
};
ZMO_TEST(TestOrderContent)

#include "tst_ordercontent.moc"
