/*
 * Lays out a throwaway data folder and writes test files into it.
 */
#include "support/tempdataroot.h"

#include "core/fileio.h"

#include <QDir>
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
    QString error;
    // A failure only gives a warning, so the path comes back even when nothing was written.
    if (!writeFileViaTemp(p, bytes, &error))
        qWarning("TempDataRoot: %s", qPrintable(error));
    return p;
}
