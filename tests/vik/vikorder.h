#pragma once
// An order of a real store with every program tool, whose inputs are laid
// straight into the order's folder with their records (no reading of their
// text): generated PDF drawings of N pages, other files and records that an
// attachment could not make.
#include "kol/drawingfixture.h"
#include "ordertools/fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

struct VikOrder : OrderToolsFixture
{
    QJsonArray records;

    QString folder() const { return store->orderDir(order); }

    // Writes the file under "входящи/" and records it as an input.
    QString addInput(const QString &name, const QByteArray &bytes)
    {
        const QString rel = QStringLiteral("входящи/") + name;
        QDir().mkpath(folder() + QStringLiteral("/входящи"));
        QFile file(folder() + QLatin1Char('/') + rel);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("VikOrder: %s not written", qPrintable(name));
        file.close();
        addRecord(name, rel);
        return file.fileName();
    }
    QString addPdf(const QString &name, int pages)
    {
        return addInput(name, kolfix::drawingSet(pages));
    }
    // A record whose "file" is given as is; its format is the extension's.
    void addRecord(const QString &name, const QString &file)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        records.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("i%1").arg(records.size() + 1, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("name"), name},
            {QStringLiteral("file"), file},
            {QStringLiteral("format"), dot < 0 ? QString() : name.mid(dot + 1).toLower()},
            {QStringLiteral("status"), QStringLiteral("ready")}});
        setInputRecords(records);
    }
    // Replaces a drawing by one of another page count, a second later on the
    // file's clock so that size or time differ.
    void replacePdf(const QString &path, int pages)
    {
        const QDateTime before = QFileInfo(path).lastModified();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning("VikOrder: %s not replaced", qPrintable(path));
        file.write(kolfix::drawingSet(pages));
        file.flush();
        file.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime);
    }

    QString stored() const
    {
        return store->document(order, QStringLiteral("vik"));
    }
    int version() const { return store->version(order, QStringLiteral("vik")); }

    ToolResult call(const QString &tool, const char *json) const
    {
        return run(tool, QJsonDocument::fromJson(QByteArray(json)).object());
    }
};
