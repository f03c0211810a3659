/*
 * Feeds paragraphs, or whole small packages where table cells and bold runs matter, to the checks
 * for requirements, materials and repeated text, and compares their findings. Each wrapper first
 * prepares the document's structure and then hands it to one check. Requirement and bill files are
 * written into a shared temporary folder just before the run that reads them, and a data-driven
 * test overwrites its file for every row. The reader of requirement files and the choice of
 * attributes for a place are also tested on their own.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using docxpaket::Docx;
using docxpaket::p;
using docxpaket::pRuns;
using p5test::abzac;
using p5test::line;
using p5test::run;
using p5test::runDocx;
using p5test::zaglavie;
using tp::p5::Abzac;

namespace {

const QString kIzA = QStringLiteral("Организация на строителството");
const QString kIzB = QStringLiteral("Контрол на качеството");
const QString kIzC = QStringLiteral("Управление на отпадъците");

// The structure is built from the same Kontekst that the check then reports into, and must exist
// before the check is called. This and the next two wrappers reduce that to the single argument
// that run and runDocx take.
void iz_iziskvania(tp::p5::Kontekst &k)
{
    tp::p5::proveriIziskvania(k, tp::p5::pripraviStruktura(k));
}

void iz_materiali(tp::p5::Kontekst &k)
{
    tp::p5::proveriMateriali(k, tp::p5::pripraviStruktura(k));
}

void iz_povtorenia(tp::p5::Kontekst &k)
{
    tp::p5::proveriPovtorenia(k, tp::p5::pripraviStruktura(k));
}

QString izPishi(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // Opening for writing empties an existing file, so rows may reuse a name. qFatal stands in for
    // QVERIFY, which returns without a value and so cannot be used in a function that returns a
    // string.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        qFatal("fixture not written: %s", qPrintable(path));
    return path;
}

QString izTablica(const QList<QStringList> &redove)
{
    QString xml = QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>");
    for (const QStringList &red : redove) {
        xml += QStringLiteral("<w:tr>");
        // A table cell in WordprocessingML must hold at least one paragraph, so the text goes
        // through p() and not straight into the cell.
        for (const QString &kletka : red)
            xml += QStringLiteral("<w:tc>") + p(kletka) + QStringLiteral("</w:tc>");
        xml += QStringLiteral("</w:tr>");
    }
    return xml + QStringLiteral("</w:tbl>");
}

// The default "-" writes a bare <w:b/>; any other value becomes its w:val, which lets a test try
// "off" or "FALSE". The text is inserted without escaping, so it must not contain "<" or "&".
QString izBold(const QString &text, const QString &val = QStringLiteral("-"))
{
    const QString b = val == QLatin1String("-") ? QStringLiteral("<w:b/>")
                                                : QStringLiteral("<w:b w:val=\"%1\"/>").arg(val);
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(b, text);
}

QString izPlain(const QString &text)
{
    // Without xml:space="preserve" the leading blank of texts such as " проверка." could be lost
    // when the package is read.
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(text);
}

} // namespace

// The folder is shared by the tests, so each uses its own file names; a path such as няма.md must
// stay unwritten because it stands for a missing file.
class TestP5Iziskvania : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void readFile()
    {
        // Mixes CRLF and LF line ends, a key in capitals with blanks around it, an empty item
        // between semicolons, a "#" with no blank after it and a third-level heading. The last two
        // must yield neither a requirement nor a sub-point.
        const QString path = izPishi(m_dir, QStringLiteral("r.md"),
            QStringLiteral("атрибути: Общо\r\n# Първо \r\n## Под\r\n### Подподточка\r\n#Без интервал\r\n"
                           " АТРИБУТИ : Срок; ; Отговорник \r\n# Второ\nрискове: Забава; \nаспекти: Екип\n"
                           "# Първо\nатрибути: Още\n"));
        const tp::p5::Iziskvania iz = tp::p5::chetiIziskvania(path);
        // A repeated heading stays in the list twice, although its attributes are gathered under
        // one name below.
        QCOMPARE(iz.elementi, (QStringList { QStringLiteral("Първо"), QStringLiteral("Второ"), QStringLiteral("Първо") }));
        QCOMPARE(iz.podtochki, QStringList { QStringLiteral("Под") });
        QCOMPARE(iz.vsichkiAtributi,
            (QStringList { QStringLiteral("Общо"), QStringLiteral("Срок"), QStringLiteral("Отговорник"),
                QStringLiteral("Още") }));
        // „Второ“ has no attributes of its own and therefore no entry.
        QCOMPARE(iz.atributiPo.size(), 2);
        // Attributes given before the first requirement are kept under the character U+0001, which
        // cannot be confused with a heading's text.
        QCOMPARE(iz.atributiPo.first().first, QString(QChar(1)));
        QCOMPARE(iz.atributiPo.last().first, QStringLiteral("Първо"));
        // „Срок“ and „Отговорник“ come after the sub-point „Под“ but belong to the requirement
        // above it, and „Още“ from the second „Първо“ joins them.
        QCOMPARE(iz.atributiPo.last().second,
            (QStringList { QStringLiteral("Срок"), QStringLiteral("Отговорник"), QStringLiteral("Още") }));
        QCOMPARE(iz.riskove, QStringList { QStringLiteral("Забава") });
        QCOMPARE(iz.aspekti, QStringList { QStringLiteral("Екип") });
        // A missing file reads as empty requirements, not as a failure.
        QVERIFY(tp::p5::chetiIziskvania(m_dir.filePath(QStringLiteral("няма.md"))).elementi.isEmpty());
    }

    void headings_data()
    {
        QTest::addColumn<QStringList>("naslovi");
        QTest::addColumn<QStringList>("findings");
        const QString red = QStringLiteral("Ред на изискванията");
        QTest::newRow("in order") << QStringList { kIzA, kIzB, kIzC } << QStringList {};
        // C stands before B in the document while the requirements have it after B, so one finding
        // is given, and it names C, the later requirement of the pair.
        QTest::newRow("A, C, B") << QStringList { kIzA, kIzC, kIzB }
                                 << QStringList { line(red, tp::p5::kVnimanie,
                                        QStringLiteral("„%1“ не е в реда на указанията").arg(kIzC),
                                        QStringLiteral("документ")) };
        // The missing B is skipped in the order check: C is measured against A, which it does
        // follow, so only the absence is reported.
        QTest::newRow("B missing, C compared with A")
            << QStringList { kIzA, kIzC }
            << QStringList { line(QStringLiteral("Липсва изискуем елемент"), tp::p5::kGreshka,
                   QStringLiteral("няма заглавие 1 за „%1“ (думите на Възложителя – дословно)").arg(kIzB),
                   QStringLiteral("документ")) };
    }

    // Requirements A, B, C against the level-1 headings; a level-2 heading
    // does not count for a requirement but does for its sub-point.
    void headings()
    {
        QFETCH(QStringList, naslovi);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // The sub-point is written with „Временно“ and the heading added below has „Временното“
        // and one more word at the end. It must still match, or every row would gain a finding.
        vhod.iziskvania = izPishi(m_dir, QStringLiteral("abc.md"),
            QStringLiteral("# %1\n# %2\n# %3\n## Временно строителство на площадката\n").arg(kIzA, kIzB, kIzC));
        QList<Abzac> abzaci;
        for (const QString &n : naslovi)
            abzaci << zaglavie(n, 1) << abzac(QStringLiteral("Текст."));
        abzaci << zaglavie(QStringLiteral("Временното строителство на площадката и складовете"), 2);
        QCOMPARE(run(iz_iziskvania, abzaci, vhod), findings);

        // No requirements file named: nothing.
        QVERIFY(run(iz_iziskvania, abzaci, tp::p5::Vhod {}).isEmpty());
    }

    void subPointMissing()
    {
        tp::p5::Vhod vhod;
        vhod.iziskvania = izPishi(m_dir, QStringLiteral("sub.md"),
            QStringLiteral("## Организация на строителната площадка\n"));
        // The heading has just one of the sub-point's main words, which is not enough. Its level
        // is no obstacle, as sub-points are not tied to level 1.
        QCOMPARE(run(iz_iziskvania, { zaglavie(QStringLiteral("Площадка"), 3) }, vhod),
            QStringList { line(QStringLiteral("Липсва подточка"), tp::p5::kGreshka,
                QStringLiteral("няма заглавие за „Организация на строителната площадка“"),
                QStringLiteral("документ")) });
    }

    // The attributes demanded at a place: its requirement's, the general
    // ones, or every one when no requirement could be placed.
    void demandedAttributes()
    {
        // Level-1 headings stand at paragraphs 2 and 10, and only the first has attributes of its
        // own. The last argument is the paragraph asked about.
        const QList<tp::p5::Kandidat> nivo1 { { 2, QStringLiteral("А") }, { 10, QStringLiteral("Б") } };
        const QList<QPair<int, QStringList>> razdeli { { 2, { QStringLiteral("срок") } } };
        const QStringList vsichki { QStringLiteral("срок"), QStringLiteral("лице") };
        // Paragraph 5 lies between the headings at 2 and 10, so the attributes of the first apply.
        QCOMPARE(tp::p5::iziskuemiAtributi({}, razdeli, vsichki, nivo1, 5), QStringList { QStringLiteral("срок") });
        // Paragraph 12 falls under the heading at 10, which asks for nothing. The full list is not
        // used, because another requirement was placed.
        QCOMPARE(tp::p5::iziskuemiAtributi({}, razdeli, vsichki, nivo1, 12), QStringList {});
        // With no requirement placed at all it cannot be told whose attributes apply, so all of
        // them are demanded.
        QCOMPARE(tp::p5::iziskuemiAtributi({}, {}, vsichki, nivo1, 12), vsichki);
        // Before the first heading only the general attributes hold.
        QCOMPARE(tp::p5::iziskuemiAtributi({ QStringLiteral("общо") }, razdeli, vsichki, nivo1, 1),
            QStringList { QStringLiteral("общо") });
        // The heading's own paragraph already belongs to its section, and the general attributes
        // come first.
        QCOMPARE(tp::p5::iziskuemiAtributi({ QStringLiteral("общо") }, razdeli, vsichki, nivo1, 2),
            (QStringList { QStringLiteral("общо"), QStringLiteral("срок") }));
    }

    void measureTable_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("findings");
        const QString title = QStringLiteral("МЯРКА 1: Контрол на качеството");
        const QString missing = line(QStringLiteral("Мярка без атрибут"), tp::p5::kGreshka,
            QStringLiteral("липсват атрибутите: Отговорно лице (дословно от методиката)"),
            QStringLiteral("„%1“").arg(title));
        // The attribute names are looked for in the rows under the title; the cell beside them is
        // not needed, as the next row shows with single cells.
        QTest::newRow("one missing")
            << QList<QStringList> { { title }, { QStringLiteral("Описание"), QStringLiteral("…") },
                   { QStringLiteral("Срок"), QStringLiteral("…") } }
            << QStringList { missing };
        QTest::newRow("all there") << QList<QStringList> { { title }, { QStringLiteral("Описание") },
                                          { QStringLiteral("Срок") }, { QStringLiteral("Отговорно лице") } }
                                   << QStringList {};
        // Two attributes are absent here, yet nothing is reported: a table needs at least three
        // rows before it is judged as a measure.
        QTest::newRow("two rows are no measure table")
            << QList<QStringList> { { title }, { QStringLiteral("Описание") } } << QStringList {};
        // A merged title may be read as the same text twice, and equal cells have to count as one
        // title.
        QTest::newRow("merged title of two equal cells")
            << QList<QStringList> { { title, title }, { QStringLiteral("Описание") }, { QStringLiteral("Срок") } }
            << QStringList { missing };
        // „Отговорно лице“ is absent here too, but without the word „Мярка“ in its title the table
        // is not examined.
        QTest::newRow("title that names no measure")
            << QList<QStringList> { { QStringLiteral("Контрол") }, { QStringLiteral("Описание") },
                   { QStringLiteral("Срок") } }
            << QStringList {};
    }

    void measureTable()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.iziskvania = izPishi(m_dir, QStringLiteral("m.md"),
            QStringLiteral("# Контрол на качеството\nатрибути: Описание; Срок; Отговорно лице\n"));
        // The level-1 heading repeats the requirement's words, so the table falls under it and its
        // three attributes are demanded there.
        const Docx docx(p(QStringLiteral("Контрол на качеството"), QStringLiteral("Heading1")) + izTablica(rows));
        QCOMPARE(runDocx(iz_iziskvania, docx, vhod), findings);
    }

    void measureHeading_data()
    {
        QTest::addColumn<QString>("body");
        // True means that the finding is expected, that is, that the attribute was not recognised.
        QTest::addColumn<bool>("found");
        // Gives two of the three attributes, so each row decides only on „Отговорно лице“. In
        // „Срок“ an empty plain run lies between two bold ones and must not break the lead-in.
        const QString rest = pRuns(izBold(QStringLiteral("Описание:")) + izPlain(QStringLiteral(" проверка.")))
            + pRuns(izBold(QStringLiteral("Срок")) + izPlain(QString()) + izBold(QStringLiteral(":"))
                + izPlain(QStringLiteral(" постоянно.")));
        QTest::newRow("bold lead-ins") << rest + pRuns(izBold(QStringLiteral("Отговорно лице:")) + izPlain(QStringLiteral(" ТР.")))
                                       << false;
        QTest::newRow("w:val off is bold")
            << rest + pRuns(izBold(QStringLiteral("Отговорно лице:"), QStringLiteral("off")) + izPlain(QStringLiteral(" ТР.")))
            << false;
        // Without any bold start the opening 60 characters of the paragraph are searched instead.
        QTest::newRow("not bold, first 60 characters still name it")
            << rest + p(QStringLiteral("Отговорно лице: техническият ръководител.")) << false;
        // The value is compared without regard to case, so the run is not bold. The name begins
        // after 64 characters, past the stretch that is searched.
        QTest::newRow("w:val false is not bold, text past 60 characters")
            << rest
                + pRuns(izBold(QStringLiteral("Изпълнява се всеки ден от екипа на обекта по утвърдения план, а "
                                            "отговорно лице е ТР."),
                    QStringLiteral("FALSE")))
            << true;
        // The name lies well inside the first 60 characters, but this paragraph has a bold
        // lead-in, „Забележка“, and is judged by that alone. A blank run ends it where an empty
        // one would not.
        QTest::newRow("blank non-bold run ends the lead-in")
            << rest + pRuns(izBold(QStringLiteral("Забележка")) + izPlain(QStringLiteral(" ")) + izBold(QStringLiteral("Отговорно лице:")))
            << true;
    }

    void measureHeading()
    {
        QFETCH(QString, body);
        QFETCH(bool, found);
        tp::p5::Vhod vhod;
        // No "#" line precedes the attributes, so they are general and hold for a measure anywhere
        // in the document.
        vhod.iziskvania = izPishi(m_dir, QStringLiteral("mh.md"),
            QStringLiteral("атрибути: Описание; Срок; Отговорно лице\n"));
        const QString heading = QStringLiteral("Мярка 1 – Входящ контрол");
        // The closing level-2 heading ends the level-3 measure, so the section has a clear lower
        // bound.
        const Docx docx(p(heading, QStringLiteral("Heading3")) + body + p(QStringLiteral("Край"), QStringLiteral("Heading2")));
        const QStringList expected = found
            ? QStringList { line(QStringLiteral("Мярка без атрибут"), tp::p5::kGreshka,
                  QStringLiteral("липсват атрибутите (като подзаглавие или удебелено начало): Отговорно лице "
                                 "(дословно от методиката)"),
                  QStringLiteral("заглавие „%1“").arg(heading)) }
            : QStringList {};
        QCOMPARE(runDocx(iz_iziskvania, docx, vhod), expected);
    }

    void risksAndAspects()
    {
        tp::p5::Vhod vhod;
        vhod.iziskvania = izPishi(m_dir, QStringLiteral("risk.md"),
            QStringLiteral("рискове: Забава на доставките; Лоши метеорологични условия\n"
                           "аспекти: Опазване на околната среда; Комуникация с възложителя\n"));
        // „Недопускане“ and „предотвратяване“ count as the same kind and give 2. The third heading
        // names both „преодоляване“ and „ограничаване“ but is one measure, so that side has 1 and
        // falls short of two.
        const QList<Abzac> abzaci { zaglavie(QStringLiteral("Риск от забава на доставките"), 2),
            zaglavie(QStringLiteral("Мерки за недопускане"), 3), zaglavie(QStringLiteral("Мерки за предотвратяване"), 3),
            zaglavie(QStringLiteral("Мерки за преодоляване и ограничаване"), 3),
            zaglavie(QStringLiteral("Опазване на околната среда"), 2) };
        // Findings follow the requirements file: the risks in their order, then the aspects,
        // whatever the order of the headings.
        QCOMPARE(run(iz_iziskvania, abzaci, vhod),
            (QStringList { line(QStringLiteral("Риск без мерки"), tp::p5::kGreshka,
                               QStringLiteral("мерки за недопускане: 2, за преодоляване: 1 (по ≥ 2, всяка със "
                                              "заглавие)"),
                               QStringLiteral("„Забава на доставките“")),
                line(QStringLiteral("Липсва риск"), tp::p5::kGreshka,
                    QStringLiteral("няма заглавие за риска „Лоши метеорологични условия“"), QStringLiteral("документ")),
                line(QStringLiteral("Липсва аспект"), tp::p5::kGreshka,
                    QStringLiteral("„Комуникация с възложителя“ – няма заглавие/мярка"), QStringLiteral("документ")) }));
    }

    void materials_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("technology");
        QTest::addColumn<QString>("kss");
        QTest::addColumn<QStringList>("findings");
        const QString eps = QStringLiteral("Топлоизолация от EPS 10 см");
        // Severity and quoted paragraph vary, while the rest of the sentence is common to the rows
        // that expect a finding.
        const auto izvan = [](const char16_t *tezhest, const QString &ime, const QString &t) {
            return line(QStringLiteral("Извън КСС/ТС"), tezhest,
                QStringLiteral("„%1“ го няма в КСС и ТС – остатък от основата/чужд обект? (%2)").arg(ime, t));
        };
        // The bill speaks only of concrete, so the material is foreign to the order; inside the
        // technology chapter that is an error.
        QTest::newRow("in the technology") << eps << true << QStringLiteral("Бетон")
                                           << QStringList { izvan(tp::p5::kGreshka, QStringLiteral("EPS (експандиран полистирен)"), eps) };
        const QString bds = eps + QStringLiteral(" съгласно БДС EN 13163");
        // Next to a standard's number the same words bring a warning instead of an error, even in
        // the technology chapter.
        QTest::newRow("next to a standard") << bds << true << QStringLiteral("Бетон")
                                            << QStringList { izvan(tp::p5::kVnimanie, QStringLiteral("EPS (експандиран полистирен)"), bds) };
        QTest::newRow("outside the technology") << eps << false << QStringLiteral("Бетон")
                                                << QStringList { izvan(tp::p5::kVnimanie, QStringLiteral("EPS (експандиран полистирен)"), eps) };
        // The bill is searched without regard to case, so "eps" covers "EPS".
        QTest::newRow("in the bill") << eps << true << QStringLiteral("Топлоизолация eps") << QStringList {};
        // The bill's ХРS starts with two Cyrillic letters that look like Latin X and P; they have
        // to be folded together before comparing.
        QTest::newRow("Cyrillic look-alikes in the bill")
            << QStringLiteral("Изолация от XPS") << true << QStringLiteral("Доставка и монтаж на ХРS") << QStringList {};
        // A material's name must stand as a word of its own: neither "EPSX" here nor „поливинил“
        // in the next row counts.
        QTest::newRow("inside a longer word") << QStringLiteral("Марка EPSX") << true << QStringLiteral("Бетон")
                                              << QStringList {};
        QTest::newRow("винил at the end of a word") << QStringLiteral("Тръби от поливинил") << true
                                                    << QStringLiteral("Бетон") << QStringList {};
    }

    void materials()
    {
        QFETCH(QString, paragraph);
        QFETCH(bool, technology);
        QFETCH(QString, kss);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // The same file is rewritten for each row, so it holds just the bill of the current one.
        vhod.kss = izPishi(m_dir, QStringLiteral("kss.txt"), kss);
        QList<Abzac> abzaci;
        // The material occurs in two paragraphs, yet the data expect one finding at most, with the
        // first paragraph quoted.
        abzaci << zaglavie(technology ? QStringLiteral("Технология на изпълнение на СМР") : QStringLiteral("Организация"), 1)
               << abzac(paragraph) << abzac(paragraph + QStringLiteral(" втори път"));
        QCOMPARE(run(iz_materiali, abzaci, vhod), findings);
    }

    // The schedule's task names count as the order's words; without a bill
    // and a technical brief the materials are not looked at.
    void materialsFromSchedule()
    {
        tp::p5::Vhod vhod;
        const QList<Abzac> abzaci { abzac(QStringLiteral("Покрив с керемиди")) };
        QVERIFY(run(iz_materiali, abzaci, vhod).isEmpty());
        // The named brief does not exist, but naming it is enough to switch the check on. With no
        // words from the order to compare, the tiles are reported.
        vhod.ts = m_dir.filePath(QStringLiteral("няма.txt"));
        QCOMPARE(run(iz_materiali, abzaci, vhod).size(), 1);
        // The task's name supplies the missing word, so the schedule can clear a material that
        // neither bill nor brief mentions.
        vhod.grafik = QJsonObject { { "zadachi", QJsonArray { QJsonObject { { "ime", "Нареждане на керемиди" } } } } };
        QVERIFY(run(iz_materiali, abzaci, vhod).isEmpty());
    }

    void regulationAndIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kinds");
        // The old regulation is reported only when it stands alone; the next row names 2024/3110
        // beside it and stays silent.
        QTest::newRow("305/2011 alone") << QStringLiteral("Регламент (ЕС) № 305/2011") << QStringList { QStringLiteral("Нормативен акт") };
        QTest::newRow("with its successor") << QStringLiteral("Регламент 305/2011 и 2024/3110") << QStringList {};
        // The standard is recognised without a blank before its number.
        QTest::newRow("ISO9001") << QStringLiteral("Сертификат ISO9001") << QStringList { QStringLiteral("Фирмени данни") };
        QTest::newRow("ISO 14001 and 45001, one finding") << QStringLiteral("ISO 14001 и ISO 45001:2018")
                                                          << QStringList { QStringLiteral("Фирмени данни") };
        // Not every ISO number counts as company data, only certain ones.
        QTest::newRow("ISO 27001") << QStringLiteral("ISO 27001") << QStringList {};
    }

    void regulationAndIso()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, kinds);
        QStringList found;
        // No bill is given, so these findings do not depend on the material comparison being
        // switched on. Only the kind, the first field of the line, is kept.
        for (const QString &f : run(iz_materiali, text))
            found << f.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(found, kinds);
    }

    void repeats()
    {
        // Six characters taken 25 times make 150, and the last of them is a blank. Length must be
        // measured with it, since the trimmed text would equal the 149-character one.
        const QString sto50 = QString(QStringLiteral("Абзац ")).repeated(25); // 150 characters
        const QString sto49 = sto50.left(149);
        QList<Abzac> abzaci;
        // Five copies just under the limit: if they were counted, the finding would say 5 or 8
        // times instead of 3.
        for (int i = 0; i < 5; ++i)
            abzaci << abzac(sto49);
        // The copies differ only in a doubled blank and a closing tab, so white space has to be
        // evened out before they are compared. The finding quotes the first 90 characters.
        abzaci << abzac(sto50) << abzac(QString(sto50).replace(5, 1, QStringLiteral("  ")))
               << abzac(sto50 + QStringLiteral("\t"));
        QCOMPARE(run(iz_povtorenia, abzaci),
            QStringList { line(QStringLiteral("Повтарящ се абзац"), tp::p5::kVnimanie,
                QStringLiteral("3 пъти: „%1…“ – пишете за всяко място конкретно").arg(sto50.trimmed().left(90)),
                QStringLiteral("документ")) });
    }

    void stages_data()
    {
        QTest::addColumn<QList<Abzac>>("abzaci");
        QTest::addColumn<QStringList>("findings");
        const QString etap = QStringLiteral("ЕТАП I – Подготвителни работи");
        const QString bez = line(QStringLiteral("Етап без позиции"), tp::p5::kVnimanie,
            QStringLiteral("няма „Позиция N – …“ за дейностите на етапа (planko.py pozicii – 04, раздел 2)"),
            QStringLiteral("заглавие „%1“").arg(etap));
        QTest::newRow("positions below") << QList<Abzac> { zaglavie(etap, 2), zaglavie(QStringLiteral("Позиция 1 – Огради"), 3),
                                                zaglavie(QStringLiteral("Позиция 2 – Табели"), 3) }
                                         << QStringList {};
        // A heading at the stage's own level ends the stage, so this position lies outside it;
        // positions must be deeper.
        QTest::newRow("positions at the stage's level")
            << QList<Abzac> { zaglavie(etap, 2), zaglavie(QStringLiteral("Позиция 1 – Огради"), 2) } << QStringList { bez };
        // The word has to open the heading; a number before it hides the position.
        QTest::newRow("numbered position heading does not count")
            << QList<Abzac> { zaglavie(etap, 2), zaglavie(QStringLiteral("3. Позиция 5 – Огради"), 3) } << QStringList { bez };
        // Expecting no finding without positions shows that the second stage is left out of this
        // check.
        QTest::newRow("stage II is no stage here")
            << QList<Abzac> { zaglavie(QStringLiteral("Етап II – Основни работи"), 2) } << QStringList {};
        // A heading for the whole works is treated like the first stage and needs positions as
        // well.
        QTest::newRow("whole works, any case")
            << QList<Abzac> { zaglavie(QStringLiteral("Цялостно изпълнение на обекта"), 1) }
            << QStringList { line(QStringLiteral("Етап без позиции"), tp::p5::kVnimanie,
                   QStringLiteral("няма „Позиция N – …“ за дейностите на етапа (planko.py pozicii – 04, раздел 2)"),
                   QStringLiteral("заглавие „Цялостно изпълнение на обекта“")) };
        // The same title that is reported at level 2 is ignored this deep.
        QTest::newRow("level 4 is not looked at") << QList<Abzac> { zaglavie(etap, 4) } << QStringList {};
    }

    void stages()
    {
        QFETCH(QList<Abzac>, abzaci);
        QFETCH(QStringList, findings);
        // One check covers both repeated paragraphs and stages; the headings here are far shorter
        // than 150 characters, so only the stage findings can appear.
        QCOMPARE(run(iz_povtorenia, abzaci), findings);
    }
};

ZMO_TEST(TestP5Iziskvania)

#include "tst_requirements.moc"
