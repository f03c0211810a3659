/*
 * Keeps one replaceable folder provider behind a mutex.
 */
#include "domains/tp/katalog.h"

#include <QMutex>
#include <QMutexLocker>

namespace tp {

namespace {

QMutex &rootsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QStringList()> &rootsProvider()
{
    static std::function<QStringList()> provider;
    return provider;
}

} // namespace

void setKatalogRoots(std::function<QStringList()> provider)
{
    QMutexLocker lock(&rootsMutex());
    rootsProvider() = std::move(provider);
}

QStringList katalogRoots()
{
    // Copied under the lock and called after its release, so a slow provider blocks nobody and one
    // that calls setKatalogRoots cannot deadlock.
    std::function<QStringList()> provider;
    {
        QMutexLocker lock(&rootsMutex());
        provider = rootsProvider();
    }
    return provider ? provider() : QStringList();
}

} // namespace tp
