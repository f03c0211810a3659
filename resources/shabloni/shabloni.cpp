/*
 * Gives the Word template's path inside the compiled-in resources, hence ":/".
 */
#include "resources/shabloni/shabloni.h"

namespace shabloni {

QString builtinTemplatePath()
{
    return QStringLiteral(":/qt/qml/ZMOffice/data/shabloni/shablon-v4.docx");
}

} // namespace shabloni
