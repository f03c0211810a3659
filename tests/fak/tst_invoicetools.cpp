// The register tools through the executor over a real order with real
// attachments: a text PDF, a scanned PDF, a four-page PDF, a photo, a Word
// file and the bill of quantities named in the parameters.
#include "domains/fak/documents.h"
#include "domains/fak/registertext.h"
#include "ordertools/fixture.h"
#include "pdf/pdffixtures.h"
#include "support/docxpaket.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <memory>

namespace {

// Each page holds one drawn line and no text, enough for tests that depend on the number of pages.
QByteArray pages(int count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < count; ++i) {
        // The writer starts with a page already open, so newPage() is called just before the later
        // ones: three calls for four pages. Without the condition f4.pdf would begin with an empty
        // extra page and have five.
        if (i)
            writer.newPage();
        painter.drawLine(10, 10, 100, 100);
    }
    // Ending the painter finishes the PDF and flushes it into the buffer. Returning the bytes
    // before that would give a truncated file.
    painter.end();
    return bytes;
}

QByteArray jpeg()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to take it from.
    image.save(&buffer, "JPG");
    return bytes;
}

QJsonObject args(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // A typo in a test's JSON would otherwise turn silently into an empty object and look like
    // missing arguments; the warning points to the text itself.
    if (!doc.isObject())
        qWarning("not a JSON object: %s", qPrintable(json));
    return doc.object();
}

// The invoice of the examples, with its fields open to changes.
QString invoice(const QString &more = QString(), const QString &lines = QString())
{
    // A null `lines` gives the usual single line, "-" gives an empty array, and other text goes in
    // as it is. `more` lands after the array, so it has to begin with its own comma. Both are
    // filled in by one arg() call, so a percent sign inside them is not taken for a place marker.
    return QStringLiteral(R"({"number":"123","date":"05.03.2025","supplier":"Доставчик ЕООД",)"
                          R"("eik":"BG175074752","base":100,"vat":20,"total":120,"file":"f1.pdf",)"
                          R"("lines":[%1]%2})")
        .arg(lines.isNull() ? QStringLiteral(R"({"name":"Бетон C25/30","unit":"м3","qty":2,"price":50,"value":100})")
             : lines == QLatin1String("-") ? QString()
                                           : lines,
             more);
}

QString invoices(const QString &list)
{
    return QStringLiteral(R"({"invoices":[%1]})").arg(list);
}

// What is left once f1.pdf has its invoice, in the order of attachment. смета.xlsx is absent
// because the parameters name it as the bill. The text is UTF-8 bytes, hence fromUtf8 wherever it
// is used.
const char *const kPending = "scan.pdf; f4.pdf (всичките 4 стр.); снимка.jpg; spec.docx";

} // namespace

// One fixture with its attachments is built once and shared, because the tools only read those
// files; init() empties the register between tests. Emptying is itself a write, so the version
// keeps growing and tests compare it with a value read earlier, not with a fixed number. Tests
// that need other inputs or an order without a register make their own.
class TestInvoiceTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderToolsFixture> m_f;

    ToolResult run(const char *tool, const QString &json) const
    {
        return m_f->run(QLatin1String(tool), args(json));
    }
    int version() const { return m_f->store->version(m_f->order, QStringLiteral("fak")); }
    fak::Register reg() const { return fak::load(m_f->store.get(), m_f->order); }
    // The last history entry belongs to the newest write, so this has to be read right after the
    // call being tested.
    QString summary() const
    {
        return m_f->store->history(m_f->order, QStringLiteral("fak")).last().toObject().value("summary").toString();
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<OrderToolsFixture>();
        m_f->attach(QStringLiteral("f1.pdf"), pdffix::writerTextPage(QStringLiteral("Фактура 123 Бетон")));
        // The page carries a picture and no text, which makes it the scanned case for
        // view_invoice.
        m_f->attach(QStringLiteral("scan.pdf"),
                    pdffix::imagePage(40, 40, "400 0 0 400 100 200", "[0 0 595 842]"));
        m_f->attach(QStringLiteral("f4.pdf"), pages(4));
        m_f->attach(QStringLiteral("снимка.jpg"), jpeg());
        m_f->attach(QStringLiteral("spec.docx"), docxpaket::Docx(docxpaket::p(QStringLiteral("Спецификация"))).paket());
        m_f->attach(QStringLiteral("смета.xlsx"),
                    xlsxpaket::paket(xlsxpaket::kniga({{QStringLiteral("Лист1"), QString()}})));
        // Naming the bill here keeps смета.xlsx out of the pending files in the tests that follow.
        QVERIFY(m_f->write(QStringLiteral("params"),
                           QStringLiteral("Наименование: Тест\nКСС: смета.xlsx › Лист1 › Лист2\n")));
    }

    // Every test starts from an empty register.
    void init()
    {
        const int v = version();
        // Marks count too: a register with no invoices can still hold skips, and a leftover mark
        // on f4.pdf would change the pending list of the next test. An already empty register is
        // left alone, which saves a version.
        if (v > 0 && (!reg().invoices.isEmpty() || !reg().skips.isEmpty()))
            QVERIFY(m_f->store->write(m_f->order, QStringLiteral("fak"), fak::render(fak::Register()),
                                      QStringLiteral("тест"), QStringLiteral("тест"), v));
    }

    void everyToolNeedsAnOrder_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::newRow("view_invoice") << "view_invoice" << R"({"file":"f1.pdf"})";
        // This input would be written in a real order, so the refusal can come only from the
        // order, and the count at the end of the test shows that nothing was stored.
        QTest::newRow("add_invoices") << "add_invoices" << invoices(invoice());
        QTest::newRow("delete_invoices") << "delete_invoices" << R"({"ids":["Ф1"]})";
        QTest::newRow("mark_not_invoices") << "mark_not_invoices" << R"({"items":[{"file":"f4.pdf","reason":"х"}]})";
        QTest::newRow("check_invoices") << "check_invoices" << "{}";
    }
    void everyToolNeedsAnOrder()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        // An empty id and an id that matches no order have to end in the same message.
        for (const QString &order : {QString(), QStringLiteral("няма-такава")}) {
            const ToolResult r = m_f->runIn(order, tool, args(input));
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Чатът не е към поръчка."));
        }
        // The register is loaded only if a version exists; before the first write there is nothing
        // to count.
        QCOMPARE(version() > 0 ? reg().invoices.size() : 0, 0);
    }

    // The family's places, sections and locks.
    void familyRows()
    {
        const QStringList names{"view_invoice", "add_invoices", "delete_invoices", "mark_not_invoices",
                                "check_invoices"};
        QStringList all;
        for (const Tool *t : m_f->registry.available())
            all << t->name();
        const qsizetype first = all.indexOf(names.first());
        QVERIFY(first >= 0);
        // Comparing a slice checks both that the five tools stand next to one another and that
        // they keep this order.
        QCOMPARE(all.mid(first, names.size()), names);
        ToolContext context;
        // The order need not exist: the key is built from the id alone, so "o" gives "o/fak".
        context.orderId = QStringLiteral("o");
        for (const QString &n : names) {
            const Tool *t = m_f->registry.find(n);
            QCOMPARE(t->sections(), QStringLiteral("06"));
            // The two reading tools name no document, while the three writing ones name the
            // register of the order in the context.
            const bool writes = n != "view_invoice" && n != "check_invoices";
            QCOMPARE(t->writesDocument({}, context), writes ? QStringLiteral("o/fak") : QString());
        }
    }

    void viewInvoice_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text"); // the whole text of an error, else a part of it
        QTest::addColumn<QString>("title");
        // The title repeats the argument as typed, three spaces included, while the tool itself
        // trims it and finds nothing left.
        QTest::newRow("blank file") << R"({"file":"   "})" << true << "Посочете файла (file)." << "Гледа „   “";
        // A name without its extension finds the attachment, and the message then gives the full
        // name, spec.docx, while the title keeps "spec".
        QTest::newRow("a Word file") << R"({"file":"spec"})" << true
                                     << "„spec.docx“ не е PDF или снимка — прочетете го с read_input."
                                     << "Гледа „spec“";
        QTest::newRow("not attached") << R"({"file":"нямам.pdf"})" << true
                                      << "Няма прикачен файл „нямам.pdf“ (виж get_order)." << "Гледа „нямам.pdf“";
        // The title mentions a page from the second on; the scanned row below asks for page 1 and
        // its title has none.
        QTest::newRow("page 2 of a photo") << R"({"file":"снимка.jpg","page":2})" << true
                                           << "„снимка.jpg“ е снимка — една страница." << "Гледа „снимка.jpg“, стр. 2";
        QTest::newRow("beyond the last page") << R"({"file":"f4","page":5})" << true << "„f4.pdf“ има 4 стр."
                                              << "Гледа „f4“, стр. 5";
        // The spaces around the name are trimmed for the search but stay in the title.
        QTest::newRow("text PDF") << R"({"file":" f1.pdf "})" << false
                                  << "\nТекстът на страницата:\nФактура 123 Бетон" << "Гледа „ f1.pdf “";
        QTest::newRow("scanned PDF, page 1 named") << R"({"file":"scan","page":1})" << false
                                                   << "\nТекстов слой: няма (сканирана) — четете от картината."
                                                   << "Гледа „scan“";
        QTest::newRow("photo, top half") << R"({"file":"снимка","part":"top"})" << false
                                         << "„снимка.jpg“ — стр. 1 от 1 (горната половина)" << "Гледа „снимка“";
    }
    void viewInvoice()
    {
        QFETCH(QString, input);
        QFETCH(bool, error);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The title is made from the arguments alone, before the tool runs, so it is the same kind
        // of text for calls that fail.
        QCOMPARE(m_f->registry.find(QStringLiteral("view_invoice"))->title(args(input)), title);
        const ToolResult r = run("view_invoice", input);
        QCOMPARE(r.isError, error);
        if (error) {
            QCOMPARE(r.text, text);
            QVERIFY(r.images.isEmpty());
            return;
        }
        QVERIFY2(r.text.contains(text), qPrintable(r.text));
        QCOMPARE(r.images.size(), 1);
        // Bytes that cannot be decoded give a null image of width 0, so this shows that a real
        // picture came back, for the photo as well as for the PDFs.
        QVERIFY(QImage::fromData(r.images.first(), "PNG").width() > 0);
        // The rows that succeed all use files of a single page, hence 1 of 1.
        QVERIFY(r.detail.startsWith(QStringLiteral("стр. 1 от 1 · ")));
    }

    // add → the same again → mark → check → delete → check, with the texts
    // the model reads.
    void road()
    {
        // The first invoice gets key Ф1 and covers f1.pdf, so the pending list in the answer is
        // exactly kPending.
        ToolResult r = run("add_invoices", invoices(invoice()));
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Записани (1 нови, 0 заменени):\n"
                                        "Ф1 № 123 от 05.03.2025, Доставчик ЕООД — 1 ред, основа 100,00 EUR, ДДС 20,00, "
                                        "общо 120,00 ✓\n"
                                        "Регистърът: 1 документа, общо 120,00 €.\n"
                                        "Още без фактура: %1 (check_invoices дава списъка).")
                             .arg(QString::fromUtf8(kPending)));
        QCOMPARE(r.detail, QStringLiteral("1 записани"));
        QCOMPARE(r.lines, QStringList{"Ф1 № 123 · Доставчик ЕООД · 120,00 € · 1 ред"});
        QCOMPARE(summary(), QStringLiteral("1 нови, 0 заменени фактури"));
        // Kept to prove that the refused repeat below writes no new version.
        const int written = version();

        // Without an id the invoice counts as new and is tried as Ф2, then found to match Ф1. The
        // message names Ф2 although no such invoice is stored. With nothing written, the call as a
        // whole is an error.
        r = run("add_invoices", invoices(invoice()));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("НЕ СА ЗАПИСАНИ (1):\n"
                                        "№ 123 (Доставчик ЕООД): Ф1 и Ф2 са една и съща фактура (№ 123 на Доставчик ЕООД).\n"
                                        "Регистърът: 1 документа, общо 120,00 €.\n"
                                        "Още без фактура: %1 (check_invoices дава списъка).")
                             .arg(QString::fromUtf8(kPending)));
        QCOMPARE(r.detail, QStringLiteral("0 записани · 1 отказани"));
        QCOMPARE(version(), written);

        // Marking pages 1-2 of four leaves 3–4, so f4.pdf changes from a whole file to a page
        // range in the pending list. The reason is stored without its outer spaces.
        r = run("mark_not_invoices", R"({"items":[{"file":"f4.pdf","pages":"1-2","reason":"  договор "}]})");
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Отбелязани:\n- f4.pdf стр. 1-2 — договор\n"
                                        "Още без фактура: scan.pdf; f4.pdf — стр. 3–4 от 4; снимка.jpg; spec.docx"));
        QCOMPARE(r.detail, QStringLiteral("1 отбелязани"));
        QCOMPARE(summary(), QStringLiteral("не са фактури: 1"));

        // The good items are written although the third fails. That one has a reversed range and
        // also no reason; the message speaks of the pages, so they are checked first.
        r = run("mark_not_invoices", R"({"items":[{"file":"spec.docx","reason":"спецификация"},)"
                                     R"({"file":"снимка","reason":"снимка на обекта"},{"file":"f4.pdf","pages":"3-1"}]})");
        QCOMPARE(r.text, QStringLiteral("Отбелязани:\n- spec.docx — спецификация\n- снимка.jpg — снимка на обекта\n"
                                        "Не са записани:\n- f4.pdf: страниците „3-1“ не се четат.\n"
                                        "Още без фактура: scan.pdf; f4.pdf — стр. 3–4 от 4"));

        r = run("check_invoices", "{}");
        QVERIFY(!r.isError);
        const fak::Register now = reg();
        // The expected text is built from the stored register with the same functions, so this
        // checks that the tool reports the current state and not how the report is worded.
        QCOMPARE(r.text, fak::reportText(now, fak::check(now), fak::pendingFor(m_f->store.get(), m_f->order, now)));
        // The two pending are scan.pdf and the remaining pages 3–4 of f4.pdf.
        QCOMPARE(r.detail, QStringLiteral("1 документа · 120,00 € · 0 грешки, 0 предупреждения · 2 без фактура"));
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(r.ui.value("actions").toStringList(), (QStringList{"open-fak", "save-fak-xlsx"}));

        // Keys match regardless of case. One match is enough for success, and the unknown Ф9 is
        // just listed.
        r = run("delete_invoices", R"({"ids":["ф1","Ф9"]})");
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Махнати: Ф1 № 123 от 05.03.2025, Доставчик ЕООД. Няма: Ф9."));
        QCOMPARE(r.detail, QStringLiteral("1 махнати"));
        QCOMPARE(summary(), QStringLiteral("махнати 1"));
        // Deleting an invoice leaves the marks in place: f4.pdf pages 1-2, spec.docx and
        // снимка.jpg.
        QCOMPARE(reg().skips.size(), 3);

        // A register whose every invoice is gone is still checked.
        r = run("check_invoices", "{}");
        QVERIFY(!r.isError);
        // f1.pdf has lost its invoice and is pending again, so the count rises from 2 to 3.
        QCOMPARE(r.detail, QStringLiteral("0 документа · 0,00 € · 0 грешки, 0 предупреждения · 3 без фактура"));
    }

    // Three invoices of which the second is bad; replacing by key.
    void writesTheGoodOnes()
    {
        // The added number overrides 123, so the missing supplier is the one thing wrong. Two
        // spaces count as no supplier, and the message shows empty brackets.
        const QString second = invoice(QStringLiteral(R"(,"number":"124")"))
                                   .replace(QStringLiteral("Доставчик ЕООД"), QStringLiteral("  "));
        // The quotes are part of the searched text, so just the number's value changes and the
        // third invoice is not a duplicate of the first.
        ToolResult r = run("add_invoices", invoices(invoice() + ',' + second + ','
                                                    + invoice().replace(QStringLiteral("\"123\""), QStringLiteral("\"125\""))));
        QVERIFY(!r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("НЕ СА ЗАПИСАНИ (1):\n№ 124 (): без доставчик\n")), qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("2 записани · 1 отказани"));
        fak::Register stored = reg();
        QCOMPARE(stored.invoices.size(), 2);
        QCOMPARE(stored.invoices.at(0).id, QStringLiteral("Ф1"));
        // The refused invoice uses up no key: number 125 becomes Ф2, not Ф3.
        QCOMPARE(stored.invoices.at(1).id, QStringLiteral("Ф2"));
        QCOMPARE(stored.invoices.at(1).number, QStringLiteral("125"));

        // An id asks for a replacement. It is trimmed and matched regardless of case, and the new
        // text is not taken for a duplicate of the invoice it replaces, though both have number
        // 123.
        r = run("add_invoices", invoices(invoice(QStringLiteral(R"(,"id":" ф1","note":"поправена")"))));
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Записани (0 нови, 1 заменени):\nФ1 № 123")));
        stored = reg();
        QCOMPARE(stored.invoices.size(), 2);
        // The replaced invoice keeps its key and its place at the front.
        QCOMPARE(stored.invoices.at(0).id, QStringLiteral("Ф1"));
        QCOMPARE(stored.invoices.at(0).note, QStringLiteral("поправена"));

        const int before = version();
        // An unknown id is refused and not added as a new invoice under that key, so a mistyped id
        // cannot create a second entry.
        r = run("add_invoices", invoices(invoice(QStringLiteral(R"(,"id":"Ф9","number":"200")"))));
        QVERIFY(r.isError);
        QVERIFY(r.text.contains(QStringLiteral("№ 200 (Доставчик ЕООД): няма Ф9 в регистъра\n")));
        QCOMPARE(version(), before);

        // Keys are not reused unless the highest one went.
        QVERIFY(!run("delete_invoices", R"({"ids":["Ф2"]})").isError);
        r = run("add_invoices", invoices(invoice(QStringLiteral(R"(,"number":"300")"))));
        // Ф1 is the highest key left, so the next is Ф2. value(0) gives an empty text if nothing
        // was written, which fails the comparison without stopping the program.
        QCOMPARE(r.lines.value(0).left(2), QStringLiteral("Ф2"));
    }

    // Field rules: what a field turns into, or the message that refuses it.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("more");  // added to the invoice
        QTest::addColumn<QString>("lines"); // its lines, empty for the usual one
        QTest::addColumn<QString>("refusal"); // empty: written
        QTest::addColumn<QString>("stored"); // the written invoice, summarised
        // The values add up to the usual base, 40 + 30 + 30 = 100, so the sums raise no refusal of
        // their own.
        QTest::newRow("lines numbered in order")
            << "" << R"({"name":"а","value":40},{"name":"б","value":30},{"name":"в","value":30})" << ""
            << "1,2,3 EUR";
        // A line without a number takes the one after the line before it: 5, then 6.
        QTest::newRow("a number continues")
            << "" << R"({"no":5,"name":"а","value":40},{"name":"б","value":60})" << "" << "5,6 EUR";
        QTest::newRow("a number twice")
            << "" << R"({"no":2,"name":"а","value":40},{"no":2,"name":"б","value":60})" << "ред 2 е два пъти" << "";
        // Words in place of a quantity leave it unset, and words in place of a discount read as 0.
        // The price is still read from its text, which is what the summary below reports.
        QTest::newRow("words for a quantity")
            << "" << R"({"name":"а","qty":"по договор","price":"50","discount":"няма","value":100})" << ""
            << "1 EUR без к-во";
        // The rate is stricter than the quantity: text that is not a plain number is refused, not
        // dropped.
        QTest::newRow("VAT rate with a percent sign")
            << "" << R"({"name":"а","value":100,"vat_rate":"20%"})" << "ред 1: ДДС % не е число" << "";
        // Spaces between thousands are accepted, and so are both a comma and a dot for decimals.
        // The sums hold: 1234.50 + 246.90 = 1481.40.
        QTest::newRow("amounts as texts")
            << R"(,"base":"1 234,50","vat":"246,90","total":"1 481.40")" << R"({"name":"а","value":"1 234,50"})" << ""
            << "1 EUR 1234.5";
        QTest::newRow("leva") << R"(,"currency":"лв")" << "" << "" << "1 BGN";
        // Another currency needs its rate to the euro, unlike leva above, which are accepted
        // without one. The next row adds the rate, with a decimal comma.
        QTest::newRow("dollars without a rate")
            << R"(,"currency":"usd")" << "" << "валута USD без курс (rate — евро за 1 USD)" << "";
        QTest::newRow("dollars with a rate") << R"(,"currency":"usd","rate":"0,92")" << "" << "" << "1 USD";
        // The range begins inside the file but ends at 5, past its four pages.
        QTest::newRow("pages beyond the file")
            << R"(,"file":"f4.pdf","pages":"3-5")" << "" << "„f4.pdf“ има 4 стр." << "";
        QTest::newRow("an open range") << R"(,"file":"f4.pdf","pages":"2-")" << ""
                                       << "страниците „2-“ не се четат („1“, „2-3“)" << "";
        // An invoice with no lines is accepted. Its list of line numbers is empty, so the summary
        // starts with the space.
        QTest::newRow("no lines") << "" << "-" << "" << " EUR";
        // Findings about different fields are gathered into one message, so the caller can correct
        // them in a single round.
        QTest::newRow("an unknown file and date")
            << R"(,"file":"нямам","date":"5 март")" << ""
            << "датата „5 март“ не се чете (дд.мм.гггг); Няма прикачен файл „нямам“ (виж get_order)." << "";
        // Amounts are entered as printed, without a sign: the register makes a
        // credit note negative itself.
        QTest::newRow("a negative base")
            << R"(,"base":-100,"vat":-20,"total":-120)" << R"({"name":"а","value":-100})"
            << "base е отрицателно — сумите се пишат без знак, както са във фактурата (кредитното известие става минус в регистъра).; "
               "vat е отрицателно — сумите се пишат без знак, както са във фактурата (кредитното известие става минус в регистъра).; "
               "total е отрицателно — сумите се пишат без знак, както са във фактурата (кредитното известие става минус в регистъра)."
            << "";
        // The limit of 1 000 000 000 000 applies to the invoice's amounts and to those of its
        // lines, and both findings are reported.
        QTest::newRow("an absurd total")
            << R"(,"total":1e308)" << R"({"name":"а","value":1e300})"
            << "total е извън допустимото (до 1 000 000 000 000).; ред 1: value е извън допустимото (до 1 000 000 000 000)."
            << "";
        QTest::newRow("a line without a value")
            << "" << R"({"name":"  ","value":"сто"})" << "ред 1 без наименование; ред 1: стойността не е число" << "";
    }
    void fieldRules()
    {
        QFETCH(QString, more);
        // A row writes "" for the usual line, but that text is empty and not null, and invoice()
        // falls back to its default on null alone. The call below therefore turns it into a null
        // string.
        QFETCH(QString, lines);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        // A key in `more` overrides the usual one: the later key wins.
        const ToolResult r = run("add_invoices", invoices(invoice(more, lines.isEmpty() ? QString() : lines)));
        if (!refusal.isEmpty()) {
            QVERIFY(r.isError);
            // The closing bracket before and the line break after pin the whole refusal, so an
            // extra finding on either side fails the test.
            QVERIFY2(r.text.contains(QStringLiteral("): ") + refusal + QLatin1Char('\n')), qPrintable(r.text));
            return;
        }
        QVERIFY2(!r.isError, qPrintable(r.text));
        const fak::Invoice inv = reg().invoices.value(0);
        QStringList numbers;
        for (const fak::Line &l : inv.lines)
            numbers << QString::number(l.no);
        QString got = numbers.join(',') + ' ' + inv.currency;
        // Added just for a first line that has a price but no quantity, so the other rows need not
        // mention it.
        if (!inv.lines.isEmpty() && inv.lines.first().hasPrice && !inv.lines.first().hasQty)
            got += QStringLiteral(" без к-во");
        // The usual base of 100 is left out of the summary; the base read from text, 1234.5, is
        // the one that shows.
        if (inv.base > 1000)
            got += ' ' + QString::number(inv.base);
        QCOMPARE(got, stored);
        // No row that gets written states a rate, so 20 is what the tool fills in. A discount that
        // is absent or given in words has to end up as 0.
        for (const fak::Line &l : inv.lines) {
            QCOMPARE(l.vatRate, 20.0);
            QCOMPARE(l.discount, 0.0);
        }
    }

    // The completeness line counts files once there are seven or more.
    void manyPendingFiles()
    {
        // A fixture of its own, because the shared order has too few files to reach the count. The
        // records give format and pages themselves, and no files are attached behind them.
        OrderToolsFixture f;
        QJsonArray records;
        for (int i = 1; i <= 8; ++i)
            records.append(QJsonObject{{"id", QString::number(i)},
                                       {"name", QStringLiteral("f%1.pdf").arg(i)},
                                       {"file", QStringLiteral("вход/f%1.pdf").arg(i)},
                                       {"format", "pdf"},
                                       {"pages", 1}});
        f.setInputRecords(records);
        const ToolResult r = f.run(QStringLiteral("add_invoices"), args(invoices(invoice())));
        // Eight files less f1.pdf, which the invoice covers, leave seven, the smallest number that
        // is counted and not listed by name.
        QVERIFY2(r.text.endsWith(QStringLiteral("\nОще без фактура: 7 файла (check_invoices дава списъка).")),
                 qPrintable(r.text));
        QCOMPARE(f.run(QStringLiteral("check_invoices"), {}).detail,
                 QStringLiteral("1 документа · 120,00 € · 0 грешки, 0 предупреждения · 7 без фактура"));
    }

    void deleting()
    {
        QVERIFY(!run("add_invoices", invoices(invoice() + ','
                                              + invoice(QStringLiteral(R"(,"number":"2")")))).isError);
        const int before = version();
        // With no key found the call is an error and writes nothing. The message returns the ids
        // as typed, hence the extra spaces around ф7.
        ToolResult r = run("delete_invoices", R"({"ids":["Ф9", " ф7 "]})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма такива фактури: Ф9,  ф7 ."));
        QCOMPARE(version(), before);

        // The ids are handled one after another: the first, once trimmed and matched, removes Ф2,
        // so the second finds it gone and is listed as missing.
        r = run("delete_invoices", R"({"ids":[" ф2 ","Ф2"]})");
        QCOMPARE(r.text, QStringLiteral("Махнати: Ф2 № 2 от 05.03.2025, Доставчик ЕООД. Няма: Ф2."));
        // The title joins the ids as they were given, with no trimming and no removal of repeats.
        QCOMPARE(m_f->registry.find(QStringLiteral("delete_invoices"))->title(args(R"({"ids":[" ф2 ","Ф2"]})")),
                 QStringLiteral("Маха  ф2 , Ф2"));
        // The highest key went, so it comes back.
        r = run("add_invoices", invoices(invoice(QStringLiteral(R"(,"number":"3")"))));
        QCOMPARE(r.lines.value(0).left(2), QStringLiteral("Ф2"));
    }

    void marking_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("text"); // the whole text of a refusal, else its first lines
        QTest::addColumn<QString>("marks"); // file|pages|reason of the marks afterwards
        // "f4" resolves to f4.pdf, so both items concern the same file and pages. The later reason
        // replaces the earlier one, while the answer reports both steps.
        QTest::newRow("the same pages twice keep one mark")
            << R"({"file":"f4.pdf","pages":"4-6","reason":"оферта"},{"file":"f4","pages":"4-6","reason":"договор"})"
            << "Отбелязани:\n- f4.pdf стр. 4-6 — оферта\n- f4.pdf стр. 4-6 — договор\n" << "f4.pdf|4-6|договор";
        // The second item is refused for its missing reason and does not blank the one already
        // written by the first.
        QTest::newRow("no reason leaves the mark")
            << R"({"file":"f4.pdf","pages":"4-6","reason":"оферта"},{"file":"f4.pdf","pages":"4-6"})"
            << "Отбелязани:\n- f4.pdf стр. 4-6 — оферта\nНе са записани:\n- f4.pdf: без причина (какво е).\n"
            << "f4.pdf|4-6|оферта";
        // The mark is written with a hyphen and the removal with a dash, which look alike but
        // differ as text, so the mark stays.
        QTest::newRow("pages are compared as written")
            << R"({"file":"f4.pdf","pages":"4-6","reason":"оферта"},{"file":"f4.pdf","pages":"4–6","remove":true})"
            << "Отбелязани:\n- f4.pdf стр. 4-6 — оферта\nНе са записани:\n- f4.pdf стр. 4–6: няма такова отбелязване.\n"
            << "f4.pdf|4-6|оферта";
        // Items take effect in order within one call, so the removal finds the mark made just
        // before it and nothing is left.
        QTest::newRow("a removal")
            << R"({"file":"spec.docx","reason":"спецификация"},{"file":"spec.docx","remove":true})"
            << "Отбелязани:\n- spec.docx — спецификация\n- spec.docx — отбелязването е махнато\n" << "";
        QTest::newRow("nothing to remove writes nothing")
            << R"({"file":"spec.docx","remove":true})"
            << "Нищо не е записано:\n- spec.docx: няма такова отбелязване." << "";
        // Each item fails for a different cause and gets its own message. When none succeeds, the
        // heading changes and the call is an error.
        QTest::newRow("nothing readable")
            << R"({"file":" "},{"file":"нямам.pdf","reason":"х"},{"file":"f4.pdf","pages":"0","reason":"х"},{"file":"f4.pdf"})"
            << "Нищо не е записано:\n- Посочете файла (file).\n- Няма прикачен файл „нямам.pdf“ (виж get_order).\n"
               "- f4.pdf: страниците „0“ не се четат.\n- f4.pdf: без причина (какво е)."
            << "";
    }
    void marking()
    {
        QFETCH(QString, items);
        QFETCH(QString, text);
        QFETCH(QString, marks);
        const int before = version();
        const ToolResult r = run("mark_not_invoices", QStringLiteral(R"({"items":[%1]})").arg(items));
        // The refusal texts in the rows begin with "Нищо" and the others do not, so the expected
        // text also tells whether an error is due.
        QCOMPARE(r.isError, text.startsWith(QStringLiteral("Нищо")));
        if (r.isError) {
            QCOMPARE(r.text, text);
            QCOMPARE(version(), before);
            return;
        }
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        // Marks are joined in stored order, so an empty expectation means that no mark is left.
        QStringList got;
        for (const fak::Skip &s : reg().skips)
            got << s.file + '|' + s.pages + '|' + s.reason;
        QCOMPARE(got.join(';'), marks);
    }

    void checkWithoutRegister()
    {
        // A new order is needed because init() empties the shared register but does not remove it,
        // and an empty register is still checked without error.
        const QString other = m_f->store->create(QStringLiteral("Без регистър"));
        const ToolResult r = m_f->runIn(other, QStringLiteral("check_invoices"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма регистър — наберете фактурите с add_invoices."));
        // With no register there is nothing to open or save, so no actions are offered.
        QVERIFY(r.ui.isEmpty());
    }
};

ZMO_TEST(TestInvoiceTools)
#include "tst_invoicetools.moc"
