/*
 * A table file is read in two stages: either JSON shape is first reduced to a plain header, rows
 * and raw widths, and the map for the view is then built from these. Values of the wrong type
 * count as empty, so only an unreadable file or broken JSON makes the read fail. The unescaped
 * cells are kept beside the escaped ones because column widths must be measured on the text as
 * shown.
 */
#include "models/tptables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace tptables {

namespace {

// The value of the first key present, in order of precedence.
QJsonValue firstOf(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    // Presence decides, not type: a null under "kletki" hides a filled "cells" and leaves the row
    // without cells.
    for (const char *key : keys) {
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd())
            return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

struct Row
{
    QStringList cells; // as text, unescaped
    bool bold = false;
};

QStringList cellsOf(const QJsonValue &value)
{
    QStringList cells;
    if (!value.isArray())
        return cells;
    const QJsonArray array = value.toArray();
    cells.reserve(array.size());
    for (const QJsonValue &cell : array)
        cells << jsonCellText(cell);
    return cells;
}

// A row may be a bare array or an object. Anything else becomes an empty row that still takes its
// place in the table. Bold needs a JSON true; 1 or "true" doesn't count.
Row rowOf(const QJsonValue &value)
{
    Row row;
    if (value.isArray()) {
        row.cells = cellsOf(value);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        row.cells = cellsOf(firstOf(object, {"kletki", "cells"}));
        const QJsonValue group = firstOf(object, {"grupa", "group", "bold"});
        row.bold = group.isBool() && group.toBool();
    }
    return row;
}

// Pads but doesn't cut, so cols must be at least the number of cells for the rows to come out
// equally long.
QStringList escapedPadded(const QStringList &cells, int cols)
{
    QStringList out;
    out.reserve(cols);
    for (const QString &cell : cells)
        out << cell.toHtmlEscaped();
    while (out.size() < cols)
        out << QString();
    return out;
}

} // namespace

QString jsonCellText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // QString::number ignores the locale, so the dot is the one character to swap: 1234.5
        // gives "1234,5". Numbers too long for 12 digits turn exponential: 1e12 gives "1e+12".
        return QString::number(value.toDouble(), 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("да") : QStringLiteral("не");
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

QVariantList columnMinChars(const QList<QStringList> &rows, int cols)
{
    static const QRegularExpression separators(QStringLiteral("[\\s/]+"));
    QList<int> widest(qMax(cols, 0), 1);
    for (const QStringList &row : rows) {
        // Rows may be shorter or longer than cols; missing cells add nothing and surplus ones are
        // left out.
        const int n = qMin(int(row.size()), cols);
        for (int c = 0; c < n; ++c) {
            int longest = 0;
            for (const QString &word : row.at(c).split(separators, Qt::SkipEmptyParts))
                longest = qMax(longest, int(word.size()));
            // "Срок/дни изпълнение" has words of 4, 3 and 10 characters and asks for 10; a word of
            // 30 asks for 16.
            widest[c] = qMax(widest.at(c), qMin(longest, 16));
        }
    }
    QVariantList out;
    out.reserve(widest.size());
    for (int w : widest)
        out << w;
    return out;
}

QVariantMap readTableFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("не може да се прочете");
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("невалиден JSON (%1)").arg(parseError.errorString());
        return {};
    }

    QString title;
    QStringList header;
    QList<Row> rows;
    QJsonArray widthValues;
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i == 0)
                header = cellsOf(array.at(0));
            else
                rows << rowOf(array.at(i));
        }
    } else {
        // An object with none of the known keys still succeeds, with cols 0, which callers can
        // tell from the empty map of a failure.
        const QJsonObject object = doc.object();
        const QJsonValue t = firstOf(object, {"zaglavie", "title"});
        title = t.isString() ? t.toString() : QString();
        header = cellsOf(firstOf(object, {"koloni", "columns", "header"}));
        const QJsonValue r = firstOf(object, {"redove", "rows"});
        if (r.isArray()) {
            for (const QJsonValue &row : r.toArray())
                rows << rowOf(row);
        }
        const QJsonValue w = firstOf(object, {"shirini", "widths"});
        if (w.isArray())
            widthValues = w.toArray();
    }

    int cols = int(header.size());
    QList<QStringList> plain{header};
    for (const Row &row : std::as_const(rows)) {
        // The longest row sets the column count: a header of 3 and a row of 4 give 4 columns, and
        // the header is padded with an empty cell.
        cols = qMax(cols, int(row.cells.size()));
        plain << row.cells;
    }

    QVariantList rowMaps;
    rowMaps.reserve(rows.size());
    for (const Row &row : std::as_const(rows))
        rowMaps << QVariantMap{{QStringLiteral("cells"), escapedPadded(row.cells, cols)},
                               {QStringLiteral("bold"), row.bold}};

    double sum = 0;
    for (const QJsonValue &w : std::as_const(widthValues))
        sum += w.isDouble() ? w.toDouble() : 0;
    QVariantList widths;
    widths.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        // Widths [2, 1, 1] become 0.5, 0.25 and 0.25; an entry that is no number counts as 0.
        // Without a positive sum the columns share equally. With no columns the loop doesn't run,
        // so there is no division by zero.
        if (sum > 0 && c < widthValues.size())
            widths << (widthValues.at(c).isDouble() ? widthValues.at(c).toDouble() : 0) / sum;
        else
            widths << 1.0 / cols;
    }

    // The title is shown as styled text like the cells, so it is escaped too.
    return {{QStringLiteral("title"), title.toHtmlEscaped()},
            {QStringLiteral("header"), header.isEmpty() ? QStringList() : escapedPadded(header, cols)},
            {QStringLiteral("rows"), rowMaps},
            {QStringLiteral("cols"), cols},
            {QStringLiteral("widths"), widths},
            {QStringLiteral("minChars"), columnMinChars(plain, cols)}};
}

} // namespace tptables
