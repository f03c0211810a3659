// The check_chapter tool through the executor over an order.
#include "runcheckbed.h"

#include "../../knowledge/base/kbaselibrary.h"
#include "agent/tools/tool.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/filler.h"
#include "support/testmain.h"

#include <QThreadPool>

namespace {

// Wraps the chapter reference unchanged, so tests can pass the loose forms a caller may type, such
// as "1", "glava-1" or "tp/glava-01".
QJsonObject chapterArg(const QString &chapter)
{
    return QJsonObject{{QStringLiteral("chapter"), chapter}};
}

} // namespace

// Every test makes its own RunCheckBed, so orders and files are not shared between tests. The base
// access set in cardPictureListed is not part of the bed and has to be removed by that test.
class TestCheckChapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chapterNotFound_data()
    {
        // The first row cannot be read as a chapter reference, while the second is a valid number
        // with no document behind it. Both must give the same error, quoting the argument as it
        // was typed.
        QTest::addColumn<QString>("chapter");
        QTest::newRow("words") << QStringLiteral("глава 7");
        QTest::newRow("unwritten") << QStringLiteral("7");
    }
    void chapterNotFound()
    {
        QFETCH(QString, chapter);
        RunCheckBed bed;
        const ToolResult r = bed.run(QStringLiteral("check_chapter"), chapterArg(chapter));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма глава „%1“.").arg(chapter));
        // The order is looked for first: with an unknown order the answer is about the chat having
        // no order, not about the missing chapter.
        const ToolResult none = runToolCall(*bed.executor, bed.store.get(), QStringLiteral("няма"),
                                            QStringLiteral("check_chapter"), chapterArg(QStringLiteral("1")));
        QCOMPARE(none.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }

    void cleanChapterIsOneLine()
    {
        RunCheckBed bed;
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\n") + filler(200) + QStringLiteral("\n"));
        const ToolResult r = bed.run(QStringLiteral("check_chapter"), chapterArg(QStringLiteral("glava-1")));
        QVERIFY(!r.isError);
        // The expected summary is computed by the same functions the tool builds on, so the test
        // pins the sentence around it and the version number, not the wording of the summary.
        const QString summary = tp::controlSummary(
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), true));
        QCOMPARE(r.text, QStringLiteral("Контрол на „tp/glava-01“ (версия 1): %1.").arg(summary));
        QCOMPARE(r.detail, summary);

        // Written after the first run, so the next call has to read the file afresh. The 220
        // characters recorded for this chapter are what makes the volume line appear in the
        // answer.
        bed.putProposalFile(QStringLiteral("glavi/kontrol.json"),
                            R"({"tp/glava-01": {"osnovaZnaci": 220, "iztochnici": []}})");
        const int chars =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), true).chars;
        QVERIFY(bed.run(QStringLiteral("check_chapter"), chapterArg(QStringLiteral("1")))
                    .text.contains(QStringLiteral(".\nОбем: %1 знака спрямо 220 от основата.").arg(chars)));
    }

    // Findings in line order, the parser's first on a line; 60 shown.
    void findingsListed()
    {
        RunCheckBed bed;
        bed.write(QStringLiteral("tp/iziskvania"), QStringLiteral("# Организация на работата\n"));
        QString text = QStringLiteral("# Друго\n");
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("\n[МЯСТО ЗА СНИМКА]\n");
        bed.write(QStringLiteral("tp/glava-01"), text);
        const ToolResult r = bed.run(QStringLiteral("check_chapter"), chapterArg(QStringLiteral("tp/glava-01")));
        QVERIFY2(r.text.contains(QStringLiteral("\n61 за решаване:\n- ред 1: Заглавието на главата трябва да "
                                                "е изискването дословно: „Организация на работата“.\n- ред 3: ")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("\n… и още 1")));
        QVERIFY(!r.text.contains(QStringLiteral("текстът на реда")));

        // The fast variant quotes the line of each finding that is not its own.
        bed.fast();
        const ToolResult fast = bed.run(QStringLiteral("check_chapter"), chapterArg(QStringLiteral("1")));
        QVERIFY2(fast.text.contains(QStringLiteral("\n    текстът на реда: [МЯСТО ЗА СНИМКА]")), qPrintable(fast.text));
        QVERIFY(fast.text.contains(QStringLiteral("\n    текстът на реда: # Друго\n")));
    }

    void titles()
    {
        RunCheckBed bed;
        const Tool *tool = bed.registry.find(QStringLiteral("check_chapter"));
        QVERIFY(tool);
        QCOMPARE(tool->title(chapterArg(QStringLiteral("tp/glava-03"))), QStringLiteral("Контрол на tp/glava-03"));
        // A reference that cannot be read leaves the title without a name after the last space;
        // building a title must not fail on bad arguments.
        QCOMPARE(tool->title(chapterArg(QStringLiteral("глава 3"))), QStringLiteral("Контрол на "));
        QCOMPARE(tool->sections(), QStringLiteral("03"));
        const Tool *run = bed.registry.find(QStringLiteral("run_check"));
        QVERIFY(run);
        QCOMPARE(run->title({}), QStringLiteral("Проверка на ТП"));
        QCOMPARE(run->sections(), QStringLiteral("03"));
    }

    // A card without pictures whose kind of work has them in the base.
    void cardPictureListed()
    {
        // The index is handed over by pointer, so the library has to outlive every use of it,
        // including work still running in the thread pool.
        KbaseLibrary lib;
        QVERIFY(lib.index.rebuildNow(lib.root));
        tp::installBaseAccess(&lib.index);
        // Replaces the picture search with a fixed answer: one hit when the query mentions
        // "Изкоп", none otherwise. The test thus does not depend on pictures in the library.
        tp::setBaseImageSearch([](const QString &query, int) {
            QList<tp::BaseImageHit> hits;
            if (query.contains(QStringLiteral("Изкоп")))
                hits << tp::BaseImageHit{QStringLiteral("изкоп"), QStringLiteral("a.jpg"), 1};
            return hits;
        });
        RunCheckBed bed;
        // All eight card parts are present under their own titles with 900 characters each, so the
        // card is complete in structure and the picture is what it lacks.
        QString card = QStringLiteral("# Организация\n\n## Изкоп на траншеи\n\n");
        for (int k = 1; k <= 8; ++k)
            card += QStringLiteral("### ") + tp::cardParts().at(k - 1).title + QStringLiteral("\n\n") + filler(900)
                    + QStringLiteral("\n\n");
        bed.write(QStringLiteral("tp/glava-02"), card);
        const ToolResult r = bed.run(QStringLiteral("check_chapter"), chapterArg(QStringLiteral("2")));
        // Pool work may still be using the index, so it must finish before the access is removed.
        // Both steps come before the check because a failing QVERIFY2 returns at once, which would
        // leave a pointer to the destroyed library installed.
        QThreadPool::globalInstance()->waitForDone();
        tp::installBaseAccess(nullptr);
        QVERIFY2(r.text.contains(QStringLiteral("„Изкоп на траншеи“ е без снимка, а в базата има за този вид работа")),
                 qPrintable(r.text));
    }
};
ZMO_TEST(TestCheckChapter)

#include "tst_checkchapter.moc"
