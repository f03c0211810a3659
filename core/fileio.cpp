#include "core/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool writeFileViaTemp(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    // Never write in place: the target is either the old file or the new one.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се отвори за запис: %2")
                         .arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се запише: %2")
                         .arg(QFileInfo(path).fileName(), f.errorString());
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се замени с новия: %2")
                         .arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    return true;
}

bool appendLine(const QString &path, const QByteArray &line, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray data = line;
    data.append('\n');
    const bool ok = f.write(data) == data.size() && f.flush();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

QString readTextFile(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    return QString::fromUtf8(f.readAll());
}
