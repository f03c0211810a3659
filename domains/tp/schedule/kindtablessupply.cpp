// The kinds about supplies and indicators: the delivery schedule of the
// materials, the indicators of the schedule and its indicators sheet.
#include "domains/tp/schedule/kindcells.h"
#include "domains/tp/schedule/kindtables.h"
#include "domains/kss/bill.h"
#include "domains/tp/schedule/scheduletables.h"
#include "domains/kss/schedulewording.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

const QString &supplyAbsent()
{
    static const QString dash = QStringLiteral("–");
    return dash;
}

void supplyCount(int *rows, int count)
{
    if (rows)
        *rows = count;
}

// One material summed over the activities that use it.
struct MaterialUse
{
    // Spelling of the first activity that named the material; later spellings that differ in
    // letter case are merged into it.
    QString name;
    QString unit;
    double quantity = 0;
    // Numbers of the using activities, in schedule order, one entry per material line read.
    QList<int> numbers;
    QStringList positions;
    // Earliest first day and latest last day over the using activities; idle days between them are
    // not recorded.
    int firstDay = 0;
    int lastDay = 0;
};

struct MaterialLine
{
    QString name;
    double amount = 0;
    QString unit;
};

// "Бетон C25/30 – 12,5 м3" → Бетон C25/30, 12.5, м3; without a dash and an
// amount the whole line is the name.
MaterialLine readMaterialLine(const QString &line)
{
    // A dash splits the line when it has blanks on both sides and a digit after it, so a hyphen
    // inside a name stays put. The greedy first group makes the last such dash count: "Тръба – 2 –
    // 12 м" gives the name "Тръба – 2", the amount 12 and the unit "м". The unit may be missing.
    static const QRegularExpression re(QStringLiteral("^(.*\\S)\\s+[–—-]\\s+(\\d[\\d\\s]*(?:[.,]\\d+)?)\\s*(\\S.*)?$"));
    MaterialLine out;
    // Tabs, non-breaking spaces and runs of blanks become single plain spaces, so removing the
    // plain space below is enough to clear the digit grouping: "1 250,5" becomes "1250.5".
    const QString s = line.simplified();
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) {
        out.name = s;
        return out;
    }
    out.name = m.captured(1);
    QString amount = m.captured(2);
    amount.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out.amount = amount.toDouble(&ok);
    // A digit run too large for a double fails but still returns infinity; resetting it to 0 keeps
    // the material's sum finite.
    if (!ok)
        out.amount = 0;
    out.unit = m.captured(3).trimmed();
    return out;
}

// Merges one material line into the running list. The linear search keeps the materials in order
// of first appearance, which becomes the row order of the table.
void addMaterial(QList<MaterialUse> &uses, const ScheduleTask &t, const MaterialLine &line)
{
    // Letter case is ignored in the name but not in the unit. The unit is part of the key because
    // amounts in different units cannot be added: the same pipe in "м" and in "бр." makes two
    // rows.
    const QString key = line.name.toLower() + QLatin1Char('|') + line.unit;
    auto it = std::find_if(uses.begin(), uses.end(), [&](const MaterialUse &u) {
        return u.name.toLower() + QLatin1Char('|') + u.unit == key;
    });
    // A new entry starts with quantity 0 and empty lists, so the updates below serve new and known
    // materials alike and the first line is not counted twice.
    if (it == uses.end())
        it = uses.insert(uses.end(), MaterialUse{line.name, line.unit, 0, {}, {}, t.firstDay, t.lastDay});
    it->quantity += line.amount;
    it->numbers.append(t.n);
    // Activities priced under the same bill position add it once; a basis that yields no position
    // adds nothing.
    const QString position = kssIdFromBasis(t.basis);
    if (!position.isEmpty() && !it->positions.contains(position))
        it->positions.append(position);
    it->firstDay = std::min(it->firstDay, t.firstDay);
    it->lastDay = std::max(it->lastDay, t.lastDay);
}

// One row per delivery in the schedule's own order, with no merging of equal names. An empty
// supplier and an order term below 1 day become a dash, while the unit, days and positions are
// passed on as they are.
QJsonObject listedDeliveries(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    for (const ScheduleDelivery &d : schedule.deliveries) {
        body.append(QJsonArray{d.name, d.unit, numberCell(d.quantity),
                               d.supplier.isEmpty() ? supplyAbsent() : d.supplier,
                               d.orderDays >= 1 ? QJsonValue(d.orderDays) : QJsonValue(supplyAbsent()),
                               d.deliveryDays, d.kss});
    }
    supplyCount(rows, int(body.size()));
    return tableJson(QStringLiteral("График на доставките на основните материали"),
                     {QStringLiteral("Материал"), QStringLiteral("Мярка"), QStringLiteral("Количество"),
                      QStringLiteral("Доставчик (вид)"), QStringLiteral("Срок за поръчка, дни"),
                      QStringLiteral("Дни на доставка"), QStringLiteral("Позиции по КСС")},
                     {30, 7, 10, 20, 9, 12, 12}, body);
}

// Works in two passes, because a material's sum and day range are known only after the last
// activity has been read.
QJsonObject materialDeliveries(const Schedule &schedule, int *rows)
{
    QList<MaterialUse> uses;
    for (const ScheduleTask &t : schedule.tasks) {
        // Groups are passed over, so materials noted on a group row do not enter the sums; control
        // points are read like other activities.
        if (t.group)
            continue;
        for (const QString &line : t.materials)
            addMaterial(uses, t, readMaterialLine(line));
    }
    QJsonArray body;
    for (const MaterialUse &u : uses) {
        // A zero sum, as when no line gave an amount, leaves the quantity cell blank. Delivery is
        // due the day before first use but not before day 1: first use on day 10 gives 9, on day 1
        // gives 1.
        body.append(QJsonArray{u.name, u.unit, u.quantity != 0 ? numberCell(u.quantity) : QJsonValue(QString()),
                               QStringLiteral("№ %1").arg(numberRunsText(u.numbers)),
                               u.positions.join(QStringLiteral(", ")), rangeText(u.firstDay, u.lastDay),
                               std::max(1, u.firstDay - 1)});
    }
    supplyCount(rows, int(body.size()));
    return tableJson(QStringLiteral("Материали по дейностите от графика – количества, влагане и доставка"),
                     {QStringLiteral("Материал"), QStringLiteral("Мярка"), QStringLiteral("Количество"),
                      QStringLiteral("Дейности"), QStringLiteral("Позиции по КСС"), QStringLiteral("Дни на влагане"),
                      QStringLiteral("Доставка до ден")},
                     {32, 7, 10, 15, 14, 12, 10}, body);
}

// "6 (Подготовка – 3; Монтаж – 4)": activities without control points, then
// every stage with its activities, control points included.
QString activityCountText(const Schedule &schedule)
{
    // Cuts a closing day note off a stage name, so "Монтаж (дни 5–12)" is listed as "Монтаж";
    // other bracketed endings stay.
    static const QRegularExpression dayNote(QStringLiteral("\\s*\\((?:ден|дни)[^)]*\\)\\s*$"));
    // The stage figures may add up to more than this total, since they include control points: in
    // the example above 3 + 4 is 7 against 6. Activities outside any level 1 group appear in the
    // total alone.
    int activities = 0;
    for (const ScheduleTask &t : schedule.tasks) {
        if (!t.group && !t.milestone)
            ++activities;
    }
    QStringList stages;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &s = schedule.tasks.at(i);
        if (!s.group || s.level != 1)
            continue;
        const QList<int> members = schedule.descendants(i);
        const auto inStage = std::count_if(members.begin(), members.end(),
                                           [&](int k) { return !schedule.tasks.at(k).group; });
        // The name is copied because remove() edits in place. Passing both values to one arg()
        // call keeps a "%2" inside a stage name from being replaced.
        stages.append(QStringLiteral("%1 – %2").arg(QString(s.name).remove(dayNote), QString::number(inStage)));
    }
    const QString count = QString::number(activities);
    return stages.isEmpty() ? count : QStringLiteral("%1 (%2)").arg(count, stages.join(QStringLiteral("; ")));
}

// Expects a load with a positive total. The "≥ 0,5" beside both coefficients is fixed text; the
// values are not compared with it here.
void appendWorkerRows(QJsonArray &rows, const DayLoad &w)
{
    appendPairRow(rows, QStringLiteral("Вложен труд по графика (Σ работници по дни)"),
                  QStringLiteral("%1 човекодни").arg(formatNumber(w.total)));
    appendPairRow(rows, QStringLiteral("Максимален брой работници R_max"),
                  QStringLiteral("%1 (%2)").arg(formatNumber(w.peak), peakDaysText(w)));
    appendPairRow(rows, QStringLiteral("Среден брой работници R_ср = Σ / T_о"), formatNumber(w.average));
    appendPairRow(rows, QStringLiteral("Коефициент К1 = R_ср / R_max"),
                  QStringLiteral("%1 (≥ 0,5)").arg(formatNumber(w.k1)));
    appendPairRow(rows, QStringLiteral("Коефициент К2 = дни с R > R_ср / T_о"),
                  QStringLiteral("%1 (≥ 0,5)").arg(formatNumber(w.k2)));
}

void appendReserveRow(QJsonArray &rows, const Schedule &schedule)
{
    // Unicode properties let \w match Cyrillic endings. Up to two words may stand between the
    // reserve and its days, so both "Резервни дни" and "Резерв от 5 дни" match.
    static const QRegularExpression reserve(
        QStringLiteral("резерв\\w*\\s+(?:\\w+\\s+){0,2}(?:дни|време)|неблагоприятн\\w*\\s+(?:климат|атмосфер|метео)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (const ScheduleTask &t : schedule.tasks) {
        if (t.group || !reserve.match(t.name).hasMatch())
            continue;
        const QString word = t.firstDay < t.lastDay ? QStringLiteral("дни") : QStringLiteral("ден");
        appendPairRow(rows, QStringLiteral("Резерв за неблагоприятни климатични условия"),
                      QStringLiteral("%1 (%2 %3, дейност № %4)")
                          .arg(daysText(t.days), word, rangeText(t.firstDay, t.lastDay), QString::number(t.n)));
        // The first matching activity supplies the single reserve row; without a match no row is
        // added.
        return;
    }
}

} // namespace

// A single listed delivery is enough to switch the whole table to the list; the two sources are
// not mixed, so materials named only in activities are then left out.
QJsonObject deliveryTable(const Schedule &schedule, int *rows)
{
    return schedule.deliveries.isEmpty() ? materialDeliveries(schedule, rows) : listedDeliveries(schedule, rows);
}

QJsonObject indicatorTable(const Schedule &schedule, int *rows)
{
    const DayLoad w = workerLoad(schedule);
    const DayLoad m = machineLoad(schedule);
    QJsonArray body;
    appendPairRow(body, QStringLiteral("Срок за изпълнение"), QStringLiteral("%1 календарни дни").arg(w.days));
    appendPairRow(body, QStringLiteral("Брой дейности в графика"), activityCountText(schedule));
    // Man-hours become man-days of eight hours: 400 × 0.125 = 50.
    if (schedule.manHours > 0) {
        appendPairRow(body, QStringLiteral("Нормативна трудоемкост по анализите"),
                      QStringLiteral("%1 човекочаса = %2 човекодни")
                          .arg(formatNumber(schedule.manHours), formatNumber(schedule.manHours * 0.125)));
    }
    // Without any labour the average, peak and ratios would say nothing, so the whole block of
    // worker rows is dropped.
    if (w.total > 0)
        appendWorkerRows(body, w);
    if (m.peak > 0) {
        appendPairRow(body, QStringLiteral("Максимален брой машини и технологично оборудване едновременно"),
                      QStringLiteral("%1 бр. (%2)").arg(formatNumber(m.peak), peakDaysText(m)));
    }
    const QStringList experts = expertNames(schedule.tasks);
    if (!experts.isEmpty()) {
        appendPairRow(body, QStringLiteral("Ключови експерти"),
                      QStringLiteral("%1 – %2").arg(QString::number(experts.size()), experts.join(QStringLiteral("; "))));
    }
    appendReserveRow(body, schedule);
    supplyCount(rows, int(body.size()));
    return tableJson(QStringLiteral("Показатели на ресурсната обезпеченост на графика"),
                     {QStringLiteral("Показател"), QStringLiteral("Стойност")}, {45, 55}, body);
}

QJsonObject summaryIndicatorTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    QString section;
    for (const ScheduleIndicator &ind : schedule.indicators) {
        // A heading is written at each change of section, so indicators must arrive grouped: the
        // order A, B, A would write the heading of A twice. An empty section gets no heading.
        if (ind.section != section) {
            section = ind.section;
            if (!section.isEmpty())
                body.append(groupRow(QJsonArray{section, QString(), QString()}));
        }
        body.append(QJsonArray{ind.name, ind.value, ind.note});
    }
    // Counted from the indicators because the body also holds headings: 5 indicators in 2 named
    // sections make 7 body rows but a count of 5.
    supplyCount(rows, int(schedule.indicators.size()));
    return tableJson(QStringLiteral("Обобщени показатели и коефициенти на линейния календарен график"),
                     {QStringLiteral("Показател"), QStringLiteral("Стойност"), QStringLiteral("Бележка")},
                     {40, 22, 38}, body);
}

} // namespace tp
