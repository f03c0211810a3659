/*
 * Pins the markdown text and the JSON that tp::CheckReport builds from its public fields. A test
 * fills the fields directly, calls markdown() with a ready-made time string or calls toJson(), and
 * compares whole strings or fragments, so a change of wording, spacing or section order in the
 * report fails here. Issues come from the issue() helper, which fixes the code and varies the
 * rest. The test of legal acts also goes through QSettings, state that outlives a single report,
 * so it clears the key before and after use.
 */
#include "domains/tp/checks/checkreport.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QSettings>
#include <QTest>

class TestCheckReport : public QObject
{
    Q_OBJECT

    static tp::CheckIssue issue(bool error, const QString &doc, int line, const QString &message)
    {
        // Aggregate initialisation goes by position: error flag, document, line, code, message.
        // The code is the same for all issues so that jsonForm can compare it with a constant.
        return tp::CheckIssue{error, doc, line, QStringLiteral("some-code"), message};
    }

private Q_SLOTS:
    void emptyReport()
    {
        const tp::CheckReport report;
        // The whole text is compared, so an empty report must still print its zero counters and
        // the favourable verdict, and must have no issue or act sections at all.
        QCOMPARE(report.markdown(QStringLiteral("01.03.2025 09:30")),
                 QStringLiteral("# Проверка на техническото предложение\n\n01.03.2025 09:30 · глави: 0 "
                                "· знаци: 0 · снимки на основата в ТП: 0 от 0 · позиции: 0\n\n**0 "
                                "ГРЕШКИ · 0 ВНИМАНИЕ** — ТП може да се сглоби и предаде.\n"));
        const QJsonObject json = report.toJson();
        // The default of -1 makes a missing key fail; with the usual default of 0 an absent
        // counter would look like a correct zero.
        QCOMPARE(json.value("errors").toInt(-1), 0);
        QCOMPARE(json.value("warnings").toInt(-1), 0);
        QVERIFY(json.value("issues").isArray() && json.value("issues").toArray().isEmpty());
        QVERIFY(json.value("acts").isArray() && json.value("acts").toArray().isEmpty());
        // The type is tested first because toBool() also gives false for a missing key.
        QVERIFY(json.value("docx").isBool() && !json.value("docx").toBool());
        // Eleven is the number of keys that jsonForm reads one by one; a new key in toJson() has
        // to be counted here and checked there.
        QCOMPARE(json.keys().size(), 11);
    }

    void baseShare_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("osnova");
        QTest::addColumn<QString>("expected");
        // 5 / 8 is 62.5 %, an exact half, and must print as 63; rounding halves to the even number
        // would give 62. The next row does the same with 1 / 8 = 12.5 %, which becomes 13.
        QTest::newRow("62.5 rounds up") << 5 << 8 << "знаци: 5 (основата 8, 63 %) · снимки";
        QTest::newRow("12.5 rounds up") << 1 << 8 << "знаци: 1 (основата 8, 13 %) · снимки";
        // The share is not capped: 300 characters over a base of 200 print as 150 %.
        QTest::newRow("above the base") << 300 << 200 << "знаци: 300 (основата 200, 150 %) · снимки";
        // Without a positive base there is nothing to divide by, so the whole bracket disappears
        // instead of showing 0 %. A negative base is treated like zero.
        QTest::newRow("no base") << 5 << 0 << "знаци: 5 · снимки";
        QTest::newRow("negative base") << 5 << -3 << "знаци: 5 · снимки";
    }
    void baseShare()
    {
        QFETCH(int, chars);
        QFETCH(int, osnova);
        QFETCH(QString, expected);
        tp::CheckReport report;
        report.chars = chars;
        report.osnovaChars = osnova;
        // The expected fragment runs up to the next counter, so the rows without a base also prove
        // that nothing is printed between the two.
        QVERIFY2(report.markdown(QStringLiteral("т")).contains(expected),
                 qPrintable(report.markdown(QStringLiteral("т"))));
    }

    void sectionsInListOrder()
    {
        tp::CheckReport report;
        report.chapters = 2;
        report.usedImages = 3;
        report.osnovaImages = 9;
        report.positions = 4;
        // Errors and warnings are mixed on purpose. The report must put the errors first, keep the
        // order of insertion inside both groups, and keep the two identical issues as two lines
        // that both count.
        report.issues << issue(false, QStringLiteral("tp/glava-05"), 7, QStringLiteral("първо"))
                      << issue(true, QString(), 0, QStringLiteral("цялото ТП"))
                      << issue(false, QStringLiteral("tp/karta"), 0, QStringLiteral("нулев ред"))
                      << issue(true, QStringLiteral("tp/glava-01"), 3, QStringLiteral("същото"))
                      << issue(true, QStringLiteral("tp/glava-01"), 3, QStringLiteral("същото"));
        QCOMPARE(report.errors(), 3);
        QCOMPARE(report.warnings(), 2);
        // The time string holds a literal %1, which must come out unchanged. Filling the template
        // with chained arg() calls would put the next value into it.
        const QString md = report.markdown(QStringLiteral("t %1"));
        QCOMPARE(md,
                 QStringLiteral("# Проверка на техническото предложение\n\nt %1 · глави: 2 · знаци: 0 "
                                "· снимки на основата в ТП: 3 от 9 · позиции: 4\n\n**3 ГРЕШКИ · 2 "
                                "ВНИМАНИЕ** — ТП не се предава, докато има грешки.\n\n## ГРЕШКИ\n\n- "
                                "цялото ТП\n- [tp/glava-01, ред 3] същото\n- [tp/glava-01, ред 3] "
                                "същото\n\n## ВНИМАНИЕ\n\n- [tp/glava-05, ред 7] първо\n- [tp/karta, "
                                "ред 0] нулев ред\n"));
    }

    void warningsOnly()
    {
        tp::CheckReport report;
        report.issues << issue(false, QStringLiteral("tp/glava-05"), 7, QStringLiteral("съобщение"));
        QCOMPARE(report.errors(), 0);
        QCOMPARE(report.warnings(), 1);
        const QString md = report.markdown(QStringLiteral("т"));
        // A group without issues gets no heading. The verdict depends on errors alone, so one
        // warning still allows the proposal to be handed in.
        QVERIFY(!md.contains(QStringLiteral("## ГРЕШКИ")));
        QVERIFY(md.contains(QStringLiteral("**0 ГРЕШКИ · 1 ВНИМАНИЕ** — ТП може да се сглоби и предаде.\n\n"
                                           "## ВНИМАНИЕ\n\n- [tp/glava-05, ред 7] съобщение\n")));
    }

    void actsNameTheSite()
    {
        tp::CheckReport report;
        report.acts << QStringLiteral("ЗУТ") << QStringLiteral("Наредба № 3");
        // The tail starts with the blank line before the heading and ends with the last act, so
        // endsWith() also proves that the acts close the report. The %1 stands for the site name.
        const QString tail = QStringLiteral(
            "\n\n## Цитирани нормативни актове (провери в %1 дали са в сила и в коя редакция)\n\n- "
            "ЗУТ\n- Наредба № 3\n");
        // A site passed as the second argument is printed as given; the calls below omit it and
        // get the one from the settings.
        QVERIFY(report.markdown(QStringLiteral("т"), QStringLiteral("lex.bg")).endsWith(tail.arg("lex.bg")));

        // A value left in the settings by an earlier run would hide the default, so the key goes
        // first.
        QSettings().remove(QLatin1String(tp::kLegalActsSiteKey));
        QCOMPARE(tp::legalActsSite(), QStringLiteral("dv.parliament.bg"));
        QVERIFY(report.markdown(QStringLiteral("т")).endsWith(tail.arg("dv.parliament.bg")));
        // The blanks around the name must be trimmed before it reaches the text.
        QSettings().setValue(QLatin1String(tp::kLegalActsSiteKey), QStringLiteral(" ciela.net "));
        QVERIFY(report.markdown(QStringLiteral("т")).endsWith(tail.arg("ciela.net")));
        // A value of blanks counts as not set and leads back to the default site.
        QSettings().setValue(QLatin1String(tp::kLegalActsSiteKey), QStringLiteral("  "));
        QCOMPARE(tp::legalActsSite(), QStringLiteral("dv.parliament.bg"));
        QSettings().remove(QLatin1String(tp::kLegalActsSiteKey));
    }

    void jsonForm()
    {
        tp::CheckReport report;
        // The paired fields get different numbers, 10 and 20 characters, 2 and 1 images, so that a
        // swap of the two in toJson() is noticed.
        report.chars = 10;
        report.osnovaChars = 20;
        report.osnovaImages = 2;
        report.usedImages = 1;
        report.chapters = 3;
        report.positions = 5;
        report.docx = true;
        report.acts << QStringLiteral("ЗУТ");
        report.issues << issue(true, QString(), 0, QStringLiteral("а"))
                      << issue(false, QStringLiteral("tp/glava-02"), 4, QStringLiteral("б"));
        const QJsonObject json = report.toJson();
        QCOMPARE(json.value("errors").toInt(), 1);
        QCOMPARE(json.value("warnings").toInt(), 1);
        QCOMPARE(json.value("chars").toInt(), 10);
        QCOMPARE(json.value("osnovaChars").toInt(), 20);
        QCOMPARE(json.value("osnovaImages").toInt(), 2);
        QCOMPARE(json.value("usedImages").toInt(), 1);
        QCOMPARE(json.value("chapters").toInt(), 3);
        QCOMPARE(json.value("positions").toInt(), 5);
        QCOMPARE(json.value("docx").toBool(), true);
        QCOMPARE(json.value("acts").toArray(), QJsonArray{QStringLiteral("ЗУТ")});
        const QJsonArray issues = json.value("issues").toArray();
        QCOMPARE(issues.size(), 2);
        const QJsonObject first = issues.at(0).toObject();
        const QJsonObject second = issues.at(1).toObject();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. It also
        // proves that „doc“ is present for the issue without a document, which the comparison with
        // an empty string below could not tell from a missing key.
        QCOMPARE(first.keys(), (QStringList{"code", "doc", "line", "message", "sev"}));
        QCOMPARE(first.value("sev").toString(), QStringLiteral("error"));
        QCOMPARE(first.value("doc").toString(), QString());
        QCOMPARE(second.keys(), (QStringList{"code", "doc", "line", "message", "sev"}));
        QCOMPARE(second.value("sev").toString(), QStringLiteral("warning"));
        QCOMPARE(second.value("doc").toString(), QStringLiteral("tp/glava-02"));
        QCOMPARE(second.value("line").toInt(), 4);
        QCOMPARE(second.value("code").toString(), QStringLiteral("some-code"));
        QCOMPARE(second.value("message").toString(), QStringLiteral("б"));
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included after the class definition.
ZMO_TEST(TestCheckReport)
#include "tst_checkreport.moc"
