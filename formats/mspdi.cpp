/*
 * Common frame of an MS Project XML document: the caller writes its own content between
 * beginProject and endProject on the same writer.
 */
#include "formats/mspdi.h"
#include "formats/mpptext.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace mspdi {

QString projectNamespace()
{
    return QStringLiteral("http://schemas.microsoft.com/project");
}

void beginProject(QXmlStreamWriter &w)
{
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Project"));
    w.writeDefaultNamespace(projectNamespace());
}

void endProject(QXmlStreamWriter &w)
{
    w.writeEndElement();
    w.writeEndDocument();
}

QString duration(double minutes)
{
    // The bound is tested before rounding, because llround has no defined result for NaN, infinity
    // or values beyond 64 bits.
    const qint64 whole
        = std::isfinite(minutes) && std::abs(minutes) < 1e15 ? std::llround(minutes) : 0;
    return QStringLiteral("PT%1H%2M0S").arg(whole / 60).arg(std::abs(whole % 60));
}

int fieldId(const QString &name)
{
    return mpp::customFieldId(name);
}

} // namespace mspdi
