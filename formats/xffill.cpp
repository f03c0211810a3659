/*
 * Puts a list of edits into the XML text of one worksheet, using regular expressions on the text
 * instead of a document tree. applyEdits cuts out the content of sheetData, parseRows sorts it
 * into maps keyed by row and column, newCell builds the XML of an edited cell, and the maps are
 * joined again in ascending order. Shared formulas left without a master are then removed before
 * the new content replaces the old. Text outside sheetData stays as it was, and a failed call
 * leaves the caller's string untouched.
 */
#include "formats/xf.h"

#include "core/fileio.h"
#include "formats/ainotice.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <QSet>

#include <cmath>

namespace xf {

namespace {

using RE = QRegularExpression;
constexpr auto kDot = QRegularExpression::DotMatchesEverythingOption;

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString number(double v)
{
    // Infinity and NaN have no numeric form in a cell, so 0 is written for them.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // The shortest digits that read back as the same double, with a decimal point whatever the
    // system locale: 0.1 stays 0.1.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A row as its opening tag plus the raw XML of its cells by column from 0. QMap iterates in key
// order, which gives the left-to-right order a worksheet row needs.
struct Row
{
    QString open;
    QMap<int, QString> cells;
};

QMap<int, Row> parseRows(const QString &content)
{
    static const RE rowRe(QStringLiteral("<row\\b([^>]*?)(/>|>(.*?)</row>)"), kDot);
    static const RE cellRe(QStringLiteral("<c\\b([^>]*?)(/>|>(.*?)</c>)"), kDot);
    static const RE rowNum(QStringLiteral("\\br=\"(\\d+)\""));
    static const RE spans(QStringLiteral("\\s+spans=\"[^\"]*\""));
    static const RE cellRef(QStringLiteral("\\br=\"([A-Z]+)(\\d+)\""));
    QMap<int, Row> rows;
    for (auto it = rowRe.globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        QString attrs = m.captured(1);
        const auto n = rowNum.match(attrs);
        if (!n.hasMatch())
            continue;
        // spans names the columns a row covers, and an added cell could lie outside them. The
        // attribute is optional, so it is dropped.
        attrs.remove(spans);
        // A self-closing row also gets an open tag here, because applyEdits appends the closing
        // tag.
        Row row { QStringLiteral("<row") + attrs + QLatin1Char('>'), {} };
        const QString inner = m.captured(3);
        for (auto c = cellRe.globalMatch(inner); c.hasNext();) {
            const auto cm = c.next();
            const auto ref = cellRef.match(cm.captured(1));
            if (!ref.hasMatch())
                continue;
            // Letters count as base 26 digits from 1: AB gives 1 * 26 + 2 = 28, stored under key
            // 27. The cap keeps a long run of letters from overflowing int.
            int col = 0;
            for (const QChar ch : ref.capturedView(1))
                col = std::min(col * 26 + (ch.unicode() - u'A' + 1), MaxColumns + 1);
            row.cells.insert(col - 1, cm.captured(0));
        }
        rows.insert(n.captured(1).toInt(), row);
    }
    return rows;
}

// Returns the cell's new XML, or an empty string when the cell should vanish from its row. The old
// XML serves as the source of the format when the edit brings none.
QString newCell(const Edit &e, const QString &old)
{
    static const RE styleRe(QStringLiteral("\\bs=\"(\\d+)\""));
    QString s;
    if (e.style >= 0) {
        s = QStringLiteral(" s=\"%1\"").arg(e.style);
    } else {
        const auto m = styleRe.match(old);
        if (m.hasMatch())
            s = QStringLiteral(" s=\"%1\"").arg(m.captured(1));
    }
    const QString ref = colName(e.col) + QString::number(e.row);
    switch (e.kind) {
    case 0:
        return QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, s, number(e.number));
    case 1:
        // Without t="str" a reader would take the stored result of the formula for a number.
        if (e.textResult)
            return QStringLiteral("<c r=\"%1\"%2 t=\"str\"><f>%3</f><v>%4</v></c>")
                .arg(ref, s, xmlEscape(e.text), xmlEscape(e.resultText));
        return QStringLiteral("<c r=\"%1\"%2><f>%3</f><v>%4</v></c>").arg(ref, s, xmlEscape(e.text), number(e.number));
    case 2:
        // An inline string keeps the text in the cell itself, so the shared strings part needs no
        // change. The preserve attribute protects leading and trailing spaces.
        return QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
            .arg(ref, s, xmlEscape(e.text));
    default:
        // A cleared cell that has a format stays as an empty formatted cell, so borders and fills
        // survive.
        return s.isEmpty() ? QString() : QStringLiteral("<c r=\"%1\"%2/>").arg(ref, s);
    }
}

// The master of a shared formula holds its text and range; the children hold just the si number.
// When an edit has replaced the master, the f elements of its children are cut out and their last
// stored values remain.
QString dropOrphanSharedFormulas(const QString &content)
{
    static const RE master(QStringLiteral("<f\\b[^>]*\\bt=\"shared\"[^>]*\\bref=\"[^\"]*\"[^>]*\\bsi=\"(\\d+)\""
                                          "|<f\\b[^>]*\\bsi=\"(\\d+)\"[^>]*\\bref=\"[^\"]*\"[^>]*\\bt=\"shared\""));
    static const RE child(QStringLiteral("<f\\b(?=[^>]*\\bt=\"shared\")(?![^>]*\\bref=)[^>]*\\bsi=\"(\\d+)\"[^>]*/>"));
    QSet<QString> masters;
    for (auto it = master.globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        masters.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    QString out;
    qsizetype last = 0;
    for (auto it = child.globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        if (masters.contains(m.captured(1)))
            continue;
        out += QStringView(content).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
    }
    out += QStringView(content).mid(last);
    return out;
}

} // namespace

bool applyEdits(QString &xml, const QList<Edit> &edits, QString *error)
{
    const qsizetype open = xml.indexOf(QLatin1String("<sheetData"));
    const qsizetype gt = open < 0 ? -1 : xml.indexOf(QLatin1Char('>'), open);
    if (gt < 0)
        return fail(error, QStringLiteral("Листът няма данни (sheetData)."));
    const bool selfClosing = xml.at(gt - 1) == u'/';
    // For a self-closing sheetData the value just marks the end of the tag; there is no content to
    // parse.
    const qsizetype close = selfClosing ? gt + 1 : xml.indexOf(QLatin1String("</sheetData>"), gt);
    if (close < 0)
        return fail(error, QStringLiteral("Листът няма данни (sheetData)."));
    QMap<int, Row> rows = parseRows(selfClosing ? QString() : xml.mid(gt + 1, close - gt - 1));
    for (const Edit &e : edits) {
        if (e.row < 1 || e.col < 0)
            continue;
        auto it = rows.find(e.row);
        if (it == rows.end())
            it = rows.insert(e.row, Row { QStringLiteral("<row r=\"%1\">").arg(e.row), {} });
        // Edits apply in list order, so a later edit of the same cell wins and can inherit the
        // format set by the earlier one.
        const QString cell = newCell(e, it->cells.value(e.col));
        if (cell.isEmpty())
            it->cells.remove(e.col);
        else
            it->cells.insert(e.col, cell);
    }
    QString content;
    for (const Row &r : std::as_const(rows)) {
        content += r.open;
        for (const QString &c : r.cells)
            content += c;
        content += QStringLiteral("</row>");
    }
    // Must follow the edits, since they decide which masters are left.
    content = dropOrphanSharedFormulas(content);
    if (selfClosing)
        xml.replace(open, gt + 1 - open, QStringLiteral("<sheetData>") + content + QStringLiteral("</sheetData>"));
    else
        xml.replace(gt + 1, close - gt - 1, content);
    return true;
}

} // namespace xf
