#pragma once
#include <QString>

class QXmlStreamWriter;

// What every MS Project XML (MSPDI) document written here shares: the
// schema's namespace, the document frame, the duration text and the ids of
// the custom task fields.
namespace mspdi {

// The namespace Microsoft publishes for the format.
[[nodiscard]] QString projectNamespace();

// Turns on automatic formatting (four blanks a level), writes the XML
// declaration of version 1.0 marked standalone and opens the root "Project"
// in the schema's default namespace.
void beginProject(QXmlStreamWriter &w);
// Closes "Project" and ends the document.
void endProject(QXmlStreamWriter &w);

// Minutes brought to whole minutes (halves away from zero) as
// "PT%1H%2M0S": the whole hours and the minutes left over (2400 gives
// "PT40H0M0S", 90.4 "PT1H30M0S"). Values that are not finite, or beyond any
// schedule, count as 0.
[[nodiscard]] QString duration(double minutes);

// MS Project's field id of a custom task field ("Text1" 188743731); 0 when
// the name is none.
[[nodiscard]] int fieldId(const QString &name);

} // namespace mspdi
