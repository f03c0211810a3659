// The invoice register and the cost distribution as the orders model serves
// them: the maps' money and quantity texts, suppliers, pending files, the
// distribution's positions, materials and loose lines, and their saves.
#include "estimatesfixture.h"
#include "support/testmain.h"

#include "domains/raz/plantext.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

namespace {

// A register row has to fill all 15 cells in this order, empty ones included, because cells are
// told apart only by position. The text ends in a newline so the first row can follow directly.
const QString kInvoiceHead = QStringLiteral(
    "# Регистър на фактурите\n\n## Фактури\n"
    "| Ф | Вид | Номер | Дата | Доставчик | ЕИК | Получател | Валута | Курс | Основа | ДДС | Общо | Файл | Стр. | Бележка |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
// The leading newline leaves a blank line that ends the invoice table before this heading. A line
// row has 10 cells, and the first repeats the invoice's Ф id to tie the line to its document.
const QString kLineHead = QStringLiteral(
    "\n## Редове\n| Ф | № | Наименование | Мярка | К-во | Ед. цена | Отст., % | Стойност | ДДС, % | Бележка |\n"
    "|---|---|---|---|---|---|---|---|---|---|\n");

// Builds a whole register from ready-made table rows. Empty lists give tables with headings and no
// rows, which is how the "empty" order gets a register that exists but holds no document.
QString registerText(const QStringList &invoices, const QStringList &lines, const QStringList &skips = {})
{
    // join() puts newlines only between rows, so the one after the last row is added by hand;
    // without it the next heading would stick to that row.
    QString t = kInvoiceHead + invoices.join(QLatin1Char('\n')) + QLatin1Char('\n') + kLineHead
        + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The section of skipped files is left out entirely when there are none, so registers with and
    // without it both get read.
    if (!skips.isEmpty())
        t += QStringLiteral("\n## Не са фактури\n| Файл | Стр. | Причина |\n|---|---|---|\n")
            + skips.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return t;
}

// Ф1 in euro (a line without quantity of 1 234 567,891, page 2 of
// фактури.pdf); Ф2 a credit note in leva of 391,17 from the same supplier
// under another spelling of the EIK; Ф3 in dollars at 0,9 with a discount
// of 2,5 %, VAT 9 % and a line of -5; Ф4 without lines.
QString fourInvoices()
{
    // The amounts agree with each other, which the "no errors" row relies on: on Ф3, 10 x 10 less
    // 2,5 % is 97,5, with -5 that makes the base of 92,5, and 9 % of it is 8,33 rounded. On Ф2, 2
    // x 195,585 is 391,17. Changing one cell means changing the others with it.
    return registerText(
        {QStringLiteral("| Ф1 | фактура | 101 | 05.03.2025 | Бетон ООД | BG175074752 | | EUR | | 1234567,891 | "
                        "246913,58 | 1481481,47 | фактури.pdf | 2 | |"),
         QStringLiteral("| Ф2 | кредитно известие | 7 | 10.03.2025 | Бетон ЕООД | 175 074 752 | | BGN | | 391,17 | 0 | "
                        "391,17 | | | връщане |"),
         QStringLiteral("| Ф3 | фактура | 55 | 12.03.2025 | Steel Inc | | | USD | 0,9 | 92,5 | 8,33 | 100,83 | | | |"),
         QStringLiteral("| Ф4 | фактура | 12 | 14.03.2025 | Пясък АД | 831641791 | | EUR | | 50 | 10 | 60 | | | |")},
        {QStringLiteral("| Ф1 | 1 | Бетон C25/30 | м3 | | | | 1234567,891 | 20 | |"),
         QStringLiteral("| Ф2 | 1 | Връщане | м3 | 2 | 195,585 | | 391,17 | 0 | |"),
         QStringLiteral("| Ф3 | 1 | Анкери | бр | 10 | 10 | 2,5 | 97,5 | 9 | |"),
         QStringLiteral("| Ф3 | 2 | Отстъпка | | | | | -5 | 9 | |")},
        {QStringLiteral("| оферта.pdf | | оферта, не фактура |")});
}

// PDF pages without content, as a scanner's empty pages.
QByteArray blankPdf(int pages)
{
    // Makes a real PDF in memory, so that the page count of an attached file is known exactly.
    // Each page gets one small outline and no text.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // finishes the document. Only after that does `bytes` hold a complete PDF to return.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts on its first page by itself, so a new page is asked for only from
            // the second round on: 3 pages take two newPage() calls.
            if (i > 0)
                writer.newPage();
            painter.drawRect(QRect(10, 10, 20, 20));
        }
    }
    return bytes;
}

// An order for the register: "?" unknown, "-" no register, "empty" a
// register without documents, "four" the documents above with фактури.pdf
// (3 pages), сканове.pdf (4 pages) and the bill КСС.csv attached, the bill
// chosen in the parameters.
QString invoiceOrder(ModelFixture &f, const QString &variant)
{
    // An id that no order was created with. It is not empty, so the caller's setup check passes
    // and the model's own answer to an unknown order gets tested.
    if (variant == u"?")
        return QStringLiteral("нищо");
    const QString id = f.newOrder();
    // Stays true for "-", which matches no branch below and returns a bare new order.
    bool ok = true;
    if (variant == u"empty")
        ok = f.write(id, QStringLiteral("fak"), registerText({}, {}));
    if (variant == u"four") {
        // The chain stops at the first step that fails. setParam returns an error text, so an
        // empty answer counts as success.
        ok = f.write(id, QStringLiteral("fak"), fourInvoices()) && attachFile(f, id, QStringLiteral("фактури.pdf"), blankPdf(3))
            && attachFile(f, id, QStringLiteral("сканове.pdf"), blankPdf(4))
            && attachFile(f, id, QStringLiteral("КСС.csv"), kRoofKssCsv)
            && f.model->setParam(id, QStringLiteral("КСС"), QStringLiteral("КСС.csv")).isEmpty();
    }
    // An empty id means the setup failed; callers that check for it stop there instead of
    // reporting a wrong view.
    return ok ? id : QString();
}

// The bill: 1 (4 м3 at 1 500, worth 6 000) and 2 (10 м3 at 100) under
// "Бетон", 3 (20 м2, no price) under "Кофраж", 4 without quantity.
const QByteArray kConcreteKss("№;Наименование;Мярка;Количество;Ед. цена\n"
                              ";Бетон;;;\n"
                              "1;Бетон фундаменти;м3;4;1500\n"
                              "2;Бетон плочи;м3;10;100\n"
                              ";Кофраж;;;\n"
                              "3;Кофраж;м2;20;\n"
                              "4;Без количество;м2;;50\n");

// Ф1: 900 and the planned material's line; Ф2 without lines (40); Ф3: 30
// marked unallocated without a reason and 15 never placed.
QString costRegister(const QString &plannedLine)
{
    // The sums on Ф1 are those for a planned line of 1 260 (900 + 1 260 = 2 160) and stay fixed
    // for other values. The three bases add up to 2 245, of which Ф1 and Ф2 make the 2 200
    // allocated, and Ф3 splits into 30 marked and 15 unplaced.
    return registerText(
        {QStringLiteral("| Ф1 | фактура | 1 | 05.03.2025 | Бетон ООД | | | EUR | | 2160 | 432 | 2592 | | | |"),
         QStringLiteral("| Ф2 | фактура | 2 | 06.03.2025 | Превоз ЕООД | | | EUR | | 40 | 8 | 48 | | | |"),
         QStringLiteral("| Ф3 | фактура | 3 | 07.03.2025 | Бакалия | | | EUR | | 45 | 9 | 54 | | | |")},
        {QStringLiteral("| Ф1 | 1 | Бетон B20 | м3 | 9 | 100 | | 900 | 20 | |"),
         QStringLiteral("| Ф1 | 2 | Бетон B25 | м3 | 12 | 105 | | %1 | 20 | |").arg(plannedLine),
         QStringLiteral("| Ф3 | 1 | Храна | бр | 1 | 30 | | 30 | 20 | |"),
         QStringLiteral("| Ф3 | 2 | Гориво | л | 10 | 1,5 | | 15 | 20 | |")});
}

// Makes a material with one invoice line and one position. Leaving `norm` at 0 also clears the
// flag beside it, so only a positive norm counts as given. A line reference is "Ф1.1" for a single
// line, or "Ф2" for an invoice that has no lines.
raz::Material material(const QString &id, const QString &name, raz::Key key, const QString &line, double coef,
                       const QString &position, double norm = 0)
{
    raz::Material m;
    m.id = id;
    m.name = name;
    m.unit = QStringLiteral("м3");
    m.key = key;
    m.source = QStringLiteral("оферта");
    m.lines << raz::LineRef{line, coef, {}};
    m.positions << raz::PositionRef{position, norm, norm > 0, QStringLiteral("по проект")};
    return m;
}

// М1 (Ф1.1 by quantity on 1), М2 (Ф1.2 by a norm of 1,2 on 2, planned at
// `price`), М3 (Ф2 at a coefficient of 0,5, by quantity on 3); Ф3.1
// unallocated without a reason.
QString costPlan(const QString &currency, double price)
{
    // Each material sits on one position only, so its whole cost lands there and the expected
    // figures can be worked out by hand.
    raz::Plan plan;
    plan.currency = currency;
    plan.materials << material(QStringLiteral("М1"), QStringLiteral("Бетон B20"), raz::Key::Quantity,
                               QStringLiteral("Ф1.1"), 1, QStringLiteral("1"));
    // The bill has 10 м3 on position 2, so a norm of 1,2 plans 12 м3; at a price of 100 that is 1
    // 200 against the 1 260 invoiced.
    raz::Material planned = material(QStringLiteral("М2"), QStringLiteral("Бетон B25"), raz::Key::Norm,
                                     QStringLiteral("Ф1.2"), 1, QStringLiteral("2"), 1.2);
    // The price counts only together with its flag. М1 and М3 leave both unset, which is why their
    // planned value and verdict are expected to be empty texts.
    planned.plannedPrice = price;
    planned.hasPlannedPrice = true;
    plan.materials << planned
                   << material(QStringLiteral("М3"), QStringLiteral("Превоз"), raz::Key::Quantity,
                               QStringLiteral("Ф2"), 0.5, QStringLiteral("3"));
    // Ф3.2 is left out of the plan on purpose: it is the line that must come back as never placed,
    // next to Ф3.1, which is marked but has no reason.
    plan.unallocated << raz::Unallocated{QStringLiteral("Ф3.1"), QString()};
    return raz::render(plan);
}

// An order for the distribution: "?" unknown, "-" no plan, "nokss" the plan
// without a bill or analyses, "eur" / "bgn" the plan in that currency over
// the bill with М2's line at 1 260 against 1 200 planned, "level" the line
// at 1 200,003, "near" a planned 999,996 against 1 000 and "over" 999,99.
QString costOrder(ModelFixture &f, const QString &variant)
{
    // Same convention as invoiceOrder: a made-up id for the unknown order, and an empty id when
    // the setup fails.
    if (variant == u"?")
        return QStringLiteral("нищо");
    const QString id = f.newOrder();
    if (variant == u"-")
        return id;
    // The defaults serve "eur", "bgn" and "nokss": 1 260 invoiced against 12 x 100 planned, an
    // overrun of 60.
    QString line = QStringLiteral("1260");
    double price = 100;
    // 0,003 over the planned 1 200 is less than half a cent, so it must show as no deviation.
    if (variant == u"level")
        line = QStringLiteral("1200,003");
    else if (variant == u"near" || variant == u"over") {
        line = QStringLiteral("1000");
        // Dividing by the 12 planned м3 gives the unit price that leads to the wanted planned
        // value: 83,333 for 999,996 and 83,3325 for 999,99. The invoiced 1 000 is then 0,004 or
        // 0,01 above it, one on each side of the rounding to cents.
        price = variant == u"near" ? 999.996 / 12 : 999.99 / 12;
    }
    bool ok = f.write(id, QStringLiteral("fak"), costRegister(line))
        && f.write(id, QStringLiteral("raz"), costPlan(variant == u"bgn" ? QStringLiteral("BGN") : QStringLiteral("EUR"), price));
    // Unlike invoiceOrder, this sets no КСС parameter after attaching the bill, yet the "bill
    // file" row expects the distribution to use it.
    if (variant != u"nokss")
        ok = ok && attachFile(f, id, QStringLiteral("КСС.csv"), kConcreteKss);
    return ok ? id : QString();
}

} // namespace

// Qt Test pairs each slot with the `_data` slot of the same name and runs it once per row. A run
// builds its own ModelFixture and order, so rows share no state and can be added or reordered
// freely.
class TestCostsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the order (invoiceOrder), a path into the map and its value.
    void invoices_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        // A QVariant column lets one table hold texts, numbers, flags, lists and whole maps. The
        // cells must be wrapped in QVariant explicitly, because Qt Test checks the type streamed
        // into a column.
        QTest::addColumn<QVariant>("value");
        // An empty path compares the whole map. An unknown order gives an empty map, while a known
        // order without a register says `exists` is false, so the two cases can be told apart.
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no register") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        QTest::newRow("empty count") << "empty" << "count" << QVariant(0);
        QTest::newRow("empty lines") << "empty" << "lines" << QVariant(0);
        // Sums over no documents are "0,00", whereas a missing amount on a line is an empty text.
        QTest::newRow("empty base") << "empty" << "base" << QVariant("0,00");
        QTest::newRow("empty vat") << "empty" << "vat" << QVariant("0,00");
        QTest::newRow("empty total") << "empty" << "total" << QVariant("0,00");
        QTest::newRow("empty documents") << "empty" << "invoices" << QVariant(QVariantList());
        QTest::newRow("empty suppliers") << "empty" << "suppliers" << QVariant(QVariantList());
        QTest::newRow("version") << "four" << "version" << QVariant(1);
        QTest::newRow("count") << "four" << "count" << QVariant(4);
        QTest::newRow("lines") << "four" << "lines" << QVariant(4);
        // 1 481 481,47 − 200,00 + 90,75 (100,83 $ at 0,9) + 60,00.
        QTest::newRow("total lowered by the credit note") << "four" << "total" << QVariant("1 481 432,22");
        // The credit note keeps the positive amount written on it; only its euro value is
        // negative: 391,17 / 1,95583 = 200,00, taken with a minus.
        QTest::newRow("credit total") << "four" << "invoices.1.total" << QVariant("391,17");
        QTest::newRow("credit in euro") << "four" << "invoices.1.totalEur" << QVariant("-200,00");
        QTest::newRow("credit") << "four" << "invoices.1.credit" << QVariant(true);
        QTest::newRow("no credit") << "four" << "invoices.0.credit" << QVariant(false);
        QTest::newRow("dollars in euro") << "four" << "invoices.2.totalEur" << QVariant("90,75");
        QTest::newRow("date") << "four" << "invoices.0.date" << QVariant("05.03.2025");
        // Money is rounded to cents and grouped by thousands: 1234567,891 becomes 1 234 567,89.
        QTest::newRow("grouped and rounded") << "four" << "invoices.0.base" << QVariant("1 234 567,89");
        // Cells left blank in the register come back as empty texts, not as zeros, so the view
        // doesn't show a quantity or price that nobody wrote.
        QTest::newRow("line without quantity") << "four" << "invoices.0.lines.0"
                                               << QVariant(QVariantMap{{"no", 1},
                                                                       {"name", "Бетон C25/30"},
                                                                       {"unit", "м3"},
                                                                       {"qty", ""},
                                                                       {"price", ""},
                                                                       {"discount", ""},
                                                                       {"value", "1 234 567,89"},
                                                                       {"vat", "20"}});
        QTest::newRow("discount") << "four" << "invoices.2.lines.0.discount" << QVariant("2,5");
        QTest::newRow("vat 9") << "four" << "invoices.2.lines.0.vat" << QVariant("9");
        // Zero is a real VAT rate and is shown as "0", not dropped like a blank cell.
        QTest::newRow("vat 0") << "four" << "invoices.1.lines.0.vat" << QVariant("0");
        // Reads the unit price: its third decimal must survive, since rounding to cents would no
        // longer give 391,17 for 2 pieces.
        QTest::newRow("quantity") << "four" << "invoices.1.lines.0.price" << QVariant("195,585");
        QTest::newRow("negative") << "four" << "invoices.2.lines.1.value" << QVariant("-5,00");
        QTest::newRow("without lines") << "four" << "invoices.3.lines" << QVariant(QVariantList());
        // The "BG" prefix and the spaces don't separate suppliers, and the name shown is the one
        // on Ф1. The credit lowers the sums: 1 234 567,89 - 200,00 = 1 234 367,89.
        QTest::newRow("one supplier under two EIKs")
            << "four" << "suppliers.0"
            << QVariant(QVariantMap{{"name", "Бетон ООД"}, {"eik", "BG175074752"}, {"count", 2},
                                    {"base", "1 234 367,89"}, {"total", "1 481 281,47"}});
        // "#" at the end of a path stands for the size of the list. Four documents give three
        // suppliers, and Steel Inc is counted although it has no EIK.
        QTest::newRow("suppliers") << "four" << "suppliers.#" << QVariant(3);
        QTest::newRow("skips") << "four" << "skips"
                               << QVariant(QVariantList{QVariantMap{
                                      {"file", "оферта.pdf"}, {"pages", ""}, {"reason", "оферта, не фактура"}}});
        // Ф1 takes page 2 of фактури.pdf, which leaves 1 and 3. No document names сканове.pdf, so
        // all of it is pending.
        QTest::newRow("pending, the bill never")
            << "four" << "pending"
            << QVariant(QVariantList{"фактури.pdf — стр. 1, 3 от 3", "сканове.pdf (всичките 4 стр.)"});
        QTest::newRow("no errors") << "four" << "errors" << QVariant(QVariantList());
    }

    void invoices()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = invoiceOrder(f, variant);
        QVERIFY(!id.isEmpty());
        // The number passed after the id must not affect the result; invoiceKeys makes the same
        // call without it.
        compareAt(f.model->invoices(id, 3), path, value);
    }

    // The keys the register view reads, on every document.
    void invoiceKeys()
    {
        ModelFixture f;
        const QString id = invoiceOrder(f, QStringLiteral("four"));
        QVERIFY(!id.isEmpty());
        const QVariantMap view = f.model->invoices(id);
        // The exact count makes the test fail when a top-level key is added or dropped, so that
        // the view gets looked at too.
        QCOMPARE(view.size(), 13);
        const QVariantMap first = valueAt(view, QStringLiteral("invoices.0")).toMap();
        // QVariantMap returns its keys sorted, so a new key has to be put in this list at its
        // alphabetical place.
        QCOMPARE(first.keys(), (QStringList{"base", "credit", "currency", "date", "eik", "file", "id", "kind", "lines",
                                            "note", "number", "pages", "supplier", "total", "totalEur", "vat", "warn"}));
        QCOMPARE(first.value("pages").toString(), QStringLiteral("2"));
        QCOMPARE(valueAt(view, QStringLiteral("invoices.1.note")).toString(), QStringLiteral("връщане"));
        QCOMPARE(valueAt(view, QStringLiteral("invoices.1.currency")).toString(), QStringLiteral("BGN"));
    }

    void saveInvoices_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("extension added") << "four" << "Фактури" << "Фактури.xlsx" << "";
        // The extension is recognised in any letter case and kept as typed, with no second ".xlsx"
        // added.
        QTest::newRow("extension kept") << "four" << "Ф.Xlsx" << "Ф.Xlsx" << "";
        QTest::newRow("no register") << "-" << "Фактури" << "" << "Още няма регистър на фактурите.";
        QTest::newRow("unknown order") << "?" << "Фактури" << "" << "Няма такава поръчка.";
    }

    void saveInvoices()
    {
        QFETCH(QString, variant);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, error);
        ModelFixture f;
        const QString id = invoiceOrder(f, variant);
        const QString dir = f.root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        const QVariantMap saved = f.model->saveInvoices(id, QUrl::fromLocalFile(dir + QLatin1Char('/') + chosen));
        QCOMPARE(saved.value("error").toString(), error);
        // Comparing the whole folder also proves that a refused save leaves no file behind and a
        // good one writes no extra file.
        QCOMPARE(QDir(dir).entryList(QDir::Files), written.isEmpty() ? QStringList() : QStringList{written});
        if (!written.isEmpty()) {
            // The returned path must be the file really written, with the extension that was
            // added, not the name as chosen.
            QCOMPARE(saved.value("path").toString(), dir + QLatin1Char('/') + written);
            QVERIFY(!saved.contains("note"));
            // The agent's save_file reaches the same export.
            const ToolResult tool = f.saveFile(id, QStringLiteral("fak"), QString(), QStringLiteral("р"));
            QVERIFY2(!tool.isError, qPrintable(tool.text));
            QVERIFY(QFile::exists(f.outDir() + QStringLiteral("/р.xlsx")));
        }
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("invoices");
        QTest::addColumn<QString>("name");
        // The limit counts characters of the object's name, without the prefix and the extension.
        // A Cyrillic letter takes two bytes in UTF-8, so a cut by bytes would give a shorter name
        // here.
        QTest::newRow("invoices cut at 60") << QString(80, QChar(0x44F)) << true
                                            << "Регистър на фактурите – " + QString(60, QChar(0x44F)) + ".xlsx";
        // A slash would be read as a folder separator in a file name, so it becomes a space.
        QTest::newRow("invoices slash") << "Склад/хале" << true << "Регистър на фактурите – Склад хале.xlsx";
        // 61 characters is one over the limit, so exactly one must go.
        QTest::newRow("distribution cut at 60") << QString(61, QLatin1Char('d')) << false
                                                << "Разходи по СМР – " + QString(60, QLatin1Char('d')) + ".xlsx";
        QTest::newRow("order name") << "" << false << "Разходи по СМР – Училище.xlsx";
    }

    void suggestedNames()
    {
        QFETCH(QString, object);
        QFETCH(bool, invoices);
        QFETCH(QString, name);
        ModelFixture f;
        const QString id = f.newOrder();
        // With no object given the parameter is left untouched, and the suggested name must fall
        // back to the order's name.
        if (!object.isEmpty())
            QCOMPARE(f.model->setParam(id, QStringLiteral("Обект"), object), QString());
        QCOMPARE(invoices ? f.model->suggestedInvoicesName(id) : f.model->suggestedDistributionName(id), name);
    }

    // Each row: the order (costOrder), a path into the map and its value.
    void distribution_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no plan") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        // Without a bill the keys are still there, with an empty list and an empty text.
        QTest::newRow("no bill: positions") << "nokss" << "positions" << QVariant(QVariantList());
        QTest::newRow("no bill: file") << "nokss" << "kssFile" << QVariant("");
        QTest::newRow("euro") << "eur" << "currency" << QVariant("€");
        QTest::newRow("leva") << "bgn" << "currency" << QVariant("лв");
        QTest::newRow("bill file") << "eur" << "kssFile" << QVariant("КСС.csv");
        // Group headings and positions share one list, and a heading carries only its `group` key.
        // The indexes used below are therefore 0 Бетон, 1 and 2 its positions, 3 Кофраж, 4 and 5
        // its positions.
        QTest::newRow("one group row for two positions") << "eur" << "positions.0" << QVariant(QVariantMap{{"group", "Бетон"}});
        QTest::newRow("positions and groups") << "eur" << "positions.#" << QVariant(6);
        QTest::newRow("next group") << "eur" << "positions.3.group" << QVariant("Кофраж");
        // 900 of cost over the 4 м3 in the bill gives 225 a unit; the next row sets the same 900
        // against the bill's 6 000, which is 15 %.
        QTest::newRow("per unit") << "eur" << "positions.1.perUnit" << QVariant("225");
        QTest::newRow("per cent") << "eur" << "positions.1.pct" << QVariant("15");
        QTest::newRow("bill value") << "eur" << "positions.1.kssValue" << QVariant("6 000,00");
        QTest::newRow("cost") << "eur" << "positions.1.cost" << QVariant("900,00");
        QTest::newRow("no plan on 1") << "eur" << "positions.1.planned" << QVariant("");
        QTest::newRow("no plan, no sign") << "eur" << "positions.1.devSign" << QVariant(0);
        // The quantity here is the 9 м3 from the invoice, not the 4 м3 in the bill. The norm is
        // empty because М1 is spread by quantity.
        QTest::newRow("part") << "eur" << "positions.1.parts"
                              << QVariant(QVariantList{QVariantMap{{"mat", "М1"},
                                                                   {"name", "Бетон B20"},
                                                                   {"unit", "м3"},
                                                                   {"norm", ""},
                                                                   {"share", "100"},
                                                                   {"qty", "9"},
                                                                   {"value", "900,00"},
                                                                   {"key", "количество"},
                                                                   {"basis", "по проект"}}});
        QTest::newRow("norm") << "eur" << "positions.2.parts.0.norm" << QVariant("1,2");
        QTest::newRow("planned on 2") << "eur" << "positions.2.planned" << QVariant("1 200,00");
        QTest::newRow("overrun on 2") << "eur" << "positions.2.dev" << QVariant("60,00");
        QTest::newRow("overrun sign") << "eur" << "positions.2.devSign" << QVariant(1);
        // The sign follows the deviation rounded to cents: 0,004 counts as none, and 0,01 in the
        // next row is an overrun.
        QTest::newRow("0,004 over") << "near" << "positions.2.devSign" << QVariant(0);
        QTest::newRow("0,01 over") << "over" << "positions.2.devSign" << QVariant(1);
        // A position without quantity or cost keeps the full set of keys, with empty texts in
        // place of zeros, so a view can bind to it like to the others.
        QTest::newRow("no cost") << "eur" << "positions.5"
                                 << QVariant(QVariantMap{{"id", "4"},
                                                         {"name", "Без количество"},
                                                         {"unit", "м2"},
                                                         {"qty", ""},
                                                         {"kssValue", ""},
                                                         {"cost", ""},
                                                         {"hasCost", false},
                                                         {"perUnit", ""},
                                                         {"pct", ""},
                                                         {"planned", ""},
                                                         {"dev", ""},
                                                         {"devSign", 0},
                                                         {"parts", QVariantList()}});
        QTest::newRow("planned value") << "eur" << "materials.1.plannedValue" << QVariant("1 200,00");
        QTest::newRow("planned quantity") << "eur" << "materials.1.plannedQty" << QVariant("12");
        QTest::newRow("material overrun") << "eur" << "materials.1.dev" << QVariant("60,00");
        QTest::newRow("verdict overrun") << "eur" << "materials.1.verdict" << QVariant("преразход");
        // A plan that was met shows "0,00" and has a verdict, while a material with no plan has an
        // empty verdict.
        QTest::newRow("level") << "level" << "materials.1.dev" << QVariant("0,00");
        QTest::newRow("verdict level") << "level" << "materials.1.verdict" << QVariant("без отклонение");
        QTest::newRow("no plan, no verdict") << "eur" << "materials.0.verdict" << QVariant("");
        QTest::newRow("material") << "eur" << "materials.0.uses" << QVariant(1);
        QTest::newRow("invoices") << "eur" << "materials.0.invoices" << QVariant("Ф1");
        // A coefficient of 1 changes nothing and is shown as an empty text; others, such as 0,5,
        // are written out.
        QTest::newRow("coefficient 1") << "eur" << "materials.0.links.0.coef" << QVariant("");
        QTest::newRow("coefficient 0,5") << "eur" << "materials.2.links.0.coef" << QVariant("0,5");
        // An invoice without lines is linked as a whole, with a placeholder for its name. The
        // coefficient of 0,5 does not halve the value, which stays at 40,00.
        QTest::newRow("invoice without lines")
            << "eur" << "materials.2.links.0"
            << QVariant(QVariantMap{{"ref", "Ф2"}, {"name", "(фактура без редове)"}, {"unit", ""}, {"qty", ""},
                                    {"coef", "0,5"}, {"value", "40,00"}, {"supplier", "Превоз ЕООД"}});
        QTest::newRow("line link qty") << "eur" << "materials.0.links.0.qty" << QVariant("9");
        QTest::newRow("marked without reason")
            << "eur" << "unallocatedRows.0"
            << QVariant(QVariantMap{{"ref", "Ф3.1"}, {"name", "Храна"}, {"supplier", "Бакалия"}, {"value", "30,00"},
                                    {"reason", "без причина"}, {"free", false}});
        // `free` separates a line the plan never mentions from one marked as unallocated. Only the
        // marked one gets the "без причина" text when its reason is missing.
        QTest::newRow("never placed") << "eur" << "unallocatedRows.1.free" << QVariant(true);
        QTest::newRow("never placed, no reason") << "eur" << "unallocatedRows.1.reason" << QVariant("");
        QTest::newRow("unmapped count") << "eur" << "unmappedCount" << QVariant(1);
        QTest::newRow("unmapped") << "eur" << "unmapped" << QVariant("15,00");
        QTest::newRow("unallocated") << "eur" << "unallocated" << QVariant("30,00");
        // The parts must add up to this sum: 2 200 allocated, 30 unallocated and 15 unmapped make
        // 2 245.
        QTest::newRow("invoiced") << "eur" << "invoiced" << QVariant("2 245,00");
        QTest::newRow("allocated") << "eur" << "allocated" << QVariant("2 200,00");
        QTest::newRow("any planned") << "eur" << "anyPlanned" << QVariant(true);
        // Only materials with a planned price count, so the total is М2's 60; the 900 of М1 and
        // the 40 of М3 don't turn up as overrun.
        QTest::newRow("deviation") << "eur" << "deviation" << QVariant("60,00");
        // The invoices are in euro, and the plan's currency decides how they are shown: 2 245 x
        // 1,95583 = 4 390,84.
        QTest::newRow("in leva") << "bgn" << "invoiced" << QVariant("4 390,84");
    }

    void distribution()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = costOrder(f, variant);
        QVERIFY(!id.isEmpty());
        compareAt(f.model->distribution(id, 2), path, value);
    }

    // Without a bill the computation's own error says so.
    void distributionWithoutBill()
    {
        ModelFixture f;
        const QString id = costOrder(f, QStringLiteral("nokss"));
        QVERIFY(!id.isEmpty());
        // Looks for the one message among the errors instead of comparing the list, so other
        // errors may stand beside it.
        const QStringList errors = f.model->distribution(id).value("errors").toStringList();
        QVERIFY2(errors.contains(QStringLiteral("Няма КСС — прикачете я (Excel) и я изберете с update_order_params kss.")),
                 qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void saveDistribution_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("written") << "eur" << "Разходи.xlsx" << "";
        QTest::newRow("no plan") << "-" << "" << "Още няма разпределение на разходите.";
        QTest::newRow("unknown order") << "?" << "" << "Няма такава поръчка.";
    }

    void saveDistribution()
    {
        QFETCH(QString, variant);
        QFETCH(QString, written);
        QFETCH(QString, error);
        ModelFixture f;
        const QString id = costOrder(f, variant);
        const QString dir = f.root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        // The name is given without an extension, so the "written" row also checks that ".xlsx" is
        // added.
        const QVariantMap saved = f.model->saveDistribution(id, QUrl::fromLocalFile(dir + QStringLiteral("/Разходи")));
        QCOMPARE(saved.value("error").toString(), error);
        QCOMPARE(QDir(dir).entryList(QDir::Files), written.isEmpty() ? QStringList() : QStringList{written});
        // The tool runs on refused rows too, so both ways of saving have to agree on when there is
        // nothing to export.
        const ToolResult tool = f.saveFile(id, QStringLiteral("raz"), QString(), QStringLiteral("р"));
        QCOMPARE(tool.isError, !error.isEmpty());
        QCOMPARE(QFile::exists(f.outDir() + QStringLiteral("/р.xlsx")), error.isEmpty());
    }
};

// The .moc file has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
ZMO_TEST(TestCostsView)
#include "tst_costsview.moc"
