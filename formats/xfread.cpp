/*
 * Reads a workbook's sheet names and cell texts by streaming its XML parts. sheetPart follows the
 * workbook's relationships from a sheet name to its part; readSheet then loads the shared strings
 * and walks the rows, and storeCell places each finished cell in the grid. Failures travel as
 * text, and an empty text means success. A refused part yields an empty result, not the rows read
 * so far. The column naming and escaping helpers also serve the code that writes cells.
 */
#include "formats/xf.h"

#include "formats/xlsxreader.h"
#include "formats/xmlpart.h"
#include "formats/zippackage.h"
#include "formats/zipreader.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace xf {

// Bijective base 26, which has no zero digit, hence the n - 1 in each step. Index 25 gives Z;
// index 26 gives n = 27, first A with n = 1 left, then another A, so AA. A negative index gives an
// empty string.
QString colName(int index)
{
    QString s;
    int n = index + 1;
    while (n > 0) {
        const int d = n - 1;
        s.prepend(QChar(u'A' + d % 26));
        n = d / 26;
    }
    return s;
}

QString xmlEscape(const QString &text)
{
    QString s = text;
    // The ampersand goes first; replaced later, it would escape the entities made by the other
    // steps again.
    return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

namespace {

// The column index of a reference's letters; -1 without letters, past XFD
// MaxColumns.
int columnIndex(QStringView ref)
{
    int col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') {
        col = col * 26 + (ref[i].unicode() - u'A' + 1);
        // Stopping here also prevents overflow on a long run of letters. XFD comes to exactly
        // 16384 and passes as index 16383; XFE is the first one over.
        if (col > MaxColumns)
            return MaxColumns;
        ++i;
    }
    return i == 0 ? -1 : col - 1;
}

// An empty reason stays empty, so callers can assign the result unconditionally and test it for
// failure.
QString xlsxError(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral("Грешка при разчитане на XLSX: %1").arg(reason);
}

// The workbook part as the package's relationships name it.
QString workbookPart(ZipPackage &package)
{
    return package.mainPart(QStringLiteral("xl/workbook.xml"));
}

// Returns the shared strings in file order, since cells refer to them by position. error must not
// be null, and it is overwritten on success too, with an empty text.
QStringList sharedStrings(const ZipReader &zip, QString *error)
{
    QStringList list;
    ZipPackage package(zip);
    const auto stream = zip.stream(
        package.relatedPart(workbookPart(package), u"sharedStrings", QStringLiteral("xl/sharedStrings.xml")));
    if (!package.refusal().isEmpty()) {
        *error = xlsxError(package.refusal());
        return list;
    }
    XmlPart part(stream.get());
    QXmlStreamReader &x = part.xml;
    QString current;
    // Depth inside phonetic hints. Their text is a reading aid and not part of the cell's text, so
    // it is skipped.
    int phonetic = 0;
    bool inSi = false;
    while (!x.atEnd()) {
        const auto t = part.next();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (x.name() == QLatin1String("t") && inSi && phonetic == 0) {
                // Rich text splits a string into runs with a t element each; appending joins them,
                // so Ab and c become Abc.
                part.appendText(&current, xlsx::MaxCellChars);
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == QLatin1String("si")) {
                // An empty item is stored as well, otherwise the indexes of the strings after it
                // would shift.
                list.append(current);
                inSi = false;
            }
        }
    }
    *error = xlsxError(part.refusal());
    return list;
}

// What has been gathered of the cell being read. open is true between its start and end tags, so v
// and t elements elsewhere are ignored.
struct CellState
{
    QString type;
    QString ref;
    QString value;
    bool open = false;
};

// Puts a cell into its row, which must already exist: row counts from 1 and rows must hold at
// least that many. The row number within the cell's own reference is not used.
void storeCell(QList<QStringList> &rows, int row, const CellState &c, const QStringList &shared)
{
    QStringList &cells = rows[row - 1];
    int col = columnIndex(c.ref);
    if (col >= MaxColumns)
        return; // past XFD
    // A cell without a reference goes right after the last one stored in the row.
    if (col < 0)
        col = int(cells.size());
    if (col >= MaxColumns)
        return;
    QString text = c.value;
    if (c.type == QLatin1String("s")) {
        bool ok = false;
        const int i = c.value.trimmed().toInt(&ok);
        // A shared string index that is not a number or is out of range gives an empty text
        // instead of failing the whole read.
        text = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
    }
    // Fills skipped columns with empty texts: after A1, a cell in D1 first adds B and C. Rows
    // therefore differ in length and end at their last stored cell.
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

} // namespace

QString sheetPart(const ZipReader &zip, const QString &sheet, QStringList *names, QString *error)
{
    ZipPackage package(zip);
    const QString workbook = workbookPart(package);
    const QHash<QString, QString> targets = package.targets(workbook);
    if (!package.refusal().isEmpty()) {
        if (error)
            *error = xlsxError(package.refusal());
        return {};
    }
    const auto stream = zip.stream(workbook);
    XmlPart part(stream.get());
    const QXmlStreamReader &x = part.xml;
    QString found;
    // Kept apart from found, which can stay empty when the relationship has no target. The first
    // matching sheet settles the search either way.
    bool done = false;
    while (!x.atEnd()) {
        if (part.next() != QXmlStreamReader::StartElement || x.name() != QLatin1String("sheet"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        const QString name = a.value(QLatin1String("name")).toString();
        QString id = a.value(QLatin1String("r:id")).toString();
        // The r prefix is a convention. A workbook that binds another prefix to the relationships
        // namespace is matched by the namespace instead.
        if (id.isEmpty()) {
            for (const QXmlStreamAttribute &at : a)
                if (at.name() == QLatin1String("id")
                    && at.namespaceUri().endsWith(QLatin1String("/officeDocument/2006/relationships")))
                    id = at.value().toString();
        }
        if (names)
            names->append(name);
        if (!done && (sheet.isEmpty() || name == sheet)) {
            found = targets.value(id);
            done = true;
            // When names are wanted, the loop has to run on through the remaining sheets.
            if (!names)
                break;
        }
    }
    if (!part.refusal().isEmpty()) {
        if (error)
            *error = xlsxError(part.refusal());
        if (names)
            names->clear();
        return {};
    }
    return found;
}

QStringList sheetNames(const QString &path, QString *error)
{
    const ZipReader zip(path);
    if (!zip.isOpen()) {
        if (error)
            *error = QStringLiteral("Файлът не е .xlsx.");
        return {};
    }
    // The control character is not allowed in XML 1.0, so no sheet can bear this name. The search
    // matches nothing and just collects the names.
    QStringList names;
    (void)sheetPart(zip, QStringLiteral("\x01"), &names, error);
    return names;
}

QList<QStringList> readSheet(const QString &path, const QString &sheet, QString *error)
{
    const ZipReader zip(path);
    if (!zip.isOpen()) {
        if (error)
            *error = QStringLiteral("Файлът не е .xlsx.");
        return {};
    }
    return readSheet(zip, sheet, error);
}

QList<QStringList> readSheet(const ZipReader &zip, const QString &sheet, QString *error)
{
    QString partFailure;
    const QString part = sheetPart(zip, sheet, nullptr, &partFailure);
    // An unreadable workbook keeps its own message; an empty part without a failure means the
    // sheet was not found.
    if (!partFailure.isEmpty() || part.isEmpty()) {
        if (error)
            *error = partFailure.isEmpty() ? QStringLiteral("Няма лист „%1“.").arg(sheet) : partFailure;
        return {};
    }
    // Loaded before the sheet, because cells of type s hold an index into this list. A failure
    // here keeps the loop below from starting.
    const QStringList shared = sharedStrings(zip, &partFailure);
    QList<QStringList> rows;
    const auto stream = zip.stream(part);
    XmlPart xml(stream.get());
    QXmlStreamReader &x = xml.xml;
    int row = 0; // 0: no row yet; -1: a row past the last one read
    CellState cell;
    while (partFailure.isEmpty() && !x.atEnd()) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::StartElement) {
            const auto n = x.name();
            if (n == QLatin1String("row")) {
                bool ok = false;
                const qint64 r = x.attributes().value(QLatin1String("r")).toLongLong(&ok);
                // A row without a usable number takes the place after the last row read.
                row = ok && r >= 1 && r <= 2147483647 ? int(r) : int(rows.size()) + 1;
                if (row > MaxRows || rows.size() >= MaxRows) {
                    row = -1;
                    continue;
                }
                // Rows missing in the XML become empty lists, so list index and row number stay in
                // step: if the first row has r="5", four empty rows come before it.
                while (rows.size() < row)
                    rows.append(QStringList());
            } else if (n == QLatin1String("c")) {
                cell = { x.attributes().value(QLatin1String("t")).toString(),
                         x.attributes().value(QLatin1String("r")).toString(), QString(), true };
            } else if (n == QLatin1String("v") && cell.open) {
                // v replaces what was gathered, while t appends, so the runs of an inline string
                // join into one text.
                cell.value.clear();
                xml.appendText(&cell.value, xlsx::MaxCellChars);
            } else if (n == QLatin1String("t") && cell.open) {
                xml.appendText(&cell.value, xlsx::MaxCellChars);
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) {
            // Cells before the first row, or in a row past the limit, are dropped.
            if (cell.open && row > 0)
                storeCell(rows, row, cell, shared);
            cell.open = false;
        }
    }
    if (partFailure.isEmpty())
        partFailure = xlsxError(xml.refusal());
    if (!partFailure.isEmpty()) {
        if (error)
            *error = partFailure;
        return {};
    }
    return rows;
}

} // namespace xf
