/*
 * Pins down, row by row, what tp::proveriPrenapisvane reports when a rewritten text is compared
 * with the old one, and the word share that tp::obshtiDumi returns. Each _data slot fills a table,
 * and the slot of the same name runs once per row. Findings are compared as whole lists, so a row
 * checks the exact wording and also that no other error or warning appears. The helpers build
 * texts that sit close to a limit.
 */
#include "domains/tp/chapters/rewritecheck.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A text of exactly `chars` characters of volume, in lines of 100.
QString volumeText(int chars)
{
    QStringList lines;
    // Line breaks come on top of the volume: 300 gives three full lines and two breaks, and the
    // message expected below still says 300.
    for (; chars >= 100; chars -= 100)
        lines << QStringLiteral("б").repeated(100);
    if (chars > 0)
        lines << QStringLiteral("б").repeated(chars);
    return lines.join(QLatin1Char('\n'));
}

// Numbers 10, 11 … as one line each.
QString numberLines(int count, int skip = 0)
{
    QStringList lines;
    // Skipping takes values from the low end: count 30 with skip 3 gives 13 to 39, so exactly 10,
    // 11 and 12 are missing against the full list.
    for (int i = skip; i < count; ++i)
        lines << QStringLiteral("Стойност %1 м").arg(10 + i);
    return lines.join(QLatin1Char('\n'));
}

QString rows(int n)
{
    return QStringLiteral("| а | б |\n").repeated(n);
}

} // namespace

class TestRewriteCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findings_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        const QStringList none;
        QTest::newRow("empty") << QString() << QString() << 2 << none << none;
        // The limits on volume: 480 of 600 is 80 % and passes, 300 is 50 % and only warns, 299 is
        // 49.8 %, cut to 49, and is an error.
        QTest::newRow("volume 480 of 600") << volumeText(600) << volumeText(480) << 0 << none << none;
        QTest::newRow("volume 300 of 600")
            << volumeText(600) << volumeText(300) << 0 << none
            << QStringList{"обемът е 50 % от стария текст (300 от 600 знака) — провери дали не е "
                           "изпуснато съдържание"};
        QTest::newRow("volume 299 of 600")
            << volumeText(600) << volumeText(299) << 0
            << QStringList{"текстът е 299 знака вместо 600 (49 %) — това е съкращаване, не "
                           "пренаписване; пренапиши изречение по изречение, без да пропускаш "
                           "стъпки, изисквания и подробности"}
            << none;
        QTest::newRow("volume 399 never counts") << volumeText(399) << QString() << 0 << none << none;
        // The comment would lift the old side above 700 characters. Without it the volume is 600,
        // and the new side is 480 without its outer blanks, the same 80 % that passes above.
        QTest::newRow("comments and blanks are no volume")
            << volumeText(600) + QStringLiteral("\n<!-- ") + volumeText(100) + QStringLiteral(" -->")
            << QStringLiteral("  ") + volumeText(480) + QStringLiteral("  ") << 0 << none << none;
        QTest::newRow("subsection accepted at level 3")
            << QString() << QStringLiteral("#### Подраздел") << 3 << none << none;
        QTest::newRow("same level refused at level 3")
            << QString() << QStringLiteral("## Нов раздел") << 3
            << QStringList{"нови заглавия от същото или по-горно ниво (## Нов раздел) — в раздел от 3 "
                           "ниво подразделите са с поне 4 знака „#“"}
            << none;
        QTest::newRow("level 0 quotes the first new heading")
            << QString() << QStringLiteral("### Едно\n#### Две") << 0
            << QStringList{"в текста има нови заглавия (### Едно) — подай номера на раздела, за да "
                           "се знае нивото му"}
            << none;
        // Headings are compared character by character: one extra space makes the old heading lost
        // and the new one an addition, which gives two errors in this order.
        QTest::newRow("changed heading is lost and new")
            << QStringLiteral("## Изкоп") << QStringLiteral("##  Изкоп") << 2
            << QStringList{"липсват заглавия (остават дума по дума): ## Изкоп",
                           "нови заглавия от същото или по-горно ниво (##  Изкоп) — в раздел от 2 "
                           "ниво подразделите са с поне 3 знака „#“"}
            << none;
        QTest::newRow("seven lost headings list six")
            << QStringLiteral("### a\n### b\n### c\n### d\n### e\n### f\n### g") << QString() << 2
            << QStringList{"липсват заглавия (остават дума по дума): ### a; ### b; ### c; ### d; ### e; ### f"}
            << none;
        // Pictures are told apart by path, so the repeated s/a.png counts once. The comment in the
        // new text excuses s/b.png, which leaves s/a.png and s/c.png: 2 missing.
        QTest::newRow("pictures")
            << QStringLiteral("![Изкоп](s/a.png)\n![Изкоп](s/a.png)\n![Насип](s/b.png)\n![В](s/c.png)")
            << QStringLiteral("<!-- неприложимо: снимка s/b.png — няма насип -->") << 0
            << QStringList{"липсват 2 снимки/схеми: s/a.png, s/c.png — редът „![надпис](път)“ остава "
                           "под стъпката, която показва (отпада само с „<!-- неприложимо: снимка "
                           "<път> — причина -->“)"}
            << none;
        // Indentation does not matter, but a new line can stand for only one old line: the table
        // line occurs twice in the old text and once in the new, so one is missing.
        QTest::newRow("retained lines one to one")
            << QStringLiteral("{{tablica: a.json}}\n{{tablica: a.json}}\n::: мярка М\n:::\n<!-- от базата: 12 -->")
            << QStringLiteral("  {{tablica: a.json}}\n::: мярка М\n:::\n<!-- от базата: 12 -->") << 0
            << QStringList{"липсват редове, които остават както са (генерирани таблици „{{…}}“, "
                           "блокове „:::“, произход „<!-- от базата… -->“, „<!-- неприложимо… -->“): "
                           "{{tablica: a.json}}"}
            << none;
        // Losing one row of 10 is tolerated, losing two is not. Ten such rows hold just 90
        // characters, too few for the volume check to add a finding of its own.
        QTest::newRow("table rows 10 to 9") << rows(10) << rows(9) << 0 << none << none;
        QTest::newRow("table rows 10 to 8")
            << rows(10) << rows(8) << 0
            << QStringList{"таблиците са съкратени: 8 реда вместо 10 — таблиците остават с всичките си редове"}
            << none;
        // Three missing out of 30 is exactly 10 % and warns; three out of 29 is 10.3 % and is an
        // error.
        QTest::newRow("3 of 30 numbers missing")
            << numberLines(30) << numberLines(30, 3) << 0 << none
            << QStringList{"изпуснати числа: 10, 11, 12 — провери, че не са от ТС/КСС на тази поръчка"};
        QTest::newRow("3 of 29 numbers missing")
            << numberLines(29) << numberLines(29, 3) << 0
            << QStringList{"липсват 3 от 29 числа от текста, които не са били за сверка: 10, 11, 12 — "
                           "числата (допуски, дебелини, срокове, количества, номера на стандарти) "
                           "остават; число се маха само ако е на чуждия обект"}
            << none;
        // Both numbers are gone, which is 100 %, yet two missing ones stay a warning. The decimal
        // comma is normalised, so 9,5 is reported as 9.5.
        QTest::newRow("2 of 2 numbers missing")
            << QStringLiteral("Дебелина 25 см и 9,5 м") << QStringLiteral("Дебелина") << 0 << none
            << QStringList{"изпуснати числа: 25, 9.5 — провери, че не са от ТС/КСС на тази поръчка"};
        QTest::newRow("grouped thousands and decimal comma")
            << QStringLiteral("Обем 1 250,5 м3 и 12 500 т") << QStringLiteral("Обем 1250.5 м3 и 12500 т")
            << 0 << none << none;
        // The new text drops 1, 5, 12, 7, 40 and 88 without a finding. The heading with 77 is kept
        // because a lost heading would be an error itself.
        QTest::newRow("lone digits, list numbers, marked old lines")
            << QStringLiteral("1. Стъпка 5\n- 12) Дълбочина 7\nШирина 40 ⟦ПРОВЕРИ⟧\n# 77\n<!-- 88 -->")
            << QStringLiteral("# 77\nСтъпка") << 0 << none << none;
    }

    void findings()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(int, level);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const tp::RewriteFindings f = tp::proveriPrenapisvane(oldText, newText, true, level);
        QCOMPARE(f.errors, errors);
        QCOMPARE(f.warnings, warnings);
    }

    void wordShare_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("share");
        const QString eight = QStringLiteral("изкопа насипа багера валяка бетона арматура кофраж "
                                             "уплътняване");
        QTest::newRow("empty") << QString() << QString() << 100;
        // Seven stems are too few to judge, so the share is 100 even against an empty text; the
        // eight words used below are enough.
        QTest::newRow("seven stems") << QStringLiteral("изкопа насипа багера валяка бетона арматура кофраж")
                                     << QString() << 100;
        QTest::newRow("none shared") << eight << QStringLiteral("пясъкът чакълът") << 0;
        // Three stems survive the change of case and ending, and 3 of 8 is 37.5 %, cut to 37.
        QTest::newRow("three of eight, case and endings")
            << eight << QStringLiteral("ИЗКОПЪТ, насипът и багерът") << 37;
        QTest::newRow("skipped lines")
            << eight << QStringLiteral("<!-- ") + eight + QStringLiteral("\n![") + eight + QStringLiteral("\n{{")
                            + eight
            << 0;
        QTest::newRow("headings and tables count") << eight << QStringLiteral("## ") + eight << 100;
    }

    void wordShare()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(int, share);
        QCOMPARE(tp::obshtiDumi(oldText, newText), share);
    }
};

ZMO_TEST(TestRewriteCheck)
#include "tst_rewritecheck.moc"
