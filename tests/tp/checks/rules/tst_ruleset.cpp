/*
 * Feeds hand-built proposals to tp::runCheck and compares the issues in the report, covering
 * missing inputs, chapter numbering, issue order, parser findings, volumes, images, files and
 * repeated text. Tests on one rule start from quietInput, add the chapters and limits that trigger
 * it, then pick the rule's issues out of the report by code. No state passes between tests, since
 * each builds its own input. Many comparisons pin the full Bulgarian message, so a change of
 * wording in a rule breaks them too.
 */
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/checks/ruleset.h"
#include "rulesfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Titles run from "Изискване 1" up to count, and a count of 0 gives an empty list. No number is
// stored in an item, so its place in the list is what ties it to a chapter number.
tp::Requirements requirements(int count)
{
    tp::Requirements r;
    for (int i = 1; i <= count; ++i) {
        tp::Requirement item;
        item.title = QStringLiteral("Изискване %1").arg(i);
        r.items << item;
    }
    return r;
}

// An input that leaves out the whole-proposal warnings of a missing schedule,
// category and deadline, so that a test sees only what it sets up.
tp::CheckInput quietInput()
{
    // Requirements, chapters and the bill of quantities stay unset here, so a report may still
    // carry issues about them. Tests therefore filter by code instead of expecting an otherwise
    // empty report.
    tp::CheckInput in;
    in.schedule.tasks << task(1, QStringLiteral("Нещо"));
    in.category = QStringLiteral("III");
    in.deadlineDays = 60;
    return in;
}

} // namespace

class TestRuleSet : public QObject
{
    Q_OBJECT

private slots:
    void emptyInput()
    {
        const tp::CheckReport report = tp::runCheck(tp::CheckInput());
        // The whole list is compared, so both the set of codes and their order are fixed: two
        // errors come first, then the four warnings. A new whole-proposal rule that fires on empty
        // input has to be added here.
        QCOMPARE(codesOf(report), (QStringList{"no-requirements", "no-chapters", "no-schedule", "no-kss",
                                               "no-category", "no-deadline"}));
        QVERIFY(report.issues.at(0).error && report.issues.at(1).error && !report.issues.at(2).error);
        for (const tp::CheckIssue &issue : report.issues) {
            QVERIFY(issue.doc.isEmpty());
            QCOMPARE(issue.line, 0);
        }
    }

    void chaptersAgainstRequirements()
    {
        tp::CheckInput in = quietInput();
        in.requirements = requirements(3);
        in.haveRequirements = true;
        // Chapters 1, 3 and 5 stand against requirements 1 to 3, so one input gives both faults:
        // requirement 2 has no chapter and chapter 5 has no requirement.
        in.chapters << chapter(1, QStringLiteral("# Изискване 1\n")) << chapter(3, QStringLiteral("# Изискване 3\n"))
                    << chapter(5, QStringLiteral("# Пета\n"));
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> missing = issuesWith(report, QStringLiteral("chapter-missing"));
        QCOMPARE(missing.size(), 1);
        QVERIFY(missing.first().message.endsWith(QStringLiteral("(tp/glava-02).")));
        QCOMPARE(missing.first().message, QStringLiteral("Изискване 2 „Изискване 2“ няма глава (tp/glava-02)."));
        const QList<tp::CheckIssue> extra = issuesWith(report, QStringLiteral("chapter-extra"));
        QCOMPARE(extra.size(), 1);
        QCOMPARE(extra.first().doc, QStringLiteral("tp/glava-05"));
        QCOMPARE(extra.first().line, 1);
        QCOMPARE(extra.first().message, QStringLiteral("Главата няма изискване с номер 5 в iziskvania.md — всяка "
                                                       "глава отговаря на изискване."));
        // The count covers the chapters handed in, including the surplus chapter 5, and not the
        // requirements that were met.
        QCOMPARE(report.chapters, 3);

        // The requirement items are still in the input; clearing the flag alone must silence the
        // rule, because without a requirements document no chapter can be called surplus.
        in.haveRequirements = false;
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("chapter-extra")).isEmpty());
    }

    void ordering()
    {
        tp::CheckInput in = quietInput();
        in.requirements = requirements(3);
        in.haveRequirements = true;
        // The norm rule stays silent while there are no keys, so one key is given that matches
        // neither citation below, and both become warnings.
        in.normKeys = {QStringLiteral("std:1")};
        in.chapters << chapter(3, QStringLiteral("# Изискване 3\n\nПо БДС EN 1001.\n"))
                    << chapter(2, QStringLiteral("# Изискване 2\n\nМЯСТО ЗА СНИМКА\n\nПо БДС EN 1002.\n\nОще.\n\n"
                                                 "място за снимка\n"));
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> &issues = report.issues;
        // QVERIFY leaves the test on failure, so this guards the fixed indexes used below.
        QVERIFY(issues.size() >= 5);
        QCOMPARE(issues.at(0).code, QStringLiteral("chapter-missing"));
        QCOMPARE(issues.at(1).code, QStringLiteral("photo-placeholder"));
        QCOMPARE(issues.at(1).line, 3);
        QCOMPARE(issues.at(2).code, QStringLiteral("photo-placeholder"));
        QCOMPARE(issues.at(2).line, 9);
        // Latches at the first warning; an error after that point fails the test, which proves
        // that errors precede warnings over the whole report.
        bool warnings = false;
        for (const tp::CheckIssue &issue : issues) {
            QVERIFY(!(warnings && issue.error));
            warnings = warnings || !issue.error;
        }
        // The norm warnings are addressed from the end because other warnings, whose number is not
        // pinned here, may stand between them and the errors.
        const qsizetype n = issues.size();
        QCOMPARE(issues.at(n - 2).code, QStringLiteral("norm-unsourced"));
        QCOMPARE(issues.at(n - 2).doc, QStringLiteral("tp/glava-03"));
        QCOMPARE(issues.at(n - 1).code, QStringLiteral("norm-unsourced"));
        QCOMPARE(issues.at(n - 1).doc, QStringLiteral("tp/glava-02"));
        QCOMPARE(issues.at(n - 1).line, 5);
    }

    void parserIssues()
    {
        tp::CheckInput in = quietInput();
        in.chapters << chapter(1, QStringLiteral("# Глава\n\nТекст ⟦ПОПЪЛНИ⟧ тук.\n\nОтнася се за позиции\n- Изкоп\n\n"
                                                 "Отнася се за позиции:\n\nКрай.\n"));
        // The same text is parsed directly, so the expected issues come from the parser itself and
        // the test checks how runCheck carries them over.
        const tp::Chapter parsed = tp::parseChapter(in.chapters.first().text, 1);
        const tp::CheckReport report = tp::runCheck(in);
        for (const tp::Issue &issue : parsed.issues) {
            // Two codes stand in for the parser's own. A severity 1 issue whose code starts with
            // "marker-" becomes "marker" and is raised to an error; the rest become "syntax", an
            // error at severity 0 and a warning otherwise.
            const bool marker = issue.severity == 1 && issue.code.startsWith(QLatin1String("marker-"));
            const QString code = marker ? QStringLiteral("marker") : QStringLiteral("syntax");
            const bool error = issue.severity == 0 || marker;
            const bool found = std::any_of(report.issues.cbegin(), report.issues.cend(), [&](const tp::CheckIssue &c) {
                return c.code == code && c.error == error && c.line == issue.line && c.message == issue.message;
            });
            QVERIFY2(found, qPrintable(issue.code));
        }
        // These three conditions make sure the sample text really produces each kind the loop
        // maps. Without them the loop would also pass on an empty list of parser issues.
        QVERIFY(std::any_of(parsed.issues.cbegin(), parsed.issues.cend(),
                            [](const tp::Issue &i) { return i.code == QLatin1String("marker-fill"); }));
        QVERIFY(std::any_of(parsed.issues.cbegin(), parsed.issues.cend(), [](const tp::Issue &i) { return i.severity == 0; }));
        QVERIFY(std::any_of(parsed.issues.cbegin(), parsed.issues.cend(),
                            [](const tp::Issue &i) { return i.severity == 1 && !i.code.startsWith(QLatin1String("marker-")); }));
    }

    void totalVolume_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("message");
        // 7999 of 10000 is 79.99 %, which prints as 80 % yet must still warn, so the limit is
        // applied before rounding. The row with exactly 8000 has an empty message, meaning no
        // issue is expected.
        QTest::newRow("79.99 %") << 7999 << QStringLiteral("Обемът на ТП е 80 % от основата (7999 от 10000 знака) — под 80 %.");
        QTest::newRow("80 %") << 8000 << QString();
    }

    void totalVolume()
    {
        QFETCH(int, chars);
        QFETCH(QString, message);
        tp::CheckInput in = quietInput();
        // The closing line break must not count as a character, since the report is expected to
        // give exactly the filler's length for both the chapter and the base text.
        in.chapters << chapter(1, filler(chars) + QLatin1Char('\n'));
        in.osnova << tp::ChapterEntry{QStringLiteral("tp/osnova-01"), filler(10000) + QLatin1Char('\n'), 0, 0, {}};
        const tp::CheckReport report = tp::runCheck(in);
        QCOMPARE(report.chars, chars);
        QCOMPARE(report.osnovaChars, 10000);
        const QList<tp::CheckIssue> found = issuesWith(report, QStringLiteral("volume-total"));
        QCOMPARE(found.isEmpty(), message.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(found.first().message, message);
    }

    void mapVolume_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("warned");
        // Here the rounded percentage decides, unlike in the total volume rule: 2090 of 3000 is
        // 69.67 % and rounds to 70, so it passes, while 2084 is 69.47 %, rounds to 69 and warns.
        QTest::newRow("69.67 % rounds to 70") << 2090 << false;
        QTest::newRow("69 %") << 2084 << true;
    }

    void mapVolume()
    {
        QFETCH(int, chars);
        QFETCH(bool, warned);
        tp::CheckInput in = quietInput();
        in.chapters << chapter(1, filler(chars) + QLatin1Char('\n'));
        in.chapters.first().mapChars = 3000;
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("chapter-volume-map"));
        QCOMPARE(found.size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(found.first().message.startsWith(QStringLiteral("Обемът е 69 % от източниците")));
    }

    void topicVolume()
    {
        const QString heading = QStringLiteral("## Организация на строителната площадка\n\n");
        // The heading counts towards its section's volume. Its length is measured with the parser
        // and taken off the filler, so the section comes to exactly 2099 characters however
        // headings are counted.
        const int headingChars = tp::parseChapter(heading, 1).chars;
        tp::CheckInput in = quietInput();
        in.chapters << chapter(1, QStringLiteral("# Глава\n\n") + heading + filler(2099 - headingChars)
                                      + QStringLiteral("\n"));
        tp::MapTopicVolume topic{QStringLiteral("Организация на строителната площадка"), 3000,
                                 QStringLiteral("основа 1.1"), false};
        // This entry and the next share a title that no heading in the chapter has. They differ in
        // expected size, 2999 against 3000, and in source text, and together must give a single
        // topic-missing issue and no topic-volume issue.
        tp::MapTopicVolume small{QStringLiteral("Липсваща тема за качеството"), 2999, QString(), false};
        tp::MapTopicVolume absent{QStringLiteral("Липсваща тема за качеството"), 3000, QStringLiteral("база"), false};
        in.chapters.first().topics = {topic, small, absent};
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> volume = issuesWith(report, QStringLiteral("topic-volume"));
        QCOMPARE(volume.size(), 1);
        QCOMPARE(volume.first().line, 3);
        // 2099 of 3000 is 69.97 %, shown as 70 % but still reported, so this limit is compared
        // unrounded as well.
        QVERIFY2(volume.first().message.contains(QStringLiteral("е 70 % от очаквания обем (2099 от 3000 знака: основа 1.1)")),
                 qPrintable(volume.first().message));
        QCOMPARE(issuesWith(report, QStringLiteral("topic-missing")).size(), 1);
    }

    void baseImages()
    {
        tp::CheckInput in = quietInput();
        QString base = QStringLiteral("# Основа\n\n");
        // Pictures are added from 14 down to 1, so the ascending names expected in the message
        // prove that the rule sorts them. The number is padded to two digits, giving s01 and not
        // s1, which keeps text order equal to number order.
        for (int i = 14; i >= 1; --i)
            base += QStringLiteral("![Снимка](snimki/s%1.jpg)\n\n").arg(i, 2, 10, QLatin1Char('0'));
        in.osnova << tp::ChapterEntry{QStringLiteral("tp/osnova-02"), base, 0, 0, {}};
        // The one used picture sits inside a box block, so pictures nested in blocks must be
        // counted as used too. That leaves 13 of 14 unused.
        in.chapters << chapter(1, QStringLiteral("# Глава\n\n::: каре Каре\n![Снимка](snimki/s14.jpg)\n:::\n"));
        const tp::CheckReport report = tp::runCheck(in);
        QCOMPARE(report.osnovaImages, 14);
        QCOMPARE(report.usedImages, 1);
        const QList<tp::CheckIssue> found = issuesWith(report, QStringLiteral("osnova-images"));
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().message.startsWith(QStringLiteral("13 от 14 снимки на основата")), qPrintable(found.first().message));
        // The message names at most 12 pictures and ends in an ellipsis; s13 is the thirteenth
        // unused one and is left out.
        QVERIFY(found.first().message.endsWith(QStringLiteral(": snimki/s01.jpg, snimki/s02.jpg, snimki/s03.jpg, "
            "snimki/s04.jpg, snimki/s05.jpg, snimki/s06.jpg, snimki/s07.jpg, snimki/s08.jpg, snimki/s09.jpg, "
            "snimki/s10.jpg, snimki/s11.jpg, snimki/s12.jpg …")));
    }

    void filesAndPlaceholders()
    {
        tp::CheckInput in = quietInput();
        in.chapters << chapter(1, QStringLiteral("# Глава\n\n![Снимка](snimki/nyama.jpg)\n\n![Снимка](snimki/ima.jpg)\n\n"
                                                 "{{tablica: grafik.json}}\n\n{{tablica: ⟦ПОПЪЛНИ⟧.json}}\n"));
        // No fileExists callback is set yet, so the picture rule has nothing to ask and must not
        // report anything.
        QVERIFY(issuesWith(tp::runCheck(in), QStringLiteral("image-missing")).isEmpty());
        // The callback is asked with the path as written in the chapter. It accepts one picture,
        // so the other picture and the included table count as missing.
        in.fileExists = [](const QString &path) { return path == QLatin1String("snimki/ima.jpg"); };
        const tp::CheckReport report = tp::runCheck(in);
        const QList<tp::CheckIssue> images = issuesWith(report, QStringLiteral("image-missing"));
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first().line, 3);
        QCOMPARE(images.first().message, QStringLiteral("Снимката „snimki/nyama.jpg“ я няма — нито в поръчката, нито в базата."));
        const QList<tp::CheckIssue> includes = issuesWith(report, QStringLiteral("include-missing"));
        // The second include has an unfilled marker in its name and gets no include-missing issue,
        // so just grafik.json is reported.
        QCOMPARE(includes.size(), 1);
        QCOMPARE(includes.first().message, QStringLiteral("„grafik.json“ го няма — генерира се от графика."));
    }

    void duplicateText()
    {
        // Three long paragraphs, numbered so that they differ from each other; the message must
        // count all three as repeated.
        QString shared;
        for (int i = 0; i < 3; ++i)
            shared += QStringLiteral("Абзац %1 ").arg(i) + filler(160) + QStringLiteral("\n\n");
        tp::CheckInput in = quietInput();
        // Chapter 2 holds the paragraphs twice, yet the single finding is on chapter 3 and points
        // at the first place, section 2.1. The three short sections in chapter 3 push the copy to
        // its fourth second-level heading, which gives the number 3.4.
        in.chapters << chapter(2, QStringLiteral("# Втора\n\n## Подготовка\n\n") + shared
                                      + QStringLiteral("## Позиция 4 – Изкоп\n\n") + shared)
                    << chapter(3, QStringLiteral("# Трета\n\n## Уводна\n\nТекст.\n\n## Втора част\n\nТекст.\n\n## Трета част\n\nТекст.\n\n## Изпълнение\n\n") + shared);
        const QList<tp::CheckIssue> found = issuesWith(tp::runCheck(in), QStringLiteral("duplicate-text"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().doc, QStringLiteral("tp/glava-03"));
        QVERIFY2(found.first().message.startsWith(QStringLiteral(
                     "Раздел 3.4. „Изпълнение“ повтаря 3 абзаца от раздел 2.1. „Подготовка“ (tp/glava-02) — ")),
                 qPrintable(found.first().message));
    }
};

ZMO_TEST(TestRuleSet)
#include "tst_ruleset.moc"
