/*
 * Gives the steel catalogue's path inside the compiled-in resources, hence ":/".
 */
#include "resources/steel/steelcatalog.h"

namespace steelres {

QString catalogPath()
{
    return QStringLiteral(":/steel/steel-catalog.json");
}

} // namespace steelres
