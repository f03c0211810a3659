/*
 * Streams a book's view as one XML document, into a save file or into memory. A ZmqWriter works in
 * two steps: load reads the drawings for page sizes and works out the calibration lines, and
 * write, which depends on those results, puts everything out in one pass. While write goes through
 * the pages, the view's callback hands its markups back to markup(), which takes the page from
 * m_page and so works only inside that loop. The drawings' Base64 goes past the XML writer
 * straight to the same device, so the order of the two kinds of output matters.
 */
#include "domains/kol/zmqwriter.h"

#include "core/fileio.h"
#include "domains/kol/zmq.h"
#include "formats/pdfdocument.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {
namespace zmqwriter {

const QString kNilId = QStringLiteral("00000000-0000-0000-0000-000000000000");
// Base64 of a drawing goes out in pieces of this many bytes (a multiple of
// three, so the pieces join without padding in between).
constexpr qint64 kChunk = 3 * 64 * 1024;
// Beyond this magnitude every double is a whole number.
constexpr double kWhole = 9007199254740992.0; // 2^53

// The ids are random, so writing the same book twice does not give identical bytes.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString missingDrawing(const QString &file)
{
    return QStringLiteral("Чертежът „%1“ липсва в поръчката.").arg(file);
}

} // namespace zmqwriter
} // namespace

// Examples: 2.5 becomes "2.5000000000" and then "2.5", while 3.0000000000001 is within 1e-12 of 3
// and becomes "3".
QString zmqNumber(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    // Whole already: the rounding below would convert out of range.
    if (std::fabs(x) >= zmqwriter::kWhole)
        return QString::number(x, 'f', 0);
    const double r = std::round(x);
    // The integer conversion also removes the sign of a minus zero.
    if (std::fabs(x - r) < 1e-12)
        return QString::number(qint64(r));
    QString s = QString::number(x, 'f', 10);
    // The text has a decimal point at this stage, so the loop stops there and cannot eat the zeros
    // of the whole part. 10.00000000001 gives "10.0000000000", then "10." and at last "10".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative value such as -0.00000000001 is rounded to "-0.0000000000" and stripped to
    // "-0".
    return s == u"-0" ? QStringLiteral("0") : s;
}

// Replaces single code units in a copy, so the length of the text does not change.
QString zmqText(const QString &text)
{
    QString out = text;
    const qsizetype n = out.size();
    QChar *c = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        // A complete surrogate pair is one valid character. Both halves are skipped, or the second
        // would be taken for a lone surrogate on the next turn.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(c[i + 1].unicode())) {
            ++i;
            continue;
        }
        const bool control = u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D;
        if (control || QChar::isSurrogate(u) || u == 0xFFFE || u == 0xFFFF)
            c[i] = QLatin1Char(' ');
    }
    return out;
}

// Non-finite values are shown as zero. With two decimals -0.004 gives "-0.00" and loses its sign,
// while -0.006 gives "-0.01" and keeps it.
QString zmqFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', decimals);
    // "-0.00": a negative value that rounds to zero.
    if (s.startsWith(QLatin1Char('-'))
        && std::all_of(s.cbegin() + 1, s.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        s.remove(0, 1);
    return s;
}

// The colour's own alpha is masked out and the two hex digits in `alpha` are put first: 0x2B5797
// with "33" gives "#332B5797".
QString zmqColor(QRgb color, const char *alpha)
{
    return QStringLiteral("#%1%2")
        .arg(QLatin1String(alpha))
        .arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .toUpper();
}

// Finds the sheet of each page and sizes the per-page lists, whose entries stay zero until load
// fills them. The time is taken once, so all markups of a file carry the same CreatedOn. The sheet
// pointers lead into the book's own list, which must not change while the writer is in use.
ZmqWriter::ZmqWriter(const ZmqBook &book, const QString &title)
    : m_book(book)
    , m_title(title)
    , m_time(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
{
    const qsizetype n = book.pages.size();
    // A page names its sheet by the id as stored; the book's own lookup
    // (trimmed, case ignored) is the fallback.
    for (const ZmqPage &page : book.pages) {
        // All sheets are searched for the exact id before the loose comparison starts. With sheets
        // "A1" and "a1", in that order, page "a1" thus gets the second and not the first.
        const Sheet *found = nullptr;
        for (const Sheet &s : *book.sheets) {
            if (s.id == page.sheet) {
                found = &s;
                break;
            }
        }
        for (const Sheet &s : *book.sheets) {
            if (found)
                break;
            if (s.id.trimmed().compare(page.sheet.trimmed(), Qt::CaseInsensitive) == 0)
                found = &s;
        }
        // A page without a sheet adds a null, which keeps this list in step with the page indexes.
        m_pageSheets << found;
    }
    m_sizes = QList<QSizeF>(n, QSizeF(0, 0));
    m_rotations.resize(n);
    m_calibrations.resize(n);
}

// Has to succeed before write is called. A failure stops at the first drawing that cannot be read
// and clears m_drawings, so no partial set remains.
bool ZmqWriter::load(const QHash<QString, QString> &files, QString *error)
{
    m_drawings.clear();
    for (const Sheet &sheet : *m_book.sheets) {
        // Several sheets can come from one PDF; it is read and embedded once, under its file name.
        if (m_drawings.contains(sheet.file))
            continue;
        const QString path = files.value(sheet.file);
        QFile file;
        if (path.isEmpty() || !openRegularFile(&file, path)) {
            m_drawings.clear();
            zmqwriter::setError(error, zmqwriter::missingDrawing(sheet.file));
            return false;
        }
        // The bytes are held only while the engine reads the page sizes.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_drawings.clear();
            zmqwriter::setError(error, zmqwriter::missingDrawing(sheet.file));
            return false;
        }
        PdfDocument pdf;
        if (!pdf.openData(bytes, error)) {
            m_drawings.clear();
            return false;
        }
        // Size and time of change are noted so that writeFiles can tell whether the file on disk
        // is still the one measured here.
        m_drawings.insert(sheet.file, Drawing{zmqwriter::newId(), path, bytes.size(), QFileInfo(file).lastModified()});
        // All pages that come from this drawing are measured now, because the document is closed
        // at the end of the turn.
        for (int p = 0; p < m_book.pages.size(); ++p) {
            const Sheet *s = pageSheet(p);
            if (!s || s->file != sheet.file)
                continue;
            // A sheet counts its pages from 1, the PDF engine from 0. When the engine reports no
            // such page, the size stays 0 × 0.
            const PageInfo info = pdf.pageInfo(s->page - 1);
            if (info.page >= 0) {
                m_sizes[p] = info.size;
                m_rotations[p] = info.rotation;
            }
        }
    }
    for (int p = 0; p < m_book.pages.size(); ++p) {
        const Sheet *s = pageSheet(p);
        const double m = s ? s->mpp : 0;
        // Written as a negation so that NaN is caught too. A page without a usable scale keeps
        // real at 0, which the later code reads as "no calibration".
        if (!(m > 0) || !std::isfinite(m))
            continue;
        ZmqCalibration &c = m_calibrations[p];
        const double w = m_sizes.at(p).width();
        const double h = m_sizes.at(p).height();
        // The line covers about 30 % of the page width, rounded down to whole metres but at least
        // 1 m. With 0.02 m per unit and a width of 842, 0.02 * 842 * 0.3 = 5.052 gives 5 m, which
        // is 5 / 0.02 = 250 units, drawn from x = 20 to x = 270.
        c.real = std::max(std::floor(m * w * 0.3), 1.0);
        c.pdf = c.real / m;
        c.x1 = 20;
        c.y1 = c.y2 = std::max(h - 20, 10.0);
        c.x2 = 20 + c.pdf;
    }
    return true;
}

// For texts that come from the book or the user. The XML writer escapes markup characters, but
// characters that XML forbids have to be replaced first. Fixed words and numbers are written
// directly.
void ZmqWriter::attribute(const QString &name, const QString &value)
{
    m_xml.writeAttribute(name, zmqText(value));
}

// A false result with *error left empty means that the device or the XML writer failed; the
// callers then use their own general sentence.
bool ZmqWriter::write(QIODevice *device, QString *error)
{
    // The byte-order mark goes out before the XML writer gets the device, since it has to stand in
    // front of the XML declaration.
    if (device->write("\xEF\xBB\xBF", 3) != 3)
        return false;
    m_xml.setDevice(device);
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(2);
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("QuantitiesDocument"));
    m_xml.writeAttribute(QStringLiteral("FormatVersion"), QStringLiteral("1"));
    attribute(QStringLiteral("Title"), m_title);
    m_xml.writeAttribute(QStringLiteral("LastUsedToolTemplateId"), zmqwriter::kNilId);
    writePages();
    m_xml.writeStartElement(QStringLiteral("Markups"));
    // The loop runs on the member because beginMarkup reads it for the page number and the drawing
    // name of each markup.
    for (m_page = 0; m_page < m_book.pages.size(); ++m_page) {
        if (m_calibrations.at(m_page).real > 0)
            writeCalibrationMarkup(m_page);
        if (m_book.markups)
            m_book.markups(*this, m_book.pages.at(m_page));
        // Checked after each page, so a device that fails ends the work early instead of after the
        // whole book.
        if (m_xml.hasError())
            return false;
    }
    m_xml.writeEndElement();
    writeColumns();
    m_xml.writeEmptyElement(QStringLiteral("ToolTemplates"));
    writeMarks();
    writeEstimate();
    // The drawings come last, when the rest of the document is already on the device.
    if (!writeFiles(device, error))
        return false;
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
    return !m_xml.hasError();
}

// Writes the Pages list and then the Calibrations list. Both number a page by its index plus 1,
// the same number that the markups carry.
void ZmqWriter::writePages()
{
    m_xml.writeStartElement(QStringLiteral("Pages"));
    for (int p = 0; p < m_book.pages.size(); ++p) {
        const ZmqPage &page = m_book.pages.at(p);
        const Sheet *sheet = pageSheet(p);
        m_xml.writeEmptyElement(QStringLiteral("Page"));
        m_xml.writeAttribute(QStringLiteral("Number"), QString::number(p + 1));
        // Must be the id under which writeFiles embeds the drawing. A page without a sheet gets an
        // empty id, source page 0 and no source.
        m_xml.writeAttribute(QStringLiteral("FileId"), sheet ? m_drawings.value(sheet->file).id : QString());
        // Stored counted from 0, while sheets count from 1. The subtraction is done in 64 bits.
        m_xml.writeAttribute(QStringLiteral("SourcePage"), QString::number(sheet ? qint64(sheet->page) - 1 : 0));
        attribute(QStringLiteral("Source"), sheet ? sheet->file : QString());
        attribute(QStringLiteral("Name"), page.title);
        m_xml.writeAttribute(QStringLiteral("Width"), zmqNumber(m_sizes.at(p).width()));
        m_xml.writeAttribute(QStringLiteral("Height"), zmqNumber(m_sizes.at(p).height()));
        m_xml.writeAttribute(QStringLiteral("Rotation"), QString::number(m_rotations.at(p)));
        m_xml.writeAttribute(QStringLiteral("IsTrimmed"), QStringLiteral("false"));
        for (const char *trim : {"TrimX", "TrimY", "TrimWidth", "TrimHeight"})
            m_xml.writeAttribute(QLatin1String(trim), QStringLiteral("0"));
    }
    m_xml.writeEndElement();
    m_xml.writeStartElement(QStringLiteral("Calibrations"));
    for (int p = 0; p < m_book.pages.size(); ++p) {
        const ZmqCalibration &c = m_calibrations.at(p);
        if (!(c.real > 0))
            continue;
        m_xml.writeEmptyElement(QStringLiteral("Calibration"));
        m_xml.writeAttribute(QStringLiteral("PageNumber"), QString::number(p + 1));
        m_xml.writeAttribute(QStringLiteral("PdfDistance"), zmqNumber(c.pdf));
        m_xml.writeAttribute(QStringLiteral("RealDistance"), zmqNumber(c.real));
        m_xml.writeAttribute(QStringLiteral("Unit"), QStringLiteral("m"));
    }
    m_xml.writeEndElement();
}

// Writes the start tag and its attributes only. The element stays open: the caller adds the
// children and has to close it. No child may be written before the last attribute, since the XML
// writer accepts attributes only directly after the start tag.
void ZmqWriter::beginMarkup(const QString &type, const QString &subject, const QString &unit,
                            const QString &text, double height, const ZmqMarkupExtras &extras)
{
    m_xml.writeStartElement(QStringLiteral("Markup"));
    m_xml.writeAttribute(QStringLiteral("Id"), zmqwriter::newId());
    m_xml.writeAttribute(QStringLiteral("PageNumber"), QString::number(m_page + 1));
    m_xml.writeAttribute(QStringLiteral("Type"), type);
    attribute(QStringLiteral("Subject"), subject);
    m_xml.writeAttribute(QStringLiteral("Layer"), QStringLiteral("Default"));
    m_xml.writeAttribute(QStringLiteral("Space"), QString());
    attribute(QStringLiteral("DrawingName"), m_book.pages.at(m_page).title);
    m_xml.writeAttribute(QStringLiteral("Unit"), unit);
    m_xml.writeAttribute(QStringLiteral("UnitPrice"), QStringLiteral("0"));
    attribute(QStringLiteral("Text"), text);
    m_xml.writeAttribute(QStringLiteral("Height"), zmqNumber(height));
    // From here on an attribute without a value is left out instead of being written as 0 or
    // empty.
    if (extras.width > 0)
        m_xml.writeAttribute(QStringLiteral("Width"), zmqNumber(extras.width));
    if (extras.step > 0)
        m_xml.writeAttribute(QStringLiteral("Step"), zmqNumber(extras.step));
    // Only this direction is written; the other one shows by the attribute being absent.
    if (extras.along)
        m_xml.writeAttribute(QStringLiteral("Direction"), QStringLiteral("Along"));
    if (extras.timber)
        m_xml.writeAttribute(QStringLiteral("Material"), QStringLiteral("Timber"));
    else if (extras.steel)
        m_xml.writeAttribute(QStringLiteral("Material"), QStringLiteral("Steel"));
    if (extras.steel) {
        if (!extras.profile.isEmpty())
            attribute(QStringLiteral("Profile"), extras.profile);
        if (!extras.grade.isEmpty())
            attribute(QStringLiteral("Grade"), extras.grade);
        if (!extras.mark.isEmpty())
            attribute(QStringLiteral("Mark"), extras.mark);
        if (extras.density > 0)
            m_xml.writeAttribute(QStringLiteral("Density"), zmqNumber(extras.density));
    }
    m_xml.writeAttribute(QStringLiteral("IsVisible"), QStringLiteral("true"));
    m_xml.writeAttribute(QStringLiteral("ToolTemplateId"), zmqwriter::kNilId);
    m_xml.writeAttribute(QStringLiteral("CreatedOn"), m_time);
}

// The coordinates are written in the units of the drawing, without scaling. An empty outline still
// gives a Points element.
void ZmqWriter::writePoints(const QPolygonF &points)
{
    m_xml.writeStartElement(QStringLiteral("Points"));
    for (const QPointF &p : points) {
        m_xml.writeEmptyElement(QStringLiteral("P"));
        m_xml.writeAttribute(QStringLiteral("X"), zmqNumber(p.x()));
        m_xml.writeAttribute(QStringLiteral("Y"), zmqNumber(p.y()));
    }
    m_xml.writeEndElement();
}

// Line and fill share one colour; the line is opaque and the fill has alpha 33 hex, which is 51 of
// 255 or 20 %.
void ZmqWriter::writeStyle(QRgb color, int pointSize)
{
    m_xml.writeEmptyElement(QStringLiteral("Style"));
    m_xml.writeAttribute(QStringLiteral("StrokeColor"), zmqColor(color, "FF"));
    m_xml.writeAttribute(QStringLiteral("FillColor"), zmqColor(color, "33"));
    m_xml.writeAttribute(QStringLiteral("StrokeThickness"), QStringLiteral("2"));
    m_xml.writeAttribute(QStringLiteral("PointSize"), QString::number(pointSize));
}

// Shows on the page the same line that writePages lists as numbers: its two points lie c.pdf units
// apart and its quantity is c.real metres. Its custom values stay empty even when the book has
// columns.
void ZmqWriter::writeCalibrationMarkup(int page)
{
    const ZmqCalibration &c = m_calibrations.at(page);
    beginMarkup(QStringLiteral("Calibration"), QStringLiteral("Мащаб стр. %1").arg(page + 1),
                QStringLiteral("m"), QString(), 0, ZmqMarkupExtras());
    writePoints(QPolygonF({QPointF(c.x1, c.y1), QPointF(c.x2, c.y2)}));
    writeStyle(0xF59E0B, 7);
    m_xml.writeEmptyElement(QStringLiteral("Measurement"));
    m_xml.writeAttribute(QStringLiteral("Quantity"), zmqNumber(c.real));
    m_xml.writeAttribute(QStringLiteral("Length"), zmqNumber(c.real));
    m_xml.writeAttribute(QStringLiteral("Area"), QStringLiteral("0"));
    m_xml.writeAttribute(QStringLiteral("Count"), QStringLiteral("0"));
    m_xml.writeAttribute(QStringLiteral("Volume"), QStringLiteral("0"));
    m_xml.writeAttribute(QStringLiteral("Framing"), QStringLiteral("0"));
    m_xml.writeAttribute(QStringLiteral("MeasurementUnit"), QStringLiteral("m"));
    m_xml.writeAttribute(QStringLiteral("DisplayValue"), zmqFixed(c.real) + QStringLiteral(" m"));
    m_xml.writeTextElement(QStringLiteral("Notes"), QString());
    m_xml.writeEmptyElement(QStringLiteral("CustomValues"));
    m_xml.writeEndElement();
}

// Called by the view's callback for each markup of the current page. Shapes, holes and slope are
// left out when the markup has none; the other children are written for each markup.
void ZmqWriter::markup(const ZmqMarkup &m)
{
    beginMarkup(m.type, m.subject, m.unit, m.text, m.height, m.extras);
    writePoints(m.points);
    writeStyle(m.color, m.pointSize);
    m_xml.writeEmptyElement(QStringLiteral("Measurement"));
    m_xml.writeAttribute(QStringLiteral("Quantity"), zmqNumber(m.quantity));
    m_xml.writeAttribute(QStringLiteral("Length"), zmqNumber(m.length));
    m_xml.writeAttribute(QStringLiteral("Area"), zmqNumber(m.area));
    m_xml.writeAttribute(QStringLiteral("Count"), QString::number(m.count));
    m_xml.writeAttribute(QStringLiteral("Volume"), zmqNumber(m.volume));
    m_xml.writeAttribute(QStringLiteral("Framing"), zmqNumber(m.framing));
    m_xml.writeAttribute(QStringLiteral("MeasurementUnit"), m.unit);
    attribute(QStringLiteral("DisplayValue"), m.displayValue);
    // Text elements do not go through attribute(), so the characters have to be replaced here.
    m_xml.writeTextElement(QStringLiteral("Notes"), zmqText(m.notes));
    if (!m.shapes.isEmpty()) {
        m_xml.writeStartElement(QStringLiteral("RebarShapes"));
        for (const RebarShape &s : m.shapes) {
            m_xml.writeEmptyElement(QStringLiteral("Shape"));
            m_xml.writeAttribute(QStringLiteral("Position"), QString::number(s.position));
            m_xml.writeAttribute(QStringLiteral("Kind"), shapeKey(s.kind));
            m_xml.writeAttribute(QStringLiteral("A"), zmqNumber(s.a));
            m_xml.writeAttribute(QStringLiteral("B"), zmqNumber(s.b));
            m_xml.writeAttribute(QStringLiteral("C"), zmqNumber(s.c));
        }
        m_xml.writeEndElement();
    }
    if (!m.holes.isEmpty()) {
        m_xml.writeStartElement(QStringLiteral("Holes"));
        for (const QPolygonF &hole : m.holes) {
            // Each hole wraps a Points list of its own, which keeps its points apart from those of
            // the outline.
            m_xml.writeStartElement(QStringLiteral("Hole"));
            writePoints(hole);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }
    // Fields that do not belong to the slope's kind are written as 0. A ratio of 1:3 gives Rise 1,
    // Run 3 and Angle 0; an angle of 30 degrees gives 0, 0 and 30.
    if (m.slope) {
        m_xml.writeEmptyElement(QStringLiteral("Slope"));
        m_xml.writeAttribute(QStringLiteral("Kind"), m.slope->ratio ? QStringLiteral("Ratio") : QStringLiteral("Angle"));
        m_xml.writeAttribute(QStringLiteral("Rise"), zmqNumber(m.slope->ratio ? m.slope->rise : 0));
        m_xml.writeAttribute(QStringLiteral("Run"), zmqNumber(m.slope->ratio ? m.slope->run : 0));
        m_xml.writeAttribute(QStringLiteral("Angle"), zmqNumber(m.slope->ratio ? 0 : m.slope->degrees));
    }
    // Read without a null test, here and in writeColumns, so each view must set its columns, if
    // only to an empty list.
    const QList<ZmqColumn> &columns = *m_book.columns;
    if (columns.isEmpty()) {
        m_xml.writeEmptyElement(QStringLiteral("CustomValues"));
    } else {
        m_xml.writeStartElement(QStringLiteral("CustomValues"));
        for (int c = 0; c < columns.size(); ++c) {
            m_xml.writeEmptyElement(QStringLiteral("Value"));
            m_xml.writeAttribute(QStringLiteral("ColumnKey"), columns.at(c).key);
            // Past the end of the list value() gives an empty string, so a markup with fewer
            // values still has an entry for each column.
            attribute(QStringLiteral("Value"), m.values.value(c));
        }
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

// The key is what ties a column to the ColumnKey of the values; the id is new in each file.
void ZmqWriter::writeColumns()
{
    m_xml.writeStartElement(QStringLiteral("CustomColumns"));
    for (const ZmqColumn &c : *m_book.columns) {
        m_xml.writeEmptyElement(QStringLiteral("Column"));
        m_xml.writeAttribute(QStringLiteral("Id"), zmqwriter::newId());
        m_xml.writeAttribute(QStringLiteral("Key"), c.key);
        attribute(QStringLiteral("Header"), c.header);
        m_xml.writeAttribute(QStringLiteral("Kind"), c.kind);
        attribute(QStringLiteral("Formula"), c.formula);
        m_xml.writeAttribute(QStringLiteral("IsVisible"), QStringLiteral("true"));
    }
    m_xml.writeEndElement();
}

// The element exists only when the view has marks, which among the views in zmqbooks.cpp only the
// steel book fills.
void ZmqWriter::writeMarks()
{
    if (m_book.marks.isEmpty())
        return;
    m_xml.writeStartElement(QStringLiteral("SteelMarks"));
    for (const ZmqMark &mark : m_book.marks) {
        m_xml.writeEmptyElement(QStringLiteral("Mark"));
        attribute(QStringLiteral("Name"), mark.name);
        m_xml.writeAttribute(QStringLiteral("Count"), QString::number(mark.count));
        if (!mark.notes.isEmpty())
            attribute(QStringLiteral("Notes"), mark.notes);
    }
    m_xml.writeEndElement();
}

// The view may have no estimate at all; a null pointer and an estimate without sections both leave
// the element out.
void ZmqWriter::writeEstimate()
{
    if (!m_book.estimate || m_book.estimate->sections.isEmpty())
        return;
    m_xml.writeStartElement(QStringLiteral("Estimate"));
    for (const ks::Section &section : m_book.estimate->sections) {
        m_xml.writeStartElement(QStringLiteral("Section"));
        attribute(QStringLiteral("Name"), section.title);
        for (const ks::TemplateRow &row : section.rows) {
            m_xml.writeEmptyElement(QStringLiteral("Row"));
            m_xml.writeAttribute(QStringLiteral("Id"), zmqwriter::newId());
            attribute(QStringLiteral("Code"), row.code);
            attribute(QStringLiteral("Name"), row.name);
            attribute(QStringLiteral("Unit"), row.unit);
            attribute(QStringLiteral("Query"), row.query);
            // A negative number means that no decimals were set, while 0 is a real setting and is
            // written.
            if (row.decimals >= 0)
                m_xml.writeAttribute(QStringLiteral("Decimals"), QString::number(row.decimals));
            if (row.up)
                m_xml.writeAttribute(QStringLiteral("RoundUp"), QStringLiteral("true"));
            if (!row.note.trimmed().isEmpty())
                attribute(QStringLiteral("Note"), row.note);
        }
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

// Embeds the drawings that load noted, taking turns between the XML writer for the tags and the
// device for the content.
bool ZmqWriter::writeFiles(QIODevice *device, QString *error)
{
    m_xml.writeStartElement(QStringLiteral("Files"));
    for (auto it = m_drawings.cbegin(); it != m_drawings.cend(); ++it) {
        const Drawing &d = it.value();
        m_xml.writeStartElement(QStringLiteral("File"));
        m_xml.writeAttribute(QStringLiteral("Id"), d.id);
        attribute(QStringLiteral("Name"), it.key());
        m_xml.writeAttribute(QStringLiteral("Size"), QString::number(d.size));
        // Closes the start tag; the Base64 then goes to the device beside
        // the writer, which keeps nothing back.
        m_xml.writeCharacters(QString());
        if (m_xml.hasError())
            return false;
        QFile file;
        if (!openRegularFile(&file, d.path)) {
            zmqwriter::setError(error, zmqwriter::missingDrawing(it.key()));
            return false;
        }
        const QString changed = QStringLiteral("Чертежът „%1“ се промени по време на записа — запишете отново.")
                                    .arg(it.key());
        // Page sizes and the Size attribute are already written and describe the file as load saw
        // it. A drawing changed since then would contradict them, so the write is given up and the
        // user is asked to save again.
        if (file.size() != d.size || QFileInfo(file).lastModified() != d.modified) {
            zmqwriter::setError(error, changed);
            return false;
        }
        qint64 total = 0;
        while (!file.atEnd()) {
            // A full piece of 196608 bytes is a multiple of three and becomes 262144 characters
            // without padding, so the joined pieces read as one Base64 text. Only the last piece
            // may end in padding.
            const QByteArray chunk = file.read(zmqwriter::kChunk);
            if (chunk.isEmpty())
                break;
            total += chunk.size();
            const QByteArray base64 = chunk.toBase64();
            if (device->write(base64) != base64.size())
                return false;
        }
        // Catches a drawing that grew or shrank while it was being read, after the test above had
        // passed.
        if (file.error() != QFileDevice::NoError || total != d.size) {
            zmqwriter::setError(error, changed);
            return false;
        }
        // The XML writer still has File open and adds only the closing tag, behind the Base64
        // already on the device.
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
    return !m_xml.hasError();
}

// Loads the drawings before opening the target, so a missing drawing ends the call without any
// output. QSaveFile then collects the data in a temporary file and replaces the target only on
// commit.
bool zmqSave(const ZmqBook &book, const QHash<QString, QString> &files, const QString &title,
             const QString &path, QString *error)
{
    ZmqWriter writer(book, title);
    if (!writer.load(files, error))
        return false;
    const QString cannot =
        QStringLiteral("Файлът „%1“ не може да се запише.").arg(QFileInfo(path).fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        zmqwriter::setError(error, cannot);
        return false;
    }
    QString reason;
    if (!writer.write(&file, &reason)) {
        // Discards what was written so far, so the existing file stays. A reason given by write is
        // more exact than the general sentence and is preferred.
        file.cancelWriting();
        zmqwriter::setError(error, reason.isEmpty() ? cannot : reason);
        return false;
    }
    // Data still in the buffer is written out only now, so an error such as a full disk can first
    // show here.
    if (!file.commit()) {
        zmqwriter::setError(error, cannot);
        return false;
    }
    return true;
}

// Builds the same document in memory, drawings included, whose Base64 takes about 4/3 of their
// size. On failure the part already built is dropped and an empty array returned.
QByteArray zmqBytes(const ZmqBook &book, const QHash<QString, QString> &files, const QString &title,
                    QString *error)
{
    ZmqWriter writer(book, title);
    if (!writer.load(files, error))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (!writer.write(&buffer, &reason)) {
        zmqwriter::setError(error, reason.isEmpty() ? QStringLiteral("Файлът за количествата не може да се състави.") : reason);
        return {};
    }
    return bytes;
}

} // namespace kol
