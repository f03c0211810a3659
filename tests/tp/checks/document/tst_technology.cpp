/*
 * Checks the outline helpers, the table of work kinds and the technology check of the document
 * module. The outline tests build paragraph lists by hand or read a generated package, then
 * compare heading indices, levels, section ends and joined text. The check's tests pass
 * paragraphs, pictures and a schedule or bill to `run` and compare the complete list of finding
 * lines, so an extra finding fails a test just as a missing one does. Paragraph indices tie the
 * fixtures together: headings, section ends and picture records all refer to positions in the same
 * list, so inserting a paragraph shifts the expected numbers.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/outline.h"
#include "domains/tp/checks/document/text.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

using p5test::abzac;
using p5test::line;
using p5test::run;
using p5test::zaglavie;

namespace {

// Doubles as the default heading of `raztel`. It has to keep matching the technology pattern, and
// it has to stay shorter than 50 characters for the truncation case in `lists`.
const QString kTehnologia = QStringLiteral("Технология на изпълнение");
// The three suffixes are the fixed tails of the check's messages. Findings are compared as whole
// strings, so a change of wording in the check has to be repeated here to the character, dashes
// and spaces included.
const QString kBezSuffix
    = QStringLiteral(" – схемите от собствената разработка / каталога (karti/katalog-snimki-*.md, "
                     "baza-4/katalog-snimki-4.md), на "
                     "мястото на стъпката");
// Tail for long steps with exactly one picture; steps with none get `kBezSuffix` instead.
const QString kEdnaSuffix = QStringLiteral(
    " – в спечелените разработки всяка стъпка има своята схема (ETICS – 20 схеми); вземи всички от "
    "източника/каталога");
// Tail for a kind of work that some required section does not mention.
const QString kVidSuffix
    = QStringLiteral(" – технологията се пише на всички места (01, раздел 5.0)");

// A step: its heading of level 2 and one paragraph, `n` characters in all
// (heading, separator and paragraph).
QList<tp::p5::Abzac> stapka(const QString &ime, int n)
{
    // The 1 is the separator between the two paragraphs. For "Мазилки" and 1200 the paragraph gets
    // 1200 - 7 - 1 = 1192 characters, so the joined text is 1200. `n` must be at least the
    // heading's length plus 1, or the fill count turns negative.
    return { zaglavie(ime, 2), abzac(QString(n - int(ime.size()) - 1, u'а')) };
}

// `abzac` is the index of the paragraph holding the picture, in the same list that is handed to
// the check. The tests here vary that index alone; place and target stay fixed.
tp::p5::Snimka snimka(int abzac)
{
    tp::p5::Snimka s;
    s.mesto = QStringLiteral("текст");
    s.cel = QStringLiteral("media/image1.png");
    s.abzac = abzac;
    return s;
}

// Start of the message on steps without pictures. `count` is passed apart from `entries` because
// the message gives the full number of steps while the list is capped: 13 steps give "13 вида"
// with 12 entries. The callers append the suffix.
QString bez(const QStringList &entries, int count)
{
    return QStringLiteral("%1 вида работи без нито една схема/снимка: ").arg(count)
        + entries.join(QStringLiteral("; "));
}

// Place of a step finding: the technology heading in quotes. A heading longer than 50 characters
// must be cut by the caller, as `lists` does.
QString raztel(const QString &heading = kTehnologia)
{
    return QStringLiteral("раздел „%1“").arg(heading);
}

} // namespace

// Qt Test pairs each `..._data` slot with the slot of the same name and runs the latter once per
// row, so the column names and types must agree with the QFETCH lines.
class TestP5Tehnologia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headings_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level"); // 0: no heading
        QTest::newRow("Heading1") << "Heading1"
                                  << "А" << 1;
        QTest::newRow("heading 2") << "heading 2"
                                   << "А" << 2;
        QTest::newRow("HEADING3") << "HEADING3"
                                  << "А" << 3;
        QTest::newRow("Заглавие 4") << "Заглавие 4"
                                    << "А" << 4;
        QTest::newRow("Заглавие 2") << "Заглавие 2"
                                    << " А " << 2;
        QTest::newRow("tab before the digit") << "Heading\t3"
                                              << "А" << 3;
        // Just the first digit after the word is read, so a style ending in 10 gives level 1 and
        // not 10.
        QTest::newRow("one digit only") << "Heading10"
                                        << "А" << 1;
        // A zero is not a level, so the paragraph is no heading at all, rather than one ranking
        // above level 1.
        QTest::newRow("Heading0") << "Heading0"
                                  << "А" << 0;
        QTest::newRow("no digit") << "Heading"
                                  << "А" << 0;
        QTest::newRow("a letter before the digit") << "Headingx3"
                                                   << "А" << 0;
        QTest::newRow("Title") << "Title"
                               << "А" << 0;
        // This row and the next hold the word inside the style id but not at its start, where the
        // rule wants it.
        QTest::newRow("TOCHeading") << "TOCHeading"
                                    << "А" << 0;
        QTest::newRow("MyHeading1") << "MyHeading1"
                                    << "А" << 0;
        // The style fits in this row and the two after it; it is the blank or empty text that
        // keeps the paragraph out of the outline.
        QTest::newRow("blank Heading 2") << "Heading 2"
                                         << "  " << 0;
        QTest::newRow("empty heading2") << "heading2"
                                        << "" << 0;
        QTest::newRow("empty Заглавие 2") << "Заглавие 2"
                                          << "" << 0;
    }

    // The outline's rule: "heading" or "заглавие", white space and a digit at
    // the start of the style id, and a text that is not blank.
    void headings()
    {
        QFETCH(QString, style);
        QFETCH(QString, text);
        QFETCH(int, level);
        tp::p5::DocxTekst d;
        // The unstyled paragraph comes first so that the tested one has index 1. A result that
        // gave the position among headings instead of the paragraph index would be 0 and fail
        // below.
        d.abzaci = { abzac(QStringLiteral("Увод")),
            abzac(
                text, QStringLiteral("текст"), QStringLiteral("word/document.xml"), false, style) };
        const QList<tp::p5::Zaglavie> z = tp::p5::zaglavia(d, { 0, 1 });
        if (level == 0) {
            QVERIFY(z.isEmpty());
            return;
        }
        QCOMPARE(z.size(), 1);
        QCOMPARE(z.first().abzac, 1);
        QCOMPARE(z.first().nivo, level);
        // The outline stores the trimmed text: the row with " А " expects "А".
        QCOMPARE(z.first().tekst, text.trimmed());
    }

    // The three heading rules side by side on one package: the place labels
    // ("heading" and a digit, or "заглавие" anywhere), the empty headings of
    // the form check ("heading" and a digit at the start) and the outline
    // (either word, white space, a digit, and a text).
    void headingRules()
    {
        using docxpaket::p;
        // Indices 0, 2 and 4 are headings with text, each followed by a plain paragraph; 6, 7 and
        // 8 are empty headings in the same three styles. Each rule accepts a different subset of
        // these.
        const docxpaket::Docx docx(p(QStringLiteral("А"), QStringLiteral("Heading 2"))
            + p(QStringLiteral("а")) + p(QStringLiteral("Б"), QStringLiteral("heading2"))
            + p(QStringLiteral("б")) + p(QStringLiteral("В"), QStringLiteral("Заглавие 2"))
            + p(QStringLiteral("в")) + p(QString(), QStringLiteral("Heading 2"))
            + p(QString(), QStringLiteral("heading2")) + p(QString(), QStringLiteral("Заглавие 2"))
            + p5test::sadarzhanie());
        tp::p5::DocxTekst d;
        tp::p5::chetiDocxBajtove(docx.paket(), &d);
        QStringList places;
        for (const tp::p5::Abzac &a : std::as_const(d.abzaci).mid(0, 6))
            places << a.mesto;
        // "Heading 2" with a space does not change the place label, so the first two paragraphs
        // stay plain "текст". "heading2" and "Заглавие 2" do change it, and the new label already
        // applies to the heading itself, not just to the text after it.
        QCOMPARE(places,
            (QStringList { "текст", "текст", "текст, след „Б“", "текст, след „Б“",
                "текст, след „В“", "текст, след „В“" }));
        QList<int> levels;
        for (const tp::p5::Zaglavie &z : tp::p5::zaglavia(d, tp::p5::abzaciNaTyaloto(d)))
            levels << z.abzac << z.nivo;
        // Pairs of paragraph index and level. The outline takes all three styles, space or not,
        // and leaves out the empty headings at 6 to 8.
        QCOMPARE(levels, (QList<int> { 0, 2, 2, 2, 4, 2 }));
        // Of the three empty headings just one is reported, the "heading2" one: the space in
        // "Heading 2" and the Cyrillic word both fall outside this rule. The place still names
        // „В“, since an empty heading does not replace the label.
        QCOMPARE(p5test::runDocx(tp::p5::proveriFormat, docx),
            QStringList { line(
                "Празно заглавие", tp::p5::kVnimanie, "заглавие без текст", "текст, след „В“") });
    }

    // Levels 1, 3, 2, 1: a section runs to the next heading of the same or a
    // higher rank; an empty heading-styled paragraph ends nothing, and the
    // last section ends with the body.
    void sections()
    {
        tp::p5::DocxTekst d;
        // Indices: А 0, Б 2, the empty heading 4, В 6, Г 8, the contents entry 10 and the footer
        // 11. The last two stand at the end so that the body's indices run from 0 to 9 without a
        // gap.
        d.abzaci = { zaglavie(QStringLiteral("А"), 1), abzac(QStringLiteral("а")),
            zaglavie(QStringLiteral("Б"), 3), abzac(QStringLiteral("б")),
            abzac(QString(), QStringLiteral("текст"), QStringLiteral("word/document.xml"), false,
                QStringLiteral("Заглавие 2")),
            abzac(QStringLiteral("б2")), zaglavie(QStringLiteral("В"), 2),
            abzac(QStringLiteral("в")), zaglavie(QStringLiteral("Г"), 1),
            abzac(QStringLiteral("г")),
            abzac(QStringLiteral("Съдържание"), QStringLiteral("текст"),
                QStringLiteral("word/document.xml"), false, QStringLiteral("TOC1")),
            abzac(QStringLiteral("бележка"), QStringLiteral("footer1"),
                QStringLiteral("word/footer1.xml")) };
        const QList<int> tyalo = tp::p5::abzaciNaTyaloto(d);
        // The body leaves out the contents entry by its style and the footer paragraph by its
        // part, but keeps the empty heading at 4 as an ordinary paragraph.
        QCOMPARE(tyalo, (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
        const QList<tp::p5::Zaglavie> z = tp::p5::zaglavia(d, tyalo);
        QList<int> levels;
        for (const tp::p5::Zaglavie &h : z)
            levels << h.nivo;
        QCOMPARE(levels, (QList<int> { 1, 3, 2, 1 }));
        const int kray = tp::p5::krayNaTyaloto(tyalo);
        // The end is exclusive: the last body index 9 plus 1. Section ends follow the same
        // convention, which lets them go straight into `tekstMezhdu` as the upper bound.
        QCOMPARE(kray, 10);
        // The second argument is a position in `z`, not a paragraph index: 0 is А, 1 is Б, 2 is В
        // and 3 is Г. А has level 1, so the headings of levels 3 and 2 do not end it and it runs
        // up to Г at 8.
        QCOMPARE(tp::p5::krayNaRazdel(z, 0, kray), 8); // holds both deeper headings
        QCOMPARE(tp::p5::krayNaRazdel(z, 1, kray), 6); // the level-3 one ends at the level-2 one
        QCOMPARE(tp::p5::krayNaRazdel(z, 2, kray), 8);
        QCOMPARE(tp::p5::krayNaRazdel(z, 3, kray), 10);
        // Paragraphs 2 to 5 are joined by one space each. The double space comes from the empty
        // paragraph 4, which adds no text but still its separator; the step lengths further down
        // count it the same way.
        QCOMPARE(tp::p5::tekstMezhdu(d, tyalo, 2, tp::p5::krayNaRazdel(z, 1, kray)),
            QStringLiteral("Б б  б2"));
        QCOMPARE(tp::p5::tekstMezhdu(d, tyalo, 8, kray), QStringLiteral("Г г"));
        // Headings are taken from the body indices passed in, so an empty body gives none although
        // the document has four.
        QCOMPARE(tp::p5::zaglavia(d, {}).size(), 0);
    }

    void workKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("occurs");
        QTest::newRow("врата") << "врати"
                               << "Монтаж на врата" << true;
        QTest::newRow("двойни врати") << "врати"
                                      << "двойни врати" << true;
        // The kind must not be found inside another word: here the letters stand at the end of a
        // longer word, and in the next row the word merely begins alike.
        QTest::newRow("изврати") << "врати"
                                 << "изврати" << false;
        QTest::newRow("вратовръзка") << "врати"
                                     << "вратовръзка" << false;
        QTest::newRow("Врати at the start") << "врати"
                                            << "Врати" << true;
        QTest::newRow("СВО") << "сградни отклонения"
                             << "изпълнение на СВО." << true;
        QTest::newRow("сградни водопроводни отклонения")
            << "сградни отклонения"
            << "сградни водопроводни отклонения" << true;
        // The abbreviation СВО counts as a word of its own, so a word that just starts with the
        // same letters must not match. The "водопровод" row guards ВОД in the same way.
        QTest::newRow("свободен") << "сградни отклонения"
                                  << "свободен" << false;
        QTest::newRow("ВОД") << "ВОД/ВОБД"
                             << "схема на ВОД" << true;
        QTest::newRow("ВОБД") << "ВОД/ВОБД"
                              << "ВОБД" << true;
        QTest::newRow("временна организация") << "ВОД/ВОБД"
                                              << "Временна организация на движението" << true;
        QTest::newRow("водопровод") << "ВОД/ВОБД"
                                    << "водопровод" << false;
        QTest::newRow("ел. табло") << "електрическа инсталация"
                                   << "ел. табло" << true;
        QTest::newRow("ел.табло") << "електрическа инсталация"
                                  << "ел.табло" << true;
        QTest::newRow("кабели") << "електрическа инсталация"
                                << "КАБЕЛИ" << true;
        // Unlike the abbreviations, this kind is found in the middle of a compound word.
        QTest::newRow("стоманобетонни") << "бетонови работи"
                                        << "стоманобетонни" << true;
        QTest::newRow("покривна") << "покрив"
                                  << "покривна конструкция" << true;
        QTest::newRow("канализационни") << "канализация"
                                        << "канализационни" << true;
        QTest::newRow("скеля") << "скеле"
                               << "скеля" << true;
    }

    // A kind occurs where its pattern is found anywhere, ignoring case.
    void workKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, occurs);
        const auto &table = tp::p5::vidoveRaboti();
        // The count and the two end entries pin the table's size and order. The order matters
        // outside this test too: `everyPlace` expects its findings in table order, so moving a
        // kind can change the order of the output.
        QCOMPARE(table.size(), 37);
        QCOMPARE(table.first().first, QStringLiteral("скеле"));
        QCOMPARE(table.last().first, QStringLiteral("ВОД/ВОБД"));
        const auto it = std::find_if(
            table.cbegin(), table.cend(), [&kind](const auto &e) { return e.first == kind; });
        // QVERIFY returns from the slot when it fails, so a kind name in the rows that is not in
        // the table ends the row here and `it` is not dereferenced at the end.
        QVERIFY(it != table.cend());
        QCOMPARE(tp::p5::imaSavpadenie(it->second, text, true), occurs);
    }

    // Without heading styles the check says nothing, schedule or not.
    void noHeadings()
    {
        tp::p5::Vhod vhod;
        // The schedule names a kind that the check knows, so the silence below is due to the lack
        // of headings and not to an empty input.
        vhod.grafik
            = QJsonObject { { "zadachi", QJsonArray { QJsonObject { { "ime", "Мазилки" } } } } };
        QCOMPARE(run(tp::p5::proveriTehnologii,
                     { abzac(QStringLiteral("Технология на изпълнение")),
                         abzac(QStringLiteral("Мазилки")) },
                     vhod),
            QStringList());
    }

    void technologyHeading_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("finding");
        QTest::newRow("other headings only") << "Организация на работата" << true;
        // This row and the next three use wording close to the technology pattern together with a
        // word for control, sequence or schedule. Such a heading does not count as the technology
        // section, so the finding stays; "ГРАФИК" shows that the exclusion ignores case too.
        QTest::newRow("with control") << "Технология на изпълнение и контрол на качеството" << true;
        QTest::newRow("with sequence")
            << "Технология на изпълнение и последователност на работите" << true;
        QTest::newRow("with schedule") << "Технология за изпълнение – линеен ГРАФИК" << true;
        QTest::newRow("technological sequence") << "Технологична последователност" << true;
        QTest::newRow("in capitals") << "ТЕХНОЛОГИЯ НА ИЗПЪЛНЕНИЕ" << false;
        QTest::newRow("description") << "Описание и технология" << false;
        // A heading on methods is enough by itself, without the word "технология".
        QTest::newRow("methods") << "Методи за изпълнение" << false;
    }

    // Step 2: some heading must match the technology pattern and none of the
    // exclusions.
    void technologyHeading()
    {
        QFETCH(QString, heading);
        QFETCH(bool, finding);
        const QStringList expected = finding
            ? QStringList { line("Технологии", tp::p5::kVnimanie,
                "няма заглавие с „технология“ – подробната технология по видове работи е "
                "задължителна (01, раздел 5)",
                "документ") }
            : QStringList();
        // The heading under test has no sub-headings and no schedule or bill is passed, so neither
        // step findings nor kind findings can mix with the one expected here.
        QCOMPARE(run(tp::p5::proveriTehnologii,
                     { zaglavie(QStringLiteral("Увод"), 1), zaglavie(heading, 2) }),
            expected);
    }

    void schemes_data()
    {
        QTest::addColumn<int>("length");
        // `schemes` builds these indices: 0 the technology heading, 1 the step's heading, 2 its
        // paragraph, 3 the next section and 4 the header. Just 1 and 2 lie inside the step.
        QTest::addColumn<QList<int>>("pictures"); // records of the pictures
        QTest::addColumn<QStringList>("findings");
        const QString bezVid = QStringLiteral("Технология без схема");
        const QString malko = QStringLiteral("Малко схеми");
        QTest::newRow("1200, no picture")
            << 1200 << QList<int>()
            << QStringList { line(bezVid, tp::p5::kVnimanie,
                   bez({ "„Мазилки“ (1200 зн.)" }, 1) + kBezSuffix, raztel()) };
        // Both limits are inclusive: 1200 characters without a picture are reported and 1199 are
        // not; 6000 with one picture are reported and 5999 are not.
        QTest::newRow("1199, no picture") << 1199 << QList<int>() << QStringList();
        QTest::newRow("1200, a picture") << 1200 << QList<int> { 2 } << QStringList();
        QTest::newRow("1200, a picture of a header")
            << 1200 << QList<int> { 4 }
            << QStringList { line(bezVid, tp::p5::kVnimanie,
                   bez({ "„Мазилки“ (1200 зн.)" }, 1) + kBezSuffix, raztel()) };
        QTest::newRow("6000, one picture")
            << 6000 << QList<int> { 1 }
            << QStringList { line(malko, tp::p5::kVnimanie,
                   "дълго описание с една снимка: „Мазилки“ (6000 зн., 1 сн.)" + kEdnaSuffix,
                   raztel()) };
        QTest::newRow("5999, one picture") << 5999 << QList<int> { 2 } << QStringList();
        // Records are counted, not paragraphs: two pictures at index 2 make two, which is enough
        // for a long step.
        QTest::newRow("6000, two pictures in one paragraph")
            << 6000 << QList<int> { 2, 2 } << QStringList();
        // Index 0 is the technology heading, outside the step, so the step has no picture. It gets
        // the finding for no picture, not the one for few, although it also reaches the 6000
        // limit.
        QTest::newRow("6000, a picture before the step")
            << 6000 << QList<int> { 0 }
            << QStringList { line(bezVid, tp::p5::kVnimanie,
                   bez({ "„Мазилки“ (6000 зн.)" }, 1) + kBezSuffix, raztel()) };
    }

    // Step 3: a step's characters against the pictures in its range.
    void schemes()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, pictures);
        QFETCH(QStringList, findings);
        QList<tp::p5::Abzac> abzaci { zaglavie(kTehnologia, 1) };
        abzaci += stapka(QStringLiteral("Мазилки"), length);
        // A heading of the same level as the technology one closes both the section and its last
        // step at index 3.
        abzaci += zaglavie(QStringLiteral("Организация"), 1);
        abzaci += abzac(
            QStringLiteral("лого"), QStringLiteral("header1"), QStringLiteral("word/header1.xml"));
        QList<tp::p5::Snimka> snimki;
        for (const int p : std::as_const(pictures))
            snimki.append(snimka(p));
        QCOMPARE(run(tp::p5::proveriTehnologii, abzaci, {}, nullptr, snimki), findings);
    }

    // A step's count holds its heading, its deeper headings, the alt texts of
    // its pictures, empty paragraphs and one separator per boundary, but no
    // contents entry; a picture in a table cell of the body counts.
    void stepLength()
    {
        // The first step comes to exactly 1200: "Мазилки" 7, "Под" 3, "алт" 3, the empty paragraph
        // 0 and 1183, which is 1196, plus 4 separators between the five paragraphs. Leaving out
        // any non-empty part or a separator would drop it below the limit and lose the finding;
        // counting the contents entry would add 3000 and change the number shown.
        const QList<tp::p5::Abzac> abzaci {
            zaglavie(kTehnologia, 1),
            zaglavie(QStringLiteral("Мазилки"), 2),
            zaglavie(QStringLiteral("Под"), 3),
            abzac(QString(3000, u'с'), QStringLiteral("съдържание"),
                QStringLiteral("word/document.xml"), false, QStringLiteral("TOC2")),
            abzac(QStringLiteral("алт"), QStringLiteral("текст (алтернативен текст на снимка)")),
            abzac(QString()),
            abzac(QString(1183, u'а')),
            zaglavie(QStringLiteral("Бои"), 2),
            abzac(QString(1192, u'б'), QStringLiteral("текст (таблица)"),
                QStringLiteral("word/document.xml"), true),
        };
        QCOMPARE(run(tp::p5::proveriTehnologii, abzaci, {}, nullptr, { snimka(8) }),
            QStringList { line("Технология без схема", tp::p5::kVnimanie,
                bez({ "„Мазилки“ (1200 зн.)" }, 1) + kBezSuffix, raztel()) });
    }

    // Steps are the sub-headings of the smallest level; a technology heading
    // without sub-headings has none, however long.
    void steps()
    {
        QCOMPARE(run(tp::p5::proveriTehnologii,
                     { zaglavie(kTehnologia, 1), abzac(QString(10000, u'а')) }),
            QStringList());
        // The smallest level below the technology heading is 2, so the level-3 "Увод" is not a
        // step, and its 2000 characters without a picture give no finding. The two real steps are
        // far below the limit.
        QList<tp::p5::Abzac> abzaci { zaglavie(kTehnologia, 1), zaglavie(QStringLiteral("Увод"), 3),
            abzac(QString(2000, u'а')) };
        abzaci += stapka(QStringLiteral("Мазилки"), 100);
        abzaci += stapka(QStringLiteral("Бои"), 100);
        QCOMPARE(run(tp::p5::proveriTehnologii, abzaci), QStringList());
    }

    // Twelve steps are all shown; of thirteen the last is dropped and " …"
    // marks it; of eleven long steps with one picture ten are shown. The
    // headings are cut to 50 and 60 characters in the place and the entries.
    void lists()
    {
        // Writes the 24 characters of `kTehnologia` over the start of 51 filler letters, so the
        // length stays 51 and the heading still matches the pattern. Cutting to 50 then removes
        // exactly one letter.
        const QString dalgo = QString(51, u'Т').replace(0, kTehnologia.size(), kTehnologia);
        const QString stapka61 = QString(61, u'с');
        for (const int count : { 12, 13 }) {
            QList<tp::p5::Abzac> abzaci { zaglavie(dalgo, 1) };
            QStringList entries;
            for (int i = 0; i < count; ++i) {
                // The first name has 61 characters, one over the limit for entries. The others are
                // padded to two digits, "Стъпка 02" to "Стъпка 13".
                const QString ime = i == 0
                    ? stapka61
                    : QStringLiteral("Стъпка %1").arg(i + 1, 2, 10, QLatin1Char('0'));
                abzaci += stapka(ime, 1500);
                // Caps the expected entries at 12, while `count` goes into the message uncut. For
                // 13 steps the last name is left out, " …" follows the list and the number still
                // reads 13. The length shown, 1500, is counted with the full name, not the
                // shortened one.
                if (i < 12)
                    entries << QStringLiteral("„%1“ (1500 зн.)").arg(ime.left(60));
            }
            const QString tekst = bez(entries, count)
                + (count == 13 ? QStringLiteral(" …") : QString()) + kBezSuffix;
            QCOMPARE(run(tp::p5::proveriTehnologii, abzaci),
                QStringList { line(
                    "Технология без схема", tp::p5::kVnimanie, tekst, raztel(dalgo.left(50))) });
        }
        QList<tp::p5::Abzac> abzaci { zaglavie(kTehnologia, 1) };
        QList<tp::p5::Snimka> snimki;
        QStringList entries;
        for (int i = 0; i < 11; ++i) {
            const QString ime = QStringLiteral("Стъпка %1").arg(i + 1);
            abzaci += stapka(ime, 7000);
            // Taken after the step was appended, so the index is that of its paragraph: 2 for the
            // first step, 4 for the second. Each step thus has one picture of its own.
            snimki << snimka(int(abzaci.size()) - 1);
            if (i < 10)
                entries << QStringLiteral("„%1“ (7000 зн., 1 сн.)").arg(ime);
        }
        // This list stops at 10 entries, and unlike the list of steps without pictures it shows
        // neither the total nor a mark for the step left out.
        QCOMPARE(run(tp::p5::proveriTehnologii, abzaci, {}, nullptr, snimki),
            QStringList { line("Малко схеми", tp::p5::kVnimanie,
                "дълго описание с една снимка: " + entries.join(QStringLiteral("; ")) + kEdnaSuffix,
                raztel()) });
    }

    void everyPlace_data()
    {
        QTest::addColumn<QStringList>("tasks"); // "*" before a summary task
        QTest::addColumn<QStringList>("kss");
        QTest::addColumn<QStringList>(
            "places"); // technology, quality, safety, warranty texts; "-": no such heading
        // Each row lists the complete output. The technology heading is present in every row, so
        // the finding about a missing one does not appear among these.
        QTest::addColumn<QStringList>("findings");
        const QString vid = QStringLiteral("Вид работа не навсякъде");
        const QString all = QStringLiteral("Мазилки и скеле.");
        QTest::newRow("missing from quality only")
            << QStringList { "Полагане на мазилки" } << QStringList()
            << QStringList { all, "Проверки.", all, all }
            << QStringList { line(vid, tp::p5::kVnimanie,
                   "„мазилки“ (в графика) липсва в раздела за: контрола на качеството" + kVidSuffix,
                   "документ") };
        // The introduction built by `everyPlace` names both kinds, yet all four places are
        // reported: a mention outside the required sections does not count. The places are listed
        // in a fixed order within one finding.
        QTest::newRow("missing everywhere") << QStringList { "Полагане на мазилки" }
                                            << QStringList() << QStringList { "а", "б", "в", "г" }
                                            << QStringList { line(vid, tp::p5::kVnimanie,
                                                   "„мазилки“ (в графика) липсва в раздела за: "
                                                   "технологията, контрола на качеството, "
                                                   "безопасността (ЗБУТ), гаранционната поддръжка"
                                                       + kVidSuffix,
                                                   "документ") };
        // The warranty text names neither kind, but just the plastering is reported, because
        // scaffolding is not required there.
        QTest::newRow("scaffold need not be in the warranty")
            << QStringList { "Монтаж на скеле", "Полагане на мазилки" } << QStringList()
            << QStringList { all, all, all, "Нищо." }
            << QStringList { line(vid, tp::p5::kVnimanie,
                   "„мазилки“ (в графика) липсва в раздела за: гаранционната поддръжка"
                       + kVidSuffix,
                   "документ") };
        // The schedule names plastering first, while the findings put scaffolding first, as in the
        // table. Each kind gets its own line.
        QTest::newRow("table order of the kinds")
            << QStringList { "Полагане на мазилки", "Монтаж на скеле" } << QStringList()
            << QStringList { "а", all, all, all }
            << QStringList { line(vid, tp::p5::kVnimanie,
                                 "„скеле“ (в графика) липсва в раздела за: технологията"
                                     + kVidSuffix,
                                 "документ"),
                   line(vid, tp::p5::kVnimanie,
                       "„мазилки“ (в графика) липсва в раздела за: технологията" + kVidSuffix,
                       "документ") };
        // A section that has no heading is skipped, not reported as lacking the kind.
        QTest::newRow("absent places are not missing")
            << QStringList { "Полагане на мазилки" } << QStringList()
            << QStringList { all, "-", "-", "-" } << QStringList();
        QTest::newRow("safety under a level-4 heading only")
            << QStringList { "Полагане на мазилки" } << QStringList()
            << QStringList { all, all, "4", all } << QStringList();
        QTest::newRow("summary tasks only") << QStringList { "*Мазилки" } << QStringList()
                                            << QStringList { "а", "б", "в", "г" } << QStringList();
        // With no schedule the kinds come from the names in the bill, and the message still says
        // "в графика".
        QTest::newRow("positions of the bill without a schedule")
            << QStringList() << QStringList { "Мазилка по стени" }
            << QStringList { all, all, "в", all }
            << QStringList { line(vid, tp::p5::kVnimanie,
                   "„мазилки“ (в графика) липсва в раздела за: безопасността (ЗБУТ)" + kVidSuffix,
                   "документ") };
        QTest::newRow("neither schedule nor bill")
            << QStringList() << QStringList() << QStringList { "а", "б", "в", "г" }
            << QStringList();
    }

    // Step 4: every kind of the schedule in each required place present.
    void everyPlace()
    {
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, kss);
        QFETCH(QStringList, places);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.kssImena = kss;
        // With no tasks `grafik` is left at its default, so the rows for the bill and for no input
        // at all run without a schedule, not with an empty task list.
        if (!tasks.isEmpty()) {
            QJsonArray zadachi;
            for (const QString &t : std::as_const(tasks)) {
                if (t.startsWith(u'*'))
                    zadachi.append(QJsonObject { { "ime", t.mid(1) }, { "obobshtavashta", true } });
                else
                    zadachi.append(QJsonObject { { "ime", t }, { "obobshtavashta", false } });
            }
            // A task whose name is a number must add no kind and must not disturb the others, so
            // it goes into every schedule, whatever the row.
            zadachi.append(QJsonObject { { "ime", 5 } });
            vhod.grafik = QJsonObject { { "zadachi", zadachi } };
        }
        const QStringList headings { kTehnologia, QStringLiteral("Контрол на качеството"),
            QStringLiteral("Мерки за безопасност и здраве"),
            QStringLiteral("Гаранционна поддръжка") };
        QList<tp::p5::Abzac> abzaci { zaglavie(QStringLiteral("Увод"), 1),
            abzac(QStringLiteral("Мазилки и скеле.")) };
        for (int i = 0; i < 4; ++i) {
            if (places.at(i) == QLatin1String("-"))
                continue;
            if (places.at(i) == QLatin1String("4")) {
                // "Общи" at level 1 closes the quality section first. Without it the level-4
                // safety heading and its text would fall inside that section, and the row would no
                // longer keep the two places apart.
                abzaci << zaglavie(QStringLiteral("Общи"), 1) << zaglavie(headings.at(i), 4)
                       << abzac(QStringLiteral("Мазилки и скеле."));
                continue;
            }
            abzaci << zaglavie(headings.at(i), 1) << abzac(places.at(i));
        }
        QCOMPARE(run(tp::p5::proveriTehnologii, abzaci, vhod), findings);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included
// below, after the class definition.
ZMO_TEST(TestP5Tehnologia)

#include "tst_technology.moc"
