// Reading the analyses of a Zamrik ".zm7" estimate: the priced rows with
// their resources, the folders as group paths, the hour price and rates.
// Folders are walked with a stack of our own and nest at most
// kZm7FolderDepth deep, so that a hostile file cannot exhaust the call stack or grow group
// texts without bound; Qt's entity-expansion limit stays as it is.
#include "domains/an/export.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace an {

namespace {

const QString kReadSep = QStringLiteral(" › ");
// Stands for "the folder being read" in the group of a row until that
// folder closes and puts its own path in its place.
const QString kHere = QString(QChar(1));
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

QString xsiType(const QXmlStreamReader &r)
{
    const QString t = r.attributes().value(kXsi, QStringLiteral("type")).toString();
    return t.isEmpty() ? r.attributes().value(QStringLiteral("xsi:type")).toString() : t;
}

// "RowModel", "CloneModel" …: a RowBase's type, else the element's name.
QString rowKind(const QXmlStreamReader &r)
{
    return r.name() == u"RowBase" ? xsiType(r) : r.name().toString();
}

QString elementText(QXmlStreamReader &r)
{
    return r.readElementText(QXmlStreamReader::IncludeChildElements);
}

// A fraction read as a percentage; 0.29 × 100 is 28.999999999999996, so
// the result is rounded to six decimals.
void readPercent(QXmlStreamReader &r, double *target)
{
    double v = 0;
    if (parseNumber(elementText(r), &v))
        *target = std::round(v * 100 * 1e6) / 1e6;
}

// Reads one rate element into the parameters when it is one; false leaves
// the element untouched.
bool readRate(QXmlStreamReader &r, Params &p)
{
    const QStringView name = r.name();
    if (name == u"WorkRate")
        readPercent(r, &p.labourPercent);
    else if (name == u"MaterialRate")
        readPercent(r, &p.materialsPercent);
    else if (name == u"MechanizationRate")
        readPercent(r, &p.machineryPercent);
    else if (name == u"Profit" && xsiType(r).isEmpty())
        readPercent(r, &p.profitPercent);
    else
        return false;
    return true;
}

// The document's rates block; a typed "Profit" wrapper is entered, any
// other element passed over.
void readRates(QXmlStreamReader &r, Params &p)
{
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            --depth;
            continue;
        }
        if (!r.isStartElement() || readRate(r, p))
            continue;
        if (r.name() == u"Profit")
            ++depth;
        else
            r.skipCurrentElement();
    }
}

void readResource(QXmlStreamReader &r, Analysis &a, Book &target)
{
    QString name, unit, type;
    double norm = 0, k = 1, price = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement())
            break;
        if (!r.isStartElement())
            continue;
        const QStringView n = r.name();
        if (n == u"ResourceName")
            name = elementText(r).simplified();
        else if (n == u"ResourceDimension")
            unit = elementText(r).trimmed();
        else if (n == u"Quantity")
            (void)parseNumber(elementText(r), &norm);
        else if (n == u"K")
            (void)parseNumber(elementText(r), &k);
        else if (n == u"UnitPrice")
            (void)parseNumber(elementText(r), &price);
        else if (n == u"ResourceType")
            type = elementText(r).trimmed();
        else
            r.skipCurrentElement();
    }
    Kind kind;
    if (type == u"Work")
        kind = Kind::Labour;
    else if (type == u"Material")
        kind = Kind::Materials;
    else if (type == u"Mechanization")
        kind = Kind::Machinery;
    else
        return;
    addResource(target, kind, name, unit, price);
    Line line;
    line.kind = kind;
    line.resource = name;
    line.norm = norm;
    line.coefficient = k > 0 ? k : 1;
    a.lines.append(line);
}

struct RowText
{
    QString code;
    QString notes;
};

// The fields of a row's direct children; false for any other element.
bool readRowField(QXmlStreamReader &r, Analysis &a, RowText &t)
{
    const QStringView n = r.name();
    if (n == u"RowName") {
        a.name = elementText(r).simplified();
    } else if (n == u"RowDimension") {
        a.unit = elementText(r).trimmed();
    } else if (n == u"Code") {
        t.code = elementText(r).trimmed();
    } else if (n == u"Notes") {
        t.notes = elementText(r);
    } else if (n == u"Quantity") {
        double q = 0;
        a.hasQuantity = parseNumber(elementText(r), &q);
        a.quantity = a.hasQuantity ? q : 0;
    } else {
        return false;
    }
    return true;
}

void readRow(QXmlStreamReader &r, const QStringList &path, Book &target)
{
    static const QRegularExpression kssNumber = [] {
        QRegularExpression re(QStringLiteral("№ по КСС:\\s*(\\S+)"));
        re.optimize();
        return re;
    }();
    Analysis a;
    a.group = path.join(kReadSep);
    RowText t;
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            --depth;
            continue;
        }
        if (!r.isStartElement() || (depth == 1 && readRowField(r, a, t)))
            continue;
        if (r.name() == u"ResourceModel")
            readResource(r, a, target);
        else if (r.name() == u"HaveCustomAdditionalVales")
            (void)elementText(r);
        else if (!readRate(r, a.params))
            ++depth;
    }
    const QRegularExpressionMatch m = kssNumber.match(t.notes);
    if (m.hasMatch())
        a.code = m.captured(1);
    a.cipher = t.code;
    if (!a.name.isEmpty() && !a.lines.isEmpty())
        target.analyses.append(a);
}

// The open containers ("Rows", a folder's "Items") and folders, innermost
// last; containers and folders alternate, starting with "Rows".
struct Level
{
    bool folder = false;
    QString name;    // a folder's "RowName"
    QStringList path; // a folder's path P
    Book sub;        // what a folder has read so far
};

class RowsReader
{
public:
    RowsReader(QXmlStreamReader &r, Book &book)
        : m_r(r), m_book(book)
    {
    }
    void run();
    // Whether a folder was passed over for lying deeper than kZm7FolderDepth.
    [[nodiscard]] bool cut() const { return m_cut; }

private:
    // The book that the container on top of the stack reads into.
    Book &target() { return m_levels.size() > 1 ? m_levels[m_levels.size() - 2].sub : m_book; }
    QStringList containerPath() const { return m_levels.size() > 1 ? QStringList{kHere} : QStringList(); }
    void containerItem();
    void folderChild();
    void closeTop();

    QXmlStreamReader &m_r;
    Book &m_book;
    std::vector<Level> m_levels;
    int m_folders = 0;
    bool m_cut = false;
};

void RowsReader::run()
{
    m_levels.push_back(Level());
    while (!m_levels.empty() && !m_r.atEnd()) {
        m_r.readNext();
        if (m_r.isEndElement())
            closeTop();
        else if (m_r.isStartElement() && m_levels.back().folder)
            folderChild();
        else if (m_r.isStartElement())
            containerItem();
    }
    // Cut short by an error: what was read so far still counts.
    while (!m_levels.empty())
        closeTop();
}

void RowsReader::containerItem()
{
    const QString kind = rowKind(m_r);
    if (kind == u"RowModel") {
        readRow(m_r, containerPath(), target());
    } else if (kind == u"CloneModel" && m_folders < kZm7FolderDepth) {
        Level folder;
        folder.folder = true;
        folder.path = containerPath();
        m_levels.push_back(std::move(folder));
        ++m_folders;
    } else {
        m_cut = m_cut || kind == u"CloneModel";
        m_r.skipCurrentElement();
    }
}

void RowsReader::folderChild()
{
    if (m_r.name() == u"RowName")
        m_levels.back().name = elementText(m_r).simplified();
    else if (m_r.name() == u"Items")
        m_levels.push_back(Level());
    else
        m_r.skipCurrentElement();
}

// A closed folder hands its analyses, with its path and name in front of
// their groups, and then its resources to the book it was read into.
void RowsReader::closeTop()
{
    Level top = std::move(m_levels.back());
    m_levels.pop_back();
    if (!top.folder)
        return;
    --m_folders;
    Book &into = target();
    QStringList head = top.path;
    if (!top.name.isEmpty())
        head << top.name;
    for (Analysis &a : top.sub.analyses) {
        QStringList parts = a.group.split(kReadSep);
        if (!parts.isEmpty() && parts.first() == kHere)
            parts.removeFirst();
        a.group = (head + parts).join(kReadSep);
        into.analyses.append(std::move(a));
    }
    for (const Resource &res : std::as_const(top.sub.resources))
        addResource(into, res.kind, res.name, res.unit, res.price);
}

} // namespace

void addResource(Book &book, Kind kind, const QString &name, const QString &unit, double price)
{
    if (name.trimmed().isEmpty() || book.resource(kind, name))
        return;
    Resource r;
    r.kind = kind;
    r.name = name.simplified();
    r.unit = unit.trimmed();
    r.price = price;
    book.resources.append(r);
}

Book parseZm7Analyses(const QByteArray &xml, bool *cut)
{
    Book book;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"Rows") {
            RowsReader rows(r, book);
            rows.run();
            if (cut)
                *cut = *cut || rows.cut();
        } else if (r.name() == u"RecommendedHourPrice") {
            double rate = 0;
            if (parseNumber(elementText(r), &rate))
                book.params.hourlyRate = rate;
        } else if (r.name() == u"AdditionalValues" && book.params.labourPercent == 100) {
            readRates(r, book.params);
        }
    }
    for (qsizetype i = 0; i < book.analyses.size(); ++i) {
        if (book.analyses[i].code.isEmpty())
            book.analyses[i].code = QStringLiteral("~%1").arg(i + 1);
    }
    return book;
}

} // namespace an
