/*
 * Writes finished bytes through a temporary save file that replaces the target on commit, so a
 * failed or short write leaves the old file intact.
 */
#include "domains/lkg/files/files.h"

#include <QSaveFile>

namespace lkg {

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Файлът не може да се запише: %1").arg(file.errorString());
    file.cancelWriting();
    return false;
}

} // namespace lkg
