#pragma once
#include "formats/mppproject.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of a read project that people and other programs see: durations,
// links, dates, kinds, types and constraints in Bulgarian, and the MS Project
// field ids of custom fields. Pure functions; missing data gives empty texts.
namespace mpp {

// The Bulgarian word of a units code ("d" → "д", "ed" → "кал. д"; unknown → "д").
QString unitsName(const QString &units);
// Minutes expressed in the units (working days by the project's day length).
double durationValue(double minutes, const QString &units, const Project &project);
// "2 д", "1,5 ч", "2 д?" for an estimated duration.
QString durationText(double minutes, const QString &units, bool estimated, const Project &project);
// Fixed decimals with trailing zeros dropped and a decimal comma; "-0" reads "0".
QString numberText(double value, int decimals);
// The type and lag of a link: "", "SS", "FS+2 д", "FF−1 ч" (U+2212), "FS+50%".
QString linkText(const Link &link, const Project &project);
// The visible row numbers of a task's predecessors with their links: "3; 5SS+2 д".
QString predecessorsText(const Task &task, const Project &project);
QString constraintName(int value);
QString typeName(int value);
QString kindText(const Task &task);
// MS Project's field id of a custom field ("Text1" 188743731, "Flag1" 188743752); 0 when none.
int customFieldId(const QString &name);
// A custom field's alias when it has one, else its name.
QString fieldTitle(const Project &project, const QString &name);
// The Text, then Number fields that any task has a value in, in table order.
QStringList usedCustomFields(const Project &project);
// The outline number of each task as MS Project shows it ("1", "1.2", "2.1.1";
// "0" for the project summary task), in the order of `tasks`; empty for blank
// rows, which take no number.
QStringList outlineNumbers(const Project &project);
// "dd.MM.yyyy", with " HH:mm" when the time is not the default start (or finish).
QString dateText(const QDateTime &dateTime, const Project &project, bool finish);

} // namespace mpp
