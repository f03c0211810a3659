/*
 * Pins down how the repeat count of a check error moves from one run to the next, and when the
 * stored result of the last check counts as stale. The count tests build a fresh OrderBed, hand
 * issue lists to otbelezhiProverka and compare the returned hash, keyed by greshkaKluch. History
 * is kept in a file of the order, so the sequence inside a test matters: whether the chapter was
 * written between two runs decides if counts may move. The last test goes through checkOrder and
 * lastCheck instead, changing one thing at a time after a recorded run.
 */
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/documents/reqcheck.h"
#include "support/orderedits.h"
#include "support/testmain.h"
#include "tp/checks/ordercheck/orderbed.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kChapter = QStringLiteral("tp/glava-01");

// Ten lines, so that errors(10) finds a line for each of its errors. A non-empty changedLine
// replaces the first line alone, which puts just err-a on changed text.
QString chapterText(const QString &changedLine = QString())
{
    QStringList lines;
    // The Cyrillic letters а to й make the ten lines differ from one another.
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Ред %1 на главата.").arg(QChar(u'а' + i));
    if (!changedLine.isEmpty())
        lines[0] = changedLine;
    return lines.join(QLatin1Char('\n'));
}

// n errors with distinct keys, error i on line i + 1 of the chapter.
QList<tp::CheckIssue> errors(int n)
{
    QList<tp::CheckIssue> out;
    for (int i = 0; i < n; ++i)
        out << tp::CheckIssue{true, kChapter, i + 1, QStringLiteral("err-%1").arg(QChar(u'a' + i)),
                              QStringLiteral("Грешка в ред %1.").arg(i + 1)};
    return out;
}

// The line number is not an argument of the key. In errors() it still shows in the message, so
// moving an error there would change its key.
QString keyOf(const tp::CheckIssue &issue)
{
    return tp::greshkaKluch(issue.code, issue.doc, issue.message);
}

// The result follows the order of the issues, not of the hash. A missing key shows as -1, so it
// cannot pass for an error counted 0 times.
QList<int> countsOf(const QHash<QString, int> &counts, const QList<tp::CheckIssue> &issues)
{
    QList<int> out;
    for (const tp::CheckIssue &i : issues)
        out << counts.value(keyOf(i), -1);
    return out;
}

QString historyPath(const OrderBed &bed)
{
    return bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/proverka-hod.json");
}

} // namespace

class TestCheckHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunAndRepeats()
    {
        OrderBed bed;
        bed.writeDoc(kChapter, chapterText());
        QList<tp::CheckIssue> issues = errors(3);
        // Repeats of the first error and one warning: the total must be 3 + 2 = 5, the distinct
        // keys stay 3, and the warning counts in neither.
        issues << issues.first() << issues.first()
               << tp::CheckIssue{false, QString(), 0, QStringLiteral("warn"), QStringLiteral("Внимание.")};
        const QHash<QString, int> counts = tp::otbelezhiProverka(bed.store.get(), bed.order, issues);
        QCOMPARE(counts.size(), 3);
        QCOMPARE(countsOf(counts, errors(3)), (QList<int>{0, 0, 0}));
        QFile f(historyPath(bed));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The history is written as compact JSON on a single line.
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject history = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(history.value(QStringLiteral("beleg")).toInteger(), 1);
        QCOMPARE(history.value(QStringLiteral("broi")).toInt(), 5);
        QCOMPARE(history.value(QStringLiteral("greshki")).toObject().size(), 3);
        // Reading the history back gives the very hash that recording returned.
        QCOMPARE(tp::opitiNaGreshkite(bed.store.get(), bed.order), counts);
    }

    // After a chapter write, 10 errors falling to 9: too little progress,
    // every remaining error gains one. No write: the counts stay.
    void noProgress()
    {
        OrderBed bed;
        bed.writeDoc(kChapter, chapterText());
        (void)tp::otbelezhiProverka(bed.store.get(), bed.order, errors(10));
        // The extra line goes at the end and leaves the ten existing lines as they were, so the
        // expected gain comes from the small drop in errors and not from changed text.
        bed.writeDoc(kChapter, chapterText() + QStringLiteral("\nНов ред."));
        const QHash<QString, int> counts = tp::otbelezhiProverka(bed.store.get(), bed.order, errors(9));
        QCOMPARE(counts.size(), 9);
        QCOMPARE(countsOf(counts, errors(9)), QList<int>(9, 1));
        // From 9 down to 2 would be clear progress after a write, but the chapter is untouched
        // since the last run, so both counts stay at 1 instead of being judged again.
        const QHash<QString, int> kept = tp::otbelezhiProverka(bed.store.get(), bed.order, errors(2));
        QCOMPARE(countsOf(kept, errors(2)), (QList<int>{1, 1}));
    }

    // 10 falling to 8 is progress: only the error whose line changed gains one.
    void progress()
    {
        OrderBed bed;
        bed.writeDoc(kChapter, chapterText());
        (void)tp::otbelezhiProverka(bed.store.get(), bed.order, errors(10));
        bed.writeDoc(kChapter, chapterText(QStringLiteral("Поправен ред.")));
        const QHash<QString, int> counts = tp::otbelezhiProverka(bed.store.get(), bed.order, errors(8));
        QCOMPARE(countsOf(counts, errors(8)), (QList<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    }

    // A count stored as a plain integer is read as such; a history that
    // does not parse is no history.
    void storedForms()
    {
        OrderBed bed;
        bed.writeDoc(kChapter, chapterText());
        const QString key = keyOf(errors(1).first());
        // The file is planted by hand in indented form, with a count of 3 and one error in total,
        // so the next run starts from known numbers.
        bed.putProposalFile(QStringLiteral("proverka-hod.json"),
                            QJsonDocument(QJsonObject{{QStringLiteral("beleg"), 0},
                                                      {QStringLiteral("broi"), 1},
                                                      {QStringLiteral("greshki"), QJsonObject{{key, 3}}}})
                                .toJson());
        QCOMPARE(tp::opitiNaGreshkite(bed.store.get(), bed.order).value(key), 3);
        // The mark 0 differs from the chapter's version: 1 → 1 is no progress.
        QCOMPARE(tp::otbelezhiProverka(bed.store.get(), bed.order, errors(1)).value(key), 4);

        // With unreadable history the former 4 is lost, and the next run treats the error as new,
        // at 0.
        bed.putProposalFile(QStringLiteral("proverka-hod.json"), "{не е json");
        QVERIFY(tp::opitiNaGreshkite(bed.store.get(), bed.order).isEmpty());
        QCOMPARE(tp::otbelezhiProverka(bed.store.get(), bed.order, errors(1)).value(key), 0);
        QCOMPARE(tp::opitiNaGreshkite(bed.store.get(), bed.order).value(key), 0);
    }

    // Walks through the states of the stored result in order: none yet, fresh, stale after a
    // parameter edit, fresh after a new run, stale after a new chapter, unreadable. Each step
    // builds on the one before.
    void lastCheck()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Минимум страници на ТП"), QStringLiteral("0")}});
        QCOMPARE(tp::lastCheck(bed.store.get(), bed.order), QJsonObject());
        bed.writeDoc(kChapter, chapterText());
        (void)tp::checkOrder(bed.store.get(), bed.order, {}, QByteArray(), true);
        QJsonObject last = tp::lastCheck(bed.store.get(), bed.order);
        QVERIFY(last.contains(QStringLiteral("time")));
        QCOMPARE(last.value(QStringLiteral("stale")), QJsonValue(false));

        orderedits::setParams(bed.store.get(), bed.order, {QStringLiteral("Обект: Улица")});
        QCOMPARE(tp::lastCheck(bed.store.get(), bed.order).value(QStringLiteral("stale")), QJsonValue(true));

        (void)tp::checkOrder(bed.store.get(), bed.order, {}, QByteArray(), true);
        QCOMPARE(tp::lastCheck(bed.store.get(), bed.order).value(QStringLiteral("stale")), QJsonValue(false));
        // A chapter that did not exist at the time of the check makes the result stale too, not
        // just an edit of a checked one.
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Нова\n"));
        QCOMPARE(tp::lastCheck(bed.store.get(), bed.order).value(QStringLiteral("stale")), QJsonValue(true));

        // A damaged result is reported as stale with no other field, which differs from the empty
        // object of an order that was not checked yet.
        bed.putProposalFile(QStringLiteral("proverka.json"), "повреден");
        QCOMPARE(tp::lastCheck(bed.store.get(), bed.order),
                 (QJsonObject{{QStringLiteral("stale"), true}}));
    }
};

ZMO_TEST(TestCheckHistory)

#include "tst_checkhistory.moc"
