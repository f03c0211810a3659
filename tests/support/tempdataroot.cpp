#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDataRoot::TempDataRoot()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("orders"));
    QDir(m_dir.path()).mkpath(QStringLiteral("chats"));
}

QString TempDataRoot::writeFile(const QString &relPath, const QByteArray &bytes) const
{
    const QString p = m_dir.path() + QLatin1Char('/') + relPath;
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return p;
}
