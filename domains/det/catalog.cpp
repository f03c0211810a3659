/*
 * Builds a read-only catalogue of materials, blocks and starter ids from text resources, then
 * answers lookups and searches in it and fills gaps in a drawing. The accessors go through one
 * static object, built by whichever of them is called first. Returned references and pointers lead
 * into that object, so they stay valid while the program runs, whereas the search hands out
 * copies. Completing a drawing changes only the drawing, never the catalogue.
 */
#include "domains/det/catalog.h"

#include "domains/det/textform.h"

#include <QFile>

namespace det {

namespace {

struct Catalogue
{
    QList<Material> materials;
    QStringList categories;
    QList<Block> blocks;
    QStringList starter;
};

// A resource that cannot be opened reads as empty text, so the lists built from it come out empty
// and no error is raised.
QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/chertezhi/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Text that is not a number gives 0. The decimal sign must be a point: "12.5" gives 12.5, but
// "12,5" gives 0.
double numberField(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// A line holds id|name|fill|pattern|patternColor|weight|thickness and an optional density. A "# "
// heading sets the category of the lines after it, and lines with fewer than seven fields are
// skipped.
void readMaterials(const QString &text, Catalogue *c)
{
    QString category;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("# "))) {
            category = line.mid(2).trimmed();
            continue;
        }
        const QStringList f = line.split(u'|');
        if (f.size() < 7)
            continue;
        Material m;
        m.id = f[0];
        m.name = f[1];
        m.fill = f[2];
        m.pattern = f[3].isEmpty() ? QStringLiteral("None") : f[3];
        m.patternColor = f[4];
        m.weight = numberField(f[5]);
        m.thickness = numberField(f[6]);
        if (f.size() > 7) {
            // Only a positive density replaces the default scale of Material; 0, a negative or
            // unreadable text leaves it alone.
            const double density = numberField(f[7]);
            if (density > 0)
                m.patternScale = density;
        }
        m.category = category;
        if (!c->categories.contains(category))
            c->categories.append(category);
        c->materials.append(m);
    }
}

const Catalogue &catalogue()
{
    // The language runs a static initialiser once even when several threads arrive together, so no
    // lock is needed here.
    static const Catalogue c = [] {
        Catalogue made;
        readMaterials(resourceText(QStringLiteral("materials.txt")), &made);
        made.blocks = parseDocument(resourceText(QStringLiteral("blocks.txt")), nullptr).blocks;
        for (const QString &id : resourceText(QStringLiteral("starter.txt")).split(u'\n')) {
            if (!id.trimmed().isEmpty())
                made.starter.append(id.trimmed());
        }
        return made;
    }();
    return c;
}

} // namespace

const QList<Material> &catalog()
{
    return catalogue().materials;
}

QStringList catalogCategories()
{
    return catalogue().categories;
}

QStringList starterIds()
{
    return catalogue().starter;
}

const QList<Block> &standardBlocks()
{
    return catalogue().blocks;
}

const Material *catalogMaterial(const QString &id)
{
    // With a repeated id the first one in file order wins.
    for (const Material &m : catalogue().materials) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

const Block *standardBlock(const QString &id)
{
    for (const Block &b : catalogue().blocks) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

QList<Material> searchCatalog(const QString &query, const QString &category, int limit, int *total)
{
    // A blank query gives no words, so each material of the category matches.
    const QStringList words = query.toLower().simplified().split(u' ', Qt::SkipEmptyParts);
    QList<Material> found;
    int count = 0;
    for (const Material &m : catalogue().materials) {
        if (!category.isEmpty() && m.category.compare(category, Qt::CaseInsensitive) != 0)
            continue;
        // The fields are joined by spaces and a query word holds none, so a match cannot run from
        // one field into the next.
        const QString text = (m.name + u' ' + m.id + u' ' + m.category).toLower();
        bool all = true;
        for (const QString &w : words) {
            if (!text.contains(w)) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        // Counting goes on past the limit: with 30 matches and a limit of 10, found holds 10 and
        // total receives 30.
        if (count < limit)
            found.append(m);
        ++count;
    }
    if (total)
        *total = count;
    return found;
}

void applyCatalog(Document *doc, QStringList *applied, QStringList *missing)
{
    if (!doc)
        return;
    // Materials must be completed before the shapes below, since a band takes its thickness from
    // the drawing's own material. A material that already has a name is left as it is.
    for (Material &m : doc->materials) {
        if (!m.name.isEmpty())
            continue;
        const Material *known = catalogMaterial(m.id);
        if (!known) {
            if (missing)
                missing->append(m.id);
            continue;
        }
        // The assignment below overwrites the whole material, so the two values that belong to the
        // drawing are saved first and put back after it.
        const int number = m.number;
        const QString description = m.description;
        m = *known;
        m.number = number;
        m.description = description;
        if (applied)
            applied->append(QStringLiteral("материал „%1“ — %2 (от базата)").arg(m.id, m.name));
    }
    for (int v = 0; v < doc->views.size(); ++v) {
        for (int s = 0; s < doc->views[v].shapes.size(); ++s) {
            Shape &shape = doc->views[v].shapes[s];
            // Written as a negation so that NaN counts as missing too, like 0 and negatives.
            if (shape.kind == Shape::Band && !(shape.thickness > 0)) {
                if (const Material *m = doc->material(shape.material))
                    shape.thickness = m->thickness;
            } else if (shape.kind == Shape::Insert && !doc->block(shape.block)) {
                if (const Block *b = standardBlock(shape.block)) {
                    doc->blocks.append(*b);
                    if (applied)
                        applied->append(QStringLiteral("блок „%1“ — %2 (от базата)").arg(b->id, b->name));
                }
            }
        }
    }
}

} // namespace det
