/*
 * Turns two kinds of table source into WordprocessingML and appends the result to the body held by
 * the V5State. A JSON table file is read, brought to one column-object form, and then gives its
 * look, its widths, a header row and data rows. A pipe table has no stated widths, so they are
 * estimated from the text lengths and the longest words. Both paths compute widths in twips first,
 * build their cells through tableCell, and end with the table, a spacer paragraph and a raised
 * table count. A table file that can't be used adds an error to the state and leaves the body as
 * it was.
 */
#include "domains/tp/assembly/v5tables.h"

#include "domains/tp/assembly/v5pictures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tp {

namespace v5tablesImpl {

// One inch is 1440 twips and 2.54 cm, so a centimetre is about 566.9 twips, rounded here to 567.
constexpr double kTwipsPerCm = 567.0;
const QString kBorderColor = QStringLiteral("808080");
const QString kGroupFill = QStringLiteral("F1F4F8");
// An empty paragraph appended after each table; Word joins two tables that follow each other with
// no paragraph between them.
const QString kSpacer = QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr></w:p>)");

QString alignmentValue(const QString &name)
{
    // WordprocessingML calls justified text "both". An empty or unknown name falls back to left,
    // so the w:jc value is one of these four.
    static const QHash<QString, QString> map {
        {QStringLiteral("left"), QStringLiteral("left")},
        {QStringLiteral("center"), QStringLiteral("center")},
        {QStringLiteral("right"), QStringLiteral("right")},
        {QStringLiteral("justify"), QStringLiteral("both")},
    };
    return map.value(name, QStringLiteral("left"));
}

// Accepts RRGGBB as a JSON string; "#F1F4F8" or a three-digit colour fails, and the callers then
// keep their default or leave the cell unfilled.
bool isHexColour(const QJsonValue &v)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    return v.isString() && re.match(v.toString()).hasMatch();
}

// Looks up a setting under several alternative keys. The order of the keys is their priority, and
// a key that is present wins even when its value is null. With no key found the result is
// Undefined, which toArray() turns into an empty array.
QJsonValue firstPresent(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (o.contains(QLatin1String(key)))
            return o.value(QLatin1String(key));
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A row is either a bare array of cells or an object with "kletki" or "cells". For a bare array
// the object o is empty, so both group flags read as false and the row is an ordinary one.
QJsonObject listFormRow(const QJsonValue &row)
{
    QJsonObject out;
    const QJsonObject o = row.toObject();
    out.insert(QStringLiteral("cells"), row.isArray() ? row : (o.contains(QStringLiteral("kletki"))
                                                                   ? o.value(QStringLiteral("kletki"))
                                                                   : o.value(QStringLiteral("cells"))));
    // Level 1 pairs with the "1" entry of level_fills set in fromListForm; the fill shows only on
    // rows marked as a group, because tablicaRow ignores the level of the others.
    out.insert(QStringLiteral("nivo"), 1);
    out.insert(QStringLiteral("obobshtavashta"), o.value(QStringLiteral("grupa")).toBool()
                                                     || o.value(QStringLiteral("group")).toBool());
    return out;
}

// The list form ("koloni", "shirini", "redove") as the column-object form.
QJsonObject fromListForm(const QJsonObject &list)
{
    // The titles decide the number of columns: surplus widths are ignored, and a column without a
    // numeric width gets 2 cm. With no titles the column array stays empty, which readTablica
    // reports as an error.
    const QJsonArray titles = firstPresent(list, {"koloni", "columns", "header"}).toArray();
    const QJsonArray widths = firstPresent(list, {"shirini", "widths"}).toArray();
    QJsonArray columns;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QJsonValue w = i < widths.size() ? widths.at(i) : QJsonValue();
        columns.append(QJsonObject {{QStringLiteral("title"), tablicaCellText(titles.at(i))},
                                    {QStringLiteral("width_cm"), w.isDouble() ? w.toDouble() : 2.0},
                                    {QStringLiteral("align"), QStringLiteral("left")}});
    }
    QJsonArray rows;
    for (const QJsonValue &row : firstPresent(list, {"redove", "rows"}).toArray())
        rows.append(listFormRow(row));
    QJsonObject out {{QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("level_fills"), QJsonObject {{QStringLiteral("1"), kGroupFill}}}};
    // The caption key is added only for a non-empty string, since renderTablica writes a caption
    // as soon as the key exists.
    const QJsonValue caption = firstPresent(list, {"zaglavie", "title"});
    if (caption.isString() && !caption.toString().isEmpty())
        out.insert(QStringLiteral("caption"), caption.toString());
    return out;
}

// A width of the file: finite and above 0, else 2 cm.
double columnWidthCm(const QJsonValue &v)
{
    const double w = v.toDouble(2.0);
    return v.isDouble() && std::isfinite(w) && w > 0 ? w : 2.0;
}

// Treats the widths of the file as proportions and stretches or shrinks them to fill the text
// width. Widths of 2, 4 and 4 cm on a 15 cm text become 3, 6 and 6 cm, that is 1701, 3402 and 3402
// twips. The result has one entry per column, which the header and row builders rely on when they
// index it.
QList<int> tablicaWidths(const QJsonArray &columns, double textWidthCm)
{
    double sum = 0;
    for (const QJsonValue &c : columns)
        sum += columnWidthCm(c.toObject().value(QStringLiteral("width_cm")));
    if (sum <= 0)
        sum = 1;
    QList<int> widths;
    for (const QJsonValue &c : columns)
        widths.append(int(columnWidthCm(c.toObject().value(QStringLiteral("width_cm"))) * textWidthCm / sum
                          * kTwipsPerCm));
    return widths;
}

// The look of a {{tablica}} table read from its file.
struct TablicaLook
{
    QString font = QStringLiteral("Arial Narrow");
    double sizePt = 10;
    QString headerFill = lightBlue();
    QJsonObject levelFills;
    bool repeatHeader = true;
};

// Each setting is checked on its own, so one bad value falls back to its default without losing
// the others. The level fills are taken over unchecked here; tablicaRow tests the colour when it
// uses one.
TablicaLook tablicaLook(const QJsonObject &o)
{
    TablicaLook look;
    const QJsonValue font = o.value(QStringLiteral("font"));
    if (font.isString())
        look.font = font.toString();
    // Only a JSON number from 4 to 72 replaces the default of 10 points; a size written as a
    // string is ignored.
    const double size = o.value(QStringLiteral("size_pt")).toDouble(10);
    if (o.value(QStringLiteral("size_pt")).isDouble() && size >= 4 && size <= 72)
        look.sizePt = size;
    if (isHexColour(o.value(QStringLiteral("header_fill"))))
        look.headerFill = o.value(QStringLiteral("header_fill")).toString();
    look.levelFills = o.value(QStringLiteral("level_fills")).toObject();
    const QJsonValue repeat = o.value(QStringLiteral("repeat_header"));
    // Only an explicit false turns the repeated header off; a missing or non-boolean value counts
    // as true.
    look.repeatHeader = !repeat.isBool() || repeat.toBool();
    return look;
}

QString tablicaHeader(const V5State &state, const QJsonArray &columns, const QList<int> &widths,
                      const TablicaLook &look)
{
    // The cantSplit mark keeps a row from breaking across pages, and tblHeader makes Word repeat
    // the row at the top of each page the table reaches.
    QString xml = QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit w:val="true"/>%1</w:trPr>)")
                      .arg(look.repeatHeader ? QStringLiteral(R"(<w:tblHeader w:val="true"/>)") : QString());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QJsonValue title = columns.at(i).toObject().value(QStringLiteral("title"));
        // The header is one point smaller than the body but at least 8 points: a body of 10 gives
        // 9, while a body of 4 gives a header of 8, larger than its rows.
        xml += tableCell(state, {widths.at(i), title.isString() ? title.toString() : QString(), true,
                                 QStringLiteral("center"), look.font, look.headerFill,
                                 std::max(look.sizePt - 1, 8.0), QStringLiteral("center"), 1, false});
    }
    return xml + QStringLiteral("</w:tr>");
}

// Writes one cell per column whatever the row holds, so the row matches the table grid: missing
// cells come out empty and surplus ones are dropped. The summary flag makes the whole row bold and
// is also the condition for a fill.
QString tablicaRow(const V5State &state, const QJsonValue &rowValue, const QJsonArray &columns,
                   const QList<int> &widths, const TablicaLook &look)
{
    const QJsonObject row = rowValue.toObject();
    const bool summary = row.value(QStringLiteral("obobshtavashta")).toBool(false);
    // The keys of level_fills are strings, so level 1 is looked up as "1"; a row without a level
    // looks up "0".
    const QString level = QString::number(row.value(QStringLiteral("nivo")).toInt(0));
    const QJsonValue fillValue = look.levelFills.value(level);
    const QString fill = summary && isHexColour(fillValue) ? fillValue.toString() : QString();
    const QJsonArray cells = row.value(QStringLiteral("cells")).toArray();
    QString xml = QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit w:val="true"/></w:trPr>)");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QJsonValue align = columns.at(i).toObject().value(QStringLiteral("align"));
        xml += tableCell(state, {widths.at(i), i < cells.size() ? tablicaCellText(cells.at(i)) : QString(), summary,
                                 align.isString() ? align.toString() : QStringLiteral("left"), look.font, fill,
                                 look.sizePt, QStringLiteral("center"), 1, false});
    }
    return xml + QStringLiteral("</w:tr>");
}

// The table object of a {{tablica}} file; false (with the error added)
// when the file is missing or holds no table.
[[nodiscard]] bool readTablica(V5State &state, const QString &fileName, QJsonObject *table)
{
    // An unset resolver leaves the path empty, which is then reported in the same way as a missing
    // file.
    const QString path = state.input.resolveFile ? state.input.resolveFile(fileName) : QString();
    QFile f(path);
    // The size is tested before reading, so a file over the limit is refused whole instead of
    // being cut in the middle of its JSON.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxIncludeBytes) {
        state.result.errors.append(QStringLiteral("Липсва таблицата „%1“ (от графика).").arg(fileName));
        return false;
    }
    QJsonObject o = QJsonDocument::fromJson(f.read(kMaxIncludeBytes)).object();
    // The list form may also use the key "columns", with plain titles in it, so the type of the
    // first element tells the forms apart. Invalid JSON gives an empty object, passes through
    // fromListForm and ends at the check for columns below.
    if (!o.value(QStringLiteral("columns")).toArray().at(0).isObject())
        o = fromListForm(o);
    if (o.value(QStringLiteral("columns")).toArray().isEmpty()) {
        state.result.errors.append(QStringLiteral("Таблицата „%1“ не е валиден JSON или няма колони.").arg(fileName));
        return false;
    }
    *table = o;
    return true;
}

// Preferred weight and minimum width (cm) of each pipe-table column.
void pipeColumnMeasures(const QList<QStringList> &rows, qsizetype n, QList<double> *pref, QList<double> *minCm)
{
    // Breaks the text at spaces, slashes, hyphens and en dashes, so the longest piece between them
    // sets the minimum width. Each row must already hold at least n cells, because they are read
    // by index.
    static const QRegularExpression split(QStringLiteral(R"([\s/–-]+)"));
    for (qsizetype i = 0; i < n; ++i) {
        QList<double> lengths;
        int longest = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // Asterisks are markup and don't count towards the length. The header row is left out
            // of the average but does take part in the search for the longest word.
            const QString text = QString(rows.at(r).at(i)).remove(QLatin1Char('*'));
            if (r > 0 && !rows.at(r).at(i).trimmed().isEmpty())
                lengths.append(double(text.size()));
            for (const QString &word : text.split(split))
                longest = std::max(longest, int(word.size()));
        }
        // A column with no filled body cell gets a length of 0, so that the average below doesn't
        // divide by zero.
        if (lengths.isEmpty())
            lengths.append(0);
        double sum = 0;
        double most = 0;
        for (const double l : std::as_const(lengths)) {
            sum += l;
            most = std::max(most, l);
        }
        // The weight is 70% average length and 30% longest cell, with the longest capped at 60 so
        // that one long cell can't take over the table. Cells of 10 and 30 characters give 14 + 9
        // = 23. A header of 50 characters then raises this to 30, which is 60% of its length.
        double p = 0.7 * (sum / double(lengths.size())) + 0.3 * std::min(most, 60.0);
        p = std::max(p, 0.6 * double(rows.first().at(i).size()));
        pref->append(std::clamp(p, 3.0, 120.0));
        // A longest word of 10 characters asks for 0.45 + 2.1 = 2.55 cm. A column without any text
        // counts as 3 characters, and the result stays between 1 and 4.5 cm.
        minCm->append(std::clamp(0.45 + 0.21 * (longest == 0 ? 3 : longest), 1.0, 4.5));
    }
}

// Column widths in twips: by weight, raising narrow columns to their minimum.
QList<int> pipeWidths(const QList<double> &pref, QList<double> minCm, double textWidthCm)
{
    const qsizetype n = pref.size();
    const double W = textWidthCm;
    const double minSum = std::accumulate(minCm.cbegin(), minCm.cend(), 0.0);
    // Minimums that together exceed the text width are shrunk in proportion until they fit;
    // otherwise the fixed columns would leave a negative rest for the others.
    if (minSum > W) {
        for (double &m : minCm)
            m *= W / minSum;
    }
    const double prefSum = std::accumulate(pref.cbegin(), pref.cend(), 0.0);
    QList<double> w;
    for (const double p : pref)
        w.append(p * W / prefSum);
    QList<bool> fixed(n, false);
    // Fixing a column at its minimum takes space from the others and may push another one below
    // its own, so the shares are recomputed until a pass fixes nothing. Every pass that goes on
    // fixes at least one column, so n + 1 passes are enough. With 16 cm, weights 3 and 77 and a
    // first minimum of 1.5 cm, the shares 0.6 and 15.4 become 1.5 and 14.5.
    for (qsizetype pass = 0; pass <= n; ++pass) {
        bool any = false;
        for (qsizetype i = 0; i < n; ++i) {
            // The small tolerance keeps rounding noise from fixing a column that already sits at
            // its minimum.
            if (!fixed.at(i) && w.at(i) < minCm.at(i) - 0.000001)
                fixed[i] = any = true;
        }
        if (!any)
            break;
        double rest = W;
        double free = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed.at(i)) {
                w[i] = minCm.at(i);
                rest -= w.at(i);
            } else {
                free += pref.at(i);
            }
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (!fixed.at(i))
                w[i] = rest * pref.at(i) / (free == 0 ? 1 : free);
        }
    }
    // Evens out rounding drift in the sum before the conversion; cutting to whole twips then loses
    // less than one twip per column.
    const double total = std::accumulate(w.cbegin(), w.cend(), 0.0);
    QList<int> twips;
    for (const double x : std::as_const(w))
        twips.append(int(x * W / total * kTwipsPerCm));
    return twips;
}

} // namespace v5tablesImpl

// Twelve digits hide binary noise, so 0.1 + 0.2 prints as 0.3, while a 13-digit whole number comes
// out in exponent form. Booleans, null, arrays and objects give an empty text.
QString tablicaCellText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 12);
    return value.isString() ? value.toString() : QString();
}

// Each piece between "<br>" marks becomes a paragraph of its own with the same run style. An empty
// text still splits into one empty piece, which matters because a w:tc must hold at least one
// paragraph.
QString tableCell(const V5State &state, const CellSpec &cell)
{
    RunStyle run;
    run.bold = cell.bold;
    run.sizePt = cell.sizePt;
    run.font = cell.font;
    // The schema wants keepNext before jc inside the paragraph properties.
    const QString pPr = (cell.keepNext ? QStringLiteral("<w:keepNext/>") : QString())
        + QStringLiteral(R"(<w:jc w:val="%1"/>)").arg(v5tablesImpl::alignmentValue(cell.align));
    QString paragraphs;
    for (const QString &piece : cell.text.split(QStringLiteral("<br>")))
        paragraphs += paragraphXml(state, QStringLiteral("Tablica tekst"), inlineRuns(piece.trimmed(), run), pPr);
    // The properties are added in the order the schema fixes for w:tcPr: width, span, shading,
    // vertical alignment. A new property has to go into its own place in that order.
    QString props = QStringLiteral(R"(<w:tcW w:w="%1" w:type="dxa"/>)").arg(cell.width);
    if (cell.span >= 2)
        props += QStringLiteral(R"(<w:gridSpan w:val="2"/>)");
    if (!cell.fill.isEmpty())
        props += QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="%1"/>)").arg(xmlEscape(cell.fill));
    if (!cell.vAlign.isEmpty())
        props += QStringLiteral(R"(<w:vAlign w:val="%1"/>)").arg(xmlEscape(cell.vAlign));
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>").arg(props, paragraphs);
}

void renderTablica(V5State &state, const QString &fileName, const std::optional<QString> &caption)
{
    using namespace v5tablesImpl;
    // A name holding "⟦" is a placeholder for a table of the old schedule, not a file, so it gets
    // its own message before any lookup.
    if (fileName.contains(QStringLiteral("⟦"))) {
        state.result.errors.append(
            QStringLiteral("Заместител на таблица от СТАРИЯ график (%1) – генерирай таблицата от новия график "
                           "(schedule_table) и замени реда с {{tablica: etap-N.json}}.")
                .arg(fileName));
        return;
    }
    QJsonObject table;
    // The file is read before the caption is written, so a failed include doesn't leave a caption
    // without a table.
    if (!readTablica(state, fileName, &table))
        return;
    if (caption)
        writeTableCaption(state, *caption);
    else if (table.contains(QStringLiteral("caption")))
        writeTableCaption(state, table.value(QStringLiteral("caption")).toString());
    const TablicaLook look = tablicaLook(table);
    const QJsonArray columns = table.value(QStringLiteral("columns")).toArray();
    const QList<int> widths = tablicaWidths(columns, state.textWidthCm);
    QString xml = QStringLiteral("<w:tbl>") + tableStart(widths, 4, kBorderColor, 57)
        + tablicaHeader(state, columns, widths, look);
    for (const QJsonValue &row : table.value(QStringLiteral("rows")).toArray())
        xml += tablicaRow(state, row, columns, widths, look);
    appendBody(state, xml + QStringLiteral("</w:tbl>"), false, false);
    appendBody(state, kSpacer, false, false);
    ++state.result.tables;
}

void renderPipeTable(V5State &state, const QList<QStringList> &rowsIn, const std::optional<QString> &caption)
{
    using namespace v5tablesImpl;
    if (caption)
        writeTableCaption(state, *caption);
    // Taken after the caption, so it is the position in the body where the table itself begins.
    const int start = int(state.body.size());
    qsizetype n = 0;
    for (const QStringList &row : rowsIn)
        n = std::max(n, row.size());
    QList<QStringList> rows = rowsIn;
    // Pads short rows to the widest one; the measuring and the cell loop below both index every
    // row up to n.
    for (QStringList &row : rows) {
        while (row.size() < n)
            row.append(QString());
    }
    QList<double> pref;
    QList<double> minCm;
    pipeColumnMeasures(rows, n, &pref, &minCm);
    const QList<int> widths = pipeWidths(pref, minCm, state.textWidthCm);
    QString xml = QStringLiteral("<w:tbl>") + tableStart(widths, 4, kBorderColor, 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const bool head = r == 0;
        xml += QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit w:val="true"/>%1</w:trPr>)")
                   .arg(head ? QStringLiteral(R"(<w:tblHeader w:val="true"/>)") : QString());
        for (qsizetype i = 0; i < n; ++i)
            xml += tableCell(state, {widths.at(i), rows.at(r).at(i), head,
                                     head ? QStringLiteral("center") : QStringLiteral("left"), QString(),
                                     head ? lightBlue() : QString(), 10, QStringLiteral("center"), 1, false});
        xml += QStringLiteral("</w:tr>");
    }
    appendBody(state, xml + QStringLiteral("</w:tbl>"), false, false);
    appendBody(state, kSpacer, false, false);
    ++state.result.tables;
    // Only a table without a caption is remembered, by its start and by the body size after its
    // spacer. That size still equals the current one as long as nothing more has been appended. A
    // captioned table resets both to -1.
    state.lastTable = caption ? -1 : start;
    state.bodyAfterTable = caption ? -1 : int(state.body.size());
}

} // namespace tp
