#pragma once
#include "formats/mppblocks.h"
#include "formats/mppproject.h"

#include <QList>
#include <QString>

#include <utility>

class CfbFile;

// The tables of a project file decoded into the project model: custom field
// aliases and formulas, calendars, task rows with their order and numbering,
// links, resources and assignments.
namespace mpp {

// What the reading hands to the table readers besides the compound file.
struct TableContext
{
    const CfbFile *file = nullptr;
    QString storage; // the project storage, e.g. "   114"
    PropMap props;   // "/Props" of the project storage
    int defaultUnits = 7;
    int criticalSlackDays = 0;
    QByteArray defaultWeek;
    int majorVersion = 0; // 14 and lower: Project 2010 layout; 15 and higher: 2013 and later

    QString path(const QString &table) const { return storage + QLatin1Char('/') + table; }
};

// Custom fields in the order they are shown: "Text1" … "Text30", "Number1" … "Number20".
const QList<std::pair<QString, int>> &customFieldTable();
// A custom field's name by field number ("Flag%1" besides the table); empty when none.
QString customFieldName(int fieldId);
// Field references "[MSPJ…]" of a formula as readable names, in one left-to-right pass.
QString readableFormula(const QString &text, const QHash<QString, QString> &aliases);

void readAliases(const TableContext &ctx, Project *project);
void readFormulas(const TableContext &ctx, Project *project);
void readCalendars(const TableContext &ctx, Project *project);
// Task rows in order with their blank rows; false when the task table cannot be read.
[[nodiscard]] bool readTasks(const TableContext &ctx, Project *project);
void readLinks(const TableContext &ctx, Project *project);
// False when the table cannot be read (the caller adds the warning).
[[nodiscard]] bool readResources(const TableContext &ctx, Project *project);
[[nodiscard]] bool readAssignments(const TableContext &ctx, Project *project);

// A task's label for one assignment: the resource's name with its units.
QString resourceLabel(const Resource &resource, double units);

} // namespace mpp
