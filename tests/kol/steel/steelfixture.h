#pragma once
// The small checked-in steel catalogue that the steel tests run on.
#include "domains/kol/steel/catalog.h"

#include <QFile>

namespace steelfix {

inline QByteArray testCatalogBytes()
{
    QFile f(QStringLiteral(ZMO_STEEL_TEST_CATALOG));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline const kol::steel::Catalog &testCatalog()
{
    static const kol::steel::Catalog catalog = kol::steel::Catalog::parse(testCatalogBytes());
    return catalog;
}

} // namespace steelfix
