/*
 * Compares an engineering plan with its priced bill and puts the outcome into Bulgarian sentences
 * and a text report. The two sides are tied by equal strings: an item's id is the number of its
 * position, and an item's basis holds the ids of points. check hands both to a Checker, whose
 * constructor builds lookups by number and id, and whose run applies one group of rules after
 * another, collecting errors and warnings. The groups share state: items() gathers the parts and
 * test totals that designParts() and tests() read, so it has to run before them. reportText takes
 * the finished issues and lays them out under the totals, applying no rule of its own.
 */
#include "domains/ing/check.h"
#include "core/bgcount.h"

#include "domains/an/money.h"
#include "domains/ing/arrange.h"
#include "domains/kc/bill.h"
#include "domains/kc/priced.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace ing {

namespace {

// kListed caps the ids inside one sentence (listText); kReported caps the group totals, the errors
// and the warnings in reportText.
constexpr int kListed = 25;
constexpr int kReported = 30;

// Compared with item.type letter for letter. A different spelling here would raise no error: the
// rules for that type would just stop applying.
const QString kEvent = QStringLiteral("събитие");
const QString kSmr = QStringLiteral("смр");
const QString kDesign = QStringLiteral("проектиране");
const QString kTest = QStringLiteral("изпитване");

// Finds wording that sounds like a duty in a point marked as having no work. The alternatives are
// stems without word boundaries, so „да се монтир“ also matches „да се монтира“ and „задължи“
// matches „задължително“.
const QRegularExpression &obligation()
{
    static const QRegularExpression re(
        QStringLiteral("изпълнителят|следва да|трябва да|задължи|да се (извърш|изпълн|осигур|предвид|изготв|"
                       "направ|монтир|демонтир|ремонт|подмен|почист|огради|премах|изгради|състав|представ)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// An amount in whole cents. Amounts are compared in cents, not as doubles:
// 3.10 × 0.8 is above 2.48 in binary floating point.
qint64 cents(double amount)
{
    // A NaN or infinite amount counts as 0, because llround has no defined result for it.
    return std::isfinite(amount) ? qint64(std::llround(an::round2(amount) * 100)) : 0;
}

// sum ÷ value as a percentage with one decimal, "81,2".
QString percentText(double sum, double value)
{
    // The factor 1000 and the division by 10 keep one decimal: 40 600 of 50 000 is 0.812, then
    // 812, then 81.2. The value must not be zero; both callers make sure of that before calling.
    return kc::num(std::round(sum / value * 1000) / 10, -1);
}

// Values in order of first appearance, each once.
struct OrderedSet
{
    // The list keeps the order for the messages, the set makes the lookup quick. Both must hold
    // the same values, so entries go in through add().
    QStringList list;
    QSet<QString> set;
    void add(const QString &v)
    {
        if (!set.contains(v)) {
            set.insert(v);
            list << v;
        }
    }
    bool contains(const QString &v) const { return set.contains(v); }
};

// Serves one check: it keeps references to the plan and the bill, which must outlive it, and a
// second run() would append to the issues of the first.
class Checker
{
public:
    Checker(const Plan &plan, const kc::Priced &priced)
        : m_plan(plan), m_priced(priced), m_cited(itemsByPoint(plan))
    {
        for (int i = 0; i < priced.positions.size(); ++i) {
            // Group rows are left out, since no item stands behind them. When a number occurs
            // twice the first position wins, so the item's value is read from that one.
            const kc::Position &p = priced.positions.at(i);
            if (!p.isGroup && !m_positions.contains(p.number))
                m_positions.insert(p.number, i);
        }
        for (const Point &p : plan.points)
            m_pointIds.insert(p.id);
        for (const Item &item : plan.items)
            m_itemIds.insert(item.id);
    }

    Issues run()
    {
        // The check goes on without points. Each basis entry is then reported as unknown by
        // items(), next to this error.
        if (m_plan.points.isEmpty())
            error(QStringLiteral("Заданието още не е разделено на точки (engineering_spec)."));
        points();
        positions();
        items();
        designParts();
        tests();
        estimatedValue();
        limits();
        for (const MissingRef &m : m_plan.missingRefs)
            warning(QStringLiteral("Заданието сочи към „%1“ (%2), а такъв раздел няма — празнотата не се "
                                   "попълва с предположения.")
                        .arg(m.ref, m.where));
        // Asked for only once there are items; a plan that has just been divided into points has
        // nothing to assume yet.
        if (!m_plan.items.isEmpty() && m_plan.assumptions.isEmpty())
            warning(QStringLiteral("Няма записани допускания — обхват, количества, цени, местоположения, които "
                                   "заданието не дава."));
        return m_issues;
    }

private:
    void error(const QString &text) { m_issues.errors << text; }
    void warning(const QString &text) { m_issues.warnings << text; }

    void points()
    {
        // The branches exclude each other, so a point lands in at most one list. A work point
        // without an item but with a note lands in none: the note is accepted as the reason. A
        // note also silences the suspicion about a point without work.
        QStringList open, uncovered, suspect;
        for (const Point &p : m_plan.points) {
            if (p.kind.isEmpty())
                open << p.id;
            else if (p.kind == kPointWork && !m_cited.contains(p.id) && p.note.isEmpty())
                uncovered << p.id;
            else if (p.kind == kPointNoWork && p.note.isEmpty() && obligation().match(p.text).hasMatch())
                suspect << p.id;
        }
        if (!open.isEmpty())
            error(QStringLiteral("%1 от заданието %2: %3.").arg(bgnum::counted(open.size(), QStringLiteral("точка"), QStringLiteral("точки")), bgnum::noun(open.size(), QStringLiteral("не е разгледана"), QStringLiteral("не са разгледани"))).arg(listText(open)));
        if (!uncovered.isEmpty())
            error(QStringLiteral("%1 с работа %2 без позиция и без причина: %3.")
                      .arg(bgnum::counted(uncovered.size(), QStringLiteral("точка"), QStringLiteral("точки")), bgnum::noun(uncovered.size(), QStringLiteral("е"), QStringLiteral("са")))
                      .arg(listText(uncovered)));
        if (!suspect.isEmpty())
            warning(QStringLiteral("„Без работа“, но звучат като задължение — за преглед: %1.").arg(listText(suspect)));
    }

    // The opposite direction of the first rule in items(): there an item lacks its position, here
    // a position lacks its item.
    void positions()
    {
        for (const kc::Position &p : m_priced.positions)
            if (!p.isGroup && !m_itemIds.contains(p.number))
                error(QStringLiteral("[%1] е без основание от заданието (няма я в инженеринговата сметка).")
                          .arg(p.number));
    }

    // One pass that both checks each item and gathers what later rules need: the parts cited by
    // СМР, whether a test row exists and what the test rows cost.
    void items()
    {
        QStringList withoutQuantity;
        an::CentSum testsTotal;
        for (const Item &item : m_plan.items) {
            // -1 stands for an item missing from the bill. It is reported, and the remaining rules
            // still apply to it.
            const int position = m_positions.value(item.id, -1);
            if (position < 0)
                error(QStringLiteral("[%1] е записана в основанията, а я няма в сметката.").arg(item.id));
            for (const QString &entry : item.basis)
                if (!m_pointIds.contains(entry))
                    error(QStringLiteral("[%1] цитира %2, а такава точка няма (заданието е четено наново?).")
                              .arg(item.id, entry));
            // An event has no price, quantity or nature to justify, so only the two ties above
            // apply to it. Moving this line up would leave its position and basis unchecked.
            if (item.type == kEvent)
                continue;
            if (item.nature == kDirect && item.basis.isEmpty())
                error(QStringLiteral("[%1] е „пряко“, а не сочи точка от заданието.").arg(item.id));
            if (item.nature == kInterpreted && item.note.isEmpty())
                error(QStringLiteral("[%1] е тълкуване без обяснение (note).").arg(item.id));
            // Collected into a single warning after the loop instead of one for each item.
            if (item.qtyBasis.isEmpty())
                withoutQuantity << item.id;
            if (item.type == kSmr) {
                // Construction work needs either a design part or a note. Only a named part is
                // remembered for designParts(); an item with a note alone asks for no design.
                if (!item.part.isEmpty())
                    m_smrParts.add(item.part);
                else if (item.note.isEmpty())
                    error(QStringLiteral("[%1] е СМР без проектна част и без обяснение (част или note: ремонт на "
                                         "съществуващото по инвентаризацията).")
                              .arg(item.id));
            } else if (item.type == kTest) {
                // Set even when the item has no position, because tests() asks whether a separate
                // row is planned. The total takes only rows found in the bill.
                m_hasTestItem = true;
                if (position >= 0)
                    testsTotal.add(m_priced.positions.at(position).value());
            }
        }
        m_testsTotal = testsTotal.value();
        if (!withoutQuantity.isEmpty())
            warning(QStringLiteral("Количество без записано откъде е: %1.").arg(listText(withoutQuantity)));
    }

    // Compares three sets of part names by exact text: the parts listed in the plan, those the
    // design items develop and those СМР items lean on.
    void designParts()
    {
        OrderedSet designed; // parts of the design items
        for (const Item &item : m_plan.items)
            if (item.type == kDesign && !item.part.isEmpty())
                designed.add(item.part);
        QSet<QString> named;
        const QString missing = QStringLiteral("Проектна част „%1“ %2 няма позиция за проектиране.");
        for (const DesignPart &d : m_plan.designParts) {
            named.insert(d.name);
            if (designed.contains(d.name))
                continue;
            // An unconditional part always needs a design position. A conditional one needs it
            // only when construction leans on it: with no СМР item citing the part there is no
            // message, with one citing it there is an error.
            if (!d.conditional)
                error(missing.arg(d.name, QStringLiteral("е в заданието, а")));
            else if (m_smrParts.contains(d.name))
                error(missing.arg(d.name, QStringLiteral("обосновава СМР, а")));
        }
        for (const QString &part : std::as_const(m_smrParts.list))
            if (!named.contains(part))
                error(QStringLiteral("СМР сочат част „%1“, а я няма в проектните части — добави я (условна, ако е "
                                     "„при необходимост“) или формулирай работата като ремонт на съществуващото.")
                          .arg(part));
        // Milder than the СМР case above: an unlisted part that is only designed gives a warning,
        // not an error.
        for (const QString &part : std::as_const(designed.list))
            if (!named.contains(part))
                warning(QStringLiteral("Позиция за проектиране сочи част „%1“, която я няма в списъка на проектните "
                                       "части.")
                            .arg(part));
    }

    // Tests may be priced in one place only. With tests in the unit prices, a separate row worth
    // 0.00 € is accepted, since it adds nothing to the sum.
    void tests()
    {
        if (m_plan.tests.isEmpty())
            error(QStringLiteral("Не е решено дали изпитванията са в единичните цени или на отделни редове (tests)."));
        else if (m_plan.tests == kTestsInPrices && m_hasTestItem && cents(m_testsTotal) > 0)
            error(QStringLiteral("Изпитванията са и в единичните цени, и на отделен ред (%1 €) — брои се два пъти.")
                      .arg(kc::money(m_testsTotal)));
        else if (m_plan.tests == kTestsSeparate && !m_hasTestItem)
            warning(QStringLiteral("Изпитванията са „на отделни редове“, а такъв ред няма."));
    }

    void estimatedValue()
    {
        if (!m_plan.hasEstimatedValue) {
            warning(QStringLiteral("Няма прогнозна стойност — сметката не е сверена с нея."));
            return;
        }
        // A missing quote does not stop the comparison below; only a missing value does.
        if (m_plan.estimatedQuote.isEmpty())
            warning(QStringLiteral("Прогнозната стойност е без цитат от документите — откъде е?"));
        const double sum = m_priced.sum();
        const double value = m_plan.estimatedValue;
        const qint64 sumCents = cents(sum);
        const qint64 valueCents = cents(value);
        // Both bounds are exact to the cent. With an estimate of 100 000.00 €, a bill of 100
        // 000.00 passes and 100 000.01 is an error; 80 000.00 gives no warning, while 79 999.99
        // does, as 79 999 990 < 80 000 000. Multiplying both sides keeps the 80 % test in
        // integers, and a bill worth nothing is not reported as too cheap.
        if (sumCents > valueCents)
            error(QStringLiteral("Сметката %1 € без ДДС е над прогнозната стойност %2 € (с %3 €). Ако документацията я "
                                 "обявява за максимална, такава оферта се отстранява (чл. 107, т. 2, б. „а“ ЗОП — не "
                                 "отговаря на предварително обявените условия). Обхватът идва от заданието — "
                                 "преглеждат се цените и количествата.")
                      .arg(kc::money(sum), kc::money(value), kc::money(an::round2(sum - value))));
        else if (sumCents > 0 && sumCents * 10 < valueCents * 8)
            warning(QStringLiteral("Сметката е %1 % от прогнозната стойност — с повече от 20 на сто по-благоприятна: "
                                   "при една или две допуснати оферти възложителят изисква обосновка (чл. 72, ал. 1, "
                                   "т. 2 ЗОП); при три и повече се сравнява със средната на останалите (т. 1).")
                        .arg(percentText(sum, value)));
    }

    void limits()
    {
        // Kept in a named list because found points into it.
        const QList<kc::GroupTotal> totals = m_priced.groupTotals();
        for (const Limit &limit : m_plan.limits) {
            const kc::GroupTotal *found = nullptr;
            for (const kc::GroupTotal &t : totals) {
                // The whole name must match, apart from letter case, and the first match is taken.
                // A total equal to the maximum passes.
                if (t.name.compare(limit.group, Qt::CaseInsensitive) == 0) {
                    found = &t;
                    break;
                }
            }
            if (!found)
                error(QStringLiteral("Ограничението е към група „%1“, а такава в сметката няма.").arg(limit.group));
            else if (cents(found->total) > cents(limit.max))
                error(QStringLiteral("„%1“: %2 € е над максимума %3 € по документацията.")
                          .arg(limit.group, kc::money(found->total), kc::money(limit.max)));
        }
    }

    const Plan &m_plan;
    const kc::Priced &m_priced;
    const QHash<QString, QStringList> m_cited;
    QHash<QString, int> m_positions; // № → first non-group position
    QSet<QString> m_pointIds;
    QSet<QString> m_itemIds;
    // Filled by items(), together with the two members below; empty or zero until it has run.
    OrderedSet m_smrParts;
    bool m_hasTestItem = false;
    double m_testsTotal = 0;
    Issues m_issues;
};

} // namespace

QString listText(const QStringList &entries)
{
    // With 27 entries the first 25 are joined and "… (още 2)" follows. Shorter lists come out
    // whole, and an empty one gives an empty string.
    QString text = entries.mid(0, kListed).join(QStringLiteral(", "));
    if (entries.size() > kListed)
        text += QStringLiteral("… (още %1)").arg(entries.size() - kListed);
    return text;
}

Issues check(const Plan &plan, const kc::Priced &priced)
{
    return Checker(plan, priced).run();
}

QString reportText(const Plan &plan, const kc::Priced &priced, const Issues &issues,
                   const kc::Issues &pricedIssues)
{
    QStringList out;
    int counted = 0;
    int events = 0;
    // Group rows are skipped, and events are counted apart because they carry no value.
    for (const kc::Position &p : priced.positions) {
        if (p.isGroup)
            continue;
        if (p.source == kc::Source::Event)
            ++events;
        else
            ++counted;
    }
    out << QStringLiteral("Инженерингова сметка: %1 позиции, %2 събития без стойност.").arg(counted).arg(events);
    const double sum = priced.sum();
    const double vat = priced.vatSum();
    out << QStringLiteral("Общо без ДДС: %1 € · ДДС %2 %: %3 € · общо с ДДС: %4 €")
               .arg(kc::money(sum), kc::num(priced.vatPercent, -1), kc::money(vat), kc::money(an::round2(sum + vat)));
    // The test for a positive value keeps percentText from dividing by zero.
    if (plan.hasEstimatedValue && plan.estimatedValue > 0)
        out << QStringLiteral("Прогнозна стойност: %1 € без ДДС — сметката е %2 % от нея.")
                   .arg(kc::money(plan.estimatedValue), percentText(sum, plan.estimatedValue));
    const Counts c = counts(plan, priced);
    // The numbers fill %1 to %7 in the order of the calls, so swapping two of them puts a count
    // under the wrong word.
    out << QStringLiteral("Заданието: %1 точки — %2 с работа (%3 с позиция, %4 без позиция с причина, %5 непокрити), "
                          "%6 без работа, %7 неразгледани.")
               .arg(c.points)
               .arg(c.work)
               .arg(c.covered)
               .arg(c.explained)
               .arg(c.gaps)
               .arg(c.noWork)
               .arg(c.open);
    const QList<kc::GroupTotal> groups = priced.groupTotals();
    if (!groups.isEmpty()) {
        // Headings start with a line break, which together with the final join leaves an empty
        // line between sections.
        out << QStringLiteral("\nПо групи:");
        for (const kc::GroupTotal &g : groups.mid(0, kReported))
            out << QStringLiteral("- %1: %2 €").arg(g.name, kc::money(g.total));
    }
    if (c.interpreted > 0) {
        out << QStringLiteral("\nТълкувания, не изрични изисквания (%1 позиции, %2 €) — кажи ги на потребителя:")
                   .arg(c.interpreted)
                   .arg(kc::money(c.interpretedValue));
        for (const Item &item : plan.items) {
            if (item.nature != kInterpreted)
                continue;
            // An interpreted item without a position still gets its line, with an empty name, so
            // that its explanation is not lost.
            const int i = priced.indexOf(item.id);
            const QString name = i >= 0 ? elide(priced.positions.at(i).name, 70) : QString();
            // This form of arg fills the three markers in one pass, so a "%2" inside a name or
            // note stays as written.
            out << QStringLiteral("- [%1] %2 — %3").arg(item.id, name, item.note);
        }
    }
    if (!plan.exclusions.isEmpty()) {
        out << QStringLiteral("\nНе е включено:");
        for (const Exclusion &e : plan.exclusions)
            out << QStringLiteral("- %1 — %2").arg(e.what, e.why);
    }
    // The bill's errors come first, so the cap drops engineering errors before them: with 28 and
    // 5, only two of the five are shown. The warnings work the same way.
    const QStringList errors = pricedIssues.errors + issues.errors;
    if (!errors.isEmpty())
        out << QStringLiteral("\nГРЕШКИ:\n- ") + errors.mid(0, kReported).join(QStringLiteral("\n- "));
    const QStringList warnings = pricedIssues.warnings + issues.warnings;
    if (!warnings.isEmpty())
        out << QStringLiteral("\nВНИМАНИЕ (прегледай ги и кажи на потребителя за всяко, което остава):\n- ")
                   + warnings.mid(0, kReported).join(QStringLiteral("\n- "));
    out << QStringLiteral("\nЦените са ориентировъчни, докато не са проверени с анализи или оферти.");
    return out.join(QLatin1Char('\n'));
}

} // namespace ing
