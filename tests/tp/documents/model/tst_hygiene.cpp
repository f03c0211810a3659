/*
 * Table-driven tests for three text functions. tp::kirilizirai swaps Latin look-alike letters in a
 * single word for Cyrillic ones, tp::chistiGlifi repairs a whole text and reports how many lines
 * it changed, and tp::proveriIzhod returns findings with a line, a code, an error flag and a
 * message. Qt Test runs a slot once per row of the matching _data slot, so a new case is normally
 * just a new row. The finding tables compare a short form without the message; the wording is
 * pinned separately in messages().
 */
#include "domains/tp/chapters/hygiene.h"
#include "support/testmain.h"

#include <QTest>

namespace {

QStringList findingForms(const QList<tp::OutputIssue> &issues)
{
    QStringList out;
    for (const tp::OutputIssue &i : issues)
        out << QStringLiteral("%1 %2 %3").arg(i.line).arg(i.code, i.error ? "E" : "W");
    return out;
}

} // namespace

class TestHygiene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kirilizirai_data()
    {
        // The column names must match the QFETCH names in the test slot exactly, since Qt Test
        // looks the values up by name at run time. An empty cyrillic cell means that the word is
        // not converted.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("cyrillic");
        QTest::newRow("one Latin o") << QStringLiteral("стрoителство") << "строителство";
        // The letter z has no Cyrillic look-alike, so the answer is the empty string and not a
        // partly converted word.
        QTest::newRow("mixed with z") << QStringLiteral("стрzоителство") << "";
        // Beside Cyrillic letters the 3 stays a digit and only the Latin A changes. In the 3YT row
        // below, which has no Cyrillic letter, the same 3 becomes the letter З.
        QTest::newRow("mixed keeps the digit 3") << QStringLiteral("3Aвод") << "3Авод";
        QTest::newRow("KCC") << "KCC" << "КСС";
        QTest::newRow("3YT") << "3YT" << "ЗУТ";
        QTest::newRow("TP") << "TP" << "ТР";
        // Matching shapes are not enough for a word without Cyrillic letters: C, O and A all have
        // look-alikes, yet the word is left alone, unlike KCC and TP.
        QTest::newRow("no abbreviation") << "COCA" << "";
        QTest::newRow("six letters") << "KCCKCC" << "";
        QTest::newRow("one letter") << "K" << "";
        QTest::newRow("no Latin") << QStringLiteral("КСС") << "";
        QTest::newRow("lower case") << "kcc" << "";
    }
    void kirilizirai()
    {
        QFETCH(QString, word);
        QFETCH(QString, cyrillic);
        QCOMPARE(tp::kirilizirai(word), cyrillic);
    }

    void chistiGlifi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("fixes");
        QTest::newRow("bullet after blanks") << QStringLiteral("    • текст") << "    - текст" << 1;
        QTest::newRow("private-use glyph and tab")
            << QStringLiteral("\uF0B7\tтекст") << "- текст" << 1;
        // A bullet glyph counts as a list mark only when a blank or a tab follows it; here the
        // text comes back as it was, with a count of 0.
        QTest::newRow("glyph without a blank") << QStringLiteral("•текст") << QStringLiteral("•текст")
                                               << 0;
        // The first line takes three replacements (the bullet, KCC and 3YT) and the third line
        // takes one. The count is 2 because it counts changed lines.
        QTest::newRow("lines counted, not replacements")
            << QStringLiteral("• по KCC и 3YT\nчисто\nстрoителство")
            << QStringLiteral("- по КСС и ЗУТ\nчисто\nстроителство") << 2;
        // KCC and the bullet stay as they are inside a picture's caption and inside a comment that
        // runs over two lines. Only the fourth line is repaired, so the count is 1.
        QTest::newRow("picture and comment unchanged")
            << QStringLiteral("![• KCC](a.png)\n<!-- KCC\n• KCC -->\n• KCC")
            << QStringLiteral("![• KCC](a.png)\n<!-- KCC\n• KCC -->\n- КСС") << 1;
    }
    void chistiGlifi()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QFETCH(int, fixes);
        // Starts at a value no row expects, so a call that never writes the count fails even in
        // the row that expects 0.
        int got = -1;
        QCOMPARE(tp::chistiGlifi(text, &got), cleaned);
        QCOMPARE(got, fixes);
    }

    void proveriIzhod_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("orderText");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("caption") << "![Схема на площадката:](a.png)" << ""
                                 << QStringList{"1 caption W"};
        QTest::newRow("html run gives one")
            << "<table>\n<tr><td>а</td></tr>\n<tr><td>б</td></tr>\n<tr><td>в</td></tr>\n</table>"
            << "" << QStringList{"1 html E"};
        QTest::newRow("html again after plain text")
            << "<p>а</p>\nтекст\n<br>" << "" << QStringList{"1 html E", "3 html E"};
        QTest::newRow("html block kept by a line beginning <")
            << "<div>\n<!x>\n<span>" << "" << QStringList{"1 html E"};
        QTest::newRow("bullet glyph") << QStringLiteral("\uF0A7 текст") << ""
                                      << QStringList{"1 bullet-glyph E"};
        QTest::newRow("latin, first only") << "по KCC и 3YT" << "" << QStringList{"1 latinica E"};
        QTest::newRow("numbering") << "3.2 Обща част" << "" << QStringList{"1 numbering W"};
        QTest::newRow("numbered heading") << "## 3. Обща част" << "" << QStringList{"1 numbering W"};
        // Both the class and the older grade are on one line, and the line still gives one
        // obsolete-norm finding.
        QTest::newRow("concrete") << "бетон клас B25 и бетон марка 200" << ""
                                  << QStringList{"1 obsolete-norm E"};
        QTest::newRow("foreign note, kss claim, fax")
            << "Липсват детайли.\nПозицията не фигурира в КСС.\nпо факс"
            << "" << QStringList{"1 foreign-note E", "2 kss-claim W", "3 fax W"};
        QTest::newRow("telefax is no fax word") << "телефакс" << "" << QStringList();
        // One line can give two findings with the same code but different severity: the directive
        // is an error, the ordinance a warning.
        QTest::newRow("withdrawn acts")
            << "по Директива 89/106 и Наредбата за съществените изисквания към строежите" << ""
            << QStringList{"1 obsolete-norm E", "1 obsolete-norm W"};
        // The editions are gathered from the order's own text, here 2021 and 2019, in two
        // spellings. The text cites 2014, which is not among them, so it is an error.
        QTest::newRow("edition not named")
            << "по ТС на АПИ 2014" << "Техническите спецификации на АПИ от 2021 и АПИ – 2019 г."
            << QStringList{"1 api-edition E"};
        QTest::newRow("edition named") << "по ТС на АПИ 2021" << "ТС на АПИ 2021"
                                       << QStringList();
        // With no edition in the order text there is nothing to compare against, so the same 2014
        // passes.
        QTest::newRow("order names no edition") << "по ТС на АПИ 2014" << "" << QStringList();
        QTest::newRow("comment, include, empty")
            << "<!--\n<table>\nKCC -->\n{{tablica: a.json}}\n\n<!-- <p> -->" << ""
            << QStringList();
    }
    void proveriIzhod()
    {
        QFETCH(QString, text);
        QFETCH(QString, orderText);
        QFETCH(QStringList, findings);
        QCOMPARE(findingForms(tp::proveriIzhod(text, orderText)), findings);
    }

    void messages()
    {
        // Seven lines, each made to give exactly one finding, so index i below belongs to text
        // line i + 1.
        const QList<tp::OutputIssue> found = tp::proveriIzhod(
            QStringLiteral("![Схема:](a.png)\n<td>x</td>\nпо KCC и 3YT\n3.2 Обща част на обекта\n"
                           "бетон  клас\tB 25\nпо ТС на АПИ 2014\nНаредба за съществените "
                           "изисквания към строежите"),
            QStringLiteral("ТС на АПИ 2021, АПИ 2019 г."));
        // A failed QCOMPARE leaves the test slot, so this check also guards the at() calls below
        // against an index past the end.
        QCOMPARE(found.size(), 7);
        QCOMPARE(found.at(0).message,
                 QStringLiteral("Непълен надпис на фигурата („Схема:“) — какво се вижда на нея, "
                                "докрай."));
        QCOMPARE(found.at(1).message,
                 QStringLiteral("Суров HTML в текста („<td>“) — излиза в Word като текст; таблицата "
                                "— във видимия синтаксис (| … |), абзаците — с празен ред."));
        QCOMPARE(found.at(2).message,
                 QStringLiteral("„KCC“ е с латински букви (OCR / копиране) — „КСС“."));
        // The quoted start of the line is cut at 20 characters, which is why the last word stops
        // at „обе“.
        QCOMPARE(found.at(3).message,
                 QStringLiteral("Номерацията на чуждия документ в началото („3.2 Обща част на обе“) "
                                "— номерата са от стиловете на заглавията."));
        // The double blank and the tab of the input are each shown as one blank in the quoted
        // text.
        QCOMPARE(found.at(4).message,
                 QStringLiteral("„бетон клас B 25“ — стара класификация на бетона; класовете са по "
                                "БДС EN 206 (С../..), дословно като в ТС/КСС."));
        // The order text names 2021 before 2019; the message lists the editions in ascending
        // order.
        QCOMPARE(found.at(5).message,
                 QStringLiteral("ТС на АПИ 2014 — документите на поръчката сочат редакция 2019, "
                                "2021."));
        QCOMPARE(found.at(6).message,
                 QStringLiteral("Наредбата за съществените изисквания към строежите (2006) е "
                                "заменена — влагането на строителни продукти е по Наредба № "
                                "РД-02-20-1 от 05.02.2015 г.; провери в dv.parliament.bg"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included here, after the
// class is complete.
ZMO_TEST(TestHygiene)
#include "tst_hygiene.moc"
