// The XLSX package of an XlsxBook: styles, sheets, workbook, drawings and
// charts, written as one ZIP file. The sheets are streamed: their rows go
// as UTF-8 straight into the deflate of their part, and the notice on top
// moves every row by one as it is written.
#include "formats/xlsxbook.h"

#include "core/fileio.h"
#include "formats/ainotice.h"
#include "formats/xlsxformula.h"
#include "formats/xlsxxml.h"
#include "formats/zipwriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace {

using namespace xlsxxml;

const QString kGreySide = QStringLiteral("<color rgb=\"FFBFBFBF\"/>");

QString esc(const QString &s) { return xlsxtext::escape(s); }
QString num(double v) { return xlsxtext::number(v); }

// Gives the position of the item, adding it only when no equal text is in the list yet. The styles
// part uses that position as the id, so equal fonts, fills or borders share one entry.
int indexOrAppend(QStringList &list, const QString &item)
{
    qsizetype i = list.indexOf(item);
    if (i < 0) {
        list.append(item);
        i = list.size() - 1;
    }
    return int(i);
}

QString greySide(const char *side)
{
    return QStringLiteral("<%1 style=\"thin\">%2</%1>").arg(QLatin1String(side), kGreySide);
}

// The XML elements of the styles part gathered so far; the position in a list is the id that cell
// formats use, for formats with 164 added. fillId and borderId return the positions of preset
// entries as constants, so new entries may only go behind them.
struct StyleLists
{
    QStringList fonts;
    // The file format reserves the first two fills for none and gray125, so the colours of a book
    // start at id 2.
    QStringList fills { QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"),
                        QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>") };
    QStringList borders { QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>"),
                          QStringLiteral("<border>") + greySide("left") + greySide("right")
                              + greySide("top") + greySide("bottom")
                              + QStringLiteral("<diagonal/></border>") };
    QStringList formats;
    QStringList xfs;
};

// There is no preset font: the font of the first style in the book gets id 0, and the Normal style
// written by stylesPart refers to that id.
int fontId(StyleLists &l, const XlsxStyle &s)
{
    QString font = QStringLiteral("<font>");
    if (s.bold)
        font += QStringLiteral("<b/>");
    if (s.italic)
        font += QStringLiteral("<i/>");
    font += QStringLiteral("<sz val=\"%1\"/>").arg(num(s.size));
    if (!s.color.isEmpty())
        font += QStringLiteral("<color rgb=\"FF%1\"/>").arg(esc(s.color));
    font += QStringLiteral("<name val=\"Arial\"/></font>");
    return indexOrAppend(l.fonts, font);
}

int fillId(StyleLists &l, const XlsxStyle &s)
{
    if (s.fill.isEmpty())
        return 0;
    return indexOrAppend(l.fills, QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor "
                                                 "rgb=\"FF%1\"/><bgColor indexed=\"64\"/></patternFill></fill>")
                                      .arg(esc(s.fill)));
}

// An empty format, 0 and 0.00 map to the built-in ids 0, 1 and 2 and need no entry. Custom formats
// start at 164, so the second different one gets 165. stylesPart writes the same sum, and the two
// must change together.
int numFmtId(StyleLists &l, const XlsxStyle &s)
{
    if (s.numFmt.isEmpty())
        return 0;
    if (s.numFmt == QLatin1String("0"))
        return 1;
    if (s.numFmt == QLatin1String("0.00"))
        return 2;
    return 164 + indexOrAppend(l.formats, s.numFmt);
}

// Without a coloured top edge the answer is one of the two preset borders. With one, the top is
// thick in that colour, and border only decides whether the other three sides are grey or empty.
// The first such border gets id 2.
int borderId(StyleLists &l, const XlsxStyle &s)
{
    if (s.topBorder.isEmpty())
        return s.border ? 1 : 0;
    const QString sides = s.border ? greySide("left") + greySide("right")
                                   : QStringLiteral("<left/><right/>");
    const QString bottom = s.border ? greySide("bottom") : QStringLiteral("<bottom/>");
    return indexOrAppend(l.borders, QStringLiteral("<border>%1<top style=\"thick\"><color rgb=\"FF%2\"/>"
                                                   "</top>%3<diagonal/></border>")
                                        .arg(sides, esc(s.topBorder), bottom));
}

// An empty result means that no alignment element is needed, and cellFormat then leaves out the
// matching flag too.
QString alignment(const XlsxStyle &s)
{
    if (s.align == 0 && !s.wrap && s.rotation == 0)
        return {};
    static const char *names[] = { "general", "left", "center", "right" };
    // A value outside 0 to 3 is clamped to stay inside names: -1 gives general, 7 gives right.
    const QLatin1String h(names[std::clamp(s.align, 0, 3)]);
    const bool middle = s.rotation != 0 || s.align == 2;
    return QStringLiteral("<alignment horizontal=\"%1\"%2 vertical=\"%3\"%4/>")
        .arg(h, s.wrap ? QStringLiteral(" wrapText=\"1\"") : QString(),
             middle ? QStringLiteral("center") : QStringLiteral("top"),
             s.rotation != 0 ? QStringLiteral(" textRotation=\"%1\"").arg(s.rotation) : QString());
}

// Finds or adds the parts of one style and returns its xf element. The ids must be known first,
// since the flags for number format, fill and border are written only for an id other than 0.
QString cellFormat(StyleLists &l, const XlsxStyle &s)
{
    const int font = fontId(l, s);
    const int fill = fillId(l, s);
    const int fmt = numFmtId(l, s);
    const int border = borderId(l, s);
    const QString align = alignment(s);
    QString xf = QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"%4\" xfId=\"0\"")
                     .arg(fmt).arg(font).arg(fill).arg(border);
    if (fmt != 0)
        xf += QStringLiteral(" applyNumberFormat=\"1\"");
    xf += QStringLiteral(" applyFont=\"1\"");
    if (fill != 0)
        xf += QStringLiteral(" applyFill=\"1\"");
    if (border != 0)
        xf += QStringLiteral(" applyBorder=\"1\"");
    if (!align.isEmpty())
        xf += QStringLiteral(" applyAlignment=\"1\"");
    return xf + QLatin1Char('>') + align + QStringLiteral("</xf>");
}

// Writes one xf per style, in list order and without merging equal ones, because the style number
// of a cell is a position in that list. The cell formats are built before any output, as this
// fills the other lists and settles their counts. The sections follow in the order the schema
// demands.
QString stylesPart(const QList<XlsxStyle> &styles)
{
    StyleLists l;
    for (const XlsxStyle &s : styles)
        l.xfs.append(cellFormat(l, s));
    QString out = decl + QStringLiteral("<styleSheet xmlns=\"%1\">").arg(mainNs);
    if (!l.formats.isEmpty()) {
        out += QStringLiteral("<numFmts count=\"%1\">").arg(l.formats.size());
        for (int i = 0; i < l.formats.size(); ++i)
            out += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(164 + i).arg(esc(l.formats[i]));
        out += QStringLiteral("</numFmts>");
    }
    out += QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(l.fonts.size()).arg(l.fonts.join(QString()));
    out += QStringLiteral("<fills count=\"%1\">%2</fills>").arg(l.fills.size()).arg(l.fills.join(QString()));
    out += QStringLiteral("<borders count=\"%1\">%2</borders>").arg(l.borders.size()).arg(l.borders.join(QString()));
    out += QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                          "borderId=\"0\"/></cellStyleXfs>");
    out += QStringLiteral("<cellXfs count=\"%1\">%2</cellXfs>").arg(l.xfs.size()).arg(l.xfs.join(QString()));
    out += QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
                          "builtinId=\"0\"/></cellStyles></styleSheet>");
    return out;
}

// The bytes of one streamed part, gathered in a small buffer and handed to
// the ZIP writer whenever it fills.
class PartStream
{
public:
    explicit PartStream(ZipWriter &zip) : m_zip(zip), m_buffer(new char[kSize]) {}
    PartStream(const PartStream &) = delete;
    PartStream &operator=(const PartStream &) = delete;
    ~PartStream() { flush(); }

    void add(const char *s, qsizetype n)
    {
        // Waiting bytes go out first, which keeps the order. A piece above 16384 bytes then skips
        // the buffer, and a smaller one starts it anew: with 60000 bytes waiting, 20000 more are
        // written directly, while 6000 more are copied in after the flush.
        if (m_used + n > kSize) {
            flush();
            if (n > kSize / 4) {
                m_zip.write(s, n);
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, s, size_t(n));
        m_used += n;
    }
    void add(QByteArrayView b) { add(b.data(), b.size()); }
    void addText(const QString &text) { add(text.toUtf8()); }
    template<qsizetype N>
    void literal(const char (&s)[N])
    {
        add(s, N - 1);
    }
    // Room for up to kRoom bytes at the returned place; done() takes what
    // was written there.
    char *room()
    {
        // The caller writes without bounds checks, so kRoom bytes must be free here. No add() or
        // flush() may come between room() and done(), because done() sets m_used from the end
        // pointer alone.
        if (m_used + kRoom > kSize)
            flush();
        return m_buffer.get() + m_used;
    }
    void done(char *end) { m_used = end - m_buffer.get(); }
    void flush()
    {
        if (m_used > 0)
            m_zip.write(m_buffer.get(), m_used);
        m_used = 0;
    }

    static constexpr qsizetype kRoom = 256;

private:
    static constexpr qsizetype kSize = 64 * 1024;
    ZipWriter &m_zip;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
};

// Copies a literal without its closing zero and returns the place behind it, so that calls can be
// chained. The space is not checked; it has to come from PartStream::room().
template<size_t N>
char *put(char *p, const char (&s)[N])
{
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}

// Writes the letters of a column counted from 1. They arise last first and are then reversed: 28
// gives 27 % 26 = 1, B, then 27 / 26 = 1, A, hence AB. The subtraction is needed because the
// letters have no zero. An int takes at most 7 letters, and a column below 1 writes none.
char *putColumn(char *p, int column)
{
    char letters[8];
    int k = 0;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters[k++] = char('A' + (n - 1) % 26);
    while (k > 0)
        *p++ = letters[--k];
    return p;
}

// What each byte below 64 becomes in an escaped text: 0 itself,
// 1 nothing (a control character), 2 to 5 an entity.
constexpr unsigned char kEscape[64] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 4, 0,
};

// UTF-8 text escaped as xlsxtext::escape() escapes.
void addEscaped(PartStream &out, const char *s, qsizetype n)
{
    static const QByteArrayView entities[] = { {}, {}, "&amp;", "&lt;", "&gt;", "&quot;" };
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The comparison with 64 comes first because it keeps the table index in range. Bytes from
        // there up, which include every byte of a multi-byte UTF-8 character, pass unchanged.
        if (c >= 64 || kEscape[c] == 0)
            continue;
        out.add(s + kept, i - kept);
        out.add(entities[kEscape[c]]);
        kept = i + 1;
    }
    out.add(s + kept, n - kept);
}

// A formula escaped, its rows moved by `shift`.
void addFormula(PartStream &out, QByteArrayView formula, int shift)
{
    const char *s = formula.data();
    if (shift == 0) {
        addEscaped(out, s, formula.size());
        return;
    }
    // The rows are moved in the raw text and each piece is escaped afterwards, because shift() has
    // to see the quotes that escaping would turn into entities. For A1+B2 and a shift of 1 the
    // pieces are A, 2, +B, 3 and an empty rest.
    xlsxformula::shift(s, formula.size(), shift,
                       [&](qsizetype from, qsizetype to) { addEscaped(out, s + from, to - from); },
                       [&](qint64 row) {
                           char *p = out.room();
                           out.done(std::to_chars(p, p + 24, row).ptr);
                       });
}

// The notice cell of row 1.
struct NoticeCell
{
    QByteArray text; // escaped
    int style = 0;
};

// Writes rows as XML into the part. The number given to row() is already the final one; m_shift
// serves only the references inside formulas.
class SheetWriter
{
public:
    SheetWriter(PartStream &out, const XlsxCells &cells, int shift)
        : m_out(out), m_cells(cells), m_shift(shift)
    {
    }

    void row(qint64 number, const XlsxCells::Row &cells, const NoticeCell *notice)
    {
        // The digits stay in m_row, as each cell of the row repeats them in its reference.
        m_rowLength = int(std::to_chars(m_row, m_row + sizeof m_row, number).ptr - m_row);
        char *p = m_out.room();
        p = put(p, "<row r=\"");
        std::memcpy(p, m_row, size_t(m_rowLength));
        p = put(p + m_rowLength, "\">");
        m_out.done(p);
        bool noticeDone = notice == nullptr;
        for (const XlsxCells::Slot &c : cells) {
            // The notice goes in front of the first cell at column 1 or later. A cell in column 1
            // itself is replaced by it, since two cells may not share a reference.
            if (!noticeDone && c.column >= 1) {
                noticeCell(*notice);
                noticeDone = true;
                if (c.column == 1)
                    continue;
            }
            cell(c);
        }
        if (!noticeDone)
            noticeCell(*notice);
        m_out.literal("</row>");
    }

private:
    // Starts a c element and returns the place behind its attributes, with the tag still open so
    // that the caller can add a type or close it. Nothing counts as written until the caller
    // passes its end pointer to done(). Style 0 is the default and is left out.
    char *open(int column, int style)
    {
        char *p = m_out.room();
        p = put(p, "<c r=\"");
        p = putColumn(p, column);
        std::memcpy(p, m_row, size_t(m_rowLength));
        p += m_rowLength;
        *p++ = '"';
        if (style != 0) {
            p = put(p, " s=\"");
            p = std::to_chars(p, p + 12, style).ptr;
            *p++ = '"';
        }
        return p;
    }

    void noticeCell(const NoticeCell &notice)
    {
        m_out.done(put(open(1, notice.style), " t=\"inlineStr\"><is><t xml:space=\"preserve\">"));
        m_out.add(notice.text);
        m_out.literal("</t></is></c>");
    }

    // Kind 1 is a text, 2 a number, 3 a formula with a number as result, 4 a formula with a text
    // as result, and anything else an empty cell that only carries its style. Texts go out as they
    // are and so must be stored escaped, whereas addFormula escapes the formulas.
    void cell(const XlsxCells::Slot &c)
    {
        char *p = open(c.column, c.style);
        switch (c.kind) {
        case 1:
            m_out.done(put(p, " t=\"inlineStr\"><is><t xml:space=\"preserve\">"));
            m_out.add(m_cells.text(c.text));
            m_out.literal("</t></is></c>");
            return;
        case 2:
            p = put(p, "><v>");
            p = xlsxtext::writeNumber(p, c.number);
            m_out.done(put(p, "</v></c>"));
            return;
        case 3:
            m_out.done(put(p, "><f>"));
            addFormula(m_out, m_cells.text(c.text), m_shift);
            // addFormula has used the buffer in the meantime, so p is out of date and room() must
            // be asked again.
            p = put(m_out.room(), "</f><v>");
            p = xlsxtext::writeNumber(p, c.number);
            m_out.done(put(p, "</v></c>"));
            return;
        case 4:
            m_out.done(put(p, " t=\"str\"><f>"));
            addFormula(m_out, m_cells.text(c.text), m_shift);
            m_out.literal("</f><v>");
            m_out.add(m_cells.text(c.text, 1));
            m_out.literal("</v></c>");
            return;
        default:
            m_out.done(put(p, "/>"));
        }
    }

    PartStream &m_out;
    const XlsxCells &m_cells;
    const int m_shift;
    char m_row[24];
    int m_rowLength = 0;
};

// The arguments name the first row and column that scroll, counted from 1; below 2 nothing is
// frozen in that direction. A freezeRow of 3 and a freezeCol of 0 give ySplit 2 and topLeftCell
// A3.
QString sheetView(int freezeRow, int freezeCol)
{
    if (freezeRow < 2 && freezeCol < 2)
        return QStringLiteral("<sheetView workbookViewId=\"0\"/>");
    QString pane;
    if (freezeCol >= 2)
        pane += QStringLiteral(" xSplit=\"%1\"").arg(freezeCol - 1);
    if (freezeRow >= 2)
        pane += QStringLiteral(" ySplit=\"%1\"").arg(freezeRow - 1);
    const QString topLeft = XlsxBook::colName(std::max(freezeCol, 1)) + QString::number(std::max(freezeRow, 1));
    return QStringLiteral("<sheetView workbookViewId=\"0\"><pane%1 topLeftCell=\"%2\" "
                          "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView>")
        .arg(pane, topLeft);
}

// One sheet streamed into its part; with a notice, the notice is row 1 and
// every row of the sheet one lower.
void addSheetPart(ZipWriter &zip, const QString &name, const XlsxBook::Sheet &sh, const NoticeCell *notice)
{
    const int shift = notice ? 1 : 0;
    zip.begin(name);
    {
        // Lives only inside these braces: its destructor hands over the last bytes, which must
        // happen before zip.end() closes the part.
        PartStream out(zip);
        // The notice joins the frozen rows: a freezeRow of 2 becomes 3, so the row that was frozen
        // stays in view below it. Values up to 1 freeze nothing and are left alone.
        const int freezeRow = notice && sh.freezeRow > 1 ? sh.freezeRow + 1 : sh.freezeRow;
        QString head = decl + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetViews>%3</sheetViews>")
                                  .arg(mainNs, relNs, sheetView(freezeRow, sh.freezeCol));
        if (!sh.widths.isEmpty()) {
            head += QStringLiteral("<cols>");
            for (auto it = sh.widths.cbegin(); it != sh.widths.cend(); ++it)
                head += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                            .arg(it.key()).arg(num(it.value()));
            head += QStringLiteral("</cols>");
        }
        head += QStringLiteral("<sheetData>");
        out.addText(head);

        SheetWriter rows(out, sh.cells, shift);
        bool noticeDone = notice == nullptr;
        // The first row numbered 0 or more decides where the notice goes. Row 0 would land on row
        // 1 and is therefore written together with the notice; before a higher row the notice gets
        // a row of its own. Row 5 then becomes 6.
        for (const auto &[r, cells] : sh.cells.rows()) {
            if (!noticeDone && r >= 0) {
                noticeDone = true;
                if (r == 0) {
                    rows.row(1, cells, notice);
                    continue;
                }
                rows.row(1, {}, notice);
            }
            rows.row(qint64(r) + shift, cells, nullptr);
        }
        // A sheet without any such row, an empty one included, still gets its notice.
        if (!noticeDone)
            rows.row(1, {}, notice);

        // mergeCells, pageMargins and drawing must follow sheetData in this order. Merged ranges
        // move with the rows, or they would cover cells one row too high.
        QString tail = QStringLiteral("</sheetData>");
        if (!sh.merges.isEmpty()) {
            tail += QStringLiteral("<mergeCells count=\"%1\">").arg(sh.merges.size());
            for (const QString &m : sh.merges)
                tail += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(esc(XlsxBook::shiftRows(m, shift)));
            tail += QStringLiteral("</mergeCells>");
        }
        tail += QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                               "header=\"0.3\" footer=\"0.3\"/>");
        // rId1 is the id that addChartParts gives the drawing in the relationships of the sheet,
        // under the same condition.
        if (!sh.charts.isEmpty())
            tail += QStringLiteral("<drawing r:id=\"rId1\"/>");
        out.addText(tail + QStringLiteral("</worksheet>"));
    }
    zip.end();
}

// Each sheet gets its position, counted from 1, as sheetId and in its rId, which must match
// workbookRels. fullCalcOnLoad asks the spreadsheet program to recalculate on opening, so the
// stored formula results are only provisional.
QString workbookPart(const XlsxBook &book)
{
    QString sheets;
    for (int i = 0; i < book.sheets.size(); ++i)
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                      .arg(esc(book.sheets[i].name)).arg(i + 1);
    return decl + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/>"
                                  "</bookViews><sheets>%3</sheets><calcPr calcId=\"191029\" "
                                  "fullCalcOnLoad=\"1\"/></workbook>")
                       .arg(mainNs, relNs, sheets);
}

// Three sheets take rId1 to rId3 and the styles rId4; with the styles last, the sheet ids stay
// equal to the sheet numbers.
QString workbookRels(const XlsxBook &book)
{
    QString inner;
    const int n = int(book.sheets.size());
    for (int i = 1; i <= n; ++i)
        inner += relationship(QStringLiteral("rId%1").arg(i), "worksheet",
                              QStringLiteral("worksheets/sheet%1.xml").arg(i));
    inner += relationship(QStringLiteral("rId%1").arg(n + 1), "styles", QStringLiteral("styles.xml"));
    return relationships(inner);
}

QString override(const QString &part, const char *type)
{
    return QStringLiteral("<Override PartName=\"%1\" ContentType=\"application/vnd.openxmlformats-%2\"/>")
        .arg(part, QLatin1String(type));
}

// Declares the parts by name, so the numbering must match that of addChartParts. Drawings are
// counted only for sheets with charts, and charts run on through the book: two charts on sheet 1
// and one on sheet 3 give drawing1 with chart1 and chart2, and drawing2 with chart3.
QString contentTypes(const XlsxBook &book)
{
    QString out = decl
        + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-"
                         "package.relationships+xml\"/><Default Extension=\"xml\" "
                         "ContentType=\"application/xml\"/>")
        + override(QStringLiteral("/xl/workbook.xml"), "officedocument.spreadsheetml.sheet.main+xml");
    for (int i = 1; i <= book.sheets.size(); ++i)
        out += override(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i),
                        "officedocument.spreadsheetml.worksheet+xml");
    int drawing = 0;
    int chart = 0;
    for (const XlsxBook::Sheet &sh : book.sheets) {
        if (sh.charts.isEmpty())
            continue;
        out += override(QStringLiteral("/xl/drawings/drawing%1.xml").arg(++drawing),
                        "officedocument.drawing+xml");
        for (qsizetype k = 0; k < sh.charts.size(); ++k)
            out += override(QStringLiteral("/xl/charts/chart%1.xml").arg(++chart),
                            "officedocument.drawingml.chart+xml");
    }
    out += override(QStringLiteral("/xl/styles.xml"), "officedocument.spreadsheetml.styles+xml");
    return out + QStringLiteral("</Types>");
}

} // namespace

// Charts and drawings live in xlsxchart.cpp.
namespace xlsxchart {
QString drawingPart(const QList<XlsxChart> &charts, int firstChart);
QString drawingRels(const QList<XlsxChart> &charts, int firstChart);
QString chartPart(const XlsxChart &chart);
} // namespace xlsxchart

namespace {

// A sheet's charts with their rows moved by `shift`.
QList<XlsxChart> shiftedCharts(const QList<XlsxChart> &charts, int shift)
{
    QList<XlsxChart> out = charts;
    if (shift == 0)
        return out;
    // Data ranges and anchor rows move together, so that the chart reads the same cells and keeps
    // its place beside them.
    for (XlsxChart &ch : out) {
        ch.categories = XlsxBook::shiftRows(ch.categories, shift);
        for (XlsxChart::Series &se : ch.series)
            se.values = XlsxBook::shiftRows(se.values, shift);
        ch.fromRow += shift;
        ch.toRow += shift;
    }
    return out;
}

void addChartParts(ZipWriter &zip, const XlsxBook &book, int shift)
{
    int drawing = 0;
    int chart = 0;
    for (int s = 0; s < book.sheets.size(); ++s) {
        const XlsxBook::Sheet &sh = book.sheets[s];
        if (sh.charts.isEmpty())
            continue;
        const QList<XlsxChart> charts = shiftedCharts(sh.charts, shift);
        ++drawing;
        const QString d = QString::number(drawing);
        zip.add(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(s + 1),
                relationships(relationship(QStringLiteral("rId1"), "drawing",
                                           QStringLiteral("../drawings/drawing%1.xml").arg(d)))
                    .toUtf8());
        zip.add(QStringLiteral("xl/drawings/drawing%1.xml").arg(d), xlsxchart::drawingPart(charts, chart + 1).toUtf8());
        for (const XlsxChart &c : charts)
            zip.add(QStringLiteral("xl/charts/chart%1.xml").arg(++chart), xlsxchart::chartPart(c).toUtf8());
        // chart has already passed the charts of this sheet, so their number is taken off again.
        // After the first two charts this gives 2 - 2 + 1 = 1, the same number that drawingPart
        // got as chart + 1.
        zip.add(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(d),
                xlsxchart::drawingRels(charts, chart - int(charts.size()) + 1).toUtf8());
    }
}

} // namespace

// Assembles the package through the ZIP writer. Overflowed cells in any sheet give false before
// anything is added; otherwise the result is that of zip.finish().
bool XlsxBook::build(QByteArray *out, bool withNotice) const
{
    for (const Sheet &sh : sheets)
        if (sh.cells.overflowed())
            return false;
    // The notice's style joins the book's styles when it is not one of them.
    QList<XlsxStyle> allStyles = styles;
    // Hides the member of the same name, which save() passes in as withNotice.
    NoticeCell notice;
    if (withNotice && !sheets.isEmpty()) {
        const XlsxStyle style = noticeStyle();
        qsizetype i = allStyles.indexOf(style);
        if (i < 0) {
            // Appended to the copy, so the style numbers already stored in cells stay valid and
            // the book itself is unchanged.
            allStyles.append(style);
            i = allStyles.size() - 1;
        }
        notice.style = int(i);
        xlsxtext::appendUtf8(notice.text, ainotice::text(), true);
    }
    const int shift = withNotice ? 1 : 0;
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes(*this).toUtf8());
    zip.add(QStringLiteral("_rels/.rels"),
            relationships(relationship(QStringLiteral("rId1"), "officeDocument",
                                       QStringLiteral("xl/workbook.xml")))
                .toUtf8());
    zip.add(QStringLiteral("xl/workbook.xml"), workbookPart(*this).toUtf8());
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(*this).toUtf8());
    // Needs allStyles: with the list of the book alone, notice.style could lie past the last cell
    // format.
    zip.add(QStringLiteral("xl/styles.xml"), stylesPart(allStyles).toUtf8());
    for (int i = 0; i < sheets.size(); ++i)
        addSheetPart(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i],
                     withNotice ? &notice : nullptr);
    addChartParts(zip, *this, shift);
    return zip.finish(out);
}

bool XlsxBook::package(QByteArray *out) const
{
    return build(out, false);
}

// Leaves the notice out whatever the notice member says; save() is the one that follows it.
bool XlsxBook::write(const QString &path, QString *error) const
{
    QByteArray bytes;
    const bool built = build(&bytes, false);
    return xlsxxml::writePackage(path, bytes, built, error);
}

bool XlsxBook::save(const QString &path, QString *error) const
{
    QByteArray bytes;
    const bool built = build(&bytes, notice);
    return xlsxxml::writePackage(path, bytes, built, error);
}

namespace xlsxxml {

// The common end of write() and save(). When the package was not built, it returns before the path
// is touched. error may be null, and then only the return value tells of the failure.
bool writePackage(const QString &path, const QByteArray &bytes, bool built, QString *error)
{
    if (!built) {
        if (error)
            *error = QStringLiteral("Грешка при запис на .xlsx.");
        return false;
    }
    QString reason;
    if (!writeFileViaTemp(path, bytes, &reason)) {
        if (error)
            *error = QStringLiteral("Файлът не може да се запише: %1").arg(reason);
        return false;
    }
    return true;
}

} // namespace xlsxxml
