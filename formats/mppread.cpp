// Reading a Microsoft Project file: identify it, refuse what cannot be read,
// take the project properties and summary information, then the tables.
#include "formats/cfbfile.h"
#include "formats/mppblocks.h"
#include "formats/mppproject.h"
#include "formats/mpptables.h"

#include <QRegularExpression>

namespace mpp {

namespace {

// The first number of the application name before a dot ("14.0" → 14), 0 when none.
int leadingVersion(const QString &application, const QRegularExpression &pattern)
{
    // A digit run too large for int fails the conversion and gives 0, the same result as no match.
    const QRegularExpressionMatch m = pattern.match(application);
    bool fits = false;
    const int v = m.hasMatch() ? m.captured(1).toInt(&fits, 10) : 0;
    return fits ? v : 0;
}

// Needs digits on both sides of the dot. "16.0" gives 16 and its table name; a number absent from
// the table, such as 13, returns the application text unchanged.
QString versionName(const QString &application)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\.\\d+"));
    static const QHash<int, QString> names = {
        {9, QStringLiteral("Microsoft Project 2000")},
        {10, QStringLiteral("Microsoft Project 2002")},
        {11, QStringLiteral("Microsoft Project 2003")},
        {12, QStringLiteral("Microsoft Project 2007")},
        {14, QStringLiteral("Microsoft Project 2010")},
        {15, QStringLiteral("Microsoft Project 2013")},
        {16, QStringLiteral("Microsoft Project 2016 или по-нов")},
    };
    return names.value(leadingVersion(application, pattern), application);
}

// Works on the raw application text. A text without a number before a dot gives 0, which linkAt
// treats like version 14 because it tests for "<= 14".
int majorVersion(const QString &application)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\."));
    return leadingVersion(application, pattern);
}

// Steps up to the format check; the format string when the file is read on.
bool identify(const CfbFile &file, Project *p, CompObj *comp, FormatInfo *format)
{
    // When several root entries end in "CompObj", the last one listed is used. With none,
    // comp->found stays false and the file is refused just below.
    QString last;
    for (const QString &name : file.list(QString())) {
        if (name.endsWith(QLatin1String("CompObj")))
            last = name;
    }
    if (!last.isEmpty())
        *comp = readCompObj(file.stream(last));
    if (!comp->found || !comp->formatString.startsWith(QLatin1String("MSProject."))) {
        p->error = QStringLiteral("Това не е файл на Microsoft Project.");
        return false;
    }
    // Set before the format is judged, so a project refused for its format still tells which
    // program wrote it.
    p->application = versionName(comp->application);
    // Project 98 (MPP8) is not read but is an old format like the others.
    const bool known = detectFormat(comp->formatString, format) || format->number == 8;
    // Formats 8, 9 and 12 count as known here and fall through to the next check, whose message
    // tells the user how to convert the file.
    if (!known) {
        p->error = QStringLiteral("Непознат формат на Microsoft Project („%1“).")
                       .arg(comp->formatString);
        return false;
    }
    p->format = QStringLiteral("MPP%1").arg(format->number);
    if (format->number != 14) {
        // The header's application may be a newer program that saved in the
        // old format, so the message names the format alone.
        p->error = QStringLiteral("Файлът е записан във формата %1 на по-стара версия на Microsoft "
                                  "Project. Чете се форматът на Project 2010 и по-новите — отворете "
                                  "файла в MS Project и го запишете наново.")
                       .arg(p->format);
        return false;
    }
    return true;
}

// Looks at the lowest bit of the first byte of one property. The result of readProps can be
// ignored: without the stream the map stays empty, the flag has no bytes and the file counts as
// unprotected.
bool passwordProtected(const CfbFile &file)
{
    PropMap props;
    (void)readProps(file.stream(QStringLiteral("Props14")), &props);
    const QByteArray flag = propBytes(props, 0x35400000);
    return !flag.isEmpty() && (quint8(flag.at(0)) & 1);
}

// Fills the project's own values and also the context that the table readers use, so it has to run
// before readTables.
void readProjectProperties(const PropMap &props, Project *p, TableContext *ctx)
{
    p->start = propDate(props, 0x2400002);
    p->finish = propDate(props, 0x2400003);
    p->currentDate = propDate(props, 0x2400006);
    p->statusDate = propDate(props, 0x2400045);
    p->calendarName = propText(props, 0x240000E);
    p->currencySymbol = propText(props, 0x2400010);
    // The size test tells a stored value from a missing one. A short, zero or negative value
    // leaves the default of Project, here 480 minutes; the week and month lengths below follow the
    // same pattern.
    if (propBytes(props, 0x240001D).size() >= 4 && propInt(props, 0x240001D) > 0)
        p->minutesPerDay = propInt(props, 0x240001D);
    if (propBytes(props, 0x240001E).size() >= 4 && propInt(props, 0x240001E) > 0)
        p->minutesPerWeek = propInt(props, 0x240001E);
    if (propBytes(props, 0x240138F).size() >= 2 && propShort(props, 0x240138F) != 0)
        p->daysPerMonth = propShort(props, 0x240138F);
    // Stored in tenths of a minute: 4800 / 10 = 480, which is 08:00 as minutes after midnight.
    if (props.contains(0x240001C))
        p->defaultStart = propShort(props, 0x240001C) / 10;
    if (props.contains(0x2400021))
        p->defaultFinish = propShort(props, 0x2400021) / 10;
    // 7 is the fallback when the file names no default; linkAt hands this value to unitsCode for
    // lags.
    ctx->defaultUnits = props.contains(0x2400015) ? propShort(props, 0x2400015) : 7;
    ctx->criticalSlackDays = propInt(props, 0x2400014);
    ctx->defaultWeek = propBytes(props, 0x2401388);
    // The table readers fetch further entries from this map, such as the formulas and the field
    // maps of resources and assignments. QMap shares its data, so the copy is cheap.
    ctx->props = props;
}

void readSummaryInformation(const CfbFile &file, Project *p)
{
    for (const QString &name : file.list(QString())) {
        // The longer name must be tested first, because "DocumentSummaryInformation" also ends
        // with "SummaryInformation" and would be taken by the second branch.
        if (name.endsWith(QLatin1String("DocumentSummaryInformation"))) {
            const QHash<int, QString> set = readPropertySet(file.stream(name));
            p->manager = set.value(14);
            p->company = set.value(15);
        } else if (name.endsWith(QLatin1String("SummaryInformation"))) {
            const QHash<int, QString> set = readPropertySet(file.stream(name));
            p->title = set.value(2);
            p->subject = set.value(3);
            p->author = set.value(4);
            // A missing property gives an empty string, which parses to an invalid QDateTime.
            p->created = QDateTime::fromString(set.value(12), Qt::ISODate);
            p->lastSaved = QDateTime::fromString(set.value(13), Qt::ISODate);
        }
    }
}

// Runs straight after readCalendars, when the calendars of resources may still lack a name. That
// does no harm, since derived calendars are passed over and the messages name base calendars only.
void addCalendarWarnings(Project *p)
{
    for (const Calendar &c : std::as_const(p->calendars)) {
        if (c.baseUid >= 0)
            continue;
        const auto positional = std::count_if(c.exceptions.begin(), c.exceptions.end(),
                                              [](const CalendarException &e) {
                                                  return e.recurrence == 3 || e.recurrence == 5;
                                              });
        if (positional > 0)
            p->warnings.append(
                QStringLiteral("Календарът „%1“ има %2 повтарящи се изключения от вида „n-тият ден "
                               "от седмицата в месеца“ — не са приложени.")
                    .arg(c.name)
                    .arg(positional));
        if (c.hasWorkWeeks)
            p->warnings.append(
                QStringLiteral("Календарът „%1“ има отделни работни седмици за периоди — не са "
                               "приложени; работните дни са по основната седмица и изключенията.")
                    .arg(c.name));
    }
}

// The order matters: formulas are rewritten with the aliases, readResources names calendars that
// already exist, links look up tasks, and assignments look up both tasks and resources.
bool readTables(const TableContext &ctx, Project *p)
{
    readAliases(ctx, p);
    readFormulas(ctx, p);
    readCalendars(ctx, p);
    addCalendarWarnings(p);
    // Without tasks there is nothing to show, so this failure ends the reading. Unreadable
    // resources or assignments further down only add a warning and leave the rest usable.
    if (!readTasks(ctx, p)) {
        p->error = QStringLiteral(
            "Повреден файл на Microsoft Project (таблицата със задачите не се чете).");
        return false;
    }
    readLinks(ctx, p);
    if (!readResources(ctx, p))
        p->warnings.append(QStringLiteral("Ресурсите не са прочетени."));
    if (!readAssignments(ctx, p))
        p->warnings.append(QStringLiteral("Назначенията на ресурсите не са прочетени."));
    return true;
}

} // namespace

// p.ok stays false until the last step, so each early return hands back a project with its error
// set and possibly some fields already filled.
Project readCompound(const CfbFile &file)
{
    Project p;
    CompObj comp;
    FormatInfo format;
    if (!identify(file, &p, &comp, &format))
        return p;
    // Checked before the property and table streams are read, so a protected file gets this
    // message and not one about damage.
    if (passwordProtected(file)) {
        p.error = QStringLiteral("Файлът е защитен с парола за отваряне — не може да се прочете.");
        return p;
    }
    TableContext ctx;
    ctx.file = &file;
    ctx.storage = format.projectStorage;
    PropMap props;
    if (!readProps(file.stream(ctx.path(QStringLiteral("Props"))), &props)) {
        p.error = QStringLiteral("Повреден файл на Microsoft Project (няма свойства на проекта).");
        return p;
    }
    readProjectProperties(props, &p, &ctx);
    // Taken from the CompObj text and not from p.application, which may already be a product name
    // such as "Microsoft Project 2010" with no dot to match.
    ctx.majorVersion = majorVersion(comp.application);
    readSummaryInformation(file, &p);
    if (!readTables(ctx, &p))
        return p;
    // A task table that reads well but yields no rows is still an error for the caller.
    if (p.tasks.isEmpty()) {
        p.error = QStringLiteral("В графика няма задачи.");
        return p;
    }
    p.ok = true;
    return p;
}

// If the file cannot be opened, the returned project carries the message of open in its error and
// ok stays false.
Project read(const QString &path)
{
    CfbFile file;
    Project p;
    if (!file.open(path, &p.error))
        return p;
    return readCompound(file);
}

Project readData(const QByteArray &data)
{
    CfbFile file;
    Project p;
    if (!file.openData(data, &p.error))
        return p;
    return readCompound(file);
}

} // namespace mpp
