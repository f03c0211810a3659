/*
 * Chooses the data folder from the environment at each call; a variable set to an empty text
 * counts as unset.
 */
#include "core/datafolder.h"

#include <QStandardPaths>

QString appDataFolder()
{
    const QByteArray shot = qgetenv("ZMO_SHOT");
    const QByteArray shotData = qgetenv("ZMO_SHOT_DATA");
    if (!shot.isEmpty() && !shotData.isEmpty())
        return QString::fromLocal8Bit(shotData);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
