#pragma once
#include <QStringList>

#include <functional>

// The folders in which the technology-card catalogue's pictures are looked
// up. The program installs one provider when the chat engine is made.
namespace tp {

// Installs the provider, replacing the one before; an empty function leaves none.
void setKatalogRoots(std::function<QStringList()> provider);
// The provider's folders, asked on the calling thread; empty without a provider.
QStringList katalogRoots();

} // namespace tp
