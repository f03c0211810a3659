#pragma once
#include <QString>
#include <QStringList>

namespace mpp {

// A diagnostic text of a project file: its format, and by the commands the
// project as read ("tasks"), the compound file's tree ("tree"), property
// streams ("props:PATH"), calendar exceptions ("calx"), byte and text
// searches ("grep:PATH:HEX", "find:TEXT"), project properties ("prop:ID@OFF+LEN",
// "map:ID"), table records ("rec:TABLE:SIZE:FIRST:COUNT"), variable data
// ("var:TABLE[:UID]") and raw streams ("hex:PATH@OFF+LEN"). The sections
// come in that fixed order whatever the order of the commands.
QString debugDump(const QString &path, const QStringList &commands);

} // namespace mpp
