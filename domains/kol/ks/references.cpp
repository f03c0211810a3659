/*
 * Works out row quantities on demand and keeps each finished result, so that a row is computed
 * once however often it is referred to. evaluate() runs compute(), whose expression can come back
 * through context.rowValue to rowValue(), which evaluates the row referred to. The stack and the
 * inProgress flags that these methods share turn a circular reference into an error. A row with ПО
 * goes through grouped(): it evaluates the expression over the whole, sorts and numbers the values
 * found, then evaluates the expression again for each group with a filter on the rows' group
 * numbers.
 */
#include "domains/kol/ks/references.h"

#include "domains/kol/ks/evaluate.h"
#include "domains/kol/ks/numbers.h"

#include <QRegularExpression>

#include <vector>

namespace kol::ks {

namespace {

QString refText(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// A stable merge sort that stays in bounds whatever the order says.
template<typename T, typename Less>
void mergeSort(QList<T> &items, Less less)
{
    const qsizetype n = items.size();
    QList<T> buffer(n);
    // Runs of width 1, 2, 4... are merged pairwise, each pass writing to buffer and then swapping
    // it in. With n = 5 the last run can lack a partner: at width 1 and lo = 4, mid and hi are
    // both 5, so the element is just copied.
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n);
            const qsizetype hi = std::min(lo + 2 * width, n);
            qsizetype i = lo;
            qsizetype j = mid;
            qsizetype k = lo;
            // The right element goes first only when strictly less, so equal items keep their
            // order.
            while (i < mid && j < hi)
                buffer[k++] = less(items.at(j), items.at(i)) ? items.at(j++) : items.at(i++);
            while (i < mid)
                buffer[k++] = items.at(i++);
            while (j < hi)
                buffer[k++] = items.at(j++);
        }
        std::swap(items, buffer);
    }
}

// The number a value holds in its text (Ниво 2, А-3), if any.
bool numberInText(const Value &v, double *out)
{
    if (v.kind == Value::Kind::Number) {
        *out = v.number;
        return true;
    }
    // Takes the first number anywhere in the text, with a sign directly before it or one space
    // away: "Ниво 2" matches " 2" and "А-3" gives -3. The minus sign and the en dash count as
    // signs too and are turned into a hyphen before parsing.
    static const QRegularExpression re(QStringLiteral("[-+\\x{2212}\\x{2013}]?\\s?\\d+(?:[.,]\\d+)?"));
    const QRegularExpressionMatch m = re.match(toText(v));
    if (!m.hasMatch())
        return false;
    QString t = m.captured(0);
    t.remove(QLatin1Char(' '));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    return parseNumber(t, out);
}

// One distinct group value: key identifies it, value is the one from the first row that had it and
// supplies the label, and number is scratch space for orderGroups().
struct GroupSlot
{
    QString key;
    Value value;
    double number = 0;
};

// Tries three orders, from strict to loose: by value if every group is a number or text that
// parses as one, then by the number held in the text, then by compareValues(). The blank group is
// not among these; grouped() appends it after the sort.
void orderGroups(QList<GroupSlot> &groups)
{
    bool allNumbers = true;
    for (GroupSlot &g : groups) {
        if (g.value.kind == Value::Kind::Number)
            g.number = g.value.number;
        else if (!(g.value.kind == Value::Kind::Text && parseNumber(g.value.text, &g.number)))
            allNumbers = false;
    }
    if (allNumbers) {
        mergeSort(groups, [](const GroupSlot &a, const GroupSlot &b) { return a.number < b.number; });
        return;
    }
    // The second try overwrites number, so nothing is left over from the first. "Ниво 10" thus
    // sorts after "Ниво 2", which plain text order would reverse; equal numbers fall back to the
    // text.
    bool allHold = true;
    for (GroupSlot &g : groups)
        allHold = allHold && numberInText(g.value, &g.number);
    if (allHold) {
        mergeSort(groups, [](const GroupSlot &a, const GroupSlot &b) {
            if (a.number != b.number)
                return a.number < b.number;
            return toText(a.value) < toText(b.value);
        });
        return;
    }
    // Some pairs may not be comparable; then a number goes before anything else and other pairs
    // count as equal. Such an order need not be consistent across all items, so the sort must not
    // rely on that.
    mergeSort(groups, [](const GroupSlot &a, const GroupSlot &b) {
        int o = 0;
        QString error;
        if (compareValues(a.value, b.value, &o, &error))
            return o < 0;
        return a.value.kind == Value::Kind::Number && b.value.kind != Value::Kind::Number;
    });
}

double rounded(double x, const RowResult &r)
{
    return Calculator::roundQuantity(x, r.decimals, r.up);
}

} // namespace

// Codes are looked up and compared in this form, so " 3,2 " and "3.2" name the same row.
QString normalizeCode(const QString &code)
{
    return code.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

// An empty key means blank. The prefixes keep the number 5 and the text "5" in separate groups, 17
// digits keep different doubles apart, and text is matched without regard to case or outer spaces.
QString groupKey(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Nothing: return QString();
    case Value::Kind::Number: return QStringLiteral("ч:") + QString::number(v.number, 'g', 17);
    case Value::Kind::Text:
        if (v.text.trimmed().isEmpty())
            return QString();
        break;
    default: break;
    }
    return QStringLiteral("т:") + toText(v).trimmed().toUpper();
}

// Walks the tree with a work list, since a deep tree would otherwise recurse once per level. A
// null node holds no reference.
bool holdsRowRef(const NodePtr &node)
{
    std::vector<const Node *> work;
    if (node)
        work.push_back(node.get());
    while (!work.empty()) {
        const Node *n = work.back();
        work.pop_back();
        if (n->kind == NodeKind::RowRef)
            return true;
        pushSubtrees(n, work);
    }
    return false;
}

// Makes one slot for each row of both tables. Slots are found by row position, so the tables must
// keep their rows in place while this object is in use.
GroupKeys::GroupKeys(const Tables *t)
    : tables(t)
{
    if (tables) {
        markups.resize(tables->markups.rows.size());
        rebar.resize(tables->rebar.rows.size());
    }
}

// Finds the slot from the row's address: a row at first + 3 of a table has slot 3 of that table's
// list. A row outside both tables gets its entry in other, created on first use.
GroupKeys::Known &GroupKeys::of(const Row *row)
{
    if (tables) {
        for (auto [table, known] : {std::pair{&tables->markups, &markups}, std::pair{&tables->rebar, &rebar}}) {
            const Row *first = table->rows.constData();
            if (row >= first && row < first + table->rows.size())
                return (*known)[row - first];
        }
    }
    return other[row];
}

// Makes the filter that lets through only rows of group k. The group number is remembered in keys,
// so keys->groups must be filled before the filter first runs. Rows caught by grouped() are
// already marked as seen; only other rows are evaluated here. The context is held by pointer and
// must outlive the filter.
std::function<bool(const Row &)> groupMember(int k, const std::shared_ptr<GroupKeys> &keys, EvalContext *context,
                                              const NodePtr &group)
{
    return [k, keys, context, group](const Row &row) {
        GroupKeys::Known &known = keys->of(&row);
        if (!known.seen) {
            // The filter can run in the middle of an evaluation that uses the same context, so the
            // current row and table are put back afterwards.
            const Row *savedRow = context->currentRow;
            const Table *savedTable = context->currentTable;
            context->currentRow = &row;
            context->currentTable = nullptr;
            Value v;
            try {
                v = evalNode(*context, group);
            } catch (const EvalError &) {
                // A row whose group value cannot be evaluated counts as blank here instead of
                // failing the query.
                v = Value();
            }
            context->currentRow = savedRow;
            context->currentTable = savedTable;
            known.seen = true;
            known.key = groupKey(v);
            // Group numbers start at 1, so 0 matches no filter: a key that no caught row had stays
            // out of every group.
            known.group = keys->groups.value(known.key, 0);
        }
        return known.group == k;
    };
}

Calculator::Calculator()
{
    // The callback captures this, so it is valid only while the Calculator stays at the same
    // address.
    context.rowValue = [this](const QString &code, double *value, QString *error) {
        return rowValue(code, value, error);
    };
}

// Computes entry i unless it is done. The flag and the stack entry must be set before compute(),
// because a РЕД met inside it relies on them to recognise a cycle.
void Calculator::evaluate(int i)
{
    Entry &entry = entries[i];
    if (entry.done)
        return;
    RowResult result = startResult(entry);
    entry.inProgress = true;
    stack.append(i);
    compute(entries[i], result);
    stack.removeLast();
    // The entry is fetched afresh because compute() may have evaluated other entries in the
    // meantime, and one of those may have set cycleError on this one.
    Entry &e = entries[i];
    e.inProgress = false;
    // A row that failed and lies on a cycle reports the cycle itself, not a secondary error. A row
    // without an error keeps its result.
    if (!result.error.isEmpty() && !e.cycleError.isEmpty() && e.cycleError != result.error)
        result.error = e.cycleError;
    e.result = std::move(result);
    e.done = true;
}

void Calculator::compute(Entry &entry, RowResult &result)
{
    if (!applyRowSettings(entry, &result))
        return;
    const ParsedQuery &q = entry.parsed;
    result.usesRows = holdsRowRef(q.expr);
    if (q.group) {
        result.grouped = true;
        // rowValue() takes no row filter, so a РЕД would add the same whole quantity to every
        // group.
        if (result.usesRows) {
            result.error = refText(u"ред с ПО не може да съдържа РЕД");
            return;
        }
        grouped(entry, result);
        return;
    }
    QList<const Row *> rows;
    double x = 0;
    QString error;
    if (!evalNumber(q.expr, {}, &rows, &x, &error)) {
        result.error = error;
        return;
    }
    result.unrounded = x;
    result.quantity = rounded(x, result);
    result.hasQuantity = true;
    result.matched = matchedNames(rows);
    explain(&result, q.expr, rows);
}

// Looks for a row with exactly this code first, and only then reads "3.2" as the second group of
// row 3. A grouped row referred to by its own code gives the total of its groups.
bool Calculator::rowValue(const QString &code, double *value, QString *error)
{
    const QString k = normalizeCode(code);
    const auto found = codeIndex.constFind(k);
    if (found != codeIndex.constEnd()) {
        if (found->size() >= 2) {
            *error = refText(u"кодът %1 е повторен (%2 реда) - РЕД не знае кой").arg(k).arg(found->size());
            return false;
        }
        const int e = found->first();
        // A row still in progress is on the stack below the caller, so evaluating it would never
        // end.
        if (entries.at(e).inProgress) {
            *error = cycleMessage(e);
            return false;
        }
        if (stack.size() >= MaxRowChain) {
            *error = refText(u"твърде дълга верига от РЕД (над 200)");
            return false;
        }
        evaluate(e);
        const Entry &entry = entries.at(e);
        const RowResult &r = entry.result;
        if (!r.error.isEmpty()) {
            *error = !entry.cycleError.isEmpty() ? entry.cycleError : refText(u"ред %1 е с грешка").arg(entry.code);
            return false;
        }
        if (r.kind == RowKind::ByBill) {
            *error = refText(u"ред %1 е „по ВП“ - няма количество").arg(entry.code);
            return false;
        }
        if (r.hasQuantity) {
            *value = r.quantity;
            return true;
        }
        *error = refText(u"ред %1 няма заявка").arg(entry.code);
        return false;
    }
    const int p = int(k.lastIndexOf(QLatin1Char('.')));
    if (p > 0) {
        bool isInt = false;
        const qlonglong n = k.mid(p + 1).toLongLong(&isInt, 10);
        const auto base = codeIndex.constFind(k.left(p));
        // The base must be unique and end up grouped; otherwise the code is reported as not found.
        // The number after the dot counts from 1.
        if (isInt && base != codeIndex.constEnd() && base->size() == 1) {
            const int e = base->first();
            if (entries.at(e).inProgress) {
                *error = cycleMessage(e);
                return false;
            }
            evaluate(e);
            const Entry &entry = entries.at(e);
            const RowResult &r = entry.result;
            if (r.grouped) {
                if (!r.error.isEmpty()) {
                    *error = refText(u"ред %1 е с грешка").arg(entry.code);
                    return false;
                }
                if (n >= 1 && n <= r.groups.size()) {
                    *value = r.groups.at(int(n - 1)).quantity;
                    return true;
                }
                *error = refText(u"ред %1 има %2 разгънати реда - няма %3").arg(entry.code).arg(r.groups.size()).arg(k);
                return false;
            }
        }
    }
    *error = refText(u"няма ред с код %1").arg(k);
    // The codes in template order, so that a tie always picks the same one.
    QList<QString> codes;
    QSet<QString> listed;
    for (const Entry &entry : std::as_const(entries)) {
        const QString c = normalizeCode(entry.code);
        if (!c.isEmpty() && !listed.contains(c)) {
            listed.insert(c);
            codes.append(c);
        }
    }
    const QString near = closestName(k, codes);
    if (!near.isEmpty())
        *error += refText(u" - може би %1?").arg(near);
    return false;
}

// Row e must be in progress, hence on the stack. With the stack C, A, B and e = A the message
// reads "Цикъл: A → B → A". It is stored on A and B but not on C, which only leads into the cycle;
// a message stored earlier is kept.
QString Calculator::cycleMessage(int e)
{
    const qsizetype from = stack.indexOf(e);
    QStringList codes;
    for (qsizetype i = from; i < stack.size(); ++i)
        codes.append(entries.at(stack.at(i)).code);
    codes.append(entries.at(e).code);
    const QString message = refText(u"Цикъл: ") + codes.join(refText(u" → "));
    for (qsizetype i = from; i < stack.size(); ++i) {
        Entry &entry = entries[stack.at(i)];
        if (entry.cycleError.isEmpty())
            entry.cycleError = message;
    }
    return message;
}

// The unfiltered evaluation comes first because it collects the rows that the groups are made
// from. With no rows caught there are no groups and the quantity is the rounded sum of nothing, 0.
void Calculator::grouped(Entry &entry, RowResult &result)
{
    const ParsedQuery &q = entry.parsed;
    QList<const Row *> caught;
    double x = 0;
    QString error;
    if (!evalNumber(q.expr, {}, &caught, &x, &error)) {
        result.error = error;
        return;
    }
    result.unrounded = x;
    result.matched = matchedNames(caught);

    auto keys = std::make_shared<GroupKeys>(tables);
    QList<GroupSlot> groupSlots;
    QHash<QString, int> seen;
    bool blank = false;
    const QString position = QStringLiteral("ПОЗИЦИЯ");
    for (const Row *row : caught) {
        // The table is told by the columns: a row with ПОЗИЦИЯ is taken as one of rebar, any other
        // as one of markups.
        const Table *table = row->values.contains(position) ? &tables->rebar : &tables->markups;
        const Row *savedRow = context.currentRow;
        const Table *savedTable = context.currentTable;
        context.currentRow = row;
        context.currentTable = table;
        Value v;
        try {
            v = evalNode(context, q.group);
        } catch (const EvalError &e) {
            context.currentRow = savedRow;
            context.currentTable = savedTable;
            // Unlike in groupMember(), a group value that fails on a caught row fails the whole
            // query.
            result.error = e.message;
            return;
        }
        context.currentRow = savedRow;
        context.currentTable = savedTable;
        const QString k = groupKey(v);
        // Marks the row as seen with group 0 for now; the real number is known only once the
        // groups are sorted.
        keys->of(row) = GroupKeys::Known{true, k, 0};
        if (k.isEmpty()) {
            blank = true;
        } else if (!seen.contains(k)) {
            seen.insert(k, int(groupSlots.size()));
            groupSlots.append(GroupSlot{k, v, 0});
        }
    }
    orderGroups(groupSlots);
    if (blank)
        groupSlots.append(GroupSlot{QString(), Value(), 0});
    // The position after sorting becomes the group number, and the same number ends the group's
    // code, so РЕД 3.2 finds what is shown as 3.2.
    for (int j = 0; j < groupSlots.size(); ++j)
        keys->groups.insert(groupSlots.at(j).key, j + 1);
    for (const Row *row : caught) {
        GroupKeys::Known &known = keys->of(row);
        known.group = keys->groups.value(known.key, 0);
    }

    const QString name = result.name;
    double sum = 0;
    QList<RowResult> groups;
    for (int j = 1; j <= groupSlots.size(); ++j) {
        QList<const Row *> rows;
        double gx = 0;
        if (!evalNumber(q.expr, groupMember(j, keys, &context, q.group), &rows, &gx, &error)) {
            result.error = error;
            return;
        }
        const GroupSlot &slot = groupSlots.at(j - 1);
        const QString label =
            slot.key.isEmpty() ? refText(u"(без стойност)") : toText(slot.value).trimmed();
        RowResult g;
        g.kind = RowKind::Expression;
        // A row without a code numbers its groups 1, 2, 3.
        g.code = entry.code.isEmpty() ? QString::number(j) : entry.code + QLatin1Char('.') + QString::number(j);
        // A name with {} gets the label in its place: "Стена {}" and "B500" give "Стена B500".
        // Without it the label follows a dash, and an empty name becomes the label alone.
        if (name.contains(QLatin1String("{}")))
            g.name = QString(name).replace(QLatin1String("{}"), label);
        else
            g.name = name.isEmpty() ? label : name + QStringLiteral(" - ") + label;
        g.unit = result.unit;
        g.query = result.query;
        g.decimals = result.decimals;
        g.up = result.up;
        g.unrounded = gx;
        g.quantity = rounded(gx, g);
        g.hasQuantity = true;
        g.groupValue = label;
        g.matched = matchedNames(rows);
        explain(&g, q.expr, rows);
        sum += g.quantity;
        groups.append(std::move(g));
    }
    result.groups = std::move(groups);
    // The total adds the rounded groups, so it agrees with the lines shown: 1.4 and 1.4, each
    // rounded to 1, give 2. Rounding up is not applied again, since a sum such as 0.1 + 0.2 comes
    // out slightly above 0.3 and could be pushed a step higher.
    result.quantity = excelRound(sum, result.decimals);
    result.hasQuantity = true;
}

} // namespace kol::ks
