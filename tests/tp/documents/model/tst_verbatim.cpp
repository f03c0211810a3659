/*
 * Tests the search for requirement wording in source texts. normalizeForMatch() brings a text to a
 * form in which case, quotes, dash types and line breaks make no difference, and verbatimCheck()
 * reports for the parts of each requirement which named text contains them. The first test fixes
 * the normal form itself; the second shows it at work on texts that differ from the requirements
 * in just these ways.
 */
#include "domains/tp/documents/verbatim.h"
#include "support/testmain.h"

#include <QTest>

class TestVerbatim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");
        QTest::newRow("quotes and line break")
            << QStringLiteral("„Мерки за опазване\nна околната среда.“")
            << QStringLiteral("мерки за опазване на околната среда");
        QTest::newRow("hyphenated across lines") << "стро-\nителство" << "строителство";
        QTest::newRow("hyphen, blanks, CRLF") << "стро- \r\n  ителство" << "строителство";
        QTest::newRow("soft hyphen") << QStringLiteral("стро\u00ADителство") << "строителство";
        // Only a word split over a line is joined. After a digit the hyphen may belong to a range
        // such as 0-5, so it stays and the line break becomes a blank.
        QTest::newRow("digit before the break stays") << "0-\n5" << "0- 5";
        QTest::newRow("en dash") << QStringLiteral("0–5 м") << "0-5 м";
        QTest::newRow("em dash, minus, non-breaking hyphen")
            << QStringLiteral("а—б\u2212в\u2011г") << "а-б-в-г";
        QTest::newRow("other quotes") << QStringLiteral("«а» ’б‘ 'в' \"г\" “д”") << "а б в г д";
        QTest::newRow("trailing marks") << "Текст.:;, " << "текст";
        // Trailing marks go only as far as the first blank: the semicolon is removed, then the
        // blank stops the run and the full stop survives.
        QTest::newRow("a blank stops the removal") << "текст. ;" << "текст.";
        QTest::newRow("! and ? stay") << "Да!" << "да!";
        QTest::newRow("white space runs") << "а \t\v\f б" << "а б";
        QTest::newRow("no-break space inside stays")
            << QStringLiteral("5\u00A0м") << QStringLiteral("5\u00A0м");
        QTest::newRow("no-break space at the ends trimmed")
            << QStringLiteral("\u00A0м\u00A0") << QStringLiteral("м");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("punctuation only") << " .,;: " << "";
    }
    void normalForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(tp::normalizeForMatch(text), normal);
    }

    void check()
    {
        tp::Requirements r;
        tp::Requirement req;
        req.title = QStringLiteral("Организация на — „изпълнението“");
        req.line = 3;
        req.attributes = QStringList{QStringLiteral("Да"), QStringLiteral("график")};
        // Notes are not looked up: this one stands in the first text, yet it adds no hit to the
        // five expected below.
        req.notes = QStringList{QStringLiteral("бележка, която я има")};
        tp::Requirement sub;
        sub.title = QStringLiteral("Мерки за опазване\nна околната среда.");
        sub.line = 9;
        sub.risks = QStringList{QStringLiteral("закъснение")};
        req.subpoints << sub;
        r.items << req;

        const QList<tp::NamedText> texts{
            {QStringLiteral("указания.pdf"),
             QStringLiteral("ОРГАНИЗАЦИЯ НА – изпълнението; да; бележка, която я има; "
                            "мерки за опазване на околната сре-\nда")},
            {QStringLiteral("методика.docx"), QStringLiteral("Линеен ГРАФИК. Мерки за опазване "
                                                              "на околната среда, закъснение")},
        };
        const QList<tp::VerbatimHit> hits = tp::verbatimCheck(r, texts);
        QCOMPARE(hits.size(), 5);
        const QStringList kinds{"изискване", "атрибут", "атрибут", "подточка", "риск"};
        const QList<int> lines{3, 3, 3, 9, 9};
        // "Да" is expected as not found although the first text contains "да". The subpoint stands
        // in both texts, and the first in the list is named.
        const QStringList found{"указания.pdf", "", "методика.docx", "указания.pdf",
                                "методика.docx"};
        for (int i = 0; i < hits.size(); ++i) {
            QCOMPARE(hits.at(i).kind, kinds.at(i));
            QCOMPARE(hits.at(i).line, lines.at(i));
            QCOMPARE(hits.at(i).found, found.at(i));
        }
        // A hit carries the original wording, with its line break and full stop, not the normal
        // form.
        QCOMPARE(hits.at(3).text, sub.title);

        for (const tp::VerbatimHit &h : tp::verbatimCheck(r, {}))
            QVERIFY(h.found.isEmpty());
    }
};

ZMO_TEST(TestVerbatim)
#include "tst_verbatim.moc"
