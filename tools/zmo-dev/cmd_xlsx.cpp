// zmo-dev xlsx-demo OUT: a workbook with two sheets, styles, a merge, a
// frozen pane and a bar and line chart.
// zmo-dev xlsx-fill TEMPLATE OUT SHEET REF=TEXT…: fills cells of a template.
// zmo-dev docx-notice IN OUT: a DOCX with the notice as its first paragraph.
#include "devcommand.h"

#include "core/fileio.h"
#include "formats/ainotice.h"
#include "formats/xf.h"
#include "formats/xlsxbook.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Fills sheet s with a title in row 1, headings in row 2 and six months in rows 3 to 8. The chart
// and the second sheet in devXlsxDemo refer to these cells by fixed addresses, so a change of the
// layout or the number of months must be made there too.
void demoData(XlsxBook &book, int s)
{
    XlsxStyle head;
    head.bold = true;
    head.fill = QStringLiteral("D9E2F3");
    head.border = true;
    head.align = 2;
    XlsxStyle money;
    money.numFmt = QStringLiteral("#,##0.00");
    money.border = true;
    XlsxStyle title;
    title.bold = true;
    title.size = 14;
    book.setString(s, 1, 1, QStringLiteral("Количествено-стойностна сметка"), title);
    book.merge(s, 1, 1, 1, 4);
    const QStringList heads { "Месец", "Труд", "Материали", "Общо" };
    for (int c = 0; c < heads.size(); ++c)
        book.setString(s, 2, c + 1, heads[c], head);
    for (int r = 0; r < 6; ++r) {
        const int row = r + 3;
        book.setString(s, row, 1, QStringLiteral("М%1").arg(r + 1));
        book.setNumber(s, row, 2, 1000 + 150 * r, money);
        book.setNumber(s, row, 3, 2000 - 90 * r, money);
        // The formula is stored together with its result, which must agree with the two numbers
        // above: (1000 + 150r) + (2000 - 90r) = 3000 + 60r. For r = 2 this is row 5, with 1300 +
        // 1820 = 3120.
        book.setFormula(s, row, 4, QStringLiteral("=B%1+C%1").arg(row), 3000 + 60 * r, money);
    }
    book.setWidth(s, 1, 12);
    book.setWidth(s, 2, 14);
    book.freeze(s, 3, 2);
}

int devXlsxDemo(DevContext &ctx)
{
    if (ctx.args.size() != 1)
        return devcmd::fail(QStringLiteral("xlsx-demo OUT"));
    XlsxBook book;
    const int s = book.addSheet(QStringLiteral("Смета"));
    demoData(book, s);
    XlsxChart chart;
    chart.title = QStringLiteral("Разходи по месеци");
    // Rows 3 to 8 are the six months written by demoData. The sheet name goes through quoteSheet,
    // and must be the one given to addSheet above for the reference to resolve.
    chart.categories = XlsxBook::quoteSheet(QStringLiteral("Смета")) + QStringLiteral("!$A$3:$A$8");
    chart.series.append({ QStringLiteral("Труд"), XlsxBook::quoteSheet(QStringLiteral("Смета")) + QStringLiteral("!$B$3:$B$8"), {}, false });
    chart.series.append({ QStringLiteral("Общо"), XlsxBook::quoteSheet(QStringLiteral("Смета")) + QStringLiteral("!$D$3:$D$8"), {}, true });
    chart.fromCol = 6;
    chart.fromRow = 2;
    chart.toCol = 14;
    chart.toRow = 20;
    chart.xTitle = QStringLiteral("Месец");
    chart.yTitle = QStringLiteral("лв.");
    book.addChart(s, chart);
    const int s2 = book.addSheet(QStringLiteral("Бележки"));
    book.setString(s2, 1, 1, QStringLiteral("Сбор: "));
    // Tries a formula with a text result that reads another sheet. The stored result repeats what
    // demoData put in A3 and A4, the first two months.
    book.setFormulaText(s2, 1, 2, QStringLiteral("='Смета'!A3&\" и \"&'Смета'!A4"), QStringLiteral("М1 и М2"));
    QString error;
    if (!book.save(ctx.args.first(), &error))
        return devcmd::fail(error);
    return 0;
}
ZMO_DEV_COMMAND("xlsx-demo", "xlsx-demo OUT", devXlsxDemo)

int devXlsxFill(DevContext &ctx)
{
    // Column letters must be capitals. The first "=" ends the reference, so "B2=a=b" puts "a=b" in
    // B2; the text may be empty or, thanks to the dot option, span several lines.
    static const QRegularExpression refRe(QStringLiteral("^([A-Z]+)([0-9]+)=(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Three arguments are enough: without any REF=TEXT the list of edits is empty and fill is
    // still called.
    if (ctx.args.size() < 3)
        return devcmd::fail(QStringLiteral("xlsx-fill TEMPLATE OUT SHEET REF=TEXT…"));
    QList<xf::Edit> edits;
    // All the cells are parsed before fill is called, so one bad reference ends the command before
    // any output is written.
    for (const QString &a : ctx.args.mid(3)) {
        const auto m = refRe.match(a);
        if (!m.hasMatch())
            return devcmd::fail(QStringLiteral("Непознат запис на клетка: %1").arg(a));
        xf::Edit e;
        int col = 0;
        // Reads the letters as a base-26 number with digits from 1 to 26 and no zero: A is 1, Z is
        // 26 and AB is 1 * 26 + 2 = 28.
        for (const QChar ch : m.capturedView(1))
            col = col * 26 + (ch.unicode() - u'A' + 1);
        // The edit counts columns from zero but keeps the row number as written in the reference,
        // so "AB7" gives column 27 and row 7.
        e.col = col - 1;
        e.row = m.captured(2).toInt();
        e.kind = 2;
        e.text = m.captured(3);
        edits.append(e);
    }
    QString error;
    if (!xf::fill(ctx.args[0], ctx.args[1], ctx.args[2], edits, &error))
        return devcmd::fail(error);
    return 0;
}
ZMO_DEV_COMMAND("xlsx-fill", "xlsx-fill TEMPLATE OUT SHEET REF=TEXT…", devXlsxFill)

int devDocxNotice(DevContext &ctx)
{
    if (ctx.args.size() != 2)
        return devcmd::fail(QStringLiteral("docx-notice IN OUT"));
    QFile in(ctx.args[0]);
    if (!in.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Файлът не може да се прочете: %1").arg(in.errorString()));
    QString error;
    // The whole input is read and the notice added in memory before the output is written.
    if (!writeFileViaTemp(ctx.args[1], ainotice::docx(in.readAll()), &error))
        return devcmd::fail(error);
    return 0;
}
ZMO_DEV_COMMAND("docx-notice", "docx-notice IN OUT", devDocxNotice)

} // namespace
