/*
 * Collects the messages of a calculated estimate and offers the measure and label helpers they
 * use. Each entry is checked for an error, a missing query, unknown subjects, an empty catch and a
 * unit that contradicts the query; then come repeated codes and markups that no row caught. The
 * checks read the results and matched ids left by evaluation, so all entries must be computed
 * first. Messages are gathered in one list and handed over with the errors in front.
 */
#include "domains/kol/ks/diagnostics.h"

#include "domains/kol/ks/calculator.h"
#include "domains/kol/ks/evaluate.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kol::ks {

namespace {

QString diagText(const char16_t *s)
{
    return QString::fromUtf16(s);
}

struct MeasureRow
{
    Measure measure;
    const char16_t *word;
};

// Built once, on the first call. The words are in lower case because unitMeasure lowers its input
// before the lookup, and both Cyrillic and Latin letters are listed since they look alike but
// compare as different. The table tells kinds of measure apart, not scale: кг and т are both
// Weight.
const QHash<QString, Measure> &unitMeasures()
{
    static const QHash<QString, Measure> units = [] {
        static const MeasureRow rows[] = {
            {Measure::Area, u"кв.м"},    {Measure::Area, u"кв.м."},    {Measure::Area, u"кв. м"},
            {Measure::Area, u"м2"},      {Measure::Area, u"m2"},       {Measure::Area, u"м²"},
            {Measure::Area, u"m²"},      {Measure::Volume, u"куб.м"},  {Measure::Volume, u"куб.м."},
            {Measure::Volume, u"куб. м"}, {Measure::Volume, u"м3"},    {Measure::Volume, u"m3"},
            {Measure::Volume, u"м³"},    {Measure::Volume, u"m³"},     {Measure::Length, u"м"},
            {Measure::Length, u"м."},    {Measure::Length, u"m"},      {Measure::Length, u"м.л."},
            {Measure::Length, u"м.л"},   {Measure::Length, u"л.м."},   {Measure::Length, u"л.м"},
            {Measure::Length, u"мл"},    {Measure::Count, u"бр"},      {Measure::Count, u"бр."},
            {Measure::Count, u"брой"},   {Measure::Weight, u"кг"},     {Measure::Weight, u"кг."},
            {Measure::Weight, u"kg"},    {Measure::Weight, u"т"},      {Measure::Weight, u"т."},
            {Measure::Weight, u"t"},
        };
        QHash<QString, Measure> h;
        for (const MeasureRow &r : rows)
            h.insert(QString::fromUtf16(r.word), r.measure);
        return h;
    }();
    return units;
}

// Fields that are not listed come out as Undetermined, which keeps the unit check silent instead
// of guessing.
const QHash<QString, Measure> &fieldMeasures()
{
    static const QHash<QString, Measure> fields = [] {
        static const MeasureRow rows[] = {
            {Measure::Area, u"ПЛОЩ"},      {Measure::Area, u"ОБРАМЧВАНЕ"}, {Measure::Volume, u"ОБЕМ"},
            {Measure::Length, u"ДЪЛЖИНА"}, {Measure::Length, u"ПЕРИМЕТЪР"}, {Measure::Count, u"БРОЙ"},
            {Measure::Count, u"ПРЪТИ"},    {Measure::Count, u"ЕЛЕМЕНТИ"},  {Measure::Weight, u"ТЕГЛО"},
        };
        QHash<QString, Measure> h;
        for (const MeasureRow &r : rows)
            h.insert(QString::fromUtf16(r.word), r.measure);
        return h;
    }();
    return fields;
}

QString measureWord(Measure m)
{
    switch (m) {
    case Measure::Length: return diagText(u"м");
    case Measure::Area: return diagText(u"кв.м");
    case Measure::Volume: return diagText(u"куб.м");
    case Measure::Count: return diagText(u"бр");
    case Measure::Weight: return diagText(u"кг");
    default: return QString();
    }
}

// Relies on the enum order: Length to Weight must stay contiguous, with Undetermined and Plain
// before them. A new quantity placed outside that range would not be checked against units.
bool isQuantity(Measure m)
{
    return m >= Measure::Length && m <= Measure::Weight;
}

// The subject texts a query names after ОТ and НЕТО, in query order.
QList<QString> namedSubjects(const NodePtr &root)
{
    QList<QPair<int, QString>> found;
    // An explicit stack takes the place of recursion, so a deeply nested query does not use up the
    // call stack. The visiting order is then not the text order, which is why positions are kept
    // and sorted below.
    std::vector<const Node *> work;
    if (root)
        work.push_back(root.get());
    while (!work.empty()) {
        const Node *n = work.back();
        work.pop_back();
        if (n->kind == NodeKind::Net)
            found.append({n->pos, n->text});
        // Only literal texts can be compared with the known subjects; other subject nodes are
        // passed over here and still visited through their subtrees.
        if (n->kind == NodeKind::From && n->bySubject)
            for (const NodePtr &s : n->subjects)
                if (s->kind == NodeKind::Literal && s->value.kind == Value::Kind::Text)
                    found.append({s->pos, s->value.text});
        pushSubtrees(n, work);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QString> texts;
    for (const auto &f : found)
        texts.append(f.second);
    return texts;
}

// Finds a likely subject for a text that matched none. A text without wildcards is compared whole;
// otherwise only the part before the first wildcard is compared, and the rest is put back
// unchanged.
QString suggestSubject(const QString &t, const QList<QString> &known)
{
    qsizetype p = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i) == QLatin1Char('*') || t.at(i) == QLatin1Char('?')) {
            p = i;
            break;
        }
    if (p < 0)
        return closestMatch(t, known);
    const QString prefix = t.left(p);
    // A text such as "*" has nothing before the wildcard to compare, so it gets no suggestion.
    if (prefix.trimmed().isEmpty() || prefix.size() > MaxSuggestLength)
        return QString();
    QList<QString> candidates;
    QSet<QString> taken;
    // Known subjects are cut to about the length of the prefix, one character either way, so that
    // a missing or an extra letter can still be found. For "Колна*" the prefix has 5 characters
    // and "Колони" gives "Коло", "Колон" and "Колони"; if "Колон" is the closest, the suggestion
    // is "Колон*".
    for (const QString &s : known)
        for (qsizetype n : {p - 1, p, p + 1}) {
            // A prefix of one character would give a cut of length 0, which is no candidate.
            if (n <= 0)
                continue;
            const QString c = s.left(n);
            const QString k = c.toUpper();
            if (taken.contains(k))
                continue;
            taken.insert(k);
            candidates.append(c);
        }
    const QString best = closestMatch(prefix, candidates);
    return best.isEmpty() ? QString() : best + t.mid(p);
}

} // namespace

QString rowLabel(const TemplateRow &row)
{
    const QString code = row.code.trimmed();
    if (!code.isEmpty())
        return diagText(u"Ред ") + code;
    const QString name = row.name.trimmed();
    // A name over 40 characters is cut to its first 40 and an ellipsis.
    if (!name.isEmpty())
        return diagText(u"Ред „%1“").arg(name.size() > 40 ? name.left(40) + QChar(0x2026) : name);
    return diagText(u"Ред без код");
}

// Works up from the leaves: a plain number takes on the measure of what it is combined with, and a
// combination that cannot be settled is Undetermined. For ПЛОЩ * 1.1 the left side is Area and the
// right side Plain, so the result is Area and the deciding field ПЛОЩ.
Measure queryMeasure(const NodePtr &node, QString *field)
{
    QString own;
    QString &out = field ? *field : own;
    if (!node)
        return Measure::Undetermined;
    const Node *n = node.get();
    switch (n->kind) {
    case NodeKind::Literal:
        return n->value.kind == Value::Kind::Number ? Measure::Plain : Measure::Undetermined;
    case NodeKind::Field: {
        const Measure m = fieldMeasures().value(n->text, Measure::Undetermined);
        out = n->text;
        return m;
    }
    case NodeKind::From:
        // A count gives pieces whatever expression stands inside it, so the expression is not
        // looked at.
        if (n->aggregate == Aggregate::Count) {
            out = QStringLiteral("БРОЙ");
            return Measure::Count;
        }
        return queryMeasure(n->expr, field);
    case NodeKind::Negate:
    case NodeKind::Not:
    case NodeKind::Group:
        return queryMeasure(n->children.at(0), field);
    case NodeKind::Infix: {
        QString ln;
        QString rn;
        const Measure l = queryMeasure(n->children.at(0), &ln);
        const Measure r = queryMeasure(n->children.at(1), &rn);
        switch (n->op) {
        case InfixOp::Add:
        case InfixOp::Subtract:
            // Equal measures keep their measure, and a plain number added to a quantity does not
            // change it. Two different quantities, such as an area plus a length, have no common
            // measure.
            if (l == r || r == Measure::Plain) {
                out = ln.isEmpty() ? rn : ln;
                return l;
            }
            if (l == Measure::Plain) {
                out = rn;
                return r;
            }
            return Measure::Undetermined;
        case InfixOp::Multiply:
            // The product of two quantities is left Undetermined rather than derived, so length
            // times height raises no unit warning.
            if (r == Measure::Plain) {
                out = ln;
                return l;
            }
            if (l == Measure::Plain) {
                out = rn;
                return r;
            }
            return Measure::Undetermined;
        case InfixOp::Divide:
            // Only a plain divisor keeps the measure; a plain number divided by a quantity is not
            // that quantity.
            if (r == Measure::Plain) {
                out = ln;
                return l;
            }
            return Measure::Undetermined;
        default:
            return Measure::Undetermined;
        }
    }
    default:
        return Measure::Undetermined;
    }
}

Measure unitMeasure(const QString &unit)
{
    return unitMeasures().value(unit.trimmed().toLower(), Measure::Undetermined);
}

void Calculator::diagnose(Result *result) const
{
    QList<ResultMessage> messages;
    auto add = [&messages](bool error, const QString &text, const QString &code) {
        ResultMessage m;
        m.error = error;
        m.text = text;
        m.code = code;
        messages.append(m);
    };
    bool anyParsed = false;
    for (const Entry &e : entries) {
        anyParsed = anyParsed || e.parsedOk;
        // Stands in for an entry without a template row, so that the label and the blank check
        // need no null test.
        const TemplateRow empty;
        const TemplateRow &row = e.row ? *e.row : empty;
        const QString label = rowLabel(row);
        const RowResult &r = e.result;
        // A failed row reports its error alone; warnings about its subjects or unit would only
        // repeat the trouble.
        if (!r.error.isEmpty()) {
            add(true, label + QStringLiteral(": ") + r.error, e.code);
            continue;
        }
        if (!e.parsedOk) {
            // A wholly blank template row is a spacer and gets no warning; a code, name or unit
            // without a query does.
            if (e.code.isEmpty() && row.name.trimmed().isEmpty() && row.unit.trimmed().isEmpty() && e.query.isEmpty())
                continue;
            add(false, label + diagText(u": няма заявка"), e.code);
            continue;
        }
        // Manual and ПО ВП rows have no expression whose subjects or measure could be checked.
        if (e.parsed.mode != QueryMode::Expression)
            continue;
        bool subjectWarned = false;
        for (const QString &named : namedSubjects(e.parsed.expr)) {
            const QString t = named.trimmed();
            if (t.isEmpty())
                continue;
            const Value pattern = Value::ofText(t);
            bool known = false;
            for (const QString &s : subjectsSeen)
                if (valuesEqual(Value::ofText(s), pattern, true)) {
                    known = true;
                    break;
                }
            if (known)
                continue;
            // The two-argument form of arg fills both places in one pass, so a "%2" inside a row's
            // name is not replaced.
            QString text = diagText(u"%1: няма маркировки с предмет „%2“").arg(label, t);
            const QString near = suggestSubject(t, subjectsSeen);
            if (!near.isEmpty())
                text += diagText(u" - може би „%1“?").arg(near);
            add(false, text, e.code);
            subjectWarned = true;
        }
        // Skipped after a subject warning, which already explains an empty catch. A grouped row
        // may hold its matches in the groups, so those are looked at too; with no groups the
        // all_of condition is true.
        if (!subjectWarned && r.matched.isEmpty() && !r.usesRows
            && std::all_of(r.groups.begin(), r.groups.end(), [](const RowResult &g) { return g.matched.isEmpty(); }))
            add(false, label + diagText(u": заявката не хваща нито една маркировка"), e.code);
        // Warns only when both sides are known. A row in "м3" asking for ПЛОЩ is Volume against
        // Area, and the message says that ПЛОЩ gives кв.м.
        const Measure u = unitMeasure(r.unit);
        if (u != Measure::Undetermined) {
            QString field;
            const Measure m = queryMeasure(e.parsed.expr, &field);
            if (isQuantity(m) && m != u)
                add(false,
                    diagText(u"%1: мярката „%2“ не отговаря на заявката - %3 дава %4")
                        .arg(label, r.unit, field, measureWord(m)),
                    e.code);
        }
    }

    QSet<QString> reported;
    for (const Entry &e : entries) {
        if (e.code.isEmpty())
            continue;
        // Must give the same key that prepare used for codeIndex, otherwise the lookup finds
        // nothing. "2,1" and "2.1" are the same code.
        const QString k = e.code.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        const QList<int> rows = codeIndex.value(k);
        if (rows.size() < 2 || reported.contains(k))
            continue;
        // One message per code: three rows with code 2.1 give a single warning that says 3, quotes
        // the first row's spelling and carries the code of the second.
        reported.insert(k);
        add(false, diagText(u"Кодът %1 е повторен в %2 реда").arg(entries.at(rows.at(0)).code).arg(rows.size()),
            entries.at(rows.at(1)).code);
    }

    // With no parsed query at all, every markup would count as left out, so the check waits for
    // the first one.
    if (anyParsed && tables) {
        QSet<QString> caught;
        for (const Entry &e : entries) {
            for (const QString &id : e.result.matched)
                caught.insert(id);
            for (const RowResult &g : e.result.groups)
                for (const QString &id : g.matched)
                    caught.insert(id);
        }
        // The hashes have no order, so this list keeps the subjects in the order their first
        // uncaught markup appears in the tables. Subjects that differ in case share one message,
        // shown in the first spelling.
        QList<QString> keys;
        QHash<QString, QString> shown;
        QHash<QString, QList<QString>> ids;
        for (const QString &id : tables->ids) {
            if (caught.contains(id))
                continue;
            const QString s = tables->subjects.value(id).trimmed();
            const QString k = s.toUpper();
            if (!shown.contains(k)) {
                keys.append(k);
                shown.insert(k, s);
            }
            ids[k].append(id);
        }
        for (const QString &k : keys) {
            const qsizetype n = ids.value(k).size();
            const QString subject = shown.value(k).isEmpty() ? diagText(u"(без предмет)") : shown.value(k);
            const QString count =
                n == 1 ? diagText(u"1 маркировка не е") : diagText(u"%1 маркировки не са").arg(n);
            ResultMessage m;
            m.text = diagText(u"„%1“: %2 в нито един ред").arg(subject, count);
            m.markups = ids.value(k);
            messages.append(m);
        }
    }

    // Two passes put the errors first while keeping the order within errors and within warnings.
    for (const ResultMessage &m : std::as_const(messages))
        if (m.error)
            result->messages.append(m);
    for (const ResultMessage &m : std::as_const(messages))
        if (!m.error)
            result->messages.append(m);
}

} // namespace kol::ks
