// The estimate views: the analyses with their tree over the bill of
// quantities and one analysis at a time, the priced bill (or engineering
// estimate) with the user's manual prices and final total, and the
// comparison table. Each view reads the stored documents afresh on every
// call; the edits write a new version of the priced bill.
#include "models/ordersmodel.h"

#include "core/bgnum.h"
#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/an/export.h"
#include "domains/an/loader.h"
#include "domains/an/pricing.h"
#include "domains/ing/arrange.h"
#include "domains/ing/check.h"
#include "domains/ing/plan.h"
#include "domains/kc/bill.h"
#include "domains/kc/compare.h"
#include "domains/kc/document.h"
#include "domains/kss/billload.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// The author of the user's edits in the document's history.
const QString kEditAuthor = QStringLiteral("потребител");
// The spaces belong to the separator, and KssTree both splits and joins paths with it, so a change
// here alters the group ids too.
const QString kGroupSeparator = QStringLiteral(" › ");
const QString kDash = QStringLiteral("—");

// A ratio as a per cent with at most one decimal, halves away from zero.
double percentTenths(double ratio)
{
    // Scaling by 1000 turns tenths of a per cent into whole numbers to round: 0.12345 becomes
    // 123.45, then 123, then 12.3. A ratio of -0.0125 becomes -12.5, then -13, then -1.3.
    return bgnum::round(ratio * 1000, 0) / 10;
}

// One node of the bill's tree: the object, a group or a position. The texts
// are filled by the view that builds the tree; `value` is a position's own
// value, and for the object and the groups the sum of the values below.
struct TreeNode
{
    // KssTree sets the ids: "root", "g:" with the full group path, or "i:" with the position's
    // number. The prefixes keep a group and a position of the same text apart.
    QString id;
    // The id of the node above. It is empty only for the object, and addItem relies on that to
    // stop its climb.
    QString parent;
    QString kind;
    int level = 0;
    QString num;
    QString desc;
    QString unit;
    QString qty;
    QString price;
    QString total; // a position's own total text; the others' come from value
    double value = 0;
    // The analyses' form
    QString status;
    // Set when the position has an analysis whose unit price misses the target; a pending position
    // keeps false.
    bool off = false;
    // The priced bill's form
    double priceValue = 0;
    QString source;
    QString basis;
    QString estimate;
    QString specRef;
    // The full wording of the cited assignment points, one per line, whereas specRef is the short
    // reference text.
    QString citedPoints;
    QString nature;
    QString part;
    QString qtyBasis;
    QString note;
};

// The bill as a tree: the object, the groups of the positions' group paths
// (" › " between the names) made where their first position is met, and the
// positions in the order they come, each position's value added to every
// group above it and to the object. The analyses view and the priced bill
// build their trees with it and emit it in their own node forms.
class KssTree
{
public:
    // The object goes in first, so root() can take the first node and the climb in addItem finds
    // "root" in the index from the first position on.
    explicit KssTree(const QString &objectTitle)
    {
        TreeNode root;
        root.id = QStringLiteral("root");
        root.kind = QStringLiteral("root");
        root.desc = QStringLiteral("Обект: %1").arg(objectTitle);
        append(std::move(root));
    }

    // Appends the position under the groups of the path, made as needed.
    void addItem(const QString &groupPath, const QString &number, TreeNode item)
    {
        // Walks the path from the outside in, making what is missing. For "A › B" on an empty tree
        // it makes "g:A" at level 1 and "g:A › B" at level 2, then puts the position at level 3.
        // An empty path puts the position right under the object, at level 1.
        QString parent = QStringLiteral("root");
        QString path;
        int level = 1;
        for (const QString &raw : groupPath.split(kGroupSeparator, Qt::SkipEmptyParts)) {
            const QString name = raw.trimmed();
            // Blank parts are skipped without raising the level, so stray separators make no
            // nameless groups.
            if (name.isEmpty())
                continue;
            // The id is built from the whole path, so a group X under A and a group X under B stay
            // separate nodes with separate sums.
            path = path.isEmpty() ? name : path + kGroupSeparator + name;
            const QString id = QStringLiteral("g:") + path;
            // A group is made once, however scattered its positions are. With positions in A, then
            // B, then A again, the last one joins the first A but stands after B's nodes in the
            // list. Readers must follow "parent" rather than the neighbouring rows; a parent still
            // precedes its children.
            if (!m_index.contains(id)) {
                TreeNode group;
                group.id = id;
                group.parent = parent;
                group.kind = QStringLiteral("group");
                group.level = level;
                group.desc = name;
                append(std::move(group));
            }
            parent = id;
            ++level;
        }
        item.id = QStringLiteral("i:") + number;
        item.parent = parent;
        item.kind = QStringLiteral("item");
        item.level = level;
        item.num = number;
        // Read before the item is moved into the list, because it is needed for the sums
        // afterwards.
        const double value = item.value;
        append(std::move(item));
        // Up through the groups to the object, whose parent is empty.
        for (QString up = parent; !up.isEmpty();) {
            // The reference stays valid because nothing is appended during the climb. Looking up
            // by id is exact here, since `up` is a group or the object, and those are appended
            // only once.
            TreeNode &node = m_nodes[m_index.value(up)];
            node.value += value;
            up = node.parent;
        }
    }

    const QList<TreeNode> &nodes() const { return m_nodes; }
    const TreeNode &root() const { return m_nodes.first(); }

private:
    void append(TreeNode node)
    {
        // The index is taken before the node is added, when the size equals its coming place, and
        // the id is read before the node is moved away. After a repeated number both positions
        // stay in the list and both count in the sums.
        m_index.insert(node.id, int(m_nodes.size())); // a repeated id: the later takes it
        m_nodes.append(std::move(node));
    }

    QList<TreeNode> m_nodes;
    QHash<QString, int> m_index;
};

bool isItem(const TreeNode &n)
{
    return n.kind == u"item";
}

QString nodeTotal(const TreeNode &n)
{
    // Sums are kept as numbers and rounded only when shown, so a group's total does not add up the
    // rounding of the groups below it. A position brings its own text, which may be a dash or
    // empty.
    return isItem(n) ? n.total : kc::money(an::round2(n.value));
}

// The analyses view's node (13 keys).
QVariantMap analysesNodeMap(const TreeNode &n)
{
    return {{QStringLiteral("id"), n.id},
            {QStringLiteral("parent"), n.parent},
            {QStringLiteral("level"), n.level},
            {QStringLiteral("kind"), n.kind},
            {QStringLiteral("num"), n.num},
            {QStringLiteral("desc"), n.desc},
            {QStringLiteral("unit"), n.unit},
            {QStringLiteral("qty"), n.qty},
            {QStringLiteral("price"), n.price},
            {QStringLiteral("total"), nodeTotal(n)},
            {QStringLiteral("status"), n.status},
            {QStringLiteral("toggle"), !isItem(n)},
            {QStringLiteral("off"), n.off}};
}

// The priced bill's node (21 keys).
QVariantMap pricedNodeMap(const TreeNode &n)
{
    // "priceValue" is the bare number beside the formatted "price". Note that "spec" carries the
    // cited points' wording and "specRef" the short reference.
    return {{QStringLiteral("id"), n.id},
            {QStringLiteral("parent"), n.parent},
            {QStringLiteral("level"), n.level},
            {QStringLiteral("kind"), n.kind},
            {QStringLiteral("num"), n.num},
            {QStringLiteral("desc"), n.desc},
            {QStringLiteral("unit"), n.unit},
            {QStringLiteral("qty"), n.qty},
            {QStringLiteral("price"), n.price},
            {QStringLiteral("priceValue"), n.priceValue},
            {QStringLiteral("total"), nodeTotal(n)},
            {QStringLiteral("source"), n.source},
            {QStringLiteral("basis"), n.basis},
            {QStringLiteral("estimate"), n.estimate},
            {QStringLiteral("specRef"), n.specRef},
            {QStringLiteral("spec"), n.citedPoints},
            {QStringLiteral("nature"), n.nature},
            {QStringLiteral("part"), n.part},
            {QStringLiteral("qtyBasis"), n.qtyBasis},
            {QStringLiteral("note"), n.note},
            {QStringLiteral("toggle"), !isItem(n)}};
}

// Whether the analysis misses its target price.
bool missesTarget(const an::Analysis &a, double unitPrice)
{
    // Compared after rounding the difference to cents: a price of 10.004 meets a target of 10.00,
    // and 10.01 misses it. An analysis without a target cannot miss it.
    return a.hasTarget && an::round2(unitPrice - a.target) != 0;
}

QVariantMap analysisSummaryItem(const an::BookIndex &index, const an::Analysis &a)
{
    const an::Computation c = an::compute(index, a);
    // Adding 0.0 turns a negative zero into a plain one: a difference of -0.001 can round to -0.0,
    // which would otherwise show a minus sign. Without a quantity both "qty" and "value" are
    // empty, but the unit price is still given.
    return {{QStringLiteral("id"), a.code},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("unit"), a.unit},
            {QStringLiteral("qty"), a.hasQuantity ? an::num(a.quantity, -1) : QString()},
            {QStringLiteral("price"), kc::money(c.unitPrice)},
            {QStringLiteral("value"), a.hasQuantity ? kc::money(an::round2(c.unitPrice * a.quantity)) : QString()},
            {QStringLiteral("target"), a.hasTarget ? kc::money(a.target) : QString()},
            {QStringLiteral("residual"), a.hasTarget ? an::round2(c.unitPrice - a.target) + 0.0 : 0.0},
            {QStringLiteral("hours"), an::num(an::round4(c.manHours), -1)}};
}

// A position of the analyses tree, priced by its analysis when it has one.
TreeNode analysedPosition(const an::BookIndex &index, const QString &desc, const QString &unit, double qty,
                          bool hasQty, const an::Analysis *a)
{
    TreeNode n;
    n.desc = desc;
    n.unit = unit;
    n.qty = hasQty ? an::num(qty, -1) : QString();
    // A null analysis is an expected input and means that the position is pending. Its value stays
    // 0, so it adds nothing to the groups above.
    if (!a) {
        n.price = n.total = kDash;
        n.status = QStringLiteral("pending");
        return n;
    }
    const double price = an::compute(index, *a).unitPrice;
    // The value is rounded per position before KssTree sums it: 12.34 times 2.5 gives 30.85.
    // Without a quantity the unit price is still shown and the value is 0.
    n.value = hasQty ? an::round2(price * qty) : 0.0;
    n.price = kc::money(price);
    n.total = kc::money(n.value);
    n.status = QStringLiteral("ready");
    n.off = missesTarget(*a, price);
    return n;
}

QString kindSum(const an::Computation &c, an::Kind kind)
{
    // Labour leaves the switch for the last return, so each path yields a value. With no default
    // case, a compiler that checks switches can point out a kind added later.
    switch (kind) {
    case an::Kind::Materials:
        return kc::money(c.materials);
    case an::Kind::Machinery:
        return kc::money(c.machinery);
    case an::Kind::Labour:
        break;
    }
    return kc::money(c.labour);
}

QString lineName(const an::Line &l)
{
    return l.partial ? l.resource + QStringLiteral(" (частично)") : l.resource;
}

QString resourceUnit(const an::Book &book, const an::Line &l)
{
    // The lookup needs the kind as well as the name. A line whose resource is not in the book gets
    // an empty unit and stays in the list.
    const an::Resource *r = book.resource(l.kind, l.resource);
    return r ? r->unit : QString();
}

// All rows share these seven keys, and a cell that does not apply is passed as an empty text, so a
// reader needs no test for absent keys.
QVariantMap detailRow(const QString &kind, const QString &label, const QString &unit, const QString &rn,
                      const QString &k, const QString &price, const QString &total)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("label"), label}, {QStringLiteral("unit"), unit},
            {QStringLiteral("rn"), rn},     {QStringLiteral("k"), k},         {QStringLiteral("price"), price},
            {QStringLiteral("total"), total}};
}

// Headings and rows share one list in the engineering view. A heading has only "head", a row has
// "a", "b" and "c", and that difference tells them apart.
QVariantMap noteHead(const QString &text)
{
    return {{QStringLiteral("head"), text}};
}

QVariantMap noteRow(const QString &a, const QString &b, const QString &c)
{
    return {{QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("c"), c}};
}

// The state of an assignment point: not reviewed, without work, or work
// that an item covers, a note explains, or nothing does.
QString pointState(const ing::Point &p, bool cited)
{
    // The order of the tests decides the state. A point without a kind is open even if an item
    // cites it, and a point without work stays "none" even when cited. For work, a citing item
    // outranks a note.
    if (p.kind.isEmpty())
        return QStringLiteral("open");
    if (p.kind == ing::kPointNoWork)
        return QStringLiteral("none");
    if (cited)
        return QStringLiteral("covered");
    return p.note.isEmpty() ? QStringLiteral("gap") : QStringLiteral("explained");
}

// A priced-bill position as its node: prices and sources, and the
// engineering data of its item when the plan has one.
TreeNode pricedPosition(const kc::Position &p, const ing::Plan &plan)
{
    TreeNode n;
    n.desc = p.name;
    n.unit = p.unit;
    n.qty = p.hasQuantity ? kc::num(p.quantity, -1) : QString();
    n.value = p.value();
    // A schedule event keeps both texts empty, since it carries no price at all; any other
    // position without a price shows a dash, which marks the price as still to come.
    if (p.source != kc::Source::Event) {
        n.price = p.hasUnitPrice ? kc::money(p.unitPrice) : kDash;
        n.total = p.hasUnitPrice ? kc::money(an::round2(n.value)) : kDash;
    }
    n.priceValue = p.hasUnitPrice ? p.unitPrice : 0.0;
    n.source = kc::sourceName(p.source);
    n.basis = p.basis;
    n.estimate = p.hasEstimate ? kc::money(p.estimate) : QString();
    // A negative index means that the plan has no item with this number, and the engineering
    // fields stay empty. That is also how a bill without engineering passes through, as pricedKss
    // then hands over a default-made plan.
    const int item = plan.itemIndex(p.number);
    if (item >= 0) {
        const ing::Item &it = plan.items.at(item);
        n.specRef = ing::basisText(plan, it);
        n.nature = it.nature;
        n.part = it.part;
        n.qtyBasis = it.qtyBasis;
        n.note = it.note;
        QStringList cited;
        // Ids that match no point in the plan are left out of this text. A found point becomes one
        // line in the form "id place: text".
        for (const QString &id : it.basis) {
            const int point = plan.pointIndex(id);
            if (point >= 0) {
                const ing::Point &pt = plan.points.at(point);
                cited << QStringLiteral("%1 %2: %3").arg(pt.id, pt.place, pt.text);
            }
        }
        n.citedPoints = cited.join(QLatin1Char('\n'));
    }
    return n;
}

} // namespace

QVariantMap OrdersModel::analyses(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    const an::Book book = an::loadBook(m_store.get(), orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    const tp::Kss kss = tp::loadKss(m_store.get(), orderId, false);
    const an::Report report = an::report(book, kss);
    // One index serves every analysis in the view, while analysisItem and analysisDetail compute
    // their single analysis straight from the book.
    const an::BookIndex index(book);

    // Groups follow runs of one group name; the first analysis always
    // opens one.
    QVariantList groups;
    // The starting mark differs even from an empty group name, so analyses without a group still
    // open a run. Groups are runs, not merged sets: the order A, A, B, A gives three entries, two
    // of them named A, whereas the tree view joins them.
    QString current(QChar(0x0001));
    QVariantList items;
    // Takes `current` and `items` by reference, so it must run before `current` moves to the next
    // name; otherwise the finished items would get the wrong heading. On the first analysis the
    // list is still empty and no entry is made for the starting mark.
    const auto close = [&] {
        if (!items.isEmpty())
            groups << QVariantMap{{QStringLiteral("name"), current}, {QStringLiteral("items"), items}};
        items.clear();
    };
    for (const an::Analysis &a : book.analyses) {
        if (a.group != current) {
            close();
            current = a.group;
        }
        items << analysisSummaryItem(index, a);
    }
    // Emits the last run, which no change of name closes. With no analyses it does nothing.
    close();

    const an::Params &p = book.params;
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("rate"), p.hourlyRate > 0 ? kc::money(p.hourlyRate) : QString()},
            {QStringLiteral("params"),
             QStringLiteral("ДР: труд %1 % · материали %2 % · механизация %3 % · печалба %4 %")
                 .arg(an::num(p.labourPercent, -1), an::num(p.materialsPercent, -1),
                      an::num(p.machineryPercent, -1), an::num(p.profitPercent, -1))},
            {QStringLiteral("count"), int(book.analyses.size())},
            {QStringLiteral("kssPositions"), report.kssPositions},
            {QStringLiteral("total"), kc::money(report.total)},
            {QStringLiteral("complete"), report.complete()},
            {QStringLiteral("missing"), report.missing},
            {QStringLiteral("residuals"), report.residuals},
            {QStringLiteral("errors"), report.errors},
            {QStringLiteral("warnings"), report.warnings},
            {QStringLiteral("groups"), groups}};
}

QVariantMap OrdersModel::analysesTree(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    const an::Book book = an::loadBook(m_store.get(), orderId, &version);
    if (version < 1)
        return {};
    const tp::Kss kss = tp::loadKss(m_store.get(), orderId, false);
    const an::BookIndex index(book);
    KssTree tree(orderHeader(orderId).object);

    // A position finds its analysis by its trimmed number, as the coverage
    // report does, so that the pending positions are the report's missing.
    QSet<QString> numbers;
    for (const tp::KssPosition &p : kss.positions) {
        // The trimmed key serves the lookups only; the node keeps the number as written. A
        // position with no match passes a null analysis on and comes out pending.
        const QString key = p.number.trimmed();
        numbers.insert(key);
        tree.addItem(p.group, p.number,
                     analysedPosition(index, p.name, p.unit, p.qty, p.hasQty, index.analysis(key)));
    }
    // Analyses that match no position gather under this extra group when the bill has positions.
    // If the bill is empty they keep their own group names, so the tree is still divided. In both
    // cases their values count in the object's total.
    const QString outside = QStringLiteral("Без позиция в КСС");
    for (const an::Analysis &a : book.analyses) {
        if (numbers.contains(a.code))
            continue;
        tree.addItem(kss.positions.isEmpty() ? a.group : outside, a.code,
                     analysedPosition(index, a.name, a.unit, a.quantity, a.hasQuantity, &a));
    }

    QVariantList nodes;
    nodes.reserve(tree.nodes().size());
    for (const TreeNode &n : tree.nodes())
        nodes << analysesNodeMap(n);
    // The total is the root's sum, rounded at this point, so it covers all the nodes above,
    // including the analyses outside the bill.
    return {{QStringLiteral("object"), tree.root().desc},
            {QStringLiteral("total"), nodeTotal(tree.root())},
            {QStringLiteral("nodes"), nodes}};
}

QVariantMap OrdersModel::analysisItem(const QString &orderId, const QString &id, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const an::Book book = an::loadBook(m_store.get(), orderId);
    const an::Analysis *a = book.analysis(id);
    if (!a) {
        // A position still without its analysis, found by its number as written.
        const tp::Kss kss = tp::loadKss(m_store.get(), orderId, false);
        // The untrimmed comparison matches the tree, whose "num" is also the number as written.
        // The answer has status "pending" and no "analysis" key, and an id known to neither
        // document gives an empty map.
        for (const tp::KssPosition &p : kss.positions) {
            if (p.number == id)
                return {{QStringLiteral("id"), id},
                        {QStringLiteral("desc"), p.name},
                        {QStringLiteral("unit"), p.unit},
                        {QStringLiteral("status"), QStringLiteral("pending")}};
        }
        return {};
    }
    const an::Computation c = an::compute(book, *a);
    // Indexed by the numeric value of an::Kind, so the entries must keep the order labour,
    // material, machinery. Reordering one without the other would give the lines wrong icons and
    // names.
    static const struct
    {
        const char *icon;
        const char *typeName;
    } kinds[] = {{"engineering", "Труд"}, {"inventory_2", "Материал"}, {"front_loader", "Механизация"}};
    QVariantList res;
    // The outer loop puts the lines into the order of an::kKinds, while lines of one kind keep
    // their order in the analysis.
    for (an::Kind kind : an::kKinds) {
        for (const an::Line &l : a->lines) {
            if (l.kind != kind)
                continue;
            const double price = book.priceOf(kind, l.resource);
            // The type names are Cyrillic and need fromUtf8; the icon names are plain ASCII. "rn"
            // merges norm and coefficient, so 0.5 with 1.2 shows as 0.6. The total is worked out
            // from the two factors themselves, not from the shortened text.
            res << QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(kinds[int(kind)].icon)},
                               {QStringLiteral("typeName"), QString::fromUtf8(kinds[int(kind)].typeName)},
                               {QStringLiteral("name"), lineName(l)},
                               {QStringLiteral("unit"), resourceUnit(book, l)},
                               {QStringLiteral("rn"), an::num(l.norm * l.coefficient, 4)},
                               {QStringLiteral("price"), kc::money(price)},
                               {QStringLiteral("total"), kc::money(an::lineTotal(l.norm, l.coefficient, price))}};
        }
    }
    const auto sumRow = [](const QString &label, double value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), kc::money(value)}};
    };
    QVariantList sum{sumRow(QStringLiteral("Преки разходи"), c.direct),
                     sumRow(QStringLiteral("Доп. разходи"), c.overheads), sumRow(QStringLiteral("Печалба"), c.profit)};
    // The target row is there only when the analysis has a target, and its label says so when the
    // unit price differs from it by a cent or more.
    if (a->hasTarget)
        sum << sumRow(missesTarget(*a, c.unitPrice) ? QStringLiteral("Цел по КСС (не съвпада)")
                                                    : QStringLiteral("Цел по КСС"),
                      a->target);
    return {{QStringLiteral("id"), a->code},
            {QStringLiteral("desc"), a->name},
            {QStringLiteral("unit"), a->unit},
            {QStringLiteral("priceTxt"), kc::money(c.unitPrice)},
            {QStringLiteral("status"), QStringLiteral("ready")},
            {QStringLiteral("analysis"), QVariantMap{{QStringLiteral("res"), res}, {QStringLiteral("sum"), sum}}}};
}

// The full calculation of one analysis as table rows. Norm and coefficient stay in separate
// columns here, unlike in analysisItem, and an id without an analysis gives an empty map, not a
// pending entry.
QVariantMap OrdersModel::analysisDetail(const QString &orderId, const QString &id, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const an::Book book = an::loadBook(m_store.get(), orderId);
    const an::Analysis *a = book.analysis(id);
    if (!a)
        return {};
    const an::Computation c = an::compute(book, *a);
    const an::Params &p = book.params;
    const QString none;
    QVariantList rows;
    for (an::Kind kind : an::kKinds) {
        // The heading of each kind is written even if the analysis has no lines of it. Only the
        // labour heading fills the "rn" column, with the man-hours.
        rows << detailRow(QStringLiteral("head"), an::kindName(kind), none,
                          kind == an::Kind::Labour ? an::num(an::round4(c.manHours), -1) : none, none, none,
                          kindSum(c, kind));
        for (const an::Line &l : a->lines) {
            if (l.kind != kind)
                continue;
            const double price = book.priceOf(kind, l.resource);
            rows << detailRow(QStringLiteral("line"), lineName(l), resourceUnit(book, l), an::num(l.norm, -1),
                              an::num(l.coefficient, -1), kc::money(price),
                              kc::money(an::lineTotal(l.norm, l.coefficient, price)));
        }
    }
    const QString percent = QStringLiteral("%");
    const QString line = QStringLiteral("line");
    // In the per cent rows the columns change their meaning: "rn" is the rate, "price" the amount
    // it applies to and "total" the result. The rows follow the calculation: overheads, direct
    // costs, the cost in all, the profit taken on that cost, then the unit price.
    rows << detailRow(QStringLiteral("head"), QStringLiteral("Допълнителни разходи"), none, none, none, none,
                      kc::money(c.overheads))
         << detailRow(line, QStringLiteral("върху труда"), percent, an::num(p.labourPercent, -1), none,
                      kc::money(c.labour), kc::money(c.overheadLabour))
         << detailRow(line, QStringLiteral("върху материалите"), percent, an::num(p.materialsPercent, -1), none,
                      kc::money(c.materials), kc::money(c.overheadMaterials))
         << detailRow(line, QStringLiteral("върху механизацията"), percent, an::num(p.machineryPercent, -1), none,
                      kc::money(c.machinery), kc::money(c.overheadMachinery))
         << detailRow(QStringLiteral("sum"), QStringLiteral("Преки"), none, none, none, none, kc::money(c.direct))
         << detailRow(QStringLiteral("sum"), QStringLiteral("Общо"), none, none, none, none, kc::money(c.cost))
         << detailRow(line, QStringLiteral("печалба"), percent, an::num(p.profitPercent, -1), none,
                      kc::money(c.cost), kc::money(c.profit))
         << detailRow(QStringLiteral("grand"), QStringLiteral("Единична цена"), a->unit, none, none, none,
                      kc::money(c.unitPrice));
    return {{QStringLiteral("id"), a->code},
            {QStringLiteral("name"), a->name},
            {QStringLiteral("unit"), a->unit},
            {QStringLiteral("target"), a->hasTarget ? kc::money(a->target) : QString()},
            {QStringLiteral("rows"), rows}};
}

QString OrdersModel::acknowledgeStale(const QString &orderId, const QString &docId, const QString &depId)
{
    // An empty return means success. A refusal without an error text is reported as an unknown
    // dependency, so the caller never mistakes it for success.
    QString error;
    if (storeForAction().acknowledgeStale(orderId, docId, depId, kEditAuthor, &error))
        return {};
    return error.isEmpty() ? QStringLiteral("Няма такава зависимост.") : error;
}

QVariantMap OrdersModel::pricedKss(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const OrderStore *store = m_store.get();
    int version = 0;
    const kc::Priced bill = kc::loadPriced(store, orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    const an::Sourced analyses = an::loadOrderAnalyses(store, orderId);
    // The check gets the book only when it has analyses; otherwise it gets null, so a bill priced
    // without analyses is not set against an empty book.
    const kc::Issues issues = kc::check(bill, analyses.book.analyses.isEmpty() ? nullptr : &analyses.book);
    QStringList errors = issues.errors;
    QStringList warnings = issues.warnings;
    ing::Plan plan;
    // The plan is loaded and checked only for an engineering estimate, and its findings follow the
    // bill's own. Otherwise the plan stays default-made, and pricedPosition still accepts it.
    if (bill.engineering) {
        plan = ing::load(store, orderId);
        const ing::Issues own = ing::check(plan, bill);
        errors += own.errors;
        warnings += own.warnings;
    }

    KssTree tree(orderHeader(orderId).object);
    for (const kc::Position &p : bill.positions) {
        // The bill's own group rows are passed over, because KssTree makes the groups from the
        // positions' paths; adding them too would show each group twice.
        if (!p.isGroup)
            tree.addItem(p.group, p.number, pricedPosition(p, plan));
    }
    QVariantList nodes;
    nodes.reserve(tree.nodes().size());
    for (const TreeNode &n : tree.nodes())
        nodes << pricedNodeMap(n);

    // The totals come from the bill itself, not from the tree's root. The VAT is added before the
    // rounding in "withVat".
    const double sum = bill.sum();
    const double vat = bill.vatSum();
    QString indicators;
    if (bill.hasIndicators)
        indicators = QStringLiteral("ставка %1 €/ч.ч. · ДР труд %2 % · ДСР %3 % · ДР механизация %4 % · печалба %5 %")
                         .arg(kc::num(bill.hourlyRate, 2), kc::num(bill.labourPercent, -1),
                              kc::num(bill.materialsPercent, -1), kc::num(bill.machineryPercent, -1),
                              kc::num(bill.profitPercent, -1));
    // For a plain bill "engineering" is an invalid QVariant, which lets the reader tell it from an
    // estimate with empty data. "target" is empty until a positive final total has been stored.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("total"), kc::money(sum)},
            {QStringLiteral("vat"), kc::num(bill.vatPercent, -1)},
            {QStringLiteral("vatSum"), kc::money(vat)},
            {QStringLiteral("withVat"), kc::money(an::round2(sum + vat))},
            {QStringLiteral("target"), bill.targetTotal > 0 ? kc::num(bill.targetTotal, 2) : QString()},
            {QStringLiteral("file"), bill.kssFile},
            {QStringLiteral("indicators"), indicators},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings},
            {QStringLiteral("nodes"), nodes},
            {QStringLiteral("engineering"), bill.engineering ? QVariant(engineeringView(plan, bill)) : QVariant()}};
}

QVariantMap OrdersModel::engineeringView(const ing::Plan &plan, const kc::Priced &bill) const
{
    const ing::Counts counts = ing::counts(plan, bill);
    // Maps a point's id to the items that cite it. A point without an entry has no citing item,
    // which is what both the state below and the notes further down test.
    const QHash<QString, QStringList> byPoint = ing::itemsByPoint(plan);

    QVariantList points;
    points.reserve(plan.points.size());
    for (const ing::Point &p : plan.points) {
        const QStringList items = byPoint.value(p.id);
        points << QVariantMap{{QStringLiteral("id"), p.id},
                              {QStringLiteral("ref"), p.place},
                              {QStringLiteral("file"), p.file},
                              {QStringLiteral("text"), p.text},
                              {QStringLiteral("state"), pointState(p, !items.isEmpty())},
                              {QStringLiteral("items"), items.join(QStringLiteral(", "))},
                              {QStringLiteral("note"), p.note}};
    }

    QVariantList notes;
    if (!plan.assumptions.isEmpty()) {
        notes << noteHead(QStringLiteral("Допускания"));
        for (const ing::Assumption &a : plan.assumptions)
            notes << noteRow(a.topic, a.text, a.basis);
    }
    if (counts.interpreted > 0) {
        notes << noteHead(QStringLiteral("Тълкувания — не са изрични изисквания"));
        for (const ing::Item &it : plan.items) {
            if (it.nature != ing::kInterpreted)
                continue;
            // The item's name is kept in the bill, not in the plan. If the bill has no position
            // with this id the note is still listed, with an empty name.
            const int i = bill.indexOf(it.id);
            notes << noteRow(it.id, i >= 0 ? bill.positions.at(i).name : QString(), it.note);
        }
    }
    // This heading is written even when no rows follow it, unlike the other headings, which appear
    // only with content.
    notes << noteHead(QStringLiteral("Не е включено"));
    for (const ing::Exclusion &e : plan.exclusions)
        notes << noteRow(e.what, e.why, e.basis);
    // Work that no item covers but a note explains is listed here as well, under the same heading
    // as the exclusions, so this loop must come before the next heading. The condition matches the
    // state "explained" in pointState.
    for (const ing::Point &p : plan.points) {
        if (p.kind == ing::kPointWork && !byPoint.contains(p.id) && !p.note.isEmpty())
            notes << noteRow(QStringLiteral("%1 (%2)").arg(p.place, p.id), p.note, p.text);
    }
    if (!plan.missingRefs.isEmpty()) {
        notes << noteHead(QStringLiteral("Заданието сочи към нещо, което го няма"));
        for (const ing::MissingRef &m : plan.missingRefs)
            notes << noteRow(m.ref, m.where, m.note);
    }

    // 0 stands for no usable comparison, so the share is then empty and both flags are false. A
    // sum of 76000 against an estimate of 100000 gives 0.76: share 76 and "low" set. A ratio of
    // exactly 0.8 is not low, and exactly 1 is not over.
    const double ratio = plan.hasEstimatedValue && plan.estimatedValue > 0 ? bill.sum() / plan.estimatedValue : 0.0;
    return {{QStringLiteral("estimated"), plan.hasEstimatedValue ? kc::money(plan.estimatedValue) : QString()},
            {QStringLiteral("share"), ratio > 0 ? kc::num(percentTenths(ratio), -1) : QString()},
            {QStringLiteral("over"), ratio > 1},
            {QStringLiteral("low"), ratio > 0 && ratio < 0.8},
            {QStringLiteral("term"), plan.term},
            {QStringLiteral("tests"), plan.tests},
            {QStringLiteral("points"), points},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("total"), counts.points},
            {QStringLiteral("work"), counts.work},
            {QStringLiteral("covered"), counts.covered},
            {QStringLiteral("explained"), counts.explained},
            {QStringLiteral("gaps"), counts.gaps},
            {QStringLiteral("open"), counts.open},
            {QStringLiteral("noWork"), counts.noWork},
            {QStringLiteral("interpreted"), counts.interpreted}};
}

QString OrdersModel::setKssPrice(const QString &orderId, const QString &number, double price)
{
    OrderStore &store = storeForAction();
    int version = 0;
    // The order is tested before anything is loaded. A missing order, a missing bill and an
    // unknown number all end as index -1 and get the same refusal.
    kc::Priced bill = store.hasOrder(orderId) ? kc::loadPriced(&store, orderId, &version) : kc::Priced();
    const int i = version >= 1 ? bill.indexOf(number) : -1;
    if (i < 0)
        return QStringLiteral("Няма такава позиция.");
    // A reference into the bill, so the changes below are part of what kc::render writes.
    kc::Position &p = bill.positions[i];
    // An event has no price, and a price from an analysis has to be changed in the analysis, so
    // both are refused before the bill is touched.
    if (p.source == kc::Source::Event)
        return QStringLiteral("Събитието от графика няма цена.");
    if (p.source == kc::Source::Analysis)
        return QStringLiteral("Цената идва от анализа — променете анализа.");
    // A positive finite price becomes the manual price, rounded to cents. Zero, negative, infinite
    // or NaN input is not an error: it withdraws the manual price, so a caller clears a price by
    // passing 0.
    if (std::isfinite(price) && price > 0) {
        p.unitPrice = an::round2(price);
        p.hasUnitPrice = true;
        p.source = kc::Source::Manual;
    } else {
        p.dropManual();
    }
    QString error;
    // The write gets the version that the edit was based on. An empty return means saved; here any
    // text means that the new price was not stored.
    if (!store.write(orderId, QStringLiteral("ksc"), kc::render(bill), kEditAuthor,
                     QStringLiteral("ръчна цена [%1]").arg(number), version, &error))
        return error;
    return {};
}

QString OrdersModel::distributeKss(const QString &orderId, double total)
{
    OrderStore &store = storeForAction();
    int version = 0;
    kc::Priced bill = store.hasOrder(orderId) ? kc::loadPriced(&store, orderId, &version) : kc::Priced();
    if (version < 1)
        return QStringLiteral("Още няма остойностена КСС.");
    // The finite test is needed beside the comparison: NaN would pass `total <= 0` as false, and
    // so would positive infinity.
    if (!std::isfinite(total) || total <= 0)
        return QStringLiteral("Крайната сума трябва да е положителна.");
    QStringList messages;
    // Changes the bill in place and returns what could not be distributed, so it has to run before
    // the bill is rendered.
    const double rest = kc::distribute(bill, total, &messages);
    // The target is stored even when the prices cannot meet it.
    QString error;
    if (!store.write(orderId, QStringLiteral("ksc"), kc::render(bill), kEditAuthor,
                     QStringLiteral("крайна сума %1 €").arg(kc::money(total)), version, &error))
        return error;
    // A text returned here does not mean that the write failed: the new version is already stored,
    // and the messages explain the remainder. Only the earlier returns leave the bill as it was.
    return rest == 0 ? QString() : messages.join(QLatin1Char(' '));
}

QVariantMap OrdersModel::comparison(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    QStringList messages;
    const cmp::Table table = cmp::loadTable(*m_store, orderId, &version, &messages);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};

    // The first source is the base for the percentages. Without sources, or with a base total of
    // 0, the base is 0 and the "pct" texts stay empty, which avoids a division by zero.
    const double base = table.sources.isEmpty() ? 0.0 : table.sources.first().total();
    const double forecast = table.prognozna;
    QVariantList sources;
    for (const cmp::Source &s : table.sources) {
        const double total = s.total();
        // Both percentages are signed differences, not shares: a total of 1125 against a base of
        // 1000 gives 12.5. The second one is measured against the forecast value and is empty when
        // there is none above 0.
        sources << QVariantMap{
            {QStringLiteral("label"), s.label},
            {QStringLiteral("total"), kc::money(total)},
            {QStringLiteral("pct"), base != 0 ? kc::num(percentTenths((total - base) / base), -1) : QString()},
            {QStringLiteral("pctPrognozna"),
             forecast > 0 ? kc::num(percentTenths((total - forecast) / forecast), -1) : QString()}};
    }

    QVariantList rows;
    rows.reserve(table.rows.size());
    for (int r = 0; r < table.rows.size(); ++r) {
        const cmp::Row &row = table.rows.at(r);
        QVariantList cells;
        bool missing = false;
        // Every row gets one cell per source, in the order of the sources, so cells and sources
        // match by index. An absent index counts as -1, and one such source is enough to mark the
        // whole row as missing.
        for (int s = 0; s < table.sources.size(); ++s) {
            const int k = row.itemIndex.value(s, -1);
            missing = missing || k < 0;
            // Two cases end in a dash and must stay distinct: a source without this item sets the
            // cell's "missing", while an item that is there but has no price leaves it false.
            const cmp::Item *item = k >= 0 ? &table.sources.at(s).items.at(k) : nullptr;
            if (item && item->hasUnitPrice)
                cells << QVariantMap{{QStringLiteral("price"), kc::money(item->unitPrice)},
                                     {QStringLiteral("value"), kc::money(item->value())},
                                     {QStringLiteral("missing"), false}};
            else
                cells << QVariantMap{{QStringLiteral("price"), kDash},
                                     {QStringLiteral("value"), kDash},
                                     {QStringLiteral("missing"), !item}};
        }
        QVariantList diffs;
        // Starts at 1 because the first source is the base, so entry 0 of the differences belongs
        // to source 1, one place off from the cells.
        for (int s = 1; s < table.sources.size(); ++s) {
            double eur = 0;
            double pct = 0;
            if (table.diff(r, s, &eur, &pct)) {
                // The limits are inclusive and tested on the unrounded percentage. With a
                // threshold of 10, a value of 10 gives 1, -10 gives -1, and 9.96 gives 0 although
                // it is shown as 10.
                const int flag = pct >= table.threshold ? 1 : pct <= -table.threshold ? -1 : 0;
                diffs << QVariantMap{{QStringLiteral("eur"), kc::money(eur)},
                                     {QStringLiteral("pct"), kc::num(bgnum::round(pct, 1), -1)},
                                     {QStringLiteral("flag"), flag}};
            } else {
                // An empty entry is added when no difference can be given, so that later sources
                // keep their places.
                diffs << QVariantMap{{QStringLiteral("eur"), QString()},
                                     {QStringLiteral("pct"), QString()},
                                     {QStringLiteral("flag"), 0}};
            }
        }
        // "max" marks a row whose largest difference reaches the threshold in either direction,
        // hence the absolute value.
        rows << QVariantMap{{QStringLiteral("id"), row.number},
                            {QStringLiteral("name"), row.name},
                            {QStringLiteral("unit"), row.unit},
                            {QStringLiteral("qty"), row.hasQuantity ? kc::num(row.quantity, -1) : QString()},
                            {QStringLiteral("cells"), cells},
                            {QStringLiteral("diffs"), diffs},
                            {QStringLiteral("missing"), missing},
                            {QStringLiteral("max"), std::abs(table.maxPct(r)) >= table.threshold}};
    }
    // Messages from loading the table are passed on under "errors" beside the table, so they do
    // not keep it from being shown.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("threshold"), kc::num(table.threshold, -1)},
            {QStringLiteral("prognozna"), forecast > 0 ? kc::money(forecast) : QString()},
            {QStringLiteral("matchedBy"), table.matchedBy},
            {QStringLiteral("sources"), sources},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("errors"), messages}};
}
