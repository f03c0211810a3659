/*
 * Builds small PDF drawings in memory. The public functions choose the texts and lines, and
 * buildPdf() assembles the file: one shared font, a content stream and a page object for each list
 * of texts, then the page tree and the catalog.
 */
#include "kol/drawingfixture.h"

#include "pdf/pdffixtures.h"

namespace kolfix {

namespace {

QByteArray ref(int n)
{
    return QByteArray::number(n) + " 0 R";
}

// Turns y over, as PDF counts it from the bottom: on a page 595 high, y 60 is written as 535. The
// text goes between parentheses as it is, so a parenthesis or backslash in it must come already
// escaped.
QByteArray pageContent(const QSizeF &page, const QList<Text> &texts, const QByteArray &extra)
{
    QByteArray content = extra;
    for (const Text &t : texts) {
        content += "BT /F1 " + QByteArray::number(t.size) + " Tf 1 0 0 1 "
            + QByteArray::number(t.at.x()) + ' ' + QByteArray::number(page.height() - t.at.y())
            + " Tm (" + t.text + ") Tj ET\n";
    }
    return content;
}

QByteArray buildPdf(const QSizeF &page, const QList<QList<Text>> &pages, const QByteArray &extra)
{
    pdffix::RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The number is reserved first because each page names the tree as its parent, while the
    // tree's list of pages is known only after the loop.
    const int tree = pdf.reserve();
    const QByteArray box = "[0 0 " + QByteArray::number(page.width()) + ' '
        + QByteArray::number(page.height()) + ']';
    QByteArray kids;
    for (const QList<Text> &texts : pages) {
        const int content = pdf.addStream({}, pageContent(page, texts, extra));
        kids += ref(pdf.add("<< /Type /Page /Parent " + ref(tree) + " /MediaBox " + box
                            + " /Contents " + ref(content) + " /Resources << /Font << /F1 "
                            + ref(font) + " >> >> >>"))
            + ' ';
    }
    pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count "
                      + QByteArray::number(pages.size()) + " >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + ref(tree) + " >>"));
}

} // namespace

QByteArray textPdf(const QSizeF &page, const QList<QList<Text>> &pages)
{
    return buildPdf(page, pages, {});
}

QByteArray planDrawing()
{
    const QList<Text> texts{
        {{300, 60}, 28, "PLAN"},      {{300, 100}, 16, "ETAZH"},   {{100, 500}, 10, "1:50"},
        {{400, 500}, 10, "1:100"},    {{600, 500}, 10, "1:50"},    {{50, 300}, 6, "A"},
        {{80, 300}, 6, "B"},          {{700, 560}, 8, "list"},
    };
    // A room outline, 0.7 pt walls.
    const QByteArray room = "0.7 w 100 195 m 400 195 l 400 395 l 100 395 l h S\n";
    // The outline is in raw PDF coordinates and is not turned over: its y from 195 to 395 lies 200
    // to 400 pt below the top edge.
    return buildPdf(QSizeF(842, 595), {texts}, room);
}

QByteArray drawingSet(int pages)
{
    QList<QList<Text>> all;
    for (int p = 1; p <= pages; ++p)
        all << QList<Text>{{{100, 100}, 20, "SHEET" + QByteArray::number(p)},
                           {{100, 200}, 10, "detail"}};
    return buildPdf(QSizeF(842, 595), all, {});
}

} // namespace kolfix
