// The full read of an .xlsx or .xlsm package: shared strings, styles, the
// sheet list and every sheet's cells, walked part by part with a streaming
// XML reader over the bounded ZIP reader. Damage inside a part ends that
// part's walk and keeps what was read before it; what the bounds cut is
// said in the book's note.
#include "domains/xl/book.h"

#include "domains/xl/refs.h"
#include "domains/xl/workbook.h"
#include "formats/xmlpart.h"
#include "formats/zipreader.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include <cmath>

namespace xl {

namespace {

// Characters kept of one value or formula text: Excel's own limit of a cell.
constexpr qsizetype kMaxCellChars = 32767;

const QString kRelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// One entry for each xf inside cellXfs, in file order, because a cell's s attribute is an index
// into that list.
struct StyleInfo
{
    bool date = false;
    QString format;
};

// What the package parts other than the sheets give.
struct Package
{
    // A cell of type s holds an index into this list, so positions must match the order of the si
    // elements.
    QStringList strings;
    QList<StyleInfo> styles;
    QStringList notes;
};

// Adds a note once only. Callers may report the same cut for each element they drop without the
// text growing.
void addNote(QStringList *notes, const QString &note)
{
    if (!notes->contains(note))
        notes->append(note);
}

void noteRefusal(QStringList *notes, const QString &part, const XmlPart &reader)
{
    const QString why = reader.refusal();
    if (!why.isEmpty())
        addNote(notes, QStringLiteral("Частта „%1“ не е прочетена изцяло: %2").arg(part, why));
}

// Collects one string per si element. Rich text spreads a string over several t elements, which
// are joined; the t elements inside rPh are phonetic hints and are skipped by means of the
// phonetic counter.
void readSharedStrings(const ZipReader &zip, Package *pkg)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    const auto stream = zip.stream(name);
    XmlPart part(stream.get());
    QXmlStreamReader &xml = part.xml;
    QString text;
    qint64 chars = 0;
    int phonetic = 0;
    bool inString = false;
    while (!xml.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView n = xml.name();
            if (n == u"si") {
                text.clear();
                inString = true;
            } else if (n == u"rPh") {
                ++phonetic;
            } else if (n == u"t" && inString && phonetic == 0) {
                part.appendText(&text, kMaxCellChars);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView n = xml.name();
            if (n == u"si") {
                inString = false;
                chars += text.size();
                // Checked before the append, so the string that crosses a limit is dropped with
                // those after it. Indexes past the end of the list then read as empty text in
                // SheetWalk::finishCell.
                if (chars > kMaxSharedChars || pkg->strings.size() >= kMaxSharedStrings) {
                    addNote(&pkg->notes, QStringLiteral("Общите текстове на книгата са над %1 знака или %2 текста — "
                                                        "по-нататъшните се четат като празни.")
                                             .arg(kMaxSharedChars)
                                             .arg(kMaxSharedStrings));
                    break;
                }
                // Empty strings are appended as well; leaving one out would shift the index of
                // every later string.
                pkg->strings.append(text);
            } else if (n == u"rPh" && phonetic > 0) {
                --phonetic;
            }
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    noteRefusal(&pkg->notes, name, part);
}

// A missing or unreadable attribute gives 0, the same as a written 0, so callers must be content
// with 0 as the default.
int intAttribute(const QXmlStreamAttributes &a, QLatin1String name)
{
    bool ok = false;
    const int v = a.value(name).toInt(&ok);
    return ok ? v : 0;
}

// A custom format code that shows a day or a time.
bool isDateCode(QString code)
{
    // Literal text and bracketed parts are removed before the search, as their letters are not
    // date fields: 0" days" leaves 0, and [Red]0.00 leaves 0.00, although both contain a d.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"?"));
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]?"));
    static const QRegularExpression parts(QStringLiteral("(?i)[dy]|h{1,2}:m"));
    code.remove(quoted);
    code.remove(bracketed);
    return !code.isEmpty() && parts.match(code).hasMatch();
}

// Codes for number formats that a file refers to by id alone, without a numFmt element. Ids 37 and
// 38 share the code of 3, and 39 and 40 that of 4. Ids not listed give an empty code, which means
// general.
QString builtInFormat(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
    case 37:
    case 38:
        return QStringLiteral("#,##0");
    case 4:
    case 39:
    case 40:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    default:
        return {};
    }
}

// Gathers the custom codes and the format id of each cell style first, then joins them after the
// walk, so the result does not depend on which comes first in the part.
void readStyles(const ZipReader &zip, Package *pkg)
{
    const QString name = QStringLiteral("xl/styles.xml");
    const auto stream = zip.stream(name);
    XmlPart part(stream.get());
    QXmlStreamReader &xml = part.xml;
    QHash<int, QString> custom;
    QList<int> ids;
    int inCellXfs = 0;
    while (!xml.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView n = xml.name();
            if (n == u"numFmt") {
                const QXmlStreamAttributes a = xml.attributes();
                custom.insert(intAttribute(a, QLatin1String("numFmtId")), a.value(QLatin1String("formatCode")).toString());
            } else if (n == u"cellXfs") {
                // xf elements also occur in cellStyleXfs. Counting only those inside cellXfs keeps
                // the list aligned with the cells' style indexes.
                ++inCellXfs;
            } else if (n == u"xf" && inCellXfs > 0) {
                ids.append(intAttribute(xml.attributes(), QLatin1String("numFmtId")));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"cellXfs" && inCellXfs > 0)
                --inCellXfs;
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    noteRefusal(&pkg->notes, name, part);
    pkg->styles.reserve(ids.size());
    for (int id : std::as_const(ids)) {
        StyleInfo s;
        const QString code = custom.value(id);
        // Built-in date and time ids are known by number, custom ones by their code. Id 14 gives a
        // date with no format, id 2 without a custom code gives "0.00", and id 164 defined as
        // "0.000" gives that code and no date.
        s.date = (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || isDateCode(code);
        if (!s.date)
            s.format = code.isEmpty() ? builtInFormat(id) : code;
        pkg->styles.append(s);
    }
}

// Maps relationship ids to part names inside the ZIP. Targets are relative to the xl folder unless
// they begin with a slash: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
// "xl/worksheets/sheet1.xml".
QHash<QString, QString> readRelationships(const ZipReader &zip, QStringList *notes)
{
    const QString name = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto stream = zip.stream(name);
    XmlPart part(stream.get());
    QXmlStreamReader &xml = part.xml;
    QHash<QString, QString> targets;
    while (!xml.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = a.value(QLatin1String("Target")).toString();
            targets.insert(a.value(QLatin1String("Id")).toString(),
                           target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target);
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    noteRefusal(notes, name, part);
    return targets;
}

// A sheet as the workbook part lists it. The part name is empty when the relationship id has no
// target; readPackage then keeps the sheet without cells.
struct ListedSheet
{
    QString name;
    QString part;
    bool hidden = false;
};

QList<ListedSheet> readSheetList(const ZipReader &zip, const QHash<QString, QString> &targets, QStringList *notes)
{
    const QString name = QStringLiteral("xl/workbook.xml");
    const auto stream = zip.stream(name);
    XmlPart part(stream.get());
    QXmlStreamReader &xml = part.xml;
    QList<ListedSheet> list;
    while (!xml.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
            // Tested before the append, so exactly kMaxBookSheets sheets are kept and the note
            // appears only if there is a further one.
            if (list.size() >= kMaxBookSheets) {
                addNote(notes, QStringLiteral("Книгата има над %1 листа — прочетени са първите %1.").arg(kMaxBookSheets));
                break;
            }
            const QXmlStreamAttributes a = xml.attributes();
            QString id;
            // The usual prefix is tried by its literal name first; a file that binds another
            // prefix to the relationships namespace is served by the lookup below.
            for (const QXmlStreamAttribute &attr : a) {
                if (attr.qualifiedName() == u"r:id") {
                    id = attr.value().toString();
                    break;
                }
            }
            if (id.isEmpty())
                id = a.value(kRelationshipsNs, QLatin1String("id")).toString();
            const QStringView state = a.value(QLatin1String("state"));
            list.append({a.value(QLatin1String("name")).toString(), targets.value(id),
                         state == u"hidden" || state == u"veryHidden"});
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    noteRefusal(notes, name, part);
    return list;
}

// The column of a reference's letters (A = 0); -1 when it is no reference
// of the form "^([A-Z]+)(\d+)$", -2 past XFD.
int referenceColumn(QStringView r)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < r.size() && r.at(i) >= u'A' && r.at(i) <= u'Z') {
        // Letters are base-26 digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, returned as the
        // 0-based column 27.
        col = col * 26 + (r.at(i).unicode() - u'A' + 1);
        if (col > kMaxCol + 1)
            col = kMaxCol + 2; // stays past the end without overflowing
        ++i;
    }
    // Letters alone, digits alone and an empty reference all fail the form; startCell then places
    // the cell by position.
    if (i == 0 || i == r.size())
        return -1;
    for (qsizetype j = i; j < r.size(); ++j) {
        // isDigit also accepts the digits of other scripts, so the second test limits the row part
        // to ASCII.
        if (!r.at(j).isDigit() || r.at(j).unicode() > 127)
            return -1;
    }
    // The range is judged only after the whole form has matched, so a long word without a row
    // number is -1 and not -2. The difference matters: startCell replaces -1 with the next free
    // column, but ends the walk on -2.
    return col > kMaxCol + 1 ? -2 : int(col - 1);
}

// The written formula of a shared group and the cell it was written for. Other cells of the group
// get this text shifted by their distance from that cell.
struct Anchor
{
    QString text;
    int row = 0;
    int col = 0;
};

// Walks one sheet part into a sheet, counting the book's stored cells.
class SheetWalk
{
public:
    // Keeps references to all three arguments, so they must outlive the walk. The cell counter
    // belongs to the whole book and passes from sheet to sheet, while one SheetWalk serves a
    // single sheet.
    SheetWalk(const Package &pkg, BookSheet *sheet, int *bookCells)
        : m_pkg(pkg)
        , m_sheet(sheet)
        , m_bookCells(bookCells)
    {
    }

    // Done also covers a walk ended early by damage or by an address outside the sheet; reading
    // goes on with the next sheet. CellLimit ends the reading of the whole book.
    enum class End { Done, CellLimit };

    End walk(const ZipReader &zip, const QString &partName, QStringList *notes)
    {
        // The stream must be declared before the XmlPart that reads from it, so that it is
        // destroyed after it.
        const auto stream = zip.stream(partName);
        XmlPart part(stream.get());
        const End end = walk(part, notes);
        // A refusal is looked at before the XML error, so a sheet gets one of the two notes and
        // not both.
        const QString why = part.refusal();
        if (!why.isEmpty()) {
            addNote(notes, (stream->tooLarge() ? QStringLiteral("Листът „%1“ не е прочетен: %2")
                                               : QStringLiteral("Листът „%1“ не е прочетен изцяло: %2"))
                               .arg(m_sheet->name, why));
        } else if (part.xml.hasError() && part.xml.characterOffset() > 0) {
            // Damaged XML ends the walk; what was read before it stays, and
            // the note says how much that is. A missing (empty) part is no
            // damage: it contributes nothing.
            addNote(notes, m_sheet->rows < 1
                               ? QStringLiteral("Листът „%1“ е повреден (грешка в XML) — от него не е прочетена "
                                                "нито една клетка.")
                                     .arg(m_sheet->name)
                               : QStringLiteral("Листът „%1“ е повреден (грешка в XML) — прочетен е само обхватът "
                                                "A1:%2.")
                                     .arg(m_sheet->name, cellName(m_sheet->rows, std::max(m_sheet->cols - 1, 0))));
        }
        return end;
    }

    // Start elements set the position and collect texts into the members; the end of a c element
    // turns them into a stored cell. Since storing waits for that end, f and v may come in either
    // order, and a cell cut off by damage is not stored half read.
    End walk(XmlPart &part, QStringList *notes)
    {
        QXmlStreamReader &xml = part.xml;
        while (!xml.atEnd()) {
            const auto token = part.next();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView n = xml.name();
                if (n == u"c") {
                    if (!startCell(xml.attributes(), notes))
                        return End::Done;
                } else if (m_inCell && n == u"f") {
                    const QXmlStreamAttributes a = xml.attributes();
                    m_hasFormula = true;
                    m_shared = a.value(QLatin1String("t")) == u"shared";
                    m_group = a.value(QLatin1String("si")).toString();
                    // f and v replace their buffer, while t below adds to it, because an inline
                    // string can be split into runs: "ab" and "cd" must give "abcd".
                    m_formula.truncate(0);
                    part.appendText(&m_formula, kMaxCellChars);
                } else if (m_inCell && n == u"v") {
                    m_value.truncate(0);
                    part.appendText(&m_value, kMaxCellChars);
                } else if (m_inCell && n == u"t") {
                    part.appendText(&m_value, kMaxCellChars);
                } else if (n == u"row") {
                    if (!startRow(xml.attributes(), notes))
                        return End::Done;
                } else if (n == u"mergeCell") {
                    // Past the limit only further merges are dropped; the walk itself continues.
                    if (m_sheet->merges.size() >= kMaxSheetMerges) {
                        addNote(notes, QStringLiteral("Листът „%1“ има над %2 слети области — прочетени са първите %2.")
                                           .arg(m_sheet->name)
                                           .arg(kMaxSheetMerges));
                    } else {
                        m_sheet->merges.append(xml.attributes().value(QLatin1String("ref")).toString());
                    }
                } else if (n == u"col") {
                    columnWidths(xml.attributes());
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (m_inCell && xml.name() == u"c") {
                    m_inCell = false;
                    if (!finishCell())
                        return End::CellLimit;
                }
            } else if (token == QXmlStreamReader::Invalid) {
                break;
            }
        }
        return End::Done;
    }

private:
    void outside(const QString &what, QStringList *notes)
    {
        // The address comes from the file and may be of any length, so only its first 40
        // characters go into the note.
        addNote(notes, QStringLiteral("Листът „%1“ е прочетен само до адрес извън A1:XFD1048576 („%2“).")
                           .arg(m_sheet->name, what.left(40)));
    }

    bool startRow(const QXmlStreamAttributes &a, QStringList *notes)
    {
        const QStringView r = a.value(QLatin1String("r"));
        bool ok = false;
        const qint64 n = r.toLongLong(&ok);
        // A row without a usable number follows the one before it: after row 5 it is row 6. The
        // sum is kept in 64 bits so that a huge number reaches the range check below before it is
        // narrowed to int.
        const qint64 row = ok && n >= 1 ? n : qint64(m_row) + 1;
        // A row past the sheet's last one would collide with other cells'
        // keys: the walk ends there.
        if (row > kMaxRow) {
            outside(r.isEmpty() ? QString::number(row) : r.toString(), notes);
            return false;
        }
        m_row = int(row);
        // Cells without a reference are counted from the row's start, so each row must reset this.
        m_nextCol = 0;
        return true;
    }

    // Sets the position and clears what the previous cell left in the members. Only the column is
    // taken from the reference; the row is that of the enclosing row element.
    bool startCell(const QXmlStreamAttributes &a, QStringList *notes)
    {
        const QStringView r = a.value(QLatin1String("r"));
        int col = referenceColumn(r);
        // A cell without a usable reference stands right of the one before it: after C5 it is
        // column D.
        if (col == -1)
            col = m_nextCol;
        // Either a reference past XFD (-2) or a counted position that ran over the edge. The -2
        // case always has a reference text, so colLetters is called only for a counted column.
        if (col < 0 || col > kMaxCol) {
            outside(r.isEmpty() ? colLetters(col) + QString::number(m_row) : r.toString(), notes);
            return false;
        }
        m_col = col;
        m_nextCol = col + 1;
        const QStringView type = a.value(QLatin1String("t"));
        // A missing type, n and anything unknown become Other, which finishCell reads as a number
        // where it can and as text otherwise.
        m_type = type == u"s" ? Type::Shared
            : type == u"str" || type == u"inlineStr" ? Type::Text
            : type == u"b"                          ? Type::Bool
            : type == u"e"                          ? Type::Error
                                                    : Type::Other;
        bool ok = false;
        m_style = a.value(QLatin1String("s")).toInt(&ok);
        if (!ok)
            m_style = 0;
        // Emptied, not released: most cells' texts are not kept.
        m_value.truncate(0);
        m_formula.truncate(0);
        m_hasFormula = false;
        m_shared = false;
        m_group.clear();
        m_inCell = true;
        return true;
    }

    // False when the book's cell limit stops the walk.
    bool finishCell()
    {
        if (m_row < 1)
            return true; // a cell outside any row
        const quint64 key = cellKey(m_row, m_col);
        Cell cell;
        bool grouped = false;
        // Three cases: an ordinary formula is taken as written; a shared one with text becomes its
        // group's anchor; a shared one without text is derived from the anchor. With the anchor C2
        // holding A2*2, cell C4 is shifted by 2 rows and 0 columns and gets A4*2.
        if (m_hasFormula) {
            if (!m_shared) {
                cell.formula = m_formula;
            } else if (!m_formula.isEmpty()) {
                m_anchors.insert(m_group, {m_formula, m_row, m_col});
                cell.formula = m_formula;
                grouped = true;
            } else {
                // The anchor must have come earlier in the part. If it has not, the cell keeps its
                // stored value but gets neither formula nor group.
                const auto it = m_anchors.constFind(m_group);
                if (it != m_anchors.cend()) {
                    cell.formula = shiftFormula(it->text, m_row - it->row, m_col - it->col);
                    grouped = true;
                }
            }
        }
        if (m_type == Type::Shared) {
            bool ok = false;
            const int index = m_value.toInt(&ok);
            // An unreadable or out-of-range index gives empty text, as happens for strings cut by
            // the limits in readSharedStrings.
            cell.value = Value::str(ok && index >= 0 && index < m_pkg.strings.size() ? m_pkg.strings.at(index) : QString());
        } else if (m_type == Type::Text) {
            cell.value = Value::str(m_value);
        } else if (m_type == Type::Bool) {
            cell.value = Value::boolean(m_value == u"1");
        } else if (m_type == Type::Error) {
            cell.value = Value::error(m_value);
        } else if (!m_value.isEmpty()) {
            // The style matters in this branch alone; texts, booleans and errors carry no format.
            // Content that does not parse as a number is kept as text and is never marked as a
            // date.
            bool ok = false;
            const double n = m_value.toDouble(&ok);
            cell.value = ok ? Value::num(n) : Value::str(m_value);
            // A style index outside the list leaves the cell general. This is so for every cell in
            // readSheetXml, whose package has no styles.
            const bool known = m_style >= 0 && m_style < m_pkg.styles.size();
            if (known) {
                cell.format = m_pkg.styles.at(m_style).format;
                cell.date = ok && m_pkg.styles.at(m_style).date;
            }
        }
        // Cells that carry only formatting are not stored, so they neither use up the book's limit
        // nor stretch rows and cols. A formula without a stored value is kept.
        if (cell.value.kind == Value::Empty && cell.formula.isEmpty())
            return true;
        // An address may occur twice; the later cell wins. The replaced one is not counted again,
        // and its formula is taken off the count first: with 5 formulas, a plain value leaves 4,
        // and a new formula brings it back to 5.
        const auto existing = m_sheet->cells.constFind(key);
        const bool replaces = existing != m_sheet->cells.cend();
        if (!replaces) {
            // Only a new address can hit the limit. It returns before the sheet is touched, so the
            // counter and the stored cells stay in step.
            if (*m_bookCells >= kMaxBookCells)
                return false;
            ++*m_bookCells;
        } else if (!existing->formula.isEmpty()) {
            --m_sheet->formulas;
        }
        // Every member of a group is recorded, but only the cell that carries the formula text
        // becomes the group's anchor.
        if (grouped) {
            m_sheet->sharedGroup.insert(key, m_group);
            if (!m_formula.isEmpty())
                m_sheet->sharedAnchor.insert(m_group, key);
        }
        if (!cell.formula.isEmpty())
            ++m_sheet->formulas;
        m_sheet->cells.insert(key, cell);
        m_sheet->rows = std::max(m_sheet->rows, m_row);
        // Columns are 0-based, so the count is one more: a cell in column 27 gives 28.
        m_sheet->cols = std::max(m_sheet->cols, m_col + 1);
        return true;
    }

    // Spreads one col element over the columns it covers. A missing min or max reads as 0 and is
    // refused by the range test.
    void columnWidths(const QXmlStreamAttributes &a)
    {
        const int min = intAttribute(a, QLatin1String("min"));
        const int max = intAttribute(a, QLatin1String("max"));
        bool ok = false;
        const double width = a.value(QLatin1String("width")).toDouble(&ok);
        // Written as a negated comparison so that a NaN width is refused too.
        if (!ok || !(width > 0) || max < min || min < 1)
            return;
        // One element may span the whole sheet, so at most 201 columns are filled: min 1 and max
        // 16384 give the 0-based columns 0 to 200.
        const int last = std::min({max, min + 200, kMaxCol + 1});
        for (int c = min; c <= last; ++c)
            m_sheet->widths.insert(c - 1, width);
    }

    const Package &m_pkg;
    BookSheet *m_sheet;
    int *m_bookCells;
    // Group ids count within one sheet; a new SheetWalk starts with no anchors.
    QHash<QString, Anchor> m_anchors;
    // 0 means that no row has started; finishCell ignores cells met in that state.
    int m_row = 0;
    int m_nextCol = 0;
    int m_col = 0;
    bool m_inCell = false;
    enum class Type { Other, Shared, Text, Bool, Error };
    Type m_type = Type::Other;
    int m_style = 0;
    QString m_value;
    QString m_formula;
    bool m_hasFormula = false;
    bool m_shared = false;
    QString m_group;
};

} // namespace

int BookData::sheetIndex(const QString &name) const
{
    // Only the argument is trimmed; the sheets' own names are compared as stored.
    const QString wanted = name.trimmed();
    for (int i = 0; i < sheets.size(); ++i) {
        if (sheets.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Strings and styles must be read before the sheets, because cells refer to both by index, and
// relationships before the sheet list, which resolves its ids through them. A package that cannot
// be opened or lists no sheets is the only failure; everything else ends up in the note.
BookData readPackage(const ZipReader &zip)
{
    BookData book;
    if (!zip.isOpen()) {
        book.error = QStringLiteral("Файлът не може да бъде отворен като .xlsx.");
        return book;
    }
    Package pkg;
    readSharedStrings(zip, &pkg);
    readStyles(zip, &pkg);
    const QHash<QString, QString> targets = readRelationships(zip, &pkg.notes);
    const QList<ListedSheet> list = readSheetList(zip, targets, &pkg.notes);
    if (list.isEmpty()) {
        book.error = QStringLiteral("Невалиден .xlsx (няма листове).");
        return book;
    }
    int cells = 0;
    QString limitNote;
    for (const ListedSheet &listed : list) {
        BookSheet sheet;
        sheet.name = listed.name;
        sheet.hidden = listed.hidden;
        // A sheet without a part and a chart sheet hold no cells to read, but both are still
        // appended below, so positions match the workbook's list.
        if (!listed.part.isEmpty() && !listed.part.contains(QLatin1String("chartsheets"))) {
            SheetWalk walk(pkg, &sheet, &cells);
            if (walk.walk(zip, listed.part, &pkg.notes) == SheetWalk::End::CellLimit) {
                limitNote = QStringLiteral("Файлът е много голям — прочетени са първите %1 клетки.").arg(kMaxBookCells);
                // The sheet that met the limit is kept with the cells it has; the sheets after it
                // are left out of the book.
                book.sheets.append(sheet);
                break;
            }
        }
        book.sheets.append(sheet);
    }
    // Put first, since it concerns the whole book and not a single part.
    if (!limitNote.isEmpty())
        pkg.notes.prepend(limitNote);
    book.note = pkg.notes.join(QLatin1Char(' '));
    book.ok = true;
    return book;
}

// The empty package means that shared string indexes give empty text and no number is marked as a
// date. The cell limit applies to this sheet alone, and note may be null.
BookSheet readSheetXml(const QByteArray &xml, QString *note)
{
    const Package pkg;
    BookSheet sheet;
    int cells = 0;
    QStringList notes;
    XmlPart part(xml);
    SheetWalk walk(pkg, &sheet, &cells);
    (void)walk.walk(part, &notes);
    const QString why = part.refusal();
    if (!why.isEmpty())
        notes << why;
    if (note)
        *note = notes.join(QLatin1Char(' '));
    return sheet;
}

QString cellText(const Cell &cell, bool decimalComma)
{
    const double x = cell.value.number;
    // Serials beyond any calendar are shown as numbers.
    if (!cell.date || cell.value.kind != Value::Number || !std::isfinite(x) || std::fabs(x) > 1e8)
        return cell.value.display(cell.format, decimalComma);
    qint64 days = qint64(std::trunc(x));
    const double fraction = x - double(days);
    // Day 0 is 30.12.1899 because Excel counts a 29.02.1900 that never existed; with this origin,
    // serials from 61 (01.03.1900) on fall on the right date.
    const QDate origin(1899, 12, 30);
    if (fraction < 1e-9)
        return origin.addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
    // Rounded to the nearest second, because a binary fraction often falls just short of the
    // intended time, which would then show a minute too early.
    qint64 seconds = qint64(fraction * 86400.0 + 0.5);
    // Rounding up to midnight is the next day's midnight.
    if (seconds >= 86400) {
        // For 45000.999999 the rounding gives 86400 seconds, so the text becomes 00:00 on the day
        // of serial 45001.
        seconds -= 86400;
        ++days;
    }
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return time;
    return origin.addDays(days).toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time;
}

} // namespace xl
