#pragma once
// Real office files kept beside the sources (not part of them): the folder in
// the environment variable ZMO_OFFICE_CORPUS, else ../shared/corpus/office
// beside the repository (ZMO_OFFICE_CORPUS_DIR, set by the test's build).
#include <QDir>
#include <QString>

inline QString officeCorpusFile(const QString &name)
{
    QString dir = qEnvironmentVariable("ZMO_OFFICE_CORPUS");
    if (dir.isEmpty())
        dir = QStringLiteral(ZMO_OFFICE_CORPUS_DIR);
    return QDir(dir).filePath(name);
}
