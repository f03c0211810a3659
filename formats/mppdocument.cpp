#include "formats/mppdocument.h"
#include "formats/mpptext.h"

#include <QHash>

namespace mpp {

namespace {

// What the project sheet counts over the listed tasks.
struct DocumentCounts
{
    // Includes the summaries and milestones, which are counted again below.
    int tasks = 0;
    int summaries = 0;
    int milestones = 0;
    int critical = 0;
    // The sum of the predecessor lists of the listed tasks.
    int links = 0;
    int manual = 0;
    int inactive = 0;
};

// Blank rows and the project summary task (unique id 0, row 0) are not listed.
bool documentListed(const Task &t)
{
    // Both numbers must be 0: a task with unique id 0 in another row stays listed.
    return !t.isNull && !(t.uid == 0 && t.id == 0);
}

DocumentCounts documentCount(const Project &p)
{
    DocumentCounts c;
    for (const Task &t : p.tasks) {
        if (!documentListed(t))
            continue;
        ++c.tasks;
        c.summaries += t.summary ? 1 : 0;
        c.milestones += t.milestone ? 1 : 0;
        // Summaries are left out here because documentTaskRow leaves their critical cell blank, so
        // the count agrees with the cells marked "да".
        c.critical += t.critical && !t.summary ? 1 : 0;
        c.links += int(t.predecessors.size());
        c.manual += t.manual ? 1 : 0;
        c.inactive += t.active ? 0 : 1;
    }
    return c;
}

// Describes a calendar's week. With Monday to Friday working it starts "работни дни: пн, вт, ср,
// чт, пт; почивни: сб, нд".
QString documentWeekText(const Calendar &c)
{
    static const char *const names[] = { "нд", "пн", "вт", "ср", "чт", "пт", "сб" };
    QStringList working;
    QStringList off;
    for (int k = 1; k <= 7; ++k) { // Monday to Sunday
        // The arrays start with Sunday at 0; k = 7 wraps to 0 and puts it last.
        const int day = k % 7;
        (c.working[size_t(day)] ? working : off) << QString::fromUtf8(names[day]);
    }
    qsizetype holidays = 0;
    for (const CalendarException &e : c.exceptions) {
        // Exceptions that make a day working are not counted, and one exception can add several
        // dates.
        if (!e.working)
            holidays += e.dates(400).size();
    }
    QString text = QStringLiteral("работни дни: ") + working.join(QStringLiteral(", "));
    text += off.isEmpty() ? QStringLiteral(" (всички)")
                          : QStringLiteral("; почивни: ") + off.join(QStringLiteral(", "));
    if (holidays != 0)
        text += QStringLiteral("; изключения (неработни периоди): %1").arg(holidays);
    return text;
}

// Drops rows with a blank value, so the project sheet shows only the properties that are filled
// in.
void documentAddRow(DocSheet *sheet, const QString &label, const QString &value)
{
    if (!value.trimmed().isEmpty())
        sheet->rows.append({ label, value });
}

// Manual and inactive tasks are mentioned only when there are some.
QString documentTasksText(const DocumentCounts &c)
{
    QString text = QStringLiteral("%1 (обобщаващи %2, етапи %3); критични %4; връзки %5")
                       .arg(c.tasks)
                       .arg(c.summaries)
                       .arg(c.milestones)
                       .arg(c.critical)
                       .arg(c.links);
    if (c.manual != 0)
        text += QStringLiteral("; ръчно планирани %1").arg(c.manual);
    if (c.inactive != 0)
        text += QStringLiteral("; неактивни %1").arg(c.inactive);
    return text;
}

// Builds rows of label and value without a header row, unlike the other two sheets.
DocSheet documentProjectSheet(const Project &p, const DocumentCounts &counts)
{
    DocSheet s;
    s.name = QStringLiteral("Проект");
    documentAddRow(&s, QStringLiteral("Заглавие"), p.title);
    documentAddRow(&s, QStringLiteral("Автор"), p.author);
    documentAddRow(&s, QStringLiteral("Фирма"), p.company);
    documentAddRow(&s, QStringLiteral("Начало"), dateText(p.start, p, false));
    documentAddRow(&s, QStringLiteral("Край"), dateText(p.finish, p, true));
    documentAddRow(&s, QStringLiteral("Към дата (status date)"), dateText(p.statusDate, p, true));
    documentAddRow(&s, QStringLiteral("Календар на проекта"), p.calendarName);
    for (const Calendar &c : p.calendars) {
        // Calendars that name a base calendar are left out, as are those without a name.
        if (c.baseUid < 0 && !c.name.trimmed().isEmpty())
            documentAddRow(&s, QStringLiteral("Календар „%1“").arg(c.name), documentWeekText(c));
    }
    // Minutes become hours here: 480 a day shows as 8 and 2400 a week as 40.
    documentAddRow(&s, QStringLiteral("Работен ден"),
        QStringLiteral("%1 ч; седмица %2 ч; месец %3 дни")
            .arg(numberText(p.minutesPerDay / 60, 2), numberText(p.minutesPerWeek / 60, 2),
                numberText(p.daysPerMonth, 2)));
    documentAddRow(&s, QStringLiteral("Задачи"), documentTasksText(counts));
    documentAddRow(&s, QStringLiteral("Ресурси"),
        QStringLiteral("%1; назначения %2").arg(p.resources.size()).arg(p.assignments.size()));
    // Both texts go in through one arg call, so a "%2" inside the application name is not taken
    // for a place marker.
    documentAddRow(
        &s, QStringLiteral("Файл"), QStringLiteral("%1, формат %2").arg(p.application, p.format));
    for (const QString &w : p.warnings)
        documentAddRow(&s, QStringLiteral("Бележка"), w);
    return s;
}

// The custom fields shown as columns: those in use, calculated ones left out.
QStringList documentFieldColumns(const Project &p)
{
    QStringList fields;
    for (const QString &name : usedCustomFields(p)) {
        if (!p.fieldFormulas.contains(name))
            fields << name;
    }
    return fields;
}

// A text value wins over a number of the same name, even if it is empty. A task without the field
// gets an empty cell, which keeps the later columns in place.
QString documentFieldCell(const Task &t, const QString &field)
{
    const auto text = t.textFields.constFind(field);
    if (text != t.textFields.constEnd())
        return text.value().simplified();
    const auto number = t.numberFields.constFind(field);
    return number != t.numberFields.constEnd() ? numberText(number.value(), 4) : QString();
}

// The cells must follow the header in documentTaskSheet: twelve fixed ones, one per custom field,
// then the notes. A column added in one place has to be added in the other.
QStringList documentTaskRow(const Project &p, const Task &t, const QStringList &fields)
{
    QString kind = kindText(t);
    if (t.manual)
        kind += QStringLiteral(", ръчна");
    if (!t.active)
        kind += QStringLiteral(", неактивна");
    // simplified() turns line breaks into blanks, so that a name does not split its row in
    // documentText.
    QStringList row = { QString::number(t.id), QString::number(t.outlineLevel), t.name.simplified(),
        kind, durationText(t.duration, t.durationUnits, t.estimated, p),
        dateText(t.start, p, false), dateText(t.finish, p, true), numberText(t.percentComplete, 2),
        predecessorsText(t, p), t.resourceNames.join(QStringLiteral("; ")),
        t.summary        ? QString()
            : t.critical ? QStringLiteral("да")
                         : QStringLiteral("не"),
        t.summary ? QString() : durationText(t.totalSlack, QStringLiteral("d"), false, p) };
    for (const QString &field : fields)
        row << documentFieldCell(t, field);
    row << t.notes.simplified();
    return row;
}

DocSheet documentTaskSheet(const Project &p)
{
    // Worked out once and used for both the header and the rows, which gives them the same custom
    // columns in the same order.
    const QStringList fields = documentFieldColumns(p);
    QStringList header = { QStringLiteral("№"), QStringLiteral("Ниво"), QStringLiteral("Име"),
        QStringLiteral("Вид"), QStringLiteral("Продължителност"), QStringLiteral("Начало"),
        QStringLiteral("Край"), QStringLiteral("% завършено"), QStringLiteral("Предшественици"),
        QStringLiteral("Ресурси"), QStringLiteral("Критична"), QStringLiteral("Резерв") };
    for (const QString &field : fields)
        header << fieldTitle(p, field);
    header << QStringLiteral("Бележки");
    DocSheet s;
    s.name = QStringLiteral("Задачи");
    s.rows.append(header);
    for (const Task &t : p.tasks) {
        if (documentListed(t))
            s.rows.append(documentTaskRow(p, t, fields));
    }
    return s;
}

// Counts assignments by resource in one pass first, so each row needs just a lookup.
DocSheet documentResourceSheet(const Project &p)
{
    QHash<int, int> assigned;
    for (const Assignment &a : p.assignments)
        ++assigned[a.resourceUid];
    DocSheet s;
    s.name = QStringLiteral("Ресурси");
    s.rows.append({ QStringLiteral("№"), QStringLiteral("Име"), QStringLiteral("Вид"),
        QStringLiteral("Макс. единици"), QStringLiteral("Група"), QStringLiteral("Задачи") });
    for (const Resource &r : p.resources) {
        // A type other than 1 or 2 is shown as work.
        const QString kind = r.type == 1 ? QStringLiteral("материал")
            : r.type == 2                ? QStringLiteral("разход")
                                         : QStringLiteral("труд");
        // Work resources show their units as a percentage, 1.5 as 150%; the others show the
        // material label instead.
        const QString units
            = r.type == 0 ? numberText(r.maxUnits * 100, 2) + QLatin1Char('%') : r.materialLabel;
        // value() gives 0 for a resource without assignments.
        s.rows.append({ QString::number(r.id), r.name, kind, units, r.group,
            QString::number(assigned.value(r.uid)) });
    }
    return s;
}

// Writes each sheet as a heading, its rows with " | " between cells, and an empty line; the trim
// removes the last one.
QString documentText(const QList<DocSheet> &sheets)
{
    QStringList lines;
    for (const DocSheet &sheet : sheets) {
        lines << QStringLiteral("## ") + sheet.name;
        for (const QStringList &row : sheet.rows)
            lines << row.join(QStringLiteral(" | "));
        lines << QString();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

DocContent toDocument(const Project &project)
{
    DocContent c;
    c.format = QStringLiteral("mpp");
    // A failed project passes on its error and gets no sheets, text or note.
    if (!project.ok) {
        c.error = project.error;
        return c;
    }
    c.ok = true;
    c.kind = QStringLiteral("table");
    c.sheets.append(documentProjectSheet(project, documentCount(project)));
    c.sheets.append(documentTaskSheet(project));
    if (!project.resources.isEmpty())
        c.sheets.append(documentResourceSheet(project));
    c.text = documentText(c.sheets);
    // The warnings appear twice: joined here, and as single rows in the project sheet.
    c.note = project.warnings.join(QLatin1Char(' '));
    return c;
}

} // namespace mpp
