// Material flows of the diagrams: quantities by day, suppliers, ordering
// lead times and delivery days.
#include "domains/an/book.h"
#include "domains/dg/internal.h"

#include <QHash>

namespace dg::detail {

namespace {

// A tiny quantity that marks a day of use of a material without a quantity.
constexpr double kUseMark = 0.000000001;

struct UseItem
{
    QString name;
    QString unit;
    double quantity = -1; // below 0: not known
};

// An analysis, when the row has one, replaces the row's materials cell completely. The cell is
// read only without one, and its items have neither unit nor quantity.
QList<UseItem> rowItems(const lkg::Row &row, const an::BookIndex *book)
{
    QList<UseItem> out;
    if (const an::Analysis *a = rowAnalysis(row, book)) {
        for (const an::Line &line : a->lines) {
            const QString name = line.resource.trimmed();
            if (line.kind != an::Kind::Materials || name.isEmpty())
                continue;
            const an::Resource *res = book->resource(an::Kind::Materials, name);
            // The need of the whole row: 50 units at a norm of 1.2 and a coefficient of 1.1 give
            // 66. Without a row quantity the item gets -1, which addUse treats as unknown rather
            // than as zero.
            out << UseItem{name, res ? res->unit : QString(),
                           row.hasQuantity ? row.quantity * line.norm * line.coefficient : -1.0};
        }
        // Returned even when empty: an analysis without material lines does not fall back to the
        // cell.
        return out;
    }
    for (const QString &part : row.materials.split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            out << UseItem{part.trimmed(), QString(), -1.0};
    }
    return out;
}

// Adds one item of a row to its flow. Flows are told apart by name and unit together, so
// quantities in different units are never summed. The index holds positions in out.materials, not
// pointers, because appending a flow can move the list. The days must not be empty and must lie
// within the horizon, as perDay has horizon + 1 entries.
void addUse(const UseItem &item, const lkg::Row &row, const QList<int> &days, QHash<QString, int> &index,
            Diagrams &out, int horizon)
{
    const QString key = nameKey(item.name) + QLatin1Char('|') + nameKey(item.unit);
    auto it = index.constFind(key);
    if (it == index.constEnd()) {
        it = index.insert(key, int(out.materials.size()));
        MaterialFlow f;
        f.name = item.name;
        f.unit = item.unit;
        f.perDay = QList<double>(horizon + 1, 0.0);
        out.materials << f;
    }
    MaterialFlow &f = out.materials[*it];
    // A known quantity is spread evenly over the row's working days: 66 over 3 days adds 22 to
    // each. Rows that share a day add up.
    if (item.quantity >= 0) {
        f.quantity += item.quantity;
        f.hasQuantity = true;
        for (int d : days)
            f.perDay[d] += item.quantity / days.size();
    } else {
        // The maximum keeps a real quantity that another row has put on the same day, while an
        // empty day rises just above 0 so that deliveries counts it as used.
        for (int d : days)
            f.perDay[d] = std::max(f.perDay.at(d), kUseMark);
    }
    if (!row.kssPosition.isEmpty() && !f.positions.contains(row.kssPosition))
        f.positions << row.kssPosition;
}

// Expects a lower-case name. The precast words veto the mix words: "бетонов бордюр" begins like a
// mix but is a finished product, while "бетон c20/25" passes.
bool freshMix(const QString &lower)
{
    static const QRegularExpression precast = pattern(
        "пръстен|сегмент|плоч|бордюр|блок|елемент|тръб|издели|капак|кол\\b|шахт|гривн|конус|павет|емулси|грунд");
    // The strength class letter is accepted in both its Latin and its Cyrillic form, since the two
    // look alike in a typed name.
    static const QRegularExpression mix = pattern(
        "^бетон|готов бетон|подложен бетон|бетон\\s*[cсвb]\\s*\\d|бетонова смес|асфалт|битумна смес|"
        "плътен асфалтобетон|неплътен асфалтобетон");
    return !precast.match(lower).hasMatch() && mix.match(lower).hasMatch();
}

// The tests run in order and the first match wins, so moving one changes the supplier of names
// that fit several lists.
QString defaultSupplier(const QString &lower)
{
    static const QRegularExpression aggregates =
        pattern("пясък|баластр|трошен камък|фракци|чакъл|вода|земни маси|скален|хумус|инертн");
    static const QRegularExpression plumbing =
        pattern("тръб|фитинг|муф|шахт|капак|пръстен|сегмент|гривн|спирателн|хидрант|вентил|ревизион|pe-hd|пе-вп|"
                "pp\\b|pvc|пвц");
    static const QRegularExpression electrical =
        pattern("кабел|проводник|ел\\.|електр|табло|осветител|осветлен|лампа|led|муфа кабелна|заземит|автомат|"
                "контакт|ключ");
    if (freshMix(lower))
        return lower.contains(QStringLiteral("асфалт")) || lower.contains(QStringLiteral("битумна"))
                   ? QStringLiteral("Асфалтова база")
                   : QStringLiteral("Бетонов възел");
    if (aggregates.match(lower).hasMatch())
        return QStringLiteral("Кариера / инертни материали / водоснабдяване");
    if (plumbing.match(lower).hasMatch())
        return QStringLiteral("Производител / дистрибутор на ВиК изделия");
    if (electrical.match(lower).hasMatch())
        return QStringLiteral("Дистрибутор на електроматериали");
    return QStringLiteral("Търговска мрежа за строителни материали");
}

// Days from order to delivery. The longer lead is tested first: "стоманен капак" fits both lists
// and gets 21, not 10. A name that fits neither gets 5.
int defaultLead(const QString &lower)
{
    static const QRegularExpression madeToOrder =
        pattern("сегмент|пръстен|шахт|капак|дограм|помп|трансформ|табло|сглобяем|по поръчка|метална конструкция|"
                "асансьор|котел|термопомп|климатик|вентилатор|врат|прозор");
    static const QRegularExpression pipesAndSteel =
        pattern("тръб|кабел|фитинг|арматурна стомана|армировъчна|стоман");
    if (freshMix(lower))
        return 2;
    if (madeToOrder.match(lower).hasMatch())
        return 21;
    return pipesAndSteel.match(lower).hasMatch() ? 10 : 5;
}

// Each field falls back on its own, so a setting may give only a supplier. A lead of 0 is a real
// setting; only a negative one is replaced. Auto is resolved here, before deliveries reads the
// mode.
void supply(MaterialFlow &f, const Material &setting)
{
    const QString lower = f.name.toLower();
    f.supplier = setting.supplier.isEmpty() ? defaultSupplier(lower) : setting.supplier;
    f.leadDays = setting.leadDays >= 0 ? setting.leadDays : defaultLead(lower);
    if (setting.delivery != Delivery::Auto)
        f.delivery = setting.delivery;
    else
        f.delivery = freshMix(lower) ? Delivery::Daily : Delivery::Weekly;
}

// Delivery days: two days before a use, on day 1 for the first three days.
void deliveries(MaterialFlow &f, int horizon)
{
    QList<int> use;
    for (int d = 1; d <= horizon; ++d) {
        if (f.perDay.at(d) > 0)
            use << d;
    }
    // A flow without a day of use keeps firstDay and lastDay at 0 and has no deliveries.
    if (use.isEmpty())
        return;
    f.firstDay = use.first();
    f.lastDay = use.last();
    const auto dayFor = [](int u) { return u < 4 ? 1 : u - 2; };
    if (f.delivery == Delivery::Once) {
        f.deliveries << dayFor(f.firstDay);
    } else if (f.delivery == Delivery::Daily) {
        // Daily deliveries fall on the days of use themselves, without the two days in advance.
        f.deliveries = use;
    } else {
        // The last day covered by the latest delivery. Each delivery covers the use that caused it
        // and the six days after: uses on days 1, 3, 8, 9 and 20 give deliveries on days 1, 6 and
        // 18.
        int mark = 0;
        for (int u : use) {
            if (u <= mark)
                continue;
            if (f.deliveries.isEmpty() || f.deliveries.last() != dayFor(u))
                f.deliveries << dayFor(u);
            mark = u + 6;
        }
    }
}

} // namespace

// Collects the uses of all rows first, because a flow's delivery days depend on its complete
// perDay list. Then supply must run before deliveries, which needs the resolved mode.
void materials(const lkg::Plan &plan, const an::BookIndex *book, const Meta &meta, const Calendar &cal,
               Diagrams &out)
{
    QHash<QString, int> index;
    for (const lkg::Row &row : plan.rows) {
        if (row.kind != lkg::RowKind::Activity)
            continue;
        const QList<int> days = cal.days(row);
        // Skipping a row without working days also keeps addUse from dividing by zero.
        if (days.isEmpty())
            continue;
        for (const UseItem &item : rowItems(row, book))
            addUse(item, row, days, index, out, cal.horizon);
    }
    QHash<QString, Material> settings;
    for (const Material &m : meta.materials)
        settings.insert(nameKey(m.name), m);
    for (MaterialFlow &f : out.materials) {
        // A material without a setting gets a default Material, which leaves every choice to
        // supply. The lookup ignores the unit, so flows of one name in different units share a
        // setting.
        supply(f, settings.value(nameKey(f.name)));
        deliveries(f, cal.horizon);
    }
}

} // namespace dg::detail
