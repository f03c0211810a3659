/*
 * Tests the form checks of a proposal: captions and pictures, deadlines, machines against the
 * schedule, cited acts, and formatting. Most cases build paragraph records by hand and pass them
 * to run(); those that depend on pictures, styles or fields build a package and pass it to
 * runDocx(), which uses the real extraction. Both return the findings as text lines, and line()
 * builds the expected ones in the same shape. Lists are compared whole, so the order of findings
 * is part of what is tested. The last test sends one document through the driver, to show that the
 * checks are joined up in the right order.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/machines.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using docxpaket::Docx;
using docxpaket::p;
using docxpaket::pRuns;
using docxpaket::r;
using docxpaket::risunka;
using docxpaket::tablica;
using p5test::abzac;
using p5test::line;
using p5test::run;
using p5test::runDocx;

namespace {

// Used for its bytes alone: pictures count as the same when their contents are equal, so storing
// this under two names makes two files of one picture.
const QByteArray kPng = QByteArrayLiteral("\x89PNG\r\n\x1a\n snimka");

// A body with one picture (rId1 → media/image1.png) where "@" stands in
// the blocks: the paragraph that holds it.
Docx sSnimka(const QStringList &blocks)
{
    // The blocks are joined first and the mark is replaced afterwards, so "@" also works inside a
    // table cell. No other text or alt text in the blocks may hold that character, since each
    // occurrence would turn into a picture paragraph.
    QString body = blocks.join(QString());
    body.replace(QLatin1Char('@'), pRuns(risunka(QStringLiteral("rId1"))));
    // The relationship and the image are added even when no block has "@"; the rows that write
    // risunka("rId1") themselves rely on them.
    Docx docx(body);
    docx.vrazka(
            QStringLiteral("document"), QStringLiteral("rId1"), QStringLiteral("media/image1.png"))
        .media(QStringLiteral("image1.png"), kPng);
    return docx;
}

// The schedule of the machinery cases: Багер 1 and Автокран 0 with a
// Монтажник, then багер 2.
QJsonObject grafikMashini()
{
    // The two spellings of "Багер" fall under one lower-case name with the larger count, 2. The
    // expert's name has two spaces, so it matches "Иван Петров" in a text after the spaces are
    // folded. Neither task has a technology and there is no srok_dni, which the driver test and
    // the deadline checks would otherwise notice.
    return QJsonObject { { "zadachi",
        QJsonArray { QJsonObject { { "ime", "Изкоп" },
                         { "mehanizacia",
                             QJsonArray { QJsonObject { { "ime", "Багер" }, { "broi", 1 } },
                                 QJsonObject { { "ime", "Автокран" }, { "broi", 0 } } } },
                         { "rabotnici", QJsonArray { QJsonObject { { "ime", "Монтажник" } } } } },
            QJsonObject { { "ime", "Насип" },
                { "mehanizacia", QJsonArray { QJsonObject { { "ime", "багер" }, { "broi", 2 } } } },
                { "eksperti", QJsonArray { "Иван  Петров" } } } } } };
}

} // namespace

// The slots share no members; each builds its own records, package and input, so they can run
// alone or in another order.
class TestP5Forma : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Check 13: figures and tables are numbered 1, 2, 3 … each on its own;
    // after a gap the count goes on from the number found.
    void captionNumbering()
    {
        // Four records here are not captions: "Фигура 3" has no mark after its number, "Фиг. 3."
        // is shortened, "виж Фигура 3." does not begin with the word, and the TOC1 entry is left
        // out of the scanned records. If one of them were counted, number 3 would be found and the
        // gap before 4 would vanish. An alt text and a table cell do count, and leading spaces do
        // no harm.
        const QList<tp::p5::Abzac> abzaci {
            abzac(QStringLiteral("Фигура 1. План")),
            abzac(QStringLiteral("Таблица 2. Обобщение"), QStringLiteral("текст (таблица)"),
                QStringLiteral("word/document.xml"), true),
            abzac(QStringLiteral("Фигура 2. Разрез"),
                QStringLiteral("текст (алтернативен текст на снимка)")),
            abzac(QStringLiteral("Фигура 3"), QStringLiteral("без знак")),
            abzac(QStringLiteral("Фиг. 3."), QStringLiteral("съкратено")),
            abzac(QStringLiteral("виж Фигура 3."), QStringLiteral("в текста")),
            abzac(QStringLiteral("Фигура 3. Съдържание"), QStringLiteral("съдържание"),
                QStringLiteral("word/document.xml"), false, QStringLiteral("TOC1")),
            abzac(QStringLiteral("Фигура 4. Изглед"), QStringLiteral("четвърта")),
            abzac(QStringLiteral("Фигура 4: Детайл"), QStringLiteral("пак четвърта")),
            abzac(QStringLiteral("  Фигура 5 – План"), QStringLiteral("пета")),
            abzac(QStringLiteral("Фигура 99999999999. Много"), QStringLiteral("голяма")),
        };
        // Figures are reported before tables, although the table stands second in the text. After
        // 1 and 2 the count expects 3 and finds 4, so it goes on to expect 5; the second 4 is a
        // repeat and does not move it, and 5 then fits. The number of eleven digits does not fit
        // an int and is reported as 0 where 6 is expected.
        QCOMPARE(run(tp::p5::proveriNadpisi, abzaci),
            (QStringList {
                line("Номерация", tp::p5::kGreshka, "Фигура 4 – очаква се 3", "четвърта"),
                line("Номерация", tp::p5::kGreshka, "Фигура 4 се повтаря", "пак четвърта"),
                line("Номерация", tp::p5::kGreshka, "Фигура 0 – очаква се 6", "голяма"),
                line("Номерация", tp::p5::kGreshka, "Таблица 2 – очаква се 1",
                    "текст (таблица)") }));
    }

    // The rows move a caption around the picture to fix the edges of the window: a distance of two
    // records still counts on either side, a distance of three does not.
    void pictureCaption_data()
    {
        QTest::addColumn<QStringList>("blocks"); // "@": the paragraph of the picture
        QTest::addColumn<bool>("finding");
        // Neighbours that are plain text do not count, however near they are.
        QTest::newRow("no caption near")
            << QStringList { p("Текст"), "@", p("Текст"), p("Текст") } << true;
        QTest::newRow("caption below")
            << QStringList { p("Текст"), "@", p("Фигура 5. Общ изглед") } << false;
        // The Caption style is enough by itself; the text needs neither the word "Фигура" nor a
        // number.
        QTest::newRow("caption style two below")
            << QStringList { "@", p("Текст"), p("Общ изглед", "Caption") } << false;
        QTest::newRow("caption three below")
            << QStringList { "@", p("а"), p("б"), p("Фигура 5. Общ изглед") } << true;
        // Other words than "Фигура" are accepted too, and here no mark is needed after the number,
        // unlike in the numbering check.
        QTest::newRow("caption two above")
            << QStringList { p("Схема 1"), p("а"), "@", p("б") } << false;
        QTest::newRow("caption three above")
            << QStringList { p("Снимка 1"), p("а"), p("б"), "@" } << true;
        // The style does not help when the paragraph has no visible text.
        QTest::newRow("blank caption style") << QStringList { "@", p("  ", "Caption") } << true;
        // A picture in a table cell is not asked for a caption.
        QTest::newRow("in a table cell") << QStringList { tablica({ "@" }) } << false;
        // The picture's index is that of its own paragraph, which is skipped, so the caption
        // inside it goes unseen.
        QTest::newRow("caption in its own paragraph, no alt text")
            << QStringList { pRuns(r("Фигура 1. План") + risunka("rId1")), p("а"), p("б") } << true;
        // With alt text the picture's index is that of the alt-text record. The paragraph is then
        // the record just above it, and its caption is found.
        QTest::newRow("caption in its own paragraph, alt text")
            << QStringList { pRuns(r("Фигура 1. План") + risunka("rId1", "план")), p("а"), p("б") }
            << false;
    }

    // The records next to a body picture: two below, two above, never its
    // own (unless an alt-text record stands between).
    void pictureCaption()
    {
        QFETCH(QStringList, blocks);
        QFETCH(bool, finding);
        // The blocks have no headings, so the place is the plain "текст" that line() fills in by
        // default.
        const QStringList expected = finding
            ? QStringList { line("Снимка без надпис", tp::p5::kVnimanie,
                "media/image1.png – няма „Фигура N. …“ до снимката") }
            : QStringList();
        // The filter drops the numbering findings: a lone "Фигура 5." is also reported because 1
        // is expected.
        QCOMPARE(runDocx(tp::p5::proveriNadpisi, sSnimka(blocks))
                     .filter(QStringLiteral("Снимка без надпис")),
            expected);
    }

    // Pictures of headers, footers and notes need no caption.
    void pictureInHeader()
    {
        // The result is compared unfiltered, so the header's picture may give no finding of any
        // kind.
        Docx docx(p(QStringLiteral("Текст")));
        docx.chast(QStringLiteral("header1"), pRuns(risunka(QStringLiteral("rId1"))))
            .vrazka(QStringLiteral("document"), QStringLiteral("rId1"),
                QStringLiteral("media/logo.png"))
            .vrazka(
                QStringLiteral("header1"), QStringLiteral("rId1"), QStringLiteral("media/logo.png"))
            .media(QStringLiteral("logo.png"), kPng);
        QCOMPARE(runDocx(tp::p5::proveriNadpisi, docx), QStringList());
    }

    // One finding per image content, naming its first placement; files of
    // equal bytes are the same picture, a target outside the package never.
    void repeatedPictures()
    {
        // Image 1 is placed three times and image 2 once with the same bytes, which makes 4
        // placements named after media/image1.png. The outside link is placed twice and has no
        // hash to compare, so it adds nothing.
        QString body;
        for (const char *id : { "rId1", "rId1", "rId2", "rId1", "rId3", "rId3" })
            body += pRuns(risunka(QString::fromLatin1(id))) + p(QStringLiteral("Фигура 1. Изглед"));
        Docx docx(body);
        docx.vrazka(QStringLiteral("document"), QStringLiteral("rId1"),
                QStringLiteral("media/image1.png"))
            .vrazka(QStringLiteral("document"), QStringLiteral("rId2"),
                QStringLiteral("media/image2.png"))
            .vrazka(QStringLiteral("document"), QStringLiteral("rId3"),
                QStringLiteral("http://x/y.png"), true)
            .media(QStringLiteral("image1.png"), kPng)
            .media(QStringLiteral("image2.png"), kPng);
        // The same caption number is used after each picture, so numbering findings appear as well
        // and are filtered out.
        const QStringList got = runDocx(tp::p5::proveriNadpisi, docx);
        QCOMPARE(got.filter(QStringLiteral("Повторена снимка")),
            QStringList { line("Повторена снимка", tp::p5::kVnimanie,
                "media/image1.png е поставена 4 пъти – по-добре различни снимки") });

        // Three placements are already enough for the finding. The captions run 1, 2, 3 and stand
        // right below their pictures, so the whole result can be compared without a filter.
        Docx three(QString(pRuns(risunka("rId1")) + p("Фигура 1. А") + pRuns(risunka("rId1"))
            + p("Фигура 2. Б") + pRuns(risunka("rId1")) + p("Фигура 3. В")));
        three
            .vrazka(QStringLiteral("document"), QStringLiteral("rId1"),
                QStringLiteral("media/image1.png"))
            .media(QStringLiteral("image1.png"), kPng);
        QCOMPARE(runDocx(tp::p5::proveriNadpisi, three),
            QStringList { line("Повторена снимка", tp::p5::kVnimanie,
                "media/image1.png е поставена 3 пъти – по-добре различни снимки") });
    }

    // Two findings are told apart: "Срок словом" compares digits with the words in brackets,
    // "Срок" compares the number of days with the order's deadline or with the other deadlines.
    void deadlines_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("srok"); // -1: none
        QTest::addColumn<QStringList>("findings");
        const QString slovom = QStringLiteral("Срок словом");
        const QString srok = QStringLiteral("Срок");
        // Names the execution of the building works, so a difference is an error. The warranty
        // sentence below has the same number and words but is another kind of deadline, so a
        // difference there is just a warning to look at.
        const QString smr90
            = QStringLiteral("Срокът за изпълнение на СМР е 90 (деветдесет) календарни дни");
        const QString garancia
            = QStringLiteral("Гаранционният срок е 90 (деветдесет) календарни дни");
        // The numbers 120 and 125 differ, yet no deadline is named beside them, so they are not
        // set against each other.
        QTest::newRow("right words in three genders") << QStringList {
            "120 (сто и двадесет) календарни дни, 21 (двадесет и една) работни дни и 21 (двадесет "
            "и едно) работни дни; 125 (сто двадесет и пет) календарни дни"
        } << -1 << QStringList();
        // Feminine and neuter forms are accepted when right, but the correction offered is the
        // masculine one.
        QTest::newRow("wrong words")
            << QStringList { "21 (двадесет и две) работни дни" } << -1
            << QStringList { line(slovom, tp::p5::kGreshka,
                   "21 ≠ „двадесет и две“ (правилно: „двадесет и един“)") };
        // Spaces next to the brackets are forgiven and dropped from the quote. A doubled space
        // between the words counts as a difference and is quoted as it stands.
        QTest::newRow("doubled inner space")
            << QStringList { "21 ( двадесет  и един ) работни дни" } << -1
            << QStringList { line(slovom, tp::p5::kGreshka,
                   "21 ≠ „двадесет  и един“ (правилно: „двадесет и един“)") };
        // These are the irregular spellings: "хиляда" without a count for 1000, "две хиляди" for
        // 2000, and "и" before the last part in 1500.
        QTest::newRow("nought and thousands") << QStringList {
            "0 (нула) календарни дни, 1000 (хиляда) календарни дни, 2000 (две хиляди) календарни "
            "дни и 1500 (хиляда и петстотин) календарни дни"
        } << -1 << QStringList();
        // The second mention has the wrong words for 45 and still gives no finding, which shows
        // that the capital letter keeps it from being read at all.
        QTest::newRow("capital letters do not match") << QStringList {
            "45 (Четиридесет и пет) календарни дни и 45 (четиридесет) Календарни дни"
        } << -1 << QStringList();
        // The sentence is short enough to be quoted whole after the colon.
        QTest::newRow("execution deadline differs")
            << QStringList { smr90 } << 120
            << QStringList { line(
                   srok, tp::p5::kGreshka, "90 дни ≠ срока за изпълнение 120: " + smr90) };
        QTest::newRow("warranty differs")
            << QStringList { garancia } << 120
            << QStringList { line(srok, tp::p5::kVnimanie,
                   "90 дни ≠ срока за изпълнение 120 (провери дали е същият срок): " + garancia) };
        QTest::newRow("both equal") << QStringList { smr90, garancia } << 90 << QStringList();
        // The words "за изпълнение" alone do not make an error. A deadline for the design work, or
        // one whose number comes before the words, is reported as a warning, while the building
        // works in the third text give an error. The findings follow the order of the texts.
        QTest::newRow("design deadline, number first, every mention")
            << QStringList { "Срокът за изпълнение на проектирането е 30 (тридесет) календарни дни",
                   "30 (тридесет) календарни дни е срокът за изпълнение", smr90 }
            << 120
            << QStringList { line(srok, tp::p5::kVnimanie,
                                 "30 дни ≠ срока за изпълнение 120 (провери дали е същият срок): "
                                 "Срокът за изпълнение "
                                 "на проектирането е 30 (тридесет) календарни дни"),
                   line(srok, tp::p5::kVnimanie,
                       "30 дни ≠ срока за изпълнение 120 (провери дали е същият срок): 30 "
                       "(тридесет) "
                       "календарни дни е срокът за изпълнение"),
                   line(srok, tp::p5::kGreshka, "90 дни ≠ срока за изпълнение 120: " + smr90) };
        // 21 differs from 120, but working days cannot be set against a deadline in calendar days;
        // the words are still checked and are right here.
        QTest::newRow("working days are not compared")
            << QStringList { "Срокът за изпълнение на СМР е 21 (двадесет и един) работни дни" }
            << 120 << QStringList();
        // Without the order's deadline the execution deadlines are compared with each other. The
        // texts give 90, 120 and 90 again; 90 is listed once, and 120 stands first although it is
        // found second. The warranty of 90 days takes no part.
        QTest::newRow("two execution deadlines without the order's")
            << QStringList { smr90, "Срокът за изпълнение е 120 (сто и двадесет) календарни дни",
                   garancia, "Срок за изпълнение: 90 (деветдесет) календарни дни" }
            << -1
            << QStringList { line(
                   srok, tp::p5::kGreshka, "различни срокове за изпълнение: 120, 90") };
        // Expects the same finding as with no deadline; comparing with 0 would report both
        // sentences as differing from it.
        QTest::newRow("a deadline of 0 is none")
            << QStringList { smr90, "Срокът за изпълнение е 120 (сто и двадесет) календарни дни" }
            << 0
            << QStringList { line(
                   srok, tp::p5::kGreshka, "различни срокове за изпълнение: 120, 90") };
        // Repeating one deadline is no contradiction.
        QTest::newRow("the same twice") << QStringList { smr90, smr90 } << -1 << QStringList();
    }

    // Check 14: the words spell the digits; calendar days against the
    // order's deadline, or against each other without one.
    void deadlines()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, srok);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // Just -1 leaves the field unset. The value 0 is passed on, so that the check itself has
        // to treat it as no deadline.
        if (srok >= 0)
            vhod.srokDni = srok;
        // One record per text, with the default place "текст" that the expected lines use.
        QList<tp::p5::Abzac> abzaci;
        for (const QString &t : std::as_const(texts))
            abzaci.append(abzac(t));
        QCOMPARE(run(tp::p5::proveriSrokove, abzaci, vhod), findings);
    }

    // The order's deadline comes from the schedule when the input has none;
    // the quote is cut with "…" in a long paragraph.
    void deadlineFromTheSchedule()
    {
        // srokDni stays unset, so the deadline is taken from the schedule when the context is
        // prepared. The fraction is dropped: 120.5 gives the 120 of the finding.
        tp::p5::Vhod vhod;
        vhod.grafik = QJsonObject { { "zadachi", QJsonArray() }, { "srok_dni", 120.5 } };
        const QString lead = QStringLiteral("Общо за обекта, след подписване на договора, ");
        const QString text = lead
            + QStringLiteral("срокът за изпълнение е 60 (шестдесет) календарни дни, считано от "
                             "датата на протокола за откриване на строителната площадка.");
        // The quote is a window around the match. It is cut by length and not at word ends, so it
        // begins inside "след" and stops after the first letter of "строителната".
        QCOMPARE(run(tp::p5::proveriSrokove, text, vhod),
            QStringList { line("Срок", tp::p5::kGreshka,
                "60 дни ≠ срока за изпълнение 120: …ед подписване на договора, срокът за "
                "изпълнение е 60 (шестдесет) календарни дни, считано от датата на протокола за "
                "откриване на с…") });
    }

    // Turns the schedule into a table from normalised name to count, which the machine check then
    // uses for its lookups.
    void machineryTable()
    {
        // The counts 1 and 2 of the two tasks give 2, the larger one, and not their sum. A machine
        // with count 0 keeps its entry, so its name remains known.
        const QHash<QString, double> t = tp::p5::mehanizaciaOtGrafika(grafikMashini());
        QCOMPARE(t,
            (QHash<QString, double> {
                { QStringLiteral("багер"), 2 }, { QStringLiteral("автокран"), 0 } }));
        // Counts that are not plain numbers. A string is read as a number after trimming, so "
        // 2.5e0 " gives 2.5, but a decimal comma makes it unreadable and gives 0. True counts as
        // 1; an absent count, a negative one and an array give 0. The names stay in the table in
        // each of these cases, and an entry of zadachi that is no object is passed over.
        const QJsonObject odd { { "zadachi",
            QJsonArray {
                QJsonObject { { "mehanizacia",
                    QJsonArray {
                        QJsonObject { { "ime", " Челен   Товарач " }, { "broi", " 2.5e0 " } },
                        QJsonObject { { "ime", "Каток" }, { "broi", "2,5" } },
                        QJsonObject { { "ime", "Кран" }, { "broi", true } },
                        QJsonObject { { "ime", "Валяк" } },
                        QJsonObject { { "ime", "Фреза" }, { "broi", -3 } },
                        QJsonObject { { "ime", "Помпа" }, { "broi", QJsonArray { 1 } } } } } },
                "не задача" } } };
        QCOMPARE(tp::p5::mehanizaciaOtGrafika(odd),
            (QHash<QString, double> { { QStringLiteral("челен товарач"), 2.5 },
                { QStringLiteral("каток"), 0 }, { QStringLiteral("кран"), 1 },
                { QStringLiteral("валяк"), 0 }, { QStringLiteral("фреза"), 0 },
                { QStringLiteral("помпа"), 0 } }));
        // Outer blanks go, an inner run of blanks, tab and line break included, becomes one space,
        // and letters turn to lower case. Names must pass through this before they are looked up.
        QCOMPARE(tp::p5::normalnoIme(QStringLiteral("  Челен\t\nТОВАРАЧ ")),
            QStringLiteral("челен товарач"));
    }

    // The expected texts rest on the table from grafikMashini(): "багер" with 2 and "автокран"
    // with 0.
    void machines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        const QString izvan = QStringLiteral("Машина извън графика");
        QTest::newRow("more than the schedule")
            << "Багер – 3 бр."
            << QStringList { line("Брой машини", tp::p5::kGreshka,
                   "„Багер – 3 бр.“ – в графика най-много 2 бр.") };
        QTest::newRow("as many as the schedule") << "Багер – 2 бр." << QStringList();
        // A count of 0 sets no upper limit. The name is known, so the machine is not outside the
        // schedule either.
        QTest::newRow("schedule count 0") << "Автокран – 5 бр." << QStringList();
        // "Багер" begins this name but is not the whole of it. The extra words make it another
        // machine, so the finding is about the name and not about the count.
        QTest::newRow("a longer name") << "Багер с хидравличен чук – 1 бр."
                                       << QStringList { line(izvan, tp::p5::kVnimanie,
                                              "„Багер с хидравличен чук – 1 бр.“ – няма я с това "
                                              "наименование в графика (синхрон "
                                              "дума по дума)") };
        // The words before the dash include the start of the sentence. It is enough that they end
        // in a name from the schedule, and 1 is within its limit of 2.
        QTest::newRow("known ending") << "На обекта ще работи багер – 1 бр." << QStringList();
        // The name after the preposition is not in the schedule, yet the mention is left alone.
        QTest::newRow("after a preposition") << "доставка с камион – 2 бр." << QStringList();
        // Unlike the preposition above, the verb does not silence the mention; it even stays in
        // the quote.
        QTest::newRow("after a stop word") << "използва самосвал – 2 бр."
                                           << QStringList { line(izvan, tp::p5::kVnimanie,
                                                  "„използва самосвал – 2 бр.“ – няма я с това "
                                                  "наименование в графика (синхрон дума по "
                                                  "дума)") };
        QTest::newRow("stop word last") << "самосвал и – 2 бр." << QStringList();
        // Three ways to be recognised as staff: a word the check knows by itself, since the
        // schedule has no "Геодезист", a name under rabotnici, and a name under eksperti. The
        // counts play no part.
        QTest::newRow("staff word, staff name, expert")
            << "Геодезист – 1 бр.; Монтажник – 4 бр.; Иван Петров – 1 бр." << QStringList();
        // Neither name is in the schedule; the capitals decide. Words all in capitals are passed
        // over, while words with just a first capital, in the next row, are reported.
        QTest::newRow("all capitals") << "ЧЕЛЕН ТОВАРАЧ – 1 бр." << QStringList();
        QTest::newRow("capitalised words") << "Челен Товарач – 1 бр."
                                           << QStringList { line(izvan, tp::p5::kVnimanie,
                                                  "„Челен Товарач – 1 бр.“ – няма я с това "
                                                  "наименование в графика (синхрон дума по "
                                                  "дума)") };
        // A mention needs the short "бр." after the number and a dash before it. A colon, the full
        // word "броя" or Latin letters before the dash give no finding.
        QTest::newRow("not the form")
            << "Багер – 2 броя, Багер: 2 бр., Багер JCB – 1 бр." << QStringList();
        // The em dash and the bare hyphen are read like the en dash. The second match takes in the
        // "и" before the name and quotes it, but the name is still recognised by its ending, so 5
        // is compared with 2.
        QTest::newRow("every mention, em dash, hyphen")
            << "Багер — 3 бр. и Багер-5 бр."
            << QStringList { line("Брой машини", tp::p5::kGreshka,
                                 "„Багер — 3 бр.“ – в графика най-много 2 бр."),
                   line("Брой машини", tp::p5::kGreshka,
                       "„и Багер-5 бр.“ – в графика най-много 2 бр.") };
    }

    // Check 15: machines of the text against the schedule's machinery, word
    // by word, with staff left out.
    void machines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.grafik = grafikMashini();
        QCOMPARE(run(tp::p5::proveriMashini, text, vhod), findings);
    }

    // Without tasks every mention that passes the staff filter is outside the
    // schedule.
    void machinesWithoutTasks()
    {
        // The srok_dni entry keeps the schedule from being empty, so the context counts as having
        // one while its table of machines has no entries. "Багер", known in the other cases, is
        // therefore reported here.
        tp::p5::Vhod vhod;
        vhod.grafik = QJsonObject { { "srok_dni", 10 } };
        QCOMPARE(run(tp::p5::proveriMashini, QStringLiteral("Багер – 1 бр."), vhod),
            QStringList { line("Машина извън графика", tp::p5::kVnimanie,
                "„Багер – 1 бр.“ – няма я с това наименование в графика (синхрон дума по дума)") });
    }

    // Check 16: each cited act once with the place of its first mention; every
    // mention of an outdated act, row by row.
    void acts()
    {
        // The second record repeats the first, so it may add no act. In the third, "№3" without a
        // space is a different text and becomes an entry of its own, and "ЗУТ-а" gives "ЗУТ"
        // without its ending.
        const QList<tp::p5::Abzac> abzaci {
            abzac(QStringLiteral("съгласно Наредба № 3 от 31.07.2003 г. за съставяне на актове"),
                QStringLiteral("първо")),
            abzac(QStringLiteral("съгласно Наредба № 3 от 31.07.2003 г. за съставяне на актове"),
                QStringLiteral("второ")),
            abzac(QStringLiteral(
                      "Наредба №3 от 31.07.2003 г.; Регламент (ЕС) № 305/2011; ЗУТ-а; ЗУТА"),
                QStringLiteral("трето")),
            abzac(QStringLiteral("Закон за устройство на територията и  неговите наредби. ЗОП, "
                                 "ЗУО, ЗЗБУТ, ЗКИР"),
                QStringLiteral("четвърто")),
            abzac(QStringLiteral("Спазват се изискванията на ПИПСМР."), QStringLiteral("пето")),
            abzac(QStringLiteral("Наредба № 1з-1971, Наредба 1-1971, ДКЕВР и КЕВР"),
                QStringLiteral("шесто")),
            abzac(QStringLiteral("Наредба № 2 за минималните изисквания за строителните площадки"),
                QStringLiteral("седмо")),
        };
        // This check also fills a result, so it does not fit the one-argument form that run()
        // takes. The lambda binds the result by reference, and run() calls it before returning, so
        // the lists can be read right after.
        tp::p5::Rezultat rezultat;
        const QStringList got
            = run([&rezultat](tp::p5::Kontekst &k) { tp::p5::proveriAkti(k, rezultat); }, abzaci);
        // The double space in "и  неговите" is folded in the list. "ПИПСМР" and "ДКЕВР" are not
        // listed as cited acts, though both give findings below.
        QCOMPARE(rezultat.akti,
            (QStringList { "Наредба № 3 от 31.07.2003 г.", "Наредба №3 от 31.07.2003 г.",
                "Регламент (ЕС) № 305/2011", "ЗУТ",
                "Закон за устройство на територията и неговите наредби", "ЗОП", "ЗУО", "ЗЗБУТ",
                "ЗКИР", "Наредба № 1з-1971", "Наредба 1-1971", "Наредба № 2" }));
        // Runs parallel to the list of acts: entry i is the place where act i was first met, so
        // both lists must keep the same length and order. Here that is 12 entries each.
        QCOMPARE(rezultat.aktiMesta,
            (QStringList { "първо", "трето", "трето", "трето", "четвърто", "четвърто", "четвърто",
                "четвърто", "четвърто", "шесто", "шесто", "седмо" }));
        const QString vid = QStringLiteral("Остарял акт?");
        // The sixth record has two forms of the 1971 ordinance, so the same line appears twice,
        // once per mention; its third line is for "ДКЕВР", while "КЕВР" gives none. After the
        // advice comes a quote of the text, not just the name of the act.
        QCOMPARE(got,
            (QStringList {
                line(vid, tp::p5::kVnimanie,
                    "отменен (части) – провери: Спазват се изискванията на ПИПСМР.", "пето"),
                line(vid, tp::p5::kVnimanie,
                    "провери актуалната редакция: Наредба № 1з-1971, Наредба 1-1971, ДКЕВР и КЕВР",
                    "шесто"),
                line(vid, tp::p5::kVnimanie,
                    "провери актуалната редакция: Наредба № 1з-1971, Наредба 1-1971, ДКЕВР и КЕВР",
                    "шесто"),
                line(vid, tp::p5::kVnimanie,
                    "днес КЕВР: Наредба № 1з-1971, Наредба 1-1971, ДКЕВР и КЕВР", "шесто"),
                line(vid, tp::p5::kVnimanie,
                    "непълно/сгрешено заглавие – „Наредба № 2 от 22.03.2004 г. за минималните "
                    "изисквания за "
                    "здравословни и безопасни условия на труд при извършване на строителни и "
                    "монтажни "
                    "работи“: Наредба № 2 за минималните изисквания за строителните площадки",
                    "седмо") }));
    }

    // Check 17 on a package: one colour finding for the document, each empty
    // heading of a "heading" and digit style, and the missing contents field.
    void form()
    {
        // Longer than the quote in the finding, which is cut to the first 80 characters.
        const QString dalag = QString(200, u'ц');
        // The coloured paragraphs that count are the long one, "второ" and "трето", which makes 3;
        // the red blanks and the blue of the headings do not. Of the empty headings, Heading1,
        // heading2, HEADING3 and heading20 count. A space before the digit, a lacking digit,
        // letters before "Heading" or the Bulgarian style name keep a paragraph out, and so does
        // the contents style.
        const QString body = p(QStringLiteral("Увод"))
            + pRuns(r(QStringLiteral("   "), QStringLiteral("FF0000")))
            + pRuns(r(dalag, QStringLiteral("FF0000")) + r(QStringLiteral(" край")))
            + pRuns(r(QStringLiteral("второ"), QStringLiteral("00B050")))
            + pRuns(r(QStringLiteral("трето"), QStringLiteral("ff0000")))
            + pRuns(r(QStringLiteral("синьо"), QStringLiteral("2e74b5")))
            + p(QString(), QStringLiteral("Heading1"))
            + p(QStringLiteral("  "), QStringLiteral("heading2"))
            + p(QString(), QStringLiteral("HEADING3")) + p(QString(), QStringLiteral("Heading 2"))
            + p(QString(), QStringLiteral("Заглавие 2")) + p(QString(), QStringLiteral("Заглавие1"))
            + p(QString(), QStringLiteral("Heading")) + p(QString(), QStringLiteral("MyHeading1"))
            + p(QString(), QStringLiteral("TOC1"))
            + p(QStringLiteral("Раздел"), QStringLiteral("heading2"))
            + p(QString(), QStringLiteral("heading20"));
        const QString vid = QStringLiteral("Празно заглавие");
        // Empty headings do not change the place, so the first three are reported at plain
        // "текст". The heading "Раздел" has text, so the last one is placed after it.
        QCOMPARE(runDocx(tp::p5::proveriFormat, Docx(body)),
            (QStringList {
                line("Цвят на текста", tp::p5::kVnimanie,
                    "3 абзаца с цветен текст (поставен отвън?), напр.: " + dalag.left(80)),
                line(vid, tp::p5::kVnimanie, "заглавие без текст"),
                line(vid, tp::p5::kVnimanie, "заглавие без текст"),
                line(vid, tp::p5::kVnimanie, "заглавие без текст"),
                line(vid, tp::p5::kVnimanie, "заглавие без текст", "текст, след „Раздел“"),
                line("Съдържание", tp::p5::kVnimanie, "няма поле „Съдържание“ (TOC)",
                    "документ") }));
        QCOMPARE(runDocx(tp::p5::proveriFormat,
                     Docx(p(QStringLiteral("Увод"))
                         + pRuns(docxpaket::slozhnoPole(QStringLiteral(" TOC \\o \"1-3\" "))))),
            QStringList());
        // A coloured record of blank text is not counted; a document without
        // any text has only the contents finding.
        tp::p5::Abzac blank = abzac(QStringLiteral(" \t"));
        // Set by hand, because the extraction does not mark a paragraph whose coloured run is
        // blank; the check has to skip such a record by itself.
        blank.cvetno = true;
        QCOMPARE(run(tp::p5::proveriFormat, { blank }),
            QStringList { line(
                "Съдържание", tp::p5::kVnimanie, "няма поле „Съдържание“ (TOC)", "документ") });
        QCOMPARE(runDocx(tp::p5::proveriFormat, Docx()),
            QStringList { line(
                "Съдържание", tp::p5::kVnimanie, "няма поле „Съдържание“ (TOC)", "документ") });
    }

    // Checks 13 to 18 run from the driver in its order on a real package,
    // the stage check after them (the schedule's two tasks have no
    // technology), and the cited acts reach the result.
    void throughTheDriver()
    {
        // The driver opens the document by path, so the package must be on disk before proveri()
        // runs, and the directory must outlive that call.
        QTemporaryDir dir;
        tp::p5::Vhod vhod;
        vhod.docx = dir.filePath(QStringLiteral("tp.docx"));
        vhod.grafik = grafikMashini();
        // Made so that each check has something to report. "Фигура 2" comes where 1 is expected,
        // and it stands three records above the picture, one too far to serve as its caption. The
        // words for 21 say 22, 3 machines exceed the schedule's 2, the last paragraph is red and
        // cites an outdated act, and there is no contents field.
        const Docx docx = sSnimka({ p(QStringLiteral("Организация"), QStringLiteral("Heading1")),
            p(QStringLiteral("Фигура 2. План")), p(QStringLiteral("Текст")),
            p(QStringLiteral("Текст")), "@", p(QStringLiteral("Текст")), p(QStringLiteral("Текст")),
            p(QStringLiteral("Срок: 21 (двадесет и две) работни дни.")),
            p(QStringLiteral("Багер – 3 бр.")),
            pRuns(r(QStringLiteral("Спазва се ЗУТ и ПИПСМР."), QStringLiteral("FF0000"))) });
        QVERIFY(docxpaket::zapishi(vhod.docx, docx.paket()));
        const tp::p5::Rezultat rezultat = tp::p5::proveri(vhod);
        // Just the kinds are collected, since the tests above already fix the texts; what matters
        // here is the order and that no finding is lost or doubled.
        QStringList vidove;
        for (const tp::p5::Nahodka &n : rezultat.nahodki)
            vidove << n.vid;
        // The last two entries are one for each task of the schedule.
        QCOMPARE(vidove,
            (QStringList { "Номерация", "Снимка без надпис", "Срок словом", "Брой машини",
                "Остарял акт?", "Цвят на текста", "Съдържание", "Технологии",
                "Позиция от КСС без технология", "Позиция от КСС без технология" }));
        // "ПИПСМР" in the same sentence gives the finding about an outdated act but does not enter
        // the list of cited acts.
        QCOMPARE(rezultat.akti, QStringList { QStringLiteral("ЗУТ") });
        QCOMPARE(rezultat.aktiMesta, QStringList { QStringLiteral("текст, след „Организация“") });
    }
};

// As the class is declared in this .cpp file, its moc output is included below, where the
// declaration is already known.
ZMO_TEST(TestP5Forma)

#include "tst_form.moc"
