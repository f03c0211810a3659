/*
 * Turns the parts of a workbook package into sheets of cell texts. Shared strings, styles and the
 * sheet list are found through the relationships and read before any worksheet, because a cell may
 * hold only an index into them. Each worksheet is then streamed token by token: an opening row or
 * cell element sets up the current state, and the closing one commits it to the sheet. A refusal
 * by a parser ends the whole reading with a failure, while the caps on rows and cells shorten the
 * result and add a note.
 */
#include "formats/xlsxreader.h"

#include "formats/docreader.h"
#include "formats/xmlpart.h"
#include "formats/zippackage.h"
#include "formats/zipreader.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace xlsx {
namespace {

constexpr int LastColumn = 16384; // XFD

// What the cell styles say that the sheets need.
struct Styles
{
    // Both sets hold positions in the cellXfs list, which is the number a cell gives in its s
    // attribute.
    QSet<int> dateStyles;
    QSet<int> filledStyles;
};

struct Workbook
{
    QStringList sharedStrings;
    Styles styles;
};

// The first refusal met among the parts read (see XmlPart::refusal).
struct PartBounds
{
    QString error;

    void check(const XmlPart &part)
    {
        if (error.isEmpty())
            error = part.refusal();
    }
};

// Joins the t pieces of each si, so rich text split over several runs comes out as one string.
// Text inside rPh, the phonetic guide, is left out by counting how deep the reader is in such
// elements.
QStringList readSharedStrings(XmlPart &part)
{
    QStringList list;
    QXmlStreamReader &xml = part.xml;
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"si")
                text.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                part.appendText(&text, MaxCellChars);
        } else if (token == QXmlStreamReader::EndElement) {
            // An si without text still adds an empty entry; skipping it would shift the index of
            // every string after it.
            if (xml.name() == u"si")
                list.append(text);
            else if (xml.name() == u"rPh" && phonetic > 0)
                --phonetic;
        }
    }
    return list;
}

// Decides by the letters left once quoted and bracketed parts are gone; otherwise the d in [Red]0
// would pass for a day. A remaining d or y is enough, while a time needs h or hh followed by :m,
// so h:mm is accepted and 0.00 is not.
bool isDateFormatCode(QString code)
{
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"?"));
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]?"));
    static const QRegularExpression dateParts(QStringLiteral("(?i)[dy]|h{1,2}:m"));
    code.remove(quoted);
    code.remove(bracketed);
    return dateParts.match(code).hasMatch();
}

bool isDateFormat(int id, const QHash<int, QString> &custom)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    const auto it = custom.constFind(id);
    return it != custom.cend() && isDateFormatCode(*it);
}

// A solid fill in a colour other than white.
bool fgColorIsColoured(const QXmlStreamAttributes &a)
{
    // The leading alpha pair is ignored: 00FFFFFF and FFFFFFFF both count as white, while FFFFFF00
    // ends in FFFF00 and counts as coloured.
    if (a.hasAttribute(QLatin1String("rgb")))
        return !a.value(QLatin1String("rgb"))
                    .toString()
                    .toUpper()
                    .endsWith(QLatin1String("FFFFFF"));
    if (a.hasAttribute(QLatin1String("theme")))
        return a.value(QLatin1String("theme")) != u"0";
    return false;
}

// Collects fills, custom formats and cell formats in one pass and combines them only at the end,
// so the order of the sections does not matter.
Styles readStyles(XmlPart &part)
{
    QList<bool> fills;
    QHash<int, QString> customFormats;
    QList<QPair<int, int>> cellXfs; // (numFmtId, fillId) per cell style
    bool inFills = false, inCellXfs = false, solid = false, coloured = false;
    const QXmlStreamReader &xml = part.xml;
    while (!xml.atEnd()) {
        const auto token = part.next();
        const auto name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"fills") {
                inFills = true;
            } else if (name == u"cellXfs") {
                // xf elements also occur under cellStyleXfs; only those in cellXfs may be counted,
                // because cells refer to positions in that list.
                inCellXfs = true;
            } else if (name == u"fill" && inFills) {
                // Both flags restart here, or a fill without a pattern would inherit the colour of
                // the one before.
                solid = coloured = false;
            } else if (name == u"patternFill" && inFills) {
                solid = a.value(QLatin1String("patternType")) == u"solid";
            } else if (name == u"fgColor" && inFills) {
                coloured = fgColorIsColoured(a);
            } else if (name == u"numFmt") {
                customFormats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("formatCode")).toString());
            } else if (name == u"xf" && inCellXfs) {
                // A missing fillId becomes -1, which the range check at the end rejects; toInt()
                // alone would give 0 and so name the first fill.
                const QStringView fillId = a.value(QLatin1String("fillId"));
                cellXfs.append({ a.value(QLatin1String("numFmtId")).toInt(),
                    fillId.isEmpty() ? -1 : fillId.toInt() });
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // A fill outside fills, as in differential formats, must not be appended, or the fill
            // ids would no longer match the list.
            if (name == u"fills")
                inFills = false;
            else if (name == u"cellXfs")
                inCellXfs = false;
            else if (name == u"fill" && inFills)
                fills.append(solid && coloured);
        }
    }
    Styles styles;
    for (int i = 0; i < cellXfs.size(); ++i) {
        if (isDateFormat(cellXfs.at(i).first, customFormats))
            styles.dateStyles.insert(i);
        const int fill = cellXfs.at(i).second;
        if (fill >= 0 && fill < fills.size() && fills.at(fill))
            styles.filledStyles.insert(i);
    }
    return styles;
}

// (name, part path) of every sheet in workbook order.
QList<QPair<QString, QString>> readSheetList(XmlPart &part, const QHash<QString, QString> &rels)
{
    QList<QPair<QString, QString>> sheets;
    const QXmlStreamReader &xml = part.xml;
    while (!xml.atEnd()) {
        if (part.next() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        sheets.append({ a.value(QLatin1String("name")).toString(),
            rels.value(a.value(QLatin1String("r:id")).toString()) });
    }
    return sheets;
}

// The current cell of a sheet part.
struct Cell
{
    QString type;
    QString reference;
    int style = 0;
    QString value;
};

// Picks the text by the type of the cell. A shared string index that is no number or out of range
// gives an empty text. A cell of no listed type is tried as a number, shown as a date if its style
// says so and the serial is in range; what is no number is shown as it stands.
QString shownText(const Cell &c, const Workbook &book)
{
    if (c.type == u"s") {
        bool ok = false;
        const int i = c.value.trimmed().toInt(&ok);
        return ok && i >= 0 && i < book.sharedStrings.size() ? book.sharedStrings.at(i) : QString();
    }
    if (c.type == u"b")
        return c.value.trimmed() == u"1" ? QStringLiteral("ИСТИНА") : QStringLiteral("НЕИСТИНА");
    if (c.type == u"str" || c.type == u"inlineStr" || c.type == u"e")
        return c.value;
    bool isNumber = false;
    const double v = c.value.toDouble(&isNumber);
    if (isNumber && book.styles.dateStyles.contains(c.style)) {
        const QString date = serialDateText(v);
        if (!date.isEmpty())
            return date;
    }
    return isNumber ? numberText(v) : c.value;
}

// Reads one worksheet part into a sheet; rows past the cap are only looked
// at, to learn whether the cut dropped anything.
class SheetReader
{
public:
    // `cells` counts the cells kept of the whole workbook.
    SheetReader(const Workbook &book, DocSheet *sheet, qint64 *cells)
        : m_book(book), m_sheet(sheet), m_cells(cells) { }

    // True when the sheet was cut at the row cap with text at or past it.
    bool read(const ZipReader &zip, const QString &partName, PartBounds *bounds);
    // True when the sheet was cut at the workbook's cell cap.
    bool cellCapped() const { return m_cellCapped; }

private:
    void startRow(const QXmlStreamAttributes &a);
    void endCell();
    void endRow();
    bool textPastCap(XmlPart &part) const;

    const Workbook &m_book;
    DocSheet *m_sheet;
    qint64 *m_cells;
    QStringList m_row;
    // Zero-based positions in m_row of the cells with a coloured fill.
    QList<int> m_filled;
    Cell m_cell;
    qint64 m_previousRow = 0;
    bool m_firstRow = true;
    bool m_capped = false;
    bool m_cellCapped = false;
};

bool SheetReader::read(const ZipReader &zip, const QString &partName, PartBounds *bounds)
{
    const auto stream = zip.stream(partName);
    XmlPart part(stream.get());
    QXmlStreamReader &xml = part.xml;
    while (!m_capped && !xml.atEnd()) {
        const auto token = part.next();
        const auto name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"row") {
                startRow(xml.attributes());
            } else if (name == u"c") {
                const QXmlStreamAttributes a = xml.attributes();
                m_cell = { a.value(QLatin1String("t")).toString(),
                    a.value(QLatin1String("r")).toString(), a.value(QLatin1String("s")).toInt(),
                    QString() };
            } else if (name == u"v") {
                // v replaces what was gathered, while t appends, because an inline string may come
                // in several runs.
                m_cell.value.clear();
                part.appendText(&m_cell.value, MaxCellChars);
            } else if (name == u"t") {
                part.appendText(&m_cell.value, MaxCellChars);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"c")
                endCell();
            else if (name == u"row")
                endRow();
        }
    }
    bool dropped = false;
    // m_capped alone means that the rows have reached DocReader::MaxRows, so there is a last row
    // to look at. The part is read on by textPastCap only when the checks before it find no text.
    if (m_capped && !m_cellCapped) {
        const QStringList &last = m_sheet->rows.constLast();
        dropped
            = std::any_of(last.cbegin(), last.cend(), [](const QString &s) { return !s.isEmpty(); })
            || !m_row.join(QString()).isEmpty() || textPastCap(part);
    }
    // Done after textPastCap, so that a refusal met while looking ahead counts too.
    bounds->check(part);
    // Trailing rows that are empty or hold only spaces are removed, even with filled cells. This
    // must follow the test above, which looks at the last row. Both lists shrink together because
    // they are matched by position.
    while (
        !m_sheet->rows.isEmpty() && m_sheet->rows.constLast().join(QString()).trimmed().isEmpty()) {
        m_sheet->rows.removeLast();
        m_sheet->filledCells.removeLast();
    }
    return dropped;
}

// Keeps the rows in step with their numbers although the file may leave out empty ones. The first
// row only sets the offset, so a table starting at row 5 gets rowOffset 4 and no blank rows. Later
// gaps are filled: row 8 after row 5 adds two empty rows.
void SheetReader::startRow(const QXmlStreamAttributes &a)
{
    bool ok = false;
    qint64 number = a.value(QLatin1String("r")).toLongLong(&ok);
    if (!ok || number < 0)
        number = 0;
    if (m_firstRow) {
        m_firstRow = false;
        if (number > 1)
            m_sheet->rowOffset = int(std::min<qint64>(number - 1, std::numeric_limits<int>::max()));
    } else {
        // The cap is tested before each added row, so a huge row number cannot grow the list past
        // MaxRows.
        for (qint64 r = m_previousRow + 1; r < number; ++r) {
            if (m_sheet->rows.size() >= DocReader::MaxRows) {
                m_capped = true; // this row lies past the cap
                break;
            }
            m_sheet->rows.append(QStringList());
            m_sheet->filledCells.append(QList<int>());
        }
    }
    m_row.clear();
    m_filled.clear();
    m_previousRow = number;
}

// Puts the text at the column of the cell. With one entry in m_row and a reference in D, two empty
// strings are added, position 3 is noted if the style is filled, and the text becomes the fourth
// entry, at a cost of 3. A reference without letters, or to a column already passed, takes the
// next free place and costs 1.
void SheetReader::endCell()
{
    const QString text = shownText(m_cell, m_book);
    const int column = columnOf(m_cell.reference);
    if (column < 0)
        return; // past the last column: dropped
    // The row is kept whole up to this cell: the empty cells before it count.
    const qint64 added = std::max<qint64>(column - m_row.size(), 1);
    // The row being read is given up whole: read() stops on m_capped, so endRow does not store it
    // and the sheet keeps only complete rows.
    if (*m_cells + added > MaxCells) {
        m_capped = m_cellCapped = true;
        m_row.clear();
        m_filled.clear();
        return;
    }
    *m_cells += added;
    while (m_row.size() < column - 1)
        m_row.append(QString());
    if (m_book.styles.filledStyles.contains(m_cell.style))
        m_filled.append(int(m_row.size()));
    m_row.append(text);
}

void SheetReader::endRow()
{
    m_sheet->rows.append(m_row);
    m_sheet->filledCells.append(m_filled);
    m_row.clear();
    m_filled.clear();
    if (m_sheet->rows.size() >= DocReader::MaxRows)
        m_capped = true;
}

// Whether any cell value follows in the rest of the part.
bool SheetReader::textPastCap(XmlPart &part) const
{
    QXmlStreamReader &xml = part.xml;
    while (!xml.atEnd()) {
        if (part.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"v" || xml.name() == u"t") {
            QString text;
            part.appendText(&text, 1);
            if (!text.isEmpty())
                return true;
        }
    }
    return false;
}

DocContent failure(const QString &error)
{
    DocContent c;
    c.error = error;
    return c;
}

} // namespace

// Reads the letters as a base-26 number with digits 1 to 26, ignoring case: AB12 gives 1 * 26 + 2
// = 28, and XFD gives 630 * 26 + 4 = 16384.
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar ch : reference) {
        const char16_t c = ch.unicode();
        int letter = 0;
        if (c >= u'A' && c <= u'Z')
            letter = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            letter = c - u'a' + 1;
        else
            break;
        column = column * 26 + letter;
        // Tested after every letter, so a long run of letters ends here before column could
        // overflow.
        if (column > LastColumn)
            return -1;
    }
    return column;
}

// The whole part gives the date and the fraction the time: 45000.5 becomes 15.03.2023 12:00, 45000
// the date alone and 0.5 only 12:00. An empty result makes shownText fall back to the number.
QString serialDateText(double serial)
{
    // Beyond the year 9999 a serial is no date the format can show.
    if (!std::isfinite(serial) || std::fabs(serial) > 2958466.0)
        return {};
    const double whole = std::trunc(serial);
    const double fraction = serial - whole;
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    if (fraction < 1e-9)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // Rounded to the second before the format cuts to minutes; otherwise a time stored slightly
    // below its minute would show one minute less. The remainder keeps the result below 86400.
    const int seconds = int(qint64(fraction * 86400.0 + 0.5) % 86400);
    const QString time = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm"));
    return whole != 0 ? date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time
                      : time;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // Below 1e15 a whole double converts to qint64 exactly, and -0 comes out as 0.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

DocContent read(const ZipReader &zip)
{
    ZipPackage package(zip);
    PartBounds bounds;
    // Each part is read with `read` once the relationships that name it
    // have been read; nothing more is read after a refusal.
    const auto readPart = [&](const QString &name, const auto &read) {
        // The arguments of a call are evaluated first, so a refusal met while following
        // relationships is picked up here, before the part is opened.
        if (bounds.error.isEmpty())
            bounds.error = package.refusal();
        if (!bounds.error.isEmpty())
            return;
        const auto stream = zip.stream(name);
        XmlPart part(stream.get());
        read(part);
        bounds.check(part);
    };
    const QString workbook = package.mainPart(QStringLiteral("xl/workbook.xml"));
    Workbook book;
    readPart(package.relatedPart(workbook, u"sharedStrings", QStringLiteral("xl/sharedStrings.xml")),
        [&](XmlPart &part) { book.sharedStrings = readSharedStrings(part); });
    readPart(package.relatedPart(workbook, u"styles", QStringLiteral("xl/styles.xml")),
        [&](XmlPart &part) { book.styles = readStyles(part); });
    const QHash<QString, QString> rels = package.targets(workbook);
    QList<QPair<QString, QString>> list;
    readPart(workbook, [&](XmlPart &part) { list = readSheetList(part, rels); });
    // Tested before the empty list, since a refused workbook part could otherwise be reported as
    // one without sheets.
    if (!bounds.error.isEmpty())
        return failure(QStringLiteral("Грешка при разчитане на XLSX: %1").arg(bounds.error));
    DocContent c;
    if (list.isEmpty()) {
        c.error = QStringLiteral("Невалиден XLSX файл (няма листове).");
        return c;
    }
    c.ok = true;
    c.kind = QStringLiteral("table");
    c.format = QStringLiteral("xlsx");
    qint64 cells = 0;
    for (const auto &[name, part] : list) {
        DocSheet sheet;
        sheet.name = name;
        SheetReader reader(book, &sheet, &cells);
        const bool cut = reader.read(zip, part, &bounds);
        if (!bounds.error.isEmpty())
            return failure(QStringLiteral("Грешка при разчитане на XLSX: %1").arg(bounds.error));
        // The sheet is kept up to its last remaining row and the later ones are not read. With an
        // offset of 4 and 10 rows the note names row 14; the sum is made in qint64 because
        // rowOffset may be the largest int.
        if (reader.cellCapped()) {
            if (!c.note.isEmpty())
                c.note += QLatin1Char(' ');
            c.note += QStringLiteral("Книгата има повече от 4 000 000 клетки (празните преди "
                                     "последната клетка на всеки ред се броят): листът „%1“ е "
                                     "прочетен само до ред %2, следващите листове не са прочетени.")
                          .arg(name, QString::number(qint64(sheet.rowOffset) + sheet.rows.size()));
            c.sheets.append(sheet);
            return c;
        }
        if (cut) {
            if (!c.note.isEmpty())
                c.note += QLatin1Char(' ');
            c.note += QStringLiteral("Листът „%1“ е прочетен само до ред %2.")
                          .arg(name, QString::number(DocReader::MaxRows));
        }
        c.sheets.append(sheet);
    }
    return c;
}

} // namespace xlsx
