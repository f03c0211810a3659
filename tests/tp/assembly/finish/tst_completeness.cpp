/*
 * Checks, text for text, what writeCompleteness makes of a proposal: the list of remaining tasks
 * it returns, the Markdown report otchet-palnota.md and the record izhod.json. Each test fills a
 * FinishBed with documents or side files as needed, passes hand-made assembly and check results,
 * and compares the returned list or the files read back. Figures therefore have two sources:
 * counts set directly in the result structs, and values worked out from files in the bed. Those
 * files have to exist before the call, because the call reads them.
 */
#include "core/clock.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/checks/completeness.h"
#include "finishbed.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace palnotatest {

// Opens the list even when nothing is wrong, so positions in tasksInOrder count from it: this hint
// is index 0 and the regime B task is index 5.
const QString kWordHint = QStringLiteral(
    "Отворете файла в Word → Ctrl+A → F9: обновяват се съдържанието и номерата на заглавията, фигурите и таблиците.");
// These three close the list, in this order, whatever else was found. noSource depends on their
// number: it takes the task at size() - 4, the last one before them, so a fourth fixed sentence
// would need that offset changed too.
const QStringList kFixed{
    QStringLiteral("Сверете цитираните нормативни актове в dv.parliament.bg и EUR-Lex (актуалните редакции)."),
    QStringLiteral("Сверете организационната схема и диаграмите (генерирани от графика) с действителната "
                   "структура на фирмата."),
    QStringLiteral("Подпис и печат на участника, датата — според образеца на Възложителя.")};
// Expected when rezhim-b.json is absent. A file with problemi 0 gives no task, and one with
// problemi 2 gives another sentence in the same place of the list.
const QString kNoRegimeB =
    QStringLiteral("Режим Б на uroci-ot-protokoli (контролният лист преди подаване) не е минат.");

// Single-digit month, day, hour, minute and second make the zero padding visible: 04.03.2026 05:06
// in the report, 2026-03-04T05:06:07 in the record.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
}

// The message can be the same for all issues because no expected text contains it. The tasks
// depend on the severity, the code and, for no-source, the document and line.
tp::CheckIssue issue(bool error, const QString &doc, int line, const QString &code)
{
    return {error, doc, line, code, QStringLiteral("съобщение")};
}

// split keeps empty lines, so a heading's index plus a fixed offset reaches its content: +1 is the
// blank line, +2 the first list item. The newline that ends the report adds one empty string at
// the end.
QStringList reportLines(const FinishBed &bed)
{
    return bed.readTp(QStringLiteral("otchet-palnota.md")).split(QLatin1Char('\n'));
}

} // namespace palnotatest

// The completeness report, the output record and the remaining tasks.
class TestCompleteness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanProposal()
    {
        // Must be in place before the call, since both written files carry the time. The other
        // tests compare no time and do without it.
        zclock::Override clock(&palnotatest::fixedNow);
        FinishBed bed;
        // Zero problems means the regime B step is done and adds no task. Without this file the
        // list would gain kNoRegimeB and the exact comparison below would fail.
        bed.writeTp(QStringLiteral("rezhim-b.json"), "{\"problemi\": 0}");
        tp::AssembleResult a;
        // The five counts all differ, so two numbers swapped in the report line would be noticed.
        a.chapters = 2;
        a.headings = 5;
        a.paragraphs = 7;
        a.images = 1;
        a.tables = 3;
        tp::CheckReport c;
        c.chars = 1000;
        // The spy has to be connected before the call. Two files are written, yet a single
        // orderChanged is expected.
        QSignalSpy changed(bed.store.get(), &OrderStore::orderChanged);
        const QStringList tasks = tp::writeCompleteness(bed.store.get(), bed.order, a, c, QStringLiteral("/x/ТП.docx"));
        QCOMPARE(tasks, QStringList{palnotatest::kWordHint} + palnotatest::kFixed);
        QCOMPARE(changed.count(), 1);
        // The comparison covers the whole file, so it also proves that the sections on acts,
        // material and requirements are left out here, not printed empty. The check line is index
        // 5, which share relies on.
        QStringList expected{QStringLiteral("# Отчет за пълнота на техническото предложение"), QString(),
                             QStringLiteral("04.03.2026 05:06 · записано в: /x/ТП.docx"), QString(),
                             QStringLiteral("Глави: 2 · заглавия: 5 · абзаци: 7 · снимки: 1 · таблици: 3"),
                             QStringLiteral("Проверка: 0 ГРЕШКИ, 0 ВНИМАНИЕ · знаци 1000 · снимки на основата в ТП: 0 от 0"),
                             QString(), QStringLiteral("## Какво остава от ваша страна"), QString()};
        for (const QString &t : tasks)
            expected << QStringLiteral("- ") + t;
        QCOMPARE(bed.readTp(QStringLiteral("otchet-palnota.md")), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));

        const QJsonObject record = QJsonDocument::fromJson(bed.readTp(QStringLiteral("izhod.json")).toUtf8()).object();
        // QJsonObject returns its keys sorted, so this fixes which fields exist and not the order
        // in which they were set.
        QCOMPARE(record.keys(), QStringList({"chapters", "errors", "file", "images", "remain", "tables", "time"}));
        QCOMPARE(record.value("time").toString(), QStringLiteral("2026-03-04T05:06:07"));
        QCOMPARE(record.value("file").toString(), QStringLiteral("/x/ТП.docx"));
        QCOMPARE(record.value("tables").toInt(), 3);
        // One Word hint plus the three fixed sentences.
        QCOMPARE(record.value("remain").toArray().size(), 4);
        QVERIFY(bed.readTp(QStringLiteral("izhod.json")).contains(QStringLiteral("\n    \"chapters\": 2,")));
    }

    // Sets off many conditions in one run, so a single comparison fixes both the wording and the
    // order of the tasks. A new kind of task must be given its place here.
    void tasksInOrder()
    {
        FinishBed bed;
        // 11 characters with the space plus 89 repeated letters make 100. The task quotes the
        // first 90, so the cut falls inside the run of letters.
        const QString declaration = QStringLiteral("Декларация ") + QStringLiteral("д").repeated(89);
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# ") + declaration + QStringLiteral("\n\nТекст.\n"));
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Информация по чл. 102 от ЗОП\n\nТекст.\n"));
        bed.writeTp(QStringLiteral("rezhim-b.json"), "{\"problemi\": 2}");
        tp::AssembleResult a;
        a.markersLeft = 3;
        a.warnings = {QStringLiteral("снимката a.png е два пъти")};
        tp::CheckReport c;
        // Severity and code are counted separately. The first issue is one of the 2 errors and
        // also the 1 line of foreign content; chapter-volume counts only as an error; no-source is
        // the 1 warning and also gets a task of its own, in the singular form.
        c.issues = {palnotatest::issue(true, "tp/glava-01", 4, "foreign-scope"),
                    palnotatest::issue(true, "tp/glava-01", 5, "chapter-volume"),
                    palnotatest::issue(false, "tp/glava-02", 2, "no-source")};
        // 5 pictures in the base less 2 used leaves the 3 named in the task.
        c.osnovaImages = 5;
        c.usedImages = 2;
        const QStringList tasks = tp::writeCompleteness(bed.store.get(), bed.order, a, c, QStringLiteral("x.docx"));
        const QStringList expected = QStringList{
            palnotatest::kWordHint,
            QStringLiteral("Проверката има 2 ГРЕШКИ — ТП е записано по ваше изрично потвърждение; поправете ги преди "
                           "подаване (панел „Проверка“)."),
            QStringLiteral("Прегледайте 1 точка ВНИМАНИЕ от проверката."),
            QStringLiteral("В текста има 3 маркера ⟦…⟧ — фактите от стария обект трябва да се сверят и махнат."),
            QStringLiteral("Остава чуждо съдържание: 1 ред (видове работи извън КСС, задължения извън договора, факти на "
                           "чужд обект) — указанията: ТП, което не е насочено към поръчката, се отстранява."),
            QStringLiteral("Режим Б има уроци с проблем — вижте документи/тп/rezhim-b.md."),
            QStringLiteral("Сглобяването: снимката a.png е два пъти"),
            QStringLiteral("3 снимки на основата не са в ТП — добавете ги под стъпките им или ги отбележете като "
                           "неприложими."),
            QStringLiteral("В ЦАИС ЕОП отговорете „Да“ на „%1“ — декларацията е и в техническото предложение.")
                .arg(declaration.left(90)),
            QStringLiteral("В ЦАИС ЕОП отговорете на „Информация по чл. 102 от ЗОП“ — „Не“, ако няма търговска тайна; "
                           "при „Да“ приложете документа с конфиденциалната информация."),
            QStringLiteral("1 част е написана без вариант в базата (технологията — от модела): прегледайте ги — "
                           "tp/glava-02, ред 2.")} + palnotatest::kFixed;
        QCOMPARE(tasks, expected);
        // The table row carries the whole heading.
        QVERIFY(bed.readTp(QStringLiteral("otchet-palnota.md")).contains(QStringLiteral("\n| %1 | tp/glava-01 | ").arg(declaration)));

        // With the file gone the list keeps its length at this point: the missing-regime sentence
        // takes index 5 and the assembly warning stays at 6.
        QFile::remove(bed.tpDir() + QStringLiteral("/rezhim-b.json"));
        const QStringList without = tp::writeCompleteness(bed.store.get(), bed.order, a, c, QStringLiteral("x.docx"));
        QCOMPARE(without.at(5), palnotatest::kNoRegimeB);
        QCOMPARE(without.at(6), QStringLiteral("Сглобяването: снимката a.png е два пъти"));
    }

    // The two rows stand on either side of the limit on quoted places. Twelve are all listed; with
    // thirteen the list stops after the twelfth and an ellipsis stands for the rest.
    void noSource_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tail");
        QTest::newRow("twelve") << 12 << QStringLiteral("tp/glava-01, ред 12.");
        QTest::newRow("thirteen") << 13 << QStringLiteral("tp/glava-01, ред 12 ….");
    }

    void noSource()
    {
        QFETCH(int, count);
        QFETCH(QString, tail);
        FinishBed bed;
        tp::CheckReport c;
        // Lines are numbered from 1, so the end of the task tells which issue was quoted last.
        for (int i = 1; i <= count; ++i)
            c.issues << palnotatest::issue(false, "tp/glava-01", i, "no-source");
        const QStringList tasks = tp::writeCompleteness(bed.store.get(), bed.order, {}, c, QStringLiteral("x.docx"));
        const QString task = tasks.at(tasks.size() - 4);
        QVERIFY2(task.startsWith(QStringLiteral("%1 части са написани без вариант в базата (технологията — от модела): "
                                                "прегледайте ги — tp/glava-01, ред 1; tp/glava-01, ред 2; ")
                                     .arg(count)),
                 qPrintable(task));
        QVERIFY2(task.endsWith(tail), qPrintable(task));
        // Twelve quoted places need eleven separators. The thirteenth issue adds none, although
        // the count at the start of the task still says 13.
        QCOMPARE(task.count(QStringLiteral("; ")), 11);
    }

    void share_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("text");
        // A base of 0 leaves the percentage out altogether, so nothing is divided by zero.
        QTest::newRow("no base") << 5 << 0 << QStringLiteral("знаци 5 · снимки");
        QTest::newRow("a third") << 1 << 3 << QStringLiteral("знаци 1 (33 % от основата) · снимки");
        QTest::newRow("a half rounds up") << 1 << 2 << QStringLiteral("знаци 1 (50 % от основата) · снимки");
        // 1 of 8 is 12.5 %, shown as 13: an exact half goes up, where rounding to even would give
        // 12.
        QTest::newRow("an eighth") << 1 << 8 << QStringLiteral("знаци 1 (13 % от основата) · снимки");
    }

    void share()
    {
        QFETCH(int, chars);
        QFETCH(int, base);
        QFETCH(QString, text);
        FinishBed bed;
        tp::CheckReport c;
        c.chars = chars;
        c.osnovaChars = base;
        c.acts = {QStringLiteral("ЗУТ")};
        (void)tp::writeCompleteness(bed.store.get(), bed.order, {}, c, QStringLiteral("x.docx"));
        const QStringList lines = palnotatest::reportLines(bed);
        QVERIFY2(lines.at(5).contains(text), qPrintable(lines.at(5)));
        const qsizetype acts = lines.indexOf(QStringLiteral(
            "## Цитирани нормативни актове (проверете в dv.parliament.bg дали са в сила и в коя редакция)"));
        QVERIFY(acts > 0);
        QCOMPARE(lines.at(acts + 2), QStringLiteral("- ЗУТ"));
    }

    // Requirements and chapters are paired by number: the first heading of tp/iziskvania goes with
    // tp/glava-01, and so on. The data covers a full pair, a requirement with no chapter and a
    // chapter with no requirement.
    void requirementRows()
    {
        FinishBed bed;
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
                     QStringLiteral("# Първо изискване\nПълен текст.\n\n# Второ изискване\nТекст.\n\n"
                                    "# Трето | изискване\nТекст.\n"));
        // Both spellings of the marker, in either case, feed the same table cell. The pipe inside
        // the first one would split the Markdown row, so a slash is expected in its place.
        bed.writeDoc(QStringLiteral("tp/glava-01"),
                     QStringLiteral("# Организация\n\nТекст.\n\n<!-- неприложимо: демонтаж | стар -->\n\n"
                                    "<!-- Неприложима: второ -->\n"));
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Втора\n\nТекст.\n"));
        bed.writeDoc(QStringLiteral("tp/glava-05"), QStringLiteral("# Пета глава\n\nТекст.\n"));
        // Only section 3.1 is named as a base below, so its one picture counts and the two under
        // the second heading do not.
        bed.writeDoc(QStringLiteral("tp/osnova-03"),
                     QStringLiteral("# Трета\n\n## Първи\n\n![в](c1.png)\n\n## Втори\n\n![г](d1.png)\n\n![д](e1.png)\n"));
        // Base 12 covers this file and BAZA-12-b.md, whatever the case of the name, but not
        // baza-120.md: the number has to match whole. That makes 1 table and 2 pictures.
        bed.writeTp(QStringLiteral("stari/baza-12.md"), "# Стар\n\n![а](a.png)\n\n| А | Б |\n|---|---|\n| 1 | 2 |\n");
        bed.writeTp(QStringLiteral("stari/BAZA-12-b.md"), "![б](b.png)\n");
        bed.writeTp(QStringLiteral("stari/baza-120.md"), "![в](c.png)\n");
        bed.writeTp(QStringLiteral("izbor.md"),
                    QStringLiteral("## Първо изискване\n| Ранг | Оценка | Вариант |\n|---|---|---|\n"
                                   "| 1 | 72 | `05-x.md` #3 | обяснение |\n| 1 | 90 | `06-y.md` #1 |\n"
                                   "## Трето | изискване\n### Подточка\n| 1 | 50 | `07-z.md` #2 |\n")
                        .toUtf8());
        // The task marked obobshtavashta is left out; the one with bez_nomer false and the empty
        // one count, which gives the 2 positions expected below.
        bed.writeTp(QStringLiteral("grafik/grafik.json"),
                    "{\"zadachi\": [{\"obobshtavashta\": true}, {\"bez_nomer\": false}, {}]}");
        // Characters add up over the calls, 100 + 100 + 50 = 250, while the two spellings of base
        // 12 merge into one name. Its pictures are therefore counted once.
        tp::addChapterBase(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), 100, QStringLiteral("база: 12"));
        tp::addChapterBase(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), 100, QStringLiteral("база 12"));
        tp::addChapterBase(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), 50,
                           QStringLiteral("tp/osnova-03 › 3.1"));
        tp::addChapterBase(bed.store.get(), bed.order, QStringLiteral("tp/glava-02"), 10, QStringLiteral("база: 12"));
        (void)tp::writeCompleteness(bed.store.get(), bed.order, {}, {}, QStringLiteral("x.docx"));
        const QStringList lines = palnotatest::reportLines(bed);

        const qsizetype material = lines.indexOf(QStringLiteral("## Материалът по изисквания (izbor.md — най-високата оценка)"));
        QVERIFY(material > 0);
        // The first row under the heading is taken, with 72, and the later row with 90 is passed
        // over. The blank line after it shows that the rows under the ### subheading add no entry.
        QCOMPARE(lines.at(material + 2), QStringLiteral("- Първо изискване — `05-x.md` #3 (оценка 72)"));
        QCOMPARE(lines.at(material + 3), QString());

        const qsizetype table = lines.indexOf(QStringLiteral("## Пълнота по изисквания"));
        QVERIFY(table > 0);
        // Rows start four lines below the heading, after the blank line, the column titles and the
        // separator.
        const QStringList rows = lines.mid(table + 4, 4);
        QVERIFY2(rows.at(0).startsWith(QStringLiteral("| Първо изискване | tp/glava-01 | база 12, tp/osnova-03 › 3.1 | "
                                                       "250 / ")),
                 qPrintable(rows.at(0)));
        const QStringList first = rows.at(0).split(QStringLiteral(" | "));
        QCOMPARE(first.size(), 9);
        QCOMPARE(first.at(4), QStringLiteral("1 / 0"));       // tables
        // Two pictures from base 12 and one from section 3.1. The number after the slash belongs
        // to the chapter, which has none.
        QCOMPARE(first.at(5), QStringLiteral("3 / 0"));       // pictures
        QCOMPARE(first.at(6), QStringLiteral("2 / 0"));       // positions
        QCOMPARE(first.at(7), QStringLiteral("демонтаж / стар; второ"));
        QVERIFY(rows.at(1).startsWith(QStringLiteral("| Второ изискване | tp/glava-02 | база 12 | 10 / ")));
        QCOMPARE(rows.at(1).split(QStringLiteral(" | ")).at(5), QStringLiteral("2 / 0"));
        // A requirement without a chapter keeps its row, with the remaining cells empty, so the
        // gap stays visible.
        QCOMPARE(rows.at(2), QStringLiteral("| Трето / изискване | — (няма глава) | | | | | | | |"));
        // Chapter 5 lies beyond the three requirements, so it gets a row under its own heading. No
        // base was recorded for it, hence the note and the 0.
        QVERIFY(rows.at(3).startsWith(QStringLiteral("| Пета глава | tp/glava-05 | — (писана без вариант) | 0 / ")));
        QCOMPARE(lines.at(table + 8), QString());
    }
};

ZMO_TEST(TestCompleteness)
#include "tst_completeness.moc"
