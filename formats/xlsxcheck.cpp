// writeXlsx: the one-sheet export of check findings in a fixed layout.
#include "formats/xlsxbook.h"

#include "core/fileio.h"
#include "formats/ainotice.h"
#include "formats/xlsxxml.h"
#include "formats/zipwriter.h"

#include <QRegularExpression>

namespace checksheet {

using namespace xlsxxml;


QString cleanName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    // The replacement is one space for one character, so cutting to 31 first gives the same name
    // as cutting last.
    QString s = name.isEmpty() ? QStringLiteral("Лист1") : name;
    if (s.size() > 31)
        s.truncate(31);
    return s.replace(bad, QStringLiteral(" "));
}

// A text of digits is written as a number, but not one with a leading zero
// ("0123"): a code would lose its zeros.
QString cell(const QString &ref, int style, const QString &text)
{
    // At most 15 digits, as many as a double keeps exactly: "0", "-5" and "120" become numbers,
    // while "1.5" and a code of 16 digits stay text.
    static const QRegularExpression digits(QStringLiteral("^-?(?:0|[1-9][0-9]{0,14})$"));
    if (digits.match(text).hasMatch())
        return QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>").arg(ref).arg(style).arg(text);
    // An inline string needs no shared string table, and xml:space keeps blanks at the ends. The
    // text goes in by the last arg(), so a "%1" in it is not taken for a marker.
    return QStringLiteral("<c r=\"%1\" s=\"%2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
        .arg(ref).arg(style).arg(xlsxtext::escape(text));
}

QString sheetData(const XlsxSheet &sheet)
{
    // The headers set the number of columns for the whole sheet. The style numbers 3, 1 and 2
    // below are positions in the cellXfs of styles().
    const qsizetype columns = sheet.headers.size();
    QString out = QStringLiteral("<sheetData><row r=\"1\">") + cell(QStringLiteral("A1"), 3, ainotice::text())
        + QStringLiteral("</row><row r=\"2\">");
    for (qsizetype i = 0; i < columns; ++i)
        out += cell(XlsxBook::colName(int(i + 1)) + QStringLiteral("2"), 1, sheet.headers[i]);
    out += QStringLiteral("</row>");
    for (qsizetype k = 0; k < sheet.rows.size(); ++k) {
        const QString row = QString::number(k + 3);
        out += QStringLiteral("<row r=\"%1\">").arg(row);
        // A row longer than the headers is cut and a shorter one ends early: with 3 headers, 5
        // values give 3 cells and 2 values give 2.
        const qsizetype n = std::min(columns, sheet.rows[k].size());
        for (qsizetype i = 0; i < n; ++i)
            out += cell(XlsxBook::colName(int(i + 1)) + row, 2, sheet.rows[k][i]);
        out += QStringLiteral("</row>");
    }
    return out + QStringLiteral("</sheetData>");
}

QString worksheet(const XlsxSheet &sheet, const QString &last)
{
    QString cols;
    // A column without a given width gets 15.
    for (qsizetype i = 0; i < sheet.headers.size(); ++i)
        cols += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                    .arg(i + 1).arg(i < sheet.widths.size() ? sheet.widths[i] : 15);
    // The schema wants at least one col inside cols, so without headers the element is left out.
    if (!cols.isEmpty())
        cols = QStringLiteral("<cols>") + cols + QStringLiteral("</cols>");
    // The frozen pane holds the notice and the header, and the filter starts at the header in row
    // 2. All five markers are filled in one pass, so a "%5" in a cell text survives.
    return decl
        + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetViews><sheetView workbookViewId=\"0\">"
                         "<pane ySplit=\"2\" topLeftCell=\"A3\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                         "</sheetView></sheetViews>%3%4<autoFilter ref=\"A2:%5\"/></worksheet>")
              .arg(mainNs, relNs, cols, sheetData(sheet), last);
}

QString workbook(const QString &name, const QString &last)
{
    // Inside the range the name stands between apostrophes, so its own are doubled; the name
    // attribute of the sheet takes it without that.
    QString quoted = xlsxtext::escape(name);
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    static const QRegularExpression rowDigits(QStringLiteral("([0-9]+)$"));
    QString absolute = last;
    // "C12" becomes "C$12", and the range ends as $A$2:$C$12.
    absolute.replace(rowDigits, QStringLiteral("$\\1"));
    const QString range = QStringLiteral("'%1'!$A$2:$%2").arg(quoted, absolute);
    // Excel keeps the range of an autofilter under this hidden name. It has to match the ref in
    // worksheet(), so both are built from `last`. localSheetId counts sheets from 0, while sheetId
    // starts at 1.
    return decl
        + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"%3\" sheetId=\"1\" "
                         "r:id=\"rId1\"/></sheets><definedNames><definedName name=\"_xlnm._FilterDatabase\" "
                         "localSheetId=\"0\" hidden=\"1\">%4</definedName></definedNames></workbook>")
              .arg(mainNs, relNs, xlsxtext::escape(name), range);
}

QString styles()
{
    // cell() picks from cellXfs by position: 0 plain, 1 bold on a fill for headers, 2 wrapped and
    // set to the top for data, 3 bold red for the notice. Reordering them changes the look of the
    // cells. Excel reserves fills 0 and 1, so the header's fill is number 2.
    return decl + QStringLiteral(
        "<styleSheet xmlns=\"%1\"><fonts count=\"3\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
        "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"11\"/><color "
        "rgb=\"FFC00000\"/><name val=\"Arial\"/></font></fonts><fills count=\"3\"><fill><patternFill "
        "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill "
        "patternType=\"solid\"><fgColor rgb=\"FFD9E2F3\"/><bgColor indexed=\"64\"/></patternFill></fill>"
        "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
        "applyFill=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\" vertical=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
        "<alignment wrapText=\"1\" vertical=\"top\"/></xf><xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" "
        "borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle "
        "name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>").arg(mainNs);
}

QString rel(const char *id, const char *type, const char *target)
{
    return relationship(QLatin1String(id), type, QLatin1String(target));
}

QString contentTypes()
{
    // arg() returns a new string, so `o` serves all three parts unchanged. Each part needs its
    // entry, as the default for xml says only application/xml.
    const QString o = QStringLiteral("<Override PartName=\"%1\" ContentType=\"application/vnd.openxmlformats-"
                                     "officedocument.spreadsheetml.%2+xml\"/>");
    return decl
        + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                         "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>")
        + o.arg(QStringLiteral("/xl/workbook.xml"), QStringLiteral("sheet.main"))
        + o.arg(QStringLiteral("/xl/worksheets/sheet1.xml"), QStringLiteral("worksheet"))
        + o.arg(QStringLiteral("/xl/styles.xml"), QStringLiteral("styles")) + QStringLiteral("</Types>");
}


bool writeSheet(const QString &path, const XlsxSheet &sheet, QString *error)
{
    const QString name = cleanName(sheet.name);
    // Three headers and ten rows give "C12". Without headers column A stands in, since colName(0)
    // is empty and a row number alone is no cell; without rows the range ends at the header.
    const QString last = XlsxBook::colName(int(std::max<qsizetype>(sheet.headers.size(), 1)))
        + QString::number(sheet.rows.size() + 2);
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes().toUtf8());
    // A reader follows the relations from the package to the workbook, and from there by rId1 to
    // the sheet and rId2 to the styles. Targets are relative to the folder of the part that owns
    // them, and the part names must match contentTypes().
    zip.add(QStringLiteral("_rels/.rels"), relationships(rel("rId1", "officeDocument", "xl/workbook.xml")).toUtf8());
    zip.add(QStringLiteral("xl/workbook.xml"), workbook(name, last).toUtf8());
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            relationships(rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "styles", "styles.xml")).toUtf8());
    zip.add(QStringLiteral("xl/styles.xml"), styles().toUtf8());
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(sheet, last).toUtf8());
    QByteArray bytes;
    // The result of finish() goes on to writePackage() with the bytes, and what that returns is
    // the result of the export.
    const bool built = zip.finish(&bytes);
    return xlsxxml::writePackage(path, bytes, built, error);
}

} // namespace checksheet

bool writeXlsx(const QString &path, const XlsxSheet &sheet, QString *error)
{
    return checksheet::writeSheet(path, sheet, error);
}
