#pragma once
// The requests of the Anthropic Messages service, built from the
// provider-neutral records: the message list, the turn body, the headers and
// the model listing. Pure functions; nothing here touches the network.
#include "llm/httptransport.h"
#include "llm/records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AnthropicRequestBuilder
{
public:
    static constexpr int kDefaultMaxTokens = 64000;

    // The service's own base (scheme and host).
    static QString defaultBaseUrl();
    static QJsonArray convertMessages(const QList<llm::Message> &messages, const QString &model);
    static QJsonObject body(const llm::Request &request);
    static QString thinkingOffType(const QString &model);
    static bool supportsServerFallback(const QString &model);

    // The streamed turn request carrying body; base is used as it is.
    static llm::HttpCall turnCall(const QString &base, const QString &apiKey, const QJsonObject &body);
    // One page of the model listing, starting after afterId (empty: the first page).
    static llm::HttpCall modelsCall(const QString &base, const QString &apiKey, const QString &afterId);

private:
    // The headers every request to the service carries.
    static QList<llm::HttpCall::Header> serviceHeaders(const QString &apiKey);
};
