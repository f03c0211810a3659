/*
 * Tests what happens to a check report after the rules have run: adjustReport drops, rewords,
 * softens or hardens findings in place, and checkOrder stores the outcome. The adjustment tests
 * fill a CheckReport by hand, set up the order as imported or as a variant, and look at the
 * changed issues. The recording tests run checkOrder and read back the files it leaves in the
 * proposal folder. Whether the order is imported depends on a file that markImported writes, so
 * that call must come before the step it should affect.
 */
#include "docxfixture.h"

#include "core/clock.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/volume.h"
#include "resources/shabloni/shabloni.h"
#include "support/testmain.h"
#include "tp/checks/ordercheck/orderbed.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// Suffix expected on an error of the program's own rules once an imported proposal turns it into a
// warning.
const QString kReview = QStringLiteral(" (правило за ТП, писано в програмата — за преглед)");

// This file in the proposal folder is what makes the order an imported one. Its source text comes
// back later in the stored result.
void markImported(const OrderBed &bed)
{
    bed.putProposalFile(QStringLiteral("vnos/vnos.json"),
                        R"({"assign": {}, "format": "pdf", "source": "ТП на фирмата"})");
}

// Document and line are fixed because the adjustment tests vary just the severity, the code and
// the message.
tp::CheckIssue finding(bool error, const QString &code, const QString &message)
{
    return tp::CheckIssue{error, QStringLiteral("tp/glava-01"), 3, code, message};
}

// One chapter is enough: the imported rules search its text for the names and numbers of
// activities and bill items.
tp::CheckInput chaptersInput(const QString &text)
{
    tp::CheckInput input;
    input.chapters << tp::ChapterEntry{QStringLiteral("tp/glava-01"), text, 0, 0, {}};
    return input;
}

QString proposalFile(const OrderBed &bed, const QString &name)
{
    return bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/") + name;
}

// A file that cannot be opened gives an empty object, so the comparisons in the caller fail with a
// readable message.
QJsonObject storedResult(const OrderBed &bed)
{
    QFile f(proposalFile(bed, QStringLiteral("proverka.json")));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// The test order without a page minimum, so that only the rule under test
// adds findings.
void noMinimum(const OrderBed &bed)
{
    bed.setParams({{QStringLiteral("Минимум страници на ТП"), QStringLiteral("0")}});
}

} // namespace

class TestCheckRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An imported proposal: its own rules for review, the figure numbering
    // of its source dropped.
    void importedOwnRules()
    {
        OrderBed bed;
        markImported(bed);
        tp::CheckReport report;
        report.issues << finding(true, QStringLiteral("card-depth"), QStringLiteral("Картата е плитка."))
                      << finding(false, QStringLiteral("card-depth"), QStringLiteral("Предупреждение."))
                      << finding(true, QStringLiteral("syntax"), QStringLiteral("Снимка без номер на фигура."))
                      << finding(true, QStringLiteral("syntax"), QStringLiteral("Друг синтаксис."))
                      << finding(true, QStringLiteral("heading-jump"), QStringLiteral("Скок."));
        // Five findings go in and four come out. The figure-number one is removed, so the findings
        // after it move up by one place.
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(QStringLiteral("# Глава\n")), report);
        QCOMPARE(report.issues.size(), 4);
        QVERIFY(!report.issues.at(0).error);
        QCOMPARE(report.issues.at(0).message, QStringLiteral("Картата е плитка.") + kReview);
        // A finding that was a warning already keeps its text, even under the same code; the
        // suffix goes with the change of severity.
        QCOMPARE(report.issues.at(1).message, QStringLiteral("Предупреждение."));
        // This one shares the code "syntax" with the dropped finding, so the message decides which
        // of the two goes.
        QCOMPARE(report.issues.at(2).message, QStringLiteral("Друг синтаксис."));
        QVERIFY(report.issues.at(3).error); // not one of the program's own rules
        QVERIFY(withCode(report.issues, QStringLiteral("volume-pages")).isEmpty());
    }

    // An uncovered activity is dropped when the chapter cites its number or holds its name in
    // plain words. Otherwise the finding stays with a longer message that says both were looked
    // for.
    void importedPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept"); // empty: dropped
        // The finding carries both the name and the number, and the rewritten form below keeps
        // them: № 12 becomes "дейност № 12 от графика".
        const QString uncovered = QStringLiteral("„Полагане на бетон в основи“ (№ 12) не е описана.");
        const QString rewritten = QStringLiteral("„Полагане на бетон в основи“ (дейност № 12 от графика) не е описана в "
                                                 "ТП — нито наименованието, нито номерът ѝ се срещат в текста.");
        // The number is found despite the capital letter and with no space after the sign.
        QTest::newRow("number cited") << QStringLiteral("По Дейност №12 се полага бетон.") << uncovered << QString();
        // 123 begins with 12 but is another activity, so a digit right after the number rules the
        // match out.
        QTest::newRow("number followed by a digit") << QStringLiteral("дейност № 123") << uncovered << rewritten;
        // Letter case and punctuation are ignored when the name is compared: the capitals and the
        // comma do not prevent the match.
        QTest::newRow("name in plain words")
            << QStringLiteral("ПОЛАГАНЕ на бетон, в основи.") << uncovered << QString();
        // The chapter holds this name word for word and the finding still stays: a name this short
        // proves nothing, and № 4 is not cited either.
        QTest::newRow("short name is not matched")
            << QStringLiteral("Изкоп ръчен") << QStringLiteral("„Изкоп ръчен“ (№ 4) липсва.")
            << QStringLiteral("„Изкоп ръчен“ (дейност № 4 от графика) не е описана в ТП — нито наименованието, нито "
                              "номерът ѝ се срещат в текста.");
    }

    void importedPositions()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        OrderBed bed;
        markImported(bed);
        tp::CheckReport report;
        report.issues << finding(true, QStringLiteral("position-uncovered"), message);
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(text), report);
        QCOMPARE(messagesOrEmpty(report), kept);
    }

    // The same idea for items of the bill: a cited position number drops the finding. The
    // separators "поз." and "позиция №" both count as a citation.
    void importedBill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("number cited") << QStringLiteral("Виж поз. 3.2 от КСС.") << true;
        QTest::newRow("cited as позиция №") << QStringLiteral("позиция № 3.2") << true;
        // 3.21 is a different row of the bill, so it must not count as a citation of 3.2.
        QTest::newRow("a longer number") << QStringLiteral("Виж поз. 3.21 от КСС.") << false;
        QTest::newRow("not cited") << QStringLiteral("Бетон.") << false;
    }

    void importedBill()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropped);
        OrderBed bed;
        markImported(bed);
        // The finding holds no number, so it has to come from this table. The row's name is longer
        // than the quoted one („… под бордюри“ against "… под бордюри и ивици"), so the row is
        // found by the beginning of its name, which yields 3.2.
        bed.addFile(QStringLiteral("КСС.csv"),
                    QStringLiteral("№;Наименование;Мярка;Количество\n3.2;Направа на бетонова основа под бордюри "
                                   "и ивици;м3;10\n3.21;Друго;м2;4\n").toUtf8());
        tp::CheckReport report;
        report.issues << finding(true, QStringLiteral("kss-uncovered"),
                                 QStringLiteral("„Направа на бетонова основа под бордюри“ не е в ТП."));
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(text), report);
        QCOMPARE(messagesOrEmpty(report),
                 dropped ? QString()
                         : QStringLiteral("„Направа на бетонова основа под бордюри“ от КСС не е описана в ТП — нито "
                                          "наименованието, нито номерът на позицията се срещат в текста."));
    }

    // The fast variant: the client's own spelling stays as a warning, and
    // volume warnings of a proposal written here become errors.
    void fastVariant()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Вид на ТП"), QStringLiteral("вариант Б")}});
        // The client's document spells the two words that the findings below complain about, CEMEX
        // and B25.
        bed.addInput(QStringLiteral("Указания.pdf"), QStringLiteral("Марка CEMEX и бетон B25."));
        tp::CheckReport report;
        // Well above the 430000 characters of the page minimum, so no volume finding joins the
        // four given ones and the indexes below hold.
        report.chars = 500000;
        report.issues << finding(true, QStringLiteral("latinica"), QStringLiteral("„CEMEX“ е с латински букви."))
                      << finding(true, QStringLiteral("latinica"), QStringLiteral("„Cemex“ е с латински букви."))
                      << finding(true, QStringLiteral("x"), QStringLiteral("Смесени азбуки в думата: „B25“."))
                      << finding(false, QStringLiteral("topic-volume"), QStringLiteral("Темата е кратка."));
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(QStringLiteral("# Глава\n")), report);
        const QString client = QStringLiteral(" — изписването е на Възложителя (точно така е в документите на "
                                              "поръчката): остава дословно.");
        QVERIFY(!report.issues.at(0).error);
        QCOMPARE(report.issues.at(0).message, QStringLiteral("„CEMEX“ е с латински букви.") + client);
        // „Cemex“ differs from the client's CEMEX in letter case alone and remains an error: the
        // spelling must match exactly.
        QVERIFY(report.issues.at(1).error);
        // The code here is just "x", and the finding is softened like the first one, with the same
        // explanation at its end.
        QVERIFY(!report.issues.at(2).error);
        QVERIFY(report.issues.at(2).message.endsWith(client));
        // The opposite direction: a warning about volume is raised to an error and gets the
        // explanation from obemPoyasnenie().
        QVERIFY(report.issues.at(3).error);
        QCOMPARE(report.issues.at(3).message, QStringLiteral("Темата е кратка.") + tp::obemPoyasnenie());

        // The same order, now imported: its volume warning is left a warning, since the stricter
        // rule holds for proposals written here.
        markImported(bed);
        report.issues = {finding(false, QStringLiteral("topic-volume"), QStringLiteral("Темата е кратка."))};
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(QStringLiteral("# Глава\n")), report);
        QVERIFY(!report.issues.at(0).error);
    }

    // The limit itself is enough: 430000 characters pass and 429999 do not. An imported proposal
    // has no minimum, however short it is.
    void minimumVolume_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("found");
        QTest::newRow("just below") << 429999 << false << true;
        QTest::newRow("at the minimum") << 430000 << false << false;
        QTest::newRow("imported") << 1000 << true << false;
    }

    void minimumVolume()
    {
        QFETCH(int, chars);
        QFETCH(bool, imported);
        QFETCH(bool, found);
        OrderBed bed;
        if (imported)
            markImported(bed);
        tp::CheckReport report;
        report.chars = chars;
        tp::adjustReport(bed.store.get(), bed.order, chaptersInput(QStringLiteral("# Глава\n")), report);
        const QList<tp::CheckIssue> pages = withCode(report.issues, QStringLiteral("volume-pages"));
        QCOMPARE(pages.size(), found ? 1 : 0);
        if (!found)
            return;
        QVERIFY(pages.first().error);
        QVERIFY(pages.first().doc.isEmpty());
        QCOMPARE(pages.first().line, 0);
        // The message estimates about 210 pages and still reports a shortfall against 200: what is
        // compared is the number of characters, not the estimate.
        QVERIFY2(pages.first().message.startsWith(QStringLiteral(
                     "Обемът е 429999 знака (около 210 страници) — под минимума: за да е сглобеният документ поне "
                     "200 страници, трябват поне 430 хил. знака. Техническото предложение не пада под него.")),
                 qPrintable(pages.first().message));
        QVERIFY(pages.first().message.endsWith(QStringLiteral(
            "Друг минимум задава само потребителят — „Минимум страници на ТП“ в параметрите на поръчката.")));
    }

    // A full run records the report and the result and tells the views; a
    // quiet run leaves nothing and says nothing, even with a template.
    void recording()
    {
        OrderBed bed;
        noMinimum(bed);
        // A fixed clock lets the recorded moment be compared exactly, with seconds in the JSON and
        // to the minute in the report.
        zclock::Override clock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); });
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nТекст.\n"));
        QFile tpl(shabloni::builtinTemplatePath());
        QVERIFY(tpl.open(QIODevice::ReadOnly));
        const QByteArray templateBytes = tpl.readAll();
        // The spy is attached after the chapter is written, so it counts just the signals of the
        // two check runs.
        QSignalSpy changed(bed.store.get(), &OrderStore::orderChanged);

        // The last argument is the switch between quiet and recorded. The template is passed in
        // both runs, so the missing document here is due to the quiet mode and not to a missing
        // template.
        const tp::CheckReport quiet = tp::checkOrder(bed.store.get(), bed.order, {}, templateBytes, false);
        QVERIFY(!quiet.docx);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(proposalFile(bed, QStringLiteral("proverka.json"))));
        QVERIFY(!QFile::exists(proposalFile(bed, QStringLiteral("otchet-proverka.md"))));
        QVERIFY(!QFile::exists(proposalFile(bed, QStringLiteral("proverka"))));

        const tp::CheckReport full = tp::checkOrder(bed.store.get(), bed.order, {}, templateBytes, true);
        QVERIFY(full.docx);
        // The run leaves several files but emits one signal, with the order as its argument.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), bed.order);
        const QJsonObject stored = storedResult(bed);
        QCOMPARE(stored.value(QStringLiteral("time")).toString(), QStringLiteral("2026-03-04T09:05:07"));
        // The result keeps the version of the chapter, 1 after a single write, next to one for the
        // parameters. This shows what state of the order was checked.
        QCOMPARE(stored.value(QStringLiteral("versions")).toObject().value(QStringLiteral("tp/glava-01")).toInt(), 1);
        QVERIFY(stored.value(QStringLiteral("versions")).toObject().contains(QStringLiteral("params")));
        QCOMPARE(stored.value(QStringLiteral("errors")).toInt(), full.errors());
        QVERIFY(stored.value(QStringLiteral("docx")).toBool());
        // Staleness is not stored: lastCheck adds it on reading, when the order may have changed
        // since.
        QVERIFY(!stored.contains(QStringLiteral("stale")));
        QVERIFY(!stored.contains(QStringLiteral("imported")));
        QFile md(proposalFile(bed, QStringLiteral("otchet-proverka.md")));
        QVERIFY(md.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(md.readAll()).contains(QStringLiteral("04.03.2026 09:05 · глави: 1")));
    }

    // A new order without a proposal folder records too; an imported one
    // names its source.
    void recordingNewAndImported()
    {
        OrderBed bed;
        noMinimum(bed);
        // An empty template means no .docx is built, yet the result and the report are recorded.
        const tp::CheckReport fresh = tp::checkOrder(bed.store.get(), bed.order, {}, QByteArray(), true);
        QVERIFY(!fresh.docx);
        QVERIFY(storedResult(bed).contains(QStringLiteral("time")));
        QVERIFY(QFile::exists(proposalFile(bed, QStringLiteral("otchet-proverka.md"))));
        markImported(bed);
        // The second run replaces the stored result. The order still has no chapters, which does
        // not stop it from being recorded.
        QVERIFY(tp::checkOrder(bed.store.get(), bed.order, {}, QByteArray(), true).chapters == 0);
        QCOMPARE(storedResult(bed).value(QStringLiteral("imported")).toString(), QStringLiteral("ТП на фирмата"));
    }

private:
    // Both callers put in a single finding, so its message stands for the whole report and an
    // empty string means the finding was dropped.
    static QString messagesOrEmpty(const tp::CheckReport &report)
    {
        if (report.issues.isEmpty())
            return QString();
        return report.issues.first().message;
    }
};

ZMO_TEST(TestCheckRecord)

#include "tst_checkrecord.moc"
