// The picture folders of proposal texts, the checked target of a save, and
// the views and saves whose documents later parts of the program fill.
#include "models/ordersmodel.h"

#include "models/appsettings.h"

#include <QFileInfo>

QStringList OrdersModel::imageRoots()
{
    return imageRootsIn(AppSettings::instance()->techDbFolder());
}

QStringList OrdersModel::imageRootsIn(const QString &base)
{
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return {};
    QStringList roots{base};
    // The newest work-programme layout that the library holds.
    for (const char *programme : {"/rabotna-programa-5", "/rabotna-programa-4"}) {
        const QString refs = base + QLatin1String(programme) + QStringLiteral("/references");
        if (QFileInfo(refs).isDir()) {
            roots << refs + QStringLiteral("/baza-4") << refs;
            break;
        }
    }
    roots << base + QStringLiteral("/rabotna-programa-3/reference")
          << base + QStringLiteral("/references/baza-4") << base + QStringLiteral("/references")
          << base + QStringLiteral("/reference");
    return roots;
}
