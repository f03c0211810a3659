#pragma once
#include "folders/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A tree of folders and files in a temporary folder, for the folder tests.
class FolderTree
{
public:
    QString path() const { return m_dir.path(); }
    QString abs(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    QString dir(const QString &rel) const
    {
        QDir().mkpath(abs(rel));
        return abs(rel);
    }
    QString file(const QString &rel, const QByteArray &bytes = QByteArray("x")) const
    {
        const QString p = abs(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }
    // A symbolic link at rel pointing to target (absolute or relative).
    bool link(const QString &target, const QString &rel) const
    {
        QDir().mkpath(QFileInfo(abs(rel)).absolutePath());
        return QFile::link(target, abs(rel));
    }
    folders::Folder folder(const QString &name, const QString &rel,
                           const QString &order = QString()) const
    {
        return folders::Folder{QStringLiteral("id-") + name, abs(rel), order, name};
    }

private:
    QTemporaryDir m_dir;
};

// Points the program's data folder at dir while it lives (the screenshot
// automation's variables), as the application's own data folder.
class DataFolderAt
{
public:
    explicit DataFolderAt(const QString &dir)
    {
        qputenv("ZMO_SHOT", "1");
        qputenv("ZMO_SHOT_DATA", dir.toLocal8Bit());
    }
    ~DataFolderAt()
    {
        qunsetenv("ZMO_SHOT");
        qunsetenv("ZMO_SHOT_DATA");
    }
    DataFolderAt(const DataFolderAt &) = delete;
    DataFolderAt &operator=(const DataFolderAt &) = delete;
};
