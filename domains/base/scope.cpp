/*
 * Holds one scope per thread and one provider for the process. scopeFor only computes a scope;
 * threadScope returns it after a caller has passed it to setThreadScope.
 */
#include "domains/base/scope.h"

#include <utility>

namespace base {
namespace {
thread_local Scope scopeOfThread;

ScopeProvider &scopeProviderSlot()
{
    static ScopeProvider provider;
    return provider;
}
} // namespace

Scope threadScope()
{
    return scopeOfThread;
}

void setThreadScope(const Scope &scope)
{
    scopeOfThread = scope;
}

void setScopeProvider(ScopeProvider provider)
{
    scopeProviderSlot() = std::move(provider);
}

Scope scopeFor(const QString &orderId)
{
    const ScopeProvider &provider = scopeProviderSlot();
    return provider ? provider(orderId) : Scope();
}

} // namespace base
