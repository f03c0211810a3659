/*
 * Tests the checks that hold a proposal's structure against its schedule: technology sections,
 * stages, positions, kinds of work, references, headings and tables. Paragraph cases build Abzac
 * lists in memory and pass a small adapter to run(); the adapter derives the Struktura from the
 * Kontekst and hands both to one check. Table and draft cases go through a document package with
 * runDocx() instead. Findings are compared as joined lines, so an expected list fixes kind,
 * severity, text, place and order together.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using p5test::abzac;
using p5test::line;
using p5test::run;
using p5test::zaglavie;
using tp::p5::Abzac;

namespace {

// A heading with this text opens a technology section at level 2 but not at level 4, as
// technologySections_data() shows; the tests that need a section use it at level 2.
const QString kTehnologia = QStringLiteral("Технология на изпълнение на СМР");
// The place named by findings when a technology section exists; positionsWithoutHeading() expects
// another one.
const QString kRaztel = QStringLiteral("раздел „технология“");
const QString kBezTehnologia = QStringLiteral(
    " – няма абзац с технологията ѝ (01, правило 1: технологията обхваща ВСИЧКИ позиции от КСС)");

// Stops the run on malformed JSON. Otherwise the fixture would turn into an empty object, which
// counts as no schedule, and a row that expects no findings would pass without testing anything.
QJsonObject grafik(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("schedule fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Work rows named as given, numbered from 1.
QJsonObject raboti(const QStringList &imena)
{
    QJsonArray zadachi;
    int id = 0;
    for (const QString &ime : imena)
        zadachi.append(QJsonObject { { "id", ++id }, { "ime", ime } });
    return QJsonObject { { "zadachi", zadachi } };
}

// Builds the structure straight from paragraphs, without a package. imaGrafik has to be set by
// hand here, and an empty object means that there is no schedule.
tp::p5::Struktura struktura(const QList<Abzac> &abzaci, const QJsonObject &g = {})
{
    tp::p5::Kontekst k;
    k.docx.abzaci = abzaci;
    k.grafik = g;
    k.imaGrafik = !g.isEmpty();
    return tp::p5::pripraviStruktura(k);
}

// This and the next three functions give checks that need a Struktura the one-argument form that
// run() takes. The structure is derived afresh from the same context on each call, so it always
// fits the paragraphs and schedule of that case.
void pozicii(tp::p5::Kontekst &k)
{
    tp::p5::proveriPozicii(k, tp::p5::pripraviStruktura(k));
}

void vidove(tp::p5::Kontekst &k)
{
    tp::p5::proveriVidoveBezBlok(k, tp::p5::pripraviStruktura(k));
}

void prepratki(tp::p5::Kontekst &k)
{
    tp::p5::proveriPrepratki(k, tp::p5::pripraviStruktura(k));
}

void zaglaviaIGrafik(tp::p5::Kontekst &k)
{
    tp::p5::proveriZaglaviaIGrafik(k, tp::p5::pripraviStruktura(k));
}

// A table of the given rows of one-paragraph cells.
QString tablica(const QList<QStringList> &redove)
{
    // An empty list of rows still gives a w:tbl, with properties and grid but no w:tr.
    QString xml = QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>");
    for (const QStringList &red : redove) {
        xml += QStringLiteral("<w:tr>");
        for (const QString &kletka : red)
            xml += QStringLiteral("<w:tc>") + docxpaket::p(kletka) + QStringLiteral("</w:tc>");
        xml += QStringLiteral("</w:tr>");
    }
    return xml + QStringLiteral("</w:tbl>");
}

// The expected finding for one uncovered work row. nomer is text because a row without an id is
// shown with a dash.
QString poziciaLine(const QString &nomer, const QString &ime, const QString &kade = kRaztel)
{
    return line("Позиция от КСС без технология", tp::p5::kGreshka,
        QStringLiteral("№ %1 „%2“").arg(nomer, ime) + kBezTehnologia, kade);
}

} // namespace

// The slots run from the word roots that the matching rests on, through sections and stages, to
// the checks built on them. A change to the roots can therefore fail many later slots; roots() is
// the one to look at first.
class TestP5Struktura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roots_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("roots");
        // The two abbreviations give three roots each, in the order of their words, and the
        // conjunction between them gives none.
        QTest::newRow("abbreviations written out")
            << "КСС и ЛКГ"
            << QStringList { "колич", "стойн", "сметк", "линее", "кален", "графи" };
        QTest::newRow("КС alone") << "по КС" << QStringList { "колич", "сметк" };
        // "Доставка" and "монтаж" are dropped as too common to tell one work from another; only
        // the first five letters of "дограма" remain.
        QTest::newRow("stop words") << "Доставка и монтаж на дограма" << QStringList { "догра" };
        // "PVC" is too short and "ф110" holds digits, so a row made only of such words has no
        // roots at all.
        QTest::newRow("short and digit words") << "PVC тръби ф110" << QStringList { "тръби" };
        // A word of four letters is kept whole; longer ones are cut to five.
        QTest::newRow("four letters") << "Минерална вата" << QStringList { "минер", "вата" };
        // The abbreviation is recognised when a hyphen follows, but in the next row a letter
        // follows and "смрт" stays an ordinary four-letter word.
        QTest::newRow("смр before a hyphen") << "смр-та" << QStringList { "строи", "монта" };
        QTest::newRow("смр glued to a letter") << "смрт" << QStringList { "смрт" };
        QTest::newRow("repeats kept, ѝ splits") << "бетон бетонът ѝплоча"
                                               << QStringList { "бетон", "бетон", "плоча" };
    }

    void roots()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, roots);
        // The list keeps order and repeats, while the set below holds the same roots once. The set
        // function takes no length, so this comparison also ties it to the length of 5.
        QCOMPARE(tp::p5::koreni(text, 5), roots);
        QCOMPARE(tp::p5::korenMnozhestvo(text), QSet<QString>(roots.cbegin(), roots.cend()));
    }

    void covered_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("covered");
        // "Изкоп на ръка" has the roots "изкоп" and "ръка", and the other text holds only the
        // first: 1 of 2 is 0.5. The share is an inclusive limit, so 0.5 passes and 0.6 does not.
        QTest::newRow("half at 0.5") << "Изкоп на ръка" << "изкопни работи" << 0.5 << true;
        QTest::newRow("half at 0.6") << "Изкоп на ръка" << "изкопни работи" << 0.6 << false;
        // Without roots there is no share to compute, so the text itself must be contained in the
        // other one, letter case aside. An empty text is contained even in an empty one.
        QTest::newRow("no roots, contained") << "и на" << "Изкопни работи И НА ръка" << 1.0 << true;
        QTest::newRow("no roots, not contained") << "и на" << "Изкопни работи" << 1.0 << false;
        QTest::newRow("empty") << "" << "" << 1.0 << true;
    }

    void covered()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, share);
        QFETCH(bool, covered);
        QCOMPARE(tp::p5::pokritoOtKoreni(a, b, share), covered);
    }

    // The best cover decides; with equal cover the candidate of fewer roots,
    // then the earlier one; below 80 % none qualifies.
    void closest()
    {
        const QString a = QStringLiteral("Изкоп с багер");
        // Both candidates hold every root of the text, so the cover is equal. The second has fewer
        // roots besides and wins; the result is the number paired with the text, not its index in
        // the list.
        QCOMPARE(tp::p5::naiBlizak(a,
                     { { 1, QStringLiteral("Изкоп с багер и товарене на самосвал") },
                         { 2, QStringLiteral("Изкоп с багер, извозване") } }),
            2);
        // Cover and number of roots are now equal, so the order of the candidates decides.
        QCOMPARE(tp::p5::naiBlizak(a,
                     { { 1, QStringLiteral("Изкоп с багер, извозване") },
                         { 2, QStringLiteral("Изкоп с багер, товарене") } }),
            1);
        // Three of the four roots are covered, which is 75 % and below the limit, so -1 is
        // returned although the candidate is the only one.
        QCOMPARE(tp::p5::naiBlizak(QStringLiteral("Изкоп с багер и самосвал, ръчно"),
                     { { 1, QStringLiteral("Изкоп с багер и самосвал") } }),
            -1);
        // A text without roots falls back on containment: "и на" occurs in the second candidate
        // only.
        QCOMPARE(tp::p5::naiBlizak(QStringLiteral("и на"),
                     { { 1, QStringLiteral("изкоп") }, { 2, QStringLiteral("ръка и на място") } }),
            2);
        QCOMPARE(tp::p5::naiBlizak(a, {}), -1);
    }

    void technologySections_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("opens");
        QTest::newRow("level 2") << kTehnologia << 2 << true;
        QTest::newRow("level 3") << "Методи за изпълнение" << 3 << true;
        QTest::newRow("level 4") << kTehnologia << 4 << false;
        // This heading and the two after it speak of technology at an allowed level, but their
        // words for sequence, schedule or control keep them from opening a section. The last row
        // shows that letter case does not matter.
        QTest::newRow("sequence") << "Технологична последователност на строителните процеси" << 2
                                  << false;
        QTest::newRow("schedule") << "Технология за изпълнение – график" << 2 << false;
        QTest::newRow("control") << "Технология на изпълнение и КОНТРОЛ" << 2 << false;
    }

    void technologySections()
    {
        QFETCH(QString, heading);
        QFETCH(int, level);
        QFETCH(bool, opens);
        // Three paragraphs in all. A section opened by the second one holds that heading and the
        // paragraph after it, hence 2 texts; with no section all 3 count.
        const tp::p5::Struktura s = struktura({ zaglavie(QStringLiteral("Увод"), 1),
            zaglavie(heading, level), abzac(QStringLiteral("а")) });
        QCOMPARE(s.tehnologia.size(), opens ? 1 : 0);
        // Without a technology section the whole document is its text.
        QCOMPARE(s.tehnologichenTekst.size(), opens ? 2 : 3);
    }

    // A level-2 section runs over a level-3 heading to the next level-1
    // one; the last runs to the end of the body. Table paragraphs are no
    // technology text, alternative texts outside tables are.
    void technologyText()
    {
        // Counted from 0, the first section starts at 1 and is ended by the level-1 heading at 5.
        // The second starts at 7 and ends before the contents entry at 9, whose TOC1 style keeps
        // it out of the body.
        const QList<Abzac> abzaci { zaglavie(QStringLiteral("Обща част"), 1),
            zaglavie(kTehnologia, 2), zaglavie(QStringLiteral("Мазилки"), 3),
            abzac(QStringLiteral("в таблица"), QStringLiteral("текст (таблица)"),
                QStringLiteral("word/document.xml"), true),
            abzac(QStringLiteral("images/a.jpg"),
                QStringLiteral("текст (алтернативен текст на снимка)")),
            zaglavie(QStringLiteral("Организация"), 1), abzac(QStringLiteral("вън")),
            zaglavie(QStringLiteral("Методи за изпълнение"), 1), abzac(QStringLiteral("край")),
            abzac(QStringLiteral("Съдържание"), QStringLiteral("текст"),
                QStringLiteral("word/document.xml"), false, QStringLiteral("TOC1")) };
        const tp::p5::Struktura s = struktura(abzaci);
        // Each pair is the first index and the index just past the end, so { 1, 5 } covers
        // paragraphs 1 to 4.
        QCOMPARE(s.tehnologia, (QList<QPair<int, int>> { { 1, 5 }, { 7, 9 } }));
        QCOMPARE(s.tehnologichenTekst,
            (QStringList { kTehnologia, "Мазилки", "images/a.jpg", "Методи за изпълнение",
                "край" }));
        // Paragraph 3 lies in a table and gives no technology text, yet it is inside the section:
        // position and text are separate questions. Paragraph 6 follows the heading that closed
        // the section.
        QVERIFY(s.vTehnologia(3));
        QVERIFY(!s.vTehnologia(6));
    }

    // Stages come from the top-level summary rows; the project's own row
    // (level 0) is none, nor is a summary row of level 2. Only the leaves of
    // stage II that are not organisational are work rows.
    void stages()
    {
        // The ids equal the array indices here, so the expected lists can be read against either.
        // The last entry is a string and has index 13; it must not shift or break the others.
        const tp::p5::Struktura s = struktura({ abzac(QStringLiteral("а")) },
            grafik(R"({"zadachi": [
                {"id": 0, "ime": "Цялостен ремонт", "nivo": 0, "obobshtavashta": true},
                {"id": 1, "ime": "Откриване"},
                {"id": 2, "ime": "ЕТАП I – ПОДГОТВИТЕЛЕН", "nivo": 1, "obobshtavashta": true},
                {"id": 3, "ime": "Ограда"},
                {"id": 4, "ime": "ЕТАП II – СМР", "nivo": 1, "obobshtavashta": true},
                {"id": 5, "ime": "Мазилки", "nivo": 2},
                {"id": 6, "ime": "ЕТАП III – подгрупа", "nivo": 2, "obobshtavashta": true},
                {"id": 7, "ime": "Боядисване", "nivo": 3},
                {"id": 8, "ime": "Заповед", "osn": " Орг. "},
                {"id": 9, "ime": "План", "osn": "орг. план"},
                {"id": 10, "ime": "Без номер", "bez_nomer": true},
                {"id": 11, "ime": "ЕТАП III – ЗАКЛЮЧИТЕЛЕН", "obobshtavashta": true},
                {"id": 12, "ime": "Почистване"},
                "не е обект"
            ]})"));
        // etapi is indexed by row. Row 1 comes after the project's row but before any stage, so
        // its stage is empty.
        QCOMPARE(s.etapi.at(1), QString());
        QCOMPARE(s.etapi.at(3), QStringLiteral("ЕТАП I – ПОДГОТВИТЕЛЕН"));
        // The level-2 summary row at 6 carries a stage name but opens no stage, so row 7 still
        // belongs to stage II.
        QCOMPARE(s.etapi.at(7), QStringLiteral("ЕТАП II – СМР"));
        // Row 11 has no "nivo" and still opens a stage. The entry that is no object takes the
        // current stage like any other row.
        QCOMPARE(s.etapi.at(13), QStringLiteral("ЕТАП III – ЗАКЛЮЧИТЕЛЕН"));
        // Leaves are the rows that are neither summary rows nor marked "bez_nomer", so 10 is
        // missing while the string at 13 counts.
        QCOMPARE(s.listni, (QList<int> { 1, 3, 5, 7, 8, 9, 12, 13 }));
        // Row 1, which has no stage, counts as work beside those of stage II. Row 8 drops out
        // because " Орг. " is compared without outer spaces and letter case; "орг. план" in row 9
        // is a different text and stays.
        QCOMPARE(s.rabotni, (QList<int> { 1, 5, 7, 9 }));
    }

    void draft_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("body");
        QTest::addColumn<QStringList>("findings");
        // The finding's text is fixed: the number of pictures in the category does not appear in
        // it.
        QTest::newRow("draft") << "ЧЕРНОВА – липсват 3 снимки" << true
                               << QStringList { line("Чернова", tp::p5::kGreshka,
                                      "сглобено с --propusni-lipsvashti – липсват снимки; "
                                      "прехвърлете ги и сглобете отново",
                                      "свойства на файла") };
        // The mark is matched with its capitals, so the same word in ordinary spelling is no
        // draft.
        QTest::newRow("other letter case") << "Чернова" << true << QStringList();
        QTest::newRow("no category") << "" << true << QStringList();
        QTest::newRow("contents entries only")
            << "ЧЕРНОВА – липсват 3 снимки" << false << QStringList();
    }

    // The draft mark of the file properties; a body without paragraphs
    // gets no finding of the stage check at all.
    void draft()
    {
        QFETCH(QString, category);
        QFETCH(bool, body);
        QFETCH(QStringList, findings);
        // The second form is not an empty package: it has one paragraph, but in a contents style,
        // and such a paragraph does not count as body text.
        docxpaket::Docx docx(body ? docxpaket::p(QStringLiteral("Текст"))
                                  : docxpaket::p(QStringLiteral("Увод 3"), QStringLiteral("TOC1")));
        // An empty category writes no property at all, so that row tests a missing property rather
        // than a blank one.
        if (!category.isEmpty())
            docx.svoistvo(QStringLiteral("core"), QStringLiteral("cp:category"), category);
        QCOMPARE(p5test::runDocx(tp::p5::proveriStruktura, docx), findings);
    }

    void positionNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
        // The space after the word, the closing "." or ":" and the spaces before the name may
        // vary, and all of it goes. Only a lower-case prefix at the very start is taken off.
        QTest::newRow("поз. 12.") << "поз. 12. Изкоп" << "Изкоп";
        QTest::newRow("поз.7:") << "поз.7:Изкоп" << "Изкоп";
        QTest::newRow("inside") << "Изкоп поз. 3" << "Изкоп поз. 3";
        QTest::newRow("capital") << "Поз. 3 Изкоп" << "Поз. 3 Изкоп";
    }

    void positionNumber()
    {
        QFETCH(QString, name);
        QFETCH(QString, stripped);
        QCOMPARE(tp::p5::bezPozNomer(name), stripped);
    }

    void positions_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("covered");
        // The stop words and the short "PVC" leave the single root "догра", which "дограмата"
        // shares in spite of its article. With one root, that one has to be found.
        QTest::newRow("one root, article") << "поз. 14. Доставка и монтаж на PVC дограма"
                                           << "Монтажът на дограмата започва." << true;
        QTest::newRow("one root, missing") << "поз. 14. Доставка и монтаж на PVC дограма"
                                           << "Мазилките се полагат." << false;
        // The name gives the roots "цимен", "замаз" and "дебел". The paragraph holds the first
        // two, and 2 of 3 is enough; in the next row only "замаз" is found, and 1 of 3 is not.
        QTest::newRow("two of three roots")
            << "Направа на циментова замазка с дебелина 5 см" << "Циментовата замазка се полага."
            << true;
        QTest::newRow("one of three roots")
            << "Направа на циментова замазка с дебелина 5 см" << "Замазката се полага." << false;
    }

    // A work row is covered by a technology paragraph holding enough of its
    // key roots; an uncovered one is reported with its number and name.
    void positions()
    {
        QFETCH(QString, row);
        QFETCH(QString, paragraph);
        QFETCH(bool, covered);
        tp::p5::Vhod vhod;
        vhod.grafik = QJsonObject { { "zadachi", QJsonArray { QJsonObject { { "id", 14 }, { "ime", row } } } } };
        // The finding quotes the name as it stands in the schedule, the "поз. 14." prefix
        // included.
        const QStringList expected
            = covered ? QStringList() : QStringList { poziciaLine(QStringLiteral("14"), row) };
        QCOMPARE(run(pozicii, { zaglavie(kTehnologia, 2), abzac(paragraph) }, vhod), expected);
    }

    // A paragraph that only lists positions (fewer than 150 characters per
    // strongly matched one) covers none of them.
    void listing()
    {
        tp::p5::Vhod vhod;
        // Each name is a single word and so a single root, which makes all four strong matches of
        // the paragraph below.
        vhod.grafik = raboti({ "Мазилки", "Шпакловка", "Боядисване", "Облицовка" });
        const QString spisak = QStringLiteral("Мазилки, шпакловка, боядисване, облицовка.");
        const QStringList all { poziciaLine("1", "Мазилки"), poziciaLine("2", "Шпакловка"),
            poziciaLine("3", "Боядисване"), poziciaLine("4", "Облицовка") };
        // Four strong matches need 4 × 150 = 600 characters. At 400 and 599 the paragraph is a
        // listing and all four rows are reported; at exactly 600 it covers them.
        for (const int length : { 400, 599, 600 }) {
            // Full stops bring the text to the wanted length without adding any roots, so nothing
            // but the length changes.
            const QString paragraph = spisak + QString(length - int(spisak.size()), u'.');
            QCOMPARE(run(pozicii, { zaglavie(kTehnologia, 2), abzac(paragraph) }, vhod),
                length < 600 ? all : QStringList());
        }
        // Five matches of which two are strong are no listing, however short.
        vhod.grafik = raboti({ "Мазилки", "Шпакловка", "Боядисване на фасада с латекс",
            "Облицовка на цокъл с камък", "Полагане на топлоизолация от вата" });
        // The text is far shorter than 2 × 150 = 300 characters, so the length rule alone would
        // make it a listing. Two strong matches are too few for that, and the paragraph covers all
        // five rows, the longer names by part of their roots.
        QCOMPARE(run(pozicii,
                     { zaglavie(kTehnologia, 2),
                         abzac(QStringLiteral("Мазилки, шпакловка, боядисване по фасада, облицовка "
                                              "на цокъл, полагане на топлоизолация.")) },
                     vhod),
            QStringList());
    }

    // Without a technology heading the whole document is searched and the
    // findings say so; a row without roots has no entry, and an absent
    // number reads "–".
    void positionsWithoutHeading()
    {
        tp::p5::Vhod vhod;
        // The first row has no id and matches nothing, the second has no roots and is passed over,
        // and the third is covered by the paragraph. One finding is left, with a dash for the
        // number.
        vhod.grafik = grafik(R"({"zadachi": [
            {"ime": "Облицовка с камък"}, {"id": 2, "ime": "Др."}, {"id": 3, "ime": "Мазилки"}]})");
        QCOMPARE(run(pozicii, { abzac(QStringLiteral("Мазилките се полагат на два пласта.")) }, vhod),
            QStringList { poziciaLine(QStringLiteral("–"), QStringLiteral("Облицовка с камък"),
                QStringLiteral("документ (няма заглавие „технология“ до ниво 3)")) });
    }

    void workKinds_data()
    {
        QTest::addColumn<QList<Abzac>>("headings");
        QTest::addColumn<bool>("finding");
        QTest::newRow("only in a paragraph")
            << QList<Abzac> { zaglavie(kTehnologia, 2), abzac(QStringLiteral("Бетонът се полага.")) }
            << true;
        QTest::newRow("a level-3 block")
            << QList<Abzac> { zaglavie(kTehnologia, 2),
                   zaglavie(QStringLiteral("Кофражни и бетонови работи"), 3) }
            << false;
        // The level-1 heading opens the technology and names the work itself, but a block has to
        // be of level 2 or deeper.
        QTest::newRow("a level-1 heading is no block")
            << QList<Abzac> { zaglavie(QStringLiteral("Технология на изпълнение на бетонови работи"), 1) }
            << true;
        // "Общи" is of level 1 and ends the technology, so the matching level-2 heading after it
        // lies outside.
        QTest::newRow("a block outside the technology")
            << QList<Abzac> { zaglavie(kTehnologia, 2), zaglavie(QStringLiteral("Общи"), 1),
                   zaglavie(QStringLiteral("Бетонови работи"), 2) }
            << true;
        // Without a section there is nowhere to look for a block, and this check reports nothing;
        // the position check, in contrast, searches the whole document.
        QTest::newRow("no technology section")
            << QList<Abzac> { abzac(QStringLiteral("Бетонът се полага.")) } << false;
    }

    // Every kind of work of the schedule needs a heading of its own (level 2
    // or deeper) inside the technology.
    void workKinds()
    {
        QFETCH(QList<Abzac>, headings);
        QFETCH(bool, finding);
        tp::p5::Vhod vhod;
        // The finding does not quote this row: it names the kind of work the row belongs to,
        // "бетонови работи".
        vhod.grafik = raboti({ "Бетон C25/30 за фундаменти" });
        const QStringList expected = finding
            ? QStringList { line("Вид работа без блок", tp::p5::kGreshka,
                "„бетонови работи“ (в графика) няма собствено заглавие в технологията – само "
                "споменаване не стига (04, раздел 4)",
                kRaztel) }
            : QStringList();
        QCOMPARE(run(vidove, headings, vhod), expected);
    }

    void references_data()
    {
        QTest::addColumn<QList<Abzac>>("abzaci");
        QTest::addColumn<QStringList>("findings"); // severity and quoted reference
        const auto ref = [](const QString &text) { return abzac(text); };
        QTest::newRow("figure found")
            << QList<Abzac> { ref("Фигура 3 – Разрез"), ref("виж фиг. 3") } << QStringList();
        // The kind counts as well as the number: a table 3 does not answer a reference to figure
        // 3.
        QTest::newRow("only a table of that number")
            << QList<Abzac> { ref("Таблица 3 – Срокове"), ref("виж фиг. 3") }
            << QStringList { "ГРЕШКА фиг. 3" };
        // A reference close to the words of an ordinance may mean a table of that ordinance, so it
        // is only a warning.
        QTest::newRow("next to an ordinance")
            << QList<Abzac> { ref("съгласно Таблица 2 от Наредба № 7") }
            << QStringList { "ВНИМАНИЕ Таблица 2" };
        // The 200 spaces move "чл. 3" too far from the reference to soften it, and it is an error
        // again.
        QTest::newRow("ordinance out of the window")
            << QList<Abzac> { ref("чл. 3" + QString(200, u' ') + "съгласно Таблица 2.") }
            << QStringList { "ГРЕШКА Таблица 2" };
        // Figure 3 exists but 3а does not; a number with a letter gives a warning instead of an
        // error.
        QTest::newRow("a letter")
            << QList<Abzac> { ref("Фигура 3 – Разрез"), ref("виж Фигура 3а") }
            << QStringList { "ВНИМАНИЕ Фигура 3а" };
        // The first two spellings find the caption of figure 12. No figure 3 exists, so silence
        // about "фигурата 3" and "фиг 3" means that these forms are not read as references.
        QTest::newRow("spellings")
            << QList<Abzac> { ref("Фиг. 12 Схема"), ref("фиг.12, Фиг. № 12, фигурата 3, фиг 3") }
            << QStringList();
        // A caption 12а does not answer for a plain 12, but it does for 12А: the letter is
        // compared without regard to case.
        QTest::newRow("caption with a letter")
            << QList<Abzac> { ref("Фигура 12а – Детайл"), ref("фиг. 12 и фиг. 12А") }
            << QStringList { "ГРЕШКА фиг. 12" };
        // "Фигура 4 " has 9 characters, so the paragraph has 121, one too many for a caption
        // without the style. It is then read as a reference itself and reported along with the
        // real one.
        QTest::newRow("a long caption needs the style")
            << QList<Abzac> { ref("Фигура 4 " + QString(112, u'а')), ref("фиг. 4") }
            << QStringList { "ГРЕШКА Фигура 4", "ГРЕШКА фиг. 4" };
        // Here 9 + 111 gives exactly 120, which is still a caption.
        QTest::newRow("120 characters")
            << QList<Abzac> { ref("Фигура 4 " + QString(111, u'а')), ref("фиг. 4") } << QStringList();
        // The caption style lifts the length limit, and its name is matched in capitals too.
        QTest::newRow("a long caption with the style")
            << QList<Abzac> { abzac("Фигура 4 " + QString(112, u'а'), "текст", "word/document.xml",
                                  false, "CAPTION"),
                   ref("фиг. 4") }
            << QStringList();
        QTest::newRow("lower-case caption word")
            << QList<Abzac> { ref("фигура 5 показва"), ref("фиг. 5") } << QStringList { "ГРЕШКА фигура 5", "ГРЕШКА фиг. 5" };
        // A caption inside a table counts, so "табл. 7" is answered, but a reference inside a
        // table is not examined: "фиг. 9" has no caption and no finding.
        QTest::newRow("caption in a table, reference in a table")
            << QList<Abzac> {
                   abzac("Таблица 7 – Екип", "текст (таблица)", "word/document.xml", true),
                   abzac("виж фиг. 9", "текст (таблица)", "word/document.xml", true), ref("табл. 7") }
            << QStringList();
        QTest::newRow("twice in one paragraph")
            << QList<Abzac> { ref("фиг. 8 и пак фиг. 8") }
            << QStringList { "ГРЕШКА фиг. 8", "ГРЕШКА фиг. 8" };
        QTest::newRow("alternative text outside a table")
            << QList<Abzac> { abzac("схема към табл. 6", "текст (алтернативен текст на снимка)") }
            << QStringList { "ГРЕШКА табл. 6" };
    }

    // References to figure and table numbers that no caption carries.
    void references()
    {
        QFETCH(QList<Abzac>, abzaci);
        QFETCH(QStringList, findings);
        QStringList expected;
        for (const QString &f : std::as_const(findings)) {
            // Cut at the first space only, because the quoted reference usually holds a space of
            // its own: "ГРЕШКА фиг. 3" gives "ГРЕШКА" and "фиг. 3".
            const qsizetype space = f.indexOf(u' ');
            // The place is taken from the last paragraph of the row. A new row with findings in
            // paragraphs of different places would need more than this.
            expected << QStringList { "Препратка към фигура/таблица", f.left(space),
                abzaci.last().mesto,
                QStringLiteral("„%1“ – няма такъв надпис в документа (номерата се сменят при "
                               "сглобяването; в текста – „схемата по-долу“)")
                    .arg(f.mid(space + 1)) }
                            .join(QStringLiteral(" | "));
        }
        QCOMPARE(run(prepratki, abzaci), expected);
    }

    void scheduleHeadings_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<QStringList>("findings"); // kind | text
        const QString bordyuri = QStringLiteral(
            R"([{"id": 7, "ime": "Доставка и полагане на бетонови бордюри 18/35"}])");
        // The heading may be shorter than the task's name: delivery, material and size are left
        // out here and the two still agree.
        QTest::newRow("position agrees") << "Позиция 7 – Полагане на бордюри" << bordyuri
                                         << QStringList();
        QTest::newRow("position names another task")
            << "Позиция 7 – Полагане на бордюри" << R"([{"id": 7, "ime": "Изкоп"}])"
            << QStringList { "Позиция ≠ график | дейност № 7 в графика е „Изкоп“" };
        QTest::newRow("em dash") << "Позиция 7 — Изкоп" << bordyuri
                                 << QStringList { "Позиция ≠ график | дейност № 7 в графика е "
                                                  "„Доставка и полагане на бетонови бордюри 18/35“" };
        QTest::newRow("hyphen, missing number")
            << "Позиция 8 - Изкоп" << bordyuri
            << QStringList { "Позиция ≠ график | в графика няма дейност № 8" };
        // Only a dash after the number makes a heading a position; the rows above show an en dash,
        // an em dash and a hyphen. With a colon, or with a chapter number in front as in the next
        // row, the missing number 8 goes unnoticed.
        QTest::newRow("colon is no position") << "Позиция 8: Изкоп" << bordyuri << QStringList();
        QTest::newRow("number first") << "3.1 Позиция 8 – Изкоп" << bordyuri << QStringList();
        // The id matches, but a task marked "bez_nomer" has no number to refer to and is treated
        // as absent.
        QTest::newRow("task without a number")
            << "Позиция 7 – Изкоп" << R"([{"id": 7, "ime": "Изкоп", "bez_nomer": true}])"
            << QStringList { "Позиция ≠ график | в графика няма дейност № 7" };
        QTest::newRow("days agree") << "Изкоп с багер (дни 3 ÷ 9)"
                                    << R"([{"ime": "Изкоп с багер", "den_nachalo": 3, "den_krai": 9}])"
                                    << QStringList();
        QTest::newRow("days differ")
            << "Изкоп с багер (дни 3 ÷ 9)"
            << R"([{"ime": "Изкоп с багер", "den_nachalo": 3, "den_krai": 10}])"
            << QStringList { "Дни ≠ график | в графика „Изкоп с багер“ е дни 3–10" };
        // Several tasks may share a name; one of them with the days 3 to 9 is enough.
        QTest::newRow("either of two tasks")
            << "Изкоп с багер, дни 3 до 9"
            << R"([{"ime": "Изкоп с багер", "den_nachalo": 3, "den_krai": 10},
                   {"ime": "Изкоп с багер", "den_nachalo": 3, "den_krai": 9}])"
            << QStringList();
        // No task fits, so the finding quotes the days of the first one named, 1–2.
        QTest::newRow("the first of two named")
            << "Изкоп с багер (дни 3–9)"
            << R"([{"ime": "Изкоп с багер", "den_nachalo": 1, "den_krai": 2},
                   {"ime": "Изкоп с багер", "den_nachalo": 4}])"
            << QStringList { "Дни ≠ график | в графика „Изкоп с багер“ е дни 1–2" };
        // The missing last day is shown as a dash after the dash of the range, hence "3––".
        QTest::newRow("an absent day")
            << "Изкоп с багер (дни 3–9)" << R"([{"ime": "Изкоп с багер", "den_nachalo": 3}])"
            << QStringList { "Дни ≠ график | в графика „Изкоп с багер“ е дни 3––" };
        QTest::newRow("no task of that name")
            << "Полагане на асфалт (дни 3–9)" << R"([{"ime": "Изкоп", "den_nachalo": 1}])"
            << QStringList();
        QTest::newRow("Дни with a capital")
            << "Изкоп с багер (Дни 3–9)" << R"([{"ime": "Изкоп с багер", "den_nachalo": 1}])"
            << QStringList();
        // The two comparisons are independent: the number leads to task 7, "Насип", while the name
        // leads to task 8 and its days 1–9. Both findings come out, the position first.
        QTest::newRow("position and days")
            << "Позиция 7 – Изкоп с багер (дни 3–9)"
            << R"([{"id": 7, "ime": "Насип"}, {"id": 8, "ime": "Изкоп с багер", "den_nachalo": 1, "den_krai": 9}])"
            << QStringList { "Позиция ≠ график | дейност № 7 в графика е „Насип“",
                   "Дни ≠ график | в графика „Изкоп с багер“ е дни 1–9" };
    }

    // Numbered headings name the schedule's task of that number; headings
    // with a day range give the days of the task they name.
    void scheduleHeadings()
    {
        QFETCH(QString, heading);
        QFETCH(QString, tasks);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // The temporary byte array lives until the end of this statement, and grafik() has parsed
        // it by then.
        vhod.grafik = grafik(("{\"zadachi\": " + tasks + "}").toUtf8().constData());
        // Has to cut the heading at the same length as the check does, or long headings in the
        // data would fail.
        const QString kade = QStringLiteral("заглавие „%1“").arg(heading.left(60));
        QStringList expected;
        for (const QString &f : std::as_const(findings)) {
            const QStringList parts = f.split(QStringLiteral(" | "));
            expected << line(parts.at(0), tp::p5::kGreshka, parts.at(1), kade);
        }
        QCOMPARE(run(zaglaviaIGrafik, { zaglavie(heading, 2), abzac(QStringLiteral("а")) }, vhod),
            expected);
    }

    // No schedule, no comparison; a heading's place is cut to 60 characters.
    void scheduleHeadingsEdges()
    {
        QCOMPARE(run(zaglaviaIGrafik, { zaglavie(QStringLiteral("Позиция 7 – Изкоп"), 2) }),
            QStringList());
        tp::p5::Vhod vhod;
        // A schedule without tasks is still a schedule: the heading is compared, and number 7 is
        // reported as missing.
        vhod.grafik = QJsonObject { { "srok_dni", 30 } };
        // 12 characters and 60 more make 72, so the place keeps the first 60, that is the prefix
        // and 48 letters.
        const QString dalga = QStringLiteral("Позиция 7 – ") + QString(60, u'а');
        QCOMPARE(run(zaglaviaIGrafik, { zaglavie(dalga, 3) }, vhod),
            QStringList { line("Позиция ≠ график", tp::p5::kGreshka, "в графика няма дейност № 7",
                "заглавие „" + dalga.left(60) + "“") });
    }
    // Rows are the table's own w:tr children; a cell holds the text of
    // everything inside it, a nested table included, spaces made single.
    void tableRows()
    {
        const QString vatreshna = QStringLiteral(
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>вътре</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
        // The outer table has a row of two cells, an empty row, and a row wrapped in w:sdt, which
        // is no direct child of the table and must not appear.
        const docxpaket::Docx docx(QStringLiteral("<w:tbl><w:tblPr/><w:tr><w:tc>")
            + docxpaket::p(QStringLiteral("А  б")) + vatreshna + QStringLiteral("</w:tc><w:tc>")
            + docxpaket::p(QStringLiteral(" x\t")) + QStringLiteral("</w:tc></w:tr><w:tr/>")
            + QStringLiteral("<w:sdt><w:sdtContent><w:tr><w:tc>") + docxpaket::p(QStringLiteral("скрит"))
            + QStringLiteral("</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>"));
        tp::p5::DocxTekst d;
        tp::p5::chetiDocxBajtove(docx.paket(), &d);
        const QList<const tp::p5::Vazel *> tablici
            = tp::p5::namiVsichki(d.koren, tp::p5::kNsW, u"tbl");
        // The search goes into cells as well, so the nested table is found too, after the one that
        // holds it.
        QCOMPARE(tablici.size(), 2);
        // Nothing separates the paragraph from the nested text, hence "А бвътре". Outer spaces and
        // the tab are dropped from "x", and the empty w:tr gives an empty row rather than none.
        QCOMPARE(tp::p5::redoveNaTablica(tablici.at(0)),
            (QList<QStringList> { { "А бвътре", "x" }, {} }));
        QCOMPARE(tp::p5::redoveNaTablica(tablici.at(1)), (QList<QStringList> { { "вътре" } }));
        QVERIFY(tp::p5::redoveNaTablica(nullptr).isEmpty());
    }

    void machineTables_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("machines"); // the schedule's "mehanizacia"; empty: none
        QTest::addColumn<QStringList>("findings");
        const QString dva = QStringLiteral(R"([{"ime": "Багер", "broi": 2}])");
        const QString kade = QStringLiteral("таблица „Механизация“");
        QTest::newRow("more than the schedule")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Багер", "3" } } << dva
            << QStringList { line("Брой машини", tp::p5::kGreshka,
                   "„Багер“ – 3 бр., в графика най-много 2", kade) };
        QTest::newRow("as many")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Багер", "2" } } << dva
            << QStringList();
        // The schedule names the machine but gives no count, so there is no limit to exceed and
        // the name is known.
        QTest::newRow("no count in the schedule")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Багер", "3" } }
            << R"([{"ime": "Багер"}, {"ime": "Кран", "broi": 1}])" << QStringList();
        // A name that extends one of the schedule's is not reported as unknown, but its count is
        // not compared either: 9 pieces pass against 2.
        QTest::newRow("a longer name")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Багер JCB 3CX", "9" } } << dva
            << QStringList();
        QTest::newRow("outside the schedule")
            << QList<QStringList> { { "МЕХАНИЗАЦИЯ", "Брой" }, { "Валяк", "1" } } << dva
            << QStringList { line("Машина извън графика", tp::p5::kVnimanie,
                   "„Валяк“ – няма я с това наименование в графика", "таблица „МЕХАНИЗАЦИЯ“") };
        // An empty name is contained in any text; if it took part in the matching, it would hide
        // every unknown machine.
        QTest::newRow("a nameless machine of the schedule matches nothing")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Валяк", "1" } }
            << R"([{"broi": 1}, {"ime": "Багер", "broi": 2}])"
            << QStringList { line("Машина извън графика", tp::p5::kVnimanie,
                   "„Валяк“ – няма я с това наименование в графика", kade) };
        // The first column has to name the machines. If its heading speaks of a count, the table
        // is left alone, though "Валяк" is not in the schedule.
        QTest::newRow("count in the first column")
            << QList<QStringList> { { "Брой машини", "Вид" }, { "Валяк", "1" } } << dva
            << QStringList();
        QTest::newRow("the first cell is the count column")
            << QList<QStringList> { { "Машини, брой", "Брой" }, { "Валяк", "1" } } << dva
            << QStringList();
        QTest::newRow("one column")
            << QList<QStringList> { { "Машини" }, { "Валяк" } } << dva << QStringList();
        QTest::newRow("no schedule machines")
            << QList<QStringList> { { "Механизация", "Брой" }, { "Валяк", "1" } } << QString()
            << QStringList();
        // "два" has no leading digits, "Кран" has no count cell and the last row has no name, so
        // all three rows are skipped, even the unknown "Валяк". " 3 бр." reads as 3 and exceeds 2.
        QTest::newRow("counts read from the leading digits")
            << QList<QStringList> { { "Основно оборудване", "Брой", "Бележка" },
                   { "Валяк", "два", "" }, { "Багер", " 3 бр.", "" }, { "Кран" }, { "", "4" } }
            << dva
            << QStringList { line("Брой машини", tp::p5::kGreshka,
                   "„Багер“ – 3 бр., в графика най-много 2", "таблица „Основно оборудване“") };
    }

    // A machinery table names the schedule's machines, none in more pieces
    // than the schedule's greatest count.
    void machineTables()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, machines);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // Without machines the schedule stays empty altogether.
        if (!machines.isEmpty())
            vhod.grafik = grafik(
                ("{\"zadachi\": [{\"ime\": \"Изкоп\", \"mehanizacia\": " + machines + "}]}")
                    .toUtf8()
                    .constData());
        QCOMPARE(p5test::runDocx(tp::p5::proveriTablici, docxpaket::Docx(tablica(rows)), vhod),
            findings);
    }

    void boxes_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<bool>("finding");
        QTest::newRow("a number") << QList<QStringList> { { "Гаранционен срок 5 години" } } << false;
        QTest::newRow("nothing of the order")
            << QList<QStringList> { { "Качество и безопасност на работата" } } << true;
        QTest::newRow("a schedule activity")
            << QList<QStringList> { { "Полагане на асфалтова настилка" } } << false;
        QTest::newRow("the object's name")
            << QList<QStringList> { { "Ремонт на училище „Христо Ботев“" } } << false;
        // Without roots nothing can tie the text to the object or the schedule, so it is reported
        // like any other general phrase.
        QTest::newRow("no roots") << QList<QStringList> { { "За нас" } } << true;
        // Cells of one row with the same text count as a single cell. Different texts, or a second
        // row even with the same text, make it an ordinary table.
        QTest::newRow("two equal cells")
            << QList<QStringList> { { "Качество и безопасност", "Качество и безопасност" } } << true;
        QTest::newRow("two different cells")
            << QList<QStringList> { { "Качество", "Безопасност" } } << false;
        QTest::newRow("two rows") << QList<QStringList> { { "Качество" }, { "Качество" } } << false;
        QTest::newRow("empty") << QList<QStringList> { { " " } } << false;
    }

    // A one-cell box must hold a number, the object's name or an activity
    // of the schedule.
    void boxes()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(bool, finding);
        tp::p5::Vhod vhod;
        vhod.grafik = raboti({ "Асфалтова настилка" });
        // The row with the object's name writes "училище" where this list has "ОУ", so the name is
        // recognised without a literal match of the whole entry.
        vhod.svoi = QStringList { "ОУ Христо Ботев", "с. Равно поле" };
        const QString tekst = rows.first().first();
        const QStringList expected = finding
            ? QStringList { line("Общо каре", tp::p5::kVnimanie,
                "„" + tekst + "“ – без число, име на обекта или дейност от графика", "каре") }
            : QStringList();
        QCOMPARE(p5test::runDocx(tp::p5::proveriTablici, docxpaket::Docx(tablica(rows)), vhod),
            expected);
    }

    // The template's cover band, a one-cell table in the cover style, is not
    // a box of a chapter; a box in another style beside it still is.
    void coverBandIsNoBox()
    {
        // The band has neither a number nor a name from the order, so only the style of its
        // paragraphs keeps it from being reported.
        const QString band = QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>")
            + docxpaket::p(QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"), QStringLiteral("Korica"))
            + docxpaket::p(QStringLiteral("ПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА"), QStringLiteral("Korica"))
            + QStringLiteral("</w:tc></w:tr></w:tbl>");
        const docxpaket::Docx docx(band + tablica({ { "Качество и безопасност" } }));
        // The input is empty, which shows that the box check runs without a schedule and own
        // names; the machinery check would have nothing to compare with.
        QCOMPARE(p5test::runDocx(tp::p5::proveriTablici, docx, tp::p5::Vhod()),
            (QStringList { line("Общо каре", tp::p5::kVnimanie,
                "„Качество и безопасност“ – без число, име на обекта или дейност от графика", "каре") }));
    }

    // Long first cells and box texts are cut without a mark: 40 characters
    // in the place, 80 in the text.
    void tableTexts()
    {
        // "Механизация " has 12 characters, so the cell has 52 and the place keeps 40 of them: the
        // word, the space and 28 letters.
        const QString dalga = QStringLiteral("Механизация ") + QString(40, u'м');
        // 90 letters make one long word without a number or a known root, so the box is reported
        // with the first 80.
        const QString kare = QString(90, u'я');
        tp::p5::Vhod vhod;
        vhod.grafik = grafik(R"({"zadachi": [{"ime": "Изкоп", "mehanizacia": [{"ime": "Багер", "broi": 1}]}]})");
        const docxpaket::Docx docx(tablica({ { dalga, "Брой" }, { "Валяк", "1" } })
            + tablica({ { kare } }));
        QCOMPARE(p5test::runDocx(tp::p5::proveriTablici, docx, vhod),
            (QStringList { line("Машина извън графика", tp::p5::kVnimanie,
                               "„Валяк“ – няма я с това наименование в графика",
                               "таблица „" + dalga.left(40) + "“"),
                line("Общо каре", tp::p5::kVnimanie,
                    "„" + kare.left(80) + "“ – без число, име на обекта или дейност от графика",
                    "каре") }));
    }
};

ZMO_TEST(TestP5Struktura)

#include "tst_stages.moc"
