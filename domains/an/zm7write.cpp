// The Zamrik ".zm7" XML of an analyses book: a tree of folders made from the
// group paths, one priced row per analysis with its resources, the book's
// rates, the header and the fixed numbering and VAT blocks.
#include "domains/an/export.h"

#include "core/fileio.h"
#include "domains/an/money.h"
#include "domains/an/pricing.h"

#include <QLocale>
#include <QUuid>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace an {

namespace {

// Joins folder names into a folder's path. Tree::child and zm7Guids both build their paths with
// it, so a folder finds its GUID under the same key; the reader in zm7read.cpp joins its groups
// with the same text.
const QString kPathSep = QStringLiteral(" › ");
constexpr int kFlatBase = 16777216; // item order: flat row i is kFlatBase + i

QString freshGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The GUID the set holds for the key, else a fresh one.
QString guidOf(const QHash<QString, QString> &set, const QString &key)
{
    // The lookup adds nothing to the set, so a key that is missing gets a different GUID on each
    // call. An empty Zm7Guids therefore numbers the whole document afresh.
    const auto it = set.constFind(key);
    return it != set.cend() ? it.value() : freshGuid();
}

QString xmlNumber(double v)
{
    // The 'f' format keeps exponents out of the file, and the shortest precision writes only the
    // digits needed to read the same double back: 0.1 becomes "0.1".
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// Drops what XML 1.0 cannot hold (control characters, unpaired surrogates,
// U+FFFE, U+FFFF): the stream writer would otherwise refuse the document.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A proper surrogate pair is copied whole, and ++i steps over its low half. A surrogate
        // without its partner falls through to the range test below, which has a gap from 0xD800
        // to 0xDFFF, and is dropped.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            out += text.at(++i);
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800)
                             || (c >= 0xE000 && c <= 0xFFFD);
        if (allowed)
            out += text.at(i);
    }
    return out;
}

// One folder of the output. Subfolders, analyses and flat rows lie in separate lists, and order
// alone tells how they are mixed when written.
struct Folder
{
    QString name;
    // Empty for the root, whose name is thus not part of a path. For the others it is the key into
    // Zm7Guids::groups.
    QString path;
    QList<int> folders; // indices into the tree's folder list
    // Borrowed pointers, got from the BookIndex: the index and its book must stay unchanged while
    // the tree is in use.
    QList<const Analysis *> analyses;
    QList<Zm7Position> flats;
    // One number per item in writing order. A negative n means folders[-n - 1], a number below
    // kFlatBase indexes analyses, and from kFlatBase on the rest indexes flats. A subfolder, an
    // analysis and a flat row, each the first of its sort, give -1, 0, 16777216.
    QList<int> order;
};

struct Tree
{
    std::vector<Folder> folders; // folders[0] is the root

    // Returns the index of the parent's subfolder with this name and creates it at the end of the
    // parent's order when there is none. It hands out an index because push_back can move the
    // folders in memory.
    int child(int parent, const QString &part)
    {
        for (int i : folders[size_t(parent)].folders) {
            if (folders[size_t(i)].name == part)
                return i;
        }
        const QString &ppath = folders[size_t(parent)].path;
        Folder f;
        f.name = part;
        // The path has to be complete before push_back, since ppath refers into the vector and may
        // dangle afterwards. For the same reason the parent is fetched anew below.
        f.path = ppath.isEmpty() ? part : ppath + kPathSep + part;
        folders.push_back(f);
        const int index = int(folders.size()) - 1;
        Folder &p = folders[size_t(parent)];
        p.folders.append(index);
        // The size is taken after the append, so the first subfolder is -1. Zero must stay free
        // for folders, as it means the first analysis.
        p.order.append(-int(p.folders.size()));
        return index;
    }
};

// Sorts the positions into folders in the order they come. A folder takes its place in the parent
// at the first position that needs it, and later positions of the same group join it there.
Tree buildTree(const BookIndex &book, const QList<Zm7Position> &positions, const QString &rootName)
{
    Tree tree;
    tree.folders.push_back(Folder{rootName, QString(), {}, {}, {}, {}});
    for (const Zm7Position &p : positions) {
        int f = 0;
        for (const QString &part : groupParts(p.group))
            f = tree.child(f, part);
        // Taken only after the last call to child, which may reallocate the vector.
        Folder &folder = tree.folders[size_t(f)];
        // A position without an analysis, or with one that the book does not hold, becomes a flat
        // row with its own texts and price.
        const Analysis *a = p.analysis.isEmpty() ? nullptr : book.analysis(p.analysis);
        if (a) {
            folder.order.append(int(folder.analyses.size()));
            folder.analyses.append(a);
        } else {
            folder.order.append(kFlatBase + int(folder.flats.size()));
            folder.flats.append(p);
        }
    }
    return tree;
}

// Element helpers over the stream writer; every text passes xmlSafe.
class Out
{
public:
    explicit Out(QXmlStreamWriter &w)
        : w(w)
    {
    }
    // Only the value is filtered. Names are written as given, so callers pass fixed element names.
    void text(const QString &name, const QString &value) { w.writeTextElement(name, xmlSafe(value)); }
    void empty(const QString &name) { w.writeEmptyElement(name); }
    void nil(const QString &name)
    {
        // The attribute still lands on the empty element, as the writer leaves its tag open until
        // the next write. The xsi prefix is declared on the document's root element.
        w.writeEmptyElement(name);
        w.writeAttribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
    }
    // Each start needs its own end, since end closes whatever element is innermost at that moment.
    void start(const QString &name, const QString &type = {})
    {
        w.writeStartElement(name);
        if (!type.isEmpty())
            w.writeAttribute(QStringLiteral("xsi:type"), type);
    }
    void end() { w.writeEndElement(); }
    void quantity(bool has, double value)
    {
        if (has)
            text(QStringLiteral("Quantity"), xmlNumber(value));
        else
            nil(QStringLiteral("Quantity"));
    }
    // What every folder and row ends with; folders have no price.
    void tail(const QString &notes, const QString &price)
    {
        // The fields go out in a fixed order. An empty price marks a folder and gives a nil
        // element; rows pass xmlNumber's result, which has text even for zero.
        text(QStringLiteral("Flag"), QStringLiteral("None"));
        empty(QStringLiteral("FlagMessage"));
        text(QStringLiteral("IsBookmark"), QStringLiteral("false"));
        if (notes.isEmpty())
            empty(QStringLiteral("Notes"));
        else
            text(QStringLiteral("Notes"), notes);
        text(QStringLiteral("ExportNotes"), QStringLiteral("false"));
        if (price.isEmpty())
            nil(QStringLiteral("UnitPriceWithProfitRate"));
        else
            text(QStringLiteral("UnitPriceWithProfitRate"), price);
    }

    QXmlStreamWriter &w;
};

// Writes percentages as fractions, 12 becoming 0.12, which the reader multiplies by 100 again. It
// serves both the document and each analysis row.
void additionalValues(Out &o, const Params &p)
{
    o.start(QStringLiteral("AdditionalValues"));
    o.text(QStringLiteral("WorkRate"), xmlNumber(p.labourPercent / 100));
    o.text(QStringLiteral("MaterialRate"), xmlNumber(p.materialsPercent / 100));
    o.text(QStringLiteral("MechanizationRate"), xmlNumber(p.machineryPercent / 100));
    for (int i = 1; i <= 5; ++i)
        o.text(QStringLiteral("CustomRate0%1").arg(i), QStringLiteral("0"));
    o.text(QStringLiteral("OtherRate"), QStringLiteral("0"));
    // Two elements named Profit are nested: the outer one carries a type, the inner one the
    // number. The reader tells them apart by that type, so it must stay on the outer one.
    o.start(QStringLiteral("Profit"), QStringLiteral("ProfitModel"));
    o.text(QStringLiteral("Profit"), xmlNumber(p.profitPercent / 100));
    o.end();
    o.end();
}

void resourceModel(Out &o, const BookIndex &book, const Line &line)
{
    // Indexed by the numeric value of Kind. A change to the order or number of kinds must be
    // repeated here, and in the reader, which maps the same three words back.
    static const QString types[] = {QStringLiteral("Work"), QStringLiteral("Material"),
                                    QStringLiteral("Mechanization")};
    // A line whose resource is not in the book is still written, under the line's own name and
    // with empty code and unit.
    const Resource *r = book.resource(line.kind, line.resource);
    o.start(QStringLiteral("ResourceModel"));
    o.text(QStringLiteral("Code"), r ? r->code : QString());
    o.text(QStringLiteral("ResourceName"), r ? r->name : line.resource);
    o.text(QStringLiteral("ResourceDimension"), r ? r->unit : QString());
    // Here Quantity is the line's norm, not the quantity of the row; the coefficient goes
    // separately into K.
    o.text(QStringLiteral("Quantity"), xmlNumber(line.norm));
    o.text(QStringLiteral("K"), xmlNumber(line.coefficient));
    o.text(QStringLiteral("UnitPrice"), xmlNumber(book.priceOf(line.kind, line.resource)));
    o.text(QStringLiteral("ResourceType"), types[int(line.kind)]);
    o.end();
}

// Writes one analysis with its resources, rates and unit price. The GUID comes from the set by the
// analysis code, so it stays the same between exports that share the set.
void analysisRow(Out &o, const BookIndex &book, const Analysis &a, const QString &path, const Zm7Guids &guids)
{
    o.start(QStringLiteral("RowBase"), QStringLiteral("RowModel"));
    o.text(QStringLiteral("Guid"), guidOf(guids.rows, a.code));
    o.text(QStringLiteral("Path"), path);
    o.text(QStringLiteral("IsExpanded"), QStringLiteral("false"));
    if (!a.cipher.isEmpty())
        o.text(QStringLiteral("Code"), a.cipher);
    o.text(QStringLiteral("RowName"), a.name);
    o.text(QStringLiteral("RowDimension"), a.unit);
    o.quantity(a.hasQuantity, a.quantity);
    o.start(QStringLiteral("RowAnalisys"));
    o.start(QStringLiteral("Resources"));
    // Resources come out grouped by kind in the order of kKinds, and within a kind in the order of
    // the analysis lines.
    for (Kind k : kKinds) {
        for (const Line &line : a.lines) {
            if (line.kind == k)
                resourceModel(o, book, line);
        }
    }
    o.end();
    o.text(QStringLiteral("HaveCustomAdditionalVales"), QStringLiteral("false"));
    additionalValues(o, book.book().params);
    if (!a.cipher.isEmpty())
        o.text(QStringLiteral("Code"), a.cipher);
    o.end();
    // The reader takes the analysis code back from this note with a pattern on the same words, so
    // the wording must change in both places. The price is computed here from the book rather than
    // stored in the analysis.
    o.tail(QStringLiteral("№ по КСС: %1").arg(a.code), xmlNumber(compute(book, a).unitPrice));
    o.end();
}

// A row with a ready price and no resources. Its GUID is new at each export, and the reader passes
// over rows of this type.
void flatRow(Out &o, const Zm7Position &p, const QString &path)
{
    o.start(QStringLiteral("RowBase"), QStringLiteral("FlatRowModel"));
    o.text(QStringLiteral("Guid"), freshGuid());
    o.text(QStringLiteral("Path"), path);
    o.text(QStringLiteral("IsExpanded"), QStringLiteral("false"));
    if (!p.code.isEmpty())
        o.text(QStringLiteral("Code"), p.code);
    o.text(QStringLiteral("RowName"), p.name);
    o.text(QStringLiteral("RowDimension"), p.unit);
    o.quantity(p.hasQuantity, p.quantity);
    // Number 1.2 with note "x" gives "№ по КСС: 1.2 · x". Both values go into one arg call, so a
    // percent sign with a digit inside the number is not taken for a placeholder.
    const QString note = p.note.isEmpty() ? QString() : QStringLiteral(" · ") + p.note;
    o.tail(QStringLiteral("№ по КСС: %1%2").arg(p.number, note), xmlNumber(p.unitPrice));
    o.end();
}

// Opens a folder and leaves two elements open, the folder and its Items, for folderTail to close.
// The root is a CloneModel element of its own, while nested folders are RowBase elements of that
// type.
void folderHead(Out &o, const Folder &f, bool top, const QString &path, const Zm7Guids &guids)
{
    if (top) {
        o.start(QStringLiteral("CloneModel"));
        o.text(QStringLiteral("Guid"), guids.document.isEmpty() ? freshGuid() : guids.document);
    } else {
        o.start(QStringLiteral("RowBase"), QStringLiteral("CloneModel"));
        o.text(QStringLiteral("Guid"), guidOf(guids.groups, f.path));
    }
    o.text(QStringLiteral("Path"), path);
    o.text(QStringLiteral("IsExpanded"), QStringLiteral("true"));
    o.start(QStringLiteral("Items"));
}

// The name follows the items, so someone reading the stream learns it only after the whole
// content. The reader therefore puts the folder's path in front of its groups when the folder
// closes.
void folderTail(Out &o, const Folder &f)
{
    o.end(); // Items
    o.text(QStringLiteral("RowName"), f.name);
    o.empty(QStringLiteral("RowDimension"));
    o.nil(QStringLiteral("Quantity"));
    o.tail(QString(), QString());
    o.end();
}

// The folder tree, walked with a stack of its own: group paths come from
// documents and may nest deeply.
void writeTree(Out &o, const BookIndex &book, const Tree &tree, const Zm7Guids &guids)
{
    // A folder that is open in the output: next is the position in its order where writing goes on
    // once a subfolder is finished.
    struct Frame
    {
        int folder;
        QString path;
        qsizetype next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({0, QStringLiteral("1")});
    folderHead(o, tree.folders[0], true, stack.back().path, guids);
    while (!stack.empty()) {
        Frame &top = stack.back();
        const Folder &f = tree.folders[size_t(top.folder)];
        // With no items left, the folder is closed and the loop returns to its parent. This also
        // ends an empty root properly, with head and tail.
        if (top.next >= f.order.size()) {
            folderTail(o, f);
            stack.pop_back();
            continue;
        }
        // The position is advanced before a subfolder is pushed, so the parent resumes behind it.
        // Pushing may also move the stack, and top must not be used after that.
        const qsizetype at = top.next++;
        const int item = f.order[at];
        // Paths count from 1 across all sorts of items: the third item of the root's second item,
        // a folder, is "1.2.3".
        const QString path = top.path + QLatin1Char('.') + QString::number(at + 1);
        if (item < 0) {
            // Undoes the coding made in Tree::child: -1 gives entry 0 and -2 gives entry 1.
            const int sub = f.folders[-item - 1];
            folderHead(o, tree.folders[size_t(sub)], false, path, guids);
            stack.push_back({sub, path});
        } else if (item < kFlatBase) {
            analysisRow(o, book, *f.analyses[item], path, guids);
        } else {
            flatRow(o, f.flats[item - kFlatBase], path);
        }
    }
}

void infoModel(Out &o, const ExportInfo &info)
{
    o.start(QStringLiteral("InfoModel"));
    // Empty details are replaced by a bracketed prompt in Bulgarian, so that the user sees what to
    // fill in.
    o.text(QStringLiteral("Title"), info.object.isEmpty() ? QStringLiteral("[име на обекта]") : info.object);
    o.empty(QStringLiteral("Type"));
    o.text(QStringLiteral("Description"), QStringLiteral("КСС с анализни цени — ZM Office"));
    o.text(QStringLiteral("Investor"), info.client.isEmpty() ? QStringLiteral("[инвеститор]") : info.client);
    o.text(QStringLiteral("Author"),
           info.participant.isEmpty() ? QStringLiteral("[автор на сметката]") : info.participant);
    o.empty(QStringLiteral("CustomPropertys"));
    o.end();
}

void numeration(Out &o)
{
    struct Code
    {
        const char *type;
        const char *suffix;
        const char *length;
    };
    static const Code codes[] = {
        {"Skip", "", "1"}, {"Roman", "", "1"}, {"Number", ".", "2"}, {"CyrillicLowercase", ".", "1"}};
    o.start(QStringLiteral("NumerationModel"));
    o.empty(QStringLiteral("Prefix"));
    o.text(QStringLiteral("Sufix"), QStringLiteral("."));
    o.start(QStringLiteral("Codes"));
    for (const Code &c : codes) {
        o.start(QStringLiteral("CodeModel"));
        o.text(QStringLiteral("Type"), QLatin1String(c.type));
        // Tests the first character: an empty suffix is written as an empty element.
        if (*c.suffix)
            o.text(QStringLiteral("Sufix"), QLatin1String(c.suffix));
        else
            o.empty(QStringLiteral("Sufix"));
        o.text(QStringLiteral("Lenght"), QLatin1String(c.length));
        o.end();
    }
    o.end();
    o.end();
}

// The VAT add-on; its bounds widen to hold a rate outside 10–30 %.
void addOns(Out &o, double vatPercent)
{
    // A rate of 20 % gives 0.2 between 0.1 and 0.3. At 5 % the minimum falls to 0.05, and at 35 %
    // the maximum rises to 0.35.
    const double rate = vatPercent / 100;
    o.start(QStringLiteral("AddOns"));
    o.start(QStringLiteral("AddonModel"));
    o.text(QStringLiteral("Code"), QStringLiteral("ДДС"));
    o.text(QStringLiteral("Name"), QStringLiteral("Данък добавена стойност"));
    o.text(QStringLiteral("Description"),
           QStringLiteral("Данък добавена стойност, който е %1% върху крайната цена с печалба.")
               .arg(num(vatPercent, -1)));
    o.text(QStringLiteral("AddonLavel"), QStringLiteral("N2"));
    o.text(QStringLiteral("Percentege"), xmlNumber(rate));
    o.text(QStringLiteral("PercentegeMinimum"), xmlNumber(std::min(0.1, rate)));
    o.text(QStringLiteral("PercentegeMaximum"), xmlNumber(std::max(0.3, rate)));
    for (const char *name : {"FlatAmount", "FlatAmountMinimum", "FlatAmountMaximum"})
        o.text(QLatin1String(name), QStringLiteral("0"));
    o.end();
    o.end();
}

} // namespace

// Draws the GUIDs for a book once, so that several exports given the same set agree. Rows are
// keyed by analysis code, folders by path.
Zm7Guids zm7Guids(const Book &book)
{
    Zm7Guids g;
    g.document = freshGuid();
    for (const Analysis &a : book.analyses)
        g.rows.insert(a.code, freshGuid());
    for (const Analysis &a : book.analyses) {
        QString path;
        // Each step of a group gets an entry, not only the last: "A › B" yields "A" and "A › B". A
        // path already seen keeps its GUID.
        for (const QString &part : groupParts(a.group)) {
            path = path.isEmpty() ? part : path + kPathSep + part;
            if (!g.groups.contains(path))
                g.groups.insert(path, freshGuid());
        }
    }
    return g;
}

// Exports the analyses alone, by turning each into a position that names only its group and code.
// The analysis itself is looked up again by that code in buildTree.
QByteArray zm7Xml(const Book &book, const ExportInfo &info, const Zm7Guids &guids, const Zm7Extra &extra)
{
    QList<Zm7Position> positions;
    positions.reserve(book.analyses.size());
    for (const Analysis &a : book.analyses) {
        Zm7Position p;
        p.group = a.group;
        p.analysis = a.code;
        positions.append(p);
    }
    return zm7XmlPositions(book, positions, info, guids, extra);
}

QByteArray zm7XmlPositions(const Book &book, const QList<Zm7Position> &positions, const ExportInfo &info,
                           const Zm7Guids &guids, const Zm7Extra &extra, double vatPercent)
{
    const QString rootName = info.object.isEmpty() ? QStringLiteral("КСС с анализи") : info.object;
    // One index for the whole document: the book is not changed while it is written.
    const BookIndex index(book);
    const Tree tree = buildTree(index, positions, rootName);
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    Out o(w);
    o.start(QStringLiteral("EstimatingModel"));
    // Both declarations must directly follow the start of the root element, while its tag is still
    // open, and come before the first xsi attribute inside it.
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    o.start(QStringLiteral("Rows"));
    writeTree(o, index, tree, guids);
    o.end();
    additionalValues(o, book.params);
    infoModel(o, info);
    o.text(QStringLiteral("RecommendedHourPrice"), xmlNumber(book.params.hourlyRate));
    numeration(o);
    o.empty(QStringLiteral("Formulas"));
    addOns(o, vatPercent);
    // The caller's hook writes at the level directly below the root. It must close what it opens,
    // or the end calls after it would close the wrong elements.
    if (extra)
        extra(w);
    o.empty(QStringLiteral("CustomResourcesModel"));
    o.empty(QStringLiteral("Variants"));
    o.end();
    w.writeEndDocument();
    return bytes;
}

// Passes an empty GUID set, so each save gives the document, folders and rows new identities. On
// failure it returns false and fills error only if one was given.
bool writeZm7(const Book &book, const ExportInfo &info, const QString &path, QString *error)
{
    QString reason;
    if (writeFileViaTemp(path, zm7Xml(book, info, Zm7Guids()), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Файлът не може да се запише: %1").arg(reason);
    return false;
}

} // namespace an
