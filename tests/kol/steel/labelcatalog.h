#pragma once
// The small test catalogue with an IPE family of 50 sizes added (IPE 100,
// IPE 110 … IPE 590), installed as the built-in catalogue of the process
// before its first use: the label finder, the read tools and the drafts run
// on it.
#include "kol/steel/steelfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace steelfix {

inline QByteArray labelCatalogBytes()
{
    QJsonObject root = QJsonDocument::fromJson(testCatalogBytes()).object();
    QJsonArray families = root.value(QStringLiteral("families")).toArray();
    families.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("IPE")},
                                {QStringLiteral("name"), QStringLiteral("IPE")},
                                {QStringLiteral("title"), QStringLiteral("IPE (EN 10365)")},
                                {QStringLiteral("group"), QStringLiteral("hot-rolled")},
                                {QStringLiteral("shape"), QStringLiteral("I")},
                                {QStringLiteral("standard"), QStringLiteral("EN 10365:2017")}});
    root.insert(QStringLiteral("families"), families);
    QJsonArray profiles = root.value(QStringLiteral("profiles")).toArray();
    for (int k = 0; k < 50; ++k) {
        const int h = 100 + 10 * k;
        profiles.append(QJsonObject{{QStringLiteral("family"), QStringLiteral("IPE")},
                                    {QStringLiteral("name"), QStringLiteral("IPE %1").arg(h)},
                                    {QStringLiteral("G"), h / 8.0},
                                    {QStringLiteral("AL"), h / 250.0}});
    }
    root.insert(QStringLiteral("profiles"), profiles);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Installs the catalogue once; true when it stands in for the built-in one.
inline bool installLabelCatalog()
{
    static const bool installed =
        kol::steel::Catalog::setBuiltInForTests(kol::steel::Catalog::parse(labelCatalogBytes()));
    return installed;
}

} // namespace steelfix
