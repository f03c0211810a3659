/*
 * Puts write_map through the executor and follows a map text to its outcome: a refusal that leaves
 * the stored version alone, or a new version with a report that asks for approval. The tool reads
 * the order around the map, so the tests first set the variant parameter, then write the
 * requirements, and where needed add schedule files, an older map or a written chapter. Errors
 * stop the write, while warnings are added to the report of a map that was stored.
 */
#include "tptoolsbed.h"

#include "support/testmain.h"

#include <QTest>

namespace {

// The base version is the one the new text starts from: 0 while no map is stored, 1 when replacing
// the first one.
QJsonObject mapCall(const QString &text, int base)
{
    return QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("base_version"), base}};
}

const QString kMap = QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n");

// Two requirements, and a map whose chapter 2 takes two variants.
QString twoRequirements()
{
    // Requirements are numbered by their order, so the added heading becomes requirement 2.
    return oneRequirement() + QStringLiteral("# Организация на работата\nТекст.\n");
}
QString twoChapters(const QString &secondTopics)
{
    return QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n"
                          "## Организация на работата\nизискване: 2\n")
           + secondTopics;
}
// One base variant in each topic, so a case can take the variant from one topic and leave the
// other whole.
const QString kStoredTopics =
    QStringLiteral("- Качество → база: 87\n- Снабдяване → база: 412\n");

} // namespace

class TestMapTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void variantAndRequirementsFirst()
    {
        TpToolsBed bed;
        // Without a variant only the user's own chat is sent to choose it.
        ToolResult r = bed.run(QStringLiteral("write_map"), mapCall(kMap, 0));
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Не е избран вариант на техническото предложение.")));
        // The scope makes this a sub-agent's call. It gets past the variant question and stops at
        // the next condition, the missing requirements.
        r = bed.run(QStringLiteral("write_map"), mapCall(kMap, 0),
                    QJsonObject{{QStringLiteral("chapter"), QStringLiteral("tp/glava-01")}});
        QCOMPARE(r.text, QStringLiteral("Картата не е записана:\n- ред 1: Няма изисквания "
                                        "(tp/iziskvania) — картата се прави по тях: първо "
                                        "write_requirements."));
        // Neither of the two refused calls may leave a map behind.
        QCOMPARE(bed.version(QStringLiteral("tp/karta")), 0);
    }

    void writesAndAsksForApproval()
    {
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант А")});
        bed.writeDoc(QStringLiteral("tp/iziskvania"), oneRequirement());
        const ToolResult r = bed.run(QStringLiteral("write_map"), mapCall(kMap, 0));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The report counts chapters, topics and sources by kind. The only source in kMap is a new
        // text, hence 1 for that kind and 0 for the other three.
        QCOMPARE(r.text, QStringLiteral(
                             "Картата е записана (версия 1): 1 глава, 1 тема; източници — основа 0, "
                             "база 0, график 0, ново 1.\nКартата НЕ е одобрена. Тя се вижда в десния "
                             "панел — опиши я накратко на потребителя и поискай одобрение с "
                             "request_approval (document: tp/karta, version: 1). Главите се пишат "
                             "само след одобрението."));
        QCOMPARE(r.detail, QStringLiteral("версия 1 · 1 глава · 1 тема · чака одобрение"));
        QCOMPARE(r.lines, QStringList{QStringLiteral("Концепция и подход (изискване 1) — 1 тема")});
    }

    // A stage table the imported schedule lacks is a warning, and only once
    // a schedule has been imported.
    void stageTables_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("warning");
        const QString missing = QStringLiteral("Внимание:\n- ред 4: „график: ETAP-3.md“ — такава "
                                               "таблица няма; етапите са etap-1, etap-2…, а таблица "
                                               "на група се прави с schedule_table.\n");
        // The name is recognised as a stage in capitals and with an extension. The next row uses
        // the same source without a schedule and expects silence.
        QTest::newRow("missing") << QStringLiteral("ETAP-3.md") << true << missing;
        QTest::newRow("no schedule") << QStringLiteral("ETAP-3.md") << false << QString();
        // Named without an extension, the stage still matches the etap-1.json written below.
        QTest::newRow("present") << QStringLiteral("etap-1") << true << QString();
        // A file whose name does not follow the stage pattern is not looked up, so its absence
        // gives no warning.
        QTest::newRow("not a stage") << QStringLiteral("legenda.md") << true << QString();
    }
    void stageTables()
    {
        QFETCH(QString, source);
        QFETCH(bool, imported);
        QFETCH(QString, warning);
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант А")});
        bed.writeDoc(QStringLiteral("tp/iziskvania"), oneRequirement());
        if (imported) {
            // Empty objects are enough, since the rows depend on which files exist and not on what
            // they hold.
            bed.writeOrderFile(QStringLiteral("документи/тп/grafik/grafik.json"), "{}");
            bed.writeOrderFile(QStringLiteral("документи/тп/grafik/etap-1.json"), "{}");
        }
        const ToolResult r = bed.run(QStringLiteral("write_map"),
                                     mapCall(kMap + QStringLiteral("- Етапи → график: ") + source, 0));
        // The map is stored in each row: a missing stage table only warns.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text.contains(QStringLiteral("Внимание:")), !warning.isEmpty());
        if (!warning.isEmpty())
            QVERIFY2(r.text.contains(QStringLiteral("ново 1.\n") + warning), qPrintable(r.text));
    }

    // A written chapter keeps every base variant the stored map gave it, or
    // gets another one in the same topic.
    void baseGuard_data()
    {
        QTest::addColumn<QString>("topics");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("refusal");
        // The placeholder takes the new number of base variants in chapter 2, which the message
        // sets against the 2 of the stored map.
        const QString dropped87 = QStringLiteral(
            "Картата не е записана: маха материал от базата от вече написана глава — глава 2: от 2 "
            "на %1 от базата — база: 87 („Качество“). Картата на написана глава не се "
            "изтънява: материалът се пренася в главата и се преразказва. Вариант, който не е за "
            "тази поръчка, се заменя с друг от базата („база: N“ за същата тема) — не с „ново“.");
        // Variant 87 gives way to a new text and only 412 is left, so the chapter goes from 2 to
        // 1.
        QTest::newRow("dropped") << QStringLiteral("- Качество → ново: свое\n- Снабдяване → база: 412\n")
                                 << true << dropped87.arg(QStringLiteral("1 вариант"));
        // The total grows from 2 to 3 and the map is still refused, because 90 and 91 stand under
        // another topic and the topic that lost 87 has no base variant left. The comparison goes
        // by topic, not by total.
        QTest::newRow("dropped for two others")
            << QStringLiteral("- Качество → ново: свое\n- Снабдяване → база: 412; база: 90; база: 91\n")
            << true << dropped87.arg(QStringLiteral("3 варианта"));
        // Variant 90 takes the place of 87 under the same topic, which is the allowed way to
        // change a variant.
        QTest::newRow("replaced in its topic")
            << QStringLiteral("- Качество → база: 90\n- Снабдяване → база: 412\n") << true << QString();
        QTest::newRow("twice counts once")
            << QStringLiteral("- Качество → база: 87; база: 87\n- Снабдяване → база: 412\n") << true
            << QString();
        // The topics are those of the first row. Only the missing chapter text makes the
        // difference, as there is no written material to lose yet.
        QTest::newRow("chapter not written")
            << QStringLiteral("- Качество → ново: свое\n- Снабдяване → база: 412\n") << false << QString();
    }
    void baseGuard()
    {
        QFETCH(QString, topics);
        QFETCH(bool, written);
        QFETCH(QString, refusal);
        TpToolsBed bed;
        // Variant B always takes its material from the base.
        bed.setParams({QStringLiteral("Вид на ТП: вариант Б")});
        bed.writeDoc(QStringLiteral("tp/iziskvania"), twoRequirements());
        // Stored directly as version 1, which is why the call below names 1 as its base.
        bed.writeDoc(QStringLiteral("tp/karta"), twoChapters(kStoredTopics));
        // The stored document is what makes chapter 2 count as written.
        if (written)
            bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Организация на работата\n\nТекст.\n"));
        const ToolResult r = bed.run(QStringLiteral("write_map"), mapCall(twoChapters(topics), 1));
        if (refusal.isEmpty()) {
            QVERIFY2(!r.isError, qPrintable(r.text));
            QCOMPARE(bed.version(QStringLiteral("tp/karta")), 2);
        } else {
            // A refusal leaves the older map in place at version 1, while an accepted map becomes
            // version 2.
            QCOMPARE(r.text, refusal);
            QCOMPARE(bed.version(QStringLiteral("tp/karta")), 1);
        }
    }

    void errorsAndWarningsOfTheCheck()
    {
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант А")});
        bed.writeDoc(QStringLiteral("tp/iziskvania"), twoRequirements());
        // Requirement 2 uncovered is an error; a variant the base lacks a warning.
        ToolResult r = bed.run(QStringLiteral("write_map"),
                               mapCall(kMap + QStringLiteral("- Ред → база: 5000\n"), 0));
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Картата не е записана:\n- ред ")));
        // A refused map lists its errors only; the warning about variant 5000 waits until the map
        // can be stored.
        QVERIFY(!r.text.contains(QStringLiteral("Вариант 5000 няма в базата.")));
        r = bed.run(QStringLiteral("write_map"),
                    mapCall(twoChapters(kStoredTopics + QStringLiteral("- Ред → база: 5000\n")), 0));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Внимание:\n- ред 8: Вариант 5000 няма в базата.\n")));
    }
};
ZMO_TEST(TestMapTool)

#include "tst_maptool.moc"
