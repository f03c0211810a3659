/*
 * Spreads the cost of invoices over the positions of a bill of quantities by way of the plan's
 * materials. Invoices are first flattened into line items in the plan's currency; the plan's
 * references then claim each item for a material or set it aside with a reason, and what nobody
 * claims is reported as unmapped. A material's amount is finally split between its positions in
 * proportion to their need. The steps share one result and index tables built early on, so their
 * order is fixed. Mistakes in the plan are collected as errors or warnings and the computation
 * goes on.
 */
#include "domains/raz/compute.h"

#include "domains/an/money.h"
#include "domains/fak/register.h"
#include "domains/kss/bill.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace raz {

namespace {

// Leva for one euro, the fixed conversion rate.
constexpr double kLevRate = 1.95583;
// An invoice of exactly this kind counts as a credit note: its quantities, and its leva amounts in
// a leva plan, change sign.
const QString kCredit = QStringLiteral("кредитно известие");

const QString &unallocatedName()
{
    static const QString name = QStringLiteral("„Неразпределени“");
    return name;
}

// The steps of one computation over its inputs.
class Computation
{
public:
    // The inputs are held by reference and have to outlive the object.
    Computation(const Plan &plan, const fak::Register &reg, const tp::Kss &kss)
        : m_plan(plan), m_reg(reg), m_kss(kss)
    { }

    // Claims need the item index, sums need the claims, shares need the sums, and the closing
    // warning needs the unmapped items, so the steps cannot be swapped. The result is moved out at
    // the end, so an object serves for one run.
    Result run()
    {
        setUp();
        lineItems();
        materials();
        unallocatedLines();
        sums();
        shares();
        closing();
        return std::move(m_out);
    }

private:
    void error(const QString &text) { m_out.errors << text; }
    void warning(const QString &text) { m_out.warnings << text; }

    // Later steps write by material index and by position index without checking the size, so
    // these lists get their full length first.
    void setUp()
    {
        m_out.materials.resize(m_plan.materials.size());
        const qsizetype n = m_kss.positions.size();
        m_out.positionCost.fill(0.0, n);
        m_out.positionPlanned.fill(0.0, n);
        m_out.positionCostOfPlanned.fill(0.0, n);
        m_out.positionShareCount.fill(0, n);
    }

    void lineItems()
    {
        m_firstItem.reserve(m_reg.invoices.size());
        for (const fak::Invoice &inv : m_reg.invoices) {
            // Noted before the invoice's items are added, so it is the index of the first of them.
            // Invoices with three lines, none and two start at items 0, 3 and 4.
            m_firstItem << int(m_out.lines.size());
            const double sign = inv.kind == kCredit ? -1.0 : 1.0;
            // An invoice without lines still becomes one item, keyed by the invoice alone and
            // carrying its base amount, so its money is not lost from the totals.
            if (inv.lines.isEmpty()) {
                LineItem item;
                item.key = inv.id;
                item.invoice = &inv;
                item.amount = toCurrency(inv, inv.base, m_plan.currency);
                m_out.lines << item;
                continue;
            }
            for (const fak::Line &l : inv.lines) {
                LineItem item;
                item.key = QStringLiteral("%1.%2").arg(inv.id, QString::number(l.no));
                // Points into the register, which has to stay alive and unchanged for as long as
                // the result is used.
                item.invoice = &inv;
                item.line = &l;
                // The sign is applied here to the quantity alone. For a leva invoice in a leva
                // plan toCurrency() already turns the amount of a credit note negative, and a
                // second change of sign would undo that.
                item.qty = l.hasQty ? l.qty * sign : 0.0;
                item.amount = toCurrency(inv, l.value, m_plan.currency);
                m_out.lines << item;
            }
        }
        // Built after the list is complete, with keys in lower case so that references match in
        // either case. If two items have the same key, the later one is found.
        for (int i = 0; i < m_out.lines.size(); ++i)
            m_byKey.insert(m_out.lines.at(i).key.toLower(), i);
    }

    // The items a line reference names: one item by its key, or every line of
    // an invoice named by its key alone; false when it names nothing.
    bool resolveLines(const QString &ref, QList<int> *items) const
    {
        const QString r = ref.trimmed();
        // The exact item key is tried first; this also finds an invoice without lines, whose
        // single item bears the invoice's own key.
        const auto hit = m_byKey.constFind(r.toLower());
        if (hit != m_byKey.constEnd()) {
            *items = { hit.value() };
            return true;
        }
        const int at = m_reg.indexOf(r);
        // A reference with a dot that missed the lookup above names a line that is not there.
        // Refusing it keeps a mistyped line number from bringing in a whole invoice.
        if (at < 0 || r.contains(QLatin1Char('.')))
            return false;
        const int first = m_firstItem.at(at);
        // Items of one invoice lie next to each other, and an invoice without lines has one item,
        // hence the minimum of 1. An invoice with three lines that starts at item 4 gives items 4,
        // 5 and 6.
        const int count = qMax(1, int(m_reg.invoices.at(at).lines.size()));
        items->clear();
        for (int i = first; i < first + count; ++i)
            *items << i;
        return true;
    }

    QString holderName(const LineItem &item) const
    {
        return item.material >= 0 ? m_plan.materials.at(item.material).id : unallocatedName();
    }

    // A free item goes to the claimant; a placed one keeps its place.
    bool claimLine(int index, const QString &claimant)
    {
        const LineItem &item = m_out.lines.at(index);
        // An item is free while it has neither a material nor a reason. The first claim stands; a
        // later one is reported and changes nothing, so no amount is counted twice.
        if (item.material < 0 && item.reason.isEmpty())
            return true;
        error(QStringLiteral(
            "%1 е посочен два пъти (%2 и %3) — всеки ред от фактура отива на едно място.")
                  .arg(item.key, holderName(item), claimant));
        return false;
    }

    void materials()
    {
        // The number starts from 1 and has no leading zero: М1 and М12 pass, М0 and М01 do not.
        static const QRegularExpression idPattern(QStringLiteral("^М[1-9]\\d*$"));
        QSet<QString> seen;
        for (int m = 0; m < m_plan.materials.size(); ++m) {
            const Material &mat = m_plan.materials.at(m);
            // A bad or repeated key is reported but the material is still processed, so one run
            // shows its other mistakes too.
            if (!idPattern.match(mat.id).hasMatch())
                error(QStringLiteral("„%1“: ключът на материала е М1, М2…").arg(mat.id));
            else if (seen.contains(mat.id))
                error(QStringLiteral("%1 е записан два пъти.").arg(mat.id));
            seen.insert(mat.id);
            if (mat.name.trimmed().isEmpty())
                error(QStringLiteral("%1: без наименование.").arg(mat.id));
            for (const LineRef &ref : mat.lines) {
                QList<int> items;
                if (!resolveLines(ref.ref, &items)) {
                    error(QStringLiteral("%1: няма ред „%2“ в регистъра на фактурите.")
                              .arg(mat.id, ref.ref));
                    continue;
                }
                // Written as a negation so that NaN fails as well. The lines are claimed all the
                // same, so they do not also turn up as unmapped.
                if (!(ref.coef > 0))
                    error(QStringLiteral(
                        "%1, %2: коефициентът е над 0 (мярката на фактурата → мярката на "
                        "материала).")
                              .arg(mat.id, ref.ref));
                for (int i : items) {
                    if (claimLine(i, mat.id)) {
                        m_out.lines[i].material = m;
                        // A reference to a whole invoice gives the same coefficient to each of its
                        // lines.
                        m_out.lines[i].coef = ref.coef;
                    }
                }
            }
        }
    }

    void unallocatedLines()
    {
        for (const Unallocated &u : m_plan.unallocated) {
            QList<int> items;
            if (!resolveLines(u.ref, &items)) {
                error(QStringLiteral("Неразпределени: няма ред „%1“ в регистъра на фактурите.")
                          .arg(u.ref));
                continue;
            }
            const QString reason = u.reason.trimmed();
            if (reason.isEmpty())
                error(QStringLiteral("Неразпределени, %1: без причина.").arg(u.ref));
            for (int i : items) {
                // The reason doubles as the mark that an item is set aside: claimLine() and sums()
                // test it for being empty. A blank reason therefore gets a filler text, or the
                // item would still look free.
                if (claimLine(i, unallocatedName()))
                    m_out.lines[i].reason
                        = reason.isEmpty() ? QStringLiteral("без причина") : reason;
            }
        }
    }

    // Each item goes to exactly one of three sums: to materials, unallocated or unmapped. Together
    // they make up the invoiced total.
    void sums()
    {
        // Item amounts are whole cents: summed as integer cents, without drift.
        an::CentSum invoiced, toMaterials, unallocated, unmapped;
        QList<an::CentSum> amounts(m_out.materials.size());
        for (const LineItem &item : std::as_const(m_out.lines)) {
            invoiced.add(item.amount);
            if (item.material >= 0) {
                toMaterials.add(item.amount);
                amounts[item.material].add(item.amount);
                MaterialResult &mr = m_out.materials[item.material];
                // The coefficient turns the invoice's unit into the material's: 10 invoiced units
                // with a coefficient of 0.5 add 5. Credit notes carry a negative quantity and so
                // reduce it.
                mr.qty += item.qty * item.coef;
                if (!mr.invoices.contains(item.invoice->id))
                    mr.invoices << item.invoice->id;
            } else if (!item.reason.isEmpty()) {
                unallocated.add(item.amount);
            } else {
                unmapped.add(item.amount);
                m_out.unmappedLines << item;
            }
        }
        m_out.invoiced = invoiced.value();
        m_out.toMaterials = toMaterials.value();
        m_out.unallocated = unallocated.value();
        m_out.unmapped = unmapped.value();
        for (int m = 0; m < amounts.size(); ++m)
            m_out.materials[m].amount = amounts.at(m).value();
    }

    // The need of material `mat` in position p, or false with its error.
    bool need(const Material &mat, const PositionRef &ref, qsizetype selected, int p, double *norm,
        double *need)
    {
        const tp::KssPosition &pos = m_kss.positions.at(p);
        // True when the material has one reference and that selects one position. The whole cost
        // then goes there whatever the need is, so a missing quantity or price can be replaced by
        // a need of 1. The norm of 0 given with it tells shares() that this need is not a real
        // quantity.
        const bool single = selected == 1 && mat.positions.size() == 1;
        if (mat.key == Key::Value) {
            // The need is money here, so it serves as a weight alone; the norm of 0 keeps it from
            // being taken as a planned quantity.
            if (pos.hasQty && pos.hasPrice) {
                *norm = 0;
                *need = pos.qty * pos.price;
                return true;
            }
            if (single) {
                *norm = 0;
                *need = 1;
                return true;
            }
            error(QStringLiteral("%1: ключ „стойност“, а поз. %2 е без количество или цена в КСС.")
                      .arg(mat.id, positionLabel(m_kss, p)));
            return false;
        }
        // With a norm of 0.2 and a position quantity of 50 the need is 10. Without a norm key the
        // factor is 1 and the need is the position's own quantity.
        if (pos.hasQty) {
            *norm = mat.key == Key::Norm ? ref.norm : 1.0;
            *need = *norm * pos.qty;
            return true;
        }
        if (single) {
            *norm = 0;
            *need = 1;
            return true;
        }
        error(QStringLiteral("%1: поз. %2 е без количество в КСС.")
                  .arg(mat.id, positionLabel(m_kss, p)));
        return false;
    }

    void shares()
    {
        double allocated = 0, notDistributed = 0;
        for (int m = 0; m < m_plan.materials.size(); ++m) {
            const Material &mat = m_plan.materials.at(m);
            MaterialResult &mr = m_out.materials[m];
            if (mat.lines.isEmpty())
                warning(QStringLiteral("%1 „%2“: няма редове от фактури.").arg(mat.id, mat.name));
            QList<Share> made;
            // Covers the references of one material together, so two selections that overlap are
            // caught; different materials may share a position.
            QSet<int> used;
            for (const PositionRef &ref : mat.positions) {
                if (ref.ref.trimmed().isEmpty()) {
                    error(QStringLiteral("%1: позиция без номер.").arg(mat.id));
                    continue;
                }
                QString ambiguous;
                // Checked before the selection, so that an unclear number is reported with its own
                // message.
                if (m_kss.positionOf(ref.ref, &ambiguous) < 0 && !ambiguous.isEmpty()) {
                    error(QStringLiteral("%1: %2").arg(mat.id, ambiguous));
                    continue;
                }
                const QList<int> selection = m_kss.select(ref.ref);
                if (selection.isEmpty()) {
                    error(QStringLiteral("%1: „%2“ не избира нито една позиция на КСС.")
                              .arg(mat.id, ref.ref));
                    continue;
                }
                if (mat.key == Key::Norm && !(ref.hasNorm && ref.norm > 0)) {
                    error(QStringLiteral(
                        "%1, поз. %2: ключ „норма“ без норма (к-во материал за единица от "
                        "позицията).")
                              .arg(mat.id, ref.ref));
                    continue;
                }
                for (int p : selection) {
                    if (used.contains(p)) {
                        error(QStringLiteral("%1: поз. %2 е посочена два пъти.")
                                  .arg(mat.id, positionLabel(m_kss, p)));
                        continue;
                    }
                    // Marked before the need is known, so a position that fails below is still
                    // reported if it is named again.
                    used.insert(p);
                    Share s;
                    // A position without a usable need is left out after its error, and the
                    // material's amount is then split between the remaining ones.
                    if (!need(mat, ref, selection.size(), p, &s.norm, &s.need))
                        continue;
                    const tp::KssPosition &pos = m_kss.positions.at(p);
                    // The key by quantity takes one unit of material per unit of the position,
                    // which is doubtful when the units differ. This is a warning and the share is
                    // still made; an empty unit on either side skips the test.
                    if (mat.key == Key::Quantity && !pos.unit.isEmpty() && !mat.unit.isEmpty()
                        && normalizeUnit(pos.unit) != normalizeUnit(mat.unit)) {
                        warning(QStringLiteral(
                            "%1: ключ „количество“, а мярката на поз. %2 е „%3“, на материала — "
                            "„%4“ (нормата не е 1?).")
                                    .arg(mat.id, positionLabel(m_kss, p), pos.unit, mat.unit));
                    }
                    s.material = m;
                    s.position = p;
                    s.basis = ref.basis;
                    made << s;
                }
            }
            double total = 0;
            for (const Share &s : std::as_const(made))
                total += s.need;
            mr.need = total;
            // Clearing the list here keeps the division by the total further down from meeting a
            // zero.
            if (!made.isEmpty() && !(total > 0)) {
                error(QStringLiteral(
                    "%1: потребността по позициите е 0 — дяловете не могат да се сметнат.")
                          .arg(mat.id));
                made.clear();
            }
            // The total is a real quantity of material only if each share has a norm above 0; one
            // share with a substituted need, or the key by value, rules out a planned quantity and
            // with it a planned cost.
            bool normed = !made.isEmpty() && mat.key != Key::Value;
            for (const Share &s : std::as_const(made))
                normed = normed && s.norm > 0;
            if (normed) {
                mr.plannedQty = total;
                mr.hasPlannedQty = true;
                if (mat.hasPlannedPrice) {
                    mr.plannedCost = total * mat.plannedPrice;
                    mr.hasPlannedCost = true;
                }
            }
            for (Share &s : made) {
                // Needs of 30 and 10 give fractions 0.75 and 0.25: an invoiced quantity of 44
                // splits into 33 and 11, and an amount of 200 into 150 and 50.
                s.fraction = s.need / total;
                s.qty = s.fraction * mr.qty;
                s.amount = s.fraction * mr.amount;
                if (mr.hasPlannedCost) {
                    // The plan is priced on the need and not on the invoiced quantity: a need of
                    // 30 at a planned price of 4 gives 120, whatever was bought.
                    s.planned = s.need * mat.plannedPrice;
                    s.hasPlanned = true;
                    m_out.positionPlanned[s.position] += s.planned;
                    // Adds actual cost for planned shares alone, so that it can be compared with
                    // positionPlanned; positionCost below takes in shares without a plan as well.
                    m_out.positionCostOfPlanned[s.position] += s.amount;
                    m_out.anyPlanned = true;
                }
                m_out.positionCost[s.position] += s.amount;
                m_out.positionShareCount[s.position] += 1;
                // Taken before the share is appended, when the size is the index it is about to
                // get.
                mr.shares << int(m_out.shares.size());
                m_out.shares << s;
            }
            // A material without invoice lines has nothing to distribute and does not count as
            // undistributed.
            if (!made.isEmpty() || mat.lines.isEmpty()) {
                allocated += mr.amount;
            } else {
                notDistributed += mr.amount;
                // Warns only when no positions were given; if they were given but none gave a
                // share, an error above has already said why.
                if (mat.positions.isEmpty())
                    warning(QStringLiteral("%1 „%2“: не е разпределен по позиции (%3).")
                                .arg(mat.id, mat.name, fak::money(mr.amount)));
            }
        }
        m_out.allocated = allocated;
        m_out.notDistributed = notDistributed;
    }

    void closing()
    {
        if (m_kss.positions.isEmpty())
            error(QStringLiteral(
                "Няма КСС — прикачете я (Excel) и я изберете с update_order_params kss."));
        if (!m_out.unmappedLines.isEmpty())
            warning(QStringLiteral(
                "%1 от фактурите (%2) без място — съпоставете ги с материал или ги отбележете като "
                "неразпределени.")
                        .arg(fak::rows(int(m_out.unmappedLines.size())),
                            fak::money(m_out.unmapped)));
        m_out.invoiced = fak::cents(m_out.invoiced);
    }

    const Plan &m_plan;
    const fak::Register &m_reg;
    const tp::Kss &m_kss;
    Result m_out;
    QHash<QString, int> m_byKey; // lower-cased item key → item index
    QList<int> m_firstItem; // invoice index → its first item
};

} // namespace

// The result keeps pointers to invoices and lines of reg, so the register has to outlive it.
Result compute(const Plan &plan, const fak::Register &reg, const tp::Kss &kss)
{
    return Computation(plan, reg, kss).run();
}

double toCurrency(const fak::Invoice &invoice, double amount, const QString &planCurrency)
{
    // Any plan currency other than BGN is treated as euro.
    if (planCurrency != QLatin1String("BGN"))
        return invoice.toEur(amount);
    // A leva amount in a leva plan skips the euro, since a round trip can lose a cent: 10.00 leva
    // is 5.11 euro when rounded, and 5.11 × 1.95583 comes back as 9.99.
    if (invoice.currency == QLatin1String("BGN")) {
        const double leva = fak::cents(amount);
        return invoice.kind == kCredit ? fak::cents(-leva) : leva;
    }
    return fak::cents(invoice.toEur(amount) * kLevRate);
}

// Brings spellings of one unit to a common form for comparison, so "кв.м", "кв. м", "m2" and "м²"
// all become "м2". The order matters: the dotted forms are replaced before the dots go, and spaces
// are removed after the spaced forms have been matched.
QString normalizeUnit(const QString &unit)
{
    QString u = unit.simplified().toLower();
    u.replace(QStringLiteral("кв.м"), QStringLiteral("м2"));
    u.replace(QStringLiteral("куб.м"), QStringLiteral("м3"));
    u.remove(QLatin1Char('.'));
    u.replace(QChar(0x00B2), QLatin1Char('2'));
    u.replace(QChar(0x00B3), QLatin1Char('3'));
    u.replace(QStringLiteral("кв м"), QStringLiteral("м2"));
    u.replace(QStringLiteral("куб м"), QStringLiteral("м3"));
    // Turns the Latin m into the Cyrillic letter, which look alike but compare as different.
    u.replace(QLatin1Char('m'), QChar(0x043C));
    u.remove(QLatin1Char(' '));
    if (u == QStringLiteral("брой") || u == QStringLiteral("броя"))
        return QStringLiteral("бр");
    if (u == QLatin1String("kg"))
        return QStringLiteral("кг");
    return u;
}

// Falls back from the position's own number to its n and then to its place in the list counted
// from 1, so index 4 with neither reads "5". An index outside the bill gives an empty string.
QString positionLabel(const tp::Kss &kss, int position)
{
    if (position < 0 || position >= kss.positions.size())
        return {};
    const tp::KssPosition &p = kss.positions.at(position);
    if (!p.number.isEmpty())
        return p.ref();
    return QString::number(p.n > 0 ? p.n : position + 1);
}

} // namespace raz
