// The schedule for Zamrik: the "Scheduling" element, alone in a ".zmgantt"
// document or inside the estimate of a ".zm7" file, where its rows point at
// the estimate's rows by their GUIDs.
#include "domains/lkg/files/files.h"
#include "domains/lkg/files/workdays.h"

#include "core/clock.h"
#include "domains/an/export.h"
#include "domains/dg/diagrams.h"

#include <QHash>
#include <QLocale>
#include <QUuid>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace lkg::zmwrite {

const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kSmr = QStringLiteral("Същинско изпълнение на СМР");
// Part of a lookup key: groupPath joins with it and rowGuid looks the result up in the estimate's
// groups, so changing it here alone would lose the match for every path of more than one part.
const QString kPathSep = QStringLiteral(" › ");

bool isWork(const Row &r)
{
    return r.kind == RowKind::Activity || r.kind == RowKind::Milestone;
}

// Needs the framework flag as well as the exact description, so an ordinary branch that happens to
// carry the same text is not taken for it.
bool isSmrFrame(const Row &r)
{
    return r.kind == RowKind::Branch && r.framework && r.description == kSmr;
}

QString number(double v)
{
    // The 'f' format never gives an exponent, and the shortest precision keeps just the digits
    // needed to read the same double back: 0.1 becomes "0.1". QString::number ignores the user's
    // locale, so the separator is a point.
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// What one "Scheduling" element is written from.
struct ScheduleXmlContext
{
    // Keeps references to the plan and the estimate's GUIDs, so both must outlive the context.
    // Only a five-day week counts in working days; any other value of workDays counts in calendar
    // days. The tables below stay empty until prepare() fills them.
    ScheduleXmlContext(const Plan &p, const an::Zm7Guids *g)
        : plan(p), estimate(g), days(p), workingDays(p.workDays == 5)
    { }

    const Plan &plan;
    const an::Zm7Guids *estimate; // null in a ".zmgantt"
    files::Workdays days;
    bool workingDays;
    QStringList guid; // per row
    std::vector<int> parent; // the nearest earlier branch of a lower level; -1 at the top
    std::vector<QList<int>> kids; // rows whose parent is the row, in plan order
    std::vector<char> written; // the row appears in the file
    std::vector<int> linkStart; // activities and milestones
    QHash<int, int> byNumber; // row number → first index
    // The first activity that starts on day 1, used to hold rows no link holds; -1 when the plan
    // has none, and then no such link is written.
    int anchor = -1;

    qint64 count(qint64 d) const { return workingDays ? days.count(d) : d; }
    // The ordinal of day d as a start: the counted days before it, plus one. A day off takes the
    // place of the next working day. With days 1 to 5 worked and 6 and 7 off, days 6, 7 and 8 all
    // give 6, while count() gives 5, 5 and 6.
    qint64 position(qint64 d) const
    {
        if (!workingDays)
            return d;
        return d <= 1 ? 1 : days.count(d - 1) + 1;
    }
    // The predecessor a link names, when it is written; -1 otherwise.
    int predecessor(const Link &l) const
    {
        const int p = byNumber.value(l.row, -1);
        return p >= 0 && written[size_t(p)] ? p : -1;
    }
};

void prepare(ScheduleXmlContext &c)
{
    const Plan &plan = c.plan;
    const int n = int(plan.rows.size());
    c.guid.reserve(n);
    // Every row gets its GUID before anything is written, because a link may name a predecessor
    // that comes later in the file. The GUIDs are random, so two exports of one plan differ.
    for (int i = 0; i < n; ++i)
        c.guid << QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.byNumber.reserve(n);
    // Runs backwards because insert replaces an earlier entry: when two rows share a number, the
    // first one in the plan wins.
    for (int i = n - 1; i >= 0; --i)
        c.byNumber.insert(plan.rows.at(i).number, i);
    // The tree: a row hangs under the nearest earlier branch of a lower
    // level. The open branches form a chain of rising levels; a new branch
    // closes every open one of its level or deeper.
    c.parent.assign(size_t(n), -1);
    c.kids.assign(size_t(n), {});
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        const Row &r = plan.rows.at(i);
        // Searches from the deepest open branch upwards without closing any. With branches of
        // levels 1 and 2 open, an activity of level 1 passes both and lands at the top, yet a
        // following activity of level 3 still hangs under the level 2 branch.
        auto it = open.rbegin();
        while (it != open.rend() && plan.rows.at(*it).level >= r.level)
            ++it;
        c.parent[size_t(i)] = it == open.rend() ? -1 : *it;
        // Such a row keeps a parent but enters neither kids nor the open chain, so nothing can
        // hang below it and it is never marked as written.
        if (r.kind == RowKind::OutsideTerm)
            continue;
        if (c.parent[size_t(i)] >= 0)
            c.kids[size_t(c.parent[size_t(i)])].append(i);
        if (r.kind == RowKind::Branch) {
            while (!open.empty() && plan.rows.at(open.back()).level >= r.level)
                open.pop_back();
            open.push_back(i);
        }
    }
    // A branch is written when an activity or a milestone lies below it.
    c.written.assign(size_t(n), 0);
    // A parent's index is always lower than its child's, so one backward pass carries the mark
    // through all levels up to the top row.
    for (int i = n - 1; i >= 0; --i) {
        if (isWork(plan.rows.at(i)))
            c.written[size_t(i)] = 1;
        if (c.written[size_t(i)] && c.parent[size_t(i)] >= 0)
            c.written[size_t(c.parent[size_t(i)])] = 1;
    }
    // The start day that a row's written links account for, 1 when there are none. writeRowTail
    // compares it with the real start and adds a link to the anchor when it falls short.
    c.linkStart.assign(size_t(n), 1);
    for (int i = 0; i < n; ++i) {
        const Row &r = plan.rows.at(i);
        if (!isWork(r))
            continue;
        const bool milestone = r.kind == RowKind::Milestone;
        int start = 1;
        for (const Link &l : r.links) {
            // A link to a row left out of the file holds nothing there. writeRowTail skips the
            // same links, and the two must agree, or a row could end up with neither its own link
            // nor the anchor's.
            if (c.predecessor(l) < 0)
                continue;
            switch (l.type) {
            case LinkType::FS:
                // A milestone takes its day from its end here, an activity from its start. For an
                // activity, any written link therefore brings the value up to its start and rules
                // out the anchor.
                start = std::max(start, milestone ? r.end : r.start);
                break;
            case LinkType::SS:
                start = std::max(start, r.start);
                break;
            case LinkType::FF:
            case LinkType::SF:
                start = std::max(start, milestone ? r.end + 1 : r.start);
                break;
            }
        }
        c.linkStart[size_t(i)] = start;
        if (c.anchor < 0 && r.kind == RowKind::Activity && r.start == 1)
            c.anchor = i;
    }
}

// Writes the rows from a context that prepare() has already filled. It keeps references to the
// stream and the context, so both must outlive it.
class Writer
{
public:
    Writer(QXmlStreamWriter &w, const ScheduleXmlContext &c) : m_w(w), m_c(c) { }

    void activities();

private:
    void writeActivity(int index, const QString &parentRef);
    bool openActivity(int index, const QString &parentRef, QString *childRef);
    void closeBranch(int index);
    void writeRowTail(int index);
    void writeLink(int predecessor, LinkType type, qint64 lag);
    QString rowGuid(int index) const;
    QString groupPath(int index) const;

    // For texts from the plan: characters XML cannot hold are dropped first, and a text left with
    // nothing becomes an empty element. raw() does no such filtering, so it suits only values
    // built by this code.
    void text(const QString &name, const QString &value)
    {
        const QString clean = files::xmlText(value);
        if (clean.isEmpty())
            m_w.writeEmptyElement(name);
        else
            m_w.writeTextElement(name, clean);
    }
    void raw(const QString &name, const QString &value) { m_w.writeTextElement(name, value); }
    void empty(const QString &name) { m_w.writeEmptyElement(name); }
    void nil(const QString &name)
    {
        m_w.writeEmptyElement(name);
        // The attribute must follow at once: the stream writer keeps the empty element's tag open
        // only until the next element or text is written.
        m_w.writeAttribute(kXsi, QStringLiteral("nil"), QStringLiteral("true"));
    }

    QXmlStreamWriter &m_w;
    const ScheduleXmlContext &m_c;
};

// The branch's descriptions from the top down to it, stopping below a
// framework branch.
QString Writer::groupPath(int index) const
{
    QStringList parts { m_c.plan.rows.at(index).description.trimmed() };
    // Climbs parent by parent, prepending, so the topmost name comes first. For "A", "B", "C"
    // nested in that order with "A" a framework branch, the path of "C" is "B › C".
    for (int p = m_c.parent[size_t(index)]; p >= 0; p = m_c.parent[size_t(p)]) {
        const Row &b = m_c.plan.rows.at(p);
        if (b.framework)
            break;
        parts.prepend(b.description.trimmed());
    }
    return parts.join(kPathSep);
}

// The estimate row the schedule row stands for; empty when none.
QString Writer::rowGuid(int index) const
{
    if (!m_c.estimate)
        return {};
    const Row &r = m_c.plan.rows.at(index);
    // An activity is matched by its position in the estimate, a branch by its path, and a
    // milestone never.
    if (r.kind == RowKind::Activity)
        return r.kssPosition.isEmpty() ? QString() : m_c.estimate->rows.value(r.kssPosition);
    if (r.kind != RowKind::Branch)
        return {};
    // Must come before the general framework test: this branch is a framework one too, but it
    // stands for the estimate's document instead of having no match.
    if (isSmrFrame(r))
        return m_c.estimate->document;
    if (r.framework)
        return {};
    return m_c.estimate->groups.value(groupPath(index));
}

void Writer::writeLink(int predecessor, LinkType type, qint64 lag)
{
    // Indexed by the enum's value, so the order here must follow that of LinkType. The mask keeps
    // the index within the four entries.
    static const QString kType[] = { QStringLiteral("FS"), QStringLiteral("SS"),
        QStringLiteral("FF"), QStringLiteral("SF") };
    m_w.writeStartElement(QStringLiteral("ScheduleLinkModel"));
    raw(QStringLiteral("PredecessorGuid"), m_c.guid.at(predecessor));
    raw(QStringLiteral("LinkType"), kType[int(type) & 3]);
    raw(QStringLiteral("Lag"), QString::number(lag));
    m_w.writeEndElement();
}

// Opens the row's element and writes it up to its "Items"; a branch's
// "Items" stay open for its children, any other row is written whole.
// False when the row is not written.
bool Writer::openActivity(int index, const QString &parentRef, QString *childRef)
{
    if (!m_c.written[size_t(index)])
        return false;
    const Row &r = m_c.plan.rows.at(index);
    const bool branch = r.kind == RowKind::Branch;
    // The match decides how the row is tied in: a matched row gives the estimate's GUID and is not
    // custom, while an unmatched one is custom and names its parent, if it has one.
    const QString matched = rowGuid(index);
    m_w.writeStartElement(QStringLiteral("ScheduleActivityModel"));
    raw(QStringLiteral("Guid"), m_c.guid.at(index));
    if (!matched.isEmpty())
        raw(QStringLiteral("RowGuid"), matched);
    raw(QStringLiteral("IsCustom"),
        matched.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"));
    raw(QStringLiteral("IsBranch"), branch ? QStringLiteral("true") : QStringLiteral("false"));
    raw(QStringLiteral("IsExpanded"), QStringLiteral("true"));
    if (matched.isEmpty() && !parentRef.isEmpty())
        raw(QStringLiteral("ParentRowGuid"), parentRef);
    if (branch) {
        // Children refer to a matched branch by the estimate's GUID and to any other by its own.
        // childRef is set only for a branch, so callers must not read it after another kind of
        // row.
        m_w.writeStartElement(QStringLiteral("Items"));
        *childRef = matched.isEmpty() ? m_c.guid.at(index) : matched;
        return true;
    }
    empty(QStringLiteral("Items"));
    text(QStringLiteral("Code"), r.kssPosition);
    text(QStringLiteral("ActivityName"), r.description);
    writeRowTail(index);
    return true;
}

// Closes a branch's "Items" and writes the rest of its element.
void Writer::closeBranch(int index)
{
    const Row &r = m_c.plan.rows.at(index);
    // Ends "Items", as the stream closes the innermost open element; all children must be complete
    // by now. The last call in this method ends the row's own element.
    m_w.writeEndElement();
    text(QStringLiteral("Code"), r.kssPosition);
    text(QStringLiteral("ActivityName"), r.description);
    // The same elements in the same order as in writeRowTail, so a change to one list belongs in
    // the other too. A branch carries no figures of its own, hence the nil and zero values.
    empty(QStringLiteral("RowDimension"));
    nil(QStringLiteral("Quantity"));
    nil(QStringLiteral("QuantityOverride"));
    raw(QStringLiteral("LaborNormHours"), QStringLiteral("0"));
    raw(QStringLiteral("MechanizationNormShifts"), QStringLiteral("0"));
    raw(QStringLiteral("Workers"), QStringLiteral("0"));
    raw(QStringLiteral("DurationSource"), QStringLiteral("Proposed"));
    nil(QStringLiteral("ManualDurationDays"));
    for (const QString &name : { QStringLiteral("Predecessors"), QStringLiteral("Links"),
             QStringLiteral("MachineAllocations"), QStringLiteral("MaterialAllocations") })
        empty(name);
    m_w.writeEndElement();
}

// One row and, for a branch, its children, with a stack of its own: a
// schedule may nest as deep as it has rows.
void Writer::writeActivity(int index, const QString &parentRef)
{
    struct Frame
    {
        int index;
        QString ref; // what the children name as their parent
        qsizetype next = 0;
    };
    std::vector<Frame> stack;
    QString ref;
    // A row that is skipped or is no branch is finished here; only an opened branch needs the
    // stack.
    if (!openActivity(index, parentRef, &ref) || m_c.plan.rows.at(index).kind != RowKind::Branch)
        return;
    stack.push_back({ index, ref });
    while (!stack.empty()) {
        // This reference is invalid once the stack grows or shrinks, so nothing below may use it
        // after a push or a pop.
        Frame &f = stack.back();
        const QList<int> &kids = m_c.kids[size_t(f.index)];
        if (f.next >= kids.size()) {
            closeBranch(f.index);
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is pushed, so the branch resumes with its next child
        // when that child is closed.
        const int k = kids.at(f.next++);
        // activities() writes this branch at the top instead, along with everything below it;
        // writing it here as well would repeat its rows and their GUIDs.
        if (m_c.estimate && isSmrFrame(m_c.plan.rows.at(k)))
            continue;
        const QString parent = f.ref;
        if (openActivity(k, parent, &ref) && m_c.plan.rows.at(k).kind == RowKind::Branch)
            stack.push_back({ k, ref });
    }
}

// The elements of an activity or a milestone after its name.
void Writer::writeRowTail(int index)
{
    const Row &r = m_c.plan.rows.at(index);
    const bool milestone = r.kind == RowKind::Milestone;
    text(QStringLiteral("RowDimension"), r.unit);
    if (r.hasQuantity)
        raw(QStringLiteral("Quantity"), number(r.quantity));
    else
        nil(QStringLiteral("Quantity"));
    nil(QStringLiteral("QuantityOverride"));
    raw(QStringLiteral("LaborNormHours"), r.hasNorm ? number(r.norm) : QStringLiteral("0"));
    raw(QStringLiteral("MechanizationNormShifts"), QStringLiteral("0"));
    // Milestones and rows with the itr flag are written with no workers, whatever the plan holds
    // for them.
    raw(QStringLiteral("Workers"),
        r.kind == RowKind::Activity && !r.itr ? QString::number(r.workers) : QStringLiteral("0"));
    raw(QStringLiteral("DurationSource"), QStringLiteral("Manual"));
    // Counted days from start to end, both included. With days 6 and 7 off, a row over days 3 to 8
    // gives 6 - 2 = 4. A row lying wholly on days off gives 0.
    const qint64 duration
        = milestone ? 0 : std::max<qint64>(0, m_c.count(r.end) - m_c.count(qint64(r.start) - 1));
    raw(QStringLiteral("ManualDurationDays"), QString::number(duration));
    empty(QStringLiteral("Predecessors"));
    m_w.writeStartElement(QStringLiteral("Links"));
    for (const Link &l : r.links) {
        const int p = m_c.predecessor(l);
        if (p < 0)
            continue;
        const Row &pr = m_c.plan.rows.at(p);
        qint64 lag = 0;
        // Lags are in the same unit as the durations and may be negative. Starts go through
        // position() and ends through count(), so days off between two rows add nothing.
        switch (l.type) {
        case LinkType::FS:
            // An activity starting on the next counted day has lag 0: with days 6 and 7 off, an
            // end on day 5 and a start on day 8 give 6 - 5 - 1 = 0, but 2 in calendar days. A
            // milestone has lag 0 on the predecessor's last day itself.
            lag = milestone ? m_c.count(r.end) - m_c.count(pr.end)
                            : m_c.position(r.start) - m_c.count(pr.end) - 1;
            break;
        case LinkType::SS:
            lag = m_c.position(r.start) - m_c.position(pr.start);
            break;
        case LinkType::FF:
            lag = m_c.count(r.end) - m_c.count(pr.end);
            break;
        case LinkType::SF:
            // Lag 0 means ending on the counted day just before the predecessor starts: an end on
            // day 5 against a start on day 8, with days 6 and 7 off, gives 5 - 6 + 1 = 0.
            lag = m_c.count(r.end) - m_c.position(pr.start) + 1;
            break;
        }
        writeLink(p, l.type, lag);
    }
    // A row held by no link starts after day 1 only through the anchor.
    if (m_c.anchor >= 0 && index != m_c.anchor && m_c.linkStart[size_t(index)] < r.start) {
        const Row &a = m_c.plan.rows.at(m_c.anchor);
        // The anchor starts on day 1, at position 1, so the lag is the row's own position less
        // one: 5 for a start on day 8 with days 6 and 7 off.
        writeLink(m_c.anchor, LinkType::SS, m_c.position(r.start) - m_c.position(a.start));
    }
    m_w.writeEndElement();
    m_w.writeStartElement(QStringLiteral("MachineAllocations"));
    for (const dg::Machine &m : dg::rowMachines(r, static_cast<const an::Book *>(nullptr))) {
        m_w.writeStartElement(QStringLiteral("MachineAllocationModel"));
        text(QStringLiteral("Name"), m.name);
        raw(QStringLiteral("Norm"), QStringLiteral("0"));
        raw(QStringLiteral("Count"), QString::number(m.count));
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
    m_w.writeStartElement(QStringLiteral("MaterialAllocations"));
    // Splitting drops empty parts, but one made only of spaces survives until the trim, hence the
    // second check: "sand; ;gravel" gives two materials.
    for (const QString &part : r.materials.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        m_w.writeStartElement(QStringLiteral("MaterialAllocationModel"));
        text(QStringLiteral("Name"), name);
        empty(QStringLiteral("Dimension"));
        raw(QStringLiteral("Norm"), QStringLiteral("0"));
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
    // Ends the element that openActivity started, after the line above has ended the materials.
    m_w.writeEndElement();
}

void Writer::activities()
{
    const int n = int(m_c.plan.rows.size());
    // Under each top row, in a ".zm7", its framework branch of the works
    // themselves goes to the top, once.
    std::vector<int> top(size_t(n), -1);
    // Parents come before their children, so the parent's top row is already known here.
    for (int i = 0; i < n; ++i)
        top[size_t(i)] = m_c.parent[size_t(i)] < 0 ? i : top[size_t(m_c.parent[size_t(i)])];
    QHash<int, QList<int>> lifted;
    if (m_c.estimate) {
        for (int i = 0; i < n; ++i) {
            // A frame that is itself a top row is left out, since the loop below writes it in its
            // place.
            if (top[size_t(i)] != i && isSmrFrame(m_c.plan.rows.at(i)))
                lifted[top[size_t(i)]].append(i);
        }
    }
    m_w.writeStartElement(QStringLiteral("Activities"));
    for (int i = 0; i < n; ++i) {
        if (m_c.parent[size_t(i)] >= 0 || m_c.plan.rows.at(i).kind == RowKind::OutsideTerm)
            continue;
        // Only top rows start a walk; the rest are reached through kids. The empty reference means
        // that no parent is named, and the lifted branches follow as siblings of their top row.
        writeActivity(i, QString());
        for (int k : lifted.value(i))
            writeActivity(k, QString());
    }
    m_w.writeEndElement();
}

} // namespace lkg::zmwrite

namespace lkg {

// Writes one complete element into a document the caller has open and leaves the stream at the
// level where it found it. A null estimate leaves every row custom and the framework branches in
// their places.
void writeScheduling(QXmlStreamWriter &w, const Plan &plan, const an::Zm7Guids *estimate)
{
    zmwrite::ScheduleXmlContext context(plan, estimate);
    // Must run before the Writer is used, which indexes the tables filled here by row.
    zmwrite::prepare(context);
    // A plan without a valid start date is dated from today.
    const QDate start = plan.startDate.isValid() ? plan.startDate : zclock::now().date();
    w.writeStartElement(QStringLiteral("Scheduling"));
    zmwrite::Writer(w, context).activities();
    w.writeTextElement(
        QStringLiteral("StartDate"), start.toString(Qt::ISODate) + QStringLiteral("T00:00:00"));
    // Tells the reader which unit the durations and lags above were counted in.
    w.writeTextElement(QStringLiteral("CalendarType"),
        context.workingDays ? QStringLiteral("WorkingDays") : QStringLiteral("CalendarDays"));
    w.writeEmptyElement(QStringLiteral("StatusDate"));
    w.writeAttribute(zmwrite::kXsi, QStringLiteral("nil"), QStringLiteral("true"));
    for (const QString &name : { QStringLiteral("ColumnStates"), QStringLiteral("BarStyles") })
        w.writeEmptyElement(name);
    w.writeEndElement();
}

QByteArray zmganttXml(const Plan &plan)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("ScheduleDocument"));
    // Declared on the root so that the nil attributes further down share this one prefix.
    w.writeNamespace(zmwrite::kXsi, QStringLiteral("xsi"));
    w.writeAttribute(QStringLiteral("FormatVersion"), QStringLiteral("1"));
    writeScheduling(w, plan, nullptr);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray zm7Xml(const Plan &plan, const an::Book *book, const an::ExportInfo &info)
{
    // Without an estimate to put the schedule in, the result is the standalone document instead.
    if (!book)
        return zmganttXml(plan);
    // One set of GUIDs goes both to the estimate and to the schedule; generating them separately
    // could leave the schedule's rows pointing at nothing.
    const an::Zm7Guids guids = an::zm7Guids(*book);
    // The callback holds the plan and the GUIDs by reference, so it must not be kept beyond this
    // call.
    return an::zm7Xml(
        *book, info, guids, [&](QXmlStreamWriter &w) { writeScheduling(w, plan, &guids); });
}

} // namespace lkg
