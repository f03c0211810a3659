#pragma once
#include "domains/base/baseindex.h"

#include <QString>
#include <QTemporaryDir>

// A technical-solutions library for the base hooks and searches: a typical
// theme file with a "-2" supplement (numbered sections, citations, a
// picture), technology theme files and one other theme about concrete, and a
// theme of pipes whose pictures carry captions about different materials.
struct KbaseLibrary
{
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/lib");
    base::BaseIndex index { dir.path() + QStringLiteral("/data/index.sqlite") };

    KbaseLibrary();
    // The id of the n-th variant (from 1) of a file under "reference/".
    qint64 variant(const QString &file, int n) const;
    // Runs one statement on the index database through a connection of its own.
    [[nodiscard]] bool execute(const QString &sql) const;
};
