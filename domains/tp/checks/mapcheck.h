#pragma once
#include "domains/tp/knowledge/basesuggestion.h"
#include "domains/tp/documents/proposalmap.h"
#include "domains/tp/documents/requirements.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The check of a proposal map against the method: the places the proposal
// treats, the key experts of the schedule, the sources the topics cite, the
// typical themes that come from the base, the volume of the chosen variants
// and the order's requirements.
namespace tp {

// What the check knows of the order and the base. Every function may be
// empty: the steps that need it are then skipped.
struct MapContext
{
    const Requirements *requirements = nullptr; // null: no requirements document
    std::function<bool(const QString &docId)> hasDocument;
    std::function<bool(const QString &docId, const QString &section)> hasSection;
    std::function<bool(qint64 variant)> variantExists;
    std::function<QString(qint64 variant)> variantFile;
    std::function<bool(const QString &prefix)> hasBaseFile;
    std::function<int(qint64 variant)> variantChars;
    std::function<int(const QString &file)> familyMedian;
    std::function<QList<BaseSuggestion>(const QString &topic, const QString &file)> suggestions;
    QStringList experts; // key experts of the schedule, each once
};

// The issues of the map, stable-sorted by line. Never fails; does not look
// at `map.issues`.
QList<Issue> checkMap(const Map &map, const MapContext &context);

} // namespace tp
