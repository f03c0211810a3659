#pragma once
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"

#include <QString>
#include <QTemporaryDir>

// A library for the search, the model and the tools: roofs in variant mode
// with a theme introduction, a section-mode report that ranks high for the
// same words, long lines for snippets, a heading and a picture, typical and
// other theme files with supplements, a long variant for parts, and a
// proposal library of two roots ("objA", "objB").
struct SearchLibrary
{
    QTemporaryDir dir;
    QString own = dir.path() + QStringLiteral("/lib");
    QString proposals = dir.path() + QStringLiteral("/props");
    base::BaseIndex index{dir.path() + QStringLiteral("/data/baza/index.sqlite")};
    base::BaseIndex libraryIndex{dir.path() + QStringLiteral("/data/tp-biblioteka.sqlite")};

    SearchLibrary();
    // Builds the own index (and the proposal index when asked) and links them.
    [[nodiscard]] bool build(bool withProposals = true);
};

// Sets the calling thread's library scope and restores the default.
struct ThreadScope
{
    explicit ThreadScope(const base::Scope &s) { base::setThreadScope(s); }
    ~ThreadScope() { base::setThreadScope(base::Scope()); }
};

// A scope that lets both indexes be read, with the given roots.
base::Scope bothScope(const QStringList &roots);
