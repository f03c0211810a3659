/*
 * Turns a JSON table file into a Word table and appends it to the body of the assembly state.
 * renderTablicaV4 reads and parses the file, then picks a layout by the shape of the data:
 * renderColumnTableV4 for columns described as objects, renderGridTableV4 for plain rows of cells.
 * Both divide the text width among the columns by weight, build the table as one string and append
 * it after its caption, if there is one, with a spacer paragraph behind it. A file that can't be
 * used adds an error to the result and leaves the body and the table number as they were.
 */
#include "domains/tp/assembly/v4state.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace v4tablesImpl {

// Lets a table file use one of several spellings of a key. The first one present wins, even when
// its value is null or of the wrong type. With none present the result is undefined, which
// toArray, toString and toBool turn into an empty array, an empty string and false, so callers
// convert it without a check.
QJsonValue firstPresentV4(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        if (object.contains(k))
            return object.value(k);
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Six hexadecimal digits, or the fallback.
QString fillOr(const QJsonValue &value, const QString &fallback)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // The result goes into a w:fill attribute unescaped, so a value in another form, such as
    // "#D9E2F3" or a number, gives way to the fallback.
    return value.isString() && hex.match(value.toString()).hasMatch() ? value.toString() : fallback;
}

// Keeps the caption on the same page as what follows it, so the table has to be appended directly
// after. The property is put in by text replacement: a caption without a plain w:pPr opening tag
// would come back unchanged and without an error.
QString captionWithKeepNext(int number, const QString &text)
{
    return captionParagraphV4(QStringLiteral("Таблица"), number, text)
        .replace(QLatin1String("<w:pPr>"), QLatin1String("<w:pPr><w:keepNext/>"));
}

QString tableBorders(const QString &color)
{
    QString xml = QStringLiteral("<w:tblBorders>");
    // The WordprocessingML schema fixes this order of the sides. w:sz counts eighths of a point,
    // so 4 draws lines half a point thick.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += QStringLiteral(R"(<w:%1 w:val="single" w:sz="4" w:color="%2"/>)").arg(QLatin1String(side), color);
    return xml + QStringLiteral("</w:tblBorders>");
}

} // namespace v4tablesImpl

QString jsonCellText(const QJsonValue &value)
{
    // Twelve digits hide binary rounding: 0.1 + 0.2 gives "0,3". From 1e12 up the 'g' format
    // switches to an exponent, so 1000000000000 becomes "1e+12". Booleans, nulls and nested arrays
    // or objects give an empty text.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 12).replace(u'.', u',');
    return value.isString() ? value.toString() : QString();
}

void renderTablicaV4(V4State &state, const Block &block)
{
    using namespace v4tablesImpl;
    // Without a resolver the path stays empty and takes the same error branch as a file that can't
    // be opened.
    const QString resolved = state.input->resolveFile ? state.input->resolveFile(block.path) : QString();
    QFile file(resolved);
    if (resolved.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        state.result->errors.append(QStringLiteral("таблицата „%1“ я няма (генерира се от графика)").arg(block.path));
        return;
    }
    QJsonParseError parseError;
    // A file longer than kMaxIncludeBytes is cut there, so it usually ends as incomplete JSON and
    // is reported as invalid.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxIncludeBytes), &parseError);
    const QString invalid = QStringLiteral("Таблицата „%1“ не е валиден JSON или няма колони.").arg(block.path);
    if (parseError.error != QJsonParseError::NoError) {
        state.result->errors.append(invalid);
        return;
    }
    const QJsonObject object = doc.object();
    const QJsonArray columns = object.value(QStringLiteral("columns")).toArray();
    // The key "columns" serves both layouts: objects in it describe the columns, while plain
    // strings are the header of a grid table and fall through to the code below. The first element
    // alone decides. For a top-level array the object is empty, so this branch is not taken.
    if (doc.isObject() && !columns.isEmpty() && columns.first().isObject()) {
        renderColumnTableV4(state, object);
        return;
    }

    QJsonArray header;
    QJsonArray body;
    QList<double> widths;
    QString caption;
    if (doc.isArray()) {
        const QJsonArray all = doc.array();
        if (!all.isEmpty() && all.first().isArray())
            header = all.first().toArray();
        for (qsizetype i = 1; i < all.size(); ++i)
            body.append(all.at(i));
    } else {
        caption = firstPresentV4(object, {"zaglavie", "title"}).toString();
        header = firstPresentV4(object, {"koloni", "columns", "header"}).toArray();
        body = firstPresentV4(object, {"redove", "rows"}).toArray();
        // A width that isn't a number is kept as 0 so that the later ones stay at the index of
        // their column; renderGridTableV4 then counts the 0 as weight 1.
        for (const QJsonValue &w : firstPresentV4(object, {"shirini", "widths"}).toArray())
            widths.append(w.isDouble() ? w.toDouble() : 0.0);
    }
    QList<QStringList> rows;
    QList<bool> bold;
    if (!header.isEmpty()) {
        QStringList cells;
        for (const QJsonValue &v : std::as_const(header))
            cells.append(jsonCellText(v));
        rows.append(cells);
        // rows and bold must grow together, since renderGridTableV4 looks up both by row index.
        // The header needs no flag here because hasHeader already makes it bold.
        bold.append(false);
    }
    for (const QJsonValue &row : std::as_const(body)) {
        QJsonArray cells = row.toArray();
        bool group = false;
        // A row is either an array of cells or an object that holds the cells and may ask for
        // bold. Any other value becomes an empty row.
        if (row.isObject()) {
            const QJsonObject o = row.toObject();
            cells = firstPresentV4(o, {"kletki", "cells"}).toArray();
            group = firstPresentV4(o, {"grupa", "group", "bold"}).toBool();
        }
        QStringList texts;
        for (const QJsonValue &v : std::as_const(cells))
            texts.append(jsonCellText(v));
        rows.append(texts);
        bold.append(group);
    }
    // Must come before the table number moves on: renderGridTableV4 returns early when no row has
    // a cell, which would leave a numbered caption with no table under it.
    const bool hasColumns = std::any_of(rows.cbegin(), rows.cend(), [](const QStringList &r) { return !r.isEmpty(); });
    if (!hasColumns) {
        state.result->errors.append(invalid);
        return;
    }
    ++state.tableNo;
    state.body.append(captionWithKeepNext(state.tableNo, caption));
    renderGridTableV4(state, rows, !header.isEmpty(), widths, bold);
}

void renderGridTableV4(V4State &state, const QList<QStringList> &rows, bool hasHeader, const QList<double> &widths,
                       const QList<bool> &boldRows)
{
    // The longest row sets the number of columns, so no cell is dropped and shorter rows are
    // filled up with empty cells.
    qsizetype n = 0;
    for (const QStringList &row : rows)
        n = std::max(n, row.size());
    if (n == 0)
        return;
    QList<double> weights;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A missing, zero, negative or infinite width counts as 1, which also keeps the sum above
        // zero for the division below.
        const double w = i < widths.size() && std::isfinite(widths.at(i)) && widths.at(i) > 0 ? widths.at(i) : 1.0;
        weights.append(w);
        sum += w;
    }
    QList<int> cols;
    // Widths are relative shares. At a text width of 9638 twips the weights 1, 2 and 1 give 2409,
    // 4819 and 2409; fractions are cut off, so the total can fall a few twips short.
    for (const double w : std::as_const(weights))
        cols.append(int(w / sum * state.textWidth));

    QString xml = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:tblLayout w:type="fixed"/>)")
                      .arg(state.textWidth)
        + v4tablesImpl::tableBorders(QStringLiteral("8DA0B8"))
        + QStringLiteral(R"(<w:tblCellMar><w:left w:w="80" w:type="dxa"/><w:right w:w="80" w:type="dxa"/>)"
                         R"(</w:tblCellMar></w:tblPr><w:tblGrid>)");
    for (const int c : std::as_const(cols))
        xml += QStringLiteral(R"(<w:gridCol w:w="%1"/>)").arg(c);
    xml += QStringLiteral("</w:tblGrid>");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool header = i == 0 && hasHeader;
        const bool bold = header || (i < boldRows.size() && boldRows.at(i));
        // w:tblHeader repeats the header row on each page the table runs over; w:cantSplit keeps a
        // row from breaking across pages.
        xml += header ? QStringLiteral("<w:tr><w:trPr><w:tblHeader/><w:cantSplit/></w:trPr>")
                      : QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
        const QString shd = header ? QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="DCE6F2"/>)")
            : bold                 ? QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="F1F4F8"/>)")
                                   : QString();
        const QString rPr = QStringLiteral(R"(<w:sz w:val="18"/><w:szCs w:val="18"/>)")
            + (bold ? QStringLiteral("<w:b/>") : QString());
        for (qsizetype j = 0; j < n; ++j) {
            const QString text = j < rows.at(i).size() ? rows.at(i).at(j) : QString();
            // One arg call replaces all three markers in a single pass, so a "%1" inside the cell
            // text is not taken for a marker here.
            xml += QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/>%2</w:tcPr>%3</w:tc>)")
                       .arg(QString::number(cols.at(j)), shd,
                            paragraphXmlV4(QString(), inlineRunsV4(text, rPr), cellSpacingV4()));
        }
        xml += QStringLiteral("</w:tr>");
    }
    state.body.append(xml + QStringLiteral("</w:tbl>"));
    // Word joins two tables that have no paragraph between them, so the spacer also keeps
    // neighbouring tables apart.
    state.body.append(spacerParagraphV4());
    ++state.result->tables;
}

void renderColumnTableV4(V4State &state, const QJsonObject &object)
{
    using namespace v4tablesImpl;
    const QJsonArray columns = object.value(QStringLiteral("columns")).toArray();
    const QJsonValue fontValue = object.value(QStringLiteral("font"));
    const QString font = fontValue.isString() ? fontValue.toString() : QStringLiteral("Arial Narrow");
    const QJsonValue sizeValue = object.value(QStringLiteral("size_pt"));
    const double sizeNumber = sizeValue.toDouble(10);
    // Whole numbers from 4 to 72 are accepted; 10.5, 3 or a string give 10.
    const int sizePt = sizeValue.isDouble() && sizeNumber >= 4 && sizeNumber <= 72 && sizeNumber == std::floor(sizeNumber)
        ? int(sizeNumber)
        : 10;
    const QString headerFill = fillOr(object.value(QStringLiteral("header_fill")), QStringLiteral("D9E2F3"));
    const QJsonObject levelFills = object.value(QStringLiteral("level_fills")).toObject();
    const QJsonValue repeat = object.value(QStringLiteral("repeat_header"));
    const bool repeatHeader = repeat.isBool() ? repeat.toBool() : true;

    // The number advances only together with a caption, so a table without one leaves no gap in
    // the numbering.
    if (object.contains(QStringLiteral("caption"))) {
        ++state.tableNo;
        state.body.append(captionWithKeepNext(state.tableNo, object.value(QStringLiteral("caption")).toString()));
    }
    QList<double> cm;
    double sum = 0;
    for (const QJsonValue &c : columns) {
        const QJsonValue w = c.toObject().value(QStringLiteral("width_cm"));
        // A column without a usable width counts as 2 cm. The values act as proportions: 3 cm and
        // a missing width give 5782 and 3855 at a text width of 9638 twips, so the table fills the
        // text width whatever the centimetres add up to.
        const double v = w.isDouble() && std::isfinite(w.toDouble()) && w.toDouble() > 0 ? w.toDouble() : 2.0;
        cm.append(v);
        sum += v;
    }
    QList<int> widths;
    for (const double v : std::as_const(cm))
        widths.append(int(v / sum * state.textWidth));
    const QString fontRPr = QStringLiteral(R"(<w:rFonts w:ascii="%1" w:hAnsi="%1" w:cs="%1"/>)").arg(xmlEscape(font));

    QString xml = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:jc w:val="center"/>)"
                                 R"(<w:tblLayout w:type="fixed"/>)")
                      .arg(state.textWidth)
        + tableBorders(QStringLiteral("000000"))
        + QStringLiteral(R"(<w:tblCellMar><w:left w:w="57" w:type="dxa"/><w:right w:w="57" w:type="dxa"/>)"
                         R"(</w:tblCellMar></w:tblPr><w:tblGrid>)");
    for (const int w : std::as_const(widths))
        xml += QStringLiteral(R"(<w:gridCol w:w="%1"/>)").arg(w);
    xml += QStringLiteral("</w:tblGrid><w:tr><w:trPr>%1<w:cantSplit/></w:trPr>")
               .arg(repeatHeader ? QStringLiteral("<w:tblHeader/>") : QString());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QJsonValue title = columns.at(i).toObject().value(QStringLiteral("title"));
        // The header is set one point below the body size, with a floor of 8: size 10 gives 9,
        // while 9 and 4 both give 8.
        xml += columnTableCell(fontRPr, widths.at(i), title.isString() ? title.toString() : QString(), headerFill, true,
                               QStringLiteral("center"), std::max(sizePt, 9) - 1);
    }
    xml += QStringLiteral("</w:tr>");
    for (const QJsonValue &rowValue : object.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = rowValue.toObject();
        const QJsonArray cells = row.value(QStringLiteral("cells")).toArray();
        const bool summary = row.value(QStringLiteral("obobshtavashta")).toBool(false);
        const QJsonValue level = row.value(QStringLiteral("nivo"));
        const int nivo = level.isDouble() ? level.toInt(0) : 0;
        // Only summary rows are shaded. The level is the key into level_fills, so 2 looks up "2";
        // a missing or malformed colour leaves the row bold without shading.
        const QString fill = summary ? fillOr(levelFills.value(QString::number(nivo)), QString()) : QString();
        xml += QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QJsonValue align = columns.at(i).toObject().value(QStringLiteral("align"));
            // Cells past the last column are dropped and missing ones are written empty, which
            // keeps one cell per grid column.
            xml += columnTableCell(fontRPr, widths.at(i), i < cells.size() ? jsonCellText(cells.at(i)) : QString(), fill,
                                   summary, align.isString() ? align.toString() : QStringLiteral("left"), sizePt);
        }
        xml += QStringLiteral("</w:tr>");
    }
    state.body.append(xml + QStringLiteral("</w:tbl>"));
    state.body.append(spacerParagraphV4());
    ++state.result->tables;
}

QString columnTableCell(const QString &fontRPr, int width, const QString &text, const QString &fill, bool bold,
                        const QString &align, int sizePt)
{
    const QString shd = fill.isEmpty() ? QString()
                                       : QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="%1"/>)").arg(fill);
    // w:sz counts half-points, so 10 pt is written as 20.
    const QString rPr = fontRPr + QStringLiteral(R"(<w:sz w:val="%1"/><w:szCs w:val="%1"/>)").arg(2 * sizePt)
        + (bold ? QStringLiteral("<w:b/>") : QString());
    // The value comes from the table file and goes into an attribute, so only the three known
    // words get through; "justify", for example, becomes left.
    const QString jc = align == QLatin1String("center") ? align
        : align == QLatin1String("right")               ? align
                                                        : QStringLiteral("left");
    const QString pPr = QStringLiteral(R"(<w:spacing w:before="20" w:after="20" w:line="240" w:lineRule="auto"/>)"
                                       R"(<w:ind w:firstLine="0"/><w:jc w:val="%1"/>)")
                            .arg(jc);
    return QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/>%2<w:vAlign w:val="center"/></w:tcPr>%3</w:tc>)")
        .arg(QString::number(width), shd, paragraphXmlV4(QString(), inlineRunsV4(text, rPr), pPr));
}

} // namespace tp
