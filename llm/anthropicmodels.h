#pragma once
// What the program knows of the Anthropic models: the built-in model, one
// page of the service's model list, and the choice of the models offered in
// the menus. Pure functions.
#include "llm/records.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace anthropicmodels {

// One page of "/v1/models".
struct Page
{
    QList<llm::ModelInfo> models; // those with an id, in the page's order
    bool hasMore = false;
    QString lastId;
};

// The model used when nothing could be listed.
llm::ModelInfo builtIn();
// Reads a page body; a body that is no JSON object gives an empty page.
Page parsePage(const QByteArray &body);
// One element of the page's "data" array.
llm::ModelInfo parseModel(const QJsonObject &o);
// The newest model of each family, families in the rank order, each marked
// whether its thinking can be switched off.
QList<llm::ModelInfo> shown(const QList<llm::ModelInfo> &models);

// The family of a model id ("claude-opus-4-8" → "opus").
QString family(const QString &id);
// The numeric parts of a model id ("claude-opus-4-8" → 4, 8).
QList<int> versions(const QString &id);

} // namespace anthropicmodels
