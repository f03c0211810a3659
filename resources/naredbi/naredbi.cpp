/*
 * Gives the form templates' folder inside the compiled-in resources, hence ":/".
 */
#include "resources/naredbi/naredbi.h"

namespace naredbi {

QString formTemplatesRoot()
{
    return QStringLiteral(":/naredbi/n3");
}

} // namespace naredbi
