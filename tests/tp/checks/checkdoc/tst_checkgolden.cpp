/*
 * Checks a finished proposal against a complete order and compares the written report with a
 * committed golden file. The helpers build the DOCX, the XLSX bill and the JSON schedule in code,
 * and their quantities, materials and headings agree or clash in chosen places. The proposal is
 * handed to the check as an already assembled result, so no template is used. The whole report is
 * compared, so changing a word or number in the fixtures can change the golden file as well.
 */
#include "domains/tp/checks/checkassembled.h"
#include "support/docxpaket.h"
#include "support/golden.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"
#include "tp/checks/ordercheck/orderbed.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

// Paints a black diagonal over one colour. The two pictures of the proposal differ in both colour
// and size, so their bytes are not the same.
QByteArray png(QRgb colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    for (int i = 0; i < size; ++i)
        image.setPixel(i, i, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each inner list becomes a table row with one cell per string. Rows may differ in length: the
// measure table below has a title row of one cell over rows of two, with no merged cells declared.
QString kletki(const QList<QStringList> &redove)
{
    QString xml = QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>");
    for (const QStringList &red : redove) {
        xml += QStringLiteral("<w:tr>");
        for (const QString &kletka : red)
            xml += QStringLiteral("<w:tc>") + docxpaket::p(kletka) + QStringLiteral("</w:tc>");
        xml += QStringLiteral("</w:tr>");
    }
    return xml + QStringLiteral("</w:tbl>");
}

// The level becomes part of the style id, so level 2 gives Heading2.
QString h(const QString &text, int level)
{
    return docxpaket::p(text, QStringLiteral("Heading%1").arg(level));
}

// A finished proposal of about forty paragraphs: the requirements' headings
// out of order, a measure table short of an attribute, a risk without enough
// measures, a technology section with a material the order does not use, a
// stage without positions, a paragraph pasted three times, numbers of the
// order, of nowhere and of the old object, and two pictures with captions.
QByteArray proposal()
{
    // This paragraph is added under three different main headings. Its wording must stay the same
    // in all of them to count as a repeat.
    const QString obshto = QStringLiteral(
        "Всички работи се изпълняват съгласно одобрения проект, с технически контрол на всеки етап, със записи в "
        "дневника на обекта и с приемане от строителния надзор преди да се продължи с прикритите работи.");
    QString body;
    body += docxpaket::p(QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"), QStringLiteral("Title"));
    body += h(QStringLiteral("Организация на строителството"), 1);
    // The 90 days agree with the contract and with the term in the schedule.
    body += docxpaket::p(QStringLiteral("Обектът „Ремонт на ул. Тестова“ се изпълнява за 90 дни по линейния график."));
    body += docxpaket::p(obshto);
    body += h(QStringLiteral("ЕТАП I – Подготвителни работи"), 2);
    body += docxpaket::p(QStringLiteral("Площадката се огражда и се поставят информационни табели."));
    // This heading has the same level 2 as the stage before it, so it stands beside the stage and
    // not under it.
    body += h(QStringLiteral("Позиция 1 – Ограждане"), 2);
    body += docxpaket::p(QStringLiteral("Ограждането е с временна ограда по плана на площадката."));
    body += h(QStringLiteral("Технология на изпълнение на СМР"), 2);
    // The two areas match the second and third rows of the bill, and together make 1000 + 1500 =
    // 2500, the quantity of the paving task in the schedule.
    body += docxpaket::p(QStringLiteral("Настилката се полага върху подготвена основа, 1000 м2 в първия и 1500 м2 във втория "
                             "участък."));
    // The same total of 2500, now written with a space between the thousands.
    body += docxpaket::p(QStringLiteral("Ще положим 2 500 м2 настилка от бетонови плочи."));
    // The bill, the schedule and the specification don't mention this material.
    body += docxpaket::p(QStringLiteral("Топлоизолация от EPS 10 см по фасадата."));
    // Agrees with the first row of the bill in both the concrete class and the quantity.
    body += docxpaket::p(QStringLiteral("Бетон C25/30 – 12,5 м3 за основите на бордюрите."));
    // The figure of 150 stands in none of the order's inputs, unlike the 2500 above.
    body += docxpaket::p(QStringLiteral("Ще се положат 150 м2 настилка."));
    // The same 45 м2 of crushed stone stand in the earlier text under stari, and not in the bill
    // or the schedule.
    body += docxpaket::p(QStringLiteral("Подложният слой е 45 м2 трошен камък."));
    // The relation id must be the one registered for image1.png at the end of this function,
    // otherwise the drawing points to no picture.
    body += docxpaket::pRuns(docxpaket::risunka(QStringLiteral("rId11"), QStringLiteral("Схема на участъка")));
    body += docxpaket::p(QStringLiteral("Фигура 1. Схема на участъка"), QStringLiteral("Caption"));
    body += docxpaket::p(obshto);
    // Waste comes before quality here, while the requirements list quality second and waste third.
    // This is the heading out of order.
    body += h(QStringLiteral("Управление на отпадъците"), 1);
    body += docxpaket::p(QStringLiteral("Отпадъците се събират разделно и се извозват до лицензирано депо."));
    body += docxpaket::p(QStringLiteral("Строителните продукти отговарят на Регламент (ЕС) № 305/2011."));
    body += docxpaket::pRuns(docxpaket::risunka(QStringLiteral("rId12"), QStringLiteral("Контейнери")));
    body += docxpaket::p(QStringLiteral("Фигура 2. Контейнери за отпадъци"), QStringLiteral("Caption"));
    body += h(QStringLiteral("Контрол на качеството"), 1);
    body += docxpaket::p(QStringLiteral("Фирмата е сертифицирана по ISO 9001:2015."));
    // The requirements ask for three attributes, and the table has rows for two: the description
    // and the term. The responsible person is absent.
    body += kletki({ { QStringLiteral("МЯРКА 1: Контрол на качеството") },
        { QStringLiteral("Описание"), QStringLiteral("Входящ контрол на материалите.") },
        { QStringLiteral("Срок"), QStringLiteral("През цялото изпълнение.") } });
    // The heading answers the risk "Забава на доставките" from the requirements. Under it are
    // three kinds of measures, with a single measure in each.
    body += h(QStringLiteral("Риск от забава на доставките"), 2);
    body += h(QStringLiteral("Мерки за недопускане на забавата"), 3);
    body += docxpaket::p(QStringLiteral("Договори с двама доставчици."));
    body += h(QStringLiteral("Мерки за предотвратяване на забавата"), 3);
    body += docxpaket::p(QStringLiteral("Склад на обекта за основните материали."));
    body += h(QStringLiteral("Мерки за преодоляване на забавата"), 3);
    body += docxpaket::p(QStringLiteral("Допълнителна смяна при нужда."));
    body += docxpaket::p(obshto);
    body += docxpaket::p(QStringLiteral("Гаранционният срок е по Наредба № 2 от 31.07.2003 г."));
    body += docxpaket::p(QStringLiteral("Край на техническото предложение."));
    docxpaket::Docx docx(body);
    // Ties the ids used in the two drawings to the picture files, then adds the files under the
    // same names. An id or name changed in one place must be changed in the other.
    docx.vrazka(QStringLiteral("document"), QStringLiteral("rId11"), QStringLiteral("media/image1.png"))
        .vrazka(QStringLiteral("document"), QStringLiteral("rId12"), QStringLiteral("media/image2.png"))
        .media(QStringLiteral("image1.png"), png(qRgb(200, 220, 240), 16))
        .media(QStringLiteral("image2.png"), png(qRgb(240, 200, 180), 12));
    return docx.paket();
}

QByteArray bill()
{
    // Writes the text inside the cell itself, so the workbook needs no table of shared strings for
    // it.
    const auto s = [](const QString &ref, const QString &t) {
        return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, t);
    };
    const auto n = [](const QString &ref, const QString &v) {
        return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, v);
    };
    // The concrete quantity is a text cell with a decimal comma, "12,5", while 1000 and 1500 are
    // numeric cells. The bill thus has both forms of a quantity to be read.
    const QString rows = QStringLiteral("<row r=\"1\">") + s("A1", "№") + s("B1", "Наименование") + s("C1", "Мярка")
        + s("D1", "Количество") + QStringLiteral("</row><row r=\"2\">") + n("A2", "1")
        + s("B2", "Бетон C25/30 за основи") + s("C2", "м3") + s("D2", "12,5") + QStringLiteral("</row><row r=\"3\">")
        + n("A3", "2") + s("B3", "Настилка от бетонови плочи") + s("C3", "м2") + n("D3", "1000")
        + QStringLiteral("</row><row r=\"4\">") + n("A4", "3") + s("B4", "Настилка от бетонови плочи, участък 2")
        + s("C4", "м2") + n("D4", "1500") + QStringLiteral("</row>");
    return xlsxpaket::paket(xlsxpaket::kniga({ { QStringLiteral("КСС"), rows } }));
}

// The two stages are summary rows without days of their own. In the real tasks the length fits the
// first and last day, both counted: days 1 to 2 make 2, and days 3 to 22 make 20.
QByteArray schedule()
{
    QJsonArray zadachi;
    zadachi << QJsonObject { { "id", 1 }, { "ime", "ЕТАП I – Подготвителни работи" }, { "obobshtavashta", true } }
            << QJsonObject { { "id", 2 }, { "ime", "Ограждане на площадката" }, { "osn", "Орг." }, { "dni", 2 },
                   { "den_nachalo", 1 }, { "den_krai", 2 } }
            << QJsonObject { { "id", 3 }, { "ime", "ЕТАП II – Строителни работи" }, { "obobshtavashta", true } }
            << QJsonObject { { "id", 4 }, { "ime", "Настилка от бетонови плочи" }, { "mka", "м2" }, { "kvo", 2500 },
                   { "dni", 20 }, { "den_nachalo", 3 }, { "den_krai", 22 }, { "hora", 6 } };
    // The term for the whole order is 90 days, although the last task ends on day 22.
    return QJsonDocument(QJsonObject { { "zadachi", zadachi }, { "srok_dni", 90 } }).toJson();
}

} // namespace

class TestCheckGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An order with its schedule, bill, technical brief, contract,
    // requirements and an earlier text: the report of its proposal is the
    // committed one.
    void report()
    {
        // The documents, proposal files and inputs must all be in place before gather() is called
        // below.
        OrderBed bed;
        // The proposal has all three main headings but in another order, and its measure table
        // lacks one of the attributes named here.
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
            QStringLiteral("# Организация на строителството\n# Контрол на качеството\n"
                           "атрибути: Описание; Срок; Отговорно лице\nрискове: Забава на доставките\n"
                           "# Управление на отпадъците\nаспекти: Опазване на околната среда\n"));
        bed.putProposalFile(QStringLiteral("grafik/grafik.json"), schedule());
        // The text of another object, with a source mark inside the sentence. Its quantity of
        // crushed stone returns in the proposal.
        bed.putProposalFile(QStringLiteral("stari/g01.md"),
            QByteArray("# Стар обект\n\nПоложени са 45 м2 трошен камък ⟦източник 3⟧ под настилката.\n"));
        bed.addFile(QStringLiteral("КСС.xlsx"), bill());
        bed.addFile(QStringLiteral("Техническа спецификация.txt"),
            QByteArray("Настилка от бетонови плочи върху основа от трошен камък. Бетон клас C25/30.\n"));
        bed.addFile(QStringLiteral("Договор.txt"), QByteArray("Срокът за изпълнение е 90 дни от откриването.\n"));

        // A ready result takes the place of assembly, which is why the empty template passed to
        // the check is enough. The ok flag marks it as a success.
        tp::AssembleResult assembled;
        assembled.ok = true;
        assembled.docx = proposal();
        tp::CheckReport report;
        tp::checkAssembled(bed.store.get(), bed.order, QByteArray(), {}, bed.gather(), report, &assembled);
        // Makes sure that the document was read before the report file is looked at.
        QVERIFY(report.docx);

        QFile otchet(bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/proverka/otchet-docx.md"));
        QVERIFY(otchet.open(QIODevice::ReadOnly));
        // An empty string means that the report equals the golden file. Otherwise the difference
        // is printed as the message of the failed test.
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("otchet-docx.md"),
            otchet.readAll());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

ZMO_TEST(TestCheckGolden)

#include "tst_checkgolden.moc"
