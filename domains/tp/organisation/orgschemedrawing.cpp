/*
 * Draws a scheme from its JSON description in fixed stages that share one Scheme value.
 * Connections, groups and columns first settle each box's level; then boxes are measured, spread
 * over rows and stacked, the picture is sized, and the bus lines are placed for painting. Each
 * stage reads what earlier ones stored, so the order of calls in narisuvaiShema matters. The x
 * positions stay unshifted until painting adds dx. Unusable descriptions are refused while
 * reading, after the levels are known or after measuring, and end as a null picture.
 */
#include "domains/tp/organisation/orgscheme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tp {
namespace orgshemarisuvane_detail {

// A description comes from the model: beyond these the drawing is refused.
constexpr qsizetype kMaxBoxes = 150;
constexpr qsizetype kMaxEdges = 400;
constexpr int kMaxLevels = 40;
constexpr double kMaxSide = 16384;
// For wide pictures this binds before the side limit: at 16384 px wide the height may reach 3906
// px. At four bytes per RGB32 pixel the largest picture takes about 256 MB.
constexpr double kMaxPixels = 64e6;

constexpr double kRowGap = 52;
// The bus lines and labels of connections lie in this gap. The two literal 46s in
// drawBetweenLevels are half of it and do not follow a change made here.
constexpr double kLevelGap = 92;
constexpr double kMargin = 48;

struct BoxStyle
{
    QColor fill;
    QColor border;
    bool bold;
};

// An unknown style name is drawn as "upr", so that entry must stay in the table: the fallback uses
// its lookup without a test. The reference points into the static table and stays valid.
const BoxStyle &boxStyle(const QString &name)
{
    static const QHash<QString, BoxStyle> table {
        { QStringLiteral("vazl"), { QColor(0xcf, 0xe8, 0xb8), QColor(0x5a, 0x8a, 0x3a), true } },
        { QStringLiteral("inzh"), { QColor(0xf9, 0xc9, 0xa4), QColor(0xb0, 0x6a, 0x2a), true } },
        { QStringLiteral("izp"), { QColor(0xf9, 0xd3, 0xb0), QColor(0xb0, 0x6a, 0x2a), true } },
        { QStringLiteral("upr"), { QColor(0xb8, 0xcd, 0xf0), QColor(0x2f, 0x55, 0x97), true } },
        { QStringLiteral("proekt"), { QColor(0xf6, 0xe0, 0xc8), QColor(0x9c, 0x6b, 0x3a), false } },
        { QStringLiteral("ekip"), { QColor(0xfb, 0xe3, 0xcf), QColor(0xb0, 0x6a, 0x2a), false } },
        { QStringLiteral("sluzhba"),
            { QColor(0xd9, 0xea, 0xd3), QColor(0x6a, 0xa8, 0x4f), false } },
        { QStringLiteral("logist"), { QColor(0xff, 0xf2, 0xb3), QColor(0xb8, 0x96, 0x0a), false } },
    };
    const auto it = table.constFind(name);
    return it != table.cend() ? *it : *table.constFind(QStringLiteral("upr"));
}

// The order here is the order in the legend. A connection type not listed is still drawn but gets
// no legend entry.
const QList<QPair<QString, QString>> &legendTexts()
{
    static const QList<QPair<QString, QString>> table {
        { QStringLiteral("sub"), QStringLiteral("разпореждане (подчиненост)") },
        { QStringLiteral("koord"), QStringLiteral("координация") },
        { QStringLiteral("info"), QStringLiteral("обратна информация / докладване") },
    };
    return table;
}

// "Arial" at a pixel size; where the system has no Arial it is set in
// Liberation Sans, which has the same metrics.
QFont schemeFont(int pixelSize, bool bold, bool italic = false)
{
    static std::once_flag once;
    // The substitution applies to the whole process, so registering it once is enough, and
    // call_once keeps that true when several threads draw.
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    });
    QFont font(QStringLiteral("Arial"));
    // Pixels, not points: box sizes are computed from these fonts in picture pixels and must not
    // depend on a screen's resolution.
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

QFont boxFont(const QString &style)
{
    return schemeFont(26, boxStyle(style).bold);
}

QFont labelFont()
{
    return schemeFont(22, false, true);
}

// Solid and darker for "sub"; any other type, unknown ones included, is dashed.
QPen edgePen(const QString &type)
{
    const bool sub = type == u"sub";
    return QPen(sub ? QColor(0x33, 0x33, 0x33) : QColor(0x55, 0x55, 0x55), 3.2,
        sub ? Qt::SolidLine : Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
}

// A box by its centre and size. The level is settled first, then w and h, then cx and cy; cx lacks
// the picture's shift dx, which the drawing code adds.
struct Box
{
    QString id;
    QString label;
    QString style;
    int level = 0;
    double cx = 0;
    double cy = 0;
    double w = 0;
    double h = 0;
    double top() const { return cy - h / 2; }
    double bottom() const { return cy + h / 2; }
};

// The ends are indices into Scheme::boxes, checked while reading, so later stages use them without
// a test. Boxes must not be reordered or removed afterwards.
struct Edge
{
    int from = 0;
    int to = 0;
    QString type;
    QString label;
    QString dir;
};

// The state handed from stage to stage. The first members come from the description, while member
// and those after it are results of the layout.
struct Scheme
{
    QString title;
    QList<Box> boxes;
    QList<Edge> edges;
    QHash<QString, int> ids;
    QList<QList<int>> sameRank; // box indices; ids naming no box left out
    QList<QStringList> columns; // ids as given
    bool legenda = true;
    QHash<int, int> member; // column member → its head
    QList<double> levelCentre;
    QList<double> levelHeight;
    QHash<QPair<int, int>, double> bus; // (level, start box) → bus y
    QStringList legendTypes;
    double titleBand = 0;
    double bottomY = 0; // y after the last level, as the vertical walk leaves it
    double dx = 0;
    int width = 0;
    int height = 0;
};

QString tooLarge()
{
    return QStringLiteral("Схемата е твърде голяма — най-много 150 кутийки, 400 връзки и 40 нива.");
}

int boxIndex(const Scheme &s, const QString &id)
{
    return s.ids.value(id, -1);
}

// Connections that shape the layout: they push their end to a lower level, order the rows and use
// bus lines. An unknown type counts as one of them; "koord" merely joins boxes where they already
// stand.
bool nonKoord(const Edge &e)
{
    return e.type != u"koord";
}

// Boxes, connections and groups from the description; false with `error`
// set when there is no box, too many, or a connection names no box.
bool readScheme(const QJsonObject &scheme, Scheme &s, QString &error)
{
    s.title = scheme.value(QStringLiteral("title")).toString();
    s.legenda = scheme.value(QStringLiteral("legenda")).toBool(true);
    const QJsonArray nodes = scheme.value(QStringLiteral("nodes")).toArray();
    const QJsonArray edges = scheme.value(QStringLiteral("edges")).toArray();
    if (nodes.isEmpty()) {
        error = QStringLiteral("Схемата няма кутийки (nodes).");
        return false;
    }
    // Checked on the raw arrays, before any box or connection is built from them.
    if (nodes.size() > kMaxBoxes || edges.size() > kMaxEdges) {
        error = tooLarge();
        return false;
    }
    for (const QJsonValue &v : nodes) {
        const QJsonObject o = v.toObject();
        Box b;
        b.id = o.value(QStringLiteral("id")).toString();
        // Turns a backslash followed by the letter n, as left by doubled escaping, into a real
        // line break.
        b.label = o.value(QStringLiteral("label"))
                      .toString()
                      .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        b.style = o.value(QStringLiteral("style")).toString(QStringLiteral("upr"));
        // With a repeated id the later box takes over the name: both are drawn, but connections
        // lead to the last one.
        s.ids.insert(b.id, int(s.boxes.size()));
        s.boxes << b;
    }
    // Needs the complete set of ids from the loop above, so a connection may name boxes in any
    // order.
    for (const QJsonValue &v : edges) {
        const QJsonObject o = v.toObject();
        const QString from = o.value(QStringLiteral("from")).toString();
        const QString to = o.value(QStringLiteral("to")).toString();
        const int a = boxIndex(s, from);
        const int b = boxIndex(s, to);
        if (a < 0 || b < 0) {
            error = QStringLiteral("Ръб към непознат id „%1“ — няма такава кутийка в nodes.")
                        .arg(a < 0 ? from : to);
            return false;
        }
        s.edges << Edge { a, b, o.value(QStringLiteral("type")).toString(QStringLiteral("sub")),
            o.value(QStringLiteral("label")).toString(),
            o.value(QStringLiteral("dir")).toString() };
    }
    for (const QJsonValue &group : scheme.value(QStringLiteral("same_rank")).toArray()) {
        QList<int> indices;
        for (const QJsonValue &id : group.toArray()) {
            const int i = boxIndex(s, id.toString());
            if (i >= 0)
                indices << i;
        }
        s.sameRank << indices;
    }
    for (const QJsonValue &column : scheme.value(QStringLiteral("columns")).toArray()) {
        QStringList ids;
        for (const QJsonValue &id : column.toArray())
            ids << id.toString();
        s.columns << ids;
    }
    return true;
}

// One relaxation pass over connections, same-rank groups and columns;
// true when a level changed.
bool levelPass(Scheme &s)
{
    const int n = int(s.boxes.size());
    bool changed = false;
    // The order of the connections affects only how many passes are needed. For a chain A, B, C
    // listed from the top one pass gives levels 0, 1, 2; listed from the bottom, the first pass
    // leaves C on 1 and the second moves it to 2.
    for (const Edge &e : s.edges) {
        Box &a = s.boxes[e.from];
        Box &b = s.boxes[e.to];
        // The limit on a.level stops cycles. Two boxes pointing at each other rise to levels 2 and
        // 1 and then stay, since a start on level 2 of two boxes pushes no further. A connection
        // from a box to itself is skipped because it could never be satisfied.
        if (!nonKoord(e) || e.from == e.to || b.level > a.level || a.level >= n)
            continue;
        b.level = a.level + 1;
        changed = true;
    }
    // Boxes move down to the deepest member of their group, never up, so levels already gained are
    // kept.
    for (const QList<int> &group : s.sameRank) {
        int m = 0;
        for (int i : group)
            m = std::max(m, s.boxes.at(i).level);
        for (int i : group) {
            if (s.boxes.at(i).level != m) {
                s.boxes[i].level = m;
                changed = true;
            }
        }
    }
    // Each box of a column goes below the one before it, even without a connection. A pair with an
    // unknown id is passed over.
    for (const QStringList &column : s.columns) {
        for (qsizetype k = 1; k < column.size(); ++k) {
            const int a = boxIndex(s, column.at(k - 1));
            const int b = boxIndex(s, column.at(k));
            if (a < 0 || b < 0 || s.boxes.at(b).level > s.boxes.at(a).level)
                continue;
            s.boxes[b].level = s.boxes.at(a).level + 1;
            changed = true;
        }
    }
    return changed;
}

// A chain of n boxes listed from the bottom needs n - 1 passes that change something and one that
// finds nothing to do. Contradictory demands, such as a column naming the same box twice in a row,
// would change levels in each pass; the count ends them.
void settleLevels(Scheme &s)
{
    const qsizetype passes = s.boxes.size() + 2;
    for (qsizetype p = 0; p < passes && levelPass(s); ++p) { }
}

int greatestLevel(const Scheme &s)
{
    int m = 0;
    for (const Box &b : s.boxes)
        m = std::max(m, b.level);
    return m;
}

void sizeBoxes(Scheme &s)
{
    for (Box &b : s.boxes) {
        const QFontMetricsF fm(boxFont(b.style));
        double widest = 0;
        for (const QString &line : b.label.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        // Lines up to 520 px keep their length and longer ones wrap. A widest line of 300.4 px
        // gives a = 301 and a box 369 px wide; drawBoxes insets the text by 28 px on each side,
        // leaving 313 px, exactly the a + 12 used to measure the height. These numbers must change
        // together, or the text may wrap differently from how it was measured.
        const double a = std::ceil(std::min(widest, 520.0));
        const double t = fm.boundingRect(QRectF(0, 0, a + 12, 100000),
                               Qt::AlignCenter | Qt::TextWordWrap, b.label)
                             .height();
        b.w = a + 68;
        b.h = t + 36;
    }
}

// Column members are not laid out in rows; the head holds the place for them. It is therefore
// widened to its widest member before placeRows runs: a head of 200 px over a member of 260 px
// becomes 260. A box listed in several columns belongs to the last of them.
void assignColumns(Scheme &s)
{
    for (const QStringList &column : s.columns) {
        const int head = column.isEmpty() ? -1 : boxIndex(s, column.first());
        if (head < 0)
            continue;
        for (qsizetype k = 1; k < column.size(); ++k) {
            const int i = boxIndex(s, column.at(k));
            if (i >= 0 && i != head)
                s.member.insert(i, head);
        }
    }
    for (auto it = s.member.cbegin(); it != s.member.cend(); ++it)
        s.boxes[it.value()].w = std::max(s.boxes.at(it.value()).w, s.boxes.at(it.key()).w);
}

// The mean offset of a box's placed parents; 1e9 without one.
double parentKey(const Scheme &s, const QHash<int, double> &offsets, int box)
{
    double sum = 0;
    int count = 0;
    for (const Edge &e : s.edges) {
        // Rows are placed from the top, so offsets holds just the boxes of earlier rows. Column
        // members have no offset and do not count as parents here.
        if (e.to != box || !nonKoord(e) || !offsets.contains(e.from))
            continue;
        sum += offsets.value(e.from);
        ++count;
    }
    // Parents at 100 and 300 give 200. The large value sends boxes without a placed parent to the
    // right end of their row.
    return count ? sum / count : 1e9;
}

// Rows ordered by their parents, boxes given offsets, rows centred.
void placeRows(Scheme &s, int levels)
{
    QList<QList<int>> rows(levels);
    for (int i = 0; i < s.boxes.size(); ++i) {
        if (!s.member.contains(i))
            rows[s.boxes.at(i).level] << i;
    }
    QHash<int, double> offsets;
    QList<double> rowWidth(levels, 0);
    double widest = 0;
    for (int l = 0; l < levels; ++l) {
        QList<int> &row = rows[l];
        if (l > 0) {
            // The keys are computed before sorting, and the sort is stable, so boxes with equal
            // keys keep the order of the description.
            QHash<int, double> key;
            for (int i : row)
                key.insert(i, parentKey(s, offsets, i));
            std::stable_sort(
                row.begin(), row.end(), [&](int a, int b) { return key.value(a) < key.value(b); });
        }
        double o = 0;
        // Offsets are centres measured from the row's left edge: boxes of 200 and 300 px get 100
        // and 402, and the row is 552 px wide once the trailing gap is taken off.
        for (int i : row) {
            offsets.insert(i, o + s.boxes.at(i).w / 2);
            o += s.boxes.at(i).w + kRowGap;
        }
        rowWidth[l] = o - kRowGap;
        widest = std::max(widest, rowWidth.at(l));
    }
    // Needs the widest row, hence a second loop. In a widest row of 800 px the 552 px row starts
    // at 124, and its centres land at 224 and 526.
    for (int l = 0; l < levels; ++l) {
        for (int i : rows.at(l))
            s.boxes[i].cx = (widest - rowWidth.at(l)) / 2 + offsets.value(i);
    }
}

// Levels are as high as their tallest box, and boxes are centred in them. Without a title, levels
// of 60 and 80 px get centres at 78 and 240, and bottomY becomes 372, which still includes one gap
// after the last level.
void placeLevels(Scheme &s, int levels)
{
    s.levelHeight = QList<double>(levels, 0);
    for (const Box &b : s.boxes)
        s.levelHeight[b.level] = std::max(s.levelHeight.at(b.level), b.h);
    s.titleBand = s.title.isEmpty() ? 0 : QFontMetricsF(schemeFont(30, true)).lineSpacing() + 28;
    double y = s.titleBand + kMargin;
    s.levelCentre = QList<double>(levels, 0);
    for (int l = 0; l < levels; ++l) {
        s.levelCentre[l] = y + s.levelHeight.at(l) / 2;
        y += s.levelHeight.at(l) + kLevelGap;
    }
    s.bottomY = y;
    for (Box &b : s.boxes)
        b.cy = s.levelCentre.at(b.level);
    // Possible only now that the heads have their cx. A member narrower than its head is widened
    // to it.
    for (auto it = s.member.cbegin(); it != s.member.cend(); ++it) {
        Box &m = s.boxes[it.key()];
        m.cx = s.boxes.at(it.value()).cx;
        m.w = std::max(m.w, s.boxes.at(it.value()).w);
    }
}

// The x where the legend's last text ends, as drawLegend lays it out.
double legendEnd(const Scheme &s)
{
    // The 104 is the 88 px sample line and 16 px before the text; 164 adds 60 px before the next
    // entry. With no types to show the result is 0.
    const QFontMetricsF fm(labelFont());
    double x = kMargin;
    double end = 0;
    for (const auto &[type, text] : legendTexts()) {
        if (!s.legendTypes.contains(type))
            continue;
        end = x + 104 + fm.horizontalAdvance(text);
        x += fm.horizontalAdvance(text) + 164;
    }
    return end;
}

// Where a connection's label ends on the right, as drawStraight and
// drawBetweenLevels place it (before the picture's shift); its text starts
// 20 px right of the anchor and its white ground ends 28 px past it.
double labelRight(const Scheme &s, const Edge &e)
{
    const Box &a = s.boxes.at(e.from);
    const Box &b = s.boxes.at(e.to);
    double anchor = b.cx;
    // On one level the label hangs from the middle between the two facing sides, and for a
    // coordination between levels from the middle of the two centres. Otherwise it stands beside
    // the end box's centre line. A change to the anchors in the drawing functions must be repeated
    // here, or labels may be cut off.
    if (a.level == b.level) {
        const bool rightwards = a.cx < b.cx;
        anchor = ((rightwards ? a.cx + a.w / 2 : a.cx - a.w / 2) + (rightwards ? b.cx - b.w / 2 : b.cx + b.w / 2)) / 2;
    } else if (!nonKoord(e)) {
        anchor = (a.cx + b.cx) / 2;
    }
    return anchor + 28 + QFontMetricsF(labelFont()).boundingRect(e.label).width();
}

// Picture size and horizontal shift; false when the picture would be too large.
bool measurePicture(Scheme &s)
{
    double left = 1e18;
    double right = -1e18;
    for (const Box &b : s.boxes) {
        left = std::min(left, b.cx - b.w / 2);
        right = std::max(right, b.cx + b.w / 2);
    }
    // A connection's label may reach past the boxes: the picture holds it whole.
    for (const Edge &e : s.edges) {
        if (!e.label.isEmpty())
            right = std::max(right, labelRight(s, e));
    }
    const double content = right - left;
    for (const auto &[type, text] : legendTexts()) {
        if (std::any_of(
                s.edges.cbegin(), s.edges.cend(), [&](const Edge &e) { return e.type == type; }))
            s.legendTypes << type;
    }
    const double legendBand = (s.legenda && !s.legendTypes.isEmpty()) ? 80 : 0;
    // Both legendEnd below and drawLegend go by this list, so clearing it is what switches the
    // legend off.
    if (legendBand == 0)
        s.legendTypes.clear();
    const double titleWidth
        = s.title.isEmpty() ? 0 : QFontMetricsF(schemeFont(30, true)).horizontalAdvance(s.title);
    // A legend wider than the content widens the picture, so that its texts
    // are not cut off at the right edge.
    const double w = std::max(
        std::ceil(std::max(content, titleWidth)) + 2 * kMargin, std::ceil(legendEnd(s) + kMargin));
    // Takes off the gap after the last level that bottomY still holds. With bottomY at 372 and no
    // legend the height is 372 - 92 + 48 = 328.
    const double h = std::ceil(s.bottomY - kLevelGap + kMargin + legendBand);
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        return false;
    s.width = int(w);
    s.height = int(h);
    // Moves the leftmost point to the margin and shares out any spare width. Content of 600 px
    // under a title of 900 px gives a width of 996, so 150 px are added on the left and the
    // content starts at 198.
    s.dx = kMargin - left + std::max((w - 2 * kMargin - content) / 2, 0.0);
    return true;
}

// Gives each box that starts connections down to a level its own horizontal line in the gap above
// that level, so that lines of different starts do not run into one another. Connections from one
// start to the same level share a line.
void placeBuses(Scheme &s, int levels)
{
    for (int l = 0; l < levels; ++l) {
        QList<int> starts;
        for (const Edge &e : s.edges) {
            const Box &a = s.boxes.at(e.from);
            const Box &b = s.boxes.at(e.to);
            if (nonKoord(e) && b.level == l && a.level < b.level && !starts.contains(e.from))
                starts << e.from;
        }
        std::stable_sort(starts.begin(), starts.end(),
            [&](int a, int b) { return s.boxes.at(a).cx < s.boxes.at(b).cx; });
        const double top = s.levelCentre.at(l) - s.levelHeight.at(l) / 2;
        // The lines divide the gap evenly, the leftmost start getting the highest. One start lies
        // 46 px into the 92 px gap; three lie at 23, 46 and 69.
        for (qsizetype i = 0; i < starts.size(); ++i)
            s.bus.insert({ l, starts.at(i) },
                top - kLevelGap + double(i + 1) * kLevelGap / double(starts.size() + 1));
    }
}

// Only the direction from `from` to `tip` counts; the head is 18 px long and 20 px wide at any
// distance.
void arrowhead(QPainter &p, QPointF tip, QPointF from, bool notched)
{
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // Two points this close give no usable direction, and equal ones would divide by zero.
    if (len < 1)
        return;
    const QPointF u = d / len;
    const QPointF v(-u.y(), u.x());
    // Sets the middle point of the back edge: at 1.0 it lies on the base and leaves a plain
    // triangle, at 0.6 it is pulled in to 10.8 px from the tip.
    const double k = notched ? 0.6 : 1.0;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawPolygon(QPolygonF { tip, tip - 18 * u + 10 * v, tip - k * 18 * u, tip - 18 * u - 10 * v },
        Qt::OddEvenFill);
    p.restore();
}

void edgeLabel(QPainter &p, QPointF anchor, const QString &label)
{
    if (label.isEmpty())
        return;
    const QFont font = labelFont();
    const QRectF r = QFontMetricsF(font).boundingRect(label);
    // The white ground hides the lines already drawn there, so the text stays readable.
    p.fillRect(QRectF(anchor.x() + 12, anchor.y() - r.height() / 2, r.width() + 16, r.height()),
        Qt::white);
    p.setFont(font);
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.drawText(QPointF(anchor.x() + 20, anchor.y() + r.height() / 4), label);
}

// A connection on one level, or a coordination: one straight segment.
void drawStraight(QPainter &p, const Scheme &s, const Edge &e)
{
    const Box &a = s.boxes.at(e.from);
    const Box &b = s.boxes.at(e.to);
    const double ax = a.cx + s.dx;
    const double bx = b.cx + s.dx;
    QPointF S, E;
    // Chooses the sides that face each other: left or right on one level, otherwise bottom and top
    // by which box is higher. The segment then does not cross its own two boxes.
    if (a.level == b.level) {
        const bool rightwards = a.cx < b.cx;
        S = QPointF(rightwards ? ax + a.w / 2 : ax - a.w / 2, a.cy);
        E = QPointF(rightwards ? bx - b.w / 2 : bx + b.w / 2, b.cy);
    } else if (a.level < b.level) {
        S = QPointF(ax, a.bottom());
        E = QPointF(bx, b.top());
    } else {
        S = QPointF(ax, a.top());
        E = QPointF(bx, b.bottom());
    }
    p.drawLine(S, E);
    if (e.type == u"info")
        arrowhead(p, E, S, true);
    edgeLabel(p, (S + E) / 2, e.label);
}

// The end must be a column member; the start may be the column's head or another member. They
// share one centre, so a straight line joins them.
bool sameColumn(const Scheme &s, int start, int end)
{
    if (!s.member.contains(end))
        return false;
    const int head = s.member.value(end);
    return start == head || s.member.value(start, -1) == head;
}

// A connection between levels: straight or along the bus line above the end.
void drawBetweenLevels(QPainter &p, const Scheme &s, const Edge &e)
{
    const Box &a = s.boxes.at(e.from);
    const Box &b = s.boxes.at(e.to);
    const bool down = a.level < b.level;
    // Turns the offsets below around for connections that run upwards, where the end is entered
    // from beneath.
    const double sign = down ? 1 : -1;
    const QPointF S(a.cx + s.dx, down ? a.bottom() : a.top());
    const QPointF E(b.cx + s.dx, down ? b.top() : b.bottom());
    // Less than a pixel of sideways distance is drawn straight, which avoids a tiny kink.
    if (sameColumn(s, e.from, e.to) || std::abs(S.x() - E.x()) < 1) {
        p.drawLine(S, E);
    } else {
        // placeBuses has stored an entry for each downward connection that gets here, as it
        // selects them by the same conditions. Upward ones have no bus and turn 46 px below the
        // end box.
        const double y = down ? s.bus.value({ b.level, e.from }) : E.y() + 46;
        p.drawPolyline(QPolygonF { S, QPointF(S.x(), y), QPointF(E.x(), y), E });
    }
    if (e.type == u"sub" || e.type == u"info") {
        const bool notched = e.type == u"info";
        // Points along the last vertical stretch, not from the start box, so the head sits square
        // on the box edge.
        arrowhead(p, E, QPointF(E.x(), E.y() - sign * 10), notched);
        if (e.dir == u"both")
            arrowhead(p, S, QPointF(S.x(), S.y() + sign * 10), notched);
    }
    edgeLabel(p, QPointF(E.x(), E.y() - sign * 46), e.label);
}

void drawBoxes(QPainter &p, const Scheme &s)
{
    for (const Box &b : s.boxes) {
        const BoxStyle &style = boxStyle(b.style);
        const QRectF rect(b.cx + s.dx - b.w / 2, b.top(), b.w, b.h);
        p.setPen(QPen(style.border, 2.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(style.fill);
        p.drawRoundedRect(rect, 16, 16);
        p.setFont(boxFont(b.style));
        p.setPen(QColor(0x1a, 0x1a, 0x1a));
        p.drawText(rect.adjusted(28, 0, -28, 0), Qt::AlignCenter | Qt::TextWordWrap, b.label);
    }
}

void drawLegend(QPainter &p, const Scheme &s)
{
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double y0 = s.height - 40;
    double x = kMargin;
    // Steps through the entries with the same distances as legendEnd, which has already widened
    // the picture for them.
    for (const auto &[type, text] : legendTexts()) {
        if (!s.legendTypes.contains(type))
            continue;
        p.setPen(edgePen(type));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(x, y0), QPointF(x + 88, y0));
        if (type != u"koord")
            arrowhead(p, QPointF(x + 88, y0), QPointF(x + 78, y0), type == u"info");
        p.setFont(font);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QPointF(x + 104, y0 + 8), text);
        x += fm.horizontalAdvance(text) + 164;
    }
}

QImage paint(const Scheme &s)
{
    QImage image(s.width, s.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!s.title.isEmpty()) {
        p.setFont(schemeFont(30, true));
        p.setPen(QColor(0x22, 0x22, 0x22));
        p.drawText(QRectF(0, 24, s.width, s.titleBand), Qt::AlignCenter, s.title);
    }
    for (const Edge &e : s.edges) {
        p.setPen(edgePen(e.type));
        p.setBrush(Qt::NoBrush);
        const bool straight = s.boxes.at(e.from).level == s.boxes.at(e.to).level || !nonKoord(e);
        if (straight)
            drawStraight(p, s, e);
        else
            drawBetweenLevels(p, s, e);
    }
    // Boxes come after the connections, so their filled shapes cover lines that pass behind them.
    drawBoxes(p, s);
    drawLegend(p, s);
    // Ends painting before the image is returned, since the painter still works on it.
    p.end();
    return image;
}

} // namespace orgshemarisuvane_detail

QImage narisuvaiShema(const QJsonObject &scheme, QString *error)
{
    using namespace orgshemarisuvane_detail;
    Scheme s;
    QString problem;
    // Gives all refusals one form; the message is optional for the caller, the null picture is
    // not.
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (!readScheme(scheme, s, problem))
        return fail(problem);
    settleLevels(s);
    // Levels count from 0, so the deepest one plus one is their number, used as the length of the
    // per-level lists.
    const int levels = greatestLevel(s) + 1;
    if (levels > kMaxLevels)
        return fail(tooLarge());
    sizeBoxes(s);
    assignColumns(s);
    placeRows(s, levels);
    placeLevels(s, levels);
    if (!measurePicture(s))
        return fail(tooLarge());
    placeBuses(s, levels);
    return paint(s);
}

} // namespace tp
