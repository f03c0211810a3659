// The XLSX package of an XlsxBook: styles, sheets, workbook, drawings and
// charts, built as texts and written as one ZIP file.
#include "formats/xlsxbook.h"

#include "core/fileio.h"
#include "formats/xlsxxml.h"
#include "formats/zipwriter.h"

#include <algorithm>

namespace {

using namespace xlsxxml;

const QString kGreySide = QStringLiteral("<color rgb=\"FFBFBFBF\"/>");

QString esc(const QString &s) { return xlsxtext::escape(s); }
QString num(double v) { return xlsxtext::number(v); }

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

struct StyleLists
{
    QStringList fonts;
    QStringList fills { QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"),
                        QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>") };
    QStringList borders { QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>"),
                          QStringLiteral("<border>") + greySide("left") + greySide("right")
                              + greySide("top") + greySide("bottom")
                              + QStringLiteral("<diagonal/></border>") };
    QStringList formats;
    QStringList xfs;
};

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

QString alignment(const XlsxStyle &s)
{
    if (s.align == 0 && !s.wrap && s.rotation == 0)
        return {};
    static const char *names[] = { "general", "left", "center", "right" };
    const QLatin1String h(names[std::clamp(s.align, 0, 3)]);
    const bool middle = s.rotation != 0 || s.align == 2;
    return QStringLiteral("<alignment horizontal=\"%1\"%2 vertical=\"%3\"%4/>")
        .arg(h, s.wrap ? QStringLiteral(" wrapText=\"1\"") : QString(),
             middle ? QStringLiteral("center") : QStringLiteral("top"),
             s.rotation != 0 ? QStringLiteral(" textRotation=\"%1\"").arg(s.rotation) : QString());
}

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

void appendCell(QString &out, const QString &ref, const XlsxBook::Cell &c)
{
    const QString s = c.style != 0 ? QStringLiteral(" s=\"%1\"").arg(c.style) : QString();
    switch (c.kind) {
    case 1:
        out += QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
                   .arg(ref, s, esc(c.text));
        return;
    case 2:
        out += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, s, num(c.number));
        return;
    case 3:
        out += QStringLiteral("<c r=\"%1\"%2><f>%3</f><v>%4</v></c>").arg(ref, s, esc(c.text), num(c.number));
        return;
    case 4: {
        const qsizetype zero = c.text.indexOf(QChar(0));
        const QString f = zero < 0 ? c.text : c.text.left(zero);
        const QString v = zero < 0 ? c.text : c.text.mid(zero + 1);
        out += QStringLiteral("<c r=\"%1\"%2 t=\"str\"><f>%3</f><v>%4</v></c>").arg(ref, s, esc(f), esc(v));
        return;
    }
    default:
        out += QStringLiteral("<c r=\"%1\"%2/>").arg(ref, s);
    }
}

QString sheetView(const XlsxBook::Sheet &sh)
{
    if (sh.freezeRow < 2 && sh.freezeCol < 2)
        return QStringLiteral("<sheetView workbookViewId=\"0\"/>");
    QString pane;
    if (sh.freezeCol >= 2)
        pane += QStringLiteral(" xSplit=\"%1\"").arg(sh.freezeCol - 1);
    if (sh.freezeRow >= 2)
        pane += QStringLiteral(" ySplit=\"%1\"").arg(sh.freezeRow - 1);
    const QString topLeft =
        XlsxBook::colName(std::max(sh.freezeCol, 1)) + QString::number(std::max(sh.freezeRow, 1));
    return QStringLiteral("<sheetView workbookViewId=\"0\"><pane%1 topLeftCell=\"%2\" "
                          "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView>")
        .arg(pane, topLeft);
}

QString sheetPart(const XlsxBook::Sheet &sh)
{
    QString out = decl + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetViews>%3</sheetViews>")
                              .arg(mainNs, relNs, sheetView(sh));
    if (!sh.widths.isEmpty()) {
        out += QStringLiteral("<cols>");
        for (auto it = sh.widths.cbegin(); it != sh.widths.cend(); ++it)
            out += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(it.key()).arg(num(it.value()));
        out += QStringLiteral("</cols>");
    }
    out += QStringLiteral("<sheetData>");
    for (auto r = sh.cells.cbegin(); r != sh.cells.cend(); ++r) {
        const QString row = QString::number(r.key());
        out += QStringLiteral("<row r=\"%1\">").arg(row);
        for (auto c = r.value().cbegin(); c != r.value().cend(); ++c)
            appendCell(out, XlsxBook::colName(c.key()) + row, c.value());
        out += QStringLiteral("</row>");
    }
    out += QStringLiteral("</sheetData>");
    if (!sh.merges.isEmpty()) {
        out += QStringLiteral("<mergeCells count=\"%1\">").arg(sh.merges.size());
        for (const QString &m : sh.merges)
            out += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(esc(m));
        out += QStringLiteral("</mergeCells>");
    }
    out += QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                          "header=\"0.3\" footer=\"0.3\"/>");
    if (!sh.charts.isEmpty())
        out += QStringLiteral("<drawing r:id=\"rId1\"/>");
    return out + QStringLiteral("</worksheet>");
}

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
QString drawingPart(const XlsxBook::Sheet &sheet, int firstChart);
QString drawingRels(const XlsxBook::Sheet &sheet, int firstChart);
QString chartPart(const XlsxChart &chart);
} // namespace xlsxchart

namespace {

void addChartParts(ZipWriter &zip, const XlsxBook &book)
{
    int drawing = 0;
    int chart = 0;
    for (int s = 0; s < book.sheets.size(); ++s) {
        const XlsxBook::Sheet &sh = book.sheets[s];
        if (sh.charts.isEmpty())
            continue;
        ++drawing;
        const QString d = QString::number(drawing);
        zip.add(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(s + 1),
                relationships(relationship(QStringLiteral("rId1"), "drawing",
                                           QStringLiteral("../drawings/drawing%1.xml").arg(d)))
                    .toUtf8());
        zip.add(QStringLiteral("xl/drawings/drawing%1.xml").arg(d),
                xlsxchart::drawingPart(sh, chart + 1).toUtf8());
        for (const XlsxChart &c : sh.charts)
            zip.add(QStringLiteral("xl/charts/chart%1.xml").arg(++chart), xlsxchart::chartPart(c).toUtf8());
        zip.add(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(d),
                xlsxchart::drawingRels(sh, chart - int(sh.charts.size()) + 1).toUtf8());
    }
}


} // namespace

bool XlsxBook::package(QByteArray *out) const
{
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes(*this).toUtf8());
    zip.add(QStringLiteral("_rels/.rels"),
            relationships(relationship(QStringLiteral("rId1"), "officeDocument",
                                       QStringLiteral("xl/workbook.xml")))
                .toUtf8());
    zip.add(QStringLiteral("xl/workbook.xml"), workbookPart(*this).toUtf8());
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(*this).toUtf8());
    zip.add(QStringLiteral("xl/styles.xml"), stylesPart(styles).toUtf8());
    for (int i = 0; i < sheets.size(); ++i)
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetPart(sheets[i]).toUtf8());
    addChartParts(zip, *this);
    return zip.finish(out);
}

bool XlsxBook::write(const QString &path, QString *error) const
{
    QByteArray bytes;
    const bool built = package(&bytes);
    return xlsxxml::writePackage(path, bytes, built, error);
}

bool XlsxBook::save(const QString &path, QString *error) const
{
    return notice ? withNotice().write(path, error) : write(path, error);
}

namespace xlsxxml {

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
