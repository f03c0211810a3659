// The run_check tool: its answer for a report, and its run over an order.
#include "runcheckbed.h"

#include "domains/tp/checks/checktools.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A report with `errors` errors spread over `docs` (in turn; an empty id for
// the whole proposal) and `warnings` warnings.
tp::CheckReport report(int errors, const QStringList &docs, int warnings, int chars = 307500)
{
    // Builds the report by hand, so the answer is tested apart from the check itself. The number
    // of chapters is fixed at 3, and the default volume gives round page figures.
    tp::CheckReport r;
    for (int i = 1; i <= errors; ++i) {
        // The documents take turns starting from the second: with two of them, error 1 goes to
        // docs[1] and error 2 to docs[0]. The list must not be empty once there are errors, as its
        // size is the divisor.
        const QString doc = docs.at(i % docs.size());
        r.issues << tp::CheckIssue{true, doc, doc.isEmpty() ? 0 : i, QStringLiteral("e"),
                                   QStringLiteral("Грешка %1.").arg(i)};
    }
    for (int i = 1; i <= warnings; ++i)
        r.issues << tp::CheckIssue{false, QString(), 0, QStringLiteral("w"), QStringLiteral("Забележка %1.").arg(i)};
    r.chapters = 3;
    r.chars = chars;
    return r;
}

// The facts of a run in the fast variant. The groups come from the same issues as the report, so
// the two agree, and no store is needed for them.
tp::RunCheckFacts fastFacts(const tp::CheckReport &r, int attempts = 0)
{
    QHash<QString, int> counts;
    tp::RunCheckFacts f;
    f.barzo = true;
    f.glavi = tp::popravkiPoGlavi(nullptr, QString(), r.issues, counts);
    // The attempts are written into the finished groups, the same number for each entry. A test
    // that needs a mixture changes single entries afterwards.
    for (tp::PopravkiGlava &g : f.glavi) {
        for (tp::Popravka &p : g.popravki)
            p.opiti = attempts;
    }
    // With the default 307500 characters this is a share of 65 %, as 200000 / 307500 is 0.6504.
    f.baseChars = 200000;
    return f;
}

// These two phrases stand for the two outcomes the tests tell apart: the advice to hand the
// corrections over, and the statement that the proposal can be assembled.
const QString kHandOver = QStringLiteral("delegate_tp с popravki: true");
const QString kClean = QStringLiteral("\n0 ГРЕШКИ — ТП може да се сглоби.");

} // namespace

class TestRunCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fastVariantClean()
    {
        // The list with one empty id is just a placeholder, since no error is handed out.
        const tp::CheckReport r = report(0, {QString()}, 0);
        const tp::RunCheckAnswer a = tp::runCheckAnswer(r, fastFacts(r));
        QVERIFY(a.text.contains(kClean));
        QVERIFY(!a.text.contains(QStringLiteral("ГРЕШКИТЕ ПО ГЛАВИ")));
        QVERIFY(a.text.contains(QStringLiteral("\nОбем: около 150 страници (307500 знака). Техническите "
                                               "предложения са 200–400 страници.\n")));
        QVERIFY(a.text.endsWith(QStringLiteral("\nМатериал от базата: 200000 знака пренесени — 65 % от обема.")));
        QCOMPARE(a.detail, QStringLiteral("0 грешки · 0 внимание · ≈ 150 стр. · от базата 65 %"));
        // The short lines hold errors, so a clean report has none.
        QVERIFY(a.lines.isEmpty());
        // The corrections file is never left empty: without errors it still has its heading and a
        // sentence that says so.
        QCOMPARE(tp::popravkiFail({}),
                 QStringLiteral("# Поправки след проверката — по глави\n\nНяма грешки.\n"));
    }

    // The rows mark both sides of the rule. In a single chapter the hand-over starts at 15 errors,
    // so 14 are not enough. Errors in two chapters lead to it at any number, here one each. The
    // whole proposal is not a chapter, so one chapter together with it stays below the rule.
    void handOver_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<bool>("handOver");
        QTest::addColumn<QString>("perChapter");
        QTest::newRow("14 in one chapter") << 14 << QStringList{"tp/glava-01"} << false
                                           << QStringLiteral("tp/glava-01 — 14");
        QTest::newRow("15 in one chapter") << 15 << QStringList{"tp/glava-01"} << true
                                           << QStringLiteral("tp/glava-01 — 15");
        QTest::newRow("two chapters") << 2 << QStringList{"tp/glava-01", "tp/glava-02"} << true
                                      << QStringLiteral("tp/glava-01 — 1; tp/glava-02 — 1");
        QTest::newRow("one chapter and the whole")
            << 2 << QStringList{"tp/glava-01", QString()} << false
            << QStringLiteral("tp/glava-01 — 1; общи за ТП — 1");
    }
    void handOver()
    {
        QFETCH(int, errors);
        QFETCH(QStringList, docs);
        QFETCH(bool, handOver);
        QFETCH(QString, perChapter);
        const tp::CheckReport r = report(errors, docs, 0);
        const tp::RunCheckAnswer a = tp::runCheckAnswer(r, fastFacts(r));
        // The comparison works in both directions: the advice must appear where it is expected and
        // be absent elsewhere.
        QCOMPARE(a.text.contains(kHandOver), handOver);
        // The summary of counts per chapter comes first, and the list of corrections follows after
        // a blank line, beginning with its first heading.
        QVERIFY2(a.text.contains(QStringLiteral("\nГРЕШКИТЕ ПО ГЛАВИ: %1.\nЦелият списък с текста на "
                                                "редовете и всички срещания — документи/тп/popravki.md.\n\n## ")
                                     .arg(perChapter)),
                 qPrintable(a.text));
        QVERIFY(!a.text.contains(kClean));
        QVERIFY(!a.text.contains(QStringLiteral("УПОРИТИ")));
    }

    void persistentErrors()
    {
        const tp::CheckReport r = report(3, {QStringLiteral("tp/glava-01")}, 0);
        // All three errors have two attempts, the number from which an error counts as persistent.
        // Nothing else is left, so the answer adds that the program will not return to them.
        tp::RunCheckAnswer a = tp::runCheckAnswer(r, fastFacts(r, 2));
        QVERIFY(a.text.contains(QStringLiteral("tp/glava-01 — 3 (3 упорити)")));
        QVERIFY(a.text.contains(QStringLiteral("\n\nУПОРИТИ: 3 грешки остават след 2 и повече опита.")));
        QVERIFY(a.text.contains(QStringLiteral("с причината. Останали са само упорити — програмата няма да "
                                               "те връща повече към тях.")));
        QVERIFY(a.detail.contains(QStringLiteral("0 внимание · 3 упорити · ≈")));
        tp::RunCheckFacts some = fastFacts(r, 1);
        // One persistent error among three still gives the section, now with a count of 1. The
        // sentence about only persistent ones is gone, so the line ends right after the word for
        // the reason.
        some.glavi[0].popravki[0].opiti = 2;
        a = tp::runCheckAnswer(r, some);
        QVERIFY(a.text.contains(QStringLiteral("УПОРИТИ: 1 грешка")));
        QVERIFY(a.text.contains(QStringLiteral("с причината.\n")));
        // A single attempt is not enough for the section.
        QVERIFY(!tp::runCheckAnswer(r, fastFacts(r, 1)).text.contains(QStringLiteral("УПОРИТИ")));
    }

    void warningsAndVolume()
    {
        // Thirteen warnings are one more than the fast variant lists, and a volume of zero is the
        // edge case for pages and share.
        tp::CheckReport r = report(0, {QString()}, 13, 0);
        tp::RunCheckAnswer a = tp::runCheckAnswer(r, fastFacts(r));
        QVERIFY(a.text.contains(QStringLiteral("\n\nВНИМАНИЕ (първите):\n- Забележка 1.\n")));
        // Twelve warnings are shown and the remaining one is pointed to the report file.
        QVERIFY(a.text.contains(QStringLiteral("\n- Забележка 12.\n… и още 1 — otchet-proverka.md\n")));
        // Zero characters still give one page, the smallest figure shown, and the answer adds that
        // this is little.
        QVERIFY(a.text.contains(QStringLiteral("\nОбем: около 1 страница (0 знака). Техническите предложения "
                                               "са 200–400 страници — това е малко:")));
        // The share is 0 % although baseChars is 200000: with no volume there is nothing to divide
        // by. A low share also brings the remark that most of the text was written anew.
        QVERIFY(a.text.contains(QStringLiteral("— 0 % от обема. Повечето текст е писан наново")));

        r = report(0, {QString()}, 21, 1000);
        tp::RunCheckFacts full;
        a = tp::runCheckAnswer(r, full);
        // The full variant lists twenty warnings, so 21 leave one over. Here the remark on the
        // rest names no report file.
        QVERIFY(a.text.endsWith(QStringLiteral("\n- Забележка 20.\n… и още 1") + kClean));
        // With default facts neither the volume nor the base share appears, in the text or in the
        // detail.
        QVERIFY(!a.text.contains(QStringLiteral("Обем")));
        QCOMPARE(a.detail, QStringLiteral("0 грешки · 21 внимание"));
        // This flag brings both back without the fast variant. The base material is five times the
        // volume, and the share stops at 100 % where the plain division would give 500 %.
        full.zadalzhitelnaBaza = true;
        full.baseChars = 5000;
        a = tp::runCheckAnswer(r, full);
        QVERIFY(a.text.contains(QStringLiteral("\nОбем: около 1 страница (1000 знака). Материал от базата: "
                                               "5000 знака пренесени — 100 % от обема.\n")));
        QCOMPARE(a.detail, QStringLiteral("0 грешки · 21 внимание · ≈ 1 стр. · от базата 100 %"));
    }

    void fullVariantErrors()
    {
        // One error more than the full variant lists, so the cut after 50 shows. The docx flag
        // adds the sentence on the checked document straight after it.
        tp::CheckReport r = report(51, {QStringLiteral("tp/glava-01")}, 0);
        r.docx = true;
        const tp::RunCheckAnswer a = tp::runCheckAnswer(r, tp::RunCheckFacts());
        QVERIFY(a.text.contains(QStringLiteral("\nГРЕШКИ (поправи всяка):\n- [tp/glava-01, ред 1] Грешка 1.\n")));
        QVERIFY(a.text.contains(QStringLiteral("- [tp/glava-01, ред 50] Грешка 50.\n… и още 1 — в панела "
                                               "„Проверка“\nПроверен е и сглобеният документ "
                                               "(proverka/tp-proverka.docx;")));
        QVERIFY(!a.text.contains(QStringLiteral("Грешка 51.")));
        QVERIFY(!a.text.contains(kClean));
        // The answer keeps six short lines at most, taken from the start of the list, so the last
        // of them is error 6.
        QCOMPARE(a.lines.size(), 6);
        QCOMPARE(a.lines.at(5), QStringLiteral("- [tp/glava-01, ред 6] Грешка 6."));
    }

    // The answer names the document that was checked: the assembled draft,
    // or the imported DOCX in place.
    void checkedDocument_data()
    {
        QTest::addColumn<QString>("imported");
        QTest::addColumn<QString>("line");
        QTest::newRow("assembled") << QString()
                                   << QStringLiteral("\nПроверен е и сглобеният документ (proverka/tp-proverka.docx; "
                                                     "отчетът по умението — proverka/otchet-docx.md).");
        QTest::newRow("imported") << QStringLiteral("документи/тп/vnos/tp.docx")
                                  << QStringLiteral("\nПроверен е и внесеният документ (документи/тп/vnos/tp.docx; "
                                                    "отчетът по умението — proverka/otchet-docx.md).");
    }
    void checkedDocument()
    {
        QFETCH(QString, imported);
        QFETCH(QString, line);
        tp::CheckReport r = report(1, {QStringLiteral("tp/glava-01")}, 0);
        r.docx = true;
        tp::RunCheckFacts facts;
        // An empty path means that the assembled draft was checked. A path given here takes its
        // place in the sentence, while the skill's report file stays the same.
        facts.importedDocx = imported;
        const QString text = tp::runCheckAnswer(r, facts).text;
        QVERIFY2(text.contains(line), qPrintable(text));
        // The two documents exclude each other: the name of the draft may appear only when nothing
        // was imported.
        QCOMPARE(text.contains(QStringLiteral("tp-proverka.docx")), imported.isEmpty());
    }

    void summaryLine_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("osnova");
        QTest::addColumn<QString>("first");
        // With a base volume of 0 the percentage is left out, which also avoids a division by
        // zero. With 8 it is 1 / 8, or 12.5 %, shown as 13 %.
        QTest::newRow("no base") << 1 << 0
                                 << QStringLiteral("Проверка на ТП: 0 ГРЕШКИ, 0 ВНИМАНИЕ · глави 3 · знаци 1 · "
                                                   "снимки на основата 2 от 5.");
        QTest::newRow("12.5 rounds up") << 1 << 8
                                        << QStringLiteral("Проверка на ТП: 0 ГРЕШКИ, 0 ВНИМАНИЕ · глави 3 · знаци 1 "
                                                          "(13 % от основата) · снимки на основата 2 от 5.");
    }
    void summaryLine()
    {
        QFETCH(int, chars);
        QFETCH(int, osnova);
        QFETCH(QString, first);
        tp::CheckReport r = report(0, {QString()}, 0, chars);
        r.osnovaChars = osnova;
        r.usedImages = 2;
        r.osnovaImages = 5;
        // Only the first line is compared, so the rest of the answer does not matter here.
        QCOMPARE(tp::runCheckAnswer(r, tp::RunCheckFacts()).text.section(QLatin1Char('\n'), 0, 0), first);
    }

    // Over an order: without one it fails; in the fast variant the run is
    // recorded and the corrections file written.
    void overAnOrder()
    {
        RunCheckBed bed;
        // The call goes past the bed's own order and uses an id that does not exist, so the tool
        // has to answer with an error before any check is run.
        ToolResult r = runToolCall(*bed.executor, bed.store.get(), QStringLiteral("няма"),
                                   QStringLiteral("run_check"), QJsonObject());
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));

        bed.write(QStringLiteral("tp/iziskvania"), QStringLiteral("# Организация\n"));
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\n[УЧАСТНИК] изпълнява.\n"));
        r = bed.run(QStringLiteral("run_check"), QJsonObject());
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Проверка на ТП: ")));
        // The first run is in the full variant, which writes no corrections file. This has to be
        // looked at before the switch below.
        QVERIFY(bed.proposalFile(QStringLiteral("popravki.md")).isEmpty());

        bed.fast();
        r = bed.run(QStringLiteral("run_check"), QJsonObject());
        QVERIFY(!r.isError);
        const QString heading = QStringLiteral("# Поправки след проверката — по глави\n\n");
        QString file = QString::fromUtf8(bed.proposalFile(QStringLiteral("popravki.md")));
        // Whether this small order is free of errors is left to the check. The test holds the file
        // and the answer to the same result: the file says there are no errors exactly when the
        // answer says the proposal can be assembled, and the list per chapter appears exactly when
        // it does not.
        const bool clean = r.text.contains(kClean);
        QCOMPARE(file == heading + QStringLiteral("Няма грешки.\n"), clean);
        QCOMPARE(r.text.contains(QStringLiteral("\nГРЕШКИТЕ ПО ГЛАВИ: ")), !clean);
        QVERIFY(r.text.contains(QStringLiteral("\nОбем: около 1 страница (")));
        QVERIFY(r.detail.contains(QStringLiteral(" стр. · от базата ")));
        // This is the first recorded run, so no error can have two attempts yet.
        QVERIFY(!r.detail.contains(QStringLiteral("упорити")));

        // A marker left is an error: it is listed per chapter and recorded.
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nСрок ⟦ПОПЪЛНИ⟧ дни.\n"));
        r = bed.run(QStringLiteral("run_check"), QJsonObject());
        file = QString::fromUtf8(bed.proposalFile(QStringLiteral("popravki.md")));
        // The file begins with the fixed heading and goes straight on to the group of the chapter,
        // ahead of any errors of the whole proposal.
        QVERIFY2(file.startsWith(heading + QStringLiteral("## tp/glava-01 — ")), qPrintable(file));
        // The line text is read from the stored chapter, so the person correcting it sees the
        // marker in its sentence.
        QVERIFY(file.contains(QStringLiteral("\n    текстът на реда: Срок ⟦ПОПЪЛНИ⟧ дни.")));
        QVERIFY(file.endsWith(QLatin1Char('\n')));
        QVERIFY2(r.text.contains(QStringLiteral("\nГРЕШКИТЕ ПО ГЛАВИ: tp/glava-01 — ")), qPrintable(r.text));
        // The short lines are filled because there is an error, and they keep to the limit of six.
        QVERIFY(!r.lines.isEmpty() && r.lines.size() <= 6);
        // The history file is where the next run finds its attempts. A recorded error shows up as
        // a key under greshki.
        QVERIFY(QJsonDocument::fromJson(bed.proposalFile(QStringLiteral("proverka-hod.json")))
                    .object()
                    .value(QStringLiteral("greshki"))
                    .toObject()
                    .size() >= 1);
    }

    // A corrections file that cannot be written is named in the answer.
    void correctionsNotWritten()
    {
        RunCheckBed bed;
        bed.fast();
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nСрок ⟦ПОПЪЛНИ⟧ дни.\n"));
        // Writing a file below popravki.md turns that name into a folder, so the tool cannot write
        // its own file there. This makes the write fail without changing any permissions.
        bed.putProposalFile(QStringLiteral("popravki.md/x"), "папка");
        const ToolResult r = bed.run(QStringLiteral("run_check"), QJsonObject());
        // The check itself worked, so the call is no error. The failed write is told as a warning
        // in the text, and the answer still reaches the caller.
        QVERIFY(!r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("\nВНИМАНИЕ: документи/тп/popravki.md не е записан — ")),
                 qPrintable(r.text));
    }
};
ZMO_TEST(TestRunCheck)

#include "tst_runcheck.moc"
