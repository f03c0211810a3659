// The corrections per chapter: grouping, line texts, repeats, attempts, and
// the Markdown of the list.
#include "runcheckbed.h"

#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/corrections.h"
#include "domains/tp/documents/reqcheck.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

tp::CheckIssue err(const QString &doc, int line, const QString &code, const QString &message)
{
    return tp::CheckIssue{true, doc, line, code, message};
}

// `n` errors of one document on lines 1..n.
QList<tp::CheckIssue> errorsOf(const QString &doc, int n)
{
    // Codes alternate by line, c1 on odd and c0 on even lines, so the counts in the headings can
    // be worked out: five errors give c1 three times and c0 twice. With an empty id every line is
    // 0.
    QList<tp::CheckIssue> out;
    for (int i = 1; i <= n; ++i)
        out << err(doc, doc.isEmpty() ? 0 : i, QStringLiteral("c%1").arg(i % 2), QStringLiteral("Грешка %1.").arg(i));
    return out;
}

// The text must hold %1, which takes the line number. The last line has no line break after it, so
// n is also the exact number of lines.
QString lines(int n, const QString &text)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << text.arg(i);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Two steps are tested together: popravkiPoGlavi sorts the issues into groups and gathers line
// texts, repeats and attempts, and popravkiTekst writes the groups as Markdown. The second step
// works from the groups alone and takes no store.
class TestPopravki : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Groups by document id, the whole proposal last; entries by line; only
    // errors; line texts of chapters only.
    void groupsAndLineTexts()
    {
        RunCheckBed bed;
        bed.write(QStringLiteral("tp/glava-02"), QStringLiteral("# Б\n\n  Ред три на главата.  \n"));
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# А\nвтори\n"));
        bed.write(QStringLiteral("tp/karta"), QStringLiteral("## Глава 1\nизискване: 1\n- Тема → ново: х\n"));
        const QList<tp::CheckIssue> issues{
            err(QString(), 0, QStringLiteral("chapter-missing"), QStringLiteral("Липсва глава.")),
            err(QStringLiteral("tp/glava-02"), 3, QStringLiteral("b"), QStringLiteral("Трето.")),
            err(QStringLiteral("tp/karta"), 2, QStringLiteral("map"), QStringLiteral("Картата.")),
            err(QStringLiteral("tp/glava-02"), 1, QStringLiteral("a"), QStringLiteral("Първо.")),
            tp::CheckIssue{false, QStringLiteral("tp/glava-01"), 1, QStringLiteral("w"), QStringLiteral("Внимание.")},
            err(QStringLiteral("tp/glava-01"), 40, QStringLiteral("far"), QStringLiteral("Отвъд края.")),
            err(QStringLiteral("tp/glava-02"), 1, QStringLiteral("a2"), QStringLiteral("Пак първо."))};
        const QList<tp::PopravkiGlava> glavi = tp::popravkiPoGlavi(bed.store.get(), bed.order, issues, {});
        QStringList docs;
        for (const tp::PopravkiGlava &g : glavi)
            docs << g.doc;
        // The empty id would sort first as a string, so its place at the end is a rule of the
        // grouping.
        QCOMPARE(docs, (QStringList{"tp/glava-01", "tp/glava-02", "tp/karta", ""}));
        const QList<tp::Popravka> &second = glavi.at(1).popravki;
        QCOMPARE(second.size(), 3);
        QCOMPARE(second.at(0).code, QStringLiteral("a"));
        QCOMPARE(second.at(1).code, QStringLiteral("a2"));
        QCOMPARE(second.at(0).tekstNaReda, QStringLiteral("# Б"));
        QCOMPARE(second.at(2).tekstNaReda, QStringLiteral("Ред три на главата."));
        QVERIFY(glavi.at(0).popravki.at(0).tekstNaReda.isEmpty());
        QVERIFY(glavi.at(2).popravki.at(0).tekstNaReda.isEmpty());
        QCOMPARE(tp::popravkiTekst(glavi, QString(), 400).section(QLatin1Char('\n'), -2),
                 QStringLiteral("## Общи за ТП — 1 грешка (chapter-missing × 1)\n"
                                "- [chapter-missing] Липсва глава."));
        // No issues give no groups, and no groups give an empty text without any heading.
        QVERIFY(tp::popravkiPoGlavi(bed.store.get(), bed.order, {}, {}).isEmpty());
        QCOMPARE(tp::popravkiTekst({}, QString(), 30), QString());
    }

    // A quoted phrase with a repeat count lists the phrase's other lines in
    // chapter and line order, without the issue's own line.
    void repeatsOfAPhrase()
    {
        RunCheckBed bed;
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# А\nбетон C20/25 в основите\nдруго\n"));
        bed.write(QStringLiteral("tp/glava-02"),
                  QStringLiteral("# Б\nклас бетон C20/25\nстени от бетон C20/25\n"));
        // The repeat list needs both parts of this message: the phrase in quotes and the count in
        // brackets.
        const QString message = QStringLiteral("Фразата „бетон C20/25“ се повтаря (3 пъти).");
        QList<tp::CheckIssue> issues{err(QStringLiteral("tp/glava-02"), 2, QStringLiteral("repeat"), message),
                                     err(QStringLiteral("tp/glava-02"), 3, QStringLiteral("quoted"),
                                         QStringLiteral("Фразата „бетон C20/25“ без брой."))};
        const QList<tp::PopravkiGlava> glavi = tp::popravkiPoGlavi(bed.store.get(), bed.order, issues, {});
        QCOMPARE(glavi.at(0).popravki.at(0).drugiSreshtaniya,
                 (QStringList{"tp/glava-01, ред 2: бетон C20/25 в основите",
                              "tp/glava-02, ред 3: стени от бетон C20/25"}));
        // This message quotes the same phrase but gives no count, so nothing is searched for it.
        QVERIFY(glavi.at(0).popravki.at(1).drugiSreshtaniya.isEmpty());
        QVERIFY(tp::popravkiTekst(glavi, QString(), 30)
                    .contains(QStringLiteral("\n    всички други срещания (2):\n"
                                             "      tp/glava-01, ред 2: бетон C20/25 в основите\n"
                                             "      tp/glava-02, ред 3: стени от бетон C20/25")));

        // A phrase on 100 lines: the first 60 others.
        bed.write(QStringLiteral("tp/glava-03"), lines(100, QStringLiteral("ред %1 с бетон C20/25")));
        issues = {err(QStringLiteral("tp/glava-03"), 1, QStringLiteral("repeat"), message)};
        const QStringList others =
            tp::popravkiPoGlavi(bed.store.get(), bed.order, issues, {}).at(0).popravki.at(0).drugiSreshtaniya;
        QCOMPARE(others.size(), 60);
        QCOMPARE(others.first(), QStringLiteral("tp/glava-01, ред 2: бетон C20/25 в основите"));
        QCOMPARE(others.last(), QStringLiteral("tp/glava-03, ред 58: ред 58 с бетон C20/25"));
    }

    // The attempts come from the check history; two or more mark the entry.
    void attemptsFromTheHistory()
    {
        RunCheckBed bed;
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# А\nред\n"));
        // Both lines are past the end of the two-line chapter, so no line texts appear in the
        // exact output compared below.
        const QList<tp::CheckIssue> issues{
            err(QStringLiteral("tp/glava-01"), 12, QStringLiteral("deadline"), QStringLiteral("Срок 30 дни.")),
            err(QStringLiteral("tp/glava-01"), 13, QStringLiteral("once"), QStringLiteral("Веднъж."))};
        // The history has two forms of entry, an object with the count under n and a bare number,
        // and both must be read. The deadline key is made from a message with 45 days while the
        // issue says 30: the key has to stay the same when only a number in the message changes,
        // or the attempts would start again.
        const QJsonObject history{
            {QStringLiteral("beleg"), 1},
            {QStringLiteral("broi"), 2},
            {QStringLiteral("greshki"),
             QJsonObject{{tp::greshkaKluch(QStringLiteral("deadline"), QStringLiteral("tp/glava-01"),
                                           QStringLiteral("Срок 45 дни.")),
                          QJsonObject{{QStringLiteral("n"), 2}, {QStringLiteral("red"), QStringLiteral("ab")}}},
                         {tp::greshkaKluch(QStringLiteral("once"), QStringLiteral("tp/glava-01"),
                                           QStringLiteral("Веднъж.")),
                          1}}}};
        bed.putProposalFile(QStringLiteral("proverka-hod.json"), QJsonDocument(history).toJson());
        const QHash<QString, int> attempts = tp::opitiNaGreshkite(bed.store.get(), bed.order);
        const QList<tp::PopravkiGlava> glavi = tp::popravkiPoGlavi(bed.store.get(), bed.order, issues, attempts);
        // The count of 2 is found although the messages differ in their number.
        QCOMPARE(glavi.at(0).popravki.at(0).opiti, 2);
        QCOMPARE(glavi.at(0).popravki.at(1).opiti, 1);
        // Two attempts add the mark to the entry, one attempt adds nothing.
        QCOMPARE(tp::popravkiTekst(glavi, QString(), 30),
                 QStringLiteral("## tp/glava-01 — 2 грешки (deadline × 1, once × 1)\n"
                                "- ред 12 [deadline] Срок 30 дни. — УПОРИТА (остава след 2 опита)\n"
                                "- ред 13 [once] Веднъж."));
    }

    // The four groups hold 20, 10, 5 and 10 errors, 45 in all. The limit cuts entries and not
    // headings: with 30 shown, all four headings remain with their full counts, and the last line
    // tells of the other 15.
    void limitsAndRanges_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("maxItems");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<int>("entries");
        QTest::newRow("30 of 45")
            << QString() << 30 << 0 << 99
            << QStringList{"## tp/glava-01 — 20 грешки (c0 × 10, c1 × 10)",
                           "## tp/glava-02 — 10 грешки (c0 × 5, c1 × 5)",
                           "## tp/karta — 5 грешки (c0 × 2, c1 × 3)",
                           "## Общи за ТП — 10 грешки (c0 × 5, c1 × 5)"}
            << QStringLiteral("… и още 15 — в документи/тп/popravki.md (read_order_file).") << 30;
        QTest::newRow("lines 10 to 20")
            << QString() << 400 << 10 << 20
            << QStringList{"## tp/glava-01 — 11 грешки (c0 × 6, c1 × 5)",
                           "## tp/glava-02 — 1 грешка (c0 × 1)"}
            << QStringLiteral("- ред 10 [c0] Грешка 10.") << 12;
        // The range is switched on by its start. With a start of 0 the end of 2 has no effect and
        // all five errors stay.
        QTest::newRow("range 0 ignores the end") << QStringLiteral("tp/karta") << 400 << 0 << 2
                                                 << QStringList{"## tp/karta — 5 грешки (c0 × 2, c1 × 3)"}
                                                 << QStringLiteral("- ред 5 [c1] Грешка 5.") << 5;
        QTest::newRow("no such document") << QStringLiteral("tp/glava-09") << 400 << 0 << 0
                                          << QStringList() << QString() << 0;
    }
    void limitsAndRanges()
    {
        QFETCH(QString, doc);
        QFETCH(int, maxItems);
        QFETCH(int, fromLine);
        QFETCH(int, toLine);
        QFETCH(QStringList, headings);
        QFETCH(QString, lastLine);
        QFETCH(int, entries);
        // The groups are put together in the reverse of the expected order, so the result cannot
        // pass by keeping the input order.
        const QList<tp::CheckIssue> issues = errorsOf(QString(), 10) + errorsOf(QStringLiteral("tp/karta"), 5)
                                             + errorsOf(QStringLiteral("tp/glava-02"), 10)
                                             + errorsOf(QStringLiteral("tp/glava-01"), 20);
        // Without a store there are no line texts and no repeats. Each entry is then a single
        // line, which makes the last line predictable.
        const QString text = tp::popravkiTekst(tp::popravkiPoGlavi(nullptr, QString(), issues, {}), doc,
                                               maxItems, fromLine, toLine);
        QStringList found;
        int shown = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("## ")))
                found << line;
            // Entries are counted by a dash at the very start of the line, so indented details and
            // the closing line about the rest are left out.
            shown += line.startsWith(QStringLiteral("- ")) ? 1 : 0;
        }
        QCOMPARE(found, headings);
        QCOMPARE(shown, entries);
        QCOMPARE(text.section(QLatin1Char('\n'), -1), lastLine);
        // No blank line or space may stand at either end. The empty text of the unknown document
        // passes as well.
        QVERIFY(text == text.trimmed());
    }
};
ZMO_TEST(TestPopravki)

#include "tst_corrections.moc"
