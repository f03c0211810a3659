#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace base {

// Which libraries the work on a thread may see: the program's own
// technical-solutions library, the user's proposal library built from the
// attached folders, and the roots of that library the order may see. Kept
// per thread; the tool executor sets it for the order of every tool call.
struct Scope
{
    bool own = true;
    bool library = false;
    QStringList roots;

    bool operator==(const Scope &o) const
    {
        return own == o.own && library == o.library && roots == o.roots;
    }
    bool operator!=(const Scope &o) const { return !(*this == o); }
};

using ScopeProvider = std::function<Scope(const QString &orderId)>;

// A copy of the calling thread's scope; the default one when never set.
Scope threadScope();
// Replaces the calling thread's scope.
void setThreadScope(const Scope &scope);

// Installs the process-wide function that gives an order's scope, replacing
// the one before; an empty function leaves no provider.
void setScopeProvider(ScopeProvider provider);
// The scope of an order: the provider's answer, or the default scope (the
// program's own library alone) when no provider is installed.
Scope scopeFor(const QString &orderId);

} // namespace base
